#include "ads/SellGrids.h"

#include "ads/CustomCategoryMarks.h"
#include "ads/OwnListingsStore.h"
#include "foundation/ShowStatus.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridConventions.h"
#include "mainwindow/GridValues.h"
#include "mainwindow/MainWindowGlobals.h"

namespace {

constexpr int kFirstCategoryColumn = 2;
constexpr int kPriceColumn = 5;
constexpr int kDateColumn = 11;
constexpr int kActiveCountPanel = 3;

// An empty grid: the header row and one fresh blank row (no mark left from an earlier row).
void emptyGrid(FlexGrid& grid)
{
    grid.Clear();
    grid.setRows(1);
    grid.setRows(2);
    GridConventions::SetOwnGridHeaders(grid);
}

void appendRow(FlexGridRows& rows, const OwnListing& listing)
{
    rows.append(SellGrids::OwnAdRow(listing));
    // The values come from the listing itself, never from reading its display text back.
    rows.setValue(kPriceColumn, GridValues::PriceSortValue(listing.Price));
    rows.setValue(kDateColumn, GridValues::DaySortValue(listing.Date));
}

// The rows join the grid in one insert; the blank row of an empty grid gives way to them, and
// each new row's unknown custom categories are marked.
void addRows(FlexGrid& grid, FlexGridRows&& rows)
{
    const int count = rows.size();
    if (count == 0)
        return;
    grid.AddRows(std::move(rows));
    if (grid.TextMatrix(1, 0).isEmpty())
        grid.RemoveItem(1);
    for (int row = grid.Rows() - count; row < grid.Rows(); ++row)
        MarkCustomCategories(&grid, row, false, kFirstCategoryColumn);
}

void sortByTitle(FlexGrid& grid)
{
    grid.setTag(QStringLiteral("0-1"));
    grid.setRow(0);
    grid.setCol(0);
    grid.setCellPicture(GridConventions::imgSortAscending());
    grid.Sort(FlexGrid::SortStringAscending);
    grid.setRow(0); // no data row selected
}

int compareNumbers(std::optional<double> a, std::optional<double> b)
{
    // A cell without a value counts as 0, as the system's conversion gives a text that does
    // not read.
    const double x = a.value_or(0);
    const double y = b.value_or(0);
    return x < y ? -1 : (y < x ? 1 : 0);
}

} // namespace

namespace SellGrids {

QStringList OwnAdRow(const OwnListing& listing)
{
    return {listing.Title,
            listing.Description,
            listing.Category1,
            listing.Category2,
            listing.Category3,
            GridValues::PriceText(listing.Price, listing.Unit),
            listing.Negotiable ? QStringLiteral("Y") : QStringLiteral("N"),
            listing.City,
            listing.State,
            listing.Country,
            listing.SellerType,
            GridValues::DateText(listing.Date)};
}

void FillGridRows(FlexGrid& activeGrid, FlexGrid& inactiveGrid)
{
    emptyGrid(activeGrid);
    emptyGrid(inactiveGrid);
    FlexGridRows activeRows(activeGrid);
    FlexGridRows inactiveRows(inactiveGrid);
    for (const OwnListing& listing : OwnListings())
        appendRow(listing.Active ? activeRows : inactiveRows, listing);
    addRows(activeGrid, std::move(activeRows));
    addRows(inactiveGrid, std::move(inactiveRows));
    sortByTitle(activeGrid);
    sortByTitle(inactiveGrid);
    ShowStatus(QStringLiteral("Active Ads: ") + QString::number(ActiveAdCount()),
               kActiveCountPanel);
}

int CompareRows(const FlexGrid& grid, int row1, int row2, int column)
{
    // The cells' values: the price's number and the date's day, as their texts read.
    const int sign = mainWindowGlobals().SortDescending ? -1 : 1;
    if (column == kPriceColumn || column == kDateColumn)
        return sign * compareNumbers(grid.CellValue(row1, column), grid.CellValue(row2, column));
    return 0;
}

Selection SelectedRows(const FlexGrid& grid)
{
    return {std::min(grid.Row(), grid.RowSel()), std::max(grid.Row(), grid.RowSel())};
}

QString RowTitle(const FlexGrid& grid, int row)
{
    if (row < 1 || row >= grid.Rows())
        return QString();
    return grid.TextMatrix(row, 0);
}

} // namespace SellGrids
