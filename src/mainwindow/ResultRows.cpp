/*
 * Turns search hits and finished downloads into grid rows of 13 texts, moves and removes such
 * rows, and finds the contact that belongs to a row. Row 0 holds the headers, and an empty grid
 * keeps one blank data row, which goes once a real row has been added. Contacts live in a global
 * list apart from the grid; the row data holds the index into it. The pairing holds only if each
 * AddSearchResultRow is followed by one AddResultContact, with grid and contacts both starting
 * empty.
 */
#include "mainwindow/ResultRows.h"

#include "foundation/TextUtils.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridConventions.h"
#include "mainwindow/GridValues.h"
#include "mainwindow/MainWindowGlobals.h"
#include "mainwindow/OwnAdsServices.h"

namespace {

// Must agree with the number and order of the fields listed in Cells and in FromCells.
constexpr int kColumns = 13;
constexpr int kPriceColumn = 3;
constexpr int kDateColumn = 12;
constexpr int kFirstCategoryColumn = 4;

void markCustomCategories(FlexGrid& grid)
{
    if (const auto& mark = ownAdsServices().MarkCustomCategories)
        mark(&grid, -1, false, kFirstCategoryColumn);
}

// The blank row of an empty grid gives way to the first real row.
void dropBlankFirstRow(FlexGrid& grid)
{
    // Three rows are the least that allow a removal: headers, the blank row and the row just
    // added. With two, the blank row is the only data row and stays.
    if (grid.Rows() > 2 && TextUtils::IsBlank(grid.TextMatrix(1, 0)))
        grid.RemoveItem(1);
}

} // namespace

namespace ResultRows {

QStringList Cells(const ResultRow& row)
{
    return {row.Title,     row.Description, row.User,       row.Price, row.Category1,
            row.Category2, row.Category3,   row.SellerType, row.City,  row.State,
            row.Country,   row.Negotiable,  row.Date};
}

ResultRow FromCells(const QStringList& cells)
{
    ResultRow row;
    // The same order as in Cells; a field moved in one list but not in the other would put texts
    // into wrong columns.
    QString* fields[] = {&row.Title,     &row.Description, &row.User,      &row.Price,
                         &row.Category1, &row.Category2,   &row.Category3, &row.SellerType,
                         &row.City,      &row.State,       &row.Country,   &row.Negotiable,
                         &row.Date};
    // Both bounds count: a short list leaves the remaining fields empty, and cells beyond the
    // thirteenth are ignored.
    for (int i = 0; i < kColumns && i < cells.size(); ++i)
        *fields[i] = cells.at(i);
    return row;
}

ResultRow RowOfGrid(const FlexGrid& grid, int row)
{
    QStringList cells;
    for (int col = 0; col < kColumns; ++col)
        cells.append(grid.TextMatrix(row, col));
    return FromCells(cells);
}

ResultRow RowOfHit(const OwnListing& hit)
{
    ResultRow row;
    row.Title = QStringLiteral("    ") + hit.Title;
    row.Description = hit.Description;
    row.User = hit.UserName;
    row.Price = GridValues::PriceText(hit.Price, hit.Unit);
    row.Category1 = hit.Category1;
    row.Category2 = hit.Category2;
    row.Category3 = hit.Category3;
    row.SellerType = hit.SellerType;
    row.City = hit.City;
    row.State = hit.State;
    row.Country = hit.Country;
    row.Negotiable = hit.Negotiable ? QStringLiteral("Y") : QStringLiteral("N");
    row.Date = GridValues::DateText(hit.Date);
    return row;
}

void AddSearchResultRow(FlexGrid& grid, const OwnListing& hit)
{
    FlexGridRows row(grid);
    row.append(Cells(RowOfHit(hit)));
    // The values come from the hit itself, never from reading its display text back.
    row.setValue(kPriceColumn, GridValues::PriceSortValue(hit.Price));
    // Price and date get sort values of their own beside their display texts, as the text order of
    // either need not be its order by value.
    row.setValue(kDateColumn, GridValues::DaySortValue(hit.Date));
    grid.AddRows(std::move(row));
    markCustomCategories(grid);
    dropBlankFirstRow(grid);
    // Set only after the blank row is gone, because that changes the row count. The first hit ends
    // as row 1 of 2 and gets index 0, the second as row 2 of 3 and gets index 1.
    grid.setRowData(grid.Rows() - 1, grid.Rows() - 2);
}

void AppendResultRow(FlexGrid& grid, const ResultRow& row)
{
    if (TextUtils::IsBlank(row.Title))
        return;
    grid.AddItem(Cells(row));
    markCustomCategories(grid);
    dropBlankFirstRow(grid);
}

void RemoveResultRow(FlexGrid& grid, int row)
{
    if (row < 1 || row >= grid.Rows())
        return;
    // Removing the only data row would leave a grid of headers alone, which dropBlankFirstRow and
    // the callers do not expect.
    if (grid.Rows() <= 2) {
        grid.Clear();
        GridConventions::SetListingGridHeaders(grid);
        return;
    }
    grid.RemoveItem(row);
}

void SaveAdRow(FlexGrid& source, FlexGrid& target, int row)
{
    if (row < 1 || row >= source.Rows())
        return;
    const QString title = source.TextMatrix(row, 0);
    const QString user = source.TextMatrix(row, 2);
    // Title and user together identify an ad. The search stops at the first match, since the
    // removal shifts the rows behind it.
    for (int existing = 1; existing < target.Rows(); ++existing) {
        if (target.TextMatrix(existing, 0) == title && target.TextMatrix(existing, 2) == user) {
            RemoveResultRow(target, existing);
            break;
        }
    }
    // Added before the source row goes, because its texts are read from there. If the replaced row
    // was the target's only one, the blank row left behind is dropped now.
    target.AddItem(Cells(RowOfGrid(source, row)));
    markCustomCategories(target);
    dropBlankFirstRow(target);
    RemoveResultRow(source, row);
}

void AddResultContact(const ResultContact& contact)
{
    mainWindowGlobals().ResultContacts.append(contact);
}

void ClearResultContacts()
{
    mainWindowGlobals().ResultContacts.clear();
}

int ResultContactCount()
{
    return int(mainWindowGlobals().ResultContacts.size());
}

std::optional<ResultContact> ContactOfRow(const FlexGrid& listResults, int row)
{
    if (row < 1 || row >= listResults.Rows() || TextUtils::IsBlank(listResults.TextMatrix(row, 0)))
        return std::nullopt;
    // ClearResultContacts does not touch the grid, so a row can still hold an index from before;
    // the range check below turns away one beyond the present list.
    const int index = listResults.RowData(row);
    const QList<ResultContact>& contacts = mainWindowGlobals().ResultContacts;
    if (index < 0 || index >= contacts.size())
        return std::nullopt;
    return contacts.at(index);
}

} // namespace ResultRows
