#pragma once

// The Sell tab's two grids of own ads: every listing of the own listings store is one row,
// in the Active grid when it is announced on the marketplace, else in the Inactive grid.
// A grid without ads keeps one blank row. After every refill both grids are sorted by title,
// no data row is selected and the Title header shows the ascending sort picture.

#include "server/OwnListing.h"

#include <QStringList>

class FlexGrid;

namespace SellGrids {

// The twelve cells of a listing's row: title, description, three categories, price with
// unit, "Y"/"N" for negotiable, city, state, country, seller type and date.
QStringList OwnAdRow(const OwnListing& listing);

// Rebuilds both grids from the own listings, marks unknown custom categories, sorts by title
// (letter case counting) and shows "Active Ads: " and the count in the status bar's third
// panel. The editor is not touched here.
void FillGridRows(FlexGrid& activeGrid, FlexGrid& inactiveGrid);

// The grids' own comparison of two data rows by the Price (5) or Date (11) column, following
// the direction of the last header-click sort: the number before the price's first blank,
// the day of the date (its time ignored). Other columns compare equal.
int CompareRows(const FlexGrid& grid, int row1, int row2, int column);

// The selected rows of a grid, the smaller row first (either may be 0, the header row).
struct Selection
{
    int first = 0;
    int last = 0;
    bool single() const { return first == last; }
};
Selection SelectedRows(const FlexGrid& grid);

// The title of a data row, or empty for the header row or a blank row.
QString RowTitle(const FlexGrid& grid, int row);

} // namespace SellGrids
