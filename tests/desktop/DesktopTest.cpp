// The test desktop itself: a window manager that manages, activates and closes windows, real
// keys that reach the focused box, and a notification area that takes an icon.

#include "DesktopProbe.h"
#include "TrayProbe.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

using namespace DesktopProbe;

namespace {

// A fatal failure in SetUp makes googletest skip the test body, so without the test desktop no
// test here goes on to send keys or wait for windows.
class DesktopTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(available()) << "not on the test desktop"; }
};

TEST_F(DesktopTest, AShownWindowIsManagedActiveAndTakesTypedKeys)
{
    QWidget window;
    window.setWindowTitle("Probe");
    auto* box = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(box);
    window.resize(300, 100);
    window.show();
    const WId id = window.winId();

    // The window manager takes over a new window some time after show() returns, so the checks
    // below have to wait for this.
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(id); })) << describe(id).toStdString();
    EXPECT_TRUE(clientWindows().contains(id));
    EXPECT_EQ(title(id), "Probe");
    EXPECT_EQ(pid(id), QCoreApplication::applicationPid());
    // The size asked for is that of the window's own area, without the frame the window manager
    // adds.
    EXPECT_EQ(geometry(id).size(), QSize(300, 100));
    // Openbox draws a title bar above the window.
    EXPECT_GT(frameGeometry(id).height(), geometry(id).height());

    box->setFocus();
    ASSERT_TRUE(waitUntil([&] { return focusWidget() == box; }));
    ASSERT_TRUE(typeText("Hello, World!"));
    EXPECT_TRUE(waitUntil([&] { return box->text() == "Hello, World!"; }))
        << box->text().toStdString();
}

TEST_F(DesktopTest, AltF4GoesToTheWindowManagerWhichClosesTheWindow)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(window.winId()); }));

    ASSERT_TRUE(pressKeys("Alt+F4"));
    // A closed QWidget is hidden, not deleted, unless it is told otherwise, so the local window
    // can still be asked.
    EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); }));
}

TEST_F(DesktopTest, MinimisingLeavesTheWindowIconicAndUnmapped)
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    const WId id = window.winId();
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(id); }));

    window.showMinimized();
    // The state and the unmapping are separate changes on the X server and may be seen one after
    // the other, so both must hold in the same look.
    EXPECT_TRUE(waitUntil([&] { return wmState(id) == WmState::Iconic && !isViewable(id); }))
        << describe(id).toStdString();
    EXPECT_TRUE(hasNetWmState(id, "_NET_WM_STATE_HIDDEN"));
}

TEST_F(DesktopTest, ATrayIconRegistersWithTheNotificationArea)
{
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    QSystemTrayIcon icon;
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    icon.setIcon(QIcon(picture));
    int triggers = 0;
    QObject::connect(&icon, &QSystemTrayIcon::activated,
                     [&](QSystemTrayIcon::ActivationReason reason) {
                         // The comparison adds 1 for a Trigger and 0 for any other reason, so a
                         // double or middle click would not count.
                         triggers += reason == QSystemTrayIcon::Trigger;
                     });
    icon.show();

    // Exactly one item must be there, so that front() below is this test's icon and no other.
    ASSERT_TRUE(waitUntil([] { return trayItems().size() == 1; }));
    ASSERT_TRUE(clickTrayItem(trayItems().front(), "Activate"));
    EXPECT_TRUE(waitUntil([&] { return triggers == 1; }));

    icon.hide();
    EXPECT_TRUE(waitUntil([] { return trayItems().isEmpty(); }));
}

// Adds nothing to its base but a suite name, by which its test can be selected apart from the
// others. It expects no notification area while the tray test above needs one, so the two cannot
// both pass on the same desktop.
class DesktopWithoutTray : public DesktopTest
{
};

TEST_F(DesktopWithoutTray, HasNoNotificationArea)
{
    EXPECT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
}

} // namespace
