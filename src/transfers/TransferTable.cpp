/*
 * Keeps the transfer records in the order they were appended, finds them by plain linear search,
 * and counts the running ones from their flags. An index is only a position, so after Remove the
 * later records answer to a smaller one. Row numbers are independent of positions, and RowRemoved
 * brings them into line when a grid row goes.
 */
#include "transfers/TransferTable.h"

int TransferTable::Append(const TransferRecord& record)
{
    records_.append(record);
    return int(records_.size()) - 1;
}

void TransferTable::Remove(int index)
{
    if (Has(index))
        records_.removeAt(index);
}

int TransferTable::FirstWithRow(int row, int16_t direction) const
{
    for (int i = 0; i < records_.size(); ++i) {
        if (records_[i].Row == row && records_[i].Direction == direction)
            return i;
    }
    return kNoRecord;
}

int TransferTable::LastWithRow(int row, int16_t direction) const
{
    for (int i = int(records_.size()) - 1; i >= 0; --i) {
        if (records_[i].Row == row && records_[i].Direction == direction)
            return i;
    }
    return kNoRecord;
}

int TransferTable::WithKey(const QString& key) const
{
    // Records without a component object have an empty Key too, so an empty search key would match
    // one of them.
    if (key.trimmed().isEmpty())
        return kNoRecord;
    for (int i = 0; i < records_.size(); ++i) {
        if (records_[i].Key.trimmed() == key.trimmed())
            return i;
    }
    return kNoRecord;
}

// With records on rows 1, 2 and 3, removing row 2 leaves them with rows 1, -1 and 2.
void TransferTable::RowRemoved(int removedRow)
{
    for (TransferRecord& record : records_) {
        if (record.Row == removedRow)
            record.Row = -1;
        else if (record.Row > removedRow)
            --record.Row;
    }
}

int16_t CountActiveUploads(const TransferTable& uploads)
{
    int16_t count = 0;
    for (const TransferRecord& record : uploads.Records()) {
        if (!record.Key.isEmpty() && !record.Finished && !record.Queued)
            ++count;
    }
    return count;
}

int16_t CountActiveDownloads(const TransferTable& downloads)
{
    int16_t count = 0;
    for (const TransferRecord& record : downloads.Records()) {
        if (!record.Finished && !record.Queued)
            ++count;
    }
    return count;
}

int16_t CountActiveTransfers(const TransferTable& downloads, const TransferTable& uploads)
{
    return int16_t(CountActiveUploads(uploads) + CountActiveDownloads(downloads));
}

// With maxTransfers 3, four active records give 3 > 3, so the new one starts; five give 4 > 3, so
// it waits.
bool LocallyQueued(const TransferTable& downloads, const TransferTable& uploads, int maxTransfers)
{
    return CountActiveTransfers(downloads, uploads) - 1 > maxTransfers;
}
