// Window frames as the window manager and the eye see them: the welcome window (also the
// port test's) has no title bar and no close box, but a border of its own that sets it
// apart from the main window behind it.

#include "DesktopProbe.h"
#include "mainwindow/WelcomeWindow.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

using namespace DesktopProbe;

namespace {

TEST(WindowFrames, TheWelcomeWindowHasABorderOfItsOwnAndNoTitleBar)
{
    QWidget mainWindow;
    mainWindow.showMaximized();
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(mainWindow.winId()); }));
    WelcomeWindow window(&mainWindow);
    window.show();
    window.activateWindow();
    const WId id = window.winId();
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(id); })) << describe(id).toStdString();
    QTest::qWait(200); // painted

    // Nothing of the window manager's around it: no title bar, no close box.
    const QRect drawn = geometry(id);
    EXPECT_EQ(frameGeometry(id), drawn);
    EXPECT_EQ(drawn.size(), QSize(kWelcomeWidth, kWelcomeHeight));

    // Each edge is drawn in other colours than the main window's grey behind it.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QColor grey = mainWindow.palette().color(QPalette::Window);
    const QPoint edges[] = {
        {drawn.left(), drawn.center().y()},      {drawn.right(), drawn.center().y()},
        {drawn.center().x(), drawn.top()},       {drawn.center().x(), drawn.bottom()},
        {drawn.right() - 2, drawn.center().y()}, {drawn.center().x(), drawn.bottom() - 2},
    };
    for (const QPoint& edge : edges)
        EXPECT_NE(screen.pixelColor(edge), grey) << edge.x() << "," << edge.y();
    saveScreen(QStringLiteral("welcome-window-border"));
}

} // namespace
