/*
 * Grabs the view's viewport, finds the box around the pixels that stand out from a cell's
 * background, and names the place from the gaps between that box and the cell's edges. Both axes
 * use the same rule with different words.
 */
#include "support/DrawnCell.h"

#include <cstdlib>
#include <QAbstractItemView>
#include <QImage>

namespace DrawnCell {

namespace {

constexpr int kMargin = 2;
// Two places closer than this count as the same (a cell's padding is a few pixels).
constexpr int kSlack = 7;

// Adds up the differences of the three channels. A grey step of 32 gives exactly 96 and still
// counts as background; 33 gives 99 and counts as ink.
bool differs(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b)) >
           96;
}

// Gaps of 40 and 44 give the middle word, 3 and 80 the start, 20 and 60 a question mark. The
// middle is tested first, so content filling the cell counts as centred.
QString place(int before, int after, const char* start, const char* middle, const char* end)
{
    if (std::abs(before - after) <= kSlack)
        return QString::fromLatin1(middle);
    if (before <= kSlack)
        return QString::fromLatin1(start);
    if (after <= kSlack)
        return QString::fromLatin1(end);
    return QStringLiteral("?");
}

} // namespace

QRect inkBox(const QImage& image, const QRect& area)
{
    // Clipped to the image, so a cell partly scrolled out of view never leads to a pixel read
    // outside it.
    const QRect inner = area.adjusted(kMargin, kMargin, -kMargin, -kMargin) & image.rect();
    if (inner.isEmpty())
        return QRect();
    const QRgb background = image.pixel(inner.topLeft());
    QRect box;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            if (differs(image.pixel(x, y), background))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

QString placeOf(QAbstractItemView& view, const QModelIndex& index)
{
    const QImage drawn = view.viewport()->grab().toImage();
    const QRect cell = view.visualRect(index);
    const QRect ink = inkBox(drawn, cell);
    if (ink.isEmpty())
        return QStringLiteral("empty");
    const QString horizontal =
        place(ink.left() - cell.left(), cell.right() - ink.right(), "left", "centre", "right");
    const QString vertical =
        place(ink.top() - cell.top(), cell.bottom() - ink.bottom(), "top", "middle", "bottom");
    return horizontal + QLatin1Char(' ') + vertical;
}

} // namespace DrawnCell
