// The saved ads' load into their grid, as the start runs it, for 8,000 to 32,000 saved ads of
// 100 sellers with their folders: the time and the heap per saved ad, and how much the time
// per saved ad grows from 8,000 to 32,000 (the goal, in bench/goals.sh: it does not).

#include "bench_support.h"
#include "foundation/GuardedPath.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridConventions.h"
#include "mainwindow/TransferServices.h"
#include "search/AdCommands.h"
#include "search/SavedAdsFile.h"

#include <algorithm>
#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

namespace {

// Ads go round the sellers by n % 100, so 8,000 ads give each seller 80 folders and 32,000 give
// 320.
constexpr int kSellers = 100;

void makeFolder(int count)
{
    const QString saved = GuardedPath::rootPath(GuardedPath::Root::Saved);
    // Clears the folders of the previous, smaller count, so that only this count's remain on disk.
    QDir(saved).removeRecursively();
    QByteArray file;
    for (int n = 0; n < count; ++n) {
        ResultRow ad;
        // Five digits hold the highest number, 31999, so titles have one length at every count and
        // the heap per ad stays comparable.
        ad.Title = QStringLiteral("Saved ad %1").arg(n, 5, 10, QLatin1Char('0'));
        ad.Description = QStringLiteral("A saved ad's description ").repeated(3);
        ad.User = QStringLiteral("seller%1").arg(n % kSellers);
        ad.Price = QStringLiteral("1234.50 each");
        ad.Category1 = QStringLiteral("Category one");
        ad.Category2 = QStringLiteral("Category two");
        ad.Category3 = QStringLiteral("Category three");
        ad.SellerType = QStringLiteral("Private");
        ad.City = QStringLiteral("City");
        ad.State = QStringLiteral("State");
        ad.Country = QStringLiteral("Country");
        ad.Negotiable = QStringLiteral("True");
        ad.Date = QStringLiteral("2026-12-01");
        file += SavedAdsFile::EncodeLine(ad);
        // mkpath also makes the missing parents, the seller's folder and the saved root removed
        // above. Ad 107 lands in seller7/Saved ad 00107.
        QDir().mkpath(saved + QLatin1Char('/') + ad.User + QLatin1Char('/') + ad.Title);
    }
    BenchSupport::writeFile(AdCommands::SavedAdsFilePath(), file);
}

} // namespace

int main(int argc, char** argv)
{
    BenchSupport::ProgramFolderOfItsOwn folder;
    QApplication app(argc, argv);
    std::printf("%-9s %10s %12s\n", "saved ads", "load ms", "heap B/ad");
    double first = 0, worst = 0;
    for (const int count : {8000, 16000, 32000}) {
        makeFolder(count);
        // The grid lives for one pass only, so its rows are freed before the next count takes its
        // starting heap figure.
        FlexGrid grid(QStringLiteral("listSavedAds"), 13);
        GridConventions::SetListingGridHeaders(grid);
        GridConventions::SetCustomValueReaders(grid);
        // Read after the headers and value readers are set, which leaves their memory out of the
        // figure per ad.
        const size_t before = BenchSupport::heapInUse();
        QElapsedTimer timer;
        timer.start();
        AdCommands::LoadSavedAds(grid);
        // The time is taken before heapInUse runs again, because trimming the heap would otherwise
        // count as loading.
        const double loadMs = timer.nsecsElapsed() / 1e6;
        // Rows() counts one row that is not an ad, so 8,001 rows mean 8,000 ads loaded.
        const int rows = grid.Rows() - 1;
        std::printf("%-9d %10.0f %12.0f\n", rows, loadMs,
                    double(BenchSupport::heapInUse() - before) / rows);
        if (rows != count)
            std::printf("(%d of %d saved ads loaded)\n", rows, count);
        // The first pass sets the base and later ones are ratios to it. If 8,000 ads take 80 ms,
        // that is 0.01 ms each; 32,000 in 400 ms is 0.0125 ms each, a ratio of 1.25.
        if (first == 0)
            first = loadMs / count;
        else
            worst = std::max(worst, loadMs / count / first);
    }
    std::printf("time per saved ad at 16,000 and 32,000 against 8,000: at most %.2fx\n", worst);
    return 0;
}
