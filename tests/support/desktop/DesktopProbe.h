#pragma once

// What a user of the test desktop sees and does, read and done through the X server: the
// window manager's view of a window (WM_STATE, _NET_WM_STATE, mapped or not, active or not,
// where it is drawn) and real key presses and clicks (XTest), which reach the window manager
// as a person's would. Windows are X window ids (QWidget::winId() of a top-level window, or
// one of clientWindows()).

#include <functional>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWindow>

class QWidget;

namespace DesktopProbe {

// Whether the test runs on the test desktop (an X display, Qt on xcb).
bool available();

// The ICCCM state the window manager keeps on a client window; Absent when it set none.
enum class WmState
{
    Absent,
    Withdrawn,
    Normal,
    Iconic
};
WmState wmState(WId window);
QString name(WmState state);

// The atoms of _NET_WM_STATE ("_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_MAXIMIZED_VERT", ...).
QStringList netWmState(WId window);
bool hasNetWmState(WId window, const QString& atom);
// The window manager's _NET_WM_ALLOWED_ACTIONS ("_NET_WM_ACTION_MINIMIZE", ...).
QStringList allowedActions(WId window);
// _NET_WM_WINDOW_TYPE atoms, and WM_TRANSIENT_FOR (0 when none).
QStringList windowTypes(WId window);
WId transientFor(WId window);

// Mapped and every ancestor mapped (the X server's IsViewable).
bool isViewable(WId window);
// The window manager's _NET_ACTIVE_WINDOW (0 when none), and the X input focus.
WId activeWindow();
WId inputFocus();
QWidget* focusWidget();

// Normal state, viewable and the active window: what a person sees as "the window in front".
bool isShownInFront(WId window);
// A top-level window of this program that is ready for a person's clicks and keys: shown in
// front, active for this program too, and standing where the window manager put it (clicks
// are aimed from where the program believes its widgets are). Wait for it after a show.
bool isReadyForInput(const QWidget* window);
// One line for failure messages: state, _NET_WM_STATE, viewable, active.
QString describe(WId window);

// The window's area on the screen, and that of the frame the window manager drew around it.
QRect geometry(WId window);
QRect frameGeometry(WId window);

// The top-level windows the window manager manages (_NET_CLIENT_LIST), their titles
// (_NET_WM_NAME) and owners (_NET_WM_PID).
QList<WId> clientWindows();
QString title(WId window);
qint64 pid(WId window);
// Every window of the X server's tree (managed or not, mapped or not) that the program `pid`
// created with the title `title`: a window hidden in the notification area is no longer in
// the window manager's list.
QList<WId> findWindows(qint64 pid, const QString& title);
// Asks the window manager to activate the window, as a taskbar or pager does.
void requestActivation(WId window);
// Asks the window manager to move the window's frame to `frameTopLeft`, as a person dragging
// its title bar does.
void requestMove(WId window, const QPoint& frameTopLeft);
// Asks the window manager to minimise the window, as its minimise button does.
void requestMinimise(WId window);

// Pings the window's program as the window manager does (_NET_WM_PING); true once it
// answers. A program answers in turn with the other events of its windows, so when it has
// answered it has taken in everything sent to it before (a focus change, keys): wait for
// another program's window to be shown in front with the input focus, then for its answer,
// before keys are aimed at it.
bool answersPing(WId window, int timeoutMs = 5000);

// Real input. Keys read as "Return", "Alt+F4", "Ctrl+Shift+Tab", "a", "F3"; text is typed
// character by character. Each returns false when a key has no key code on this keyboard.
bool pressKeys(const QString& keys);
bool typeText(const QString& text);
void click(const QPoint& screenPos, Qt::MouseButton button = Qt::LeftButton);
void doubleClick(const QPoint& screenPos);
// A click in the middle of the widget.
void click(const QWidget* widget, Qt::MouseButton button = Qt::LeftButton);

// Waits, handling this program's events, until the predicate holds; false if it did not
// within the time.
bool waitUntil(const std::function<bool()>& predicate, int timeoutMs = 5000);

// The whole screen as a PNG in the screenshot folder; the path written or empty.
QString saveScreen(const QString& name);

} // namespace DesktopProbe
