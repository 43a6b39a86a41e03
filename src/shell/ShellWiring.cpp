/*
 * Fills the tables of functions through which other parts of the program reach the frame window
 * and the tray icon, and turns termination requests into an ordinary close of the frame. Menu
 * commands and help pages are led to the web pages from here as well. A signal travels through a
 * socket pair: the handler writes one byte, and a notifier on the event loop reads it and closes
 * the frame.
 */
#include "shell/ShellWiring.h"

#include "foundation/CustomMsgBox.h"
#include "foundation/TextUtils.h"
#include "mainwindow/ShellServices.h"
#include "mainwindow/WebPages.h"
#include "platform/ShellOpen.h"
#include "server/OnlineMode.h"
#include "server/ServerGlobals.h"
#include "server/StartupConfig.h"
#include "shell/ExitProgram.h"
#include "shell/MDIForm1.h"
#include "shell/ShellGlobals.h"
#include "shell/ShellLiterals.h"
#include "shell/TrayIcon.h"

#include <csignal>
#include <QAction>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QUrl>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler writes to end 0 and the notifier reads from end 1. The value -1 means that the pair
// has not been made yet.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write are allowed. Touching
// the frame or another Qt object here could deadlock or corrupt state, so the handler only wakes
// the event loop.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

} // namespace

QString VersionText()
{
    return OwnVersionText();
}

void InstallShell(MDIForm1& frame, TrayIcon& tray)
{
    // The functions stored below can outlive both objects. The guarded pointers turn null when
    // their object is destroyed, and a later call then does nothing or returns null or false.
    QPointer<MDIForm1> guarded(&frame);
    QPointer<TrayIcon> guardedTray(&tray);
    ShellServices& s = shellServices();
    s.FrameWindow = [guarded]() -> QWidget* { return guarded.data(); };
    s.RestoreFrame = [guarded] {
        if (guarded)
            guarded->menuFileRestore_Click();
    };
    s.MaximizeFrame = [guarded] {
        if (guarded)
            guarded->menuFileMaximize_Click();
    };
    s.TrayMenuVisible = [guardedTray] { return guardedTray && guardedTray->menuVisible(); };
    s.SetTrayIcon = [guardedTray](const QIcon& icon) {
        if (guardedTray)
            guardedTray->SetIcon(icon);
    };
    s.RestoreTrayIcon = [guardedTray] {
        if (guardedTray)
            guardedTray->RestoreIcon();
    };
    // The flag is read at each call, not copied now, so callers see its value of that moment.
    s.MainFormReady = [] { return shellGlobals().MainFormReady; };
    s.ExitProgram = [guarded] {
        if (guarded)
            ExitProgram(*guarded);
    };
    s.SetRestartRequested = [](bool requested) { shellGlobals().RestartRequested = requested; };
    s.RestartRequested = [] { return shellGlobals().RestartRequested; };

    frame.workingOnline = [] { return serverGlobals().WorkingOnline; };
    frame.goOfflineForSessionEnd = [] { GoOffline(true, true); };

    frame.menuFileWebSite->setText(TextUtils::PlainText(ShellLiterals::WebSiteCaption));
    QObject::connect(frame.menuFileWebSite, &QAction::triggered, &frame,
                     [] { WebPages::OpenWebPage(WebPages::ProductPage(), false); });
    QObject::connect(frame.menuFileHelp, &QAction::triggered, &frame,
                     [] { WebPages::OpenWebPage(WebPages::HelpPage(-1), false); });
    // The service is looked up when the item is triggered, so the menu and other callers leave by
    // the same function.
    QObject::connect(frame.menuFileExit, &QAction::triggered, &frame,
                     [] { shellServices().ExitProgram(); });
    // The message boxes' help pages are pages of the site like any other.
    customMsgBoxGlobals().openHelpPage = [](const QString& page) {
        // An address with a scheme is opened as it stands. Anything else is a page of the site and
        // gets a leading slash if it lacks one: "a.html" becomes "/a.html".
        if (!QUrl(page).isRelative()) {
            ShellOpen::open(QUrl(page));
            return;
        }
        WebPages::OpenWebPage(page.startsWith(QLatin1Char('/')) ? page : QLatin1Char('/') + page,
                              false);
    };
}

void InstallSessionEnd(MDIForm1& frame)
{
    // A pair that already exists is used again. If none can be made, nothing below is installed
    // and the signals keep the handling they had.
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &frame);
    QPointer<MDIForm1> guarded(&frame);
    QObject::connect(notifier, &QSocketNotifier::activated, &frame, [guarded] {
        char byte = 0;
        // The byte must be taken out, or the notifier would stay ready and fire again without end.
        [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[1], &byte, 1);
        if (guarded)
            guarded->closeFor(CloseReason::SessionEnd);
    });
    // The handlers go in after the notifier, so a signal's byte has a reader. SA_RESTART lets
    // interrupted system calls resume where they can, sparing other code an EINTR failure.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
    // The desktop's session manager announces the end through this Qt signal, not a Unix one, and
    // it leads to the same close.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::commitDataRequest, &frame, [guarded] {
            if (guarded)
                guarded->closeFor(CloseReason::SessionEnd);
        });
}
