/*
 * Runs a private D-Bus session daemon inside a temporary folder, so that programs started through
 * it work on the test's own data and not the user's. Environment supplies the same data folder to
 * the programs run by Register and to the daemon. Start must succeed before NameOwned is asked,
 * and the destructor takes down connection, daemon and programs in that order.
 */
#include "EndToEndBus.h"

#include "platform/Wait.h"

#include <csignal>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QUuid>
#include <sys/types.h>

EndToEndBus::EndToEndBus()
{
    QDir(root_.path()).mkpath(QStringLiteral("data"));
}

EndToEndBus::~EndToEndBus()
{
    // Note the programs the bus started, so that none outlives the test.
    if (connection_.isConnected()) {
        // The process ids must be asked for while the bus still answers. A name that nobody owns
        // gives an invalid reply and is passed over.
        for (const char* name : {"net.bazvin.BazvinDL", "net.bazvin.BazvinUL"}) {
            const auto pid = connection_.interface()->servicePid(QString::fromLatin1(name));
            if (pid.isValid())
                programs_.append(pid.value());
        }
    }
    // The member is a copy that would keep the connection open, so it is let go before the name is
    // disconnected.
    connection_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(connectionName_);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        daemon_.waitForFinished(3000);
    }
    // Without their bus the programs end by themselves; wait a little, then make sure.
    for (qint64 pid : std::as_const(programs_)) {
        // Signal 0 delivers nothing and only tests whether the process exists; a failing call
        // means it is gone.
        Wait::pumpUntil([pid] { return ::kill(pid_t(pid), 0) != 0; }, QDeadlineTimer(4000));
        ::kill(pid_t(pid), SIGKILL);
    }
}

QProcessEnvironment EndToEndBus::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), DataHome());
    // Until Start has read the daemon's address, the inherited bus setting stays as it is.
    if (!address_.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    return environment;
}

bool EndToEndBus::Register(const QString& executable)
{
    QProcess program;
    program.setProcessEnvironment(Environment());
    program.start(executable, {QStringLiteral("--regserver")});
    return program.waitForFinished(10000) && program.exitStatus() == QProcess::NormalExit &&
           program.exitCode() == 0;
}

bool EndToEndBus::Start()
{
    daemon_.setProcessEnvironment(Environment());
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1"),
                   QStringLiteral("--address=unix:dir=") + root_.path()});
    if (!daemon_.waitForStarted(5000))
        return false;
    if (!Wait::pumpUntil([this] { return daemon_.canReadLine(); }, QDeadlineTimer(10000)))
        return false;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    // Connection names are shared by the whole process, so each bus needs its own.
    connectionName_ = QStringLiteral("e2e-") + QUuid::createUuid().toString(QUuid::Id128);
    connection_ = QDBusConnection::connectToBus(address_, connectionName_);
    return connection_.isConnected();
}

bool EndToEndBus::NameOwned(const QString& name)
{
    return connection_.interface()->isServiceRegistered(name).value();
}
