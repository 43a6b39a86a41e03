#include "peer/protocol/ComponentHost.h"

#include "factoryadaptor.h"
#include "peer/protocol/ComponentGate.h"
#include "peer/protocol/ComponentObject.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>

ComponentHost::ComponentHost(ComponentDescription description, QDBusConnection connection,
                             QObject* parent)
    : QObject(parent), description_(std::move(description)), connection_(std::move(connection)),
      creators_(new QDBusServiceWatcher(QString(), connection_,
                                        QDBusServiceWatcher::WatchForUnregistration, this))
{
    new FactoryAdaptor(this);
    connect(creators_, &QDBusServiceWatcher::serviceUnregistered, this,
            &ComponentHost::ReleaseObjectsOf);
    idle_.setSingleShot(true);
    connect(&idle_, &QTimer::timeout, this, [this] {
        if (objects_.isEmpty())
            Leave();
    });
    linger_.setSingleShot(true);
    connect(&linger_, &QTimer::timeout, this, &ComponentHost::Finish);
    // Without its bus nobody can reach or release the objects any more.
    busWatch_.setInterval(2000);
    connect(&busWatch_, &QTimer::timeout, this, [this] {
        if (!connection_.isConnected() && !finished_) {
            finished_ = true;
            emit Finished();
        }
    });
}

ComponentHost::~ComponentHost()
{
    for (const Entry& entry : std::as_const(objects_)) {
        delete entry.gate;
        delete entry.object;
    }
}

bool ComponentHost::Start()
{
    // The factory is in place before the name is taken: a call that started the program
    // waits in the bus until the name has an owner, and must then find the factory.
    if (!connection_.registerObject(QStringLiteral("/"), this, QDBusConnection::ExportAdaptors))
        return false;
    if (!connection_.registerService(description_.busName)) {
        connection_.unregisterObject(QStringLiteral("/"));
        return false;
    }
    idle_.start(description_.idleSpell);
    busWatch_.start();
    return true;
}

QDBusObjectPath ComponentHost::Create()
{
    const QString creator = calledFromDBus() ? message().service() : QString();
    if (leaving_ && !finished_ && !creator.isEmpty()) {
        // The bus sent this call before the name went. The program stays for it when it can
        // take its name back; when a fresh program owns the name already, the object could
        // not be reached through it, so the call fails.
        if (connection_.registerService(description_.busName)) {
            leaving_ = false;
            linger_.stop();
            idle_.start(description_.idleSpell);
        }
    }
    ComponentObject* object = (leaving_ || finished_ || creator.isEmpty() || !description_.create)
                                  ? nullptr
                                  : description_.create();
    if (!object || !ComponentGate::AdaptorOf(object)) {
        delete object;
        if (calledFromDBus())
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), QString());
        return {};
    }

    const QString path =
        description_.objectPrefix + QLatin1Char('/') + QString::number(nextNumber_++);
    auto* gate = new ComponentGate(object, creator, path, connection_, [this, path] {
        // Out of the bus dispatch: the object and its gate go on the next turn of the loop.
        QMetaObject::invokeMethod(
            this, [this, path] { Release(path); }, Qt::QueuedConnection);
    });
    if (!connection_.registerVirtualObject(path, gate)) {
        delete gate;
        delete object;
        sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), QString());
        return {};
    }
    objects_.insert(path, Entry{object, gate});
    idle_.stop();

    if (!creators_->watchedServices().contains(creator)) {
        creators_->addWatchedService(creator);
        // A creator that left before the watch began would never be reported.
        if (!connection_.interface()->isServiceRegistered(creator).value())
            QMetaObject::invokeMethod(
                this, [this, creator] { ReleaseObjectsOf(creator); }, Qt::QueuedConnection);
    }
    return QDBusObjectPath(path);
}

void ComponentHost::Release(const QString& path)
{
    const auto found = objects_.constFind(path);
    if (found == objects_.constEnd())
        return;
    const Entry entry = found.value();
    const QString creator = entry.gate->Creator();
    objects_.erase(found);
    connection_.unregisterObject(path);
    entry.gate->deleteLater();
    entry.object->deleteLater();

    const bool creatorHasMore =
        std::any_of(objects_.cbegin(), objects_.cend(),
                    [&creator](const Entry& other) { return other.gate->Creator() == creator; });
    if (!creatorHasMore)
        creators_->removeWatchedService(creator);
    if (objects_.isEmpty())
        Leave();
}

void ComponentHost::ReleaseObjectsOf(const QString& creator)
{
    QStringList paths;
    for (auto it = objects_.cbegin(); it != objects_.cend(); ++it) {
        if (it.value().gate->Creator() == creator)
            paths.append(it.key());
    }
    for (const QString& path : std::as_const(paths))
        Release(path);
}

void ComponentHost::Leave()
{
    if (leaving_ || finished_)
        return;
    leaving_ = true;
    idle_.stop();
    // The name goes first, so that the bus starts a fresh program for every later call. The
    // call waits for the bus: when it returns, every call that the bus sent here before has
    // reached this connection, and the linger gives them time to be served.
    connection_.unregisterService(description_.busName);
    linger_.start(description_.linger);
}

void ComponentHost::Finish()
{
    if (!leaving_ || finished_ || !objects_.isEmpty())
        return;
    leaving_ = false;
    finished_ = true;
    connection_.unregisterObject(QStringLiteral("/"));
    emit Finished();
}
