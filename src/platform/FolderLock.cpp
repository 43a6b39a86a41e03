/*
 * Claims a program folder for one process with an exclusive flock on a file inside it. A single
 * attempt either keeps the open descriptor and writes this host and process id into the file, or
 * reads the name that the present holder left there. The descriptor is the lock: m_fd is zero or
 * more just while the folder is held, and closing it lets go. The text in the file serves the
 * message to the user and does not decide who holds the folder.
 */
#include "platform/FolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStringDecoder>
#include <QSysInfo>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcFolderLock, "bazvin.folderlock")

// Far more than a host name and a process id take; a longer file names no one.
constexpr qsizetype kMostLockFileBytes = 1024;
constexpr qsizetype kMostHostBytes = 255;

int openLockFile(const QByteArray& path)
{
    // There is no O_TRUNC, since the file may belong to a running holder whose name must stay
    // readable. O_CLOEXEC matters because a flock lasts until every copy of its descriptor is
    // closed: a child program that inherited one would keep the folder locked after this process
    // ended.
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(path.constData(), flags, 0644);
    // A link in the lock file's place is replaced, never followed.
    if (fd < 0 && errno == ELOOP && ::unlink(path.constData()) == 0)
        fd = ::open(path.constData(), flags, 0644);
    return fd;
}

QByteArray readAll(int fd)
{
    // One byte more than the limit is asked for, so that readHolder can tell a file that is too
    // long: 5000 bytes on disk arrive as 1025 and are refused, not taken for a complete text.
    QByteArray bytes(kMostLockFileBytes + 1, Qt::Uninitialized);
    const ssize_t n = ::pread(fd, bytes.data(), size_t(bytes.size()), 0);
    bytes.truncate(n > 0 ? qsizetype(n) : 0);
    return bytes;
}

void writeHolder(int fd)
{
    const QByteArray text = QSysInfo::machineHostName().toUtf8().left(kMostHostBytes) + '\n' +
                            QByteArray::number(qint64(::getpid())) + '\n';
    // Only for the message of a second client: a failure here costs nothing else.
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.constData(), size_t(text.size()), 0) < 0)
        qCWarning(lcFolderLock, "cannot write this client's name into the lock file");
}

bool isPrintable(const QByteArray& text)
{
    // Bytes from 0x80 up pass here as parts of UTF-8 characters; readHolder checks the encoding
    // itself later.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

} // namespace

QString FolderLock::fileName()
{
    return QStringLiteral(".bazvin.lock");
}

FolderLock::~FolderLock()
{
    release();
}

FolderLock::Outcome FolderLock::lock(const QString& folder)
{
    // The old lock goes first, because flock treats a second open of the same file as a rival even
    // within one process, and locking the same folder again would give InUse. A failed attempt
    // therefore leaves no lock held.
    release();
    m_holder.reset();
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + fileName());
    const int fd = openLockFile(path);
    struct stat info
    {
    };
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        qCWarning(lcFolderLock, "cannot make the lock file %s: %s", path.constData(),
                  std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return Outcome::Unlockable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_fd = fd;
        // Written only once the lock is held, so a client that loses does not overwrite the
        // holder's name.
        writeHolder(fd);
        return Outcome::Locked;
    }
    // Saved at once, because readAll and close may change errno and the result still depends on
    // it.
    const int error = errno;
    if (error == EWOULDBLOCK)
        m_holder = readHolder(readAll(fd));
    else
        qCWarning(lcFolderLock, "cannot lock %s: %s", path.constData(), std::strerror(error));
    ::close(fd);
    return error == EWOULDBLOCK ? Outcome::InUse : Outcome::Unlockable;
}

void FolderLock::release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    // The file is left in place. If it were deleted, one client could hold a lock on the deleted
    // file while another locked a new file of the same name.
    m_fd = -1;
}

std::optional<FolderLock::Holder> FolderLock::readHolder(const QByteArray& bytes)
{
    if (bytes.size() > kMostLockFileBytes)
        return std::nullopt;
    // "pc1\n4711\n" splits into "pc1", "4711" and an empty piece, which gives host pc1 and id
    // 4711. An empty file gives a single piece and names no one.
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 2)
        return std::nullopt;
    const QByteArray host = lines[0].trimmed();
    const QByteArray pidText = lines[1].trimmed();
    if (host.isEmpty() || host.size() > kMostHostBytes || !isPrintable(host) || pidText.isEmpty() ||
        pidText.size() > 10)
        return std::nullopt;
    for (char c : pidText)
        if (c < '0' || c > '9')
            return std::nullopt;
    // At most ten digits get this far, so the number fits a qint64; a sign has been refused above,
    // which leaves zero to rule out.
    const qint64 pid = pidText.toLongLong();
    if (pid <= 0)
        return std::nullopt;
    // A host this program wrote is UTF-8; anything else names no one.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString hostName = utf8(host);
    if (utf8.hasError() || hostName.isEmpty())
        return std::nullopt;
    return Holder{hostName, pid};
}

namespace ProgramFolderLock {

FolderLock& instance()
{
    // Made at the first call and destroyed at a normal exit, where the destructor releases the
    // folder.
    static FolderLock lock;
    return lock;
}

QString inUseMessage(const QString& folder, const std::optional<FolderLock::Holder>& holder)
{
    // Both values go into one arg call, which fills the places in a single pass: a host name that
    // contains "%2" is shown as it is. The folder below is handled the same way.
    const QString who = holder ? QStringLiteral("Bazvin on %1 (process %2)")
                                     .arg(holder->host, QString::number(holder->pid))
                               : QStringLiteral("another Bazvin");
    return QStringLiteral("Bazvin cannot start: its program folder %1 is in use by %2. Only one "
                          "Bazvin at a time can use a program folder.")
        .arg(QDir::toNativeSeparators(folder), who);
}

} // namespace ProgramFolderLock
