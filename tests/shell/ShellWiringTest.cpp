#include "shell/ShellWiring.h"

#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/ShellServices.h"
#include "platform/Questions.h"
#include "platform/ShellOpen.h"
#include "server/ServerGlobals.h"
#include "shell/MDIForm1.h"
#include "shell/ShellGlobals.h"
#include "shell/TrayIcon.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QSignalSpy>

TEST(ShellWiring, TrayMenuAndServicesReachTheFrame)
{
    resetShellServices();
    resetShellGlobals();
    resetServerGlobals();
    resetOwnAdsServices();
    QStringList pages;
    ownAdsServices().WriteFramePage = [&](const QString& text, const QString&, FramePageKind) {
        pages << text;
    };
    {
        MDIForm1 frame;
        TrayIcon tray(frame);
        InstallShell(frame, tray);
        tray.AddTrayIcon();
        EXPECT_EQ(shellServices().FrameWindow(), &frame);
        EXPECT_FALSE(shellServices().TrayMenuVisible());
        EXPECT_EQ(frame.menuFileWebSite->text(), "Bazvin Web Site");

        ShellOpen::Recorder recorder;
        frame.menuFileWebSite->trigger();
        frame.menuFileHelp->trigger();
        ASSERT_EQ(pages.size(), 2);
        EXPECT_TRUE(pages.at(0).contains("?" + VersionText())) << pages.at(0).toStdString();
        EXPECT_FALSE(frame.isMinimized()); // the site opens without minimising

        QPixmap transfer(16, 16);
        transfer.fill(Qt::blue);
        const qint64 programKey = tray.icon().cacheKey();
        shellServices().SetTrayIcon(QIcon(transfer));
        EXPECT_NE(tray.icon().cacheKey(), programKey);
        shellServices().RestoreTrayIcon();
        EXPECT_EQ(tray.icon().cacheKey(), programKey);

        shellServices().SetRestartRequested(true);
        EXPECT_TRUE(shellGlobals().RestartRequested);
        shellServices().SetRestartRequested(false);

        // Exit from the notification-area menu, offline: no question, the frame closes.
        frame.show();
        QSignalSpy closing(&frame, &MDIForm1::closing);
        Questions::ScriptedAnswers answers({});
        frame.menuFileExit->trigger();
        EXPECT_TRUE(answers.asked().isEmpty());
        EXPECT_EQ(closing.count(), 1);
    }
    // The frame is gone: the services answer without it.
    EXPECT_EQ(shellServices().FrameWindow(), nullptr);
    shellServices().ExitProgram();
    resetShellServices();
    resetOwnAdsServices();
}
