#include "server/RequestQueue.h"

#include "platform/Questions.h"
#include "server/Login.h"
#include "server/OnlineMode.h"
#include "server/ServerGlobals.h"
#include "server/ServerNeighbours.h"
#include "server/ServerRequests.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace RequestQueue {

namespace {

// Each side list holds at most this many items.
constexpr int kSideListLimit = 32767;

QueueState g_queue;

Runners defaultRunners()
{
    Runners r;
    r.LoginToServer = [] { LoginToServer(); };
    r.SayGoodbye = [] { protocol::SayGoodbye(); };
    r.SearchListings = [](SearchCriteria& c) { protocol::SearchListings(c); };
    r.AutoSearchListings = [](SearchCriteria& c) { return protocol::AutoSearchListings(c); };
    r.RemoveListings = [](const QString& title) { protocol::RemoveListings(title); };
    r.PostListingByTitle = [](const QString& title) { protocol::PostListingByTitle(title); };
    r.UpdateUserInfo = [] { protocol::UpdateUserInfo(); };
    r.PlayBanner = [](const QString& movie) { serverNeighbours().PlayBanner(movie); };
    r.AutomatedDownload = [] { serverNeighbours().AutomatedDownload(); };
    return r;
}

Runners g_runners = defaultRunners();

QTimer& timerQueue()
{
    // Owned by the application, so it ends with it.
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(300);
        QObject::connect(timer, &QTimer::timeout, [] { OnTimerQueue(); });
    }
    return *timer;
}

// Where waiting entries begin: a running entry stays first and is no waiting entry.
int firstWaiting()
{
    const auto& entries = g_queue.RequestQueueEntries;
    return !entries.isEmpty() && entries.first().Id == g_queue.RunningId ? 1 : 0;
}

int findWaiting(int16_t requestClass)
{
    const auto& entries = g_queue.RequestQueueEntries;
    for (int i = firstWaiting(); i < entries.size(); ++i)
        if (entries[i].Class == requestClass)
            return i;
    return -1;
}

// A login or logout waiting or running: a new session request meets it and is dropped (a
// login queued by a running login would only log in twice).
bool hasSessionRequest()
{
    for (const RequestEntry& entry : g_queue.RequestQueueEntries)
        if (entry.Class == ClassSession)
            return true;
    return false;
}

// The side lists that carry what each queued entry works on: at most kSideListLimit items,
// taken from the front as their entries run.
template <typename Item>
bool appendBounded(QList<Item>& list, const Item& item)
{
    if (list.size() >= kSideListLimit)
        return false;
    list.append(item);
    return true;
}

template <typename Item>
void dropFirst(QList<Item>& list)
{
    if (!list.isEmpty())
        list.removeFirst();
}

} // namespace

QueueState& queueState()
{
    return g_queue;
}

Runners& runners()
{
    return g_runners;
}

void ResetRequestQueue()
{
    StopTimerQueue();
    g_queue = QueueState{};
    g_runners = defaultRunners();
}

bool NeedsSession(int16_t operation)
{
    switch (operation) {
    case OpSearch:
    case OpRemoveListing:
    case OpRemoveAll:
    case OpPostListing:
    case OpUpdateUser:
    case OpAutoSearch:
        return true;
    default:
        return false;
    }
}

void EnqueueRequest(int16_t requestClass, int16_t operation)
{
    StopTimerQueue();
    auto& entries = g_queue.RequestQueueEntries;
    const RequestEntry entry{requestClass, operation, g_queue.NextId++};
    if (requestClass == ClassBackground) {
        entries.append(entry);
    } else if (requestClass == ClassInteractive) {
        // A newer interactive request takes the place of the one still waiting.
        if (const int waiting = findWaiting(ClassInteractive); waiting >= 0) {
            entries[waiting].Operation = operation;
        } else {
            const int background = findWaiting(ClassBackground);
            entries.insert(background >= 0 ? background : entries.size(), entry);
        }
    } else if (!hasSessionRequest()) {
        entries.insert(firstWaiting(), entry);
    }
    StartTimerQueue();
}

void QueueLogin()
{
    EnqueueRequest(ClassSession, OpLogin);
}

void QueueLogout()
{
    EnqueueRequest(ClassSession, OpLogout);
}

void QueueSearch(const SearchCriteria& criteria)
{
    SetSearchCriteria(criteria);
    EnqueueRequest(ClassInteractive, OpSearch);
}

void QueueUpdateUser()
{
    EnqueueRequest(ClassInteractive, OpUpdateUser);
}

bool QueueRemoveListing(const QString& title)
{
    if (!AddPendingRemoval(title))
        return false;
    EnqueueRequest(ClassBackground, OpRemoveListing);
    return true;
}

bool QueuePostListing(const QString& title)
{
    if (!AddPendingPost(title))
        return false;
    EnqueueRequest(ClassBackground, OpPostListing);
    return true;
}

void QueueRemoveAll()
{
    EnqueueRequest(ClassBackground, OpRemoveAll);
}

void QueueAutoSearch(const SearchCriteria& criteria)
{
    if (!AddAutoSearchCriteria(criteria)) {
        Questions::MsgBox(QStringLiteral("6 Overflow"));
        return;
    }
    EnqueueRequest(ClassBackground, OpAutoSearch);
}

void QueueAutoDownload()
{
    EnqueueRequest(ClassBackground, OpAutoDownload);
}

void QueuePostAllActive()
{
    QStringList titles;
    for (const OwnListing& listing : serverNeighbours().OwnListings())
        if (listing.Active)
            titles.append(listing.Title);
    for (const QString& title : titles)
        QueuePostListing(title);
}

void ClearRequestQueue()
{
    g_queue.RequestQueueEntries.clear();
    g_queue.PendingRemovals.clear();
    g_queue.PendingPosts.clear();
    g_queue.AutoSearches.clear();
    g_queue.Generation += 1;
}

void OnTimerQueue()
{
    StopTimerQueue();
    // A tick that comes while a request runs (its waits pump events) starts nothing: the
    // run starts the timer again when it has ended.
    if (g_queue.RunningId != 0)
        return;
    // Going offline keeps WorkingOnline while it withdraws the ads; nothing queued meanwhile
    // may run (it empties the queue when it is done).
    if (serverGlobals().WorkingOnline && !GoingOffline())
        RunNextRequest();
}

void RunNextRequest()
{
    auto& g = serverGlobals();
    if (g_queue.RequestQueueEntries.isEmpty() || g_queue.RunningId != 0) {
        StartTimerQueue();
        return;
    }
    const RequestEntry head = g_queue.RequestQueueEntries.first();
    if (head.Operation == OpAutoSearch)
        g.UnattendedLogin = true;
    if (NeedsSession(head.Operation) && !g.LoggedIn) {
        QueueLogin();
        if (head.Operation == OpAutoSearch)
            g.UnattendedLogin = false;
        StartTimerQueue();
        return;
    }

    const uint64_t generation = g_queue.Generation;
    // The payload is copied: the lists may change while the request waits for the server.
    const QString removal = g_queue.PendingRemovals.value(0);
    const QString post = g_queue.PendingPosts.value(0);
    SearchCriteria autoSearch = g_queue.AutoSearches.value(0);
    const bool payloadMissing =
        (head.Operation == OpRemoveListing && g_queue.PendingRemovals.isEmpty()) ||
        (head.Operation == OpPostListing && g_queue.PendingPosts.isEmpty()) ||
        (head.Operation == OpAutoSearch && g_queue.AutoSearches.isEmpty());

    g_queue.RunningId = head.Id;
    if (!payloadMissing) {
        switch (head.Operation) {
        case OpLogin:
            g_runners.LoginToServer();
            break;
        case OpLogout:
            if (g.LoggedIn)
                g_runners.SayGoodbye();
            break;
        case OpSearch:
            g_runners.PlayBanner(QString());
            g_runners.SearchListings(g_queue.CurrentSearch);
            break;
        case OpRemoveListing:
            g_runners.RemoveListings(removal);
            break;
        case OpRemoveAll:
            g_runners.RemoveListings(QString());
            break;
        case OpPostListing:
            g_runners.PostListingByTitle(post);
            break;
        case OpUpdateUser:
            g_runners.UpdateUserInfo();
            break;
        case OpAutoSearch:
            // Criteria that cannot be sent count as done, like any failed request.
            g_runners.AutoSearchListings(autoSearch);
            break;
        case OpAutoDownload:
            g_runners.AutomatedDownload();
            break;
        default:
            break;
        }
    }
    g_queue.RunningId = 0;

    // Drop what ran, unless going offline has emptied the queue meanwhile.
    if (g_queue.Generation == generation) {
        DequeueRequest(head.Id);
        if (head.Operation == OpRemoveListing)
            DropPendingRemoval();
        else if (head.Operation == OpPostListing)
            DropPendingPost();
        else if (head.Operation == OpAutoSearch)
            DropAutoSearchCriteria();
    }
    if (head.Operation == OpLogin || head.Operation == OpAutoSearch)
        g.UnattendedLogin = false;
    StartTimerQueue();
}

void DequeueRequest(uint64_t id)
{
    auto& entries = g_queue.RequestQueueEntries;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].Id == id) {
            entries.removeAt(i);
            if (entries.isEmpty() && serverGlobals().LoggedIn)
                QueueLogout();
            return;
        }
    }
}

bool AddPendingRemoval(const QString& title)
{
    return appendBounded(g_queue.PendingRemovals, title);
}

void DropPendingRemoval()
{
    dropFirst(g_queue.PendingRemovals);
}

bool AddPendingPost(const QString& title)
{
    return appendBounded(g_queue.PendingPosts, title);
}

void DropPendingPost()
{
    dropFirst(g_queue.PendingPosts);
}

bool AddAutoSearchCriteria(const SearchCriteria& criteria)
{
    return appendBounded(g_queue.AutoSearches, criteria);
}

void DropAutoSearchCriteria()
{
    dropFirst(g_queue.AutoSearches);
}

void SetSearchCriteria(const SearchCriteria& criteria)
{
    g_queue.CurrentSearch = criteria;
}

void StartTimerQueue()
{
    timerQueue().start();
}

void StopTimerQueue()
{
    timerQueue().stop();
}

bool TimerQueueActive()
{
    return timerQueue().isActive();
}

} // namespace RequestQueue
