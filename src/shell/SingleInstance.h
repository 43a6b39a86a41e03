#pragma once

// One running instance per desktop session: the first start owns the session-bus name
// net.bazvin.Bazvin and serves LaunchCommand(i) on object "/"; a later start hands its
// launch command to the owner and ends. Owning the name decides, so two starts at the same
// moment give one instance.

#include <functional>
#include <QDBusConnection>
#include <QObject>

// The object a second start calls.
class InstanceService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.bazvin.Bazvin")

public:
    // `received` runs on the event loop after the call has been answered, as a posted
    // message would.
    explicit InstanceService(std::function<void(int code)> received, QObject* parent = nullptr);

public slots:
    Q_SCRIPTABLE void LaunchCommand(int code);

private:
    std::function<void(int)> m_received;
};

namespace SingleInstance {

inline constexpr char kServiceName[] = "net.bazvin.Bazvin";
inline constexpr char kInterface[] = "net.bazvin.Bazvin";

enum class Claim
{
    First,   // this start owns the name and serves the commands
    Running, // another instance owns it
    NoBus,   // no session bus: this start runs alone
};

// Serves `service` on "/" and asks for the name.
Claim claim(QDBusConnection bus, InstanceService* service);

// Hands `code` (0 too) to the running instance; false when it did not answer.
bool handOver(QDBusConnection bus, int code);

// Gives the name up (before a restart starts the new instance).
void release(QDBusConnection bus);

} // namespace SingleInstance
