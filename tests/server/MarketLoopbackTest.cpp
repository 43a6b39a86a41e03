/*
 * Runs logins, queued requests and the switch between online and offline against a fake
 * marketplace server, and checks both ends: the client's shared state and the message codes the
 * server received. A test either logs in and calls a protocol function directly, or queues
 * requests and lets runQueue() drive a whole session. In the expected code lists a login appears
 * as 5, 1 and the end of a session as 12, with the requests between them. The server's script
 * makes it stay silent, close or flood at a chosen code, and callbacks in serverNeighbours() are
 * replaced by counters.
 */
#include "foundation/Credentials.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "platform/Wait.h"
#include "server/Login.h"
#include "server/OnlineMode.h"
#include "server/ServerRequests.h"
#include "ServerTestSupport.h"
#include "support/FakeMarketServer.h"

#include <QTcpSocket>

using namespace RequestQueue;

namespace {

// The client against the fake marketplace server on loopback.
class MarketLoopback : public ServerLinkTest
{
protected:
    void SetUp() override
    {
        // The base fixture prepares the shared state first; the settings below would otherwise be
        // overwritten or work on leftovers of another test.
        ServerLinkTest::SetUp();
        ASSERT_TRUE(market.start());
        market.addUser(QStringLiteral("ann"), QStringLiteral("secret1"));
        // The same address is put into OwnAddress below, so a plain login sees no change and
        // queues no new announcements. Tests that want them set a different OwnAddress.
        market.setReportedAddress("10.1.2.3");
        auto& g = serverGlobals();
        g.ServerHost = QStringLiteral("127.0.0.1");
        // Valid only after start(), when the server has its port.
        g.ServerPort = market.port();
        Reg::SaveCredentials(QStringLiteral("ann"), QStringLiteral("secret1"),
                             QStringLiteral("ann@example.org"));
        LoadCredentials();
        g.OwnAddress = QStringLiteral("10.1.2.3");
        g.ListenPortText = QStringLiteral("12345");
        InitServerSocket();
    }

    // Keeps the event loop running until the condition holds, and gives false if the time is up
    // first. The fake server and the client's timers depend on this loop, so a plain sleep would
    // stop them too.
    static bool pumpUntil(const std::function<bool()>& done, int ms = 15000)
    {
        return Wait::pumpUntil(done, QDeadlineTimer(ms));
    }

    // Online, runs the queue until it has drained and the session has ended.
    bool runQueue()
    {
        serverGlobals().WorkingOnline = true;
        StartTimerQueue();
        // An empty queue alone does not mean the work is over: a request may still be running,
        // which RunningId shows, and the session may still be open. Only all three conditions
        // together let a test look at the server's final state.
        return pumpUntil([] {
            return queueState().RequestQueueEntries.isEmpty() && !serverGlobals().LoggedIn &&
                   queueState().RunningId == 0;
        });
    }

    static OwnListing listing(const char* title, bool active = true)
    {
        OwnListing l;
        l.Title = QString::fromLatin1(title);
        l.Description = QStringLiteral("Like new");
        l.Price = 75.5;
        l.Category1 = QStringLiteral("Sports");
        l.Category2 = QStringLiteral("Bikes");
        l.Category3 = QStringLiteral("Road");
        // Lower case on purpose, as the posted ad is expected to carry the city in capitals.
        l.City = QStringLiteral("toronto");
        l.State = QStringLiteral("ON");
        l.Country = QStringLiteral("Canada");
        l.SellerType = QStringLiteral("Private");
        l.Date = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
        l.Active = active;
        l.Unit = QStringLiteral("each");
        return l;
    }

    FakeMarketServer market;
};

} // namespace

TEST_F(MarketLoopback, LogsInWithAnAcceptedChallengeAnswer)
{
    serverGlobals().WorkingOnline = true;
    LoginToServer();
    EXPECT_TRUE(serverGlobals().LoggedIn);
    EXPECT_EQ(serverGlobals().ServerState, StateReady);
    EXPECT_TRUE(market.lastHelloValid());
    // The login consists of two messages, the hello with code 5 and then code 1.
    EXPECT_EQ(market.receivedCodes(), (QList<int>{5, 1}));
    EXPECT_EQ(market.received()[0].fields.value(2), protocol::ProgramVersion());
    EXPECT_EQ(serverGlobals().FailedLogins, 0);
    EXPECT_EQ(serverGlobals().IdleMinutes, 0);
    // The status bar shows the progress of the login, and the password must not appear in it.
    EXPECT_FALSE(StatusPanelText(1).contains(QStringLiteral("secret1")));
}

TEST_F(MarketLoopback, ANewAddressReannouncesTheAds)
{
    auto& g = serverGlobals();
    // Differs from the address the server reports, so the login takes the ads on the server to be
    // out of date.
    g.OwnAddress = QStringLiteral("10.9.9.9");
    setOwnListings({listing("Bike"), listing("Lamp", false)});
    g.WorkingOnline = true;
    LoginToServer();
    EXPECT_EQ(g.OwnAddress, QStringLiteral("10.1.2.3"));
    EXPECT_EQ(g.AddressChanged, 0);
    // "Lamp" is not active and is therefore not announced again.
    EXPECT_EQ(queueState().PendingPosts, QStringList{"Bike"});
    QList<int16_t> ops;
    for (const RequestEntry& e : queueState().RequestQueueEntries)
        ops << e.Operation;
    // The order matters: a removal that ran after the post would withdraw the ad just announced.
    EXPECT_EQ(ops, (QList<int16_t>{OpRemoveAll, OpPostListing}));
}

TEST_F(MarketLoopback, RefusedLoginAsksAndCancelClearsTheQueue)
{
    // Only the stored password changes and LoadCredentials() is not called, yet the login is
    // refused: it works with the stored credentials, not with those loaded in SetUp().
    Reg::SaveCredentials(QStringLiteral("ann"), QStringLiteral("wrong"), {});
    serverGlobals().WorkingOnline = true;
    // Gives the queue an entry, so that its being empty afterwards means something.
    QueueUpdateUser();
    Questions::ScriptedAnswers answers({Questions::Cancel});
    LoginToServer();
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(answers.asked()[0].text, QStringLiteral("Invalid username or password."));
    EXPECT_FALSE(serverGlobals().LoggedIn);
    EXPECT_EQ(serverGlobals().ServerState, StateOffline);
    EXPECT_TRUE(queueState().RequestQueueEntries.isEmpty());
    EXPECT_EQ(StatusPanelText(1), QStringLiteral("Login cancelled."));
    // Giving up at the question is not counted as a failed login, while choosing Retry is, as the
    // next test shows. The count decides whether the next login asks before it connects.
    EXPECT_EQ(serverGlobals().FailedLogins, 0);
}

TEST_F(MarketLoopback, RefusedLoginWithRetryAsksToRetryConnectingNextTime)
{
    Reg::SaveCredentials(QStringLiteral("ann"), QStringLiteral("wrong"), {});
    serverGlobals().WorkingOnline = true;
    // The first answer is for the refused password, the second for the question that the next
    // login puts before it connects.
    Questions::ScriptedAnswers answers({Questions::Retry, 2});
    LoginToServer();
    EXPECT_EQ(serverGlobals().FailedLogins, 1);
    // The next attended login asks first; Cancel abandons it and goes offline without any
    // server traffic.
    LoginToServer();
    ASSERT_EQ(answers.asked().size(), 2);
    EXPECT_TRUE(answers.asked()[1].text.startsWith(QStringLiteral("Unable to connect")));
    EXPECT_TRUE(serverGlobals().ConnectAborted);
    EXPECT_FALSE(serverGlobals().WorkingOnline);
    // These are still the two messages of the first login; the second never reached the server.
    EXPECT_EQ(market.receivedCodes(), (QList<int>{5, 1}));
}

TEST_F(MarketLoopback, RegistersANewUserAndRefusesATakenName)
{
    protocol::UserProfile profile;
    // Slots count from 0 and message fields from 1, so the address in Slot[2] is checked as field
    // 3 below.
    profile.Slot[0] = QStringLiteral("bob");
    profile.Slot[1] = QStringLiteral("pass2");
    profile.Slot[2] = QStringLiteral("bob@example.org");
    // Registration needs no online mode beforehand and leaves none behind: both attempts end with
    // the connection closed and the client offline.
    EXPECT_EQ(RegisterUser(profile), RegisterAccepted);
    EXPECT_TRUE(market.hasUser(QStringLiteral("bob")));
    EXPECT_EQ(RegisterUser(profile), RegisterNameTaken);
    EXPECT_FALSE(serverGlobals().WorkingOnline);
    EXPECT_FALSE(serverGlobals().LoggedIn);
    EXPECT_FALSE(ServerSocketConnected());
    const FakeMarketServer::Message& sent = market.received().last();
    EXPECT_EQ(sent.code, 2);
    EXPECT_EQ(sent.fields.size(), 25);
    EXPECT_EQ(sent.fields.value(3), QByteArray("bob@example.org"));
}

TEST_F(MarketLoopback, RegistrationWithoutAnswerOrConnection)
{
    // Keeps the test short, as the client waits this long for a greeting that never comes.
    serverGlobals().ServerWaitSeconds = 1;
    market.script().silentGreeting = true;
    EXPECT_EQ(RegisterUser({}), RegisterNoAnswer);

    serverGlobals().ServerHost.clear(); // the connect cannot even start
    // Answer 1 tries again and fails the same way, answer 2 gives up, which makes two questions in
    // all.
    Questions::ScriptedAnswers answers({1, 2});
    EXPECT_EQ(RegisterUser({}), RegisterCancelled);
    EXPECT_EQ(answers.asked().size(), 2);
    EXPECT_FALSE(serverGlobals().WorkingOnline);
}

TEST_F(MarketLoopback, SearchReceivesHits)
{
    market.addListing({"Road bike", "Sports", "Bikes", "Road", "120", "1", "0", "each",
                       "Fast | *Mine", "TORONTO", "ON", "Canada", "", "carl", "", "05MAR2024",
                       "10.0.0.8", "12001"});
    market.addListing({"Lamp", "Home", "Light", "Desk", "5", "0", "1", "each", "Bright", "OTTAWA",
                       "ON", "Canada", "", "carl", "", "05MAR2024", "10.0.0.8", "12001"});
    market.script().splitChunk = 40; // the reply arrives in several pieces
    SearchCriteria c;
    c.Category1 = QStringLiteral("Sports");
    // "ALL" stands for no restriction and is stored as an empty text, as the check of
    // CurrentSearch shows.
    c.Category2 = QStringLiteral("ALL");
    QueueSearch(c);
    ASSERT_TRUE(runQueue());
    const auto& shown = serverNeighbours().Shown;
    ASSERT_EQ(shown.Rows.size(), 1);
    EXPECT_EQ(shown.Rows[0].Title, QStringLiteral("Road bike"));
    // The description is stored as "Fast | *Mine" on the server; the client shows only what stands
    // before the bar.
    EXPECT_EQ(shown.Rows[0].Description, QStringLiteral("Fast"));
    EXPECT_EQ(shown.Rows[0].Date.date(), QDate(2024, 3, 5));
    // Contacts runs parallel to Rows: the entry with the same index belongs to the same hit.
    EXPECT_EQ(shown.Contacts[0].RemoteIP, QStringLiteral("10.0.0.8"));
    EXPECT_EQ(queueState().CurrentSearch.Category2, QString());
    // Between login and session end there is just code 0, the search.
    EXPECT_EQ(market.receivedCodes(), (QList<int>{5, 1, 0, 12}));
}

// A reply past the size bound ends the search: the grid no longer says it is searching and
// the status bar keeps the link's error.
TEST_F(MarketLoopback, AReplyPastTheBoundEndsTheSearchWithTheLinksError)
{
    market.script().floodOnCode = protocol::MsgSearch;
    QueueSearch(SearchCriteria{});
    // The queue still drains, so the failed search is given up and not repeated without end.
    ASSERT_TRUE(runQueue());
    EXPECT_EQ(serverNeighbours().Shown.Message, QString());
    EXPECT_EQ(StatusPanelText(1),
              "The server sent more than any reply can hold; the connection was closed.");
    EXPECT_FALSE(ServerSocketConnected());
}

TEST_F(MarketLoopback, TheDrainTimerSleepsWhileNothingWaitsToBeDrained)
{
    QueueSearch(SearchCriteria{});
    ASSERT_TRUE(runQueue());
    // On for the rest of the run, yet no wake-ups once every reply has been interpreted.
    EXPECT_TRUE(TimerProtocolActive());
    EXPECT_FALSE(DrainTimerWaking());

    // An arrival wakes it; text that no rule takes keeps it waking, as the work buffer
    // waits for more; emptied buffers let it sleep again.
    BufferServerData("9");
    EXPECT_TRUE(DrainTimerWaking());
    // Empty receive buffers show that "9" has moved on to the work buffer, where it stays because
    // it completes no reply.
    EXPECT_TRUE(pumpUntil([] {
        return serverGlobals().ServerReceiveBufferA.isEmpty() &&
               serverGlobals().ServerReceiveBufferB.isEmpty();
    }));
    EXPECT_TRUE(DrainTimerWaking());
    DisconnectFromServer();
    EXPECT_TRUE(pumpUntil([] { return !DrainTimerWaking(); }, 2000));
    EXPECT_TRUE(TimerProtocolActive());

    // After an explicit stop, arriving data must not bring the timer back to life;
    // BufferServerData() wakes only one that is still on.
    StopTimerProtocol();
    BufferServerData("9");
    EXPECT_FALSE(DrainTimerWaking());
}

TEST_F(MarketLoopback, PostsRemovesAndUpdates)
{
    setOwnListings({listing("Bike"), listing("Lamp")});
    QueuePostListing(QStringLiteral("Bike"));
    QueuePostListing(QStringLiteral("Lamp"));
    // No own ad has this title. The request must vanish without a message and without blocking the
    // queue, so the server ends up with two ads.
    QueuePostListing(QStringLiteral("Nothing by this title"));
    ASSERT_TRUE(runQueue());
    ASSERT_EQ(market.listings().size(), 2);
    const auto& posted = market.listings()[0].fields;
    EXPECT_EQ(posted.value(10), QByteArray("TORONTO"));
    // The seller's name, address and port come from the client's own state, not from the ad: 14 is
    // the user name, 17 is OwnAddress and 18 is ListenPortText.
    EXPECT_EQ(posted.value(14), QByteArray("ann"));
    EXPECT_EQ(posted.value(17), QByteArray("10.1.2.3"));
    EXPECT_EQ(posted.value(18), QByteArray("12345"));

    // The first run has ended its session, so this one logs in again; the ads on the server
    // outlast the session.
    QueueRemoveListing(QStringLiteral("Bike"));
    QueueUpdateUser();
    ASSERT_TRUE(runQueue());
    ASSERT_EQ(market.listings().size(), 1);
    EXPECT_EQ(market.listings()[0].title(), QByteArray("Lamp"));
    EXPECT_EQ(market.lastProfile().value(1), QByteArray("ann"));
    EXPECT_EQ(market.lastProfile().size(), 25);

    QueueRemoveAll();
    ASSERT_TRUE(runQueue());
    EXPECT_TRUE(market.listings().isEmpty());
}

TEST_F(MarketLoopback, ServerCloseEndsTheSearchAtOnce)
{
    // Code 0 is the search, so the server closes the link in place of sending hits.
    market.script().closeOnCode = 0;
    serverGlobals().WorkingOnline = true;
    LoginToServer();
    SearchCriteria c;
    protocol::SearchListings(c);
    // There is no event loop between the call and this check: the search itself has to notice the
    // close before it returns.
    EXPECT_EQ(serverGlobals().ServerState, StateOffline);
    EXPECT_FALSE(serverGlobals().LoggedIn);
}

TEST_F(MarketLoopback, PeerDroppingTheLinkIsADisconnect)
{
    market.script().closeOnCode = 11;
    market.script().dropOnCode = true;
    serverGlobals().WorkingOnline = true;
    LoginToServer();
    // The close reply and the drop arrive together: the link ends either way.
    protocol::UpdateUserInfo();
    // The drop may be noticed only after UpdateUserInfo() has returned, so the loop has to run
    // until the client has seen it.
    EXPECT_TRUE(pumpUntil([] { return serverGlobals().ServerState == StateOffline; }));
    EXPECT_FALSE(ServerSocketConnected());
}

TEST_F(MarketLoopback, UnansweredPostLeavesTheStateForTheNextRequest)
{
    serverGlobals().ServerWaitSeconds = 1;
    // Code 3 is the post of an ad.
    market.script().silentOnCode = 3;
    setOwnListings({listing("Bike")});
    serverGlobals().WorkingOnline = true;
    LoginToServer();
    // True although no answer came: the result tells that the ad was sent, not that the server
    // accepted it.
    EXPECT_TRUE(protocol::PostListing(listing("Bike")));
    EXPECT_EQ(serverGlobals().ServerState, StatePosting);
    // The state left by the unanswered post does not hold up this request, and its own answer
    // brings the client back to StateReady.
    protocol::RemoveListings(QString());
    EXPECT_EQ(serverGlobals().ServerState, StateReady);
}

TEST_F(MarketLoopback, StopOnHelloEndsTheProgram)
{
    int ended = 0;
    // Counts the call instead of ending the program, which would take the test run with it.
    serverNeighbours().EndProgram = [&] { ++ended; };
    // With an ad out, going offline would normally log in to withdraw it. The checks at the end
    // show that this is left out after a stop.
    setActiveAdCount(1);
    serverGlobals().ServerWaitSeconds = 1;
    market.script().stopOnHello = true;
    serverGlobals().WorkingOnline = true;
    Questions::ScriptedAnswers answers({});
    LoginToServer();
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(serverGlobals().WorkingOnline);
    // The exit path then goes offline: no new login to withdraw the ads, no question.
    GoOffline(true, true);
    EXPECT_TRUE(answers.asked().isEmpty());
    // One connection carrying nothing but the hello: going offline did not contact the server
    // again.
    EXPECT_EQ(market.connectionCount(), 1);
    EXPECT_EQ(market.receivedCodes(), QList<int>{5});
}

TEST_F(MarketLoopback, GoingOfflineWithAdsWithdrawsThem)
{
    auto& n = serverNeighbours();
    setActiveAdCount(1);
    int cancelled = 0;
    // Replaced by a counter, so the test can see that running transfers are stopped exactly once.
    n.CancelAllTransfers = [&] { ++cancelled; };
    n.Shown.Rows << OwnListing{};
    market.addListing({"Bike", "a", "b", "c", "1", "0", "0", "u", "d", "C", "S", "N", "", "ann", "",
                       "05MAR2024", "1.2.3.4", "1"});
    serverGlobals().WorkingOnline = true;
    QueueUpdateUser(); // dropped: going offline empties the queue first
    GoOffline(true, false);
    // Code 14 withdraws the ads, inside a login made for this purpose. Nothing of the queued
    // profile update appears between 14 and 12.
    EXPECT_EQ(market.receivedCodes(), (QList<int>{5, 1, 14, 12}));
    EXPECT_TRUE(market.listings().isEmpty());
    EXPECT_FALSE(serverGlobals().WorkingOnline);
    EXPECT_FALSE(serverGlobals().LoggedIn);
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(n.Shown.Rows.isEmpty());
    EXPECT_EQ(n.OnlinePanelTip, QStringLiteral("Working Offline"));
    EXPECT_EQ(n.GoOfflineCaption, QStringLiteral("Go Online"));
    EXPECT_EQ(StatusPanelText(1), QStringLiteral("Working Offline"));
    EXPECT_TRUE(queueState().RequestQueueEntries.isEmpty());
}

// The login that withdraws the ads sees a new address and queues their re-announcement: that
// work is dropped too, and nothing is announced while or after going offline.
TEST_F(MarketLoopback, GoingOfflineAfterANewAddressLeavesTheQueueEmpty)
{
    auto& g = serverGlobals();
    g.OwnAddress = QStringLiteral("10.9.9.9");
    setOwnListings({listing("Bike"), listing("Lamp")});
    g.WorkingOnline = true;
    GoOffline(true, false);
    // There is no code 3 in the list, so neither ad was posted again.
    EXPECT_EQ(market.receivedCodes(), (QList<int>{5, 1, 14, 12}));
    EXPECT_TRUE(queueState().RequestQueueEntries.isEmpty());
    EXPECT_TRUE(queueState().PendingPosts.isEmpty());
    EXPECT_FALSE(TimerQueueActive());

    g.WorkingOnline = true; // a later return online finds nothing left to run
    // The condition never holds, so this simply runs the event loop for a second and gives any
    // forgotten timer or queue entry the chance to show itself.
    pumpUntil([] { return false; }, 1000);
    EXPECT_EQ(market.receivedCodes(), (QList<int>{5, 1, 14, 12}));
    EXPECT_TRUE(market.listings().isEmpty());
}

TEST_F(MarketLoopback, GoingOfflineWithoutAdsTalksToNobody)
{
    serverGlobals().WorkingOnline = true;
    serverNeighbours().SetChatSessionActive(true);
    GoOffline(true, false);
    // Without active ads there is nothing to withdraw, so no connection is opened just for going
    // offline.
    EXPECT_EQ(market.connectionCount(), 0);
    EXPECT_FALSE(serverNeighbours().ChatSessionActive());
    EXPECT_FALSE(serverGlobals().WorkingOnline);
}

TEST_F(MarketLoopback, CancelInTheRetryBoxOfGoingOfflinesLoginStopsThere)
{
    auto& g = serverGlobals();
    // Active ads force a login on the way offline, and the earlier failure makes that login ask
    // first. Both are needed to get to the question.
    setActiveAdCount(2);
    g.FailedLogins = 1;
    g.WorkingOnline = true;
    int released = 0;
    serverNeighbours().ReleaseListener = [&] { ++released; };
    Questions::ScriptedAnswers answers({2});
    GoOffline(true, false);
    EXPECT_EQ(answers.asked().size(), 1);
    // Cancelling in the box goes offline by itself, while GoOffline() is already running. The
    // listener being released once shows that the inner call did not repeat the whole sequence.
    EXPECT_EQ(released, 1); // one run of going offline, not two
    EXPECT_EQ(market.connectionCount(), 0);
    EXPECT_FALSE(g.WorkingOnline);
}

TEST_F(MarketLoopback, GoingOnlineAnnouncesReachableAds)
{
    auto& n = serverNeighbours();
    int restarted = 0;
    n.RestartListener = [&] { ++restarted; };
    // The listings supply the ad that is posted, while the active count below is set separately;
    // SetPortTestPassed() marks the client as reachable by buyers.
    setOwnListings({listing("Bike")});
    setActiveAdCount(1);
    n.SetPortTestPassed(true);
    // The client is offline at this point, so the toggle takes it online.
    ToggleOnline();
    EXPECT_TRUE(serverGlobals().WorkingOnline);
    EXPECT_EQ(restarted, 1);
    EXPECT_EQ(n.OnlinePanelTip, QStringLiteral("Working Online"));
    EXPECT_EQ(n.GoOfflineCaption, QStringLiteral("Go Offline"));
    EXPECT_EQ(StatusPanelText(1), QStringLiteral("Working Online."));
    ASSERT_TRUE(runQueue());
    // The old ads are withdrawn with 14 before the post with 3, so a leftover from an earlier
    // session cannot remain beside the new one.
    EXPECT_EQ(market.receivedCodes(), (QList<int>{5, 1, 14, 3, 12}));
    ASSERT_EQ(market.listings().size(), 1);
}

TEST_F(MarketLoopback, GoingOnlineWithoutCredentialsStaysOffline)
{
    auto& g = serverGlobals();
    // A name without a password counts as missing credentials.
    Reg::SaveCredentials(QStringLiteral("ann"), QString(), {});
    LoadCredentials();
    int signUps = 0;
    serverNeighbours().RunSignUp = [&] { ++signUps; };
    GoOnline();
    EXPECT_EQ(signUps, 1);
    EXPECT_FALSE(g.WorkingOnline);
    // Still empty because going online ended before it changed the display.
    EXPECT_TRUE(serverNeighbours().OnlinePanelTip.isEmpty());
}

TEST_F(MarketLoopback, ConnectingNeedsOnlineModeAndStartsAfresh)
{
    auto& g = serverGlobals();
    // A value that a connection attempt would overwrite, to show that the refused call leaves the
    // state alone.
    g.ServerState = StateReady;
    EXPECT_FALSE(ConnectToServer());
    EXPECT_EQ(g.ServerState, StateReady);
    EXPECT_EQ(market.connectionCount(), 0);

    g.WorkingOnline = true;
    LoginToServer();
    ASSERT_TRUE(g.LoggedIn);
    // Bytes from the old session must not be taken for the beginning of the new server's greeting,
    // so connecting has to discard them.
    BufferServerData("left over");
    EXPECT_TRUE(ConnectToServer());
    EXPECT_EQ(g.ServerState, StateConnecting);
    EXPECT_FALSE(g.LoggedIn);
    EXPECT_TRUE(g.ServerReceiveBufferA.isEmpty());
    // ConnectToServer() returns while the connection is still being made; the greeting is taken in
    // by the event loop.
    EXPECT_TRUE(pumpUntil([&] { return g.ServerState == StateChallengeReceived; }));
    EXPECT_EQ(market.connectionCount(), 2);
}

TEST_F(MarketLoopback, RequestsThatSendNothing)
{
    auto& g = serverGlobals();
    auto& shown = serverNeighbours().Shown;
    g.WorkingOnline = true;
    LoginToServer();
    ASSERT_EQ(g.ServerState, StateReady);

    SearchCriteria badPrice;
    // Not a number, so no search can be built from it and both search functions have to give up
    // before sending.
    badPrice.MinPrice = QStringLiteral("ten");
    shown.Message = QStringLiteral("old");
    protocol::SearchListings(badPrice);
    EXPECT_TRUE(shown.Message.isEmpty());
    // The queue keeps running after the rejected search, so later requests still get their turn.
    EXPECT_TRUE(TimerQueueActive());
    EXPECT_FALSE(protocol::AutoSearchListings(badPrice));

    setOwnListings({listing("Bike")});
    protocol::PostListingByTitle(QStringLiteral("bike")); // titles match with case
    EXPECT_EQ(g.ServerState, StateReady);
    // Only the login reached the server; none of the three calls sent a message.
    EXPECT_EQ(market.receivedCodes(), (QList<int>{5, 1}));
}

TEST_F(MarketLoopback, AutomatedSearchEmptiesTheResultsFirst)
{
    auto& shown = serverNeighbours().Shown;
    // One row and one contact are put in beforehand. The server has no ads, so only clearing at
    // the start of the search can remove them.
    shown.Rows << OwnListing{};
    shown.Contacts << ResultContact{};
    serverGlobals().WorkingOnline = true;
    LoginToServer();
    SearchCriteria c;
    c.Keywords = QStringLiteral("nothing");
    EXPECT_TRUE(protocol::AutoSearchListings(c));
    EXPECT_TRUE(shown.Rows.isEmpty());
    EXPECT_TRUE(shown.Contacts.isEmpty());
    EXPECT_EQ(serverGlobals().ServerState, StateReady);
}

TEST_F(MarketLoopback, ProfileAndListeningPortComeFromTheSettings)
{
    Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingEmail),
                         QStringLiteral("ann@example.org"));
    // The bar is taken out before the number is sent, as the check of field 15 shows.
    Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingFax), QStringLiteral("555|1234"));
    const protocol::UserProfile profile = protocol::LoadUserProfile();
    EXPECT_EQ(profile.Slot[0], QStringLiteral("ann"));
    EXPECT_EQ(profile.Slot[2], QStringLiteral("ann@example.org"));
    EXPECT_TRUE(profile.Slot[6].isEmpty());

    auto& g = serverGlobals();
    // With no port chosen, the client fills in "12000" itself, and the posted ad carries the same
    // value.
    g.ListenPortText.clear();
    setOwnListings({listing("Bike")});
    QueueUpdateUser();
    QueuePostListing(QStringLiteral("Bike"));
    // One session handles both requests, so the profile and the ad can be checked together below.
    ASSERT_TRUE(runQueue());
    EXPECT_EQ(g.ListenPortText, QStringLiteral("12000"));
    ASSERT_EQ(market.listings().size(), 1);
    EXPECT_EQ(market.listings()[0].fields.value(18), QByteArray("12000"));
    EXPECT_EQ(market.lastProfile().value(3), QByteArray("ann@example.org"));
    EXPECT_EQ(market.lastProfile().value(15), QByteArray("5551234"));
}

TEST_F(MarketLoopback, UnattendedLoginsNeverAskAndReannounceAfterFailures)
{
    auto& g = serverGlobals();
    g.ServerWaitSeconds = 1;
    g.WorkingOnline = true;
    // Nobody is there to answer, so a failed login may only be counted. The empty list of answers,
    // checked below, shows that no question was asked.
    g.UnattendedLogin = true;
    setOwnListings({listing("Bike")});
    market.stop(); // connections are refused
    Questions::ScriptedAnswers answers({});
    LoginToServer();
    EXPECT_EQ(g.FailedLogins, 1);
    EXPECT_FALSE(g.LoggedIn);

    ASSERT_TRUE(market.start());
    // The restarted server may have a different port, so it has to be copied again before the next
    // login.
    g.ServerPort = market.port();
    LoginToServer();
    EXPECT_TRUE(answers.asked().isEmpty());
    EXPECT_TRUE(g.LoggedIn);
    // A successful login sets the count back, so the failure is not carried into later logins.
    EXPECT_EQ(g.FailedLogins, 0);
    // The address did not change, but the earlier unattended login failed.
    EXPECT_EQ(queueState().PendingPosts, QStringList{"Bike"});
}
