/*
 * Checks what closing the frame window does, first as a bare decision and then on real windows.
 * DecideFrameClose maps the reason and the minimised, online and tray states to an action; the
 * window test sets the same states through replaceable hooks. The closing signal marks a real end,
 * so counting it separates an end from a hide or a minimise. The last test covers the File menu,
 * the layout after a resize and drops on the workspace.
 */
#include "shell/FrameClose.h"

#include "mainwindow/TransferServices.h"
#include "shell/CornerPopup.h"
#include "shell/MDIForm1.h"

#include <gtest/gtest.h>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

TEST(FrameClose, DecisionTable)
{
    using R = CloseReason;
    using A = CloseAction;
    // For a user's close, being minimised outweighs the tray: online with a tray, a normal window
    // gives HideToTray but a minimised one gives Quit. At a session end the online state decides
    // instead.
    struct Case
    {
        R reason;
        bool minimised;
        bool online;
        bool tray;
        A action;
    } const cases[] = {
        {R::User, false, false, true, A::HideToTray},
        {R::User, false, true, true, A::HideToTray},
        {R::User, true, true, true, A::Quit}, // minimised: ends without going offline
        {R::User, true, false, false, A::Quit},
        {R::User, false, true, false, A::MinimiseOnly}, // no notification area: stays reachable
        {R::SessionEnd, false, true, true, A::GoOfflineThenQuit},
        {R::SessionEnd, true, true, false, A::GoOfflineThenQuit},
        {R::SessionEnd, false, false, true, A::Quit}, // offline: never goes online for it
        {R::Program, false, true, true, A::Quit},
        {R::Program, true, false, false, A::Quit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecideFrameClose(c.reason, c.minimised, c.online, c.tray), c.action)
            << int(c.reason) << c.minimised << c.online << c.tray;
}

TEST(FrameClose, FrameHidesOrEndsAsTheTableSays)
{
    MDIForm1 frame;
    bool tray = true;
    bool online = true;
    int offline = 0;
    // The hooks capture the locals by reference, so changing tray below alters the next close.
    frame.trayAvailable = [&] { return tray; };
    frame.workingOnline = [&] { return online; };
    frame.goOfflineForSessionEnd = [&] { ++offline; };
    QSignalSpy closing(&frame, &MDIForm1::closing);

    frame.show();
    EXPECT_FALSE(frame.close()); // the user's close hides it
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(closing.count(), 0);

    tray = false;
    // The frame was hidden, and it must not be minimised here, or the user's close would end it.
    frame.showNormal();
    EXPECT_FALSE(frame.close());
    // Qt counts a minimised window as visible, so this and the next check hold together.
    EXPECT_TRUE(frame.isVisible()); // never out of reach
    EXPECT_TRUE(frame.isMinimized());

    frame.closeFor(CloseReason::SessionEnd);
    EXPECT_EQ(offline, 1);
    EXPECT_EQ(closing.count(), 1);

    MDIForm1 second;
    second.workingOnline = [] { return false; };
    second.goOfflineForSessionEnd = [&] { ++offline; };
    QSignalSpy secondClosing(&second, &MDIForm1::closing);
    second.show();
    second.closeFor(CloseReason::SessionEnd);
    second.show();
    second.closeFor(CloseReason::Program);
    // Still 1 from the first frame: the second is offline, so neither of its closes calls the
    // hook, yet each one raises closing.
    EXPECT_EQ(offline, 1);
    EXPECT_EQ(secondClosing.count(), 2);
}

TEST(FrameClose, MenuItemsAndDropsDoWhatTheySay)
{
    resetTransferServices();
    int placed = 0;
    transferServices().PlaceChatWindow = [&] { ++placed; };
    // Drops arrive only inside a real drag; the test hands the event to the frame's filter.
    struct TestFrame : MDIForm1
    {
        using MDIForm1::eventFilter;
    } frame;
    frame.show();
    QStringList names;
    for (QAction* action : frame.menuFile->actions())
        names << (action->isSeparator() ? "-" : action->objectName() + " " + action->text());
    // An action without text leaves its name with a trailing space, as in "menuFileWebSite ".
    EXPECT_EQ(names, QStringList({"menuFileWebSite ", "menuFileHelp &Help", "-",
                                  "menuFileRestore &Restore", "menuFileMaximize &Maximize",
                                  "menuFileMinimize M&inimize", "-", "menuFileExit E&xit Bazvin"}));
    // A resize hides the corner pop-up and lays the main window out.
    QSignalSpy layouts(&frame, &MDIForm1::layoutNeeded);
    cornerPopup()->show();
    frame.resize(frame.width() + 40, frame.height() + 40);
    EXPECT_FALSE(cornerPopup()->isVisible());
    // One resize may ask for more than one layout, so only a minimum is checked.
    EXPECT_GE(layouts.count(), 1);

    frame.menuFileMinimize->trigger();
    EXPECT_TRUE(frame.isMinimized());
    frame.menuFileMaximize->trigger();
    EXPECT_TRUE(frame.isMaximized());
    frame.menuFileRestore->trigger();
    EXPECT_FALSE(frame.isMaximized());
    EXPECT_FALSE(frame.isMinimized());

    QMimeData data;
    data.setText("anything");
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.workspace()->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(frame.eventFilter(frame.workspace()->viewport(), &drop));
    EXPECT_EQ(placed, 1);
    // The hook refers to the local counter, so it is removed before that goes out of scope.
    resetTransferServices();
}
