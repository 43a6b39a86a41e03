#pragma once

// A peer connection over a TCP socket. Qt reports our own close as disconnected() too, so
// that one is filtered out: only the peer's close (or a broken connection) is peerClosed.
// File data is paced by the socket: write() refuses once the unsent backlog reaches
// `HighWater`, and readyToSend follows when the socket has taken some of it. The pieces
// reach the socket together at flush(), or before the next message.

#include "peer/upload/PeerLink.h"

class QTcpSocket;

class TcpPeerLink : public PeerLink
{
    Q_OBJECT
public:
    static constexpr qint64 HighWater = 64 * 1024;

    // Takes over `socket`; when its peer has already left, peerClosed follows at once.
    explicit TcpPeerLink(QTcpSocket* socket, QObject* parent = nullptr);
    ~TcpPeerLink() override;

    bool send(const QByteArray& message) override;
    qint64 write(const QByteArray& piece) override;
    void flush() override;
    bool isConnected() const override;
    void close() override;
    QString localAddress() const override;
    QString peerAddress() const override;

private:
    void onReadyRead();
    void onGone();

    QTcpSocket* m_socket;
    QByteArray m_pieces; // file data not yet handed to the socket
    bool m_closing = false;
    bool m_gone = false;
};
