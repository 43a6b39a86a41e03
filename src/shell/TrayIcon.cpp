#include "shell/TrayIcon.h"

#include "shell/MDIForm1.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(MDIForm1& frame, QObject* parent)
    : QObject(parent), m_frame(frame), m_icon(new QSystemTrayIcon(this))
{
    popUpMenu = [](QMenu* menu, const QPoint& at) { menu->exec(at); };
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // The bus-based notification areas report a left click as Trigger and
                // never a double click: it takes the double click's action (which does
                // no harm when an XEmbed tray reports both).
                if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
                    onMouseMessage(kLeftDoubleClick, QCursor::pos());
                else if (reason == QSystemTrayIcon::Context)
                    onMouseMessage(kRightButtonUp, QCursor::pos());
            });
}

TrayIcon::~TrayIcon()
{
    RemoveTrayIcon();
}

void TrayIcon::AddTrayIcon()
{
    m_programIcon = m_frame.windowIcon();
    m_icon->setIcon(m_programIcon);
    m_icon->setToolTip(QStringLiteral("Bazvin"));
    m_icon->show();
}

void TrayIcon::RemoveTrayIcon()
{
    m_icon->hide();
}

bool TrayIcon::shown() const
{
    return m_icon->isVisible();
}

void TrayIcon::SetIcon(const QIcon& icon)
{
    m_icon->setIcon(icon);
}

void TrayIcon::RestoreIcon()
{
    m_icon->setIcon(m_programIcon);
}

QIcon TrayIcon::icon() const
{
    return m_icon->icon();
}

QString TrayIcon::tip() const
{
    return m_icon->toolTip();
}

bool TrayIcon::menuVisible() const
{
    return m_frame.menuFile && m_frame.menuFile->isVisible();
}

void TrayIcon::onMouseMessage(int message, const QPoint& at)
{
    if (m_guard)
        return;
    m_guard = true;
    // Cleared on every way out, a failing command included.
    struct Clear
    {
        bool& guard;
        ~Clear() { guard = false; }
    } clear{m_guard};
    if (!m_frame.isEnabled())
        return;
    try {
        if (message == kLeftDoubleClick)
            m_frame.menuFileMaximize_Click();
        else if (message == kRightButtonUp)
            popUpMenu(m_frame.menuFile, at);
    } catch (...) {
        // A command that failed: a beep, and the window goes out of the way.
        QApplication::beep();
        m_frame.showMinimized();
    }
}
