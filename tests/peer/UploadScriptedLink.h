#pragma once

// A peer connection played by the test: it records what the session sends and writes, can
// refuse sends or take only so many file bytes, and delivers the peer's arrivals.

#include "peer/upload/PeerLink.h"

#include <QList>

class UploadScriptedLink : public PeerLink
{
public:
    QList<QByteArray> sent;   // messages, in order
    QList<QByteArray> pieces; // file data, one entry per write taken
    bool connected = true;
    bool sendFails = false;
    qint64 roomForData = -1; // bytes taken before WouldBlock; -1 for no limit
    bool writeFails = false;
    int ownCloses = 0;
    QString local = QStringLiteral("127.0.0.1");
    QString peer = QStringLiteral("127.0.0.1");

    bool send(const QByteArray& message) override
    {
        if (!connected || sendFails)
            return false;
        sent.append(message);
        return true;
    }
    qint64 write(const QByteArray& piece) override
    {
        if (!connected || writeFails)
            return WriteFailed;
        if (roomForData == 0)
            return WouldBlock;
        const qint64 taken = roomForData < 0 ? piece.size() : std::min(roomForData, piece.size());
        if (roomForData > 0)
            roomForData -= taken;
        pieces.append(QByteArray(piece.constData(), taken)); // the piece is only lent
        return taken;
    }
    bool isConnected() const override { return connected; }
    void close() override
    {
        ++ownCloses;
        connected = false;
    }
    QString localAddress() const override { return local; }
    QString peerAddress() const override { return peer; }

    // The peer's side.
    void arrive(const QByteArray& arrival) { emit arrived(arrival); }
    void peerCloses()
    {
        connected = false;
        emit peerClosed();
    }
    void makeRoom(qint64 bytes)
    {
        roomForData = bytes;
        emit readyToSend();
    }
    QByteArray data() const { return pieces.join(); }
};
