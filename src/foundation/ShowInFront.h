#pragma once

// Brings a top-level window back in front: shown, in the wanted state (normal or maximised),
// raised and active. A window that was hidden while minimised (the frame window in the
// notification area) is mapped with its minimised state, and the window manager may answer
// the map with the window iconic before it sees the new state. So, until the window has
// been active once (at most a few seconds), a report of it minimised shows it again in the
// wanted state: it comes back shown every time.

#include <Qt>

class QWidget;

void ShowInFront(QWidget& window, Qt::WindowState wanted);

// Ends the watch of ShowInFront, for a window that is minimised or hidden on purpose.
void StopShowInFront(QWidget& window);
