/*
 * Turns QTcpSocket's signals into the notices of PeerSocket. Two flags decide which are due:
 * `established_` holds from connection to disconnection, `closing_` from Close() until the next
 * Connect().
 */
#include "peer/download/PeerSocket.h"

#include <QHostAddress>
#include <QTcpSocket>

TcpPeerSocket::TcpPeerSocket(QObject* parent) : PeerSocket(parent), socket_(new QTcpSocket(this))
{
    connect(socket_, &QTcpSocket::connected, this, [this] {
        // Each message is one send and each arrival one message: no send may wait to be
        // joined with the next.
        socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        established_ = true;
        emit Connected();
    });
    connect(socket_, &QTcpSocket::readyRead, this, [this] {
        const QByteArray data = socket_->readAll();
        if (!data.isEmpty())
            emit Arrived(data);
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this] {
        // An error on an established connection is passed over here; the disconnected() that
        // follows reports it.
        if (!established_ && !closing_)
            emit ConnectFailed();
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        const bool byPeer = established_ && !closing_;
        established_ = false;
        if (byPeer)
            emit PeerClosed();
    });
}

bool TcpPeerSocket::Connect(const QString& host, quint16 port, quint16 localPort)
{
    closing_ = false;
    established_ = false;
    // `established_` is cleared before this, since abort() on a live connection emits
    // disconnected(), which would otherwise be reported as PeerClosed. The bind below needs an
    // unconnected socket.
    socket_->abort();
    if (localPort != 0 && !socket_->bind(QHostAddress(QHostAddress::AnyIPv4), localPort))
        return false;
    socket_->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
    return true;
}

bool TcpPeerSocket::IsConnected() const
{
    return socket_->state() == QAbstractSocket::ConnectedState;
}

bool TcpPeerSocket::Send(const QByteArray& message)
{
    // True means that the socket has queued all the bytes, not that the peer has them.
    return IsConnected() && socket_->write(message) == message.size();
}

void TcpPeerSocket::Close()
{
    closing_ = true;
    if (socket_->state() == QAbstractSocket::UnconnectedState)
        return;
    socket_->disconnectFromHost();
}
