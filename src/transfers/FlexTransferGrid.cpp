#include "transfers/FlexTransferGrid.h"

#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridConventions.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Paints a cell as usual, then its picture at its left edge, vertically centred and clipped
// to the cell.
class PictureDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QImage picture = index.data(FlexTransferGrid::PictureRole).value<QImage>();
        if (picture.isNull())
            return;
        painter->save();
        painter->setClipRect(option.rect);
        const int top = option.rect.top() + (option.rect.height() - picture.height()) / 2;
        painter->drawImage(option.rect.left(), top, picture);
        painter->restore();
    }
};

} // namespace

FlexTransferGrid::FlexTransferGrid(FlexGrid& grid) : grid_(grid)
{
    grid_.setItemDelegate(new PictureDelegate(&grid_));
}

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
    grid_.setRows(2);
    grid_.Clear();
    grid_.setRowData(1, 0);
    GridConventions::SetTransferGridHeaders(grid_);
}

void FlexTransferGrid::SetCellPicture(int row, int col, const QImage& picture)
{
    if (!isDataCell(row, col))
        return;
    QTableWidgetItem* item = grid_.item(row - 1, col);
    if (!item)
        return;
    // The monitor draws the picture again every second: an unchanged one changes nothing,
    // so a transfer that stands still repaints nothing and tells no listener anything.
    if (picture == CellPicture(row, col))
        return;
    item->setData(PictureRole, picture.isNull() ? QVariant() : QVariant(picture));
}

QImage FlexTransferGrid::CellPicture(int row, int col) const
{
    const QTableWidgetItem* item = isDataCell(row, col) ? grid_.item(row - 1, col) : nullptr;
    return item ? item->data(PictureRole).value<QImage>() : QImage();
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
    grid_.setRow(row);
    grid_.setCol(0);
    grid_.setRowSel(row);
    grid_.setColSel(grid_.Cols() - 1);
}

int FlexTransferGrid::ColumnWidth(int col) const
{
    return grid_.columnWidth(col);
}
