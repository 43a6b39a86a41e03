/*
 * Feeds server replies to the receive state machine and checks the next state, what stays in the
 * work buffer and what reaches the user interface. Most tests set the state and the work buffer
 * and interpret them once; those about arrival and order go through BufferServerData and
 * DrainServerData instead. What a reply means depends on the current state, and a reply that is
 * not understood stays in the buffer. The last two tests cover the login interval and the deadline
 * arithmetic, which need no reply.
 */
#include "server/ReceiveStateMachine.h"

#include "server/Deadline.h"
#include "ServerTestSupport.h"

namespace {

class ReceiveStateMachine : public StatusRecordingTest
{
protected:
    // One drain's worth of interpretation over `work` in `state`.
    void step(int16_t state, const QByteArray& work)
    {
        // Both values are overwritten, so consecutive steps are independent unless the caller
        // passes work() on, as the tests with several records do.
        serverGlobals().ServerState = state;
        serverGlobals().ServerWorkBuffer = work;
        ProcessServerData();
    }
    int16_t state() const { return serverGlobals().ServerState; }
    QByteArray work() const { return serverGlobals().ServerWorkBuffer; }
};

// Builds a complete record of 17 fields. None of the fixed ones may be empty, or the record would
// not be counted as a result.
QByteArray hitRecord(const char* title)
{
    return W(title) + W("~Cat~Sub~Leaf~10~1~0~each~Desc~CITY~ST~Country~0~ann~05-MAR-04~"
                        "10.0.0.7~12000~");
}

} // namespace

TEST_F(ReceiveStateMachine, GreetingStoresTheChallenge)
{
    // The challenge is 60 + 2 = 62 bytes and contains a separator and a zero byte, so it cannot be
    // cut at the first separator. One closing separator follows it.
    const QByteArray challenge = QByteArray(60, 'c') + QByteArray("\xFE\x00", 2);
    step(StateAwaitingChallenge, challenge + '\xFE');
    EXPECT_EQ(state(), StateChallengeReceived);
    EXPECT_EQ(serverGlobals().ServerChallenge, challenge);
    EXPECT_TRUE(work().isEmpty());

    // A greeting followed in the same arrival by more text is not taken.
    step(StateAwaitingChallenge, challenge + W("~8~"));
    EXPECT_EQ(state(), StateAwaitingChallenge);
    EXPECT_EQ(work().size(), 65);
}

// The address is the fourth field of the reply. It replaces OwnAddress, and AddressChanged tells
// whether it differs from the one known before.
TEST_F(ReceiveStateMachine, HelloReplyLearnsTheAddress)
{
    auto& g = serverGlobals();
    g.OwnAddress = QStringLiteral("10.0.0.1");
    step(StateChallengeReceived, W("8~1~0~10.0.0.9~"));
    EXPECT_EQ(state(), StateHelloAccepted);
    EXPECT_EQ(g.OwnAddress, QStringLiteral("10.0.0.9"));
    EXPECT_NE(g.AddressChanged, 0);
    EXPECT_EQ(g.IdleInterval, 59); // attended logins leave the interval alone

    g.UnattendedLogin = true;
    g.IdleInterval = 10;
    step(StateChallengeReceived, W("8~1~0~10.0.0.9~"));
    EXPECT_EQ(g.AddressChanged, 0);
    EXPECT_EQ(g.IdleInterval, 15); // the first unchanged check of the run grows it

    step(StateChallengeReceived, W("8~1~0~10.0.0.5~"));
    EXPECT_NE(g.AddressChanged, 0);
    EXPECT_EQ(g.IdleInterval, 8); // 7.5 rounds to the even 8
}

TEST_F(ReceiveStateMachine, RepliesInTheHelloAndLoginStates)
{
    struct Case
    {
        int16_t state;
        const char* reply;
        int16_t next;
        bool kept; // the reply stays in the work buffer
    };
    // A reply must have exactly the fields its state expects. "8~1~0~" lacks the address and waits
    // for more, and "8~8~" is one field too many for a login or an update, so both stay in the
    // buffer. Refused logins and taken names also keep their reply, while 7 takes every state
    // listed with it offline.
    const Case cases[] = {
        {StateChallengeReceived, "9~", StateOffline, false},
        {StateChallengeReceived, "7~bye~", StateOffline, false},
        {StateChallengeReceived, "8~1~0~", StateChallengeReceived, true},
        {StateHelloAccepted, "8~", StateReady, false},
        {StateHelloAccepted, "9~", StateLoginRefused, true},
        {StateHelloAccepted, "11~", StateNameTaken, true},
        {StateHelloAccepted, "7~bye~", StateOffline, false},
        {StateHelloAccepted, "8~8~", StateHelloAccepted, true},
        {StateLoginRefused, "9~", StateLoginRefused, true},
        {StateNameTaken, "11~", StateNameTaken, true},
        {StateReady, "8", StateReady, true},
        {StateReady, "8~", StateReady, false},
        {StateReady, "7~bye~", StateOffline, false},
        {StatePosting, "8~", StateReady, false},
        {StatePosting, "9~", StateReady, false},
        {StateRemoving, "9~", StateReady, false},
        {StateSayingGoodbye, "8~", StateReady, false},
        {StateUpdatingUser, "7~bye~", StateOffline, false},
        {StateUpdatingUser, "8~8~", StateUpdatingUser, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.reply);
        step(c.state, W(c.reply));
        EXPECT_EQ(state(), c.next);
        EXPECT_EQ(work(), c.kept ? W(c.reply) : QByteArray());
    }
}

// Both failures end by blanking the status line, but only a failed post puts a message before the
// blank.
TEST_F(ReceiveStateMachine, FailedPostIsReportedOthersBlank)
{
    step(StateRemoving, W("9~"));
    EXPECT_EQ(statuses, QStringList{QStringLiteral(" ")});
    statuses.clear();
    step(StatePosting, W("9~"));
    EXPECT_EQ(statuses,
              (QStringList{QStringLiteral("Posting Action Failed."), QStringLiteral(" ")}));
}

TEST_F(ReceiveStateMachine, FiveSeparatorsWhileAwaitingTheHelloReplyEndTheProgram)
{
    int ended = 0;
    // Replaced by a counter, so that the test can see the call and go on to check the state left
    // behind.
    serverNeighbours().EndProgram = [&] { ++ended; };
    auto& g = serverGlobals();
    g.WorkingOnline = true;
    // Something must be queued beforehand, or the empty queue below would prove nothing.
    RequestQueue::QueueRemoveAll();
    step(StateChallengeReceived, W("8~1~0~x~10.0.0.9~"));
    EXPECT_EQ(ended, 1);
    // Nothing more goes to the server: offline, nothing queued, link closed.
    EXPECT_FALSE(g.WorkingOnline);
    EXPECT_TRUE(RequestQueue::queueState().RequestQueueEntries.isEmpty());
    EXPECT_EQ(state(), StateOffline);
}

TEST_F(ReceiveStateMachine, SearchReplyInOnePieceTakesOneStepPerDrain)
{
    auto& shown = serverNeighbours().Shown;
    serverGlobals().WorkingOnline = true;
    serverGlobals().ServerState = StateSearching;
    // Everything arrives at once, yet each drain takes one step: the first reads the count, the
    // next three one record each. The state returns to ready only with the third record.
    BufferServerData(W("8~3~") + hitRecord("One") + hitRecord("Two") + hitRecord("Three"));

    DrainServerData();
    EXPECT_EQ(serverGlobals().ExpectedResults, 3);
    EXPECT_TRUE(shown.Rows.isEmpty());
    DrainServerData();
    DrainServerData();
    EXPECT_EQ(shown.Rows.size(), 2);
    EXPECT_EQ(state(), StateSearching);
    DrainServerData();
    StopTimerProtocol();
    EXPECT_EQ(state(), StateReady);
    ASSERT_EQ(shown.Rows.size(), 3);
    EXPECT_EQ(shown.Rows[2].Title, QStringLiteral("Three"));
    EXPECT_EQ(shown.Contacts[1].Title, QStringLiteral("Two"));
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("3 listings found."),
                                     QStringLiteral("1 of 3 listings received."),
                                     QStringLiteral("2 of 3 listings received."),
                                     QStringLiteral("3 of 3 listings received.")}));
}

// Hit records far beyond 32,767 bytes are cut at their own last separator.
TEST_F(ReceiveStateMachine, LongHitRecordsAreCutAtTheirOwnEnd)
{
    auto& shown = serverNeighbours().Shown;
    // The lengths lie on both sides of 65,535, so a 16-bit position, signed or unsigned, would cut
    // at least one of these records in the wrong place.
    const QByteArray longTitle(40000, 'T');
    const QByteArray longerTitle(70000, 'L');
    step(StateSearching, W("8~3~") + hitRecord(longTitle.constData()) +
                             hitRecord(longerTitle.constData()) + hitRecord("After"));
    EXPECT_EQ(serverGlobals().ExpectedResults, 3);
    // Each step takes one record off the front and leaves the rest for the next.
    for (int i = 0; i < 3; ++i)
        step(StateSearching, work());
    EXPECT_EQ(state(), StateReady);
    ASSERT_EQ(shown.Rows.size(), 3);
    EXPECT_EQ(shown.Rows[0].Title.size(), 40000);
    EXPECT_EQ(shown.Rows[1].Title.size(), 70000);
    EXPECT_EQ(shown.Rows[2].Title, QStringLiteral("After"));
    // The port is the last field of a record, so its value shows that the last record was read
    // whole after the two long cuts.
    EXPECT_EQ(shown.Contacts[2].RemotePort, QStringLiteral("12000"));
}

TEST_F(ReceiveStateMachine, EmptySearchReplies)
{
    auto& shown = serverNeighbours().Shown;
    // A count of zero and a refusal both end the search, but with different messages.
    step(StateSearching, W("8~0~"));
    EXPECT_EQ(state(), StateReady);
    EXPECT_EQ(shown.Message, QStringLiteral("No listings found."));

    step(StateSearching, W("9~"));
    EXPECT_EQ(state(), StateReady);
    EXPECT_EQ(shown.Message, QStringLiteral("No matching listings found."));

    // Cleared so that a message left by the manual search cannot hide one from the automated
    // search.
    shown.Message.clear();
    step(StateAutoSearching, W("9~"));
    EXPECT_EQ(state(), StateReady);
    EXPECT_TRUE(shown.Message.isEmpty()); // automated searches never touch the grid

    step(StateSearching, W("7~bye~"));
    EXPECT_EQ(state(), StateOffline);
}

TEST_F(ReceiveStateMachine, AutomatedHitsGoToTheAutomatedResults)
{
    auto& shown = serverNeighbours().Shown;
    auto& g = serverGlobals();
    step(StateAutoSearching, W("8~1~"));
    step(StateAutoSearching, hitRecord("Only"));
    EXPECT_EQ(state(), StateReady);
    EXPECT_TRUE(shown.Rows.isEmpty());
    ASSERT_EQ(shown.AutoRows.size(), 1);
    EXPECT_EQ(shown.AutoContacts[0].RemotePort, QStringLiteral("12000"));
    EXPECT_EQ(g.ReceivedResults, 1);
}

TEST_F(ReceiveStateMachine, IncompleteRecordIsConsumedButNotCounted)
{
    auto& g = serverGlobals();
    // Setting the expected count directly stands in for the "8~2~" reply, so the first step reads
    // a record.
    g.ExpectedResults = 2;
    // The first record has all 17 fields but an empty second one. It must still be removed whole,
    // or the next record would be read from the wrong place.
    step(StateSearching, W("Gap~~a~b~c~d~e~f~g~h~i~j~k~l~m~n~o~") + hitRecord("Next"));
    EXPECT_EQ(g.ReceivedResults, 0);
    EXPECT_EQ(work(), hitRecord("Next"));
    step(StateSearching, work());
    EXPECT_EQ(g.ReceivedResults, 1);
    EXPECT_EQ(state(), StateSearching); // never reaches the count: the search times out
}

TEST_F(ReceiveStateMachine, ArrivalsDuringADrainWaitForTheNextOne)
{
    serverGlobals().ServerState = StateSearching;
    // The row callback buffers new text while a drain is still running. The text must wait in the
    // receive buffer and may join the work buffer only with the third drain. There it stays, as
    // "late~" is no complete record.
    serverNeighbours().AddSearchResultRow = [](const OwnListing&) { BufferServerData(W("late~")); };
    BufferServerData(W("8~2~") + hitRecord("One"));
    DrainServerData();
    DrainServerData();
    EXPECT_EQ(serverGlobals().ServerReceiveBufferA, W("late~"));
    DrainServerData();
    StopTimerProtocol();
    EXPECT_EQ(work(), W("late~"));
}

TEST(IdleInterval, AdaptsToAddressChanges)
{
    struct Case
    {
        int16_t interval, cap, checks;
        bool unchanged;
        int16_t nextInterval, nextChecks;
    };
    // A changed address halves the interval, with 3 as the floor, and resets the counter. An
    // unchanged one raises it by half up to the cap, but only when the counter is 0. The counter
    // then runs to 5 and back to 0, so a steady address lets the interval grow once in six checks.
    const Case cases[] = {
        {7, 59, 2, false, 4, 0},                          // 3.5 rounds to the even 4
        {3, 59, 0, false, 3, 0},                          // never below 3
        {5, 59, 0, false, 3, 0},                          // 2.5 rounds to 2, raised to 3
        {59, 59, 0, true, 59, 1},                         // capped
        {5, 59, 0, true, 8, 1},                           // 7.5 rounds to 8
        {9, 59, 0, true, 14, 1},                          // 13.5 rounds to 14
        {40, 50, 0, true, 50, 1},                         // 60 capped at 50
        {5, 59, 1, true, 5, 2},                           // grows only at the first unchanged check
        {5, 59, 4, true, 5, 5},   {5, 59, 5, true, 5, 0}, // the sixth starts over
    };
    for (const Case& c : cases) {
        resetServerGlobals();
        auto& g = serverGlobals();
        g.IdleInterval = c.interval;
        g.IdleIntervalCap = c.cap;
        g.UnchangedChecks = c.checks;
        AdjustIdleInterval(c.unchanged);
        EXPECT_EQ(g.IdleInterval, c.nextInterval) << c.interval << " " << c.unchanged;
        EXPECT_EQ(g.UnchangedChecks, c.nextChecks) << c.interval << " " << c.unchanged;
    }
    // This test has no fixture, so it puts the globals back itself before other tests use them.
    resetServerGlobals();
}

TEST(Deadline, RoundsHalfToEvenAndWrapsAtMidnight)
{
    // The current time is rounded before the wait is added: 100.5 becomes 100, plus 1 is 101.
    // Rounding the sum 101.5 would give 102.
    EXPECT_EQ(DeadlineAt(100.5, 1), 101);
    EXPECT_EQ(DeadlineAt(101.5, 1), 103);
    EXPECT_EQ(DeadlineAt(100.4, 20), 120);
    // 86390 + 20 = 86410 passes the 86400 seconds of a day and wraps to 10. Below, 86379.5 rounds
    // to 86380 and lands exactly on midnight, which is 0.
    EXPECT_EQ(DeadlineAt(86390.3, 20), 10);
    EXPECT_EQ(DeadlineAt(86379.5, 20), 0);
    // A wrapped deadline lies after midnight: the wait still lasts its full length.
    EXPECT_NEAR(SecondsUntil(10, 86390.3), 19.7, 1e-9);
    EXPECT_NEAR(SecondsUntil(101, 100.5), 0.5, 1e-9);
    // A deadline that has just passed gives a negative wait; it is not taken for one on the next
    // day.
    EXPECT_NEAR(SecondsUntil(120, 130.0), -10.0, 1e-9);
}
