/*
 * Runs each exchange with the server as a blocking call whose outcome is read from `ServerState`.
 * A request sets its own state, sends, and waits until the state differs; the value found then
 * tells a reply from a lost link, and an unchanged state means no answer came in time. The
 * searches also stop the queue timer first, so that no queued request overwrites the state they
 * wait on.
 */
#include "server/ServerRequests.h"

#include "foundation/ShowStatus.h"
#include "foundation/TextUtils.h"
#include "server/Deadline.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"
#include "server/ServerLink.h"
#include "server/ServerNeighbours.h"
#include "server/ServerSettings.h"

namespace protocol {

namespace {

const QString kBlank = QStringLiteral(" ");

// Any change ends the wait, a disconnect included, so callers look at `ServerState` afterwards
// instead of this result.
bool waitWhileState(int16_t state)
{
    return WaitForServer([state] { return serverGlobals().ServerState != state; });
}

// Only the exact capitals "ALL" count as no restriction; "All" is kept and sent as a value.
void emptyWhenAllOrBlank(QString& value)
{
    if (value == QLatin1String("ALL") || TextUtils::IsBlank(value))
        value.clear();
}

void emptyWhenBlank(QString& value)
{
    if (TextUtils::IsBlank(value))
        value.clear();
}

// Keywords and user names are emptied only when blank, so "ALL" stays a real search word there.
// Without `withTitle` the title is left as the caller gave it.
void normalise(SearchCriteria& c, bool withTitle)
{
    for (QString* value : {&c.Category1, &c.Category2, &c.Category3, &c.City, &c.Country, &c.State})
        emptyWhenAllOrBlank(*value);
    for (QString* value : {&c.Keywords, &c.MaxPrice, &c.SellerType, &c.UserName})
        emptyWhenBlank(*value);
    if (withTitle)
        emptyWhenBlank(c.Title);
}

} // namespace

void SearchListings(SearchCriteria& criteria)
{
    auto& g = serverGlobals();
    auto& n = serverNeighbours();
    RequestQueue::StopTimerQueue();
    g.ExpectedResults = 0;
    g.ReceivedResults = 0;
    normalise(criteria, true);
    const auto message = BuildSearch(criteria, false);
    if (!message) {
        n.SetResultsMessage(QString());
        RequestQueue::StartTimerQueue();
        return;
    }
    // Set before the wait, which would otherwise return at once because the state already differs.
    g.ServerState = StateSearching;
    n.SetResultsMessage(QStringLiteral("Performing search, please wait..."));
    ShowStatus(QStringLiteral("Waiting for search results."));
    SendToServer(*message);
    waitWhileState(StateSearching);
    // Ended without its reply (the link closed or cut off, no answer in time): the grid stops
    // saying it searches; the status bar says why.
    if (g.ServerState != StateReady)
        n.SetResultsMessage(QString());
    if (g.ServerState == StateOffline)
        return;
    // After a timeout the state is still `StateSearching`. Closing the link keeps a late reply
    // from being taken for the answer to the next request.
    if (g.ServerState != StateReady)
        DisconnectFromServer();
    RequestQueue::StartTimerQueue();
}

// True means only that the search was sent: a lost link or a timeout returns true as well.
bool AutoSearchListings(SearchCriteria& criteria)
{
    auto& g = serverGlobals();
    RequestQueue::StopTimerQueue();
    g.ExpectedResults = 0;
    g.ReceivedResults = 0;
    serverNeighbours().ClearSearchResults();
    normalise(criteria, false);
    const auto message = BuildSearch(criteria, true);
    if (!message)
        return false;
    g.ServerState = StateAutoSearching;
    ShowStatus(QStringLiteral("Waiting for search results."));
    SendToServer(*message);
    waitWhileState(StateAutoSearching);
    if (g.ServerState == StateOffline)
        return true;
    if (g.ServerState != StateReady)
        DisconnectFromServer();
    RequestQueue::StartTimerQueue();
    return true;
}

void PostListingByTitle(const QString& title)
{
    auto& g = serverGlobals();
    if (g.ListenPortText.isEmpty())
        g.ListenPortText = QString::number(ServerSettings::ListenPort());
    // The hook returns its list by value, so changes to the listings during the wait inside
    // `PostListing` don't disturb this loop. The first match ends it, so later listings with the
    // same title are not posted.
    for (const OwnListing& listing : serverNeighbours().OwnListings()) {
        if (listing.Title == title) {
            if (!listing.Title.isEmpty())
                PostListing(listing);
            return;
        }
    }
}

// Works on its own copy, so emptying blank fields and setting the user name don't reach the
// caller's listing.
bool PostListing(OwnListing listing)
{
    auto& g = serverGlobals();
    for (QString* value :
         {&listing.Category1, &listing.Category2, &listing.Category3, &listing.City, &listing.State,
          &listing.Country, &listing.Description, &listing.SellerType, &listing.Unit})
        emptyWhenBlank(*value);
    listing.UserName = g.OwnUserName;
    const QByteArray message = BuildPost(listing, g.OwnAddress, g.ListenPortText);
    g.ServerState = StatePosting;
    ShowStatus(QStringLiteral("Posting: ") + listing.Title +
               QStringLiteral(" on the server. Waiting for response."));
    // `DrainServerData` turns the drain off while it interprets text; a request made from there
    // would wait for a reply that nothing reads.
    StartTimerProtocol();
    SendToServer(message);
    waitWhileState(StatePosting);
    // A timeout leaves `StatePosting` and so returns true; it doesn't prove that the server took
    // the listing.
    return g.ServerState != StateOffline;
}

void RemoveListings(const QString& title)
{
    auto& g = serverGlobals();
    const QByteArray message = title.isEmpty() ? BuildRemoveAll() : BuildRemoveListing(title);
    g.ServerState = StateRemoving;
    ShowStatus(QStringLiteral("Waiting for response."));
    SendToServer(message);
    waitWhileState(StateRemoving);
}

bool UpdateUserInfo()
{
    auto& g = serverGlobals();
    const QByteArray message = BuildUpdateUser(LoadUserProfile(), MessageClock::now());
    g.ServerState = StateUpdatingUser;
    ShowStatus(kBlank);
    StartTimerProtocol();
    SendToServer(message);
    waitWhileState(StateUpdatingUser);
    return g.ServerState != StateOffline;
}

UserProfile LoadUserProfile()
{
    const auto& g = serverGlobals();
    UserProfile profile;
    profile.Slot[0] = g.OwnUserName;
    profile.Slot[1] = g.OwnPassword;
    // Slots 6 and 10 have no settings key and keep their initial value.
    for (int slot : {2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 14})
        profile.Slot[slot] = ServerSettings::ProfileValue(slot);
    return profile;
}

void SayGoodbye()
{
    auto& g = serverGlobals();
    g.ServerState = StateSayingGoodbye;
    SendToServer(BuildGoodbye());
    waitWhileState(StateSayingGoodbye);
    // Skipped when the link already went down during the wait; a timeout still closes it here.
    if (g.ServerState != StateOffline)
        DisconnectFromServer();
    g.LoggedIn = false;
}

} // namespace protocol
