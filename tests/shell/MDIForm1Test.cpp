/*
 * Checks the frame window's status bar: texts given to ShowStatus land in numbered panels, counted
 * from 1, and the online panel works as a button. ShowStatus reaches the window only while the
 * frame exists, but keeps its texts afterwards.
 */
#include "shell/MDIForm1.h"

#include "foundation/ShowStatus.h"
#include "foundation/WindowHelpers.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

TEST(MDIForm1, ShowsStatusTextsInItsFirstPanel)
{
    {
        MDIForm1 frame;
        frame.show();
        EXPECT_EQ(frame.windowTitle(), "Bazvin");
        EXPECT_FALSE(frame.HintBar()->isVisible());
        EXPECT_TRUE(frame.StatusBar1()->isVisible());
        EXPECT_EQ(frame.StatusBar1()->height(), TwipsToPixelsY(300));
        // Without a panel number the text goes to panel 1.
        ShowStatus("Working Offline");
        ShowStatus("<b>not mark-up</b>", 3);
        EXPECT_EQ(frame.statusPanel(1)->text(), "Working Offline");
        EXPECT_EQ(frame.statusPanel(3)->text(), "<b>not mark-up</b>");
        // Plain text format keeps tags visible as typed instead of rendering them.
        EXPECT_EQ(frame.statusPanel(3)->textFormat(), Qt::PlainText);
        // A number past the last panel gives null, so callers have to check the result.
        EXPECT_EQ(frame.statusPanel(5), nullptr);
        EXPECT_GE(frame.width(), TwipsToPixelsX(9720));
        EXPECT_GE(frame.height(), TwipsToPixelsY(7000));
    }
    // The frame is gone: status texts are still kept, without a window to write to.
    ShowStatus("after the frame");
    EXPECT_EQ(StatusPanelText(1), "after the frame");
}

TEST(MDIForm1, OnlineButtonActsRightOfPanelFourOnly)
{
    MDIForm1 frame;
    frame.show();
    QLabel* online = frame.statusPanel(MDIForm1::kOnlinePanel);
    EXPECT_EQ(online->width(), TwipsToPixelsX(300));
    EXPECT_EQ(online->toolTip(), "Working Offline");
    QSignalSpy clicked(&frame, &MDIForm1::onlineButtonClicked);

    QTest::mouseClick(online, Qt::LeftButton, {}, online->rect().center());
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(online->frameShadow(), QFrame::Raised);

    // Pressed on panel 1 and released there: nothing.
    QLabel* text = frame.statusPanel(1);
    QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
    EXPECT_EQ(clicked.count(), 1);

    // Pressed on panel 4, the bevel goes in; released right of its left edge, it toggles.
    QTest::mousePress(online, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(online->frameShadow(), QFrame::Sunken);
    // The point lies 5 pixels beyond the panel's right edge, and the release still counts, because
    // only the left edge is a limit.
    QTest::mouseRelease(online, Qt::LeftButton, {}, QPoint(online->width() + 5, 2));
    EXPECT_EQ(clicked.count(), 2);
}
