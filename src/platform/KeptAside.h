#pragma once

// Files kept aside beside a data file the program could not read whole: "<file>.bad", or
// "<file>.bad2", "<file>.bad3" ... when an earlier one holds something else. A kept file is
// never replaced, and one that already holds what is to be kept serves again, so a file that
// stays as it is gets one kept file however often it is read.

#include <QByteArray>
#include <QString>

namespace KeptAside {

// Keeps the whole file at `path`: a second name of the same file where the file system has
// them (no time, no space, and a save, which replaces the file's name, leaves it as it was),
// else a copy (mode 0600). An earlier kept file that is that file or holds its bytes serves.
// The kept file's path; empty when it could not be kept.
QString wholeFile(const QString& path);

// Keeps `bytes`, what was read of the file at `path`, as a copy (mode 0600); an earlier kept
// file that holds these bytes serves. The kept file's path; empty when none could be made.
QString copyOf(const QString& path, const QByteArray& bytes);

// Tests stand in for a file system without second names (FAT, many network shares).
void setSecondNamesForTests(bool available);

} // namespace KeptAside
