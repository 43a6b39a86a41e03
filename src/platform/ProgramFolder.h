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

// True when `path` names something in the program folder by its text ("BAZVIN_HOME/...").
bool namesInside(const QString& path);

// True when `path` lies in the program folder once the links of its folders are resolved
// (the path itself need not exist: its nearest existing folder counts), so that writing
// there cannot land outside it.
bool resolvesInside(const QString& path);

} // namespace ProgramFolder
