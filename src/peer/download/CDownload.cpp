/*
 * Runs the receiving side of one peer connection as a state machine driven by socket signals, for
 * a file download, a self test or a chat. A start connects; after that a message counts only in
 * the phase that expects it, and the answer to it usually moves the phase on. A download
 * alternates between HeaderAwaited, where arrivals are messages, and RawData, where dataMode_
 * makes them file content that is buffered and written by a timer. The ways out of a started
 * session lead through End, which stores the final status.
 */
#include "peer/download/CDownload.h"

#include "peer/download/FileAllowed.h"
#include "peer/download/PeerSocket.h"
#include "peer/protocol/PeerProtocol.h"
#include "peer/protocol/PeerText.h"
#include "peer/protocol/TransferEndStatus.h"
#include "platform/CodePage.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

using PeerProtocol::Code;

namespace {

// Received bytes wait about this long at most before they are written, and the answer to a file's
// last byte waits with them.
constexpr int FlushIntervalMs = 400;
constexpr int RetryIntervalMs = 5000;
// What a refused file's name carries in `CurrentFile` and `FileList`.
constexpr char SkippedMark[] = " (skipped)";

// The download folder as a path, without the trailing separator the host may give ("\"
// as the wire's hosts write it, or "/").
QString folderPath(QString localPath)
{
    // The size test keeps a lone separator: "/srv/in//" becomes "/srv/in", but "/" stays the root.
    while (localPath.size() > 1 &&
           (localPath.endsWith(QLatin1Char('/')) || localPath.endsWith(QLatin1Char('\\'))))
        localPath.chop(1);
    return localPath;
}

} // namespace

CDownload::CDownload(PeerSocket* socket, QObject* parent)
    : QObject(parent), socket_(socket ? socket : new TcpPeerSocket)
{
    // Takes ownership of a socket passed in as well as of the default one.
    socket_->setParent(this);
    connect(socket_, &PeerSocket::Connected, this, &CDownload::OnSocketConnect);
    connect(socket_, &PeerSocket::ConnectFailed, this, &CDownload::OnSocketError);
    connect(socket_, &PeerSocket::Arrived, this, &CDownload::OnSocketData);
    connect(socket_, &PeerSocket::PeerClosed, this, &CDownload::OnSocketDisconnect);

    // Keeps running between files and in the other modes; a tick outside dataMode_ does nothing.
    timer1_.setInterval(FlushIntervalMs);
    connect(&timer1_, &QTimer::timeout, this, &CDownload::Timer1_Timer);
    timer1_.start();
    timer2_.setInterval(RetryIntervalMs);
    timer2_.setSingleShot(true);
    connect(&timer2_, &QTimer::timeout, this, &CDownload::Timer2_Timer);
}

CDownload::~CDownload() = default;

bool CDownload::Download(const Settings& settings)
{
    return Start(Mode::Download, settings);
}

bool CDownload::SelfTest(const Settings& settings)
{
    return Start(Mode::SelfTest, settings);
}

bool CDownload::Chat(const Settings& settings)
{
    return Start(Mode::Chat, settings);
}

bool CDownload::Start(Mode mode, const Settings& settings)
{
    // A running or ended session refuses a start, since phase_ returns to Idle only when the
    // connect below fails at once.
    if (phase_ != Phase::Idle || settings.RemoteIP.isEmpty())
        return false;
    settings_ = settings;
    mode_ = mode;
    fileProgressBytes_ = 0;
    folderProgressBytes_ = 0;
    fileLengthBytes_ = 1;
    folderLengthBytes_ = 1;
    if (mode != Mode::Chat)
        skipCount_ = 0;
    // Set before connecting, because the socket's handlers act on a connect or a failure only in
    // this phase.
    phase_ = Phase::Connecting;
    // False means the attempt could not even begin, so the start is refused; a ConnectFailed that
    // comes later is retried through timer2_ instead.
    if (!ConnectToPeer()) {
        phase_ = Phase::Idle;
        return false;
    }
    return true;
}

bool CDownload::ConnectToPeer()
{
    return socket_->Connect(settings_.RemoteIP, settings_.remoteport, settings_.localport);
}

void CDownload::Disconnect(qint16 reason)
{
    timer2_.stop();
    if (socket_->IsConnected())
        socket_->Close();
    // Reason 0 is replaced by EndStatusAborted; any other value becomes the end status as given.
    End(reason == 0 ? qint16(EndStatusAborted) : reason);
}

void CDownload::SendChatString(const QByteArray& msg)
{
    if (socket_->IsConnected() && !Send(PeerProtocol::chatLine(msg)))
        FailChatSend();
}

void CDownload::ChatDisconnect()
{
    timer2_.stop();
    // The farewell must go out before the close; whether it could be sent decides the status.
    const bool sent = Send(PeerProtocol::message(Code::ChatEnd));
    CloseConnection();
    End(sent ? EndStatusDone : EndStatusAborted);
}

void CDownload::Typed()
{
    if (socket_->IsConnected() && !Send(PeerProtocol::message(Code::TypingStarted)))
        FailChatSend();
}

void CDownload::RescindTyped()
{
    if (socket_->IsConnected() && !Send(PeerProtocol::message(Code::TypingStopped)))
        FailChatSend();
}

void CDownload::FailChatSend()
{
    // Records the failure but leaves phase_ and the connection as they are; a Disconnect or the
    // peer's close still has to end the session.
    readyToClose_ = EndStatusAborted;
    emit ChatDisconnected();
}

void CDownload::OnSocketConnect()
{
    if (phase_ == Phase::Connecting)
        phase_ = Phase::Greeting;
}

void CDownload::OnSocketError()
{
    // Only a connection that could not be made is retried; errors on an established
    // connection end in the peer's close.
    if (phase_ == Phase::Connecting)
        timer2_.start();
}

void CDownload::Timer2_Timer()
{
    timer2_.stop();
    // Attempts are not counted: an unreachable peer is tried again every 5 seconds until the phase
    // leaves Connecting, for example through Disconnect.
    if (phase_ == Phase::Connecting && !ConnectToPeer())
        timer2_.start();
}

void CDownload::OnSocketDisconnect()
{
    // A close that follows End finds the phase Ended and leaves the stored status alone.
    if (phase_ == Phase::Idle || phase_ == Phase::Ended)
        return;
    if (mode_ == Mode::SelfTest)
        emit Disconnected();
    End(transferDone_ ? EndStatusDone : EndStatusPeerClosed);
}

void CDownload::OnSocketData(const QByteArray& data)
{
    if (phase_ == Phase::Idle || phase_ == Phase::Ended)
        return;
    // Tested before any parsing, because file content can look like a message.
    if (dataMode_) {
        ProcessResponse(data);
        return;
    }
    // Each arrival is handled as one whole message, so an oversized one ends the session instead
    // of being split.
    if (data.size() > PeerProtocol::MaxMessageBytes) {
        CloseConnection();
        End(EndStatusAborted);
        return;
    }
    HandleMessage(data);
}

void CDownload::HandleMessage(const QByteArray& data)
{
    const PeerProtocol::Arrival arrival = PeerProtocol::readArrival(data);
    const bool download = mode_ == Mode::Download;
    // Chat lines and typing notices count from the request on, so a peer that writes before its
    // ChatAccepted is still heard.
    const bool chatOpen =
        mode_ == Mode::Chat && (phase_ == Phase::ChatRequested || phase_ == Phase::Chatting);

    // A code in the wrong phase is ignored and does not end the session. A download passes
    // Greeting, Introduced, SummaryAwaited and HeaderAwaited; a chat goes from Introduced to
    // ChatRequested and Chatting.
    switch (static_cast<Code>(arrival.code)) {
    case Code::ServerReady:
        if (phase_ != Phase::Greeting)
            return;
        // A self test sends no user name. It moves to Probed, where no message is acted on any
        // more, and waits for the peer to close.
        if (mode_ == Mode::SelfTest) {
            phase_ = Phase::Probed;
            emit TestConnected();
            Send(PeerProtocol::message(Code::ListenProbe));
        } else if (Send(PeerProtocol::message(Code::UserHello, settings_.UserName))) {
            phase_ = Phase::Introduced;
        }
        return;
    case Code::ServerBusy:
        if (phase_ != Phase::Greeting)
            return;
        CloseConnection();
        End(EndStatusBusy);
        return;
    case Code::UserAccepted:
        if (phase_ != Phase::Introduced)
            return;
        // Only chat and download get here, as a self test never enters Introduced.
        if (mode_ == Mode::Chat) {
            if (Send(PeerProtocol::message(Code::ChatRequest, settings_.RemoteFolder)))
                phase_ = Phase::ChatRequested;
        } else if (Send(PeerProtocol::message(Code::FolderQuery, settings_.RemoteFolder))) {
            phase_ = Phase::SummaryAwaited;
        }
        return;
    case Code::FolderSummary:
        if (!download || phase_ != Phase::SummaryAwaited)
            return;
        // The summary's text stands as the current file until the first file header replaces it.
        currentFile_ = PeerProtocol::readFolderSummaryText(arrival.payload);
        folderLengthBytes_ = PeerProtocol::readFolderSummary(arrival.payload);
        if (Send(PeerProtocol::message(Code::FolderRequest, settings_.RemoteFolder)))
            phase_ = Phase::HeaderAwaited;
        return;
    case Code::FileHeader:
        if (download && phase_ == Phase::HeaderAwaited)
            FileHeader(arrival.payload);
        return;
    case Code::AllSent:
        if (!download || phase_ != Phase::HeaderAwaited)
            return;
        // Set before the close, so that a PeerClosed handled meanwhile also ends as done.
        transferDone_ = true;
        CloseConnection();
        End(EndStatusDone);
        return;
    case Code::ChatAccepted:
        if (mode_ != Mode::Chat || phase_ != Phase::ChatRequested)
            return;
        phase_ = Phase::Chatting;
        emit ChatConnected();
        currentFile_ = PeerProtocol::ChatSessionText;
        return;
    case Code::ChatRefused:
        if (mode_ != Mode::Chat || phase_ != Phase::ChatRequested)
            return;
        emit ChatRejected(arrival.payload);
        currentFile_ = PeerProtocol::ChatDeclinedText;
        CloseConnection();
        End(EndStatusAborted);
        return;
    case Code::ChatLine:
        if (chatOpen)
            emit ChatMessage(PeerProtocol::readChatText(arrival.payload));
        return;
    case Code::ChatEnd:
        if (!chatOpen)
            return;
        emit ChatDisconnected();
        // Ending first puts the phase at Ended, so a signal from the close below cannot replace
        // the status.
        End(EndStatusDone);
        CloseConnection();
        return;
    case Code::TypingStarted:
        if (chatOpen)
            emit Typing();
        return;
    case Code::TypingStopped:
        if (chatOpen)
            emit RescindedTyping();
        return;
    default:
        return; // ListenProbeOk and unknown codes: nothing to do
    }
}

// Decides on one announced file and gives one answer: FileReceived for an empty file, SendFile to
// get the content or SkipFile to refuse it. An unusable folder ends the session without an answer.
void CDownload::FileHeader(const QByteArray& payload)
{
    const PeerProtocol::FileHeaderFields header = PeerProtocol::readFileHeader(payload);
    currentFile_ = header.name;
    fileLengthBytes_ = header.length;
    fileCount_ = header.count;
    // Stops at the maximum, because the peer decides how many headers come and signed overflow is
    // undefined.
    if (fileNumber_ < std::numeric_limits<qint32>::max())
        ++fileNumber_;

    // Without a download folder nothing may be written anywhere: the file is refused.
    const bool allowed =
        !settings_.LocalPath.isEmpty() &&
        DownloadRules::FileAllowed(header.name, header.length, settings_.FileExclusions,
                                   settings_.MegaByteMax);
    // A file the rules refuse never touches the disk and is then treated like a name the disk
    // refuses.
    const LocalFileOpening opening = allowed ? OpenLocalFile(header.name) : NameRefused;
    if (opening == FolderUnusable) {
        // Nothing of the listing can be written: the download ends now rather than after
        // the host's time-out.
        CloseConnection();
        End(EndStatusAborted);
        return;
    }
    if (opening == Opened) {
        if (header.length == 0) {
            // Nothing will follow: the empty file is complete now, answered in one message.
            CloseLocalFile();
            localFileName_.clear();
            fileProgressBytes_ = 0;
            Send(PeerProtocol::message(Code::FileReceived));
        } else {
            // Switched before the request is sent, so the first bytes that come back are taken as
            // content.
            dataMode_ = true;
            phase_ = Phase::RawData;
            Send(PeerProtocol::message(Code::SendFile));
        }
    } else {
        // The phase stays HeaderAwaited, so the next header is accepted right after the skip.
        fileProgressBytes_ = 0;
        workBuffer_.clear();
        currentFile_ += SkippedMark;
        if (skipCount_ < std::numeric_limits<qint32>::max())
            ++skipCount_;
        Send(PeerProtocol::message(Code::SkipFile));
    }
    // Listed when the header is answered, not when the file is complete, so a file cut off later
    // is in the list too.
    PeerText::PrependEntry(fileList_, currentFile_);
}

CDownload::LocalFileOpening CDownload::OpenLocalFile(const QByteArray& name)
{
    // The name is one plain name (FileAllowed); it is opened relative to the folder and
    // never through a symbolic link, so nothing outside the folder can be written.
    const QByteArray folder = QFile::encodeName(folderPath(settings_.LocalPath));
    const int directory = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return FolderUnusable;
    const QByteArray localName = QFile::encodeName(CodePage::toUnicode(name));
    // O_TRUNC empties an existing file of that name before any content arrives; O_NOFOLLOW makes a
    // symbolic link fail with ELOOP, which costs only this file.
    const int fd = ::openat(directory, localName.constData(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Saved at once, because the close that follows may overwrite errno.
    const int openError = errno;
    ::close(directory);
    if (fd < 0) {
        // A name the disk cannot hold, or a link or folder standing in the file's place,
        // costs that file only; anything else (no room, no access) stops every file.
        switch (openError) {
        case ENAMETOOLONG:
        case EILSEQ:
        case EINVAL:
        case ELOOP:
        case EISDIR:
        case ETXTBSY:
            return NameRefused;
        default:
            return FolderUnusable;
        }
    }
    // Unbuffered, so that every write reports whether its bytes reached the file.
    auto file = std::make_unique<QFile>();
    // With AutoCloseHandle the QFile closes the descriptor from here on; if this open fails, it is
    // still ours to close.
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FolderUnusable;
    }
    file_ = std::move(file);
    // Kept in its encoded form so that FailLocalFile can remove exactly the name created here.
    localFileName_ = localName;
    return Opened;
}

bool CDownload::CloseLocalFile()
{
    // No open file counts as whole. A failed flush or an error recorded on the file gives false,
    // on which WriteChunk discards it.
    bool whole = true;
    if (file_) {
        whole = file_->flush() && file_->error() == QFileDevice::NoError;
        file_->close();
    }
    file_.reset();
    dataMode_ = false;
    return whole;
}

void CDownload::FailLocalFile()
{
    // A file that could not be written whole is never answered as received: the short
    // file goes, and the download ends, since the disk that refused it takes no other.
    file_.reset();
    // Cleared before End is called, which would otherwise flush into the file just dropped and
    // come back here.
    dataMode_ = false;
    receiveBufferA_.clear();
    receiveBufferB_.clear();
    workBuffer_.clear();
    const QByteArray folder = QFile::encodeName(folderPath(settings_.LocalPath));
    // The short file is removed relative to the folder, the way it was created; if the folder
    // cannot be opened any more, it stays.
    const int directory = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::unlinkat(directory, localFileName_.constData(), 0);
        ::close(directory);
    }
    localFileName_.clear();
    CloseConnection();
    End(EndStatusAborted);
}

void CDownload::Timer1_Timer()
{
    if (dataMode_)
        ProcessBuffer();
}

void CDownload::ProcessResponse(const QByteArray& data)
{
    // Bytes past the announced length are dropped here already, so a peer that keeps
    // sending cannot make the buffers grow beyond the file.
    const qint64 held =
        fileProgressBytes_ + receiveBufferA_.size() + receiveBufferB_.size() + workBuffer_.size();
    // With a length of 1000, 600 bytes written and 300 buffered, room is 100, so of 250 arriving
    // bytes 100 are kept.
    const qint64 room = std::max<qint64>(0, fileLengthBytes_ - held);
    const QByteArray kept = data.size() > room ? data.left(room) : data;
    (bufferSelector_ == 0 ? receiveBufferA_ : receiveBufferB_).append(kept);
}

void CDownload::ProcessBuffer()
{
    // Stopped during the write and started again after it, so the next tick comes a full interval
    // later.
    timer1_.stop();
    QByteArray& taken = bufferSelector_ == 0 ? receiveBufferA_ : receiveBufferB_;
    workBuffer_.append(taken);
    if (!workBuffer_.isEmpty()) {
        // A local copy, since WriteChunk takes its data by reference and clears workBuffer_ when
        // the file completes or fails.
        const QByteArray chunk = workBuffer_;
        workBuffer_.clear();
        WriteChunk(chunk);
    }
    // New arrivals go to the other buffer and the one just written is emptied: selector 0 becomes
    // 1, B fills next and A is cleared.
    bufferSelector_ = bufferSelector_ == 0 ? 1 : 0;
    (bufferSelector_ == 0 ? receiveBufferB_ : receiveBufferA_).clear();
    timer1_.start();
}

void CDownload::WriteChunk(const QByteArray& data)
{
    const qint64 room = std::max<qint64>(0, fileLengthBytes_ - fileProgressBytes_);
    const QByteArray chunk = data.size() > room ? data.left(room) : data;
    fileProgressBytes_ += chunk.size();
    folderProgressBytes_ += chunk.size();
    // A short count, as on a full disk, is treated like an error.
    if (!file_ || file_->write(chunk) != chunk.size()) {
        FailLocalFile();
        return;
    }
    if (fileProgressBytes_ < fileLengthBytes_)
        return;
    // Closed before FileReceived goes out, so the peer gets that answer only after the last flush
    // has succeeded.
    if (!CloseLocalFile()) {
        FailLocalFile();
        return;
    }
    localFileName_.clear();
    phase_ = Phase::HeaderAwaited;
    fileProgressBytes_ = 0;
    bufferSelector_ = 0;
    receiveBufferA_.clear();
    receiveBufferB_.clear();
    workBuffer_.clear();
    Send(PeerProtocol::message(Code::FileReceived));
}

bool CDownload::Send(const QByteArray& message)
{
    return socket_->Send(message);
}

void CDownload::CloseConnection()
{
    if (socket_->IsConnected())
        socket_->Close();
}

void CDownload::End(qint16 status)
{
    // A file cut off by the end keeps every byte that arrived for it, also those still
    // waiting for the next flush.
    if (dataMode_)
        ProcessBuffer();
    timer2_.stop();
    readyToClose_ = status;
    // Set after the flush, which may complete the file and put the phase back to HeaderAwaited.
    phase_ = Phase::Ended;
    // Still open only when the file is incomplete; the part that arrived stays on disk under its
    // name, unlike after a failed write.
    if (file_)
        CloseLocalFile();
}
