/*
 * Keeps a transfer grid in memory, with the header in row 0 and the data rows from 1. Reads
 * outside the grid give empty values and writes outside it are dropped, so a caller with an
 * outdated row number does no harm to other rows.
 */
#include "transfers/TransferGrid.h"

QStringList TransferGridHeaders()
{
    QStringList headers;
    for (const char* caption :
         {"User", "Title", "File Name", "Overall Progress", "File", "Bytes", "Date/Time Started"})
        headers << QStringLiteral("    ") + QLatin1String(caption);
    return headers;
}

MemoryTransferGrid::MemoryTransferGrid()
{
    ResetWithHeaders();
}

bool MemoryTransferGrid::valid(int row, int col) const
{
    return row >= 0 && row < rows_.size() && col >= 0 && col < TransferColumnCount;
}

QString MemoryTransferGrid::TextMatrix(int row, int col) const
{
    return valid(row, col) ? rows_[row].cells[col] : QString();
}

void MemoryTransferGrid::SetTextMatrix(int row, int col, const QString& text)
{
    if (valid(row, col))
        rows_[row].cells[col] = text;
}

void MemoryTransferGrid::AddRow()
{
    Row row;
    for (int i = 0; i < TransferColumnCount; ++i)
        row.cells << QString();
    rows_.append(row);
}

void MemoryTransferGrid::RemoveRow(int row)
{
    // The header cannot be removed. Removing the only data row would leave no blank one, so a
    // caller resets the grid instead.
    if (row < 1 || row >= rows_.size())
        return;
    rows_.removeAt(row);
    // Keeps the current row inside the grid: with four rows and row 3 current, a removal leaves
    // three rows and makes row 2 current.
    if (current_ >= rows_.size())
        current_ = int(rows_.size()) - 1;
}

void MemoryTransferGrid::ResetWithHeaders()
{
    rows_.clear();
    AddRow();
    rows_[0].cells = TransferGridHeaders();
    // Adds the blank data row, so an empty grid has two rows, not one.
    AddRow();
    current_ = 1;
}

void MemoryTransferGrid::SetCellPicture(int row, int col, const QImage& picture)
{
    // A row stores a single picture, so only the progress column accepts one.
    if (valid(row, col) && col == ColProgress)
        rows_[row].picture = picture;
}

QImage MemoryTransferGrid::CellPicture(int row, int col) const
{
    return valid(row, col) && col == ColProgress ? rows_[row].picture : QImage();
}

void MemoryTransferGrid::SetRowData(int row, int value)
{
    if (valid(row, 0))
        rows_[row].data = value;
}

int MemoryTransferGrid::RowData(int row) const
{
    return valid(row, 0) ? rows_[row].data : 0;
}

void MemoryTransferGrid::SelectRow(int row)
{
    if (row >= 0 && row < rows_.size())
        current_ = row;
}
