/*
 * Exercises the main window's grid and the conventions laid over it: filling, clearing, sorting,
 * widths, selection, mouse and keyboard. Grid row 0 is the header and data starts at row 1, so a
 * grid row is one more than its row in the Qt model. Sorting works on the current column: a test
 * fills the rows, picks a column or presses a header, then reads the order back with column().
 * SortGridByHeader sorts once for a header press and notes the column and a number for the sort in
 * the grid's Tag.
 */
#include "mainwindow/FlexGrid.h"

#include "foundation/Reg.h"
#include "foundation/WindowHelpers.h"
#include "mainwindow/GridConventions.h"
#include "mainwindow/GridValues.h"
#include "mainwindow/MainWindowGlobals.h"
#include "server/ScopedSettingsFolder.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

QStringList column(const FlexGrid& grid, int col)
{
    QStringList texts;
    for (int row = 1; row < grid.Rows(); ++row)
        texts.append(grid.TextMatrix(row, col));
    return texts;
}

// A results grid holding rows of (title, price cell, date cell), each with its row data.
void fillResults(FlexGrid& grid, const QList<std::tuple<QString, QString, QString>>& rows)
{
    GridConventions::SetListingGridHeaders(grid);
    GridConventions::SetCustomValueReaders(grid);
    // Row data numbers the rows in the order given, so a test can tell after a sort which row went
    // where.
    int data = 0;
    for (const auto& [title, price, date] : rows) {
        QStringList cells(13);
        cells[0] = title;
        cells[3] = price;
        cells[12] = date;
        grid.AddItem(cells);
        grid.setRowData(grid.Rows() - 1, data++);
    }
    // This has to come after the rows are added, as RemoveItem keeps a grid's only data row.
    grid.RemoveItem(1); // the blank row
}

// The press signal has to come first: SortGridByHeader does nothing when it is called again
// without a new press.
void clickHeader(FlexGrid& grid, int col)
{
    // The header's press, as the user's click gives it.
    emit grid.horizontalHeader()->sectionPressed(col);
    GridConventions::SortGridByHeader(grid);
}

} // namespace

TEST(FlexGrid, NewGridHasHeaderRowAndOneBlankRow)
{
    FlexGrid grid(QStringLiteral("listResults"), 13);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.Cols(), 13);
    GridConventions::SetListingGridHeaders(grid);
    EXPECT_EQ(grid.TextMatrix(0, 0), QStringLiteral("    Title"));
    EXPECT_EQ(grid.TextArray(12), QStringLiteral("    Date"));
    EXPECT_EQ(grid.TextMatrix(1, 0), QString());
    EXPECT_EQ(grid.objectName(), QStringLiteral("listResults"));
}

TEST(FlexGrid, CellsAreSetOneByOneSoATabCannotShiftThem)
{
    FlexGrid grid(QStringLiteral("listResults"), 13);
    grid.AddItem({QStringLiteral("Bike\tRed"), QStringLiteral("desc"), QStringLiteral("ann")});
    EXPECT_EQ(grid.TextMatrix(2, 0), QStringLiteral("Bike\tRed"));
    EXPECT_EQ(grid.TextMatrix(2, 1), QStringLiteral("desc"));
    EXPECT_EQ(grid.TextMatrix(2, 2), QStringLiteral("ann"));
}

TEST(FlexGrid, RemovingTheOnlyDataRowKeepsIt)
{
    FlexGrid grid(QStringLiteral("g"), 3);
    grid.RemoveItem(1);
    EXPECT_EQ(grid.Rows(), 2);
    grid.RemoveItem(5); // out of range: nothing
    grid.AddItem({QStringLiteral("a")});
    grid.RemoveItem(1);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("a"));
}

TEST(FlexGrid, ClearGridLeavesHeaderAndOneBlankRow)
{
    FlexGrid grid(QStringLiteral("listResults"), 13);
    GridConventions::SetListingGridHeaders(grid);
    for (int i = 0; i < 50; ++i)
        grid.AddItem({QString::number(i)});
    GridConventions::ClearGrid(grid);
    EXPECT_EQ(grid.Rows(), 2);
    // The cleared row holds one space, where a new grid's blank row holds an empty text.
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral(" "));
    EXPECT_EQ(grid.TextMatrix(0, 0), QStringLiteral("    Title"));
}

TEST(FlexGrid, PriceAndDateSortOnValuesWithUnreadableCellsFirst)
{
    FlexGrid grid(QStringLiteral("listResults"), 13);
    fillResults(grid,
                {{"a", "100.00 each", GridValues::DateText(QDateTime(QDate(2026, 3, 1), QTime()))},
                 {"b", "9.50 lot", GridValues::DateText(QDateTime(QDate(2025, 12, 31), QTime()))},
                 {"c", "call me", QStringLiteral("someday")},
                 {"d", "20 ", GridValues::DateText(QDateTime(QDate(2026, 1, 15), QTime(8, 0)))}});
    // The reader takes the number at the start of the cell and gives no value for "call me". Both
    // are settled before sorting, so a wrong order below points at the sort.
    ASSERT_EQ(grid.CellValue(1, 3), std::optional<double>(100.0));
    ASSERT_EQ(grid.CellValue(3, 3), std::nullopt);
    // Sort has no column argument; it orders by the current column.
    grid.setCol(3);
    ASSERT_EQ(grid.Col(), 3);
    grid.Sort(FlexGrid::SortCustom, false);
    // Text order would put "100.00" before "20" and "9.50".
    EXPECT_EQ(column(grid, 0), (QStringList{"c", "b", "d", "a"}));
    // Descending is the full reverse, so the unreadable cell goes last: 100, 20, 9.5, none.
    grid.Sort(FlexGrid::SortCustom, true);
    EXPECT_EQ(column(grid, 0), (QStringList{"a", "d", "b", "c"}));
    // Row data travels with its row.
    for (int row = 1; row < grid.Rows(); ++row)
        EXPECT_EQ(grid.RowData(row), QStringLiteral("abcd").indexOf(grid.TextMatrix(row, 0)));
    // The rows stand as a, d, b, c here. By date b (2025) comes before d (January) and a (March),
    // with "someday" in front of them.
    grid.setCol(12);
    grid.Sort(FlexGrid::SortCustom, false);
    EXPECT_EQ(column(grid, 0), (QStringList{"c", "b", "d", "a"}));
}

TEST(FlexGrid, HeaderClicksSortAscendingDescendingAscendingWithTheirTags)
{
    FlexGrid grid(QStringLiteral("listResults"), 13);
    fillResults(grid, {{"pear", "1 x", ""}, {"Apple", "3 x", ""}, {"banana", "2 x", ""}});
    clickHeader(grid, 0);
    // The tag is the column, a dash and a number: 5 and 7 alternate for column 0, 9 and 10 for
    // column 3.
    EXPECT_EQ(grid.Tag(), QStringLiteral("0-5"));
    EXPECT_EQ(column(grid, 0), (QStringList{"Apple", "banana", "pear"}));
    EXPECT_FALSE(mainWindowGlobals().SortDescending);
    clickHeader(grid, 0);
    EXPECT_EQ(grid.Tag(), QStringLiteral("0-7"));
    EXPECT_EQ(column(grid, 0), (QStringList{"pear", "banana", "Apple"}));
    EXPECT_TRUE(mainWindowGlobals().SortDescending);
    clickHeader(grid, 0);
    EXPECT_EQ(grid.Tag(), QStringLiteral("0-5"));

    // Another column starts ascending again, although a further press on column 0 would have
    // sorted descending.
    clickHeader(grid, 3);
    EXPECT_EQ(grid.Tag(), QStringLiteral("3-9"));
    EXPECT_EQ(column(grid, 0), (QStringList{"pear", "banana", "Apple"}));
    clickHeader(grid, 3);
    EXPECT_EQ(grid.Tag(), QStringLiteral("3-10"));
    EXPECT_EQ(column(grid, 0), (QStringList{"Apple", "banana", "pear"}));
    // The sort picture stands on the sorted column's header only.
    EXPECT_TRUE(grid.model()->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());
    EXPECT_FALSE(grid.model()->headerData(3, Qt::Horizontal, Qt::DecorationRole).isNull());
}

TEST(FlexGrid, SortKindsByGrid)
{
    using GridConventions::GridSortKind;
    // Columns sorted on values give 9 whether the third argument is set or not, while text columns
    // give 5 without it and 6 with it. The answer is 0 for column 13, one past the last, and for
    // listDownloads.
    EXPECT_EQ(GridSortKind(QStringLiteral("listResults"), 3, false), 9);
    EXPECT_EQ(GridSortKind(QStringLiteral("listSavedAds"), 12, true), 9);
    EXPECT_EQ(GridSortKind(QStringLiteral("listDownloaded"), 11, true), 6);
    EXPECT_EQ(GridSortKind(QStringLiteral("listResults"), 13, false), 0);
    EXPECT_EQ(GridSortKind(QStringLiteral("listsrchhist"), 7, false), 9);
    EXPECT_EQ(GridSortKind(QStringLiteral("listsrchhist"), 1, false), 5);
    EXPECT_EQ(GridSortKind(QStringLiteral("listActiveAds"), 11, false), 9);
    EXPECT_EQ(GridSortKind(QStringLiteral("listInactiveAds"), 4, true), 6);
    EXPECT_EQ(GridSortKind(QStringLiteral("listDownloads"), 0, false), 0);
}

TEST(FlexGrid, CodeMovesAreSilentAndSelectGridRowTakesTheSelectionEnd)
{
    FlexGrid grid(QStringLiteral("listResults"), 13);
    for (int i = 0; i < 6; ++i)
        grid.AddItem({QString::number(i)});
    // The spy is created after the rows are added, so it counts only the moves below. Those select
    // rows 2 to 5 in code; SelectGridRow then collapses the range to its end, row 5, across
    // columns 0 to 12.
    QSignalSpy changes(&grid, &FlexGrid::SelChange);
    grid.setRow(2);
    grid.setRowSel(5);
    GridConventions::SelectGridRow(grid);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(grid.Row(), 5);
    EXPECT_EQ(grid.RowSel(), 5);
    EXPECT_EQ(grid.Col(), 0);
    EXPECT_EQ(grid.ColSel(), 12);
    const QItemSelection ranges = grid.selectionModel()->selection();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges.first().top(), 4);
    EXPECT_EQ(ranges.first().height(), 1);
    EXPECT_EQ(ranges.first().width(), 13);
}

TEST(FlexGrid, WidthsAreSavedAndRestoredOnlyWhenTheCountMatches)
{
    ScopedSettingsFolder settings;
    FlexGrid grid(QStringLiteral("listResults"), 13);
    GridConventions::SetListingGridWidths(grid);
    GridConventions::SaveGridWidths(grid, QStringLiteral("fg1"));
    FlexGrid reread(QStringLiteral("listResults"), 13);
    ASSERT_TRUE(GridConventions::LoadGridWidths(reread, QStringLiteral("fg1")));
    // 5000 twips are 333.33 pixels at 96 dpi, and 333 whole pixels would read back as 4995. The
    // exact 5000 shows that widths are kept in twips, not worked out from pixels.
    EXPECT_EQ(reread.ColWidth(1), 5000);
    EXPECT_EQ(reread.ColWidth(12), 1250);

    reread.setColWidth(0, 3000);
    GridConventions::SaveGridWidths(reread, QStringLiteral("fg1"));
    FlexGrid third(QStringLiteral("listResults"), 13);
    ASSERT_TRUE(GridConventions::LoadGridWidths(third, QStringLiteral("fg1")));
    EXPECT_EQ(third.ColWidth(0), 3000);

    // Thirteen widths are stored under fg1, so a grid of 12 columns refuses them. Under fg9
    // nothing was saved, which gives false as well.
    FlexGrid shorter(QStringLiteral("listsrchhist"), 12);
    EXPECT_FALSE(GridConventions::LoadGridWidths(shorter, QStringLiteral("fg1")));
    EXPECT_FALSE(GridConventions::LoadGridWidths(shorter, QStringLiteral("fg9")));
}

TEST(FlexGrid, AGridsOwnComparisonOrdersTheCustomKindAndValuesBreakItsTies)
{
    FlexGrid grid(QStringLiteral("listActiveAds"), 12);
    GridConventions::SetCustomValueReaders(grid);
    const QStringList titles{"b", "a", "c", "d"};
    const QStringList prices{"5.00 x", "5.00 x", "1.00 x", "9.00 x"};
    for (int i = 0; i < titles.size(); ++i) {
        QStringList cells(12);
        cells[0] = titles.at(i);
        cells[5] = prices.at(i);
        grid.AddItem(cells);
        grid.setRowData(grid.Rows() - 1, i);
    }
    grid.RemoveItem(1);
    // The owner's comparison: titles "a" and "b" are equal to it, "c" last.
    grid.setCustomComparison([&grid](int row1, int row2) {
        // The two numbers are grid rows, read through TextMatrix while the sort is running, so
        // rows must not move before the comparisons are done.
        auto rank = [&grid](int row) {
            return grid.TextMatrix(row, 0) == QLatin1String("c") ? 1 : 0;
        };
        // The sign orders the rows: negative puts row1 first, zero hands the pair on to the cell
        // values.
        return rank(row1) - rank(row2);
    });
    grid.setCol(5);
    grid.Sort(FlexGrid::SortCustom, false);
    // Row "c" is last although 1.00 is the lowest price. The others tie, so prices decide: "b" and
    // "a" at 5.00 keep the order in which they were added, then comes "d" at 9.00.
    EXPECT_EQ(column(grid, 0), (QStringList{"b", "a", "d", "c"}));
    EXPECT_EQ(grid.RowData(4), 2);
    EXPECT_EQ(grid.TextMatrix(4, 5), QStringLiteral("1.00 x"));
}

TEST(FlexGrid, OneHeaderPressSortsOnceHoweverManyHandlersSortOnIt)
{
    FlexGrid grid(QStringLiteral("listResults"), 13);
    fillResults(grid, {{"b", "1 x", ""}, {"a", "2 x", ""}});
    clickHeader(grid, 0);
    GridConventions::SortGridByHeader(grid); // a second handler of the same press
    // Had the second call sorted too, the tag would be 0-7 and the rows "b", "a".
    EXPECT_EQ(grid.Tag(), QStringLiteral("0-5"));
    EXPECT_EQ(column(grid, 0), (QStringList{"a", "b"}));
}

TEST(FlexGrid, TheUsersClicksMoveTheCurrentRowAndSaySo)
{
    FlexGrid grid(QStringLiteral("listResults"), 13);
    for (int i = 0; i < 6; ++i)
        grid.AddItem({QString::number(i)});
    grid.resize(600, 300);
    grid.show();
    QSignalSpy changes(&grid, &FlexGrid::SelChange);
    QSignalSpy clicks(&grid, &FlexGrid::Click);
    const QRect third = grid.visualRect(grid.model()->index(2, 1));
    // visualRect gives viewport coordinates, so the click is sent to the viewport and not to the
    // grid itself.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.RowSel(), 3);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_EQ(grid.MouseRow(), 3);
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(clicks.count(), 1);
    const QRect fifth = grid.visualRect(grid.model()->index(4, 1));
    // Shift keeps row 3 as the anchor and moves only the selection's end to 5.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, fifth.center());
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.RowSel(), 5);
    GridConventions::SelectGridRow(grid);
    EXPECT_EQ(grid.Row(), 5);
    EXPECT_EQ(grid.selectionModel()->selection().size(), 1);
}

TEST(FlexGrid, TheMenuKeyPressesTheRightButtonAndReturnDoubleClicksOnTheCurrentCell)
{
    // Each key gives one right press, one double click or nothing. F10 needs Shift, Enter from the
    // keypad works like Return, and Alt turns Return off.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int rightPresses;
        int doubleClicks;
    } cases[] = {
        {Qt::Key_Menu, Qt::NoModifier, 1, 0},    {Qt::Key_F10, Qt::ShiftModifier, 1, 0},
        {Qt::Key_Return, Qt::NoModifier, 0, 1},  {Qt::Key_Enter, Qt::KeypadModifier, 0, 1},
        {Qt::Key_Space, Qt::NoModifier, 0, 0},   {Qt::Key_F10, Qt::NoModifier, 0, 0},
        {Qt::Key_Return, Qt::AltModifier, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        FlexGrid grid(QStringLiteral("listDownloaded"), 13);
        for (int i = 0; i < 60; ++i)
            grid.AddItem({QString::number(i), QStringLiteral("desc")});
        grid.resize(600, 200);
        grid.show();
        // Rows 40 to 41 selected, far below what the grid shows; the mouse rests on row 1.
        grid.setRow(40);
        grid.setCol(1);
        grid.setRowSel(41);
        grid.scrollToTop();
        // A handler that took the real mouse position would report row 1 rather than 40.
        QTest::mouseMove(grid.viewport(), grid.visualRect(grid.model()->index(0, 0)).center());
        int rightPresses = 0;
        QObject::connect(&grid, &FlexGrid::MouseDown, [&](Qt::MouseButton button) {
            rightPresses += button == Qt::RightButton;
        });
        QSignalSpy doubleClicks(&grid, &FlexGrid::DblClick);

        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        // sendEvent delivers at once, so the counts and the accepted flag can be read right after
        // it.
        QApplication::sendEvent(&grid, &press);
        EXPECT_EQ(rightPresses, c.rightPresses);
        EXPECT_EQ(doubleClicks.count(), c.doubleClicks);
        if (c.rightPresses + c.doubleClicks == 0)
            continue;
        // The press aimed at the current cell, brought into view, left the selection as it
        // was and went no further.
        EXPECT_EQ(std::pair(grid.Row(), grid.RowSel()), std::pair(40, 41));
        EXPECT_TRUE(press.isAccepted());
        EXPECT_EQ(std::pair(grid.MouseRow(), grid.MouseCol()), std::pair(40, 1));
        const QRect cell = grid.visualRect(grid.model()->index(39, 1));
        EXPECT_TRUE(grid.viewport()->rect().intersects(cell));
        // Only a right press has a menu position to check. MenuPos is in screen coordinates, so it
        // is mapped to the viewport, whose coordinates the cell uses.
        if (c.rightPresses) {
            EXPECT_TRUE(cell.contains(grid.viewport()->mapFromGlobal(grid.MenuPos())));
        }
    }
}

TEST(FlexGrid, DefaultWidthsGrowToTheirHeadersAndStoredWidthsStillWin)
{
    ScopedSettingsFolder settings;
    // A font larger than the designs': "    Category 1" needs more than its 1250 twips.
    FlexGrid grid(QStringLiteral("listResults"), 13);
    QFont large = grid.font();
    large.setPointSize(20);
    grid.setFont(large);
    // The header gets the font too, since the columns have to hold its texts. Fonts and header
    // texts are in place before SetListingGridWidths is called, so that it can measure them.
    grid.horizontalHeader()->setFont(large);
    GridConventions::SetListingGridHeaders(grid);
    GridConventions::SetListingGridWidths(grid);
    for (int col = 0; col < 13; ++col) {
        SCOPED_TRACE(col);
        EXPECT_GE(TwipsToPixelsX(grid.ColWidth(col)),
                  grid.horizontalHeader()->sectionSizeHint(col));
    }
    EXPECT_GT(grid.ColWidth(4), 1250);
    EXPECT_EQ(grid.ColWidth(1), 5000); // "    Description" fits its 5000 twips

    // Widths the user stored, narrower than the headers need, are the ones shown.
    Reg::SaveTextSetting(QStringLiteral("fg1"),
                         QStringLiteral("900;5000;900;900;900;900;900;900;900;900;900;900;900"));
    FlexGrid stored(QStringLiteral("listResults"), 13);
    stored.setFont(large);
    GridConventions::SetListingGridHeaders(stored);
    // The stored text lists 13 widths in twips, parted by semicolons, one for each column; with
    // another count they would be refused.
    ASSERT_TRUE(GridConventions::LoadGridWidths(stored, QStringLiteral("fg1")));
    EXPECT_EQ(stored.ColWidth(4), 900);
}

TEST(FlexGrid, TheOwnAdsDateColumnTakesItsDatesAndRowsTheirFontsLine)
{
    FlexGrid grid(QStringLiteral("listActiveAds"), 12);
    GridConventions::SetOwnGridHeaders(grid);
    GridConventions::SetOwnGridWidths(grid);
    const QString date = GridValues::DateText(QDateTime(QDate(2026, 11, 28), QTime(23, 58, 58)));
    EXPECT_GT(TwipsToPixelsX(grid.ColWidth(11)), grid.fontMetrics().horizontalAdvance(date));

    QWidget parent;
    QFont large = parent.font();
    large.setPointSize(24);
    parent.setFont(large);
    // A child widget takes its font from its parent, so the grid meets the 24-point font on
    // construction and has to size its default row to it.
    FlexGrid tall(QStringLiteral("listActiveAds"), 12, &parent);
    EXPECT_GE(tall.verticalHeader()->defaultSectionSize(), QFontMetrics(large).height());
}
