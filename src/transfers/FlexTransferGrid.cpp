/*
 * Carries the transfer manager's grid calls over to a FlexGrid that it holds by reference, so that
 * grid must outlive this object. It keeps no data of its own. Writes, removals and row selection
 * pass through isDataCell first and do nothing for the header or a position outside the grid.
 */
#include "transfers/FlexTransferGrid.h"

#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridConventions.h"

FlexTransferGrid::FlexTransferGrid(FlexGrid& grid) : grid_(grid) {}

// Row 0 is the header, so a grid with two rows has row 1 as its only data row. Checks on a whole
// row pass column 0.
bool FlexTransferGrid::isDataCell(int row, int col) const
{
    return row >= 1 && row < grid_.Rows() && col >= 0 && col < grid_.Cols();
}

int FlexTransferGrid::Rows() const
{
    return grid_.Rows();
}

QString FlexTransferGrid::TextMatrix(int row, int col) const
{
    return grid_.TextMatrix(row, col);
}

void FlexTransferGrid::SetTextMatrix(int row, int col, const QString& text)
{
    if (isDataCell(row, col))
        grid_.setTextMatrix(row, col, text);
}

void FlexTransferGrid::AddRow()
{
    grid_.AddItem({});
}

void FlexTransferGrid::RemoveRow(int row)
{
    if (isDataCell(row, 0))
        grid_.RemoveItem(row);
}

void FlexTransferGrid::ResetWithHeaders()
{
    // Two rows mean the header and one blank row, the shape that isBlankGrid takes for an empty
    // table.
    grid_.setRows(2);
    grid_.Clear();
    grid_.setRowData(1, 0);
    GridConventions::SetTransferGridHeaders(grid_);
}

void FlexTransferGrid::SetCellPicture(int row, int col, const QImage& picture)
{
    // The monitor draws the picture again every second: an unchanged one changes nothing,
    // so a transfer that stands still repaints nothing and tells no listener anything.
    if (isDataCell(row, col))
        grid_.setCellImage(row, col, picture);
}

QImage FlexTransferGrid::CellPicture(int row, int col) const
{
    return isDataCell(row, col) ? grid_.CellImage(row, col) : QImage();
}

void FlexTransferGrid::SetRowData(int row, int value)
{
    if (isDataCell(row, 0))
        grid_.setRowData(row, value);
}

int FlexTransferGrid::RowData(int row) const
{
    return isDataCell(row, 0) ? grid_.RowData(row) : 0;
}

int FlexTransferGrid::CurrentRow() const
{
    return grid_.Row();
}

int FlexTransferGrid::SelectionEndRow() const
{
    return grid_.RowSel();
}

void FlexTransferGrid::SelectRow(int row)
{
    if (!isDataCell(row, 0))
        return;
    // The selection runs from column 0 to the last column of one row, so CurrentRow and
    // SelectionEndRow then agree.
    grid_.setRow(row);
    grid_.setCol(0);
    grid_.setRowSel(row);
    grid_.setColSel(grid_.Cols() - 1);
}

int FlexTransferGrid::ColumnWidth(int col) const
{
    return grid_.columnWidth(col);
}
