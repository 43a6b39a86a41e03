#pragma once

// The pending search: a "Search" link's criteria travel from the instance that parsed the
// link to the one that keeps running through srchtemp.txt in the program folder, one line
// of 13 items (title, date, keywords, user, categories 1-3, prices, city, state, country,
// seller type).

#include "server/SearchCriteria.h"

#include <optional>
#include <QByteArray>

// The file's line for the criteria, with its CR LF.
QByteArray PendingSearchLine(const SearchCriteria& criteria);

// The criteria of the file's last good line; nullopt when no line could be read.
std::optional<SearchCriteria> ReadPendingSearch(const QByteArray& bytes);

// Creates or replaces srchtemp.txt; a failure leaves what it held and reports nothing.
void SavePendingSearch(const SearchCriteria& criteria);

// When srchtemp.txt exists: reads it, deletes it, empties the results, shows the Search
// tab and queues the search. A file that cannot be read is deleted all the same.
void RunPendingSearch();
