#pragma once

// The two tables of transfers (downloads with outgoing chat requests, and uploads): records
// in the order they were made, found by their grid row, removed one at a time; and the
// counts of active transfers that the transfer limit and the going-offline question rest on.

#include "transfers/TransferRecord.h"

#include <cstdint>
#include <QList>

// A row lookup that finds no record.
inline constexpr int kNoRecord = -1;

class TransferTable
{
public:
    int16_t Count() const { return int16_t(records_.size()); }
    bool IsEmpty() const { return records_.isEmpty(); }
    // True when `index` names a record now (checked on every access during a pass).
    bool Has(int index) const { return index >= 0 && index < records_.size(); }

    TransferRecord& At(int index) { return records_[index]; }
    const TransferRecord& At(int index) const { return records_[index]; }

    // Appends `record` and gives its index (the former count).
    int Append(const TransferRecord& record);
    // Removes the record at `index`; the later records move down one place. An index that
    // names no record changes nothing.
    void Remove(int index);

    // The first record from index 0 upwards whose Row and Direction match; kNoRecord when none.
    int FirstWithRow(int row, int16_t direction) const;
    // The same, searching from the last record downwards.
    int LastWithRow(int row, int16_t direction) const;
    // The record whose Key is `key` (non-empty); kNoRecord when none.
    int WithKey(const QString& key) const;

    // Every record whose Row lies above `removedRow` moves up one row; a record on the removed
    // row itself gets Row -1, so no record names a row that is gone.
    void RowRemoved(int removedRow);

    const QList<TransferRecord>& Records() const { return records_; }
    void Clear() { records_.clear(); }

private:
    QList<TransferRecord> records_;
};

// Uploads with a key that are neither finished nor queued.
int16_t CountActiveUploads(const TransferTable& uploads);
// Downloads and chat requests that are neither finished nor queued, whatever their key.
int16_t CountActiveDownloads(const TransferTable& downloads);
// Every running transfer: the active uploads (the listener is no record) plus the active
// downloads. Above 0 means transfers are running.
int16_t CountActiveTransfers(const TransferTable& downloads, const TransferTable& uploads);
// True when a transfer about to start must wait: the active transfers less one (the record of
// the transfer being started is already in its table) exceed `maxTransfers`.
bool LocallyQueued(const TransferTable& downloads, const TransferTable& uploads, int maxTransfers);
