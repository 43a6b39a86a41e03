#include "foundation/ShowInFront.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kWatchMs = 3000;
constexpr int kMostRepeats = 3;
const char* const kWatcherName = "showInFrontWatcher";

void showOnce(QWidget& window, Qt::WindowState wanted)
{
    window.show();
    window.setWindowState((window.windowState() &
                           ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) |
                          wanted);
    window.raise();
    window.activateWindow();
}

// Watches the window until it has been active once or the time is up, and shows it again
// whenever the window manager reports it minimised meanwhile.
class ShowInFrontWatcher : public QObject
{
public:
    ShowInFrontWatcher(QWidget& window, Qt::WindowState wanted)
        : QObject(&window), m_window(window), m_wanted(wanted)
    {
        setObjectName(QLatin1String(kWatcherName));
        window.installEventFilter(this);
        QTimer::singleShot(kWatchMs, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_window)
            return false;
        if (event->type() == QEvent::WindowActivate) {
            deleteLater();
        } else if (event->type() == QEvent::WindowStateChange && m_window.isMinimized() &&
                   m_repeats < kMostRepeats) {
            ++m_repeats;
            // Not inside the state change's own delivery.
            QTimer::singleShot(0, this, [this] { showOnce(m_window, m_wanted); });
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
