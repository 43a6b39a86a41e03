/*
 * Wires a frame and a tray icon with InstallShell, then drives them from both ends: menu actions
 * must produce the right pages, and the shell services must act on this very frame and icon. Pages
 * arrive in a list through a replaced WriteFramePage hook. The global state is reset before the
 * wiring, and the last service calls run after the inner scope has destroyed frame and tray.
 */
#include "shell/ShellWiring.h"

#include "foundation/CustomMsgBox.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/ShellServices.h"
#include "platform/Questions.h"
#include "platform/ShellOpen.h"
#include "server/ServerGlobals.h"
#include "shell/MDIForm1.h"
#include "shell/ShellGlobals.h"
#include "shell/TrayIcon.h"
#include "support/WebServerAddress.h"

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
    // The hook is set before InstallShell and must still receive the pages afterwards. It holds
    // the list by reference, so the list lives outside the inner scope.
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

        // The site's pages, the message boxes' help (F1) among them, open on the web port
        // of the settings.
        WebServerAddress::use(8123);
        ShellOpen::Recorder recorder;
        frame.menuFileWebSite->trigger();
        frame.menuFileHelp->trigger();
        OpenHelpPage(QStringLiteral("/help/boxes.html"));
        WebServerAddress::forget();
        // Asserted, because at(0) and at(2) below would index past the end of a shorter list.
        ASSERT_EQ(pages.size(), 3);
        EXPECT_TRUE(pages.at(0).contains("?" + VersionText())) << pages.at(0).toStdString();
        for (const QString& page : std::as_const(pages))
            EXPECT_TRUE(page.startsWith("http://127.0.0.1:8123/")) << page.toStdString();
        EXPECT_EQ(pages.at(2), "http://127.0.0.1:8123/help/boxes.html");
        EXPECT_FALSE(frame.isMinimized()); // the site opens without minimising

        QPixmap transfer(16, 16);
        transfer.fill(Qt::blue);
        // Copies of an icon share its cache key, while an icon built from another pixmap has a
        // different one. An equal key after the restore therefore proves that the original icon is
        // back.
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
    ResetCustomMsgBoxGlobals();
}
