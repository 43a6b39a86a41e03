#include "platform/SettingsBackend.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <sys/stat.h>

namespace {

QString groupKey(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

// The longest line a value of the program's can make; a longer one (a value too large to
// be real) is left out like a damaged line, without ever being held in memory whole.
constexpr qint64 kLongestLine = 64 * 1024;

// A line that would cost QSettings more than itself: a "[" line without its "]" (QSettings
// would open a section of the rest and move the values below it out of theirs), and a line
// that leaves a quote open or ends in a backslash (QSettings would read on into the lines
// below).
bool damaged(const QByteArray& raw)
{
    QByteArray line = raw;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith(';'))
        return false; // a comment ends at its line end
    if (trimmed.startsWith('[') && !trimmed.contains(']'))
        return true;
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\') {
            if (++i == line.size())
                return true; // the line break is escaped
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';' && !inQuotes) {
            return false; // the rest is a comment
        }
    }
    return inQuotes;
}

struct FileLines
{
    QByteArray bytes;     // the lines QSettings may read, each as it stands
    bool leftOut = false; // some line was damaged or too long
};

// The file's lines without the damaged and the overlong ones; every other line stays as it
// stands, and QSettings passes over the rest of what it cannot read (lines without "=").
FileLines readableLines(QFile& file)
{
    FileLines result;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(kLongestLine + 1);
        if (line.isEmpty())
            break;
        if (!line.endsWith('\n') && !file.atEnd()) {
            result.leftOut = true;
            while (!file.atEnd() && !file.readLine(kLongestLine + 1).endsWith('\n')) {
            }
            continue;
        }
        if (damaged(line)) {
            result.leftOut = true;
            continue;
        }
        result.bytes += line;
    }
    return result;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The readable lines of the file at `path`; nullopt when it exists but cannot be read. A
// large file (a value too large to be real) is scanned once and its lines kept for as long
// as the file stays the same, so that reading each value does not scan it again.
std::optional<FileLines> readableLines(const QString& path)
{
    constexpr qint64 kScanOnce = 1024 * 1024;
    static QString s_largePath;
    static struct stat s_largeStamp
    {
    };
    static FileLines s_largeLines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? std::nullopt : std::optional<FileLines>(FileLines());
    struct stat stamp
    {
    };
    if (::fstat(file.handle(), &stamp) != 0 || stamp.st_size <= kScanOnce)
        return readableLines(file);
    if (s_largePath != path || !sameFile(s_largeStamp, stamp)) {
        s_largeLines = readableLines(file);
        s_largePath = path;
        s_largeStamp = stamp;
    }
    return s_largeLines;
}

// QSettings marks a file with lines it passes over as badly formed, yet reads and writes
// every value it found: only a file it could not reach is lost.
bool reachable(const QSettings& settings)
{
    return settings.status() != QSettings::AccessError;
}

QVariantMap allValues(const QSettings& settings)
{
    QVariantMap values;
    for (const QString& key : settings.allKeys())
        values.insert(key, settings.value(key));
    return values;
}

// True when `bytes`, read as a settings file, hold exactly `expected`. Read from a file
// of its own (`scratch`), which QSettings has never seen, so nothing comes from its cache.
bool holdsValues(const QString& scratch, const QByteArray& bytes, const QVariantMap& expected)
{
    QFile file(scratch);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    file.close();
    const QSettings check(scratch, QSettings::IniFormat);
    return reachable(check) && allValues(check) == expected;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

namespace SettingsBackend {

namespace {

constexpr int kWriteLockWaitMs = 10000;

QString writeLockPath(const QString& settingsFile)
{
    return settingsFile + QStringLiteral(".lock");
}

} // namespace

QString filePath(const QString& appName)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QLatin1Char('/') + appName + QLatin1Char('/') + appName +
           QStringLiteral(".ini");
}

std::optional<QString> read(const QString& appName, const QString& section, const QString& key)
{
    return readChecked(appName, section, key).value;
}

ReadResult readChecked(const QString& appName, const QString& section, const QString& key)
{
    const QString path = filePath(appName);
    const QFileInfo file(path);
    if (!file.exists())
        return {};
    if (!file.isFile() || !file.isReadable())
        return {false, std::nullopt};
    // A damaged file is read from a mended copy; only a write changes the file itself.
    const std::optional<FileLines> lines = readableLines(path);
    if (!lines)
        return {false, std::nullopt};
    QTemporaryFile mended;
    QString readPath = path;
    if (lines->leftOut) {
        if (!mended.open() || mended.write(lines->bytes) != lines->bytes.size() || !mended.flush())
            return {false, std::nullopt};
        readPath = mended.fileName();
    }
    QSettings settings(readPath, QSettings::IniFormat);
    if (!reachable(settings))
        return {false, std::nullopt};
    const QVariant value = settings.value(groupKey(section, key));
    if (!value.isValid())
        return {};
    // A value edited by hand with an unquoted comma reads as a list: give its text back.
    if (value.typeId() == QMetaType::QStringList)
        return {true, value.toStringList().join(QStringLiteral(", "))};
    return {true, value.toString()};
}

bool write(const QString& appName, const QList<Value>& values, QString* reason)
{
    auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    const QString path = filePath(appName);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("its folder cannot be made"));
    // Writers in other processes take turns (the lock QSettings itself takes), so each one
    // reads the file as the one before it left it and no value is lost between them.
    QLockFile lock(writeLockPath(path));
    if (!lock.tryLock(kWriteLockWaitMs)) {
        // Only a lock held elsewhere is waited for; a lock file that cannot be made (a full
        // disk, a folder that takes no file) fails at once.
        return fail(lock.error() == QLockFile::LockFailedError
                        ? QStringLiteral("another program keeps it locked")
                        : QStringLiteral("its lock file cannot be written"));
    }
    const std::optional<FileLines> lines = readableLines(path);
    if (!lines)
        return fail(QStringLiteral("it cannot be read"));
    // QSettings writes its own file in a way that reports success when the disk is full, so
    // it only ever writes a private copy. The file itself is replaced whole, owner-only from
    // its first byte, once the copy is known to hold every value.
    const QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("settings.ini"));
    AtomicFile::Failure failure;
    if (!work.isValid())
        return fail(QStringLiteral("no temporary folder can be made"));
    if (!AtomicFile::write(copy, lines->bytes, AtomicFile::Access::OwnerOnly, &failure))
        return fail(failure.text);
    QVariantMap expected;
    {
        QSettings settings(copy, QSettings::IniFormat);
        for (const Value& value : values)
            settings.setValue(groupKey(value.section, value.key), value.value);
        expected = allValues(settings);
        settings.sync();
        if (!reachable(settings))
            return fail(QStringLiteral("its copy cannot be written"));
    }
    const QByteArray written = fileBytes(copy);
    if (!holdsValues(work.filePath(QStringLiteral("check.ini")), written, expected))
        return fail(QStringLiteral("its copy cannot be written"));
    if (!AtomicFile::write(path, written, AtomicFile::Access::OwnerOnly, &failure))
        return fail(failure.text);
    return true;
}

bool write(const QString& appName, const QString& section, const QString& key, const QString& value,
           QString* reason)
{
    return write(appName, {Value{section, key, value}}, reason);
}

QStringList removeLeftovers(const QString& appName)
{
    const QString path = filePath(appName);
    QLockFile lock(writeLockPath(path));
    if (!lock.tryLock(kWriteLockWaitMs))
        return {};
    return AtomicFile::removeLeftovers(QFileInfo(path).absolutePath());
}

} // namespace SettingsBackend
