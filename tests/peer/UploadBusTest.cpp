// BazvinUL on the session bus: a listener object made through the factory takes a peer,
// serves a listing and goes away with the program when it is released.

#include "platform/Wait.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// Runs the upload program as a separate process on a message bus of its own and plays both its
// host and its peer. The host side goes through D-Bus proxies: create an object, listen, accept,
// set the folder, start, and release it at the end. The peer side is a plain TCP socket that
// speaks the numbered messages. The order matters, since the program must own its name before the
// factory is called, and the accept call must wait for its event.
const QString BusName = QStringLiteral("net.bazvin.BazvinUL");
const QString Interface = QStringLiteral("net.bazvin.BazvinUpload");

bool waitFor(const std::function<bool()>& done)
{
    return Wait::pumpUntil(done, QDeadlineTimer(5000));
}

// A bus of the test's own, so that no other test's component program can own the name.
struct PrivateBus
{
    QProcess daemon;
    QString address;

    PrivateBus()
    {
        // Without forking, the daemon stays the direct child that the destructor can kill. The
        // address is printed on descriptor 1, standard output, where readLine finds it.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")});
        // If the daemon does not start or prints nothing in time, address stays empty, which the
        // test asserts against before it connects.
        if (daemon.waitForStarted(5000))
            waitFor([&] { return daemon.canReadLine(); });
        address = QString::fromUtf8(daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Qt keeps a connection under its name until it is dropped here. Otherwise a later
        // connectToBus with that name would get the old connection to a dead daemon.
        QDBusConnection::disconnectFromBus(QStringLiteral("upload-bus-test"));
        daemon.kill();
        daemon.waitForFinished(5000);
    }
    QDBusConnection connection() const
    {
        return QDBusConnection::connectToBus(address, QStringLiteral("upload-bus-test"));
    }
};

} // namespace

TEST(UploadBus, ListenerServesAPeerAndTheProgramEndsWithItsLastObject)
{
    // Declared first and so destroyed last, after the proxies and the program that use this bus.
    PrivateBus privateBus;
    ASSERT_FALSE(privateBus.address.isEmpty());
    QDBusConnection bus = privateBus.connection();
    ASSERT_TRUE(bus.isConnected());
    const auto nameOwned = [&] { return bus.interface()->isServiceRegistered(BusName).value(); };
    // The path is relative to the test binary, so it depends on the layout of the build tree.
    const QString program =
        QDir(QCoreApplication::applicationDirPath()).filePath("../../src/peer/upload/BazvinUL");
    ASSERT_TRUE(QFile::exists(program));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program finds its session bus through this variable. The rest of the environment is
    // passed on unchanged.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), privateBus.address);
    process.setProcessEnvironment(environment);
    process.start(program, {});
    ASSERT_TRUE(waitFor(nameOwned));

    QTemporaryDir root;
    QDir().mkpath(root.path() + "/Red bike");
    QFile file(root.path() + "/Red bike/ten.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    file.close();

    QDBusInterface factory(BusName, QStringLiteral("/"), QStringLiteral("net.bazvin.Factory"), bus);
    const QDBusReply<QDBusObjectPath> created = factory.call(QStringLiteral("Create"));
    ASSERT_TRUE(created.isValid());
    const QString path = created.value().path();
    EXPECT_TRUE(path.startsWith(QStringLiteral("/BazvinUpload/")));

    QDBusInterface object(BusName, path, Interface, bus);
    // A program that hangs fails a call after two seconds instead of holding the test for the
    // longer D-Bus default.
    object.setTimeout(2000);
    // The interface relays the object's events as its own signals.
    QSignalSpy accepted(&object, SIGNAL(Accepted()));
    QSignalSpy connected(&object, SIGNAL(Connected()));
    ASSERT_TRUE(accepted.isValid());
    // D-Bus tells integer widths apart, so both values are wrapped in the exact type. Port 0 lets
    // the system choose a free port, which Listen then returns.
    EXPECT_TRUE(object.setProperty("ListeningPort", QVariant::fromValue<ushort>(0)));
    EXPECT_TRUE(object.setProperty("BufferSize", QVariant::fromValue<short>(256)));
    const QDBusReply<QDBusVariant> listened = object.call(QStringLiteral("Listen"));
    ASSERT_TRUE(listened.isValid());
    const ushort port = listened.value().variant().value<ushort>();
    ASSERT_NE(port, 0);
    // While the object is listening, a repeated call answers with an empty string and not with the
    // port again.
    const QDBusReply<QDBusVariant> again = object.call(QStringLiteral("Listen"));
    EXPECT_EQ(again.value().variant(), QVariant(QString()));

    QTcpSocket peer;
    QByteArray received;
    QObject::connect(&peer, &QTcpSocket::readyRead, [&] { received += peer.readAll(); });
    peer.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(waitFor([&] { return accepted.count() == 1; }));
    EXPECT_EQ(object.call(QStringLiteral("ForceAccept")).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(waitFor([&] { return connected.count() == 1; }));
    EXPECT_TRUE(object.setProperty("LocalPath", root.path()));
    EXPECT_EQ(object.call(QStringLiteral("Upload")).type(), QDBusMessage::ReplyMessage);

    // TCP keeps no message borders, so the wait is for as many bytes as the answer has. The
    // comparison then also catches surplus bytes that came along. An empty message only waits for
    // what the session sends unasked.
    const auto exchange = [&](const QByteArray& message, const QByteArray& answer) {
        received.clear();
        if (!message.isEmpty())
            peer.write(message);
        waitFor([&] { return received.size() >= answer.size(); });
        EXPECT_EQ(received, answer) << message.constData();
    };
    exchange({}, "500");
    exchange("106bob", "206");
    exchange("111Red bike\\", "2020000000010");
    // The answer is 200, the size in nine digits (000000010), the number of files in four (0001)
    // and the name.
    exchange("100Red bike\\", "2000000000100001ten.txt");
    exchange("105", "0123456789");
    exchange("102", "203");

    const QDBusReply<QVariantMap> snapshot = object.call(QStringLiteral("Snapshot"));
    ASSERT_TRUE(snapshot.isValid());
    EXPECT_EQ(snapshot.value().value("ReadyToClose").toInt(), 3);
    EXPECT_EQ(snapshot.value().value("UserName").toString(), QStringLiteral("bob"));
    EXPECT_EQ(snapshot.value().value("FolderProgressBytes").toLongLong(), 10);
    EXPECT_EQ(snapshot.value().value("FileList").toString(), QStringLiteral("ten.txt\r\n"));

    // ChatDisconnect on a connection that cannot carry it is a failed call.
    peer.disconnectFromHost();
    waitFor([&] { return object.property("ReadyToClose").toInt() == 3; });
    EXPECT_EQ(object.call(QStringLiteral("ChatDisconnect")).type(), QDBusMessage::ErrorMessage);

    EXPECT_EQ(object.call(QStringLiteral("UnloadMe")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(object.call(QStringLiteral("Release")).type(), QDBusMessage::ReplyMessage);
    // Nobody asks the program to quit. Releasing its one object must be enough to free the name
    // and end the process.
    EXPECT_TRUE(waitFor([&] { return !nameOwned(); }));
    EXPECT_TRUE(waitFor([&] { return process.state() == QProcess::NotRunning; }));
}
