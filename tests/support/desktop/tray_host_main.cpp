// bazvin-test-tray-host: the notification area of the test desktop. It owns the session
// bus's StatusNotifierWatcher and registers itself as the StatusNotifierHost, which is what
// Qt's bus-based tray looks for before it shows an icon. Items register with the watcher and
// are dropped when their owner leaves the bus. Prints "ready" once both names are held.

#include <cstdio>
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QStringList>

namespace {

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");

// Keeps items and hosts as plain string lists and reports changes through Qt signals, which
// WatcherAdaptor passes on to the bus. The part of an item before its first "/" is the bus name of
// its owner, and dropService relies on that.
class StatusNotifierWatcher : public QObject
{
    Q_OBJECT
public:
    explicit StatusNotifierWatcher(QDBusConnection bus) : m_bus(bus), m_owners(this)
    {
        m_owners.setConnection(bus);
        m_owners.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(&m_owners, &QDBusServiceWatcher::serviceUnregistered, this,
                &StatusNotifierWatcher::dropService);
    }

    QStringList items() const { return m_items; }
    bool hostRegistered() const { return !m_hosts.isEmpty(); }

    // An item names itself by its bus name, or by an object path on the caller's name.
    void registerItem(const QString& serviceOrPath, const QString& sender)
    {
        // A path alone does not say whose it is, so the caller's bus name goes in front:
        // "/StatusNotifierItem" from ":1.42" is kept as ":1.42/StatusNotifierItem". A bus name is
        // kept as it came.
        const QString item = serviceOrPath.startsWith('/') ? sender + serviceOrPath : serviceOrPath;
        // Registering the same item twice changes nothing and sends no second signal.
        if (m_items.contains(item))
            return;
        m_items << item;
        // The bus knows names, not paths, so only ":1.42" of ":1.42/StatusNotifierItem" is
        // watched.
        m_owners.addWatchedService(item.section('/', 0, 0));
        emit itemRegistered(item);
    }

    void registerHost(const QString& service)
    {
        if (m_hosts.contains(service))
            return;
        m_hosts << service;
        m_owners.addWatchedService(service);
        emit hostRegisteredSignal();
    }

signals:
    void itemRegistered(const QString& item);
    void itemUnregistered(const QString& item);
    void hostRegisteredSignal();

private:
    void dropService(const QString& service)
    {
        // Walks a copy, because removeAll changes m_items inside the loop. One owner may have
        // several items, and each gets its own signal.
        for (const QString& item : QStringList(m_items)) {
            if (item.section('/', 0, 0) == service) {
                m_items.removeAll(item);
                emit itemUnregistered(item);
            }
        }
        // The name may be a host's instead of an item's. Once the last host is gone,
        // hostRegistered() is false again.
        m_hosts.removeAll(service);
        m_owners.removeWatchedService(service);
    }

    QDBusConnection m_bus;
    QDBusServiceWatcher m_owners;
    QStringList m_items;
    QStringList m_hosts;
};

// The bus face of the watcher (interface org.kde.StatusNotifierWatcher).
class WatcherAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    // The watcher is the parent, which is how Qt D-Bus finds the adaptor of an exported object. It
    // also deletes the adaptor, so m_watcher needs no ownership.
    WatcherAdaptor(StatusNotifierWatcher* watcher)
        : QDBusAbstractAdaptor(watcher), m_watcher(watcher)
    {
        connect(watcher, &StatusNotifierWatcher::itemRegistered, this,
                &WatcherAdaptor::StatusNotifierItemRegistered);
        connect(watcher, &StatusNotifierWatcher::itemUnregistered, this,
                &WatcherAdaptor::StatusNotifierItemUnregistered);
        connect(watcher, &StatusNotifierWatcher::hostRegisteredSignal, this,
                &WatcherAdaptor::StatusNotifierHostRegistered);
    }

    QStringList registeredItems() const { return m_watcher->items(); }
    bool isHostRegistered() const { return m_watcher->hostRegistered(); }
    int protocolVersion() const { return 0; }

public slots:
    // Qt D-Bus fills in the trailing QDBusMessage itself, so callers pass just the string. The
    // message is the source of the sender's name that registerItem needs for a bare path.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        m_watcher->registerItem(service, message.service());
    }
    void RegisterStatusNotifierHost(const QString& service) { m_watcher->registerHost(service); }

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    StatusNotifierWatcher* m_watcher;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "bazvin-test-tray-host: no session bus\n");
        return 1;
    }
    StatusNotifierWatcher watcher(bus);
    // Made before registerObject, so that the interface is there when the object appears on the
    // bus. The watcher owns it.
    new WatcherAdaptor(&watcher);
    const QString host =
        QStringLiteral("org.kde.StatusNotifierHost-%1").arg(QCoreApplication::applicationPid());
    // The object comes before the watcher's name: a client that sees the name appear can call the
    // path at once. The chain stops at the first failure, for example when another process already
    // holds the name.
    if (!bus.registerObject(WatcherPath, &watcher) || !bus.registerService(WatcherService) ||
        !bus.registerService(host)) {
        std::fprintf(stderr, "bazvin-test-tray-host: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    // Called directly rather than over the bus, but with the same effect: the host signal goes out
    // and IsStatusNotifierHostRegistered reads true.
    watcher.registerHost(host);
    std::printf("ready\n");
    // Output to a pipe is buffered, so without the flush a waiting parent process would not see
    // the line while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}

#include "tray_host_main.moc"
