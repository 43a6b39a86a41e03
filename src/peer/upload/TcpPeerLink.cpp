#include "peer/upload/TcpPeerLink.h"

#include "peer/protocol/PeerProtocol.h"

#include <QTcpSocket>

TcpPeerLink::TcpPeerLink(QTcpSocket* socket, QObject* parent) : PeerLink(parent), m_socket(socket)
{
    m_socket->setParent(this);
    // One byte more than a message may hold: a full buffer means the arrival is too long,
    // and the socket never buffers more than that.
    m_socket->setReadBufferSize(PeerProtocol::MaxMessageBytes + 1);
    // Each message is one send and each arrival one message: no send may wait to be joined
    // with the next.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpPeerLink::onReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
        if (m_socket->bytesToWrite() < HighWater)
            emit readyToSend();
    });
    connect(m_socket, &QTcpSocket::disconnected, this, &TcpPeerLink::onGone);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            onGone();
    });
    // Data that came with the connection, before anyone listened.
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &TcpPeerLink::onReadyRead, Qt::QueuedConnection);
    // A peer that left while its connection waited to be taken over: its close was reported
    // before anyone listened, so it is reported again, after any data it left behind.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        QMetaObject::invokeMethod(this, &TcpPeerLink::onGone, Qt::QueuedConnection);
}

TcpPeerLink::~TcpPeerLink()
{
    m_closing = true;
    m_socket->disconnect(this);
    m_socket->abort();
}

bool TcpPeerLink::send(const QByteArray& message)
{
    if (!isConnected())
        return false;
    flush(); // a message never overtakes file data
    return m_socket->write(message) == message.size();
}

qint64 TcpPeerLink::write(const QByteArray& piece)
{
    if (!isConnected())
        return WriteFailed;
    if (m_socket->bytesToWrite() + m_pieces.size() >= HighWater)
        return WouldBlock;
    // The pieces go to the socket together at the next flush, so that the socket sends them
    // in large writes; the bytes and their order stay the same.
    m_pieces.append(piece);
    return piece.size();
}

void TcpPeerLink::flush()
{
    if (m_pieces.isEmpty())
        return;
    if (isConnected() || m_closing)
        m_socket->write(m_pieces);
    m_pieces.clear();
}

bool TcpPeerLink::isConnected() const
{
    return !m_closing && !m_gone && m_socket->state() == QAbstractSocket::ConnectedState;
}

void TcpPeerLink::close()
{
    if (m_closing)
        return;
    flush();
    m_closing = true;
    // Sends what is still queued (a refusal, a chat end), then closes.
    m_socket->disconnectFromHost();
}

QString TcpPeerLink::localAddress() const
{
    return m_socket->localAddress().toString();
}

QString TcpPeerLink::peerAddress() const
{
    return m_socket->peerAddress().toString();
}

void TcpPeerLink::onReadyRead()
{
    if (m_closing || m_socket->bytesAvailable() <= 0)
        return;
    if (m_socket->bytesAvailable() > PeerProtocol::MaxMessageBytes) {
        emit overlong();
        return;
    }
    emit arrived(m_socket->readAll());
}

void TcpPeerLink::onGone()
{
    if (m_gone)
        return;
    m_gone = true;
    if (!m_closing)
        emit peerClosed();
}
