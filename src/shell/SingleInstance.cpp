/*
 * Decides through ownership of a session-bus name whether this start is the first, and carries a
 * launch command from a later start to the first. A start calls claim; on Running it can call
 * handOver, while the owner receives the code in LaunchCommand and calls release before giving
 * way.
 */
#include "shell/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>

namespace {

constexpr int kHandOverTimeoutMs = 5000;

} // namespace

InstanceService::InstanceService(std::function<void(int code)> received, QObject* parent)
    : QObject(parent), m_received(std::move(received))
{
}

void InstanceService::LaunchCommand(int code)
{
    // The delay of 0 lets the bus call return first, so the caller is not kept waiting while the
    // command runs. A service destroyed in between drops it.
    QTimer::singleShot(0, this, [this, code] {
        if (m_received)
            m_received(code);
    });
}

namespace SingleInstance {

Claim claim(QDBusConnection bus, InstanceService* service)
{
    if (!bus.isConnected())
        return Claim::NoBus;
    // The object is served before the name is requested, so whoever sees the name finds something
    // to call.
    bus.registerObject(QStringLiteral("/"), service, QDBusConnection::ExportScriptableSlots);
    QDBusConnectionInterface* names = bus.interface();
    if (!names)
        return Claim::NoBus;
    // Without queueing, a later start is refused at once instead of inheriting the name later.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = names->registerService(
        QString::fromLatin1(kServiceName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid())
        return Claim::NoBus;
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return Claim::First;
    bus.unregisterObject(QStringLiteral("/"));
    return Claim::Running;
}

bool handOver(QDBusConnection bus, int code)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kServiceName), QStringLiteral("/"), QString::fromLatin1(kInterface),
        QStringLiteral("LaunchCommand"));
    call << code;
    const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, kHandOverTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void release(QDBusConnection bus)
{
    if (!bus.isConnected())
        return;
    // The reverse order of claim: the name goes before the object behind it.
    bus.unregisterService(QString::fromLatin1(kServiceName));
    bus.unregisterObject(QStringLiteral("/"));
}

} // namespace SingleInstance
