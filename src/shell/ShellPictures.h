#pragma once

// The shell's pictures, drawn in code: the program icon, the splash picture and the
// recommend picture of the corner pop-up.

#include <QIcon>
#include <QPixmap>
#include <QSize>

QIcon ProgramIcon();
QPixmap SplashPicture(const QSize& size);
QPixmap RecommendPicture(const QSize& size);
