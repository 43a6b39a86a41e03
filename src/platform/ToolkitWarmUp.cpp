#include "platform/ToolkitWarmUp.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>

ToolkitWarmUp::ToolkitWarmUp()
{
    // Each is kept once for every thread and made under the toolkit's own locks: the font
    // database with its fallback lists, and the image format plugins, which the first picture
    // file read asks whether they take its format.
    m_thread = QThread::create([] {
        QFontDatabase::families();
        QFontMetrics(QGuiApplication::font()).height();
        QBuffer png;
        QImageReader(&png, "png").canRead();
    });
    m_thread->start();
}

ToolkitWarmUp::~ToolkitWarmUp()
{
    m_thread->wait();
    delete m_thread;
}
