/*
 * Checks a table of transfer records and the counting functions that decide whether a new transfer
 * must wait. A record's index in the table and its Row field are separate numbers: removal shifts
 * the indexes, while RowRemoved changes Row values and leaves the records in place. Each test
 * builds its own tables from a small record builder, so the tests share no state and can run in
 * any order.
 */
#include "transfers/TransferTable.h"

#include <gtest/gtest.h>

namespace {

// The defaults describe a running download on row 0, so a test names only the fields it depends
// on.
TransferRecord record(const QString& key, bool finished = false, bool queued = false, int row = 0,
                      int16_t direction = kDownloadDirection)
{
    TransferRecord r;
    r.Key = key;
    r.Finished = finished;
    r.Queued = queued;
    r.Row = row;
    r.Direction = direction;
    return r;
}

TEST(TransferTable, RemovingKeepsOrderAndEmptiesTheLastRecord)
{
    TransferTable table;
    table.Append(record(QStringLiteral("a")));
    table.Remove(0);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_TRUE(table.IsEmpty());
    table.Remove(0); // nothing left: no effect
    table.Remove(-1);

    for (const char* key : {"a", "b", "c"})
        table.Append(record(QString::fromLatin1(key)));
    // Removing index 1 of a, b, c moves c down from 2 to 1, so index 2 no longer exists.
    table.Remove(1);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.At(0).Key, QStringLiteral("a"));
    EXPECT_EQ(table.At(1).Key, QStringLiteral("c"));
    EXPECT_FALSE(table.Has(2));
    table.Remove(7); // beyond the end: no effect
    EXPECT_EQ(table.Count(), 2);
}

TEST(TransferTable, RowLookupsMissAsNoneAndPickTheirEnd)
{
    TransferTable table;
    EXPECT_EQ(table.FirstWithRow(1, kDownloadDirection), kNoRecord);
    EXPECT_EQ(table.LastWithRow(1, kUploadDirection), kNoRecord);

    // Records a and c share row 1, so the first match is index 0 and the last is index 2. The same
    // row under the other direction is a miss.
    table.Append(record(QStringLiteral("a"), false, false, 1, kUploadDirection));
    table.Append(record(QStringLiteral("b"), false, false, 2, kUploadDirection));
    table.Append(record(QStringLiteral("c"), false, false, 1, kUploadDirection));
    EXPECT_EQ(table.FirstWithRow(1, kUploadDirection), 0);
    EXPECT_EQ(table.LastWithRow(1, kUploadDirection), 2);
    EXPECT_EQ(table.FirstWithRow(1, kDownloadDirection), kNoRecord);
    EXPECT_EQ(table.FirstWithRow(3, kUploadDirection), kNoRecord);
    // The key being looked up is trimmed before comparing, so " b " finds b at index 1.
    EXPECT_EQ(table.WithKey(QStringLiteral(" b ")), 1);
    EXPECT_EQ(table.WithKey(QString()), kNoRecord);
}

TEST(TransferTable, RemovedRowRenumbersTheRowsBelow)
{
    TransferTable table;
    // All four keys are equal, so the checks go by index. Removing row 2 sets its own record to -1
    // and moves row 3 to 2; row 1 and the existing -1 stay as they are.
    for (int row : {1, 2, 3, -1})
        table.Append(record(QStringLiteral("k"), false, false, row));
    table.RowRemoved(2);
    EXPECT_EQ(table.At(0).Row, 1);
    EXPECT_EQ(table.At(1).Row, -1);
    EXPECT_EQ(table.At(2).Row, 2);
    EXPECT_EQ(table.At(3).Row, -1);
}

TEST(TransferTable, ActiveCounts)
{
    TransferTable downloads;
    TransferTable uploads;
    EXPECT_EQ(CountActiveTransfers(downloads, uploads), 0);

    // A download counts whatever its key; finished or queued ones do not.
    downloads.Append(record(QString()));
    downloads.Append(record(QStringLiteral("k"), true));
    downloads.Append(record(QString(), false, true));
    EXPECT_EQ(CountActiveDownloads(downloads), 1);

    // An upload counts only with a key.
    uploads.Append(record(QStringLiteral("k"), false, false, 1, kUploadDirection));
    uploads.Append(record(QString(), false, false, 2, kUploadDirection));
    uploads.Append(record(QStringLiteral("k2"), true, false, 3, kUploadDirection));
    EXPECT_EQ(CountActiveUploads(uploads), 1);
    // One running download alone is a running transfer.
    EXPECT_EQ(CountActiveTransfers(downloads, uploads), 2);
}

TEST(TransferTable, LocallyQueuedCountsTheNewRecordAsOneOfItsOwn)
{
    // (other active transfers, the new record counted, expected) with a limit of 5.
    struct Case
    {
        int others;
        bool newCounted;
        bool queued;
    };
    // With a limit of 5, queuing starts at seven active transfers, new record included: 5 + 1 = 6
    // still runs, 6 + 1 = 7 queues. When the new record is finished it adds nothing, so it takes 7
    // others to queue it.
    const Case cases[] = {
        {5, true, false}, {6, true, true}, {6, false, false}, {7, false, true}, {0, true, false},
    };
    for (const Case& c : cases) {
        TransferTable downloads;
        TransferTable uploads;
        for (int i = 0; i < c.others; ++i)
            downloads.Append(record(QStringLiteral("k")));
        // A remotely queued record being tried again is still finished.
        downloads.Append(record(QString(), !c.newCounted, false));
        EXPECT_EQ(LocallyQueued(downloads, uploads, 5), c.queued)
            << c.others << " others, new counted " << c.newCounted;
    }
}

} // namespace
