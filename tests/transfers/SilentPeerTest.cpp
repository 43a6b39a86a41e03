// Peers that connect to the seller's listener and never introduce themselves: each keeps a
// row of its own that the Traffic tab's commands reach.

#include "transfers/TransferBusFixture.h"

#include <QTcpSocket>

namespace {

class SilentPeerTest : public TransferBusTest
{
protected:
    // A peer that connects once the listener listens, and whose row has had its first
    // refresh (which leaves the nameless peer's first cell empty).
    std::unique_ptr<QTcpSocket> connectSilently()
    {
        EXPECT_TRUE(waitFor([&] { return !seller->ListenPending(); }));
        const int count = seller->UploadTable().Count();
        auto peer = std::make_unique<QTcpSocket>();
        peer->connectToHost(QHostAddress::LocalHost, serverGlobals().ListenPortText.toUShort());
        EXPECT_TRUE(peer->waitForConnected(5000));
        EXPECT_TRUE(waitFor([&] { return seller->UploadTable().Count() == count + 1; }));
        const int row = seller->UploadTable().At(count).Row;
        EXPECT_TRUE(waitFor([&] { return sellerUploads.TextMatrix(row, ColUser).isEmpty(); }));
        return peer;
    }

    static bool closedBySeller(QTcpSocket& peer)
    {
        return waitFor([&] {
            peer.waitForReadyRead(50);
            peer.readAll();
            return peer.state() == QAbstractSocket::UnconnectedState;
        });
    }
};

TEST_F(SilentPeerTest, EachSilentConnectionHasItsOwnRowThatCancelAndClearReach)
{
    seller->RestartListener();
    std::vector<std::unique_ptr<QTcpSocket>> peers;
    for (int i = 0; i < 3; ++i)
        peers.push_back(connectSilently());
    const TransferTable& table = seller->UploadTable();
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(sellerUploads.Rows(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table.At(i).Row, i + 1);
        EXPECT_FALSE(sellerUploads.TextMatrix(i + 1, ColStarted).isEmpty());
    }
    EXPECT_EQ(seller->CountActiveUploads(), 3);

    // Each row's Cancel ends its own connection.
    for (int row = 3; row >= 1; --row) {
        SCOPED_TRACE(row);
        sellerUploads.SelectRow(row);
        int index = -1;
        seller->CancelUpload(index);
        EXPECT_EQ(index, row - 1);
        EXPECT_TRUE(closedBySeller(*peers[size_t(row - 1)]));
    }
    EXPECT_EQ(seller->CountActiveUploads(), 0);

    // Cleared, the grid is empty; the next silent peers take rows 1 and 2.
    seller->ClearFinishedUploads();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(sellerUploads.Rows(), 2);
    peers.push_back(connectSilently());
    peers.push_back(connectSilently());
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.At(0).Row, 1);
    EXPECT_EQ(table.At(1).Row, 2);
    EXPECT_EQ(sellerUploads.Rows(), 3);
}

} // namespace
