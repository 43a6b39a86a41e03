/*
 * Ends the program through its frame window and can start a fresh process. ExitProgram stops the
 * request timer and goes offline first, then hides the window and closes it with
 * CloseReason::Program, which DecideFrameClose answers with Quit whatever the window's state.
 */
#include "shell/ExitProgram.h"

#include "platform/ProgramFolder.h"
#include "server/OnlineMode.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"
#include "shell/MDIForm1.h"
#include "shell/ShellGlobals.h"

#include <QCoreApplication>
#include <QProcess>

void ExitProgram(MDIForm1& frame)
{
    // A true result abandons the exit and leaves the window as it is.
    if (ConfirmGoOffline())
        return;
    if (serverGlobals().WorkingOnline) {
        RequestQueue::StopTimerQueue();
        GoOffline(true, true);
    }
    frame.showMinimized();
    frame.hide();
    if (shellGlobals().RestartRequested)
        frame.setWindowTitle(QString::fromLatin1(kRestartingTitle));
    frame.closeFor(CloseReason::Program);
}

qint64 StartNewInstance(const QString& program)
{
    qint64 pid = 0;
    if (!QProcess::startDetached(program.isEmpty() ? QCoreApplication::applicationFilePath()
                                                   : program,
                                 {QStringLiteral("bazvin:SearchWin")}, ProgramFolder::path(), &pid))
        return 0;
    return pid;
}
