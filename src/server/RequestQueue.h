#pragma once

// Module `RequestQueue`: every piece of server work goes through one queue. Callers only
// queue and return; the pump, driven by the 300 ms `TimerQueue`, runs the head request to
// its end, removes it and goes on at the next tick. A request that needs a session puts a
// login in front of itself; when the queue has run empty while logged in, the pump says
// goodbye. Nothing runs while offline.

#include "server/SearchCriteria.h"

#include <cstdint>
#include <functional>
#include <QList>
#include <QString>
#include <QStringList>

namespace RequestQueue {

enum RequestClass : int16_t
{
    ClassSession = 1,     // login and logout
    ClassInteractive = 2, // search, user update
    ClassBackground = 3,  // removals, posts, automated search and download
};

enum Operation : int16_t
{
    OpLogin = 1,
    OpLogout = 2,
    OpSearch = 3,
    OpRemoveListing = 4,
    OpRemoveAll = 5,
    OpPostListing = 6,
    OpUpdateUser = 8,
    OpAutoSearch = 9,
    OpAutoDownload = 10,
};

struct RequestEntry
{
    int16_t Class = 0;
    int16_t Operation = 0;
    uint64_t Id = 0; // tells entries apart, so the one removed after a run is the one that ran
};

// The queue and its payloads.
struct QueueState
{
    QList<RequestEntry> RequestQueueEntries; // ordered by class; a running entry stays first
    QStringList PendingRemovals;
    QStringList PendingPosts;
    QList<SearchCriteria> AutoSearches;
    SearchCriteria CurrentSearch;
    uint64_t NextId = 1;
    uint64_t RunningId = 0;  // the entry being run, 0 when none
    uint64_t Generation = 0; // counts clears, so a run knows its payload was dropped
};

QueueState& queueState();

// What the pump runs for each operation. The program's own procedures by default; tests
// put recorders in their place.
struct Runners
{
    std::function<void()> LoginToServer;
    std::function<void()> SayGoodbye;
    std::function<void(SearchCriteria&)> SearchListings;
    // False when the criteria could not be sent (a price that is not a number).
    std::function<bool(SearchCriteria&)> AutoSearchListings;
    std::function<void(const QString&)> RemoveListings;
    std::function<void(const QString&)> PostListingByTitle;
    std::function<void()> UpdateUserInfo;
    std::function<void(const QString&)> PlayBanner;
    std::function<void()> AutomatedDownload;
};
Runners& runners();

// Empties the queue and every payload, stops the timer and puts the default runners back.
void ResetRequestQueue();

// Entry points; all return at once.
void QueueLogin();
void QueueLogout();
void QueueSearch(const SearchCriteria& criteria);
void QueueUpdateUser();
bool QueueRemoveListing(const QString& title);
bool QueuePostListing(const QString& title);
void QueueRemoveAll();
void QueueAutoSearch(const SearchCriteria& criteria);
void QueueAutoDownload();
void QueuePostAllActive();
void ClearRequestQueue();

// Internals, public for the pump's tests.
void EnqueueRequest(int16_t requestClass, int16_t operation);
void OnTimerQueue();
void RunNextRequest();
void DequeueRequest(uint64_t id);
bool AddPendingRemoval(const QString& title);
void DropPendingRemoval();
bool AddPendingPost(const QString& title);
void DropPendingPost();
bool AddAutoSearchCriteria(const SearchCriteria& criteria);
void DropAutoSearchCriteria();
void SetSearchCriteria(const SearchCriteria& criteria);

// `TimerQueue`, 300 ms.
void StartTimerQueue();
void StopTimerQueue();
bool TimerQueueActive();

// True when the operation needs a logged-in session.
bool NeedsSession(int16_t operation);

} // namespace RequestQueue
