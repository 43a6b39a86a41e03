#pragma once

// The per-user program-settings store: text values under an application name, a section
// and a key. Kept with QSettings in INI format, one file per application name in the user's
// config folder ($XDG_CONFIG_HOME/<application>/<application>.ini, the section as its INI
// group). The file is readable by its owner only (mode 0600): it holds the masked password.

#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

namespace SettingsBackend {

// Where the values of one application name are kept.
QString filePath(const QString& appName);

// The stored text; nullopt when the value, the section or the file is missing or cannot be
// read. An empty value reads as empty text.
std::optional<QString> read(const QString& appName, const QString& section, const QString& key);

// The same, telling a value that is not stored (nullopt, `readable` true: no file, no such
// section or key) from a store that cannot be read at all (`readable` false).
struct ReadResult
{
    bool readable = true;
    std::optional<QString> value;
};
ReadResult readChecked(const QString& appName, const QString& section, const QString& key);

// One value to store.
struct Value
{
    QString section;
    QString key;
    QString value;
};

// Stores the values together, in one replacement of the file: all of them or, when the file
// cannot be written, none (false, with why in words in `reason` when given).
bool write(const QString& appName, const QList<Value>& values, QString* reason = nullptr);

// Stores the text; false when the file cannot be written.
bool write(const QString& appName, const QString& section, const QString& key, const QString& value,
           QString* reason = nullptr);

// Removes what writes of the settings file killed mid-way left in its folder (their
// temporary files), taking the writers' turn so that no write in progress loses its own.
QStringList removeLeftovers(const QString& appName);

} // namespace SettingsBackend
