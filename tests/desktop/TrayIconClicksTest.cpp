// The notification-area icon as a bus-based notification area drives it: its host calls the
// item's Activate for a left click and ContextMenu for a right click. And where there is no
// notification area, the frame window only minimises, so that it stays within reach.

#include "DesktopProbe.h"
#include "shell/MDIForm1.h"
#include "shell/TrayIcon.h"
#include "TrayProbe.h"

#include <gtest/gtest.h>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace DesktopProbe;

namespace {

bool maximised(WId window)
{
    return hasNetWmState(window, "_NET_WM_STATE_MAXIMIZED_VERT") &&
           hasNetWmState(window, "_NET_WM_STATE_MAXIMIZED_HORZ");
}

// Runs `onOpen` once `menu` is open: the menu waits in a loop of its own, inside the call
// that opened it.
void whenOpen(QMenu* menu, const std::function<void()>& onOpen)
{
    auto* poll = new QTimer(menu);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        if (!menu->isVisible())
            return;
        poll->deleteLater();
        onOpen();
    });
    poll->start(20);
}

TEST(TrayIconClicks, ALeftClickShowsTheFrameAndARightClickOpensItsMenu)
{
    MDIForm1 frame;
    TrayIcon tray(frame);
    tray.AddTrayIcon();
    frame.HideToTray();
    const WId id = frame.winId();
    ASSERT_TRUE(waitUntil([] { return trayItems().size() == 1; }));
    const QString item = trayItems().front();

    ASSERT_TRUE(clickTrayItem(item, "Activate"));
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(id) && maximised(id); }))
        << describe(id).toStdString();

    // The menu opens; its "&Restore" taken by its access key restores the frame.
    bool opened = false;
    whenOpen(frame.menuFile, [&] {
        opened = true;
        pressKeys("r");
    });
    ASSERT_TRUE(clickTrayItem(item, "ContextMenu"));
    ASSERT_TRUE(waitUntil([&] { return opened && !frame.menuFile->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return isShownInFront(id) && !maximised(id); }))
        << describe(id).toStdString();
    EXPECT_FALSE(tray.guardSet());

    // Escape closes the menu and does nothing else.
    opened = false;
    whenOpen(frame.menuFile, [&] {
        opened = true;
        pressKeys("Escape");
    });
    ASSERT_TRUE(clickTrayItem(item, "ContextMenu"));
    ASSERT_TRUE(waitUntil([&] { return opened && !frame.menuFile->isVisible(); }));
    EXPECT_TRUE(isShownInFront(id));
    EXPECT_FALSE(tray.guardSet());
}

TEST(TrayIconClicks, NoClickRespondsWhileTheFrameIsDisabled)
{
    MDIForm1 frame;
    TrayIcon tray(frame);
    tray.AddTrayIcon();
    frame.HideToTray();
    frame.setEnabled(false);
    ASSERT_TRUE(waitUntil([] { return trayItems().size() == 1; }));

    ASSERT_TRUE(clickTrayItem(trayItems().front(), "Activate"));
    ASSERT_TRUE(clickTrayItem(trayItems().front(), "ContextMenu"));
    QTest::qWait(500);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_FALSE(frame.menuFile->isVisible());
    EXPECT_FALSE(isViewable(frame.winId()));
}

// Without a notification area nothing may hide the frame: a hidden window would be out of
// every reach. The close box and Hide Bazvin minimise it; the taskbar brings it back.
TEST(FrameWithoutTray, TheCloseBoxAndHideOnlyMinimiseAndTheTaskbarBringsTheFrameBack)
{
    MDIForm1 frame;
    TrayIcon tray(frame);
    tray.AddTrayIcon();
    bool ended = false;
    QObject::connect(&frame, &MDIForm1::closing, [&] { ended = true; });
    ASSERT_FALSE(frame.trayAvailable());
    frame.showMaximized();
    const WId id = frame.winId();
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(id) && frame.isActiveWindow(); }))
        << describe(id).toStdString();

    const std::pair<const char*, std::function<void()>> waysAway[] = {
        {"the close box", [] { pressKeys("Alt+F4"); }},
        {"Hide Bazvin", [&] { frame.HideToTray(); }},
    };
    for (const auto& [name, away] : waysAway) {
        SCOPED_TRACE(name);
        away();
        ASSERT_TRUE(waitUntil([&] { return wmState(id) == WmState::Iconic; }))
            << describe(id).toStdString();
        EXPECT_FALSE(ended);
        // Still one of the window manager's windows, which a taskbar lists.
        EXPECT_TRUE(clientWindows().contains(id));
        // A person's taskbar click comes long after the program has heard of the iconic
        // state; a restore within milliseconds of it is read by the toolkit as no change.
        QTest::qWait(300);

        requestActivation(id);
        // Shown, and this program has heard so from the window manager.
        ASSERT_TRUE(waitUntil([&] { return isShownInFront(id) && !frame.isMinimized(); }))
            << describe(id).toStdString();
    }
}

} // namespace
