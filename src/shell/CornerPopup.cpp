/*
 * Keeps one frameless picture window and reuses it. Each show runs showEvent, which calls place()
 * to fetch the picture, fix the size and move the window before paintEvent draws it. A click or
 * HideCornerPopup only hides the widget, so the same object serves the next show.
 */
#include "shell/CornerPopup.h"

#include "foundation/WindowHelpers.h"
#include "shell/ShellPictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>

namespace {

constexpr int kWidthTwips = 3000;
constexpr int kHeightTwips = 4500;

// Turns null when the widget is destroyed, so cornerPopup() then creates a new one.
QPointer<CornerPopup> g_popup;

} // namespace

QPoint CornerPopupPosition(const QRect& workArea, const QRect& screen, const QSize& size)
{
    // QRect::right() is one pixel less than x + width. A screen at 0, 1920 wide, and a pop-up 200
    // wide give x = 1720.
    return {screen.x() + screen.width() - size.width(),
            workArea.y() + workArea.height() - size.height()};
}

CornerPopup::CornerPopup(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("CornerPopup"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void CornerPopup::place()
{
    const QSize size(TwipsToPixelsX(kWidthTwips), TwipsToPixelsY(kHeightTwips));
    m_picture = RecommendPicture(size);
    setFixedSize(size);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(CornerPopupPosition(screen->availableGeometry(), screen->geometry(), size));
    MakeTopmost(this);
}

void CornerPopup::showEvent(QShowEvent* event)
{
    place();
    QWidget::showEvent(event);
}

void CornerPopup::mousePressEvent(QMouseEvent*)
{
    hide();
}

void CornerPopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), m_picture);
}

CornerPopup* cornerPopup()
{
    if (!g_popup)
        g_popup = new CornerPopup;
    return g_popup;
}

void HideCornerPopup()
{
    if (g_popup && g_popup->isVisible())
        g_popup->hide();
}
