#pragma once

// Draws the cells of a FlexGrid: each text with its cell's alignment (as the grid's model
// gives it), each icon picture where the style puts a decoration, and each picture kept as
// an image at the cell's left edge, vertically centred and clipped to the cell. An image is
// drawn as it is, never through the style: the style would make and cache a tinted copy of
// every new image shown in a selected row, and the Traffic grids show a new one every second.

#include <QStyledItemDelegate>

class FlexGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
