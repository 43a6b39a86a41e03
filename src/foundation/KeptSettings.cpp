#include "foundation/KeptSettings.h"

#include "foundation/DataFileReports.h"
#include "platform/SettingsBackend.h"

#include <QHash>
#include <QList>

namespace KeptSettings {

namespace {

// The kept values by settings file (its path, so that a file elsewhere, as each test's,
// never sees another's values), in the order they were written.
QHash<QString, QList<SettingsBackend::Value>>& kept()
{
    static QHash<QString, QList<SettingsBackend::Value>> values;
    return values;
}

bool sameName(const SettingsBackend::Value& value, const QString& section, const QString& key)
{
    return value.section == section && value.key == key;
}

// Writes every value kept for the file of `appName` in one go.
bool writeKept(const QString& appName)
{
    const QString path = SettingsBackend::filePath(appName);
    QString reason;
    const bool saved = SettingsBackend::write(appName, kept().value(path), &reason);
    if (saved)
        kept().remove(path);
    return DataFileReports::SaveOutcome(path, saved, reason,
                                        [appName] { return saveAgain(appName); });
}

} // namespace

bool write(const QString& appName, const QString& section, const QString& key, const QString& value)
{
    QList<SettingsBackend::Value>& values = kept()[SettingsBackend::filePath(appName)];
    values.removeIf([&](const SettingsBackend::Value& old) { return sameName(old, section, key); });
    values.append({section, key, value});
    return writeKept(appName);
}

std::optional<QString> keptValue(const QString& appName, const QString& section, const QString& key)
{
    if (kept().isEmpty())
        return std::nullopt;
    const auto file = kept().constFind(SettingsBackend::filePath(appName));
    if (file == kept().cend())
        return std::nullopt;
    for (const SettingsBackend::Value& value : *file) {
        if (sameName(value, section, key))
            return value.value;
    }
    return std::nullopt;
}

bool saveAgain(const QString& appName)
{
    if (!kept().contains(SettingsBackend::filePath(appName)))
        return true;
    return writeKept(appName);
}

} // namespace KeptSettings
