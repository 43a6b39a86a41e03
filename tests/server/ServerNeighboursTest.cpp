/*
 * Checks the hooks through which the server link reaches the own-ads and chat code. Left at their
 * defaults they keep simple flags, and the count of active ads is worked out from the listings.
 * Replaced by their owners, they read and write the owners' state directly.
 */
#include "server/OnlineMode.h"
#include "ServerTestSupport.h"

namespace {

using ServerNeighboursDefaults = ServerLinkTest;

OwnListing listing(const char* title, bool active)
{
    OwnListing l;
    l.Title = QString::fromLatin1(title);
    l.Active = active;
    return l;
}

} // namespace

TEST_F(ServerNeighboursDefaults, KeepOnlyTheFlagsAndCountFromTheListings)
{
    auto& n = serverNeighbours();
    EXPECT_TRUE(n.OwnListings().isEmpty());
    EXPECT_EQ(n.ActiveAdCount(), 0);
    EXPECT_FALSE(n.PortTestPassed());
    EXPECT_FALSE(n.EnsureReachable());
    EXPECT_FALSE(n.ChatSessionActive());

    setOwnListings({listing("a", true), listing("b", false), listing("c", true)});
    EXPECT_EQ(n.ActiveAdCount(), 2);
    n.SetPortTestPassed(true);
    // Reachability follows the port test flag while the defaults are in place.
    EXPECT_TRUE(n.EnsureReachable());
    n.SetChatSessionActive(true);
    EXPECT_TRUE(n.ChatSessionActive());

    resetServerNeighbours();
    EXPECT_FALSE(n.PortTestPassed());
    EXPECT_FALSE(n.ChatSessionActive());
}

// The own-ads and chat code answer from their own state; the server link keeps no copy.
TEST_F(ServerNeighboursDefaults, TheLinkReadsAndWritesThroughTheOwnersHooks)
{
    QList<OwnListing> owned{listing("one", true)};
    bool chatOpen = true;
    auto& n = serverNeighbours();
    n.OwnListings = [&] { return owned; };
    n.ChatSessionActive = [&] { return chatOpen; };
    n.SetChatSessionActive = [&](bool active) { chatOpen = active; };

    // The hook reads the list at each call, so ads added after it was installed are seen; the
    // inactive third one is not queued.
    owned << listing("two", true) << listing("three", false);
    RequestQueue::QueuePostAllActive();
    EXPECT_EQ(RequestQueue::queueState().PendingPosts, (QStringList{"one", "two"}));

    // Closing the connection also ends the chat session, and does so through the owner's hook.
    CloseServerSocket();
    EXPECT_FALSE(chatOpen);
}
