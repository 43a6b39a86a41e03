#pragma once

// The serving side's view of one peer connection: what the upload session needs of its
// socket, and the notices it gets from it. The TCP form is TcpPeerLink; tests drive the
// session through a scripted link of their own.

#include <QByteArray>
#include <QObject>
#include <QString>

class PeerLink : public QObject
{
    Q_OBJECT
public:
    // What write() returns when it takes nothing.
    static constexpr qint64 WouldBlock = -1; // the socket takes no more now; readyToSend follows
    static constexpr qint64 WriteFailed = -2;

    using QObject::QObject;

    // One whole message in one write; false when it cannot be sent.
    virtual bool send(const QByteArray& message) = 0;
    // A piece of file data: the number of bytes taken, WouldBlock or WriteFailed. The piece
    // is lent for the call only: a link copies the bytes it takes.
    virtual qint64 write(const QByteArray& piece) = 0;
    // The pieces written so far go on their way together (a link may hold them until then;
    // a message sent in between never overtakes them).
    virtual void flush() {}
    virtual bool isConnected() const = 0;
    // Our own close: it never raises peerClosed.
    virtual void close() = 0;
    virtual QString localAddress() const = 0;
    virtual QString peerAddress() const = 0;

signals:
    // One arrival, read whole: one message.
    void arrived(const QByteArray& arrival);
    // An arrival longer than a message may be; the session closes the connection.
    void overlong();
    void readyToSend();
    void peerClosed();
};
