// Where a download's files go: names the file system cannot hold are never fetched, and a
// folder that cannot be made ends the download at once.

#include "foundation/GuardedPath.h"
#include "foundation/ShowStatus.h"
#include "TransferBusFixture.h"

namespace {

TEST_F(TransferBusTest, NamesLongerThanOneFolderEntryAreNeverFetched)
{
    const QString tooLong(256, QLatin1Char('x'));
    buyer->DownloadListing(contact(tooLong), false, hit(tooLong), -1);
    buyer->DownloadListing(contact(QStringLiteral("Red bike"), tooLong), false,
                           hit(QStringLiteral("Red bike")), -1);
    EXPECT_EQ(buyer->DownloadTable().Count(), 0);
    EXPECT_TRUE(buyerDownloads.TextMatrix(1, ColUser).isEmpty());
}

TEST_F(TransferBusTest, FolderThatCannotBeMadeEndsTheDownloadAtOnce)
{
    // A file where the seller's folder belongs: no folder can be made below it.
    const QString root = GuardedPath::rootPath(GuardedPath::Root::Download);
    ASSERT_TRUE(QDir().mkpath(root));
    QFile blocker(root + QStringLiteral("/sam"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    seller->RestartListener();
    buyer->DownloadListing(contact(QStringLiteral("Red bike")), false,
                           hit(QStringLiteral("Red bike")), -1);
    ASSERT_EQ(buyer->DownloadTable().Count(), 1);
    EXPECT_TRUE(buyer->DownloadTable().At(0).Finished);
    EXPECT_EQ(buyerDownloads.TextMatrix(1, ColProgress), QStringLiteral("Cancelled."));
    EXPECT_EQ(StatusPanelText(1),
              QStringLiteral("Download cancelled: its folder could not be made. User: sam "
                             "Listing: Red bike"));
    EXPECT_EQ(buyer->CountActiveTransfers(), 0);
}

} // namespace
