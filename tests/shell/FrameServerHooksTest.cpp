/*
 * Installs the frame's server hooks and checks that the online panel's tip and picture follow the
 * mode. The inner block destroys the frame while the global hooks live on, which shows that they
 * let go of it.
 */
#include "shell/FrameServerHooks.h"

#include "server/OnlineMode.h"
#include "server/ServerGlobals.h"
#include "server/ServerNeighbours.h"
#include "shell/MDIForm1.h"

#include <gtest/gtest.h>
#include <QLabel>

TEST(FrameServerHooks, OnlinePanelFollowsTheModeAndFrameOwnsQuestions)
{
    resetServerNeighbours();
    resetServerGlobals();
    {
        MDIForm1 frame;
        InstallFrameServerHooks(frame);
        frame.show();
        EXPECT_EQ(serverNeighbours().FrameWindow(), &frame);

        QLabel* panel = frame.statusPanel(MDIForm1::kOnlinePanel);
        // Kept for comparison, since the picture has to change once the mode is online.
        const QImage offline = panel->pixmap().toImage();
        EXPECT_FALSE(offline.isNull());

        // Going offline while offline still shows the offline mode.
        GoOffline(false, true);
        EXPECT_EQ(panel->toolTip(), "Working Offline");
        EXPECT_EQ(serverNeighbours().GoOfflineCaption, "Go Online");

        serverNeighbours().OnlinePanelTip = "Working Online";
        serverNeighbours().ShowOnlineMode(true);
        EXPECT_EQ(panel->toolTip(), "Working Online");
        EXPECT_NE(panel->pixmap().toImage(), offline);
    }
    // The frame is gone: the hooks must not reach it any more.
    EXPECT_EQ(serverNeighbours().FrameWindow(), nullptr);
    // Nothing is asserted here: the call passes by returning without touching the destroyed frame.
    serverNeighbours().ShowOnlineMode(false);
    resetServerNeighbours();
}
