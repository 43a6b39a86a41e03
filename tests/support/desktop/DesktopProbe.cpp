/*
 * Reads window properties and the window tree from the X server, asks the window manager for
 * changes with client messages, and sends key and button events through XTest. The Xlib calls
 * share the one connection that x() opens on first use, so their requests reach the server in the
 * order they are made. Requests end in XSync(), which waits for the server but not for the window
 * manager or the target program to act; waitUntil() bridges that gap by polling a predicate while
 * this program's events keep running.
 */
#include "DesktopProbe.h"

#include "support/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <vector>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace DesktopProbe {

namespace {

// A connection of the probe's own: what it reads is the X server's view, not this program's.
struct Connection
{
    Display* display = nullptr;
    Connection() { display = XOpenDisplay(nullptr); }
    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
    }
};

Display* x()
{
    // Opened on the first call and closed when the program exits. The pointer stays null when no
    // display could be opened.
    static Connection connection;
    return connection.display;
}

Atom atom(const char* name)
{
    // False creates the atom when the server does not know it yet, so a name no program has used
    // still gives an atom to compare with.
    return XInternAtom(x(), name, False);
}

QString atomName(Atom value)
{
    char* text = XGetAtomName(x(), value);
    const QString name = QString::fromLatin1(text ? text : "");
    if (text)
        XFree(text);
    return name;
}

// A 32-bit property as its items (Xlib hands them over as longs).
std::vector<unsigned long> property(Window window, const char* name, Atom type)
{
    std::vector<unsigned long> items;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // At most 4096 32-bit units are read, and the property is left in place. A missing property,
    // another type or another format ends in an empty list.
    if (XGetWindowProperty(x(), window, atom(name), 0, 4096, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

QStringList atomNames(Window window, const char* name)
{
    QStringList names;
    for (unsigned long value : property(window, name, XA_ATOM))
        names << atomName(value);
    return names;
}

bool keyCodeFor(KeySym symbol, KeyCode& code, bool& shifted)
{
    code = XKeysymToKeycode(x(), symbol);
    if (code == 0)
        return false;
    // The symbol needs Shift when the key's unshifted level holds something else: for "A" the key
    // gives "a" (0x61, not 0x41), so shifted becomes true.
    shifted = XkbKeycodeToKeysym(x(), code, 0, 0) != symbol;
    return true;
}

void sendKey(KeyCode code, bool down)
{
    // The last argument is a delay in milliseconds; CurrentTime is 0, so the event goes out at
    // once.
    XTestFakeKeyEvent(x(), code, down ? True : False, CurrentTime);
}

KeySym symbolOf(const QString& key)
{
    static const QHash<QString, QString> aliases = {
        {"esc", "Escape"},    {"enter", "Return"}, {"del", "Delete"},     {"ins", "Insert"},
        {"pgup", "Prior"},    {"pgdown", "Next"},  {"ctrl", "Control_L"}, {"alt", "Alt_L"},
        {"shift", "Shift_L"}, {"meta", "Super_L"}, {"super", "Super_L"},  {"space", "space"},
    };
    const QString name = aliases.value(key.toLower(), key);
    // Latin-1 characters have key symbols equal to their codes, so "a" is 0x61. Longer names such
    // as "F4" are looked up by Xlib, which is case-sensitive; only the aliases above ignore case.
    if (name.size() == 1 && name.at(0).unicode() < 0x100)
        return name.at(0).unicode();
    return XStringToKeysym(name.toLatin1().constData());
}

unsigned buttonNumber(Qt::MouseButton button)
{
    // X numbers the buttons 1 left, 2 middle, 3 right, unlike Qt's flags. Any other Qt button
    // counts as left.
    switch (button) {
    case Qt::RightButton:
        return 3;
    case Qt::MiddleButton:
        return 2;
    default:
        return 1;
    }
}

} // namespace

bool available()
{
    // The platform is tested first, so no X connection is opened under another one. The functions
    // here that use x() pass it to Xlib unchecked and need this to be true.
    return QGuiApplication::platformName() == QLatin1String("xcb") && x() != nullptr;
}

WmState wmState(WId window)
{
    const Atom type = atom("WM_STATE");
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    WmState state = WmState::Absent;
    // WM_STATE is a property whose type is the atom of the same name. Its first item is the state;
    // a value outside the three known ones leaves Absent.
    if (XGetWindowProperty(x(), window, type, 0, 2, False, type, &actualType, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count >= 1) {
        switch (reinterpret_cast<const unsigned long*>(data)[0]) {
        case WithdrawnState:
            state = WmState::Withdrawn;
            break;
        case NormalState:
            state = WmState::Normal;
            break;
        case IconicState:
            state = WmState::Iconic;
            break;
        default:
            break;
        }
    }
    if (data)
        XFree(data);
    return state;
}

QString name(WmState state)
{
    switch (state) {
    case WmState::Withdrawn:
        return QStringLiteral("Withdrawn");
    case WmState::Normal:
        return QStringLiteral("Normal");
    case WmState::Iconic:
        return QStringLiteral("Iconic");
    case WmState::Absent:
        break;
    }
    return QStringLiteral("no WM_STATE");
}

QStringList netWmState(WId window)
{
    return atomNames(window, "_NET_WM_STATE");
}

bool hasNetWmState(WId window, const QString& atomName)
{
    return netWmState(window).contains(atomName);
}

QStringList allowedActions(WId window)
{
    return atomNames(window, "_NET_WM_ALLOWED_ACTIONS");
}

QStringList windowTypes(WId window)
{
    return atomNames(window, "_NET_WM_WINDOW_TYPE");
}

WId transientFor(WId window)
{
    const auto owner = property(window, "WM_TRANSIENT_FOR", XA_WINDOW);
    return owner.empty() ? 0 : owner.front();
}

bool isViewable(WId window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(x(), window, &attributes) && attributes.map_state == IsViewable;
}

WId activeWindow()
{
    const auto active = property(DefaultRootWindow(x()), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? 0 : active.front();
}

WId inputFocus()
{
    // Besides a window this can be None (0) or PointerRoot (1), when the focus follows the
    // pointer.
    Window focus = None;
    int revert = 0;
    XGetInputFocus(x(), &focus, &revert);
    return focus;
}

QWidget* focusWidget()
{
    return QApplication::focusWidget();
}

bool isShownInFront(WId window)
{
    return wmState(window) == WmState::Normal && isViewable(window) && activeWindow() == window;
}

bool isReadyForInput(const QWidget* window)
{
    // The last test compares Qt's idea of the window's top left corner with the X server's. They
    // can differ for a moment after the window manager has moved the window, and a click aimed by
    // mapToGlobal() would then miss.
    return window && isShownInFront(window->winId()) && QApplication::activeWindow() == window &&
           window->mapToGlobal(QPoint()) == geometry(window->winId()).topLeft();
}

QString describe(WId window)
{
    // All four texts go into one arg() call, so a percent sign inside one of them is not taken for
    // a placeholder. The active window's id is in hexadecimal: 44040195 reads 0x2a00003.
    return QStringLiteral("%1, [%2], %3, %4")
        .arg(name(wmState(window)), netWmState(window).join(' '),
             isViewable(window) ? QStringLiteral("viewable") : QStringLiteral("not viewable"),
             activeWindow() == window
                 ? QStringLiteral("active")
                 : QStringLiteral("not active (0x%1 is)").arg(activeWindow(), 0, 16));
}

QRect geometry(WId window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x(), window, &attributes))
        return {};
    int left = 0, top = 0;
    Window child = None;
    // The position in the attributes is relative to the parent, which may be the window manager's
    // frame, so the window's own origin (0, 0) is translated to root coordinates instead.
    XTranslateCoordinates(x(), window, DefaultRootWindow(x()), 0, 0, &left, &top, &child);
    return QRect(left, top, attributes.width, attributes.height);
}

QRect frameGeometry(WId window)
{
    // The window manager's frame is the window's ancestor just below the root.
    Window current = window;
    // Climbs one parent per round. A window without a frame stops in the first round and gives its
    // own geometry; a failed query stops at the last window reached.
    for (;;) {
        Window root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(x(), current, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            break;
        current = parent;
    }
    return geometry(current);
}

QList<WId> clientWindows()
{
    QList<WId> windows;
    for (unsigned long window : property(DefaultRootWindow(x()), "_NET_CLIENT_LIST", XA_WINDOW))
        windows << window;
    return windows;
}

QString title(WId window)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString text;
    // The title is UTF-8 text of format 8, which property() would turn away, so it is read here.
    // For this format count is a number of bytes.
    if (XGetWindowProperty(x(), window, atom("_NET_WM_NAME"), 0, 4096, False, atom("UTF8_STRING"),
                           &actualType, &format, &count, &after, &data) == Success &&
        data && format == 8)
        text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    if (data)
        XFree(data);
    return text;
}

qint64 pid(WId window)
{
    const auto value = property(window, "_NET_WM_PID", XA_CARDINAL);
    return value.empty() ? 0 : qint64(value.front());
}

QList<WId> findWindows(qint64 owner, const QString& wanted)
{
    QList<WId> found;
    // A std::function, because the lambda has to call itself. The root is depth 0, its children 1
    // and the windows inside frames 2, where the walk ends.
    std::function<void(Window, int)> walk = [&](Window window, int depth) {
        if (pid(window) == owner && title(window) == wanted)
            found << window;
        Window root = None, parent = None, *children = nullptr;
        unsigned count = 0;
        // Clients sit at most two levels down: below the root, or inside a frame.
        if (depth >= 2 || !XQueryTree(x(), window, &root, &parent, &children, &count))
            return;
        // Copied so that Xlib's list is freed before the recursion goes deeper.
        const std::vector<Window> below(children, children + count);
        if (children)
            XFree(children);
        for (Window child : below)
            walk(child, depth + 1);
    };
    walk(DefaultRootWindow(x()), 0);
    return found;
}

void requestActivation(WId window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager or taskbar
    event.xclient.data.l[1] = CurrentTime;
    // The message goes to the root window with these two masks because the window manager listens
    // there for requests, not on the client window.
    XSendEvent(x(), DefaultRootWindow(x()), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(x(), False);
}

void requestMove(WId window, const QPoint& frameTopLeft)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom("_NET_MOVERESIZE_WINDOW");
    event.xclient.format = 32;
    // North-west gravity (the frame's corner goes there), x and y given, from a pager.
    event.xclient.data.l[0] = NorthWestGravity | (1 << 8) | (1 << 9) | (2 << 12);
    event.xclient.data.l[1] = frameTopLeft.x();
    event.xclient.data.l[2] = frameTopLeft.y();
    XSendEvent(x(), DefaultRootWindow(x()), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(x(), False);
}

void requestMinimise(WId window)
{
    // Xlib sends the window manager a WM_CHANGE_STATE message for this; the window is not unmapped
    // from here.
    XIconifyWindow(x(), window, DefaultScreen(x()));
    XSync(x(), False);
}

bool answersPing(WId window, int timeoutMs)
{
    // Each ping gets a new number, so a late answer to an earlier ping, still under way after its
    // timeout, is not taken for this one.
    static long stamp = 0;
    ++stamp;
    const Window root = DefaultRootWindow(x());
    const Atom protocols = atom("WM_PROTOCOLS");
    const Atom ping = atom("_NET_WM_PING");
    // The answer goes to the root window, to those who listen there for its changes or its
    // children's (programs differ in which they address).
    XSelectInput(x(), root, StructureNotifyMask | SubstructureNotifyMask);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = long(window);
    XSendEvent(x(), window, False, NoEventMask, &event);
    XSync(x(), False);
    // Waiting through waitUntil() keeps this program's events running, so it can also answer a
    // ping to a window of its own.
    const bool answered = waitUntil(
        [&] {
            while (XPending(x()) > 0) {
                XEvent reply;
                XNextEvent(x(), &reply);
                if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                    Atom(reply.xclient.data.l[0]) == ping && reply.xclient.data.l[1] == stamp &&
                    WId(reply.xclient.data.l[2]) == window)
                    return true;
            }
            return false;
        },
        timeoutMs);
    // Listening ends here, and the sync below with True throws away the events still queued, so
    // they do not pile up on the shared connection.
    XSelectInput(x(), root, NoEventMask);
    XSync(x(), True); // what came meanwhile is of no use
    return answered;
}

bool pressKeys(const QString& keys)
{
    // "+" alone is a key; otherwise it joins modifiers to the key.
    const QStringList parts = keys == QLatin1String("+") ? QStringList{keys} : keys.split('+');
    // All key codes are found before the first event is sent, so an unknown key returns false with
    // nothing pressed.
    std::vector<KeyCode> codes;
    bool shifted = false;
    for (const QString& part : parts) {
        KeyCode code = 0;
        bool needsShift = false;
        if (!keyCodeFor(symbolOf(part), code, needsShift))
            return false;
        codes.push_back(code);
        // Each part overwrites the flag, so the last one decides. In "Ctrl+A" the capital adds a
        // Shift press, while "Ctrl+a" goes without.
        shifted = needsShift && part.size() == 1 && part != part.toLower();
    }
    KeyCode shift = 0;
    bool unused = false;
    if (shifted)
        keyCodeFor(XK_Shift_L, shift, unused);
    if (shift)
        sendKey(shift, true);
    for (KeyCode code : codes)
        sendKey(code, true);
    // Released in reverse, as a hand does: "Alt+F4" gives Alt down, F4 down, F4 up, Alt up. A key
    // left down would affect all input after it.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        sendKey(*it, false);
    if (shift)
        sendKey(shift, false);
    XSync(x(), False);
    return true;
}

bool typeText(const QString& text)
{
    KeyCode shift = 0;
    bool unused = false;
    keyCodeFor(XK_Shift_L, shift, unused);
    for (const QChar character : text) {
        // A line feed becomes the Return key. Characters beyond Latin-1 use X's Unicode symbols,
        // 0x1000000 plus the code: the euro sign, U+20AC, is 0x10020AC.
        const KeySym symbol = character == '\n' ? XK_Return
                              : character.unicode() < 0x100
                                  ? KeySym(character.unicode())
                                  : KeySym(0x1000000 + character.unicode());
        KeyCode code = 0;
        bool shifted = false;
        // Text is sent as it is read, so on false the characters before this one have already been
        // typed.
        if (!keyCodeFor(symbol, code, shifted))
            return false;
        if (shifted)
            sendKey(shift, true);
        sendKey(code, true);
        sendKey(code, false);
        if (shifted)
            sendKey(shift, false);
        XSync(x(), False);
    }
    return true;
}

void click(const QPoint& screenPos, Qt::MouseButton button)
{
    // The pointer moves first, since a button event lands wherever the pointer is; -1 means the
    // screen it is on now.
    XTestFakeMotionEvent(x(), -1, screenPos.x(), screenPos.y(), CurrentTime);
    XTestFakeButtonEvent(x(), buttonNumber(button), True, CurrentTime);
    XTestFakeButtonEvent(x(), buttonNumber(button), False, CurrentTime);
    XSync(x(), False);
}

void doubleClick(const QPoint& screenPos)
{
    // The two clicks follow each other without a pause, to fall within the double-click interval.
    click(screenPos);
    click(screenPos);
}

void click(const QWidget* widget, Qt::MouseButton button)
{
    click(widget->mapToGlobal(widget->rect().center()), button);
}

bool waitUntil(const std::function<bool()>& predicate, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The predicate runs at least once, even with a timeout of 0, and once more after time is up,
    // so a change during the last wait still counts. It can run many times, so it should be cheap
    // and repeatable.
    while (!predicate()) {
        if (clock.elapsed() > timeoutMs)
            return predicate();
        QTest::qWait(10);
    }
    return true;
}

QString saveScreen(const QString& fileName)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !QDir().mkpath(Screenshot::folder()))
        return {};
    const QString path = QDir(Screenshot::folder()).filePath(fileName + QStringLiteral(".png"));
    // Window 0 stands for the whole screen, so frames and other programs' windows are in the
    // picture too, unlike in Screenshot::save(). The format follows from the file's ending.
    return screen->grabWindow(0).save(path) ? path : QString();
}

} // namespace DesktopProbe
