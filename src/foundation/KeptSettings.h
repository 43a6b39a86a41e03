#pragma once

// Settings writes that a failure does not lose: a value the settings file could not take is
// kept in memory, read from there meanwhile (so the user never sees the old value come
// back), and written again with the next write to that file and at exit. A failed write is
// reported as any failed save of the user's data is (DataFileReports), naming the file.

#include <optional>
#include <QString>

namespace KeptSettings {

// Stores the value in the file of `appName`, together with every value kept there from an
// earlier failed write. When the file cannot be written they are all kept, the new one with
// them, and the failure is reported. False when nothing was stored.
bool write(const QString& appName, const QString& section, const QString& key,
           const QString& value);

// The value a failed write kept for this name; nullopt when none is kept.
std::optional<QString> keptValue(const QString& appName, const QString& section,
                                 const QString& key);

// Writes the values kept for `appName` again; true when none is kept any more.
bool saveAgain(const QString& appName);

} // namespace KeptSettings
