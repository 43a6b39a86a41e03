#include "foundation/WindowHelpers.h"

#include <cmath>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <QWidget>

namespace {

constexpr double kTwipsPerInch = 1440.0;

double screenDpiX()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

double screenDpiY()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

// Twips to whole pixels the way the list box hit test needs them: the twips rounded to a
// whole number, divided by the whole twips per pixel, the fraction dropped.
int twipsToPixelsTruncated(float twips, int twipsPerPixel)
{
    const auto wholeTwips = static_cast<long>(std::nearbyint(twips));
    return twipsPerPixel > 0 ? static_cast<int>(wholeTwips / twipsPerPixel) : 0;
}

} // namespace

int TwipsToPixels(double twips, double dpi)
{
    return static_cast<int>(std::nearbyint(twips * dpi / kTwipsPerInch));
}

int TwipsToPixelsX(double twips)
{
    return TwipsToPixels(twips, screenDpiX());
}

int TwipsToPixelsY(double twips)
{
    return TwipsToPixels(twips, screenDpiY());
}

int TwipsPerPixelX()
{
    return static_cast<int>(std::nearbyint(kTwipsPerInch / screenDpiX()));
}

int TwipsPerPixelY()
{
    return static_cast<int>(std::nearbyint(kTwipsPerInch / screenDpiY()));
}

void MakeTopmost(QWidget* window)
{
    if (!window)
        return;
    window = window->window();
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    // Changing the flags re-creates the native window, which hides it and may place it anew.
    const bool wasVisible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (wasVisible) {
        window->setGeometry(geometry);
        window->show();
    }
}

bool DropDownCombo(QWidget* control)
{
    auto* combo = qobject_cast<QComboBox*>(control);
    if (!combo || combo->count() < 2)
        return false;
    combo->showPopup();
    return combo->view() && combo->view()->isVisible();
}

int ListIndexAt(QWidget* control, float x, float y)
{
    auto* list = qobject_cast<QListView*>(control);
    if (!list || !list->model())
        return -1;
    const int px = twipsToPixelsTruncated(x, TwipsPerPixelX());
    const int py = twipsToPixelsTruncated(y, TwipsPerPixelY());
    const QAbstractItemModel* model = list->model();
    const int count = model->rowCount(list->rootIndex());
    // Walk from the first item whatever the scroll position: items out of view lie outside
    // the client area and cannot be hit.
    for (int row = 0; row < count; ++row) {
        const QRect r = list->visualRect(model->index(row, list->modelColumn(), list->rootIndex()));
        if (r.isEmpty())
            continue;
        const int right = r.x() + r.width();
        const int bottom = r.y() + r.height();
        if (r.x() <= px && px <= right && r.y() <= py && py <= bottom)
            return row;
    }
    return -1;
}

void DoNothing() {}
