#pragma once

// The files the program ships (ad templates and their previews, the hint file, ...). They are
// installed beside the program, read-only, and copied into the program folder at start
// wherever the program folder lacks them, so the user's copies there stay writable and a
// file the user changed is never replaced.

#include <QString>
#include <QStringList>

namespace ShippedFiles {

// Where the shipped files lie: "resources" beside the program (the build tree), else
// "../share/bazvin" from the program (an installation). Empty when neither exists.
QString folder();

// Copies every file below `from` to the same relative path in the program folder where that
// path does not exist yet, creating folders on the way. Symbolic links below `from` are not
// followed; in the program folder a folder the user linked elsewhere gets its files there,
// and a link in a file's place counts as the file. The relative paths copied, in order.
QStringList copyMissing(const QString& from);

// copyMissing(folder()) when there is a shipped folder.
QStringList copyMissingIntoProgramFolder();

} // namespace ShippedFiles
