#include "foundation/ShowInFront.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int kWatchMs = 3000;
constexpr int kMostRepeats = 3;
const char* const kWatcherName = "showInFrontWatcher";

bool isOnScreen(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle && handle->isExposed() && !window.isMinimized();
}

void showOnce(QWidget& window, Qt::WindowState wanted)
{
    window.show();
    window.setWindowState((window.windowState() &
                           ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) |
                          wanted);
    window.raise();
    // A window not on the screen yet is activated by its watcher once it is there: the
    // toolkit would keep an activation asked for now until the window is mapped, and carry it
    // out even after the user minimised the window meanwhile.
    if (isOnScreen(window))
        window.activateWindow();
}

// Watches the window until it has been active once or the time is up: activates it once it
// is on the screen, and shows it again whenever the window manager reports it minimised
// meanwhile.
class ShowInFrontWatcher : public QObject
{
public:
    ShowInFrontWatcher(QWidget& window, Qt::WindowState wanted)
        : QObject(&window), m_window(window), m_wanted(wanted)
    {
        setObjectName(QLatin1String(kWatcherName));
        window.installEventFilter(this);
        if (QWindow* handle = window.windowHandle())
            handle->installEventFilter(this);
        QTimer::singleShot(kWatchMs, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool shown = watched == m_window.windowHandle() && event->type() == QEvent::Expose;
        const bool stateChanged =
            watched == &m_window && event->type() == QEvent::WindowStateChange;
        if (watched == &m_window && event->type() == QEvent::WindowActivate) {
            deleteLater();
        } else if (stateChanged && m_window.isMinimized()) {
            if (m_repeats < kMostRepeats) {
                ++m_repeats;
                // Not inside the state change's own delivery.
                QTimer::singleShot(0, this, [this] { showOnce(m_window, m_wanted); });
            }
        } else if ((shown || stateChanged) && isOnScreen(m_window)) {
            m_window.activateWindow();
        }
        return false;
    }

private:
    QWidget& m_window;
    Qt::WindowState m_wanted;
    int m_repeats = 0;
};

} // namespace

void ShowInFront(QWidget& window, Qt::WindowState wanted)
{
    StopShowInFront(window);
    showOnce(window, wanted);
    new ShowInFrontWatcher(window, wanted);
}

void StopShowInFront(QWidget& window)
{
    // Deleted at once: a watcher must not act after the window was minimised on purpose.
    delete window.findChild<QObject*>(QLatin1String(kWatcherName), Qt::FindDirectChildrenOnly);
}
