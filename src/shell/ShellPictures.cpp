/*
 * Paints the shell's pictures with QPainter whenever they are asked for; no image files are read
 * and nothing is cached. The icon, the splash picture and the recommend picture share one
 * tag-shaped mark and two colours, so a change to either shows in all of them. Lengths are mostly
 * fractions of the requested size, with lower limits that keep small pictures legible.
 */
#include "shell/ShellPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kBrand(0, 102, 170);
const QColor kAccent(255, 170, 0);

// A tag with a hole: the mark of the program.
void drawMark(QPainter& painter, const QRectF& box)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tag;
    const qreal w = box.width();
    const qreal h = box.height();
    // The body spans 30% to 90% of the width and the point sits at 5%, half way down. In a 64
    // pixel box the body runs from x 19.2 to 57.6 and the tip is at (3.2, 32).
    tag.moveTo(box.left() + w * 0.30, box.top() + h * 0.10);
    tag.lineTo(box.right() - w * 0.10, box.top() + h * 0.10);
    tag.lineTo(box.right() - w * 0.10, box.bottom() - h * 0.10);
    tag.lineTo(box.left() + w * 0.30, box.bottom() - h * 0.10);
    tag.lineTo(box.left() + w * 0.05, box.center().y());
    tag.closeSubpath();
    // The outline grows with the mark but never falls below one pixel: 16 gives 1, 48 gives 2.
    painter.setPen(QPen(kBrand.darker(140), qMax<qreal>(1, w / 24)));
    painter.setBrush(kAccent);
    painter.drawPath(tag);
    painter.setBrush(Qt::white);
    const qreal r = w * 0.08;
    painter.drawEllipse(QPointF(box.left() + w * 0.30, box.center().y()), r, r);
}

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    // Each size is painted on its own, so the outline's lower limit works at small sizes, where a
    // scaled-down picture would blur.
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        // A new pixmap holds undefined pixels; without this fill they would show around the tag.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        drawMark(painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap SplashPicture(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    QLinearGradient band(0, 0, 0, size.height() * 0.45);
    band.setColorAt(0, kBrand);
    band.setColorAt(1, kBrand.lighter(150));
    painter.fillRect(QRect(0, 0, size.width(), int(size.height() * 0.45)), band);
    // The mark starts at 7% of the height and is 30% high, so it ends at 37%, inside the band that
    // ends at 45%.
    const int mark = int(size.height() * 0.30);
    drawMark(painter, QRectF(size.width() * 0.08, size.height() * 0.07, mark, mark));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(qMax(12, int(size.height() * 0.16)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(
        QRect(int(size.width() * 0.08) + mark + 12, 0, size.width(), int(size.height() * 0.45)),
        Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("BAZVIN"));
    return pixmap;
}

QPixmap RecommendPicture(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(QColor(255, 252, 235));
    QPainter painter(&pixmap);
    painter.setPen(QPen(kBrand, 2));
    // The two pixel pen is centred on the rectangle's line, so the frame is drawn in from the edge
    // to keep its full thickness.
    painter.drawRect(pixmap.rect().adjusted(1, 1, -2, -2));
    const int mark = size.width() / 3;
    drawMark(painter, QRectF((size.width() - mark) / 2.0, size.height() * 0.08, mark, mark));
    QFont font = painter.font();
    font.setPixelSize(qMax(11, size.width() / 14));
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(pixmap.rect().adjusted(12, int(size.height() * 0.08) + mark + 12, -12, -12),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     QStringLiteral("Thank you for recommending Bazvin!\n\n"
                                    "An invitation is on the clipboard: paste it into the new "
                                    "message of your mail program.\n\nClick here to close."));
    return pixmap;
}
