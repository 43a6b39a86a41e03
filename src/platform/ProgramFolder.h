#pragma once

// The program folder: where every file of the program's own is read and written.
// $BAZVIN_HOME when set, else the per-user application data folder.

#include <QString>

namespace ProgramFolder {

// The folder, created when missing; no trailing "/".
QString path();

// A path inside the program folder; `relative` uses "/" and is trusted program text,
// never outside input (outside names go through the guarded path builder).
QString file(const QString& relative);

} // namespace ProgramFolder
