#include "shell/ProgramStart.h"

#include "foundation/LeftoverTemporaries.h"
#include "foundation/ShowInFront.h"
#include "foundation/ShowStatus.h"
#include "platform/FolderLock.h"
#include "platform/ProgramFolder.h"
#include "platform/Questions.h"
#include "platform/Wait.h"
#include "server/ServerGlobals.h"
#include "server/ServerLink.h"
#include "server/StartupConfig.h"
#include "shell/CommandLine.h"
#include "shell/ExitProgram.h"
#include "shell/FrameServerHooks.h"
#include "shell/LaunchCommands.h"
#include "shell/MainFormStart.h"
#include "shell/MDIForm1.h"
#include "shell/ShellGlobals.h"
#include "shell/ShellWiring.h"
#include "shell/SingleInstance.h"
#include "shell/SplashScreen.h"
#include "shell/TrayIcon.h"

#include <exception>
#include <QApplication>
#include <QDBusConnection>
#include <QLoggingCategory>
#include <QPointer>
#include <QStatusBar>

namespace {

MainWindowStart g_start;

void showLoadError(const QString& description)
{
    Questions::MsgBox(QStringLiteral("Bazvin error on MDI form load.\r\nError: 0\r\n") +
                      description);
}

Q_LOGGING_CATEGORY(lcStart, "bazvin.start")

// Locks the program folder for this run and clears what killed saves left in it. False when
// another client holds it: the user is told who, and this start ends.
bool takeProgramFolder()
{
    const QString folder = ProgramFolder::path();
    FolderLock& lock = ProgramFolderLock::instance();
    const FolderLock::Outcome outcome = lock.lock(folder);
    if (outcome == FolderLock::Outcome::InUse) {
        const QString message = ProgramFolderLock::inUseMessage(folder, lock.holder());
        qCWarning(lcStart, "%s", qPrintable(message));
        Questions::MsgBox(message, Questions::Buttons::Ok, QString(), Questions::Icon::Exclamation);
        return false;
    }
    // A folder that cannot be locked at all (no locks on its file system) is used as before.
    if (outcome == FolderLock::Outcome::Locked)
        RemoveLeftoverTemporaries();
    return true;
}

} // namespace

MainWindowStart& mainWindowStart()
{
    return g_start;
}

void ActivateWindow(MDIForm1* frame)
{
    if (frame)
        ShowInFront(*frame, Qt::WindowMaximized);
}

void FrameLoad(MDIForm1& frame, TrayIcon& tray)
{
    ShellGlobals& g = shellGlobals();
    QPointer<SplashScreen> splash;
    try {
        if (!g.StartInTray) {
            splash = new SplashScreen(&frame);
            splash->show();
        }
        Wait::pumpOnce();
        if (g_start.CreateFirstScreen)
            g_start.CreateFirstScreen(frame);
        serverGlobals().WorkingOnline = false;
        frame.HintBar()->hide();
        if (splash) {
            splash->hide();
            splash->deleteLater();
        }
        tray.AddTrayIcon();
        frame.setWindowState(Qt::WindowNoState);
        ShowStatus(QStringLiteral("Bazvin version ") + OwnVersionText() +
                   QStringLiteral(" starting up..."));
        if (g_start.Show)
            g_start.Show(frame);
    } catch (const std::exception& error) {
        showLoadError(QString::fromLocal8Bit(error.what()));
    }
}

qint64 FinishProgram(QDBusConnection bus, const QString& program)
{
    // The new instance must find this one's name and folder free and its files complete.
    SingleInstance::release(bus);
    ProgramFolderLock::instance().release();
    return shellGlobals().RestartRequested ? StartNewInstance(program) : 0;
}

int RunProgram(const std::function<void()>& installNeighbours)
{
    const ParsedCommandLine commandLine = ReadCommandLine(ProgramCommandLine());

    static QPointer<MDIForm1> s_frame;
    auto* service = new InstanceService([](int received) {
        ActivateWindow(s_frame);
        OnLaunchCommand(received);
    });
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (SingleInstance::claim(bus, service) == SingleInstance::Claim::Running) {
        // Another instance runs: it comes to the front and gets the command (a search through
        // the program folder it holds); this one ends before it builds anything that would
        // touch the program folder on the way out.
        SingleInstance::handOver(bus, ApplyCommandLine(commandLine));
        delete service;
        return 0;
    }
    // No instance of this session runs, but one of another session (or machine) may use the
    // program folder: nothing is written into it before it is this start's own.
    if (!takeProgramFolder()) {
        SingleInstance::release(bus);
        delete service;
        return 1;
    }
    ApplyCommandLine(commandLine);

    if (installNeighbours)
        installNeighbours();
    int result = 0;
    {
        MDIForm1 frame;
        s_frame = &frame;
        TrayIcon tray(frame);
        InstallFrameServerHooks(frame);
        InstallShell(frame, tray);
        InstallSessionEnd(frame);
        InstallMainWindow(frame);
        QObject::connect(&frame, &MDIForm1::closing, &frame, [&tray] {
            if (g_start.CloseAndUnload)
                g_start.CloseAndUnload();
            tray.RemoveTrayIcon();
            QCoreApplication::exit(0);
        });
        InitServerSocket();
        FrameLoad(frame, tray);
        result = QApplication::exec();
        UnhookMainWindow();
    }
    FinishProgram(bus);
    delete service;
    return result;
}
