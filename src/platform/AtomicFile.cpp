#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <QFile>
#include <QRandomGenerator>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

bool failed(QFileDevice::FileError code, int error, Failure* failure)
{
    if (failure)
        *failure = {code, QString::fromLocal8Bit(std::strerror(error))};
    return false;
}

const char kTemporaryPrefix[] = ".bazvin-";
const char kTemporarySuffix[] = ".tmp";
constexpr qsizetype kMostTemporaryDigits = 13; // 2^64 in base 36

// Opens a new file of a free name beside `target`; -1 when none could be made.
int createTemporary(const QByteArray& target, mode_t mode, QByteArray* name)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = folder + '/' + kTemporaryPrefix +
                QByteArray::number(QRandomGenerator::global()->generate64(), 36) + kTemporarySuffix;
        const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, next, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        next += n;
        left -= n;
    }
    return true;
}

// Fills a temporary file beside `path` through `fill` and, once every byte is written,
// puts it in the file's place.
bool replaceWith(const QString& path, Access access, Failure* failure,
                 const std::function<bool(int fd)>& fill)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat old
    {
    };
    const bool replacesFile = ::lstat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);
    const mode_t mode = access == Access::OwnerOnly ? 0600 : 0666;
    QByteArray temporary;
    const int fd = createTemporary(target, mode, &temporary);
    if (fd < 0)
        return failed(QFileDevice::OpenError, errno, failure);
    // A replaced file keeps its mode; a new one gets the usual mode (0666 less the umask).
    const bool written =
        (access == Access::OwnerOnly || !replacesFile || ::fchmod(fd, old.st_mode & 07777) == 0) &&
        fill(fd) && (::fsync(fd) == 0 || errno == EINVAL);
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const int error = written ? errno : writeError;
        ::unlink(temporary.constData());
        return failed(QFileDevice::WriteError, error, failure);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failed(QFileDevice::RenameError, error, failure);
    }
    return true;
}

} // namespace

bool write(const QString& path, const QByteArray& bytes, Access access, Failure* failure)
{
    return replaceWith(path, access, failure, [&bytes](int fd) { return writeAll(fd, bytes); });
}

bool copy(const QString& from, const QString& path, Access access, Failure* failure)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (failure)
            *failure = {QFileDevice::OpenError, source.errorString()};
        return false;
    }
    return replaceWith(path, access, failure, [&source](int fd) {
        constexpr qint64 kPieceBytes = 1024 * 1024;
        for (;;) {
            const QByteArray piece = source.read(kPieceBytes);
            if (piece.isEmpty()) {
                if (source.atEnd())
                    return true;
                errno = EIO;
                return false;
            }
            if (!writeAll(fd, piece))
                return false;
        }
    });
}

bool isTemporaryName(const QString& name)
{
    const qsizetype prefix = qsizetype(std::strlen(kTemporaryPrefix));
    const qsizetype suffix = qsizetype(std::strlen(kTemporarySuffix));
    const qsizetype digits = name.size() - prefix - suffix;
    if (digits < 1 || digits > kMostTemporaryDigits ||
        !name.startsWith(QLatin1String(kTemporaryPrefix)) ||
        !name.endsWith(QLatin1String(kTemporarySuffix)))
        return false;
    for (QChar c : QStringView(name).mid(prefix, digits))
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')))
            return false;
    return true;
}

namespace {

// Folders below the given one that are searched; far deeper than any the program makes.
constexpr int kMostLeftoverDepth = 16;

// Removes the leftovers in the open folder `dirFd` (which this takes over), and below it
// when `depth` allows. A plain walk of the folder entries: the program folder may hold tens
// of thousands of ad folders, and the start must not pay a file-information call for each.
void removeLeftoversIn(int dirFd, const QByteArray& path, int depth, QStringList& removed)
{
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    const qsizetype prefix = qsizetype(std::strlen(kTemporaryPrefix));
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        unsigned char type = entry->d_type;
        struct stat info
        {
        };
        if (type == DT_UNKNOWN && ::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
        // Links are neither followed nor removed: write() makes none.
        if (type == DT_DIR && depth > 0) {
            const int sub =
                ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0)
                removeLeftoversIn(sub, path + '/' + name, depth - 1, removed);
        } else if (type == DT_REG && std::strncmp(name, kTemporaryPrefix, size_t(prefix)) == 0 &&
                   isTemporaryName(QFile::decodeName(name)) &&
                   ::unlinkat(::dirfd(dir), name, 0) == 0) {
            removed << QFile::decodeName(path + '/' + name);
        }
    }
    ::closedir(dir);
}

} // namespace

QStringList removeLeftovers(const QString& folder, bool subfolders)
{
    QStringList removed;
    // The folder itself may be a link the user made: it is followed.
    const QByteArray path = QFile::encodeName(folder);
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        removeLeftoversIn(fd, path, subfolders ? kMostLeftoverDepth : 0, removed);
    return removed;
}

} // namespace AtomicFile
