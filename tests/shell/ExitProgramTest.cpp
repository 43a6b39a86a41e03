/*
 * Runs ExitProgram on a real frame window and checks when it asks, goes offline and closes. The
 * fixture resets the global server, shell and queue state around each test and counts cancelled
 * transfers. Scripted answers replace the message boxes, and a signal spy on closing tells a real
 * end from a refused one.
 */
#include "shell/ExitProgram.h"

#include "platform/Questions.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"
#include "server/ServerNeighbours.h"
#include "shell/MDIForm1.h"
#include "shell/ShellGlobals.h"
#include "support/ScopedProgramFolder.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

namespace {

struct ExitProgramTest : ::testing::Test
{
    ScopedProgramFolder folder;
    MDIForm1 frame;
    int cancelled = 0;

    void SetUp() override
    {
        resetServerGlobals();
        resetServerNeighbours();
        resetShellGlobals();
        RequestQueue::ResetRequestQueue();
        // Reads the global at each call, so the frame notices when the exit itself has gone
        // offline.
        frame.workingOnline = [] { return serverGlobals().WorkingOnline; };
        serverNeighbours().CancelAllTransfers = [this] { ++cancelled; };
        frame.show();
    }
    void TearDown() override
    {
        RequestQueue::ResetRequestQueue();
        resetShellGlobals();
        // The cancel hook captures this fixture, so it must be dropped before the fixture is
        // destroyed.
        resetServerNeighbours();
        resetServerGlobals();
    }
};

} // namespace

TEST_F(ExitProgramTest, CancellingTheQuestionChangesNothing)
{
    serverGlobals().WorkingOnline = true;
    // With transfers running, the question comes before any step of the exit, so No leaves nothing
    // half done.
    serverNeighbours().CountActiveTransfers = [] { return int16_t{2}; };
    QSignalSpy closing(&frame, &MDIForm1::closing);
    Questions::ScriptedAnswers answers({Questions::No}, Questions::No);
    ExitProgram(frame);
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_TRUE(answers.asked().at(0).text.contains("active transfers"));
    EXPECT_TRUE(serverGlobals().WorkingOnline);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(closing.count(), 0);
    EXPECT_EQ(cancelled, 0);
}

TEST_F(ExitProgramTest, OnlineGoesOfflineThenCloses)
{
    serverGlobals().WorkingOnline = true;
    QSignalSpy closing(&frame, &MDIForm1::closing);
    Questions::ScriptedAnswers answers({}, Questions::Yes);
    ExitProgram(frame);
    EXPECT_FALSE(serverGlobals().WorkingOnline);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(RequestQueue::TimerQueueActive());
    EXPECT_EQ(closing.count(), 1);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(frame.windowTitle(), "Bazvin");
}

TEST_F(ExitProgramTest, OfflineClosesStraightAwayAndARestartRetitlesTheFrame)
{
    shellGlobals().RestartRequested = true;
    QSignalSpy closing(&frame, &MDIForm1::closing);
    Questions::ScriptedAnswers answers({});
    ExitProgram(frame);
    EXPECT_TRUE(answers.asked().isEmpty());
    // The program was offline already, so there is no transfer to cancel and no question to ask.
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(closing.count(), 1);
    EXPECT_EQ(frame.windowTitle(), "Restarting Bazvin...");
}
