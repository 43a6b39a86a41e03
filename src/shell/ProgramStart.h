#pragma once

// The program's start: the frame window's load handler and what main() does around it.
// It reads the command line, becomes the one running instance (or hands its command to the
// running one and ends), shows the splash, builds the frame window and the main window,
// adds the notification-area icon and shows the main window, whose activation carries the
// start on. After the event loop it gives the bus name up and, when asked, starts the
// program again.

#include <functional>
#include <QDBusConnection>

class MDIForm1;
class TrayIcon;

// What the start does with the main window; the main window's wiring fills it.
struct MainWindowStart
{
    // Creates the main window inside the frame (its load steps run here).
    std::function<void(MDIForm1& frame)> Create;
    // The same, building only what the window's first screen shows, so that the frame window
    // is mapped sooner; Show builds the rest right after showing the frame window.
    std::function<void(MDIForm1& frame)> CreateFirstScreen;
    // Shows it; its first activation runs the rest of the start.
    std::function<void(MDIForm1& frame)> Show;
    // The frame closes for good: the main window's close and unload steps.
    std::function<void()> CloseAndUnload;
};

MainWindowStart& mainWindowStart();

// Steps 5 to 14 of the frame window's load: splash, status bar, main window, icon, version
// line, main window shown.
void FrameLoad(MDIForm1& frame, TrayIcon& tray);

// Brings the frame window to the front, shown maximised (a second start asked for it).
void ActivateWindow(MDIForm1* frame);

// The end of the program, after its windows have saved and closed: the bus name is given up
// and then, when asked, the program is started again (it finds the name free and the files
// complete). The new instance's process id, or 0.
qint64 FinishProgram(QDBusConnection bus, const QString& program = QString());

// The whole program; `installNeighbours` puts the own-ads, transfers and other services in
// place once this start is known to be the running instance. Returns the exit code.
int RunProgram(const std::function<void()>& installNeighbours);
