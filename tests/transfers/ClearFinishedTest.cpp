#include "transfers/TransferManager.h"

#include <gtest/gtest.h>
#include <QDBusConnection>

namespace {

// The manager's table commands need no component: records are made by hand.
class ClearFinishedTest : public ::testing::Test
{
protected:
    // A row for each of `states` ("run", "queued", "done") in both grids, with its record.
    void fill(const QStringList& states)
    {
        for (const QString& state : states) {
            for (int16_t direction : {kDownloadDirection, kUploadDirection}) {
                TransferGrid& grid = direction == kDownloadDirection ? downloads : uploads;
                TransferRecord record;
                record.Direction = direction;
                record.Row = TransferManager::AddConnectingRow(grid);
                grid.SetTextMatrix(record.Row, ColTitle, state);
                record.Key = state == QStringLiteral("done") ? QString() : QStringLiteral("k");
                record.Finished = state == QStringLiteral("done");
                record.Queued = state == QStringLiteral("queued");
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

TEST_F(ClearFinishedTest, KeepsRunningAndQueuedAndRenumbers)
{
    fill({QStringLiteral("done"), QStringLiteral("run"), QStringLiteral("done"),
          QStringLiteral("queued"), QStringLiteral("done")});
    manager.ClearFinishedDownloads();
    EXPECT_EQ(titles(downloads), (QStringList{QStringLiteral("run"), QStringLiteral("queued")}));
    ASSERT_EQ(manager.DownloadTable().Count(), 2);
    EXPECT_EQ(manager.DownloadTable().At(0).Row, 1);
    EXPECT_EQ(manager.DownloadTable().At(1).Row, 2);

    manager.ClearFinishedUploads();
    EXPECT_EQ(titles(uploads), (QStringList{QStringLiteral("run"), QStringLiteral("queued")}));
    ASSERT_EQ(manager.UploadTable().Count(), 2);
    EXPECT_EQ(manager.UploadTable().At(1).Row, 2);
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
