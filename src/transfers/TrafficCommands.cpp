// The Traffic tab's commands that work on the tables and rows: finding a row's record,
// and clearing the ended transfers.

#include "transfers/TransferManager.h"

namespace {

bool isBlankGrid(const TransferGrid& grid, bool startTimeToo)
{
    return grid.Rows() == 2 && grid.TextMatrix(1, ColUser).isEmpty() &&
           (!startTimeToo || grid.TextMatrix(1, ColStarted).isEmpty());
}

// Removes the rows whose transfers have ended, and their records; `stays` tells which
// records keep their rows. Rows are found by the number each had before the first removal.
void clearFinished(TransferGrid& grid, TransferTable& table, int16_t direction, bool startTimeToo,
                   const std::function<bool(const TransferRecord&)>& stays)
{
    if (isBlankGrid(grid, startTimeToo))
        return;
    for (int row = 1; row < grid.Rows(); ++row)
        grid.SetRowData(row, row);
    const auto recordOf = [&](int row) {
        const int original = grid.RowData(row);
        return direction == kDownloadDirection ? table.FirstWithRow(original, direction)
                                               : table.LastWithRow(original, direction);
    };
    int row = 1;
    while (row < grid.Rows()) {
        const int index = recordOf(row);
        if (index != kNoRecord && stays(table.At(index))) {
            ++row;
            continue;
        }
        if (index != kNoRecord)
            table.Remove(index);
        if (grid.Rows() < 3) {
            grid.ResetWithHeaders();
            break;
        }
        grid.RemoveRow(row);
    }
    // Every remaining record takes its new row number (found first, then set, so that no
    // new number is mistaken for an old one).
    QList<QPair<int, int>> renumber;
    for (int r = 1; r < grid.Rows(); ++r) {
        const int index = recordOf(r);
        if (index != kNoRecord)
            renumber.append({index, r});
    }
    for (const auto& [index, newRow] : std::as_const(renumber))
        table.At(index).Row = newRow;
}

} // namespace

int TransferManager::DownloadRecordOfRow(int row) const
{
    if (row < 1 || row >= downloadsGrid_->Rows() || isBlankGrid(*downloadsGrid_, false))
        return kNoRecord;
    return downloads_.FirstWithRow(row, kDownloadDirection);
}

int TransferManager::UploadRecordOfRow(int row) const
{
    if (row < 1 || row >= uploadsGrid_->Rows() || isBlankGrid(*uploadsGrid_, true))
        return kNoRecord;
    return uploads_.LastWithRow(row, kUploadDirection);
}

bool TransferManager::DownloadRunningOrQueued(int index) const
{
    if (!downloads_.Has(index))
        return false;
    const TransferRecord& record = downloads_.At(index);
    return (!record.Key.isEmpty() && !record.Finished) || record.Queued;
}

bool TransferManager::UploadRunning(int index) const
{
    if (!uploads_.Has(index))
        return false;
    const TransferRecord& record = uploads_.At(index);
    return !record.Key.isEmpty() && !record.Finished;
}

void TransferManager::ClearFinishedDownloads()
{
    clearFinished(
        *downloadsGrid_, downloads_, kDownloadDirection, false,
        [](const TransferRecord& r) { return (!r.Key.isEmpty() && !r.Finished) || r.Queued; });
}

void TransferManager::ClearFinishedUploads()
{
    clearFinished(*uploadsGrid_, uploads_, kUploadDirection, true,
                  [](const TransferRecord& r) { return !r.Key.isEmpty() && !r.Finished; });
}
