#pragma once

// The saved searches' row texts and their file "srchhist.dat": one line per saved search
// of 13 items (the search date, keywords, user name, three categories, MinPrice, MaxPrice,
// city, state, country, seller type, the automation flag). The grid shows MaxPrice before
// MinPrice; the file holds MinPrice first.

#include "foundation/RecordFile.h"
#include "server/SearchCriteria.h"

#include <optional>
#include <QByteArray>
#include <QList>
#include <QStringList>

namespace SavedSearchFile {

// Column 0 of a saved search: the short date, a blank, the time in hours and minutes in
// 12-hour form with AM/PM.
QString DateText(const QDateTime& date);
// The date and time of a column-0 text (zero seconds); nullopt when it reads as no date.
std::optional<QDateTime> ReadDateText(const QString& text);

// The twelve cells of the grid row of a saved search.
QStringList RowCells(const SearchCriteria& criteria);
// The saved search of a row's twelve cells and its flag (the date as column 0 reads).
SearchCriteria CriteriaOfCells(const QStringList& cells, int32_t flag);

// One line of the file for a saved search.
QByteArray EncodeLine(const SearchCriteria& criteria);

// The saved searches in file order; Automated holds the flag.
using Contents = RecordFileContents<SearchCriteria>;
// Reads the file; a line that does not parse, or whose items are not of their kinds, is
// left out and reported, and the file is kept aside once.
Contents Read(const QString& path);

} // namespace SavedSearchFile
