#pragma once

// The download session's connection to the peer, as the session sees it: connect, send one
// message in one write, close, and four notices. A test can stand in for it without a
// network.
//
// Qt reports our own close as `disconnected()` and the peer's close as an error followed by
// `disconnected()`; here only the peer's close of an established connection is
// `PeerClosed`, and only an error before the connection was established is
// `ConnectFailed`.

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;

class PeerSocket : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts connecting over IPv4, from `localPort` (0: the system chooses). False when the
    // attempt cannot even start (the local port cannot be bound).
    virtual bool Connect(const QString& host, quint16 port, quint16 localPort) = 0;
    virtual bool IsConnected() const = 0;
    // Hands the whole message to the connection as one write; false when it cannot.
    virtual bool Send(const QByteArray& message) = 0;
    // Closes the connection after what was sent has gone out.
    virtual void Close() = 0;

Q_SIGNALS:
    void Connected();
    void Arrived(const QByteArray& data); // one arrival: everything waiting at once
    void PeerClosed();
    void ConnectFailed();
};

class TcpPeerSocket : public PeerSocket
{
    Q_OBJECT

public:
    explicit TcpPeerSocket(QObject* parent = nullptr);

    bool Connect(const QString& host, quint16 port, quint16 localPort) override;
    bool IsConnected() const override;
    bool Send(const QByteArray& message) override;
    void Close() override;

private:
    QTcpSocket* socket_;
    bool established_ = false;
    bool closing_ = false;
};
