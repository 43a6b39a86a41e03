/*
 * Checks how search hits become rows of a results grid and how a row finds its contact again. A
 * hit goes in through AddSearchResultRow and its contact through AddResultContact, in the same
 * order; ContactOfRow later joins the two by the number kept in the row's RowData. The contacts
 * live outside the grid, so the fixture resets the main window's globals after each test. Further
 * tests cover grids filled by AppendResultRow, the move of an ad by SaveAdRow, and the path from
 * the server link into the main window's own grid.
 */
#include "mainwindow/ResultRows.h"

#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridConventions.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainWindowGlobals.h"
#include "server/ServerNeighbours.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

OwnListing hit(const QString& title, double price, bool negotiable = false)
{
    OwnListing listing;
    listing.Title = title;
    listing.Description = QStringLiteral("desc of ") + title;
    listing.UserName = QStringLiteral("seller");
    listing.Price = price;
    listing.Unit = QStringLiteral("each");
    listing.Negotiable = negotiable;
    listing.Date = QDateTime(QDate(2026, 5, 4), QTime());
    return listing;
}

// Only the title varies, so comparing it with a row's first cell shows whether the row found its
// own contact.
ResultContact contact(const QString& title)
{
    return {QStringLiteral("seller"), title, QStringLiteral("10.0.0.1"), QStringLiteral("12000")};
}

std::unique_ptr<FlexGrid> resultsGrid(const char* name = "listResults")
{
    auto grid = std::make_unique<FlexGrid>(QString::fromLatin1(name), 13);
    GridConventions::SetListingGridHeaders(*grid);
    GridConventions::SetCustomValueReaders(*grid);
    return grid;
}

class ResultRowsTest : public ::testing::Test
{
protected:
    void TearDown() override { resetMainWindowGlobals(); }
};

} // namespace

TEST_F(ResultRowsTest, HitsReplaceTheBlankRowAndKeepTheirContactsThroughASort)
{
    FlexGrid grid(QStringLiteral("listResults"), 13);
    GridConventions::SetListingGridHeaders(grid);
    const QStringList titles{"zebra", "apple", "mango", "kiwi", "fig"};
    for (const QString& title : titles) {
        // Only "apple" is negotiable, so column 11 can be checked for Y in row 2 and for N in row
        // 1.
        ResultRows::AddSearchResultRow(grid, hit(title, 10, title == QLatin1String("apple")));
        ResultRows::AddResultContact(contact(title));
    }
    // The first hit fills the blank row under the header, so five hits give 1 + 5 = 6 rows and not
    // 7.
    EXPECT_EQ(grid.Rows(), 6);
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("    zebra"));
    // The number counts from 0 while data rows count from 1: row 1 holds 0 and row 5 holds 4.
    EXPECT_EQ(grid.RowData(1), 0);
    EXPECT_EQ(grid.RowData(5), 4);
    EXPECT_EQ(grid.TextMatrix(2, 11), QStringLiteral("Y"));
    EXPECT_EQ(grid.TextMatrix(1, 11), QStringLiteral("N"));
    EXPECT_EQ(grid.TextMatrix(1, 3), QStringLiteral("10.00 each"));

    grid.setCol(0);
    // The sort moves a row together with its number, while the contacts stay in order of arrival.
    // "apple" comes first but still carries 1, the place of its contact.
    grid.Sort(FlexGrid::SortStringNoCaseAscending);
    for (int row = 1; row < grid.Rows(); ++row) {
        const auto found = ResultRows::ContactOfRow(grid, row);
        ASSERT_TRUE(found);
        EXPECT_EQ(QStringLiteral("    ") + found->Title, grid.TextMatrix(row, 0));
    }
    // Rows and lookups that name no contact give none.
    EXPECT_FALSE(ResultRows::ContactOfRow(grid, 0));
    // Six rows are numbered 0 to 5, so 6 is one past the end.
    EXPECT_FALSE(ResultRows::ContactOfRow(grid, 6));
    // With five contacts the valid numbers are 0 to 4; the lookup has to check the range before it
    // uses the number.
    grid.setRowData(1, 99);
    EXPECT_FALSE(ResultRows::ContactOfRow(grid, 1));

    // Grid and contacts are cleared as a pair so that their numbering starts again together: the
    // next hit is row 1 with number 0.
    GridConventions::ClearGrid(grid);
    ResultRows::ClearResultContacts();
    EXPECT_FALSE(ResultRows::ContactOfRow(grid, 1));
    ResultRows::AddSearchResultRow(grid, hit(QStringLiteral("again"), 1));
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.RowData(1), 0);
}

TEST_F(ResultRowsTest, ATabOrMarkUpInAHitStaysInItsCell)
{
    auto owner = resultsGrid();
    FlexGrid& grid = *owner;
    // If the row were handed over as one tab-separated text, "shift" would land in column 1 and
    // push the rest along. The description and seller in columns 1 and 2 show that nothing moved.
    ResultRows::AddSearchResultRow(grid, hit(QStringLiteral("<b>bold</b>\tshift"), 5));
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("    <b>bold</b>\tshift"));
    EXPECT_EQ(grid.TextMatrix(1, 1), QStringLiteral("desc of <b>bold</b>\tshift"));
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("seller"));
}

TEST_F(ResultRowsTest, AppendResultRowSkipsBlankTitlesAndKeepsTheTitleAsItIs)
{
    auto owner = resultsGrid("listDownloaded");
    FlexGrid& grid = *owner;
    // RowOfHit supplies the other cells; the title is set by hand because AppendResultRow stores
    // it without adding the four-space indent that AddSearchResultRow gives.
    ResultRow row = ResultRows::RowOfHit(hit(QStringLiteral("bike"), 3));
    row.Title = QStringLiteral("   ");
    ResultRows::AppendResultRow(grid, row);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_TRUE(grid.TextMatrix(1, 0).isEmpty());
    row.Title = QStringLiteral("bike");
    row.Negotiable = QStringLiteral("True");
    ResultRows::AppendResultRow(grid, row);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("bike"));
    // The flag is copied as text too: "True" does not become Y.
    EXPECT_EQ(grid.TextMatrix(1, 11), QStringLiteral("True"));
    // Appended text still sorts by value.
    EXPECT_EQ(grid.CellValue(1, 3), std::optional<double>(3.0));
}

TEST_F(ResultRowsTest, SaveAdRowReplacesTheSameAdAndEmptiesTheSource)
{
    auto downloadedOwner = resultsGrid("listDownloaded");
    auto savedOwner = resultsGrid("listSavedAds");
    FlexGrid& downloaded = *downloadedOwner;
    FlexGrid& saved = *savedOwner;
    for (const char* title : {"old", "bike", "lamp"}) {
        ResultRow row = ResultRows::RowOfHit(hit(QString::fromLatin1(title), 1));
        row.Title = QString::fromLatin1(title);
        ResultRows::AppendResultRow(saved, row);
    }
    // The second "bike" costs 2 instead of 1, so the price tells which of the two ads was kept.
    ResultRow again = ResultRows::RowOfHit(hit(QStringLiteral("bike"), 2));
    again.Title = QStringLiteral("bike");
    ResultRows::AppendResultRow(downloaded, again);

    ResultRows::SaveAdRow(downloaded, saved, 1);
    QStringList titles;
    for (int row = 1; row < saved.Rows(); ++row)
        titles.append(saved.TextMatrix(row, 0));
    // The earlier "bike" is taken out and the new one goes to the end, so the order is not the
    // original old, bike, lamp.
    EXPECT_EQ(titles, (QStringList{"old", "lamp", "bike"}));
    EXPECT_EQ(saved.TextMatrix(3, 3), QStringLiteral("2.00 each"));
    // Moving out the last ad leaves one blank row under the header, the same shape as a grid that
    // was never filled.
    EXPECT_EQ(downloaded.Rows(), 2);
    EXPECT_TRUE(downloaded.TextMatrix(1, 0).isEmpty());
    EXPECT_EQ(downloaded.TextMatrix(0, 0), QStringLiteral("    Title"));
}

TEST_F(ResultRowsTest, TheMainWindowShowsTheServerLinksHitsInItsResults)
{
    MainForm form;
    ServerNeighbours& neighbours = serverNeighbours();
    neighbours.ClearSearchResults();
    neighbours.AddSearchResultRow(hit(QStringLiteral("radio"), 7));
    neighbours.AddResultContact(contact(QStringLiteral("radio")));
    // The test never hands the grid to the neighbours, so building the form has to connect them.
    // That is why the form is made first.
    EXPECT_EQ(form.listResults->TextMatrix(1, 0), QStringLiteral("    radio"));
    ASSERT_TRUE(ResultRows::ContactOfRow(*form.listResults, 1));
    neighbours.ClearSearchResults();
    EXPECT_EQ(ResultRows::ResultContactCount(), 0);
    // A cleared title cell holds a single space, not an empty text.
    EXPECT_EQ(form.listResults->TextMatrix(1, 0), QStringLiteral(" "));
}
