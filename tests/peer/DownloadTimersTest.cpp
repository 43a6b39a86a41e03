// The download session's two timers, running for real over loopback TCP: the 5-second
// pause before each new connection attempt, and the 400 ms flush of received file data.
// The bounds are wide on the slow side (a busy machine delays timers) and close on the fast
// side (a timer never fires much before its time).

#include "peer/download/CDownload.h"
#include "peer/download/PeerSocket.h"
#include "platform/Wait.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace {

CDownload::Settings settingsFor(quint16 port, const QString& folder)
{
    CDownload::Settings settings;
    settings.UserName = "buyer";
    settings.RemoteIP = QStringLiteral("127.0.0.1");
    settings.remoteport = port;
    settings.RemoteFolder = "Lamp\\";
    settings.LocalPath = folder + QLatin1Char('/');
    settings.MegaByteMax = 1;
    return settings;
}

// A peer that refuses every connection at once, and notes when each attempt was made.
class RefusingSocket : public PeerSocket
{
public:
    RefusingSocket() { clock.start(); }
    bool Connect(const QString&, quint16, quint16) override
    {
        attempts.append(clock.elapsed());
        QMetaObject::invokeMethod(this, &PeerSocket::ConnectFailed, Qt::QueuedConnection);
        return true;
    }
    bool IsConnected() const override { return false; }
    bool Send(const QByteArray&) override { return false; }
    void Close() override {}

    QElapsedTimer clock;
    QList<qint64> attempts;
};

} // namespace

TEST(DownloadTimers, ConnectionIsRetriedEveryFiveSeconds)
{
    // A bound port that does not listen refuses at once; held, no other test can take it.
    auto holder = std::make_unique<QTcpSocket>();
    ASSERT_TRUE(holder->bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress));
    const quint16 port = holder->localPort();
    QTemporaryDir folder;
    CDownload session;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(session.Download(settingsFor(port, folder.path())));
    ASSERT_TRUE(Wait::pumpUntil([&] { return session.RetryPending(); }, QDeadlineTimer(3000)));

    // The first attempt was refused. From now on the port listens and counts attempts.
    Wait::pumpFor(500);
    holder.reset();
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port));
    qint64 connectedAt = -1;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        connectedAt = clock.elapsed();
        server.nextPendingConnection()->write("500");
    });
    ASSERT_TRUE(Wait::pumpUntil([&] { return connectedAt >= 0; }, QDeadlineTimer(15000)));
    EXPECT_GE(connectedAt, 4500);
    EXPECT_LE(connectedAt, 10000);
    EXPECT_TRUE(
        Wait::pumpUntil([&] { return session.CurrentPhase() == CDownload::Phase::Introduced; },
                        QDeadlineTimer(5000)));
    EXPECT_FALSE(session.RetryPending());
}

TEST(DownloadTimers, RefusingPeerIsTriedAgainAfterEveryPause)
{
    CDownload session(new RefusingSocket);
    auto& socket = static_cast<RefusingSocket&>(*session.findChild<PeerSocket*>());
    ASSERT_TRUE(session.Download(settingsFor(4000, QStringLiteral("/nowhere"))));
    ASSERT_TRUE(
        Wait::pumpUntil([&] { return socket.attempts.size() == 3; }, QDeadlineTimer(25000)));
    for (int i = 1; i < socket.attempts.size(); ++i) {
        EXPECT_GE(socket.attempts[i] - socket.attempts[i - 1], 4500) << i;
        EXPECT_LE(socket.attempts[i] - socket.attempts[i - 1], 10000) << i;
    }
    session.Disconnect(4);
    Wait::pumpFor(5500);
    EXPECT_EQ(socket.attempts.size(), 3);
}

TEST(DownloadTimers, FileDataIsFlushedEvery400Milliseconds)
{
    QTemporaryDir folder;
    const QByteArray content(1000, 'q');
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QTcpSocket* seller = nullptr;
    QTimer pieces;
    pieces.setInterval(60);
    int piecesSent = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 lastPieceAt = -1;
    qint64 fileReceivedAt = -1;
    QObject::connect(&pieces, &QTimer::timeout, [&] {
        seller->write(content.mid(piecesSent * 100, 100));
        seller->flush();
        if (++piecesSent == 10) {
            lastPieceAt = clock.elapsed();
            pieces.stop();
        }
    });
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        seller = server.nextPendingConnection();
        QObject::connect(seller, &QTcpSocket::readyRead, [&] {
            const QByteArray arrival = seller->readAll();
            if (arrival.startsWith("106"))
                seller->write("206");
            else if (arrival.startsWith("111"))
                seller->write("2020000001000");
            else if (arrival.startsWith("100"))
                seller->write("2000000010000001lamp.bin");
            else if (arrival.startsWith("105"))
                pieces.start();
            else if (arrival.startsWith("102"))
                fileReceivedAt = clock.elapsed();
        });
        seller->write("500");
    });

    CDownload session;
    ASSERT_TRUE(session.Download(settingsFor(server.serverPort(), folder.path())));
    // The moments at which the written count grows: one per flush.
    QList<qint64> flushes;
    qint64 written = 0;
    ASSERT_TRUE(Wait::pumpUntil(
        [&] {
            if (session.FolderProgressBytes() != written) {
                written = session.FolderProgressBytes();
                flushes.append(clock.elapsed());
            }
            return fileReceivedAt >= 0;
        },
        QDeadlineTimer(15000)));

    EXPECT_EQ(written, content.size());
    // The ten pieces came over at least half a second: more than one flush took them, but
    // never one flush per piece, and the flushes came about 400 ms apart (seen by polling).
    EXPECT_GE(flushes.size(), 2);
    EXPECT_LT(flushes.size(), 10);
    for (int i = 1; i < flushes.size(); ++i)
        EXPECT_GE(flushes[i] - flushes[i - 1], 250) << i;
    // FileReceived follows the last piece at the next flush.
    EXPECT_GE(fileReceivedAt, lastPieceAt);
    EXPECT_LE(fileReceivedAt - lastPieceAt, 3000);
    session.Disconnect(0);
}
