#pragma once

// What closing the frame window does, by why it closes.

enum class CloseReason
{
    User,       // close box, system menu, Alt+F4, the taskbar
    SessionEnd, // the desktop session ends, or the program is told to stop (SIGTERM)
    Program,    // the program closes itself (Exit)
};

enum class CloseAction
{
    HideToTray,        // minimise and hide to the notification area; the close is cancelled
    MinimiseOnly,      // no notification area: minimise, keep the taskbar entry
    Quit,              // the close goes on
    GoOfflineThenQuit, // withdraw the ads (keeping the listener), then the close goes on
};

CloseAction DecideFrameClose(CloseReason reason, bool minimised, bool online, bool trayAvailable);
