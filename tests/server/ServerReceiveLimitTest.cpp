#include "platform/Wait.h"
#include "server/ReceiveStateMachine.h"
#include "ServerTestSupport.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr qsizetype kMiB = 1024 * 1024;

class ServerReceiveLimit : public StatusRecordingTest
{
protected:
    bool linkClosedWithStatus() const
    {
        const auto& g = serverGlobals();
        return g.ServerState == StateOffline && g.ServerReceiveBufferA.isEmpty() &&
               g.ServerReceiveBufferB.isEmpty() && g.ServerWorkBuffer.isEmpty() &&
               statuses.contains(kTooMuch);
    }

    const QString kTooMuch =
        QStringLiteral("The server sent more than any reply can hold; the connection was closed.");
};

} // namespace

TEST_F(ServerReceiveLimit, ArrivalsBeyondFourMebibytesCloseTheLink)
{
    auto& g = serverGlobals();
    g.ServerState = StateHelloAccepted;
    // Text the state machine keeps waiting on counts as well as the receive buffers.
    g.ServerWorkBuffer = QByteArray(2 * kMiB, 'w');
    BufferServerData(QByteArray(kMiB, 'a'));
    g.ServerBufferSelector = 1;
    BufferServerData(QByteArray(kMiB, 'b'));
    EXPECT_EQ(g.ServerState, StateHelloAccepted); // exactly the limit is still held
    EXPECT_FALSE(linkClosedWithStatus());

    BufferServerData(QByteArrayLiteral("x"));
    EXPECT_TRUE(linkClosedWithStatus());
}

// A server that floods the link while the drain sits in a question box (whose event loop
// takes the arrivals) is cut off, and the drain goes on with an empty link.
TEST_F(ServerReceiveLimit, AFloodWhileAQuestionIsOpenClosesTheLink)
{
    QTcpServer flood;
    ASSERT_TRUE(flood.listen(QHostAddress::LocalHost));
    QTcpSocket* peer = nullptr;
    QObject::connect(&flood, &QTcpServer::newConnection, [&flood, &peer] {
        peer = flood.nextPendingConnection();
        peer->write(QByteArray(62, 'c') + '\xFE');
    });
    auto& g = serverGlobals();
    g.WorkingOnline = true;
    g.ServerHost = QStringLiteral("127.0.0.1");
    g.ServerPort = flood.serverPort();
    InitServerSocket();
    ASSERT_TRUE(ConnectToServer());
    ASSERT_TRUE(
        Wait::pumpUntil([&g] { return g.ServerState != StateConnecting; }, QDeadlineTimer(15000)));
    ASSERT_TRUE(Wait::pumpUntil([&peer] { return peer != nullptr; }, QDeadlineTimer(15000)));

    g.ServerState = StateSearching;
    g.ExpectedResults = 1;
    bool closedDuringQuestion = false;
    // The flood starts only once the question is open: sent with the greeting, a busy
    // machine could take it all before the question and close the link too early.
    serverNeighbours().AddSearchResultRow = [&](const OwnListing&) {
        peer->write(QByteArray(8 * kMiB, 'z'));
        closedDuringQuestion =
            Wait::pumpUntil([] { return !ServerSocketConnected(); }, QDeadlineTimer(30000));
    };
    g.ServerWorkBuffer = W("Bike~Cat~Sub~Leaf~10~1~0~each~Desc~CITY~ST~Country~0~ann~05-MAR-04~"
                           "10.0.0.7~12000~");
    ProcessServerData();
    StopTimerProtocol();
    EXPECT_TRUE(closedDuringQuestion);
    EXPECT_TRUE(linkClosedWithStatus());
    EXPECT_EQ(g.ReceivedResults, 0); // the hit of a closed link is not counted
}
