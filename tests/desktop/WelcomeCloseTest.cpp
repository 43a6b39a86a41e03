// The welcome window closed by the window manager (Alt+F4) during the sign-up, the tour or
// the port test ends as its own close ends it: the run's waits end, the frame window is
// enabled again and the program answers.

#include "DesktopProbe.h"
#include "mainwindow/ShellServices.h"
#include "mainwindow/TransferServices.h"
#include "mainwindow/WelcomeRun.h"
#include "mainwindow/WelcomeWindow.h"
#include "server/ServerNeighbours.h"

#include <functional>
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using namespace DesktopProbe;

namespace {

constexpr int kGiveUpMs = 20000;

WelcomeWindow* welcomeWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* welcome = qobject_cast<WelcomeWindow*>(window); welcome && welcome->isVisible())
            return welcome;
    return nullptr;
}

struct Use
{
    const char* name;
    std::function<void()> run;
};

TEST(WelcomeClose, AltF4EndsTheSignUpTheTourAndThePortTest)
{
    resetWelcomeGlobals();
    resetTransferServices();
    resetShellServices();
    QWidget frame;
    auto* box = new QLineEdit(&frame);
    (new QVBoxLayout(&frame))->addWidget(box);
    frame.resize(800, 600);
    frame.show();
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(frame.winId()) && frame.isActiveWindow(); }));
    auto& neighbours = serverNeighbours();
    const auto previousFrame = neighbours.FrameWindow;
    neighbours.FrameWindow = [&frame]() -> QWidget* { return &frame; };

    const Use uses[] = {
        {"sign-up", RunWelcomeSignUp},
        {"tour", RunWelcomeTour},
        {"port test", RunWelcomePortTest},
    };
    for (const Use& use : uses) {
        SCOPED_TRACE(use.name);
        // Alt+F4 once the window stands in front; and a way out should the run never end.
        bool closed = false;
        bool gaveUp = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            WelcomeWindow* welcome = welcomeWindow();
            if (!closed && welcome && isShownInFront(welcome->winId())) {
                closed = true;
                pressKeys("Alt+F4");
            }
        });
        closer.start(20);
        QTimer::singleShot(kGiveUpMs, &frame, [&] {
            gaveUp = true;
            welcomeGlobals().WelcomeRunning = false;
            if (WelcomeWindow* welcome = welcomeWindow())
                welcome->hide();
        });

        use.run();
        closer.stop();
        EXPECT_TRUE(closed);
        EXPECT_FALSE(gaveUp) << "the run went on after the window was closed";
        EXPECT_FALSE(welcomeGlobals().WelcomeRunning);
        EXPECT_EQ(welcomeWindow(), nullptr);
        EXPECT_TRUE(frame.isEnabled());

        // The frame takes the keyboard again.
        ASSERT_TRUE(waitUntil([&] { return activeWindow() == frame.winId(); }))
            << describe(frame.winId()).toStdString();
        box->clear();
        box->setFocus();
        ASSERT_TRUE(typeText("ok"));
        EXPECT_TRUE(waitUntil([&] { return box->text() == "ok"; })) << box->text().toStdString();
        if (gaveUp)
            break;
    }
    neighbours.FrameWindow = previousFrame;
}

} // namespace
