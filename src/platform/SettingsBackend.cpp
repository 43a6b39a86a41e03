#include "platform/SettingsBackend.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString groupKey(const QString& section, const QString& key)
{
    return section + QLatin1Char('/') + key;
}

// Makes sure the file exists with mode 0600 before QSettings first writes it, so its
// contents are never readable by others, not even for a moment.
bool prepareOwnerOnlyFile(const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    if (!QFileInfo::exists(path) &&
        !AtomicFile::write(path, QByteArray(), AtomicFile::Access::OwnerOnly)) {
        return false;
    }
    return QFile::setPermissions(path, kOwnerOnly);
}

// The lines of a damaged file that would cost QSettings more than themselves: a "[" line
// without its "]" (QSettings would open a section of the rest and move the values below
// it out of theirs), and a line that leaves a quote open or ends in a backslash (QSettings
// would read on into the lines below). They are left out; every other line stays as it
// stands, and QSettings passes over the rest of what it cannot read (lines without "=").
std::optional<QByteArray> withoutDamagedLines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    const qsizetype before = lines.size();
    lines.removeIf([](const QByteArray& raw) {
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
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
    });
    if (lines.size() == before)
        return std::nullopt;
    return lines.join('\n');
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QSettings marks a file with lines it passes over as badly formed, yet reads and writes
// every value it found: only a file it could not reach is lost.
bool reachable(const QSettings& settings)
{
    return settings.status() != QSettings::AccessError;
}

} // namespace

namespace SettingsBackend {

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
    QTemporaryFile mended;
    QString readPath = path;
    if (const std::optional<QByteArray> bytes = withoutDamagedLines(fileBytes(path))) {
        if (!mended.open() || mended.write(*bytes) != bytes->size() || !mended.flush())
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

bool write(const QString& appName, const QString& section, const QString& key, const QString& value)
{
    const QString path = filePath(appName);
    if (!prepareOwnerOnlyFile(path))
        return false;
    if (const std::optional<QByteArray> bytes = withoutDamagedLines(fileBytes(path))) {
        if (!AtomicFile::write(path, *bytes, AtomicFile::Access::OwnerOnly))
            return false;
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(groupKey(section, key), value);
    settings.sync();
    // QSettings replaces the file through a new one; keep it owner-only whatever happened.
    QFile::setPermissions(path, kOwnerOnly);
    return reachable(settings);
}

} // namespace SettingsBackend
