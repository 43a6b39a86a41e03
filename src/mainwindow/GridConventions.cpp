/*
 * Lays out the main window's grids (headers, alignments, column widths) and sorts them by header
 * press. Column tables feed the header and width writers, and a grid's name picks its kind, which
 * decides how each column sorts and which value readers it gets. InitGrids runs the set-up:
 * headers first, then readers, then stored widths or, failing those, the default ones.
 * SortGridByHeader keeps its state in the grid's tag and in the shared SortDescending flag. Column
 * numbers in the sort and reader code are positions in the column tables, so these must change
 * together.
 */
#include "mainwindow/GridConventions.h"

#include "foundation/Reg.h"
#include "foundation/WindowHelpers.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridValues.h"
#include "mainwindow/MainWindowGlobals.h"
#include "mainwindow/OwnAdsServices.h"

#include <algorithm>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QStyle>

namespace {

constexpr int L = FlexGrid::AlignLeftCenter;
constexpr int C = FlexGrid::AlignCenterCenter;
constexpr int R = FlexGrid::AlignRightCenter;
constexpr int G = FlexGrid::AlignGeneral;
constexpr int LT = FlexGrid::AlignLeftTop;
constexpr int CT = FlexGrid::AlignCenterTop;
constexpr int Standard = -1; // the grid's own width

// One column of a grid's design. Its place in the table is its column number in the grid, and the
// width is in twips or Standard.
struct Column
{
    const char* header;
    int alignment;
    int width;
};

// GridSortKind and SetCustomValueReaders refer to Price as column 3 and Date as column 12.
const Column kListingColumns[] = {
    {"    Title", L, 1250},      {"    Description", L, 5000}, {"    User", L, 1250},
    {"    Price", R, 1250},      {"    Category 1", G, 1250},  {"    Category 2", G, 1250},
    {"    Category 3", G, 1250}, {"    Seller Type", G, 1250}, {"    City", G, 1250},
    {"    State", G, 1250},      {"    Country", G, 1250},     {"    Negotiable", C, 1250},
    {"    Date", G, 1250},
};

// Date is column 0 here, and the two price limits are columns 6 and 7; the sort and reader code
// relies on these numbers.
const Column kSearchColumns[] = {
    {"    Date", R, 2000},           {"    Keyword(s)", L, 2000},
    {"    Username", L, 2000},       {"    Category 1", L, 2000},
    {"    Category 2", L, Standard}, {"    Category 3", L, Standard},
    {"    Price Max", G, Standard},  {"    Price Min", G, Standard},
    {"    City", G, Standard},       {"    State", G, Standard},
    {"    Country", G, Standard},    {"    Seller Type", G, Standard},
};

// Price is column 5 and Date column 11. This Date has the Standard width, so writeWidths also
// makes room for a full date and time.
const Column kOwnColumns[] = {
    {"    Title", L, 2000},          {"    Description", L, 4000},     {"    Category 1", L, 2000},
    {"    Category 2", L, 2000},     {"    Category 3", L, Standard},  {"    Price", R, Standard},
    {"    Negotiable", C, Standard}, {"    City", L, Standard},        {"    State", L, Standard},
    {"    Country", L, Standard},    {"    Seller Type", L, Standard}, {"    Date", L, Standard},
};

const Column kTransferColumns[] = {
    {"User", LT, 1600},
    {"Title", LT, 1600},
    {"File Name", LT, 3000},
    {"Overall Progress", CT, 2500},
    {"File", CT, 800},
    {"Bytes", CT, 1600},
    {"Date/Time Started", CT, 2000},
};

template <size_t N>
void writeHeaders(FlexGrid& grid, const Column (&columns)[N])
{
    // Columns are only added, so a grid that already has more keeps them. Writing a header needs
    // its column to exist.
    if (grid.Cols() < int(N))
        grid.setCols(int(N));
    for (size_t col = 0; col < N; ++col) {
        grid.setTextMatrix(0, int(col), QString::fromLatin1(columns[col].header));
        grid.setColAlignment(int(col), columns[col].alignment);
    }
}

// The width a header cell needs for its text in the grid's font, in twips. (The four blanks
// that lead most headers keep the room where the sort picture stands.)
int headerRoom(const FlexGrid& grid, int col)
{
    return grid.horizontalHeader()->sectionSizeHint(col) * TwipsPerPixelX();
}

// The width a date cell needs, with its time of day, in twips.
int dateRoom(const FlexGrid& grid)
{
    // Two-digit month, day, hour, minute and second give the text its full number of digits.
    const QString widest = GridValues::DateText(QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)));
    // The style's focus margin plus one pixel, on both sides of the text, as Qt's item views leave
    // around cell text.
    const int margin =
        2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
    return (QFontMetrics(grid.font()).horizontalAdvance(widest) + margin) * TwipsPerPixelX();
}

// The default widths, each grown to its header's text: the designs' widths were made for a
// smaller font than the desktop may have. A date column of the grid's standard width takes
// the width of its dates.
template <size_t N>
void writeWidths(FlexGrid& grid, const Column (&columns)[N])
{
    for (size_t col = 0; col < N; ++col) {
        // A Standard column starts from the width it has now. The larger of this and the room
        // wins: a design of 1250 with a header needing 1400 gives 1400, while one needing 900
        // stays at 1250.
        const int design =
            columns[col].width != Standard ? columns[col].width : grid.ColWidth(int(col));
        int room = headerRoom(grid, int(col));
        if (columns[col].width == Standard &&
            QString::fromLatin1(columns[col].header).trimmed() == QLatin1String("Date"))
            room = std::max(room, dateRoom(grid));
        grid.setColWidth(int(col), std::max(design, room));
    }
}

enum class GridKind
{
    Results,
    SavedSearches,
    OwnAds,
    Transfers,
    Other,
};

// Matches names exactly, case included. A grid with an unlisted name becomes Other, which has no
// header sort and no value readers.
GridKind kindOf(const QString& name)
{
    if (name == QLatin1String("listResults") || name == QLatin1String("listDownloaded") ||
        name == QLatin1String("listSavedAds"))
        return GridKind::Results;
    if (name == QLatin1String("listsrchhist"))
        return GridKind::SavedSearches;
    if (name == QLatin1String("listActiveAds") || name == QLatin1String("listInactiveAds"))
        return GridKind::OwnAds;
    if (name == QLatin1String("listDownloads") || name == QLatin1String("listUploads"))
        return GridKind::Transfers;
    return GridKind::Other;
}

// "c-k" of a grid's tag; an empty or unreadable tag counts as "0-1".
std::pair<int, int> readTag(const QString& tag)
{
    const qsizetype dash = tag.indexOf(QLatin1Char('-'));
    bool okColumn = false;
    bool okKind = false;
    const int column = tag.left(dash).toInt(&okColumn);
    const int kind = tag.mid(dash + 1).toInt(&okKind);
    // The dash needs its own test: without one, left(-1) and mid(0) both give the whole text, so
    // "5" would pass as column 5 and kind 5.
    if (dash < 0 || !okColumn || !okKind)
        return {0, 1};
    return {column, kind};
}

QIcon arrowIcon(bool up)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(64, 64, 64));
    const QPolygon triangle = up ? QPolygon({QPoint(6, 2), QPoint(11, 9), QPoint(1, 9)})
                                 : QPolygon({QPoint(1, 3), QPoint(11, 3), QPoint(6, 10)});
    painter.drawPolygon(triangle);
    return QIcon(pixmap);
}

} // namespace

namespace GridConventions {

void SetListingGridHeaders(FlexGrid& grid)
{
    writeHeaders(grid, kListingColumns);
}

void SetListingGridWidths(FlexGrid& grid)
{
    writeWidths(grid, kListingColumns);
}

void SetSearchGridHeaders(FlexGrid& grid)
{
    writeHeaders(grid, kSearchColumns);
}

void SetSearchGridWidths(FlexGrid& grid)
{
    writeWidths(grid, kSearchColumns);
}

void SetOwnGridHeaders(FlexGrid& grid)
{
    writeHeaders(grid, kOwnColumns);
}

void SetOwnGridWidths(FlexGrid& grid)
{
    writeWidths(grid, kOwnColumns);
}

void SetTransferGridHeaders(FlexGrid& grid)
{
    writeHeaders(grid, kTransferColumns);
}

void SetTransferGridWidths(FlexGrid& grid)
{
    writeWidths(grid, kTransferColumns);
}

// Returns false, with no width changed, unless the stored text fits the grid: one whole number,
// zero or more, for each column. The headers must be written first, since they set the column
// count compared here.
bool LoadGridWidths(FlexGrid& grid, const QString& key)
{
    const QString stored = Reg::GetTextSetting(key);
    if (stored.isEmpty())
        return false;
    const QStringList parts = stored.split(QLatin1Char(';'));
    if (parts.size() != grid.Cols())
        return false;
    // All parts are checked before any is applied, so "1250;abc;900" leaves the grid untouched
    // instead of half changed.
    QList<int> widths;
    for (const QString& part : parts) {
        bool ok = false;
        const int width = part.trimmed().toInt(&ok);
        if (!ok || width < 0)
            return false;
        widths.append(width);
    }
    for (int col = 0; col < widths.size(); ++col)
        grid.setColWidth(col, widths.at(col));
    return true;
}

// Writes the widths in column order, as in "1250;5000;1250", the form LoadGridWidths reads back.
void SaveGridWidths(const FlexGrid& grid, const QString& key)
{
    QStringList widths;
    for (int col = 0; col < grid.Cols(); ++col)
        widths.append(QString::number(grid.ColWidth(col)));
    Reg::SaveTextSetting(key, widths.join(QLatin1Char(';')));
}

// Text columns get a different kind for each direction. Price and date columns get SortCustom for
// both, so there the direction must reach the grid by another way, the second argument of Sort.
// Columns outside the table, and transfer grids, get SortNone.
int GridSortKind(const QString& gridName, int column, bool descending)
{
    const int text =
        descending ? FlexGrid::SortStringNoCaseDescending : FlexGrid::SortStringNoCaseAscending;
    switch (kindOf(gridName)) {
    case GridKind::Results:
        if (column == 3 || column == 12)
            return FlexGrid::SortCustom;
        return column >= 0 && column <= 11 ? text : FlexGrid::SortNone;
    case GridKind::SavedSearches:
        if (column == 0 || column == 6 || column == 7)
            return FlexGrid::SortCustom;
        return column >= 0 && column <= 11 ? text : FlexGrid::SortNone;
    case GridKind::OwnAds:
        if (column == 5 || column == 11)
            return FlexGrid::SortCustom;
        return column >= 0 && column <= 11 ? text : FlexGrid::SortNone;
    default:
        return FlexGrid::SortNone;
    }
}

void SortGridByHeader(FlexGrid& grid)
{
    // The main window sorts on every header press; an owner's handler that sorts on the
    // same press too must not turn the ascending sort straight into a descending one.
    if (grid.MouseRow() == 0 && grid.headerPresses() == grid.sortedPress())
        return;
    // Marked before sorting, so a second call for the same press returns at the test above.
    grid.setSortedPress(grid.headerPresses());
    if (grid.Tag().isEmpty())
        grid.setTag(QStringLiteral("0-1"));
    const auto [previousColumn, previousKind] = readTag(grid.Tag());

    grid.setRow(0);
    if (grid.MouseRow() == 0) {
        grid.setCol(previousColumn);
        grid.setCellPicture(QIcon());
    }
    const int column = grid.MouseCol();
    if (column < 0 || column >= grid.Cols())
        return;
    // Must come before Sort: the comparison set in InitGrids takes the column to compare from
    // Col().
    grid.setCol(column);
    const int ascending = GridSortKind(grid.Name(), column, false);
    const int descending = GridSortKind(grid.Name(), column, true);
    if (ascending == FlexGrid::SortNone)
        return;

    // Set before Sort in both branches, so that code run during the sort sees the new direction.
    bool& sortDescending = mainWindowGlobals().SortDescending;
    int remembered = ascending;
    if (column == previousColumn && ascending == previousKind) {
        sortDescending = true;
        grid.Sort(descending, true);
        grid.setRow(0);
        grid.setCol(column);
        grid.setCellPicture(imgSortDescending());
        // The extra 1 makes the next press ascending again. In a SortCustom column both kinds are
        // equal, so storing the plain kind would match `ascending` each time and keep the sort
        // descending.
        remembered = descending + 1;
    } else {
        sortDescending = false;
        grid.Sort(ascending, false);
        // The picture goes to the current cell, so the header cell is made current again after the
        // sort.
        grid.setRow(0);
        grid.setCol(column);
        grid.setCellPicture(imgSortAscending());
    }
    grid.setTag(QString::number(column) + QLatin1Char('-') + QString::number(remembered));
}

void SelectGridRow(FlexGrid& grid)
{
    const int row = grid.RowSel();
    grid.setRow(row);
    grid.setCol(0);
    grid.setColSel(grid.Cols() - 1);
}

// Leaves the header and one blank row. The blank row is added first, and the count leaves out
// both: with five data rows Rows() becomes 7, and five are removed from row 1.
void ClearGrid(FlexGrid& grid)
{
    grid.AddItem({QStringLiteral(" ")});
    grid.RemoveItems(1, grid.Rows() - 2);
}

// Gives readers to the same columns that GridSortKind sorts as SortCustom. A reader serves cells
// set after it, so this belongs before the grid is filled.
void SetCustomValueReaders(FlexGrid& grid)
{
    switch (kindOf(grid.Name())) {
    case GridKind::Results:
        grid.setValueReader(3, GridValues::PriceValue);
        grid.setValueReader(12, GridValues::DateValue);
        break;
    case GridKind::SavedSearches:
        grid.setValueReader(0, GridValues::DateValue);
        grid.setValueReader(6, GridValues::ZeroPrefixedValue);
        grid.setValueReader(7, GridValues::ZeroPrefixedValue);
        break;
    case GridKind::OwnAds:
        grid.setValueReader(5, GridValues::PriceValue);
        grid.setValueReader(11, GridValues::DateValue);
        break;
    default:
        break;
    }
}

// The position sets the settings key, "fg1" to "fg8". Moving a grid in this list would give it the
// widths stored for another.
QList<FlexGrid*> MainGrids::inKeyOrder() const
{
    return {listResults,   listDownloaded,  listsrchhist,  listSavedAds,
            listActiveAds, listInactiveAds, listDownloads, listUploads};
}

// Expects all eight grid pointers to be set, as each is dereferenced without a test.
void InitGrids(const MainGrids& grids)
{
    for (FlexGrid* grid : {grids.listResults, grids.listDownloaded, grids.listSavedAds})
        SetListingGridHeaders(*grid);
    SetSearchGridHeaders(*grids.listsrchhist);
    SetOwnGridHeaders(*grids.listActiveAds);
    SetOwnGridHeaders(*grids.listInactiveAds);
    // The Sell grids' price and date columns are compared by the own-ads side.
    for (FlexGrid* grid : {grids.listActiveAds, grids.listInactiveAds}) {
        grid->setCustomComparison([grid](int row1, int row2) {
            // Looked up at each comparison, so the service may be set after this runs. Until then
            // rows compare as equal.
            const auto& compare = ownAdsServices().CompareSellRows;
            return compare ? compare(grid, row1, row2, grid->Col()) : 0;
        });
    }
    SetTransferGridHeaders(*grids.listDownloads);
    SetTransferGridHeaders(*grids.listUploads);

    const QList<FlexGrid*> ordered = grids.inKeyOrder();
    for (int i = 0; i < ordered.size(); ++i) {
        FlexGrid& grid = *ordered.at(i);
        SetCustomValueReaders(grid);
        if (LoadGridWidths(grid, QStringLiteral("fg%1").arg(i + 1)))
            continue;
        switch (kindOf(grid.Name())) {
        case GridKind::Results:
            SetListingGridWidths(grid);
            break;
        case GridKind::SavedSearches:
            SetSearchGridWidths(grid);
            break;
        case GridKind::OwnAds:
            SetOwnGridWidths(grid);
            break;
        default:
            SetTransferGridWidths(grid);
            break;
        }
    }
}

void SaveAllGridWidths(const MainGrids& grids)
{
    const QList<FlexGrid*> ordered = grids.inKeyOrder();
    for (int i = 0; i < ordered.size(); ++i)
        SaveGridWidths(*ordered.at(i), QStringLiteral("fg%1").arg(i + 1));
}

// The icon is drawn on the first call and then shared, since a QPixmap needs the application
// object to exist.
QIcon imgSortAscending()
{
    static const QIcon icon = arrowIcon(true);
    return icon;
}

QIcon imgSortDescending()
{
    static const QIcon icon = arrowIcon(false);
    return icon;
}

} // namespace GridConventions
