// A frame window hidden in the notification area, or left behind another program's window,
// comes back shown, in the wanted state, in front and active (typed keys reach it), from every
// way back, every time: the window manager may answer the show of a window hidden while
// minimised with the window iconic, so each case is repeated. A window the user minimises
// right after it came back stays minimised.

#include "DesktopProbe.h"
#include "ProgramOnDesktop.h"
#include "shell/MDIForm1.h"
#include "shell/ProgramStart.h"
#include "shell/TrayIcon.h"
#include "TrayProbe.h"

#include <functional>
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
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

// Another program's window, in which the user may work while the frame window stays open
// behind it.
class OtherProgram
{
public:
    OtherProgram()
    {
        const QList<WId> before = clientWindows();
        m_process.start(QStringLiteral("xmessage"),
                        {QStringLiteral("-geometry"), QStringLiteral("+40+40"),
                         QStringLiteral("Another program")});
        waitUntil(
            [&] {
                for (WId window : clientWindows())
                    if (!before.contains(window))
                        m_window = window;
                return m_window != 0;
            },
            10000);
    }
    ~OtherProgram()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    WId window() const { return m_window; }

private:
    QProcess m_process;
    WId m_window = 0;
};

struct WayAway
{
    const char* name;
    std::function<void(MDIForm1&, const OtherProgram&)> run;
    // The window manager shows the frame window gone from the user's sight.
    std::function<bool(WId frame, const OtherProgram&)> gone;
};

// A box in the frame window that has the keyboard focus within it, for typed keys to land in.
QLineEdit* addTypingBox(MDIForm1& frame)
{
    auto* box = new QLineEdit(frame.workspace()->viewport());
    box->setObjectName(QStringLiteral("typingBox"));
    box->show();
    box->setFocus();
    return box;
}

// A person types a letter: it lands in the box, so the window has the keyboard.
bool typedKeysReach(QLineEdit& box)
{
    const QString before = box.text();
    return typeText(QStringLiteral("k")) &&
           waitUntil([&] { return box.text() == before + QStringLiteral("k"); });
}

bool goneToTray(WId window, const OtherProgram&)
{
    return hiddenInTray(window);
}

const WayAway kWaysAway[] = {
    {"the close box", [](MDIForm1&, const OtherProgram&) { pressKeys("Alt+F4"); }, goneToTray},
    {"Hide Bazvin", [](MDIForm1& frame, const OtherProgram&) { frame.HideToTray(); }, goneToTray},
    // The frame window stays open behind it: only its activation brings it the keyboard.
    {"working in another program",
     [](MDIForm1&, const OtherProgram& other) { requestActivation(other.window()); },
     [](WId frame, const OtherProgram& other) {
         return activeWindow() == other.window() && isViewable(frame);
     }},
};

TEST(FrameComesBack, ShownInFrontFromEveryWayBackEveryTime)
{
    MDIForm1 frame;
    TrayIcon tray(frame);
    tray.AddTrayIcon();
    bool ended = false;
    QObject::connect(&frame, &MDIForm1::closing, [&] { ended = true; });
    QLineEdit* box = addTypingBox(frame);
    const OtherProgram other;
    ASSERT_NE(other.window(), 0u) << "no other program's window";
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
        away.run(frame, other);
        ASSERT_TRUE(waitUntil([&] { return away.gone(id, other); })) << describe(id).toStdString();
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
        EXPECT_TRUE(typedKeysReach(*box)) << describe(id).toStdString();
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
        QLineEdit* box = addTypingBox(frame);
        frame.HideToTray();
        const WId id = frame.winId();
        ASSERT_TRUE(waitUntil([] { return trayItems().size() == 1; }));
        EXPECT_TRUE(hiddenInTray(id)) << describe(id).toStdString();

        clickTrayItem(trayItems().front(), "Activate");
        ASSERT_TRUE(waitUntil([&] { return isShownInFront(id) && maximised(id); }))
            << describe(id).toStdString();
        EXPECT_TRUE(typedKeysReach(*box)) << describe(id).toStdString();
    }
}

// Without a notification area the close box only minimises. Taken at once after a way back,
// before the program has heard that the window is active, it minimises the window for good:
// the way back does not show it again.
TEST(FrameComesBackWithoutTray, TheCloseBoxRightAfterAWayBackMinimisesForGood)
{
    MDIForm1 frame;
    ASSERT_FALSE(frame.trayAvailable());
    frame.show();
    const WId id = frame.winId();
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(id) && frame.isActiveWindow(); }));
    for (int cycle = 0; cycle < 4; ++cycle) {
        SCOPED_TRACE(cycle);
        frame.HideToTray();
        ASSERT_TRUE(waitUntil([&] {
            return wmState(id) == WmState::Iconic && frame.isMinimized();
        })) << describe(id).toStdString();

        frame.menuFileRestore_Click();
        frame.close();
        ASSERT_TRUE(waitUntil([&] {
            return wmState(id) == WmState::Iconic && frame.isMinimized();
        })) << describe(id).toStdString();
        // Long enough for the way back to show the window again, had it kept watching.
        QTest::qWait(500);
        EXPECT_EQ(wmState(id), WmState::Iconic) << describe(id).toStdString();
        EXPECT_FALSE(isViewable(id));

        frame.menuFileRestore_Click();
        ASSERT_TRUE(waitUntil([&] { return isShownInFront(id) && frame.isActiveWindow(); }))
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
        // Typed keys go to it.
        EXPECT_TRUE(waitUntil([&] { return inputFocus() == frame; }))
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
    EXPECT_TRUE(waitUntil([&] { return inputFocus() == frame; })) << describe(frame).toStdString();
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
