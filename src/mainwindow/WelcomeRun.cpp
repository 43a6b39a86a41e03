#include "mainwindow/WelcomeRun.h"

#include "mainwindow/MainFormHooks.h"
#include "mainwindow/WelcomeWindow.h"
#include "platform/Wait.h"
#include "server/ServerNeighbours.h"

#include <QDeadlineTimer>
#include <QPointer>

void RunWelcomeWindow(const std::function<void(WelcomeWindow&)>& start, bool setRunning)
{
    QPointer<QWidget> frame = serverNeighbours().FrameWindow();
    if (frame)
        frame->setEnabled(false);
    auto* window = new WelcomeWindow(frame);
    // An owned window follows its owner's disabling; this one must stay usable.
    window->setEnabled(true);
    window->show();
    window->raise();
    window->activateWindow();
    QPointer<WelcomeWindow> guarded = window;
    start(*window);
    if (setRunning)
        welcomeGlobals().WelcomeRunning = true;
    // A window closed by the window manager ends the run as its own close does, also when
    // the close came before the start operation returned.
    Wait::pumpUntil(
        [&guarded] { return !welcomeGlobals().WelcomeRunning || !guarded || guarded->closed(); },
        QDeadlineTimer(QDeadlineTimer::Forever));
    welcomeGlobals().WelcomeRunning = false;
    if (guarded) {
        guarded->close();
        delete guarded.data();
    }
    if (frame) {
        frame->setEnabled(true);
        frame->setFocus();
    }
}

void RunWelcomeSignUp()
{
    RunWelcomeWindow([](WelcomeWindow& window) { window.StartSignUp(); }, true);
}

void RunWelcomeTour()
{
    RunWelcomeWindow([](WelcomeWindow& window) { window.StartTour(); }, false);
}

void RunWelcomePortTest()
{
    RunWelcomeWindow([](WelcomeWindow& window) { window.StartPortTest(); }, false);
}

void InstallWelcomeWindow()
{
    serverNeighbours().RunSignUp = RunWelcomeSignUp;
    mainFormHooks().RunQuickTour = RunWelcomeTour;
}
