#pragma once

// Where a view draws a cell's text: the cell is painted offscreen and the box of the pixels
// that differ from the cell's background is measured against the cell, so a test reads the
// alignment a user sees, whichever delegate or model role produced it.

#include <QRect>
#include <QString>

class QAbstractItemView;
class QImage;
class QModelIndex;

namespace DrawnCell {

// The box of the pixels inside `area` (less a margin of 2) that differ clearly from the
// colour at the area's top-left inner corner; empty when none do.
QRect inkBox(const QImage& image, const QRect& area);

// The drawn place of the cell's content: "left", "centre" or "right", a blank, then "top",
// "middle" or "bottom" ("empty" when nothing is drawn). The cell must be wide and tall
// enough for its content to stand clearly at one place (a short text in a wide, tall cell).
QString placeOf(QAbstractItemView& view, const QModelIndex& index);

} // namespace DrawnCell
