#pragma once

// The server requests of a logged-in client, each one exchange: build the message, set
// ServerState to the exchange's state, send, and wait up to 20 seconds for the receive
// state machine to move the state on. The request queue runs them one at a time.

#include "server/OwnListing.h"
#include "server/protocol.h"
#include "server/SearchCriteria.h"

#include <QString>

namespace protocol {

// The interactive search; normalises and strips the criteria in place. Hits go to the
// results grid. A price that is not a number sends nothing.
void SearchListings(SearchCriteria& criteria);
// The automated search; its hits go to the automated results. False when the criteria
// could not be sent (a price that is not a number).
bool AutoSearchListings(SearchCriteria& criteria);
// Posts the first own listing whose title equals `title` exactly; nothing when none does.
void PostListingByTitle(const QString& title);
// Posts a copy of a listing; false only when the link is gone.
bool PostListing(OwnListing listing);
// Removes one listing by title, or all the user's listings for the empty title.
void RemoveListings(const QString& title);
// Sends the user's profile; false only when the link is gone.
bool UpdateUserInfo();
// The user's profile from the credentials and the settings.
UserProfile LoadUserProfile();
// Says goodbye and closes the link.
void SayGoodbye();

} // namespace protocol
