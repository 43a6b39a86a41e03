// The price and date sorts of the results-type grids: a row's values come from its record,
// and sort exactly as the cell's text reads (equal texts are equal, a cell that reads as no
// value comes before every value); rows added and removed between sorts keep their contacts.

#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridConventions.h"
#include "mainwindow/GridValues.h"
#include "mainwindow/MainWindowGlobals.h"
#include "mainwindow/ResultRows.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <QHeaderView>
#include <QRandomGenerator>

namespace {

OwnListing hit(const QString& title, double price, const QDateTime& date = QDateTime())
{
    OwnListing listing;
    listing.Title = title;
    listing.UserName = QStringLiteral("seller");
    listing.Price = price;
    listing.Unit = QStringLiteral("each");
    listing.Date = date;
    return listing;
}

QDateTime at(int year, int month, int day, QTime time = QTime(0, 0))
{
    return QDateTime(QDate(year, month, day), time);
}

class GridSortTest : public ::testing::Test
{
protected:
    GridSortTest()
    {
        GridConventions::SetListingGridHeaders(grid);
        GridConventions::SetCustomValueReaders(grid);
    }
    void TearDown() override { resetMainWindowGlobals(); }

    void addHits(const QList<OwnListing>& hits)
    {
        for (const OwnListing& listing : hits) {
            ResultRows::AddSearchResultRow(grid, listing);
            ResultRows::AddResultContact(
                {listing.UserName, listing.Title, QStringLiteral("10.0.0.1"), QStringLiteral("1")});
        }
    }
    void clickHeader(int col)
    {
        emit grid.horizontalHeader()->sectionPressed(col);
        GridConventions::SortGridByHeader(grid);
    }
    QStringList titles() const
    {
        QStringList shown;
        for (int row = 1; row < grid.Rows(); ++row)
            shown.append(grid.TextMatrix(row, 0).trimmed());
        return shown;
    }

    FlexGrid grid{QStringLiteral("listResults"), 13};
};

} // namespace

TEST(GridValues, AValueFromARecordIsWhatItsCellsTextReads)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Halves that are exact and halves that only look so; signs; sizes past cents' reach.
    QList<double> prices{0,
                         0.125,
                         0.375,
                         0.625,
                         2.5,
                         1.005,
                         1.015,
                         2.675,
                         -0.125,
                         -0.001,
                         0.005,
                         -0.005,
                         0.015,
                         -0.015,
                         0.045,
                         -0.045,
                         10.004,
                         9.995,
                         1e15 + 0.125,
                         99999999.995,
                         1e300,
                         -1e300,
                         nan,
                         infinity,
                         -infinity,
                         5e-324,
                         4503599627370495.5 / 100};
    QRandomGenerator random(20261219);
    for (int i = 0; i < 20000; ++i) {
        prices.append(random.bounded(100000000) / 1000.0);
        prices.append(-random.bounded(100000000) / 1000.0);
        prices.append(random.generateDouble() * 1e8);
    }
    for (double price : prices) {
        SCOPED_TRACE(QString::number(price, 'g', 17).toStdString());
        EXPECT_EQ(GridValues::PriceSortValue(price),
                  GridValues::PriceValue(GridValues::PriceText(price, QStringLiteral("each"))));
    }

    const QList<QDateTime> dates{at(2026, 3, 1),
                                 at(2026, 3, 1, QTime(23, 59, 59)),
                                 at(1999, 12, 31, QTime(12, 0)),
                                 at(1, 1, 1),
                                 at(9999, 12, 31),
                                 QDateTime()};
    for (const QDateTime& date : dates) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(GridValues::DaySortValue(date),
                  GridValues::DateValue(GridValues::DateText(date)));
    }
}

TEST_F(GridSortTest, PricesThatReadTheSameSortAsEqualsAndKeepTheirOrderEitherWay)
{
    // Three prices shown as "10.00 each": equal to the sort, whatever their hidden digits.
    addHits({hit("a", 10.004), hit("b", 9.5), hit("c", 10.001), hit("d", 10), hit("e", 100)});
    clickHeader(3);
    EXPECT_EQ(titles(), (QStringList{"b", "a", "c", "d", "e"}));
    clickHeader(3);
    EXPECT_EQ(titles(), (QStringList{"e", "a", "c", "d", "b"}));
}

TEST_F(GridSortTest, CellsWithoutAValueComeBeforeEveryValueAndTextRowsSortAsRecordRowsDo)
{
    FlexGrid downloaded(QStringLiteral("listDownloaded"), 13);
    GridConventions::SetListingGridHeaders(downloaded);
    GridConventions::SetCustomValueReaders(downloaded);
    // Finished downloads arrive as texts; hits as records of the same listings.
    const QList<std::tuple<QString, QString, QDateTime>> rows{
        {"later", "12.00 each", at(2026, 3, 1, QTime(8, 0))},
        {"none", "", at(2026, 3, 1)},
        {"call", "call me", QDateTime()},
        {"cheap", "5.00 each", at(2025, 12, 31, QTime(23, 59))},
        {"cheap kg", "5.00 kg", at(2026, 3, 1, QTime(20, 0))},
    };
    for (const auto& [title, price, date] : rows) {
        ResultRow row;
        row.Title = title;
        row.Price = price;
        row.Date = GridValues::DateText(date);
        ResultRows::AppendResultRow(downloaded, row);
        const double number = GridValues::PriceValue(price).value_or(std::nan(""));
        addHits({hit(title, number, date)});
    }
    downloaded.setCol(3);
    downloaded.Sort(FlexGrid::SortCustom, false);
    grid.setCol(3);
    grid.Sort(FlexGrid::SortCustom, false);
    QStringList byPrice;
    for (int row = 1; row < downloaded.Rows(); ++row)
        byPrice.append(downloaded.TextMatrix(row, 0));
    EXPECT_EQ(byPrice, (QStringList{"none", "call", "cheap", "cheap kg", "later"}));
    EXPECT_EQ(titles(), byPrice);
    downloaded.Sort(FlexGrid::SortCustom, true);
    byPrice.clear();
    for (int row = 1; row < downloaded.Rows(); ++row)
        byPrice.append(downloaded.TextMatrix(row, 0));
    EXPECT_EQ(byPrice, (QStringList{"later", "cheap", "cheap kg", "none", "call"}));

    // By day, the time of day ignored: the three of 1 March are equal.
    grid.setCol(12);
    grid.Sort(FlexGrid::SortCustom, false);
    EXPECT_EQ(titles(), (QStringList{"call", "cheap", "none", "cheap kg", "later"}));
    // Each text row has the values of its listing's record row.
    for (int row = 1; row < downloaded.Rows(); ++row) {
        SCOPED_TRACE(downloaded.TextMatrix(row, 0).toStdString());
        const int same = int(titles().indexOf(downloaded.TextMatrix(row, 0))) + 1;
        ASSERT_GE(same, 1);
        EXPECT_EQ(downloaded.CellValue(row, 12), grid.CellValue(same, 12));
        EXPECT_EQ(downloaded.CellValue(row, 3), grid.CellValue(same, 3));
    }
}

TEST_F(GridSortTest, RowsAddedAndRemovedBetweenSortsKeepTheirContactsAndTheirPlaces)
{
    addHits({hit("pear", 3), hit("fig", 1), hit("plum", 4), hit("kiwi", 2)});
    clickHeader(3);
    EXPECT_EQ(titles(), (QStringList{"fig", "kiwi", "pear", "plum"}));
    // A hit that arrives now stands at the end until the next sort; a row removed takes its
    // contact's pairing with it and leaves the others'.
    addHits({hit("date", 0.5)});
    EXPECT_EQ(titles().last(), "date");
    ResultRows::RemoveResultRow(grid, 2);
    EXPECT_EQ(titles(), (QStringList{"fig", "pear", "plum", "date"}));
    clickHeader(3);
    EXPECT_EQ(titles(), (QStringList{"plum", "pear", "fig", "date"}));
    clickHeader(0);
    EXPECT_EQ(titles(), (QStringList{"date", "fig", "pear", "plum"}));
    for (int row = 1; row < grid.Rows(); ++row) {
        SCOPED_TRACE(row);
        const auto contact = ResultRows::ContactOfRow(grid, row);
        ASSERT_TRUE(contact);
        EXPECT_EQ(contact->Title, grid.TextMatrix(row, 0).trimmed());
    }
    // Rows inserted before a row and removed in one go.
    grid.AddItem({QStringLiteral("    first")}, 1);
    EXPECT_EQ(grid.TextMatrix(1, 0), "    first");
    grid.RemoveItems(2, 3);
    EXPECT_EQ(titles(), (QStringList{"first", "plum"}));
    grid.RemoveItems(1, 10); // the last data row stays
    EXPECT_EQ(titles(), (QStringList{"plum"}));
}
