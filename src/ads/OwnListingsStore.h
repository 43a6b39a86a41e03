#pragma once

// The store of the user's own listings: the table `OwnListings` in memory, "listings.dat" in
// the program folder (one line a listing) with its copy "listings.bak", and one ad folder
// per listing below user/my_ads/, named by the listing's title. The title is the key of a
// listing everywhere: its record, its folder, its post to the server.
//
// The table holds the listings only (no spare element). Nothing here saves on its own: the
// callers of DeleteListing, SetListingActive and AppendListing decide when SaveListings runs.

#include "foundation/DataLineCodec.h"
#include "server/OwnListing.h"

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The user's own listings in their stored order.
QList<OwnListing>& OwnListings();

// Rebuilds the table from "listings.dat" and the ads folder: keeps a record only while its
// ad folder exists, takes in ad folders that have no record (inactive, empty fields, zero
// date); a folder named like a record's title but for letter case is not taken in. Reads lines
// of 14 items and of the previous version's 13 (no unit). A line that does not read, or whose
// title cannot name a folder, is left out and kept in "listings.bad" (while that file cannot
// be written, each save keeps such lines in "listings.dat" itself); the lines after it are
// read all the same. A file past the data files' limits (32 MiB, 32,767 lines) is kept aside
// whole as "listings.dat.bad" and its head is read; the table never holds more than 32,767
// listings (further folders are not adopted).
void LoadOwnListings();

// Writes the whole table to "listings.dat", replacing the file only once every line is
// written. False when it could not be written (the old file then stays).
bool SaveListings();

// Copies "listings.dat" to "listings.bak". Skipped while the last load left lines of the
// file unread (bad lines, or a file past the limits), so the backup keeps the last file that read
// whole; a failure is ignored.
void BackupListings();

// Removes every listing whose title equals `title`, letter case ignored.
void DeleteListing(const QString& title);

// Removes the listings of one ad folder: those whose title is `name` exactly (a load gives
// each record the folder's name as it is on disk). An ad whose title differs in letter case
// only has a folder of its own and keeps its record.
void DeleteListingsOfFolder(const QString& name);

// Sets `Active` of the first listing whose title equals `title` exactly.
void SetListingActive(bool active, const QString& title);

// Appends a listing at the end of the table (the wizard's new ad).
void AppendListing(const OwnListing& listing);

// The number of listings marked active (at most 32767).
int16_t ActiveAdCount();

// The ad folder of a title: user/my_ads/<title>; nullopt when the title cannot name a folder
// there ("", ".", "..", a separator, a control character).
std::optional<QString> AdFolder(const QString& title);

// The line of "listings.dat" for one listing: its 14 items and CR LF. Prices and dates in the
// C locale; a zero (invalid) date is written as an empty item.
QByteArray ListingLine(const OwnListing& listing);

// One listing from the items of a line: 14 items, or 13 of the previous version (`Unit`
// stays empty). nullopt when the count or an item's type does not fit.
std::optional<OwnListing> ListingFromItems(const QList<DataLineCodec::Field>& items);

// What the last LoadOwnListings met, for the status texts and the tests.
struct ListingsLoadReport
{
    bool fileFound = false;
    bool previousVersion = false; // some line had the 13 items of the previous version
    bool cut = false;             // the file passed the limits: only its head was read
    QList<int> keptAsideLines;    // line numbers not taken in, kept in "listings.bad"
    QStringList refusedTitles;    // titles (of records or folders) that cannot name a folder
    QStringList droppedTitles;    // records whose ad folder is gone
    QStringList adoptedFolders;   // folders taken in without a record
};
const ListingsLoadReport& LastListingsLoad();

// Back to an empty table and report (tests).
void ResetOwnListingsStore();
