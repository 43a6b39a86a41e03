#pragma once

// The upload session: one listener, and then the serving side of the one connection it
// takes. It listens, reports a pending connection and takes it over when told to, greets
// the peer, answers each of the peer's messages (the listing, its files, the listener
// probe, chat), carries its host's chat sends and reports how it ended in ReadyToClose.
//
// Each opening message of the peer is acted on only at the point of the exchange that
// expects it (UserHello and ListenProbe after the greeting, FolderQuery and ChatRequest
// after UserHello, FolderRequest after the summary); the file and chat messages only once
// a file has been announced or a chat asked for. Anything else is ignored.
//
// The session runs wholly on its thread's event loop. A file is streamed in pieces of
// BufferSize bytes until the link refuses more, and resumes at the link's readyToSend, so
// the peer's messages, its close and the host's calls are handled between pieces. The file
// is read in larger blocks, from which the pieces are cut.

#include "peer/protocol/TransferEndStatus.h"
#include "peer/upload/PeerLink.h"

#include <memory>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QTcpServer;
class QTcpSocket;
class QTimer;

class CUpLoad : public QObject
{
    Q_OBJECT
public:
    explicit CUpLoad(QObject* parent = nullptr);
    ~CUpLoad() override;

    // Fields the host reads and sets.
    bool AcceptOK = false;
    QString ThreadID;
    qint16 SocketId = 0;
    QByteArray listing;
    int FileIndex = 0;
    qint64 FileLengthBytes = 0;
    qint64 FolderLengthBytes = 0;
    QStringList FileNames;
    QString FileList;
    int SkipCount = 0;
    qint64 FileProgressBytes = 0;
    qint64 FolderProgressBytes = 0;
    bool ListenTest = false;
    qint16 ReadyToClose = EndStatusRunning;
    QString CurrentFile;
    QByteArray UserName;
    int BufferSize = 0;
    quint16 ListeningPort = 0;
    QString LocalPath;
    bool ChatInProgress = false;
    int FileCount = 0;
    bool TransferDone = false;
    int StreamActive = 0;

    int FileNumber() const { return FileIndex + 1; }

    // A connection whose peer has not introduced itself (its user name or the listener
    // probe) this long after it was taken is closed, so that no stranger holds a transfer
    // slot for ever.
    static constexpr int IntroductionLimitMs = 60 * 1000;
    int introductionLimitMs = IntroductionLimitMs; // shorter in tests

    // Sets the listening socket up; binds nothing.
    void InitSocket();
    // Binds ListeningPort on every IPv4 address and listens; ListeningPort becomes the port
    // bound. False when the port cannot be bound.
    bool Listen();
    bool StopListening();
    bool isListening() const;
    // Takes over the pending connection and stops listening; Connected follows.
    void ForceAccept();
    // Resets the counters and greets the peer: ServerBusy when queued, else ServerReady.
    // False when the greeting cannot be sent.
    bool Upload();
    void Disconnect();
    void SendChatString(const QByteArray& msg);
    void SendChatApproval();
    void SendChatRejection(const QByteArray& msg);
    // False when ChatEnd cannot be sent; nothing is changed then.
    bool ChatDisconnect();
    void Typed();
    void RescindTyped();
    // The listening socket and the connection go; the session does nothing more.
    void Unload();

    // Serves `link` as the session's connection (ForceAccept does this with the socket it
    // took over).
    void attachLink(PeerLink* link);

signals:
    void Connected();
    void ChatMessage(const QByteArray& msg);
    void AskingToChat(const QByteArray& listing, const QByteArray& user);
    void ChatDisconnected();
    void Typing();
    void RescindedTyping();
    void Accepted();

private:
    void onPendingConnection();
    void onArrival(const QByteArray& arrival);
    void onPeerClosed();
    void onOverlong();
    void onNoIntroduction();

    // Serving the listing.
    bool takeListing();
    void failListing();
    void SendFolderSummary();
    void SendFileHeader();
    bool OpenSourceFile();
    void StreamFile();
    void CloseSourceFile();
    // The bytes of the open file from `offset` (0-based) on that may still be sent, served
    // from a block read ahead; empty at the end of the file or when the read fails.
    QByteArrayView bytesAt(qint64 offset);
    void advanceToNextFile();

    bool sendMessage(const QByteArray& message);
    void chatSendFailed();
    void closeConnection();

    // Where the exchange stands, for the opening messages.
    enum class Phase
    {
        NotGreeted,  // before Upload
        GreetedBusy, // ServerBusy sent: the peer has nothing more to ask
        Greeted,     // ServerReady sent: UserHello or ListenProbe expected
        Introduced,  // UserAccepted sent: FolderQuery or ChatRequest expected
        Summarised,  // FolderSummary sent: FolderRequest expected
        Serving,     // the files of the listing, or a chat, or a probe: no opening message
    };

    QTcpServer* m_server = nullptr;
    QPointer<QTcpSocket> m_pending;
    PeerLink* m_link = nullptr;
    QTimer* m_introduction = nullptr; // runs from the connection until the peer introduces itself
    std::unique_ptr<QFile> m_source;
    QByteArray m_readAhead;       // a block of the open file
    qint64 m_readAheadFrom = 0;   // the file offset of its first byte
    QString m_listingFolder;      // the folder of the last listing taken
    QList<qint64> m_fileLengths;  // the lengths of FileNames' files, as listed
    bool m_headerSent = false;    // a FileHeader awaits SendFile, SkipFile or FileReceived
    bool m_fileRequested = false; // SendFile came for the announced file
    Phase m_phase = Phase::NotGreeted;
    bool m_chat = false; // a ChatRequest has been taken
    bool m_streaming = false;
    bool m_unloaded = false;
};
