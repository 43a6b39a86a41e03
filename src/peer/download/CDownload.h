#pragma once

// The client end of one peer connection: a listing download, an outgoing chat, or a
// self-test of a listener. It connects (retrying every 5 seconds while the peer cannot be
// reached), answers the serving side's messages, receives files into `LocalPath`, raises
// the chat and self-test events and sets `ReadyToClose` when the session ends.
//
// A message is acted on only at the point of the exchange that expects it; anything else
// is ignored. Arrivals are one message each, except in the raw-data phase, where they are
// file data, flushed to the file every 400 ms.

#include <memory>
#include <QFile>
#include <QObject>
#include <QTimer>

class PeerSocket;

class CDownload : public QObject
{
    Q_OBJECT

public:
    // The values a start copies from the object. Text that goes on the wire is already in
    // the wire's code page.
    struct Settings
    {
        QByteArray UserName;
        double MegaByteMax = 0;
        qint16 BufferSize = 0;
        QString ViewAfterDownload;
        QString RemoteIP;
        quint16 remoteport = 0;
        quint16 localport = 0;
        QByteArray RemoteFolder;
        QString LocalPath;
        QString FileExclusions;
    };

    // Where the session is in its exchange; every message is checked against it.
    enum class Phase
    {
        Idle,
        Connecting,
        Greeting,
        Introduced,
        SummaryAwaited,
        HeaderAwaited,
        RawData,
        ChatRequested,
        Chatting,
        Probed,
        Ended
    };

    // `socket` (owned) is the connection; null gives a TCP connection.
    explicit CDownload(PeerSocket* socket = nullptr, QObject* parent = nullptr);
    ~CDownload() override;

    // Start methods. Each starts the connection attempt; false when it cannot be started
    // (no peer address, the local port cannot be bound, or the session was started before).
    bool Download(const Settings& settings);
    bool SelfTest(const Settings& settings);
    bool Chat(const Settings& settings);

    // Ends the session: stops a pending reconnection, closes the connection, and sets
    // `ReadyToClose` to `reason`, or to 2 when `reason` is 0.
    void Disconnect(qint16 reason);
    void SendChatString(const QByteArray& msg);
    void ChatDisconnect();
    void Typed();
    void RescindTyped();

    // The socket's and the timers' handlers (public so that tests can drive the session).
    void OnSocketConnect();
    void OnSocketError();
    void OnSocketData(const QByteArray& data);
    void OnSocketDisconnect();
    void Timer1_Timer();
    void Timer2_Timer();

    // The raw-data phase: an arrival goes to the receive buffer; a flush writes to the file.
    void ProcessResponse(const QByteArray& data);
    void ProcessBuffer();

    const Settings& Copied() const { return settings_; }
    Phase CurrentPhase() const { return phase_; }
    qint16 ReadyToClose() const { return readyToClose_; }
    const QByteArray& CurrentFile() const { return currentFile_; }
    const QByteArray& FileList() const { return fileList_; }
    qint32 SkipCount() const { return skipCount_; }
    qint32 FileCount() const { return fileCount_; }
    qint32 FileNumber() const { return fileNumber_; }
    qint64 FileLengthBytes() const { return fileLengthBytes_; }
    qint64 FolderLengthBytes() const { return folderLengthBytes_; }
    qint64 FileProgressBytes() const { return fileProgressBytes_; }
    qint64 FolderProgressBytes() const { return folderProgressBytes_; }
    bool DataMode() const { return dataMode_; }
    bool RetryPending() const { return timer2_.isActive(); }

Q_SIGNALS:
    void ChatMessage(const QByteArray& msg);
    void ChatConnected();
    void ChatRejected(const QByteArray& msg);
    void ChatDisconnected();
    void Typing();
    void RescindedTyping();
    void TestConnected();
    void Disconnected();

private:
    enum class Mode
    {
        Download,
        Chat,
        SelfTest
    };

    bool Start(Mode mode, const Settings& settings);
    bool ConnectToPeer();
    bool Send(const QByteArray& message);
    void CloseConnection();
    void End(qint16 status);
    void HandleMessage(const QByteArray& data);
    void FileHeader(const QByteArray& payload);
    enum LocalFileOpening
    {
        Opened,
        NameRefused,    // the file system cannot take this name here: the file is skipped
        FolderUnusable, // nothing can be written into the folder
    };
    LocalFileOpening OpenLocalFile(const QByteArray& name);
    bool CloseLocalFile();
    void FailLocalFile();
    void WriteChunk(const QByteArray& data);
    void FailChatSend();

    PeerSocket* socket_;
    QTimer timer1_;
    QTimer timer2_;
    Settings settings_;
    Mode mode_ = Mode::Download;
    Phase phase_ = Phase::Idle;

    qint16 readyToClose_ = 0;
    QByteArray currentFile_;
    QByteArray fileList_;
    qint32 skipCount_ = 0;
    qint32 fileCount_ = 0;
    qint32 fileNumber_ = 0;
    qint64 fileLengthBytes_ = 0;
    qint64 folderLengthBytes_ = 0;
    qint64 fileProgressBytes_ = 0;
    qint64 folderProgressBytes_ = 0;
    bool dataMode_ = false;
    bool transferDone_ = false;

    QByteArray receiveBufferA_;
    QByteArray receiveBufferB_;
    int bufferSelector_ = 0;
    QByteArray workBuffer_;
    std::unique_ptr<QFile> file_;
    QByteArray localFileName_;
};
