// A frame window hidden in the notification area comes back shown, in the wanted state, in
// front and active, from every way back, every time: the window manager may answer the show
// of a window hidden while minimised with the window iconic, so each case is repeated.

#include "DesktopProbe.h"
#include "ProgramOnDesktop.h"
#include "shell/MDIForm1.h"
#include "shell/ProgramStart.h"
#include "shell/TrayIcon.h"
#include "TrayProbe.h"

#include <functional>
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QTest>

using namespace DesktopProbe;

namespace {

constexpr int kCycles = 24;

bool maximised(WId window)
{
    return hasNetWmState(window, "_NET_WM_STATE_MAXIMIZED_VERT") &&
           hasNetWmState(window, "_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool hiddenInTray(WId window)
{
    return !isViewable(window) && wmState(window) != WmState::Normal;
}

struct WayBack
{
    const char* name;
    std::function<void(MDIForm1&, TrayIcon&)> run;
    bool maximised;
};

const WayBack kWaysBack[] = {
    {"the menu's Restore", [](MDIForm1& frame, TrayIcon&) { frame.menuFileRestore_Click(); },
     false},
    {"the menu's Maximize", [](MDIForm1& frame, TrayIcon&) { frame.menuFileMaximize_Click(); },
     true},
    {"a second start", [](MDIForm1& frame, TrayIcon&) { ActivateWindow(&frame); }, true},
    {"a click on the icon",
     [](MDIForm1&, TrayIcon&) { clickTrayItem(trayItems().value(0), "Activate"); }, true},
};

struct WayAway
{
    const char* name;
    std::function<void(MDIForm1&)> run;
};

const WayAway kWaysAway[] = {
    {"the close box", [](MDIForm1&) { pressKeys("Alt+F4"); }},
    {"Hide Bazvin", [](MDIForm1& frame) { frame.HideToTray(); }},
};

TEST(FrameComesBack, ShownInFrontFromEveryWayBackEveryTime)
{
    MDIForm1 frame;
    TrayIcon tray(frame);
    tray.AddTrayIcon();
    bool ended = false;
    QObject::connect(&frame, &MDIForm1::closing, [&] { ended = true; });
    frame.showMaximized();
    const WId id = frame.winId();
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(id) && frame.isActiveWindow(); }))
        << describe(id).toStdString();
    ASSERT_TRUE(waitUntil([] { return trayItems().size() == 1; }));

    for (int cycle = 0; cycle < kCycles; ++cycle) {
        const WayAway& away = kWaysAway[cycle % std::size(kWaysAway)];
        const WayBack& back = kWaysBack[cycle % std::size(kWaysBack)];
        SCOPED_TRACE(QStringLiteral("cycle %1: %2, then %3")
                         .arg(cycle)
                         .arg(away.name, back.name)
                         .toStdString());
        away.run(frame);
        ASSERT_TRUE(waitUntil([&] { return hiddenInTray(id); })) << describe(id).toStdString();
        ASSERT_FALSE(ended) << "the close box ended the program";
        // This program has heard that it lost the focus, as it has long before a person can
        // ask for the window again.
        ASSERT_TRUE(
            waitUntil([&] { return QGuiApplication::focusWindow() != frame.windowHandle(); }));

        back.run(frame, tray);
        // Shown in front, and this program has heard so from the window manager.
        ASSERT_TRUE(waitUntil([&] {
            return isShownInFront(id) && maximised(id) == back.maximised && !frame.isMinimized() &&
                   frame.isActiveWindow();
        })) << describe(id).toStdString();
        // And it stays so: no late answer of the window manager minimises it.
        QTest::qWait(150);
        ASSERT_TRUE(isShownInFront(id)) << describe(id).toStdString();
    }
}

TEST(FrameComesBack, AHiddenStartComesBackFromTheIconAndOtherwiseStaysHidden)
{
    // The hidden start minimises and hides a frame that was never shown.
    for (int cycle = 0; cycle < kCycles / 2; ++cycle) {
        SCOPED_TRACE(cycle);
        MDIForm1 frame;
        TrayIcon tray(frame);
        tray.AddTrayIcon();
        frame.HideToTray();
        const WId id = frame.winId();
        ASSERT_TRUE(waitUntil([] { return trayItems().size() == 1; }));
        EXPECT_TRUE(hiddenInTray(id)) << describe(id).toStdString();

        clickTrayItem(trayItems().front(), "Activate");
        ASSERT_TRUE(waitUntil([&] { return isShownInFront(id) && maximised(id); }))
            << describe(id).toStdString();
    }
}

class FrameComesBackProgram : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(program.ready()); }
    ProgramOnDesktop program;
};

TEST_F(FrameComesBackProgram, CloseBoxThenSecondStartEveryTime)
{
    program.start();
    WId frame = 0;
    ASSERT_TRUE(waitUntil(
        [&] { return (frame = program.frameWindow()) != 0 && program.asked("/banners/"); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(frame) && maximised(frame); }, 10000))
        << describe(frame).toStdString();

    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        requestActivation(frame);
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == frame; }))
            << describe(frame).toStdString();
        ASSERT_TRUE(pressKeys("Alt+F4"));
        ASSERT_TRUE(waitUntil([&] { return hiddenInTray(frame); }))
            << describe(frame).toStdString();

        ASSERT_EQ(program.startAgain({cycle % 2 ? "bazvin:SellWin" : ""}), 0);
        ASSERT_TRUE(waitUntil([&] { return isShownInFront(frame) && maximised(frame); }))
            << describe(frame).toStdString();
    }
    EXPECT_EQ(program.first().state(), QProcess::Running);
}

TEST_F(FrameComesBackProgram, HiddenStartOpenedFromTheIconGoesOnAtOnce)
{
    program.start({"/systray"});
    WId frame = 0;
    ASSERT_TRUE(waitUntil(
        [&] { return (frame = program.frameWindow()) != 0 && trayItems().size() == 1; }, 30000));
    QTest::qWait(500);
    EXPECT_TRUE(hiddenInTray(frame)) << describe(frame).toStdString();
    EXPECT_FALSE(program.asked("startup.html"));

    clickTrayItem(trayItems().front(), "Activate");
    EXPECT_TRUE(waitUntil([&] { return isShownInFront(frame) && maximised(frame); }))
        << describe(frame).toStdString();
    // The start's wait ended with the opening, long before its 60 seconds.
    EXPECT_TRUE(waitUntil([&] { return program.asked("startup.html"); }, 20000));
    QTest::qWait(500);
    EXPECT_TRUE(isShownInFront(frame)) << describe(frame).toStdString();
}

TEST_F(FrameComesBackProgram, HiddenStartNobodyOpensStaysHiddenAfterItsWait)
{
    program.start({"/systray"});
    WId frame = 0;
    ASSERT_TRUE(waitUntil([&] { return (frame = program.frameWindow()) != 0; }, 30000));
    // The start goes on after its 60-second wait, and the window stays in the notification area.
    ASSERT_TRUE(waitUntil([&] { return program.asked("/banners/"); }, 90000));
    QTest::qWait(2000);
    EXPECT_TRUE(hiddenInTray(frame)) << describe(frame).toStdString();
    EXPECT_EQ(trayItems().size(), 1);
}

} // namespace
