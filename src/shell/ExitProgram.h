#pragma once

// Exit: the program's own way to end itself. It asks before leaving would hide the user's
// ads or cut running transfers, goes offline properly, and closes the frame window. With a
// restart requested a fresh instance starts once this one has saved its files and given up
// its bus name (main() does that after the event loop).

#include <QString>

class MDIForm1;

void ExitProgram(MDIForm1& frame);

// The frame window's title while a restart closes it.
inline constexpr char kRestartingTitle[] = "Restarting Bazvin...";

// Starts the program again directly (its own path, "bazvin:SearchWin", no shell), in the
// program folder; its process id, or 0 when it could not be started.
qint64 StartNewInstance(const QString& program = QString());
