/*
 * Paints a widget into a PNG file through the widget's own rendering, and encodes an image as PNG
 * in memory. save() asks folder() for its target on each call, so a changed environment variable
 * counts from the next picture.
 */
#include "support/Screenshot.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace Screenshot {

QString folder()
{
    const QString configured = qEnvironmentVariable("BAZVIN_SCREENSHOT_DIR");
    return configured.isEmpty() ? QDir::current().filePath(QStringLiteral("screenshots"))
                                : configured;
}

QString save(QWidget& window, const QString& name)
{
    if (!window.isVisible())
        window.show();
    // Layouts, resizes and deferred paints settle within a few rounds of the event loop.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    const QString target = folder();
    // mkpath() also succeeds when the folder already exists, so repeated saves pass.
    if (!QDir().mkpath(target))
        return QString();
    const QString path = QDir(target).filePath(name + QStringLiteral(".png"));
    return window.grab().save(path, "PNG") ? path : QString();
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace Screenshot
