#include "ServerTestSupport.h"

#include <functional>

using namespace RequestQueue;

namespace {

// The pump with recording runners: each run is noted as a word; logging in and saying
// goodbye move LoggedIn as the real ones do.
class RequestQueuePump : public ServerLinkTest
{
protected:
    // Replaces the runners after the base class has set up, and starts online but, unless a test
    // says otherwise, without counting on a session.
    void SetUp() override
    {
        ServerLinkTest::SetUp();
        serverGlobals().WorkingOnline = true;
        Runners& r = runners();
        r.LoginToServer = [this] {
            ran << QStringLiteral("login");
            serverGlobals().LoggedIn = loginSucceeds;
            // The hook is emptied before it is called, so it fires once, even if what it does
            // leads to another login or logout.
            if (duringSession)
                std::exchange(duringSession, nullptr)();
        };
        r.SayGoodbye = [this] {
            ran << QStringLiteral("logout");
            serverGlobals().LoggedIn = false;
            if (duringSession)
                std::exchange(duringSession, nullptr)();
        };
        r.SearchListings = [this](SearchCriteria& c) {
            ran << QStringLiteral("search ") + c.Keywords;
            if (duringRun)
                std::exchange(duringRun, nullptr)();
        };
        // The result tells the pump whether the search worked. Here a filled MinPrice stands for
        // failure, so a test can choose the outcome through the criteria.
        r.AutoSearchListings = [this](SearchCriteria& c) {
            // The flag is noted at the moment of the run, because it is cleared again afterwards
            // and could not be checked later.
            ran << QStringLiteral("auto ") + c.Keywords +
                       (serverGlobals().UnattendedLogin ? QStringLiteral(" unattended")
                                                        : QString());
            return c.MinPrice.isEmpty();
        };
        r.RemoveListings = [this](const QString& title) {
            ran << QStringLiteral("remove ") + title;
        };
        r.PostListingByTitle = [this](const QString& title) {
            ran << QStringLiteral("post ") + title;
            if (duringRun)
                std::exchange(duringRun, nullptr)();
        };
        r.UpdateUserInfo = [this] { ran << QStringLiteral("update"); };
        // Banners are left out of the record, so the expected lists hold requests only.
        r.PlayBanner = [](const QString&) {};
        r.AutomatedDownload = [this] { ran << QStringLiteral("download"); };
    }

    // Runs the pump's ticks until the queue is empty (bounded).
    void drain()
    {
        // The limit of 30 ticks makes a request that never leaves the queue fail the test instead
        // of hanging it.
        for (int tick = 0; tick < 30 && !queueState().RequestQueueEntries.isEmpty(); ++tick)
            OnTimerQueue();
    }

    QList<int16_t> operations() const
    {
        QList<int16_t> ops;
        for (const RequestEntry& e : queueState().RequestQueueEntries)
            ops << e.Operation;
        return ops;
    }

    static SearchCriteria search(const char* keywords)
    {
        SearchCriteria c;
        c.Keywords = QString::fromLatin1(keywords);
        return c;
    }

    QStringList ran;
    bool loginSucceeds = true;
    std::function<void()> duringRun;
    std::function<void()> duringSession; // inside a running login or logout
};

} // namespace

TEST_F(RequestQueuePump, InsertsByClass)
{
    // Session requests go to the front, interactive ones next, then posts, then automatic
    // downloads. The search lands before the post although it came later, the update replaces it,
    // and the logout is not added because a login already waits.
    QueuePostListing(QStringLiteral("a"));
    QueueAutoDownload();
    QueueSearch(search("x"));
    QueueLogin();
    QueueUpdateUser(); // takes the waiting search's place
    QueueLogout();     // a session request already waits
    EXPECT_EQ(operations(), (QList<int16_t>{OpLogin, OpUpdateUser, OpPostListing, OpAutoDownload}));
    EXPECT_TRUE(TimerQueueActive());
}

TEST_F(RequestQueuePump, NewerInteractiveRequestReplacesTheWaitingOne)
{
    // Only one interactive request waits at a time, so A never runs. The same holds between kinds:
    // below, search C takes the place of the user update. Each drained queue ends in a logout, so
    // the second round logs in again.
    QueueSearch(search("A"));
    QueueSearch(search("B"));
    drain();
    EXPECT_EQ(ran, (QStringList{"login", "search B", "logout"}));

    ran.clear();
    QueueUpdateUser();
    QueueSearch(search("C"));
    drain();
    EXPECT_EQ(ran, (QStringList{"login", "search C", "logout"}));
}

TEST_F(RequestQueuePump, LogsInFirstAndOutWhenDrained)
{
    QueuePostListing(QStringLiteral("Bike"));
    drain();
    EXPECT_EQ(ran, (QStringList{"login", "post Bike", "logout"}));
    EXPECT_TRUE(queueState().PendingPosts.isEmpty());
    OnTimerQueue(); // an idle tick while online does nothing and keeps ticking
    EXPECT_EQ(ran.size(), 3);
    EXPECT_TRUE(TimerQueueActive());
}

TEST_F(RequestQueuePump, SideListsFollowTheirEntries)
{
    // Entries carry an operation, while titles wait in separate lists for removals and posts. Each
    // run must take the front title of its own list, or the titles would shift to the wrong
    // entries.
    QueueRemoveListing(QStringLiteral("first"));
    QueueRemoveListing(QStringLiteral("second"));
    QueuePostListing(QStringLiteral("third"));
    // Removing everything is a removal with an empty title, hence the bare "remove " below. It
    // takes a place in the removals list like the others.
    QueueRemoveAll();
    drain();
    EXPECT_EQ(ran, (QStringList{"login", "remove first", "remove second", "post third", "remove ",
                                "logout"}));
}

TEST_F(RequestQueuePump, SideListsHoldAtMost32767ItemsAndDropFromTheFront)
{
    const QueueState& q = queueState();
    auto criteria = [](int i) {
        SearchCriteria c;
        c.Keywords = QString::number(i);
        return c;
    };
    // One row per side list, so the same limit checks run on all three.
    const struct
    {
        const char* list;
        std::function<bool(int)> add;
        std::function<void()> drop;
        std::function<qsizetype()> size;
        std::function<QString()> first;
    } lists[] = {
        {"removals", [](int i) { return AddPendingRemoval(QString::number(i)); },
         DropPendingRemoval, [&] { return q.PendingRemovals.size(); },
         [&] { return q.PendingRemovals.first(); }},
        {"posts", [](int i) { return AddPendingPost(QString::number(i)); }, DropPendingPost,
         [&] { return q.PendingPosts.size(); }, [&] { return q.PendingPosts.first(); }},
        {"searches", [&](int i) { return AddAutoSearchCriteria(criteria(i)); },
         DropAutoSearchCriteria, [&] { return q.AutoSearches.size(); },
         [&] { return q.AutoSearches.first().Keywords; }},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.list);
        l.drop(); // an empty list stays empty
        EXPECT_EQ(l.size(), 0);
        for (int i = 0; i < 32767; ++i)
            ASSERT_TRUE(l.add(i));
        // Items 0 to 32766 fill the list, and the next is refused without changing it. Dropping
        // takes item 0 from the front, so 1 becomes the first and there is room for one more.
        EXPECT_FALSE(l.add(32767));
        EXPECT_EQ(l.size(), 32767);
        l.drop();
        EXPECT_EQ(l.first(), QStringLiteral("1"));
        EXPECT_TRUE(l.add(32767));
    }
}

TEST_F(RequestQueuePump, NothingRunsOffline)
{
    serverGlobals().WorkingOnline = false;
    QueueUpdateUser();
    // An offline tick stops the timer but keeps the update in the queue. Queuing another request
    // once online starts the timer again, and the older update runs first.
    OnTimerQueue();
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_FALSE(TimerQueueActive());
    serverGlobals().WorkingOnline = true;
    QueueRemoveAll();
    EXPECT_TRUE(TimerQueueActive());
    drain();
    EXPECT_EQ(ran, (QStringList{"login", "update", "remove ", "logout"}));
}

TEST_F(RequestQueuePump, FailedLoginKeepsTheRequestAtTheHead)
{
    loginSucceeds = false;
    QueueUpdateUser();
    // Ticks 1 and 3 each put a login in front, ticks 2 and 4 run it and fail. The failed login
    // leaves the queue while the update stays for a later try.
    for (int tick = 0; tick < 4; ++tick) // queue a login, run it, and again
        OnTimerQueue();
    EXPECT_EQ(ran, (QStringList{"login", "login"}));
    EXPECT_EQ(operations(), (QList<int16_t>{OpUpdateUser}));
}

TEST_F(RequestQueuePump, PostAllActiveQueuesActiveListingsInOrder)
{
    // With no listings there is nothing to post, so no entry is queued.
    QueuePostAllActive();
    EXPECT_TRUE(operations().isEmpty());
    QList<OwnListing> listings;
    for (const char* title : {"one", "two", "three"}) {
        OwnListing l;
        l.Title = QString::fromLatin1(title);
        // qstrcmp gives 0 for equal texts, so "two" is the one inactive listing.
        l.Active = qstrcmp(title, "two") != 0;
        listings << l;
    }
    setOwnListings(listings);
    QueuePostAllActive();
    EXPECT_EQ(queueState().PendingPosts, (QStringList{"one", "three"}));
}

TEST_F(RequestQueuePump, RequestsQueuedDuringARunStayQueued)
{
    // With a session already open, the first tick runs the search itself instead of queuing a
    // login.
    serverGlobals().LoggedIn = true;
    QueueSearch(search("running"));
    duringRun = [this] {
        QueueSearch(search("later"));
        OnTimerQueue(); // a tick inside the run starts nothing
        EXPECT_EQ(ran.size(), 1);
        // The running search stays at the head until it returns, so the queue shows two searches:
        // a new one replaces a waiting search, not the running one.
        EXPECT_EQ(operations(), (QList<int16_t>{OpSearch, OpSearch}));
    };
    OnTimerQueue();
    // Only the entry that ran is removed, and the current criteria are those of the later search.
    EXPECT_EQ(operations(), (QList<int16_t>{OpSearch}));
    EXPECT_EQ(queueState().CurrentSearch.Keywords, QStringLiteral("later"));
    drain();
    EXPECT_EQ(ran, (QStringList{"search running", "search later", "logout"}));
}

// The running login or logout is the waiting session request a new login meets.
TEST_F(RequestQueuePump, ALoginQueuedWhileASessionRequestRunsChangesNothing)
{
    QueuePostListing(QStringLiteral("a"));
    OnTimerQueue(); // puts the login in front
    QList<int16_t> duringLogin;
    duringSession = [&] {
        QueueLogin();
        duringLogin = operations();
    };
    OnTimerQueue();
    // The running login is still at the head, so the second request adds nothing in front of the
    // post.
    EXPECT_EQ(duringLogin, (QList<int16_t>{OpLogin, OpPostListing}));
    OnTimerQueue(); // the post, then the logout is queued
    QList<int16_t> duringLogout;
    duringSession = [&] {
        QueueLogin();
        duringLogout = operations();
    };
    // Runs the logout. The login asked for meanwhile is dropped, so the queue ends empty and no
    // new session starts.
    OnTimerQueue();
    EXPECT_EQ(duringLogout, QList<int16_t>{OpLogout});
    EXPECT_TRUE(operations().isEmpty());
    EXPECT_EQ(ran, (QStringList{"login", "post a", "logout"}));
}

TEST_F(RequestQueuePump, ClearingDuringARunLeavesTheNewQueueAlone)
{
    serverGlobals().LoggedIn = true;
    QueuePostListing(QStringLiteral("old"));
    QueuePostListing(QStringLiteral("older"));
    // When the run returns, its own entry is already gone. The pump must notice that and not
    // remove the new post from the head in its place. "older" was cleared and never runs.
    duringRun = [] {
        ClearRequestQueue(); // going offline and back online meanwhile
        QueuePostListing(QStringLiteral("new"));
    };
    OnTimerQueue();
    EXPECT_EQ(operations(), (QList<int16_t>{OpPostListing}));
    EXPECT_EQ(queueState().PendingPosts, QStringList{"new"});
    drain();
    EXPECT_EQ(ran, (QStringList{"post old", "post new", "logout"}));
}

TEST_F(RequestQueuePump, AutomatedSearchRunsUnattendedAndAFailedOneIsDropped)
{
    SearchCriteria bad = search("bad");
    bad.MinPrice = QStringLiteral("ten");
    QueueAutoSearch(bad);
    QueueAutoSearch(search("good"));
    QueueAutoDownload();
    OnTimerQueue(); // needs a session: the login goes first and is attended
    EXPECT_FALSE(serverGlobals().UnattendedLogin);
    drain();
    // The failed search is dropped with its criteria, so the good one runs with its own and the
    // download still gets its turn.
    EXPECT_EQ(ran, (QStringList{"login", "auto bad unattended", "auto good unattended", "download",
                                "logout"}));
    EXPECT_FALSE(serverGlobals().UnattendedLogin);
    EXPECT_TRUE(queueState().AutoSearches.isEmpty());
}
