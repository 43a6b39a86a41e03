/*
 * Turns a peer's listing name into a folder on disk, lists what it may announce and opens single
 * files from it. CUpLoad calls the three steps in that order and keeps the folder path between
 * them. No state is held here, so each step checks links and names again, since the disk may have
 * changed since the step before.
 */
#include "peer/upload/ListingFolder.h"

#include "peer/protocol/PeerNames.h"
#include "peer/protocol/PeerProtocol.h"
#include "platform/CodePage.h"

#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

namespace ListingFolder {

namespace {

// isDir() follows links and is true for a link to a folder, hence the second test.
bool isRealFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

} // namespace

std::optional<QString> resolve(const QString& root, const QByteArray& listing)
{
    const std::optional<QByteArray> folderName = PeerNames::listingFolderName(listing);
    // A root of "\" would be empty after the chop below, and QDir takes an empty path as the
    // program's working directory.
    if (!folderName || root.isEmpty() || root == QLatin1String("\\"))
        return std::nullopt;
    const QString name = CodePage::toUnicode(*folderName);
    // The host may write the root the way the wire does, ending with "\".
    QString rootPath = root;
    if (rootPath.endsWith(QLatin1Char('\\')))
        rootPath.chop(1);
    const QDir rootDir(rootPath);
    // The exact name goes first, so where "Docs" and "docs" both exist each can be reached.
    if (isRealFolder(rootDir.filePath(name)))
        return rootDir.filePath(name);
    // Sorted, so that among several names differing only in case the choice does not depend on
    // disk order.
    const QStringList folders =
        rootDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString& found : folders) {
        if (found.compare(name, Qt::CaseInsensitive) == 0 && isRealFolder(rootDir.filePath(found)))
            return rootDir.filePath(found);
    }
    return std::nullopt;
}

// An empty list means a readable folder with nothing to announce, unlike no value at all;
// takeListing refuses both.
std::optional<QList<Entry>> listNonEmptyFiles(const QString& folder)
{
    if (!isRealFolder(folder))
        return std::nullopt;
    QDir dir(folder);
    if (!dir.isReadable())
        return std::nullopt;
    QList<Entry> entries;
    const QFileInfoList infos = dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted);
    for (const QFileInfo& info : infos) {
        if (info.isSymLink() || !info.isFile())
            continue;
        if (info.size() <= 0 || info.size() > PeerProtocol::MaxFileLength)
            continue;
        // Checked in its converted form, since those are the bytes that the file header carries.
        if (!PeerNames::isPlainName(CodePage::fromUnicode(info.fileName())))
            continue;
        entries.append({info.fileName(), info.size()});
    }
    return entries;
}

std::unique_ptr<QFile> openForReading(const QString& folder, const QString& name)
{
    if (!PeerNames::isPlainName(CodePage::fromUnicode(name)))
        return nullptr;
    // O_NOFOLLOW guards only the last part of a path, so the folder is opened by itself and the
    // file is then looked up relative to that descriptor.
    const int dirFd = ::open(QFile::encodeName(folder).constData(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return nullptr;
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer; the type check
    // below then turns the pipe away.
    const int fd = ::openat(dirFd, QFile::encodeName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    ::close(dirFd);
    if (fd < 0)
        return nullptr;
    struct stat st
    {
    };
    // Asks the open descriptor and not the path, so the file tested is the very one that will be
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // Once open succeeds, AutoCloseHandle makes the QFile close the descriptor; until then each
    // failing path must close it itself.
    auto file = std::make_unique<QFile>();
    // Read in blocks by the caller: no buffer of Qt's own in between.
    if (!file->open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

} // namespace ListingFolder
