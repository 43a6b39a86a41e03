#pragma once

// What the own-ads and the transfers side need of the application shell (the frame window,
// its notification-area icon, exit and restart). The shell lies above them, so it installs
// these at start; until then the defaults do the least (no frame window, nothing to show).

#include <functional>
#include <QIcon>

class QWidget;

struct ShellServices
{
    // The frame window `MDIForm1` (nullptr before it exists): owner of the wizard, the
    // custom-category editor, the chat question and the chat window.
    std::function<QWidget*()> FrameWindow;
    // Shows the frame window normal (restored) or maximised and gives it the focus.
    std::function<void()> RestoreFrame;
    std::function<void()> MaximizeFrame;
    // True while the notification-area menu `menuFile` is shown.
    std::function<bool()> TrayMenuVisible;
    // Replaces the notification-area icon (a running download) and puts the program's icon
    // back.
    std::function<void(const QIcon& icon)> SetTrayIcon;
    std::function<void()> RestoreTrayIcon;
    // True once the main window has been activated.
    std::function<bool()> MainFormReady;
    // Leaves the program with the going-offline questions (which may cancel it).
    std::function<void()> ExitProgram;
    // Asks for a fresh start of the program once this one has ended.
    std::function<void(bool requested)> SetRestartRequested;
    std::function<bool()> RestartRequested;
};

ShellServices& shellServices();

// Back to the defaults (tests).
void resetShellServices();
