// The results grid with 10,000 hits, sorted by price, by date and by title through the
// header-click sort, next to a plain QTableWidget sorting the same texts. The goal is in
// bench/goals.sh.

#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridConventions.h"
#include "mainwindow/GridValues.h"
#include "mainwindow/ResultRows.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QTableWidget>

namespace {

// Each timed sort works on this many rows. Every repeat rebuilds both tables, so raising either
// constant lengthens the untimed building as well.
constexpr int kRows = 10000;
constexpr int kRepeats = 5;

QList<OwnListing> makeHits()
{
    // The fixed seed gives every run the same hits, so figures from two runs compare. The draws
    // come from one sequence: adding, removing or moving a bounded() call changes all the values
    // after it.
    QRandomGenerator random(20261217);
    QList<OwnListing> hits;
    for (int i = 0; i < kRows; ++i) {
        OwnListing hit;
        // The row number at the end keeps each title unique even when the random part repeats.
        hit.Title = QStringLiteral("Item %1 %2").arg(random.bounded(100000)).arg(i);
        hit.Description = QStringLiteral("A description of listing %1").arg(i);
        hit.UserName = QStringLiteral("seller%1").arg(random.bounded(500));
        // Whole cents divided by 100: a draw of 123456 becomes 1234.56, and the range is 0.00 to
        // 9999.99.
        hit.Price = random.bounded(1000000) / 100.0;
        hit.Unit = QStringLiteral("each");
        hit.Category1 = QStringLiteral("Vehicles");
        hit.SellerType = QStringLiteral("Private");
        hit.City = QStringLiteral("Ottawa");
        hit.Country = QStringLiteral("Canada");
        hit.Negotiable = random.bounded(2) == 1;
        // 10,000 rows share at most 2,500 days, so the date sort meets many equal keys. The null
        // QTime gives midnight.
        hit.Date = QDateTime(QDate(2020, 1, 1).addDays(random.bounded(2500)), QTime());
        hits.append(hit);
    }
    return hits;
}

std::unique_ptr<FlexGrid> makeGrid(const QList<OwnListing>& hits)
{
    auto grid = std::make_unique<FlexGrid>(QStringLiteral("listResults"), 13);
    GridConventions::SetListingGridHeaders(*grid);
    GridConventions::SetCustomValueReaders(*grid);
    for (const OwnListing& hit : hits)
        ResultRows::AddSearchResultRow(*grid, hit);
    return grid;
}

std::unique_ptr<QTableWidget> makePlain(const QList<OwnListing>& hits)
{
    auto table = std::make_unique<QTableWidget>(int(hits.size()), 13);
    for (int row = 0; row < hits.size(); ++row) {
        const QStringList cells = ResultRows::Cells(ResultRows::RowOfHit(hits.at(row)));
        // The table owns the items it is given. Sorting is off by default in a QTableWidget, so no
        // row moves while its cells are still being set.
        for (int col = 0; col < 13; ++col)
            table->setItem(row, col, new QTableWidgetItem(cells.at(col)));
    }
    return table;
}

// Takes a copy because sorting reorders it. Five values give index 2, the true middle; an even
// count would give the upper of the two middle ones, and the list must not be empty.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when QApplication is built, so it is set before that; a platform
    // chosen by the caller stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<OwnListing> hits = makeHits();

    QElapsedTimer fillTimer;
    fillTimer.start();
    makeGrid(hits);
    std::printf("fill %d rows: %.1f ms\n", kRows, fillTimer.nsecsElapsed() / 1e6);

    struct Column
    {
        const char* name;
        int column;
    };
    const Column columns[] = {{"price", 3}, {"date", 12}, {"title", 0}};
    for (const Column& column : columns) {
        QList<double> gridTimes;
        QList<double> plainTimes;
        for (int repeat = 0; repeat < kRepeats; ++repeat) {
            // A fresh grid for every repeat, since a second sort of the same one would start from
            // rows already in order.
            auto grid = makeGrid(hits);
            // Stands in for the mouse press on the header. SortGridByHeader takes no column, so
            // this is where the column is chosen; it happens before the clock starts.
            emit grid->horizontalHeader()->sectionPressed(column.column);
            QElapsedTimer timer;
            timer.start();
            GridConventions::SortGridByHeader(*grid);
            gridTimes.append(timer.nsecsElapsed() / 1e6);

            auto plain = makePlain(hits);
            timer.restart();
            plain->sortItems(column.column);
            plainTimes.append(timer.nsecsElapsed() / 1e6);
        }
        const double gridMs = median(gridTimes);
        const double plainMs = median(plainTimes);
        const double ratio = plainMs > 0 ? gridMs / plainMs : 0;
        std::printf("sort by %-5s: grid %7.2f ms, plain QTableWidget %7.2f ms, ratio %.2f\n",
                    column.name, gridMs, plainMs, ratio);
    }
    return 0;
}
