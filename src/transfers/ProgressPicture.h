#pragma once

// The progress pictures of the Traffic tab: a grid cell's bar of a transfer and the status
// bar's bar of the running download with its title. The overall share is drawn in the first
// colour, the share reached once the current file is complete beyond it in the second, and
// the percentage in the middle, inverted under the bars so that it stays readable.

#include <cstdint>
#include <QColor>
#include <QImage>
#include <QString>

// The height of both pictures in pixels (225 twips).
inline constexpr int kProgressPictureHeight = 15;

struct ProgressColours
{
    QColor back = Qt::white;
    QColor first = QColor(0, 0, 255);    // &HFF0000, blue
    QColor second = QColor(255, 255, 0); // &HFFFF, yellow
    QColor text = QColor(0, 0, 255);
};

// The whole percentage of `done` of `total`; 0 when the total is not positive.
int ProgressPercent(int64_t done, int64_t total);
// "42%" (and "%" alone for 0), after "title: " when a title is given.
QString ProgressText(int percent, const QString& title = QString());

// The picture of a transfer: `folderDone` of `folderTotal` bytes done, `fileDone` of
// `fileTotal` of the current file. A total of 0 draws nothing (a blank picture).
QImage DrawProgress(int64_t folderDone, int64_t folderTotal, int64_t fileDone, int64_t fileTotal,
                    int width, const ProgressColours& colours = {});
// The same with a title before the percentage and the caller's colours.
QImage DrawProgressText(int64_t folderDone, int64_t folderTotal, int64_t fileDone,
                        int64_t fileTotal, int width, const ProgressColours& colours,
                        const QString& title);
