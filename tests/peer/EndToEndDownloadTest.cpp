// BazvinDL as the main program meets it: registered with "--regserver", started by the bus
// on the first Create, driven through the generated proxies. The seller here is a raw TCP
// server of the test that plays the serving side, also a hostile one.

#include "bazvindownloadproxy.h"
#include "EndToEndBus.h"
#include "factoryproxy.h"
#include "peer/protocol/ComponentProgram.h"
#include "platform/Wait.h"

#include <gtest/gtest.h>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

const QString DownloadService = QStringLiteral("net.bazvin.BazvinDL");

// A serving side played by a script: each arrival from the client is answered with the
// messages the script gives, one write each, in order; `HangUp` in place of a message closes
// the connection.
class ScriptedSeller : public QObject
{
public:
    using Script = std::function<QList<QByteArray>(const QByteArray& arrival)>;
    static inline const QByteArray HangUp = QByteArrayLiteral("<hang up>");

    explicit ScriptedSeller(Script script) : script_(std::move(script))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            peer_ = server_.nextPendingConnection();
            QObject::connect(peer_, &QTcpSocket::readyRead, this, [this] {
                const QByteArray arrival = peer_->readAll();
                received.append(arrival);
                outbox_.append(script_(arrival));
                if (!pacer_.isActive())
                    pacer_.start();
            });
            peer_->write("500");
        });
        // Answers go out one at a time, apart, so that each is one arrival on the other side.
        pacer_.setInterval(30);
        QObject::connect(&pacer_, &QTimer::timeout, this, [this] {
            if (outbox_.isEmpty()) {
                pacer_.stop();
                return;
            }
            const QByteArray next = outbox_.takeFirst();
            if (next == HangUp)
                peer_->disconnectFromHost();
            else
                peer_->write(next);
        });
    }

    quint16 Port() const { return server_.serverPort(); }
    QList<QByteArray> received;

private:
    Script script_;
    QTcpServer server_;
    QTcpSocket* peer_ = nullptr;
    QList<QByteArray> outbox_;
    QTimer pacer_;
};

QByteArray header(qint64 length, int count, const QByteArray& name)
{
    return "200" + QByteArray::number(length).rightJustified(9, '0') +
           QByteArray::number(count).rightJustified(4, '0') + name;
}

// Every entry below `root`, as paths relative to it.
QStringList treeOf(const QString& root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(root).relativeFilePath(it.next()));
    entries.sort();
    return entries;
}

class EndToEndDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.Register(QStringLiteral(BAZVIN_DL_PROGRAM)));
        ASSERT_TRUE(bus.Start());
        factory =
            std::make_unique<FactoryProxy>(DownloadService, QStringLiteral("/"), bus.Connection());
        sandbox = bus.Scratch() + QStringLiteral("/sandbox");
        ASSERT_TRUE(QDir().mkpath(sandbox + QStringLiteral("/download")));
    }

    std::unique_ptr<BazvinDownloadProxy> create()
    {
        QDBusPendingReply<QDBusObjectPath> reply = factory->Create();
        reply.waitForFinished();
        EXPECT_FALSE(reply.isError()) << qPrintable(reply.error().message());
        return std::make_unique<BazvinDownloadProxy>(DownloadService, reply.value().path(),
                                                     bus.Connection());
    }

    std::unique_ptr<BazvinDownloadProxy> prepare(quint16 port)
    {
        auto object = create();
        object->setRemoteIP(QStringLiteral("127.0.0.1"));
        object->setRemoteport(port);
        object->setLocalport(0);
        object->setUserName(QStringLiteral("buyer"));
        object->setRemoteFolder(QStringLiteral("Red bike\\"));
        object->setLocalPath(sandbox + QStringLiteral("/download/"));
        object->setMegaByteMax(2);
        object->setBufferSize(256);
        object->setFileExclusions(QStringLiteral(".exe"));
        return object;
    }

    static bool waitForEnd(BazvinDownloadProxy& object)
    {
        return Wait::pumpUntil([&] { return object.readyToClose() != 0; }, QDeadlineTimer(15000));
    }

    EndToEndBus bus;
    std::unique_ptr<FactoryProxy> factory;
    QString sandbox;
};

TEST_F(EndToEndDownloadTest, RegistrationWritesAndRemovesTheActivationFile)
{
    const QString file = bus.DataHome() + QStringLiteral("/dbus-1/services/") + DownloadService +
                         QStringLiteral(".service");
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.startsWith("[D-BUS Service]\nName=net.bazvin.BazvinDL\nExec=/"));
    EXPECT_TRUE(
        text.contains(QFileInfo(QStringLiteral(BAZVIN_DL_PROGRAM)).absoluteFilePath().toUtf8()));

    QProcess program;
    program.setProcessEnvironment(bus.Environment());
    program.start(QStringLiteral(BAZVIN_DL_PROGRAM), {QStringLiteral("--unregserver")});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(EndToEndDownloadTest, HostileSellerWritesNothingOutsideTheDownloadFolder)
{
    int headers = 0;
    const QByteArray hostileNames[] = {
        "..\\escape.txt", "../escape.txt", "/tmp/escape.txt", QByteArray("a\0b.txt", 7), "..",
        ".bashrc"};
    ScriptedSeller seller([&](const QByteArray& arrival) -> QList<QByteArray> {
        if (arrival.startsWith("106"))
            return {"206"};
        if (arrival.startsWith("111"))
            return {"2020000000010"};
        // The first file announces 5 bytes and sends 40; then the hostile names.
        if (arrival.startsWith("100"))
            return {header(5, 8, "short.txt")};
        if (arrival.startsWith("105"))
            return {QByteArray(40, 'x')};
        if (arrival.startsWith("102") || arrival.startsWith("104")) {
            if (headers < int(std::size(hostileNames)))
                return {header(4, 8, hostileNames[headers++])};
            return {"203"};
        }
        return {};
    });
    auto object = prepare(seller.Port());
    QDBusPendingReply<bool> started = object->Download();
    started.waitForFinished();
    ASSERT_TRUE(started.value());
    ASSERT_TRUE(waitForEnd(*object));

    EXPECT_EQ(object->readyToClose(), 3);
    EXPECT_EQ(object->skipCount(), int(std::size(hostileNames)));
    EXPECT_EQ(treeOf(sandbox),
              (QStringList{QStringLiteral("download"), QStringLiteral("download/short.txt")}));
    QFile kept(sandbox + QStringLiteral("/download/short.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray(5, 'x'));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/escape.txt")));
}

TEST_F(EndToEndDownloadTest, HostileSellerCannotPushFilesIntoAChat)
{
    // Chat messages are not paced by answers, and two that meet in one arrival lose the
    // second; so every answer of this seller is one message, and the file header comes last,
    // followed only by the seller's close.
    ScriptedSeller seller([&](const QByteArray& arrival) -> QList<QByteArray> {
        if (arrival.startsWith("106"))
            return {"206"};
        if (arrival.startsWith("800"))
            return {"900"};
        if (arrival.startsWith("901hi"))
            return {"901hello\xfe"};
        if (arrival.startsWith("901bye"))
            return {header(4, 1, "evil.txt"), ScriptedSeller::HangUp};
        return {};
    });
    auto object = prepare(seller.Port());
    QSignalSpy connected(object.get(), &BazvinDownloadProxy::ChatConnected);
    QSignalSpy lines(object.get(), &BazvinDownloadProxy::ChatMessage);
    object->Chat().waitForFinished();
    ASSERT_TRUE(Wait::pumpUntil([&] { return connected.count() == 1; }, QDeadlineTimer(15000)));
    object->SendChatString(QStringLiteral("hi")).waitForFinished();
    ASSERT_TRUE(Wait::pumpUntil([&] { return lines.count() == 1; }, QDeadlineTimer(15000)));
    EXPECT_EQ(lines.at(0).at(0).toString(), QStringLiteral("hello"));
    object->SendChatString(QStringLiteral("bye")).waitForFinished();
    ASSERT_TRUE(waitForEnd(*object));
    EXPECT_EQ(object->readyToClose(), 1);
    EXPECT_EQ(treeOf(sandbox), QStringList{QStringLiteral("download")});
    EXPECT_FALSE(seller.received.contains("105"));
    EXPECT_FALSE(seller.received.contains("104"));
}

TEST_F(EndToEndDownloadTest, BusNameGoesSoonAfterTheLastRelease)
{
    auto first = create();
    auto second = create();
    ASSERT_TRUE(bus.NameOwned(DownloadService));
    // Only the creator may call an object.
    QDBusConnection stranger = QDBusConnection::connectToBus(
        bus.Environment().value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")),
        QStringLiteral("stranger"));
    BazvinDownloadProxy intruder(DownloadService, first->path(), stranger);
    QDBusPendingReply<> refused = intruder.Release();
    refused.waitForFinished();
    EXPECT_TRUE(refused.isError());
    EXPECT_TRUE(refused.error().message().isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));

    first->Release().waitForFinished();
    EXPECT_TRUE(bus.NameOwned(DownloadService));
    QDBusPendingReply<> last = second->Release();
    last.waitForFinished();
    ASSERT_FALSE(last.isError());
    EXPECT_TRUE(
        Wait::pumpUntil([&] { return !bus.NameOwned(DownloadService); }, QDeadlineTimer(5000)));
}

TEST_F(EndToEndDownloadTest, DisconnectStopsTheRetriesToAnAbsentPeer)
{
    // A port that is bound but not listening refuses every connection, and, held for the
    // whole test, cannot become the listening port of a test that runs beside this one.
    QTcpSocket holder;
    ASSERT_TRUE(holder.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
    auto object = prepare(holder.localPort());
    object->Download().waitForFinished();
    Wait::pumpFor(300);
    EXPECT_EQ(object->readyToClose(), 0);
    EXPECT_EQ(object->fileLengthBytes(), 1);
    object->Disconnect(4).waitForFinished();
    EXPECT_EQ(object->readyToClose(), 4);
}

} // namespace
