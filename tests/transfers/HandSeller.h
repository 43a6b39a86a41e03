#pragma once

// A seller's machine that speaks the peer protocol by hand, for one buyer at a time: it
// serves one listing of the files it is given, and sends a file's bytes only when the test
// says so, so that a test decides when a download makes progress, or leaves in the middle.

#include "peer/protocol/PeerProtocol.h"

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class HandSeller : public QObject
{
public:
    struct File
    {
        QByteArray name;
        QByteArray content;
    };

    explicit HandSeller(QList<File> files) : files_(std::move(files))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* link = server_.nextPendingConnection()) {
                link_ = link;
                next_ = 0;
                sent_ = 0;
                taken_ = 0;
                connect(link, &QTcpSocket::readyRead, this, [this, link] { answer(*link); });
                link->write(PeerProtocol::message(PeerProtocol::Code::ServerReady));
            }
        });
    }

    quint16 Port() const { return server_.serverPort(); }
    // How many announced files the buyer has taken (it waits for the last one's bytes).
    int FilesTaken() const { return taken_; }
    // Sends the next `count` bytes of the announced file.
    void SendBytes(qsizetype count)
    {
        const QByteArray& content = files_.at(next_).content;
        link_->write(content.mid(sent_, count));
        sent_ += count;
    }
    // Drops the connection without a word.
    void Leave() { link_->abort(); }

private:
    void answer(QTcpSocket& link)
    {
        using PeerProtocol::Code;
        const PeerProtocol::Arrival arrival = PeerProtocol::readArrival(link.readAll());
        switch (Code(arrival.code)) {
        case Code::UserHello:
            link.write(PeerProtocol::message(Code::UserAccepted));
            break;
        case Code::FolderQuery: {
            qint64 total = 0;
            for (const File& file : files_)
                total += file.content.size();
            link.write(*PeerProtocol::folderSummary(total));
            break;
        }
        case Code::FolderRequest:
            announce(link);
            break;
        case Code::SendFile:
            ++taken_;
            break;
        case Code::FileReceived:
        case Code::SkipFile:
            ++next_;
            sent_ = 0;
            announce(link);
            break;
        default:
            break;
        }
    }

    void announce(QTcpSocket& link)
    {
        if (next_ >= files_.size()) {
            link.write(PeerProtocol::message(PeerProtocol::Code::AllSent));
            return;
        }
        const File& file = files_.at(next_);
        link.write(*PeerProtocol::fileHeader(file.content.size(), int(files_.size()), file.name));
    }

    QList<File> files_;
    QTcpServer server_;
    QPointer<QTcpSocket> link_;
    int next_ = 0;
    qsizetype sent_ = 0;
    int taken_ = 0;
};
