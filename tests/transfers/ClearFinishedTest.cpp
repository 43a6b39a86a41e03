#include "transfers/TransferManager.h"

#include <gtest/gtest.h>
#include <QDBusConnection>

namespace {

// The manager's table commands need no component: records are made by hand.
class ClearFinishedTest : public ::testing::Test
{
protected:
    // A row for each of `states` in both grids, with its record as the transfers leave it:
    // "run" (an object under its key), "local" (waiting for a free place: no object yet),
    // "remote" (greeted as busy by the seller: ended, to be tried again) and "done".
    void fill(const QStringList& states)
    {
        for (const QString& state : states) {
            for (int16_t direction : {kDownloadDirection, kUploadDirection}) {
                TransferGrid& grid = direction == kDownloadDirection ? downloads : uploads;
                TransferRecord record;
                record.Direction = direction;
                record.Row = TransferManager::AddConnectingRow(grid);
                grid.SetTextMatrix(record.Row, ColTitle, state);
                record.Key = state == QStringLiteral("run") ? QStringLiteral("k") : QString();
                record.Finished =
                    state == QStringLiteral("done") || state == QStringLiteral("remote");
                record.Queued =
                    state == QStringLiteral("local") || state == QStringLiteral("remote");
                (direction == kDownloadDirection ? manager.DownloadTable() : manager.UploadTable())
                    .Append(record);
            }
        }
    }

    QStringList titles(const TransferGrid& grid)
    {
        QStringList result;
        for (int row = 1; row < grid.Rows(); ++row)
            result << grid.TextMatrix(row, ColTitle);
        return result;
    }

    MemoryTransferGrid downloads;
    MemoryTransferGrid uploads;
    TransferManager manager{QDBusConnection(QString()), downloads, uploads};
};

TEST_F(ClearFinishedTest, KeepsRunningAndQueuedDownloadsAndRenumbers)
{
    fill({QStringLiteral("done"), QStringLiteral("run"), QStringLiteral("done"),
          QStringLiteral("local"), QStringLiteral("remote"), QStringLiteral("done")});
    manager.ClearFinishedDownloads();
    // Both kinds of waiting download stay, or they would never be tried again.
    EXPECT_EQ(titles(downloads), (QStringList{QStringLiteral("run"), QStringLiteral("local"),
                                              QStringLiteral("remote")}));
    ASSERT_EQ(manager.DownloadTable().Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(manager.DownloadTable().At(i).Row, i + 1);

    // Only a running upload stays: an upload never waits.
    manager.ClearFinishedUploads();
    EXPECT_EQ(titles(uploads), QStringList{QStringLiteral("run")});
    ASSERT_EQ(manager.UploadTable().Count(), 1);
    EXPECT_EQ(manager.UploadTable().At(0).Row, 1);
}

TEST_F(ClearFinishedTest, LastRowLeavesTheBlankRowAndEmptyGridsStay)
{
    manager.ClearFinishedDownloads();
    EXPECT_EQ(downloads.Rows(), 2);
    fill({QStringLiteral("done")});
    manager.ClearFinishedDownloads();
    EXPECT_EQ(downloads.Rows(), 2);
    EXPECT_TRUE(downloads.TextMatrix(1, ColUser).isEmpty());
    EXPECT_EQ(manager.DownloadTable().Count(), 0);
    // A new transfer takes the blank row again.
    EXPECT_EQ(TransferManager::AddConnectingRow(downloads), 1);
    EXPECT_EQ(TransferManager::AddConnectingRow(downloads), 2);
}

TEST_F(ClearFinishedTest, RowWithoutARecordGoesAloneAndLookupsMiss)
{
    fill({QStringLiteral("run"), QStringLiteral("done")});
    // The upload of row 1 left its table (closed early by the peer): its row has no record.
    manager.UploadTable().Remove(0);
    EXPECT_EQ(manager.UploadRecordOfRow(1), kNoRecord);
    EXPECT_EQ(manager.UploadRecordOfRow(0), kNoRecord);
    EXPECT_EQ(manager.UploadRecordOfRow(9), kNoRecord);
    uploads.SelectRow(1);
    int index = -1;
    manager.CancelUpload(index);
    EXPECT_EQ(index, kNoRecord);
    manager.ClearFinishedUploads();
    EXPECT_EQ(uploads.Rows(), 2);
    EXPECT_EQ(manager.UploadTable().Count(), 0);

    // The blank row of an empty grid is no transfer.
    EXPECT_EQ(manager.UploadRecordOfRow(1), kNoRecord);
    EXPECT_EQ(manager.DownloadRecordOfRow(1), 0);
}

} // namespace
