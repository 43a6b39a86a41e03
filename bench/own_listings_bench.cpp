// The own listings' load and the Sell grids' fill, as every activation of the main window
// runs them, for 10,000 to 40,000 listings at their fields' limits with their ad folders:
// the time of each step and the heap each takes, and how much the time per listing grows
// from 10,000 to 40,000 (the goal, in bench/goals.sh: it does not).

#include "ads/OwnListingsStore.h"
#include "ads/SellGrids.h"
#include "bench_support.h"
#include "foundation/GuardedPath.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridConventions.h"
#include "platform/ProgramFolder.h"

#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

namespace {

// A text of exactly `width` characters (the field's limit).
QString text(const QString& start, int width)
{
    return (start + QString(width, QLatin1Char('x'))).left(width);
}

void makeFolder(int count)
{
    const QString ads = GuardedPath::rootPath(GuardedPath::Root::OwnAds);
    QDir(ads).removeRecursively();
    QDir().mkpath(ads);
    QByteArray file;
    for (int n = 1; n <= count; ++n) {
        OwnListing l;
        l.Title = text(QStringLiteral("Listing %1 ").arg(n, 5, 10, QLatin1Char('0')), 20);
        l.Description = text(QStringLiteral("Description of listing %1 ").arg(n), 99);
        l.Category1 = text(QStringLiteral("Category one"), 30);
        l.Category2 = text(QStringLiteral("Category two"), 30);
        l.Category3 = text(QStringLiteral("Category three"), 30);
        l.City = text(QStringLiteral("City"), 29);
        l.State = text(QStringLiteral("State"), 30);
        l.Country = text(QStringLiteral("Country"), 30);
        l.SellerType = QStringLiteral("Private");
        l.Unit = text(QStringLiteral("Unit"), 20);
        l.Price = 99999999.99;
        l.Negotiable = true;
        l.Active = n % 4 == 0;
        l.Date = QDateTime(QDate(2026, 12, 1), QTime(10, 20, 30));
        file += ListingLine(l);
        QDir().mkpath(ads + QLatin1Char('/') + l.Title);
    }
    BenchSupport::writeFile(ProgramFolder::file(QStringLiteral("listings.dat")), file);
}

} // namespace

int main(int argc, char** argv)
{
    BenchSupport::ProgramFolderOfItsOwn folder;
    QApplication app(argc, argv);
    std::printf("%-9s %10s %10s %12s %12s\n", "listings", "load ms", "fill ms", "table B/ad",
                "grid B/row");
    double firstLoad = 0, firstFill = 0, worst = 0;
    for (const int count : {10000, 20000, 40000}) {
        makeFolder(count);
        ResetOwnListingsStore();
        FlexGrid active(QStringLiteral("listActiveAds"), 12);
        FlexGrid inactive(QStringLiteral("listInactiveAds"), 12);
        GridConventions::SetOwnGridHeaders(active);
        GridConventions::SetOwnGridHeaders(inactive);
        const size_t before = BenchSupport::heapInUse();
        QElapsedTimer timer;
        timer.start();
        LoadOwnListings();
        const double loadMs = timer.nsecsElapsed() / 1e6;
        const size_t loaded = BenchSupport::heapInUse();
        timer.restart();
        SellGrids::FillGridRows(active, inactive);
        const double fillMs = timer.nsecsElapsed() / 1e6;
        const size_t filled = BenchSupport::heapInUse();
        const int rows = int(OwnListings().size());
        std::printf("%-9d %10.0f %10.0f %12.0f %12.0f\n", rows, loadMs, fillMs,
                    double(loaded - before) / rows, double(filled - loaded) / rows);
        // Per listing loaded: past the row cap the folders outnumber the listings.
        if (count == 10000) {
            firstLoad = loadMs / rows;
            firstFill = fillMs / rows;
        } else {
            worst = std::max({worst, loadMs / rows / firstLoad, fillMs / rows / firstFill});
        }
    }
    std::printf("time per listing loaded at 20,000 and 40,000 folders against 10,000: at most "
                "%.2fx\n",
                worst);
    return 0;
}
