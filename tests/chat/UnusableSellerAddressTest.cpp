// A search hit whose seller address or port cannot be a seller's machine: the fetch and the
// chat request end at once, and nothing is connected to.

#include "ChatBusFixture.h"
#include "foundation/ShowStatus.h"

#include <QTcpSocket>

namespace {

// Each address goes through both ways to a seller, the fetch and then the chat request. Each call
// adds a row of its own at the end of the table, so the checks on the last row must directly
// follow the call they judge.
TEST_F(ChatBusTest, UnusableSellerAddressesEndFetchAndChatAtOnce)
{
    // A hostile seller's machine on every address of this one: whatever the client would
    // make of the address, a connection would land here.
    QTcpServer hostile;
    // Port 0 has the system pick a free port, and serverPort() gives the real number only once
    // listen() has succeeded, which is why a failure here ends the test.
    ASSERT_TRUE(hostile.listen(QHostAddress::AnyIPv4, 0));
    int connections = 0;
    QObject::connect(&hostile, &QTcpServer::newConnection, &hostile, [&] {
        // One newConnection signal can stand for several waiting peers, so the queue is emptied
        // each time and every peer counted.
        while (QTcpSocket* peer = hostile.nextPendingConnection()) {
            ++connections;
            peer->deleteLater();
        }
    });
    const QString port = QString::number(hostile.serverPort());
    struct Case
    {
        QString address;
        QString port;
    };
    // The first four cases pair the listening port with an address that must be refused; the
    // fourth already carries a port inside its address. The last two pair a good loopback address
    // with a port outside 1 to 65535.
    const Case cases[] = {
        {QStringLiteral("0.0.0.0"), port},
        {QStringLiteral("localhost"), port},
        {QStringLiteral("255.255.255.255"), port},
        {QStringLiteral("127.0.0.1:") + port, port},
        {QStringLiteral("127.0.0.1"), QStringLiteral("99999")},
        {QStringLiteral("127.0.0.1"), QStringLiteral("0")},
    };
    const TransferTable& table = buyer->DownloadTable();
    for (const Case& c : cases) {
        SCOPED_TRACE((c.address + QLatin1Char(' ') + c.port).toStdString());
        const ResultContact hostileHit{QStringLiteral("mallory"), QStringLiteral("Red bike"),
                                       c.address, c.port};
        buyer->DownloadListing(hostileHit, false, hit(QStringLiteral("Red bike")), -1);
        // No events are pumped between the call and this check, so the row must already be
        // finished when DownloadListing returns.
        ASSERT_TRUE(table.At(table.Count() - 1).Finished);
        // A key is given when a transfer starts, so an empty one shows that this fetch ended
        // before starting.
        EXPECT_TRUE(table.At(table.Count() - 1).Key.isEmpty());
        EXPECT_EQ(buyerDownloads.TextMatrix(table.At(table.Count() - 1).Row, ColProgress),
                  QStringLiteral("Invalid Address."));
        EXPECT_EQ(StatusPanelText(1),
                  QStringLiteral("Download not started: invalid seller address. User: mallory "
                                 "Listing: Red bike"));

        buyerChat->RequestChat(hostileHit);
        EXPECT_FALSE(buyerChat->ChatSessionActive());
        ASSERT_TRUE(table.At(table.Count() - 1).Finished);
        // The fetch's row is also finished with the same progress text; IsChat proves that the
        // last row is now the chat request's own.
        EXPECT_TRUE(table.At(table.Count() - 1).IsChat);
        EXPECT_EQ(buyerDownloads.TextMatrix(table.At(table.Count() - 1).Row, ColUser),
                  QStringLiteral("mallory"));
        EXPECT_EQ(buyerDownloads.TextMatrix(table.At(table.Count() - 1).Row, ColProgress),
                  QStringLiteral("Invalid Address."));
        EXPECT_EQ(StatusPanelText(1),
                  QStringLiteral("Chat not started: invalid seller address. User: mallory "
                                 "Listing: Red bike"));
    }
    EXPECT_EQ(buyer->CountActiveTransfers(), 0);
    // The server reports connections through the event loop. Without this pause a late connection
    // would go unseen and the zero below would prove nothing.
    Wait::pumpFor(2500);
    EXPECT_EQ(connections, 0);
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
