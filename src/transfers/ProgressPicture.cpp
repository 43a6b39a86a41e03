/*
 * Turns byte counts into whole percentages, a caption and a bar picture. The caption is painted
 * before the bars, because they are combined with the pixels already there.
 */
#include "transfers/ProgressPicture.h"

#include <algorithm>
#include <QPainter>

int ProgressPercent(int64_t done, int64_t total)
{
    if (total <= 0)
        return 0;
    // Multiplying first keeps the fraction: 1 of 3 gives 33. A count past the total stays at 100.
    return int(std::clamp<int64_t>(done * 100 / total, 0, 100));
}

QString ProgressText(int percent, const QString& title)
{
    // Format(p, "###") writes nothing for 0.
    const QString value = percent == 0 ? QStringLiteral("%") : QString::number(percent) + '%';
    return title.isEmpty() ? value : title + QStringLiteral(": ") + value;
}

QImage DrawProgressText(int64_t folderDone, int64_t folderTotal, int64_t fileDone,
                        int64_t fileTotal, int width, const ProgressColours& colours,
                        const QString& title)
{
    QImage picture(std::max(width, 1), kProgressPictureHeight, QImage::Format_RGB32);
    picture.fill(colours.back);
    if (folderTotal <= 0)
        return picture;
    const int done = ProgressPercent(folderDone, folderTotal);
    // The share once the current file is complete: 200 of 1000 done, with 50 of 150 in the file,
    // reaches 30 percent, so the second bar spans 20 to 30.
    const int reached = ProgressPercent(folderDone + fileTotal - fileDone, folderTotal);
    const auto x = [&](int percent) { return int(int64_t(percent) * picture.width() / 100); };

    QPainter painter(&picture);
    painter.setPen(colours.text);
    painter.drawText(picture.rect(), Qt::AlignCenter, ProgressText(done, title));
    // Not-xor: the bars invert what lies under them, the text included.
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    // Neighbouring bars share one edge; an overlap would invert its pixels twice.
    const auto bar = [&](int from, int to, const QColor& colour) {
        if (to > from)
            painter.fillRect(QRect(x(from), 0, x(to) - x(from), picture.height()), colour);
    };
    // On white the operation yields the bar's own colour, and blue text under the blue bar turns
    // white.
    bar(0, done, colours.first);
    if (folderDone != 0)
        bar(done, std::max(done, reached), colours.second);
    return picture;
}

QImage DrawProgress(int64_t folderDone, int64_t folderTotal, int64_t fileDone, int64_t fileTotal,
                    int width, const ProgressColours& colours)
{
    return DrawProgressText(folderDone, folderTotal, fileDone, fileTotal, width, colours,
                            QString());
}
