// The upload component over real loopback sockets: listening, taking a connection over,
// the listener probe from this and from another address, serving, and how it ends.

#include "peer/protocol/PeerProtocol.h"
#include "peer/upload/BazvinUpload.h"
#include "peer/upload/CUpLoad.h"
#include "platform/Wait.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// Runs the upload session and its front object against TCP sockets in the same process, so both
// ends move on only while a wait turns the event loop. Connection performs the take-over in the
// order it needs: listen, let the peer connect, wait for Accepted, force the accept, wait for
// Connected, set the values, start, and read the greeting. The tests then talk through Peer and
// check the bytes it gets and the end status. Each waitFor gives up after five seconds, so a
// missing event fails a test and does not hang it.
bool waitFor(const std::function<bool()>& done)
{
    return Wait::pumpUntil(done, QDeadlineTimer(5000));
}

// A peer connecting to the listener, optionally from another loopback address.
struct Peer
{
    QTcpSocket socket;
    QByteArray received;

    explicit Peer(quint16 port, const QString& from = QString())
    {
        // Bytes are collected as they come, in whatever portions, and take cuts them into answers.
        // The handler holds this object's address, so a Peer must stay where it was built.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        // The source address has to be bound before connecting. Port 0 leaves the port to the
        // system.
        if (!from.isEmpty())
            socket.bind(QHostAddress(from), 0);
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    // Waits for `bytes` more bytes and takes them.
    QByteArray take(qsizetype bytes)
    {
        // On a timeout the result is simply shorter than asked, and the caller's comparison fails.
        // Bytes beyond the request stay for the next call.
        waitFor([&] { return received.size() >= bytes; });
        const QByteArray head = received.left(bytes);
        received.remove(0, head.size());
        return head;
    }
    void send(const QByteArray& message)
    {
        socket.write(message);
        socket.flush();
    }
};

// A session taken over from its listener and greeted.
struct Connection
{
    CUpLoad upload;
    std::unique_ptr<Peer> peer;

    // GoogleTest's ASSERT macros cannot be used in a constructor, so a failed step is only
    // recorded and the later ones still run.
    explicit Connection(const QString& from = QString(), int bufferSize = 256,
                        const QString& root = QString())
    {
        upload.InitSocket();
        EXPECT_TRUE(upload.Listen());
        // Both spies exist before the peer connects, so neither signal can be missed.
        QSignalSpy accepted(&upload, &CUpLoad::Accepted);
        QSignalSpy connected(&upload, &CUpLoad::Connected);
        peer = std::make_unique<Peer>(upload.ListeningPort, from);
        EXPECT_TRUE(waitFor([&] { return accepted.count() == 1; }));
        upload.ForceAccept();
        // Taking the connection over ends the listening at once, which frees the object to serve
        // this one peer.
        EXPECT_FALSE(upload.isListening());
        EXPECT_TRUE(waitFor([&] { return connected.count() == 1; }));
        upload.BufferSize = bufferSize;
        upload.LocalPath = root;
        EXPECT_TRUE(upload.Upload());
        // Taking the greeting here leaves the buffer empty, so a test's first take gets the answer
        // to its own message.
        EXPECT_EQ(peer->take(3), QByteArray("500"));
    }
};

} // namespace

TEST(UploadLoopback, ListenProbeComparesTheConnectionsAddresses)
{
    Connection same;
    same.peer->send("108");
    EXPECT_EQ(same.peer->take(3), QByteArray("208"));
    EXPECT_TRUE(same.upload.ListenTest);
    EXPECT_EQ(same.upload.UserName, QByteArray("Listening..."));

    Connection other(QStringLiteral("127.0.0.2"));
    other.peer->send("108");
    EXPECT_TRUE(waitFor([&] { return other.upload.ReadyToClose == EndStatusDone; }));
    // Gives a wrong answer time to arrive before the buffer is checked to be empty.
    Wait::pumpFor(100);
    EXPECT_TRUE(other.peer->received.isEmpty());
    EXPECT_FALSE(other.upload.ListenTest);

    // The peer's close turns it into "closed before the end".
    other.peer->socket.disconnectFromHost();
    EXPECT_TRUE(waitFor([&] { return other.upload.ReadyToClose == EndStatusPeerClosed; }));
}

TEST(UploadLoopback, TheNextListenerBindsTheSamePortAtOnce)
{
    Connection first;
    CUpLoad next;
    // The connection that first took over is still open on this port, so listening works only if
    // the port may be reused while that connection lives.
    next.ListeningPort = first.upload.ListeningPort;
    ASSERT_TRUE(next.Listen());
    EXPECT_EQ(next.ListeningPort, first.upload.ListeningPort);
}

TEST(UploadLoopback, OwnCloseIsNeverThePeerClosing)
{
    Connection c;
    c.upload.Disconnect();
    EXPECT_TRUE(
        waitFor([&] { return c.peer->socket.state() == QAbstractSocket::UnconnectedState; }));
    // A late close event from the socket would show up in this time and must not turn aborted into
    // "peer closed".
    Wait::pumpFor(50);
    EXPECT_EQ(c.upload.ReadyToClose, EndStatusAborted);
}

TEST(UploadLoopback, OverlongMessageClosesTheConnection)
{
    Connection c;
    // Ten bytes over the limit. The session ends with the same status as after its own Disconnect.
    c.peer->send(QByteArray(PeerProtocol::MaxMessageBytes + 10, '1'));
    EXPECT_TRUE(
        waitFor([&] { return c.peer->socket.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(c.upload.ReadyToClose, EndStatusAborted);
}

TEST(UploadLoopback, StreamsALargeFilePacedByTheSocket)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/Lamp");
    // 307200 bytes make 1200 pieces of 256. In the pattern below, i * 31 alone would repeat every
    // 256 bytes, so swapped pieces would look right. Adding i / 256 shifts each piece by one:
    // piece 0 starts with 0 and piece 1 with 1.
    QByteArray content(300 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 31 + i / 256);
    QFile file(dir.path() + "/Lamp/lamp.bin");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    Connection c({}, 256, dir.path());
    c.peer->send("106bob");
    EXPECT_EQ(c.peer->take(3), QByteArray("206"));
    c.peer->send("111Lamp\\");
    EXPECT_EQ(c.peer->take(13), QByteArray("2020000307200"));
    c.peer->send("100Lamp\\");
    // 24 bytes: the code (3), the size 000307200 (9), the count 0001 (4) and the name (8).
    EXPECT_EQ(c.peer->take(24), QByteArray("2000003072000001lamp.bin"));
    c.peer->send("105");
    EXPECT_EQ(c.peer->take(content.size()), content);
    c.peer->send("102");
    EXPECT_EQ(c.peer->take(3), QByteArray("203"));
    EXPECT_EQ(c.upload.ReadyToClose, EndStatusDone);
    EXPECT_EQ(c.upload.FolderProgressBytes, content.size());
    // The transfer is complete by now, so the peer's close leaves the status at done.
    c.peer->socket.disconnectFromHost();
    Wait::pumpFor(50);
    EXPECT_EQ(c.upload.ReadyToClose, EndStatusDone);
}

TEST(UploadLoopback, BazvinUploadFrontKeepsItsOwnValues)
{
    QTemporaryDir dir;
    BazvinUpload object;
    EXPECT_TRUE(object.tempStatus().isEmpty());
    EXPECT_EQ(object.socketId(), 0);
    object.setSocketId(42);
    object.setBufferSize(256);

    const QVariant first = object.Listen().variant();
    ASSERT_EQ(first.metaType(), QMetaType::fromType<ushort>());
    const ushort port = first.value<ushort>();
    EXPECT_NE(port, 0);
    EXPECT_EQ(object.listeningPort(), port);
    // Listen answers with a ushort when it has opened a port and with an empty string when it is
    // already listening, so a caller has to look at the type.
    EXPECT_EQ(object.Listen().variant(), QVariant(QString()));
    object.StopListening();
    // The property still holds the port of the first Listen. Setting it back to 0 asks for a free
    // one again.
    object.setListeningPort(0);
    EXPECT_NE(object.Listen().variant().value<ushort>(), 0);
    EXPECT_FALSE(object.TakeCallFailure());

    // A port that is taken fails the call, and is not tried again until StopListening.
    BazvinUpload rival;
    rival.setListeningPort(object.listeningPort());
    rival.Listen();
    EXPECT_TRUE(rival.TakeCallFailure());
    EXPECT_EQ(rival.Listen().variant(), QVariant(QString()));
    // The failure was taken by the check before, and the repeated Listen, which tries nothing,
    // reports no new one.
    EXPECT_FALSE(rival.TakeCallFailure());

    QSignalSpy accepted(&object, &BazvinUpload::Accepted);
    QSignalSpy connected(&object, &BazvinUpload::Connected);
    Peer peer(object.listeningPort());
    ASSERT_TRUE(waitFor([&] { return accepted.count() == 1; }));
    object.ForceAccept();
    ASSERT_TRUE(waitFor([&] { return connected.count() == 1; }));
    // Queue marks the session busy before it starts, so the greeting is 501 and not 500.
    object.Queue();
    object.setLocalPath(dir.path());
    object.Upload();
    // Upload has already handed the values to the session, so a later change stays in the front
    // object and the session keeps the first folder.
    object.setLocalPath(QStringLiteral("/elsewhere"));
    EXPECT_EQ(peer.take(3), QByteArray("501"));
    EXPECT_EQ(object.readyToClose(), EndStatusBusy);
    EXPECT_EQ(object.session().LocalPath, dir.path());
    EXPECT_EQ(object.session().SocketId, 42);
    EXPECT_EQ(object.socketId(), 42);

    // Releasing the object closes the connection.
    object.UnloadMe();
    EXPECT_TRUE(waitFor([&] { return peer.socket.state() == QAbstractSocket::UnconnectedState; }));
    // Closing from this side leaves the busy status as it was.
    EXPECT_EQ(object.readyToClose(), EndStatusBusy);
}

TEST(UploadLoopback, PeerGoneBeforeForceAcceptEndsAsPeerClosed)
{
    CUpLoad upload;
    upload.InitSocket();
    ASSERT_TRUE(upload.Listen());
    QSignalSpy accepted(&upload, &CUpLoad::Accepted);
    QSignalSpy connected(&upload, &CUpLoad::Connected);
    {
        // The inner block destroys the client socket too, so nothing of the peer is left when the
        // host accepts.
        Peer peer(upload.ListeningPort);
        ASSERT_TRUE(waitFor([&] { return accepted.count() == 1; }));
        peer.socket.disconnectFromHost();
        ASSERT_TRUE(
            waitFor([&] { return peer.socket.state() == QAbstractSocket::UnconnectedState; }));
    }
    // The pending connection has seen the close by the time the host takes it over.
    Wait::pumpFor(200);
    upload.ForceAccept();
    EXPECT_FALSE(upload.isListening());
    EXPECT_TRUE(waitFor([&] { return upload.ReadyToClose == EndStatusPeerClosed; }));
    // The host goes on as after any take-over; the greeting has nobody to go to.
    EXPECT_TRUE(waitFor([&] { return connected.count() == 1; }));
    // The greeting cannot be sent, so Upload returns false, and it leaves the status set by the
    // peer's close.
    EXPECT_FALSE(upload.Upload());
    EXPECT_EQ(upload.ReadyToClose, EndStatusPeerClosed);
}
