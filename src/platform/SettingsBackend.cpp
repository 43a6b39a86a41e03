#include "platform/SettingsBackend.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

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
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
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
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(groupKey(section, key), value);
    settings.sync();
    // QSettings replaces the file through a new one; keep it owner-only whatever happened.
    QFile::setPermissions(path, kOwnerOnly);
    return settings.status() == QSettings::NoError;
}

} // namespace SettingsBackend
