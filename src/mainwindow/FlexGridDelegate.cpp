/*
 * Lets the style paint the whole cell, then draws the cell's image, if any, over the result.
 */
#include "mainwindow/FlexGridDelegate.h"

#include "mainwindow/FlexGridModel.h"

#include <QPainter>

void FlexGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const QImage picture = index.data(FlexGridModel::ImageRole).value<QImage>();
    if (picture.isNull())
        return;
    // The clip must not carry over to whatever this painter draws next.
    painter->save();
    painter->setClipRect(option.rect);
    const int top = option.rect.top() + (option.rect.height() - picture.height()) / 2;
    painter->drawImage(option.rect.left(), top, picture);
    painter->restore();
}
