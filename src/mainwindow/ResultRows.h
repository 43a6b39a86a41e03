#pragma once

// The rows of the results-type grids (listResults, listDownloaded, listSavedAds) and the
// contacts of the current search's hits. Each row of listResults carries in its row data
// the index of its hit's contact, so sorting the grid keeps the pairing.

#include "mainwindow/TransferServices.h"
#include "server/OwnListing.h"

#include <optional>
#include <QStringList>

class FlexGrid;

namespace ResultRows {

// The 13 cells of a row in column order, and back (missing cells empty).
QStringList Cells(const ResultRow& row);
ResultRow FromCells(const QStringList& cells);
// The cells of one data row of a results-type grid, as they stand.
ResultRow RowOfGrid(const FlexGrid& grid, int row);

// The row a search hit shows: the title after four blanks, the price in the price pattern
// with its unit, "Y" or "N" for negotiable, the date as text.
ResultRow RowOfHit(const OwnListing& hit);

// One hit of an interactive search as the last row of the grid; its row data is the index
// that the hit's contact gets from the AddResultContact call that follows.
void AddSearchResultRow(FlexGrid& grid, const OwnListing& hit);
// A finished download as the last row of the grid; nothing for a title of blanks.
void AppendResultRow(FlexGrid& grid, const ResultRow& row);
// Moves data row `row` of `source` to the end of `target`, replacing a row there of the same
// title and seller.
void SaveAdRow(FlexGrid& source, FlexGrid& target, int row);
// Removes a data row; the only data row is cleared instead and the headers written again.
void RemoveResultRow(FlexGrid& grid, int row);

// The contacts of the current search.
void AddResultContact(const ResultContact& contact);
void ClearResultContacts();
int ResultContactCount();
// The contact of a data row of listResults; none for the blank row, a row out of range or
// row data that names no contact.
std::optional<ResultContact> ContactOfRow(const FlexGrid& listResults, int row);

} // namespace ResultRows
