// Window frames as the window manager and the eye see them: the welcome window (also the
// port test's) has no title bar and no close box, but a border of its own that sets it
// apart from the main window behind it; the fixed-size windows are dialogs of their owner
// that cannot be resized or maximised, and come back working after a minimise.

#include "ads/AdWizard.h"
#include "ads/CustomCategoryEditor.h"
#include "DesktopProbe.h"
#include "mainwindow/TransferServices.h"
#include "mainwindow/WelcomeWindow.h"
#include "server/ServerGlobals.h"
#include "server/ServerNeighbours.h"
#include "shell/SettingsDialog.h"
#include "support/ScopedProgramFolder.h"

#include <functional>
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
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

struct FixedWindow
{
    const char* name;
    std::function<QWidget*(QWidget* owner)> open;
};

TEST(WindowFrames, FixedSizeWindowsAreDialogsOfTheirOwnerAndSurviveAMinimise)
{
    ScopedProgramFolder folder;
    resetServerGlobals();
    resetServerNeighbours();
    resetTransferServices();
    QWidget owner;
    owner.resize(900, 700);
    owner.show();
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(owner.winId()); }));

    const FixedWindow windows[] = {
        {"Settings", [](QWidget* o) -> QWidget* { return OpenSettingsDialog(o, 0); }},
        {"the ad wizard",
         [](QWidget* o) -> QWidget* {
             auto* wizard = new AdWizard(o);
             wizard->show();
             return wizard;
         }},
        {"the custom category editor",
         [](QWidget* o) -> QWidget* {
             auto* editor = new CustomCategoryEditor(o);
             editor->show();
             return editor;
         }},
    };
    for (const FixedWindow& fixed : windows) {
        SCOPED_TRACE(fixed.name);
        QPointer<QWidget> window = fixed.open(&owner);
        window->activateWindow();
        const WId id = window->winId();
        ASSERT_TRUE(waitUntil([&] { return isReadyForInput(window); }))
            << describe(id).toStdString();

        EXPECT_EQ(transientFor(id), owner.winId());
        EXPECT_TRUE(windowTypes(id).contains("_NET_WM_WINDOW_TYPE_DIALOG"))
            << windowTypes(id).join(' ').toStdString();
        const QStringList actions = allowedActions(id);
        EXPECT_FALSE(actions.contains("_NET_WM_ACTION_RESIZE"));
        EXPECT_FALSE(actions.contains("_NET_WM_ACTION_MAXIMIZE_HORZ"));

        // Openbox still offers minimise: the window comes back from the taskbar working.
        if (actions.contains("_NET_WM_ACTION_MINIMIZE")) {
            requestMinimise(id);
            ASSERT_TRUE(waitUntil([&] { return wmState(id) == WmState::Iconic; }))
                << describe(id).toStdString();
            requestActivation(id);
            ASSERT_TRUE(waitUntil([&] {
                return isReadyForInput(window) && !window->isMinimized();
            })) << describe(id).toStdString();
            EXPECT_TRUE(window->isEnabled());
            EXPECT_EQ(geometry(id).size(), window->size());
        }
        delete window.data();
    }
    resetTransferServices();
    resetServerNeighbours();
    resetServerGlobals();
}

} // namespace
