#include "shell/TrayIcon.h"

#include "shell/MDIForm1.h"

#include <gtest/gtest.h>
#include <QMenu>
#include <stdexcept>

TEST(TrayIcon, GuardIgnoresEventsWhileOneRunsAndIsClearedOnEveryPath)
{
    MDIForm1 frame;
    TrayIcon tray(frame);
    tray.AddTrayIcon();
    EXPECT_EQ(tray.tip(), "Bazvin");
    EXPECT_FALSE(tray.icon().isNull());

    int popups = 0;
    tray.popUpMenu = [&](QMenu* menu, const QPoint&) {
        ++popups;
        EXPECT_EQ(menu, frame.menuFile);
        // A double click while the menu is open does nothing.
        tray.onMouseMessage(TrayIcon::kLeftDoubleClick, {});
        EXPECT_FALSE(frame.isVisible());
    };
    tray.onMouseMessage(TrayIcon::kRightButtonUp, {});
    EXPECT_EQ(popups, 1);
    EXPECT_FALSE(tray.guardSet());

    tray.onMouseMessage(TrayIcon::kLeftDoubleClick, {});
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(frame.isMaximized());
    EXPECT_FALSE(tray.guardSet());

    // A command that fails minimises the window and still clears the guard.
    tray.popUpMenu = [](QMenu*, const QPoint&) { throw std::runtime_error("menu failed"); };
    EXPECT_NO_THROW(tray.onMouseMessage(TrayIcon::kRightButtonUp, {}));
    EXPECT_TRUE(frame.isMinimized());
    EXPECT_FALSE(tray.guardSet());

    // A disabled frame (the tour runs over it) does not respond; other messages do nothing.
    frame.hide();
    frame.setEnabled(false);
    tray.popUpMenu = [&](QMenu*, const QPoint&) { ++popups; };
    tray.onMouseMessage(TrayIcon::kRightButtonUp, {});
    tray.onMouseMessage(TrayIcon::kLeftDoubleClick, {});
    frame.setEnabled(true);
    tray.onMouseMessage(512, {});
    EXPECT_EQ(popups, 1);
    EXPECT_FALSE(frame.isVisible());

    QPixmap transfer(16, 16);
    transfer.fill(Qt::red);
    const qint64 programKey = tray.icon().cacheKey();
    tray.SetIcon(QIcon(transfer));
    EXPECT_NE(tray.icon().cacheKey(), programKey);
    tray.RestoreIcon();
    EXPECT_EQ(tray.icon().cacheKey(), programKey);
}
