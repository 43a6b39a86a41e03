#include "TrayProbe.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>

namespace DesktopProbe {

namespace {

// A connection of the probe's own, so that calls reach an item of this program through the
// bus as a host's do.
QDBusConnection hostConnection()
{
    const QString name = QStringLiteral("bazvin-desktop-probe");
    QDBusConnection connection(name);
    if (connection.isConnected())
        return connection;
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

} // namespace

QStringList trayItems()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.StatusNotifierWatcher"), QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher")
        << QStringLiteral("RegisteredStatusNotifierItems");
    const QDBusReply<QDBusVariant> reply = hostConnection().call(get);
    return reply.isValid() ? reply.value().variant().toStringList() : QStringList();
}

bool clickTrayItem(const QString& item, const QString& method)
{
    const QString service = item.section('/', 0, 0);
    const QString path =
        item.contains('/') ? '/' + item.section('/', 1) : QStringLiteral("/StatusNotifierItem");
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.kde.StatusNotifierItem"), method);
    call << 10 << 10;
    // Sent without waiting for the answer, as a host does: the item may answer only once
    // its menu has closed.
    return hostConnection().send(call);
}

} // namespace DesktopProbe
