#pragma once

// Renders a window offscreen into a PNG file, so that tests can keep a picture of every
// window for a person to look at. The pictures go to $BAZVIN_SCREENSHOT_DIR when set, else
// to "screenshots" in the working folder.

#include <QByteArray>
#include <QString>

class QImage;

class QWidget;

namespace Screenshot {

QString folder();

// Shows the window (offscreen, at its size), lets it lay itself out and paints it into
// folder()/name.png. The path written, or an empty text when the file could not be written.
QString save(QWidget& window, const QString& name);

// The image as the bytes of a PNG file, as a web server would send it.
QByteArray pngBytes(const QImage& image);

} // namespace Screenshot
