#pragma once

// What the main window's eight grids share: their header rows, alignments and default
// widths by kind, the column widths kept from run to run (settings keys "fg1" to "fg8"),
// the header-click sort with its sort kinds and pictures, whole-row selection and the one
// blank row of an empty grid.

#include <QIcon>
#include <QList>
#include <QString>

class FlexGrid;

namespace GridConventions {

// Results-type grids (listResults, listDownloaded, listSavedAds).
void SetListingGridHeaders(FlexGrid& grid);
void SetListingGridWidths(FlexGrid& grid);
// The saved-searches grid (listsrchhist).
void SetSearchGridHeaders(FlexGrid& grid);
void SetSearchGridWidths(FlexGrid& grid);
// The Sell tab's own-ads grids (listActiveAds, listInactiveAds).
void SetOwnGridHeaders(FlexGrid& grid);
void SetOwnGridWidths(FlexGrid& grid);
// The Traffic tab's transfer grids (listDownloads, listUploads), never sorted.
void SetTransferGridHeaders(FlexGrid& grid);
void SetTransferGridWidths(FlexGrid& grid);

// Applies the widths stored under `key`; true only when their number matched the columns.
bool LoadGridWidths(FlexGrid& grid, const QString& key);
// Stores the grid's widths under `key`, column 0 first, joined by ";".
void SaveGridWidths(const FlexGrid& grid, const QString& key);

// The grid control's sort value for a header click on `column` of the grid named.
int GridSortKind(const QString& gridName, int column, bool descending);

// The header-click sort: ascending first, descending on a second click of the same column,
// the sort picture moved to the sorted header cell, the state kept in the grid's tag. The
// main window runs it on every header press of its six sortable grids; a second call for
// the same press does nothing.
void SortGridByHeader(FlexGrid& grid);

// Selects the row of the selection's end, whole, and makes it the current row.
void SelectGridRow(FlexGrid& grid);

// Empties the grid down to its header row and one blank row.
void ClearGrid(FlexGrid& grid);

// Gives the custom columns of the grid's kind their value readers (prices and dates), so
// rows appended as text sort on values too.
void SetCustomValueReaders(FlexGrid& grid);

// The eight grids in the order of their keys fg1 to fg8.
struct MainGrids
{
    FlexGrid* listResults = nullptr;
    FlexGrid* listDownloaded = nullptr;
    FlexGrid* listsrchhist = nullptr;
    FlexGrid* listSavedAds = nullptr;
    FlexGrid* listActiveAds = nullptr;
    FlexGrid* listInactiveAds = nullptr;
    FlexGrid* listDownloads = nullptr;
    FlexGrid* listUploads = nullptr;

    QList<FlexGrid*> inKeyOrder() const;
};

// Headers and alignments of every grid, then the stored or default widths.
void InitGrids(const MainGrids& grids);
// Stores the widths of every grid (the main window's unload after a completed start).
void SaveAllGridWidths(const MainGrids& grids);

// The pictures of the sorted column's header cell.
QIcon imgSortAscending();
QIcon imgSortDescending();

} // namespace GridConventions
