/*
 * Runs one upload connection from listening to its end, driven by host calls, link notices and a
 * timer. A connection passes from the server to m_pending, then through ForceAccept into m_link,
 * whose arrivals onArrival answers according to m_phase, m_headerSent and m_chat. Serving loops
 * through SendFileHeader, StreamFile and advanceToNextFile, which share FileIndex, FileNames and
 * the open source file. The host must set LocalPath before a folder is queried, and call Upload
 * after ForceAccept, because no opening message is accepted until the greeting has gone out. The
 * outcome is left in ReadyToClose for the host to read.
 */
#include "peer/upload/CUpLoad.h"

#include "peer/protocol/PeerProtocol.h"
#include "peer/protocol/PeerText.h"
#include "peer/upload/ListingFolder.h"
#include "peer/upload/TcpPeerLink.h"
#include "platform/CodePage.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using PeerProtocol::Code;

namespace {

// The piece size when the host set none: the one it always sets.
constexpr int DefaultBufferSize = 256;
// The file is read in blocks of this size and sent from them piece by piece, so that a
// piece costs no system call of its own.
constexpr qint64 ReadAheadBytes = 64 * 1024;

} // namespace

CUpLoad::CUpLoad(QObject* parent) : QObject(parent) {}

CUpLoad::~CUpLoad()
{
    Unload();
}

void CUpLoad::InitSocket()
{
    if (m_server)
        return;
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &CUpLoad::onPendingConnection);
}

bool CUpLoad::Listen()
{
    InitSocket();
    // A second call while listening returns false and leaves the running listener as it is.
    if (m_unloaded || m_server->isListening())
        return false;
    if (!m_server->listen(QHostAddress::AnyIPv4, ListeningPort))
        return false;
    // Read back because port 0 lets the system choose a free one: with ListeningPort 0 the field
    // might then hold 40123. After a failed bind it keeps the host's value.
    ListeningPort = m_server->serverPort();
    return true;
}

// True means only that a server object exists, even if it was not listening at the time.
bool CUpLoad::StopListening()
{
    if (!m_server)
        return false;
    m_server->close();
    return true;
}

bool CUpLoad::isListening() const
{
    return m_server && m_server->isListening();
}

void CUpLoad::onPendingConnection()
{
    // The first pending connection is the one offered to the host; later ones wait in the
    // queue and go when the listening socket closes.
    if (m_pending || m_link || !m_server->hasPendingConnections())
        return;
    m_pending = m_server->nextPendingConnection();
    if (!m_pending)
        return;
    // The server hands out its connections as its own children; the new parent ties the socket's
    // lifetime to the session instead.
    m_pending->setParent(this);
    SocketId = static_cast<qint16>(m_pending->socketDescriptor());
    emit Accepted();
}

void CUpLoad::ForceAccept()
{
    if (!m_pending || m_link)
        return;
    // m_pending is cleared before the link takes the socket, so that Unload cannot delete the
    // socket a second time besides the link that owns it.
    QTcpSocket* socket = m_pending;
    m_pending = nullptr;
    // The object stops being a listener, so the next one can bind the port at once.
    if (m_server)
        m_server->close();
    attachLink(new TcpPeerLink(socket, this));
    // Reported after the host's call has returned.
    QMetaObject::invokeMethod(this, &CUpLoad::Connected, Qt::QueuedConnection);
}

void CUpLoad::attachLink(PeerLink* link)
{
    m_link = link;
    link->setParent(this);
    // TcpPeerLink queues the report of data or a close that came earlier, so these connections are
    // in place before the event loop delivers it.
    connect(link, &PeerLink::arrived, this, &CUpLoad::onArrival);
    connect(link, &PeerLink::peerClosed, this, &CUpLoad::onPeerClosed);
    connect(link, &PeerLink::overlong, this, &CUpLoad::onOverlong);
    connect(link, &PeerLink::readyToSend, this, &CUpLoad::StreamFile);
    m_introduction = new QTimer(this);
    m_introduction->setSingleShot(true);
    connect(m_introduction, &QTimer::timeout, this, &CUpLoad::onNoIntroduction);
    // The clock starts here and not at the greeting, so time the host spends before calling Upload
    // counts too. A changed introductionLimitMs must be set before this point.
    m_introduction->start(introductionLimitMs);
}

void CUpLoad::onNoIntroduction()
{
    const bool introduced =
        m_phase == Phase::Introduced || m_phase == Phase::Summarised || m_phase == Phase::Serving;
    // The timer is not stopped on introduction; it fires once and does nothing here. A queued peer
    // is spared as well, since its status is EndStatusBusy and not EndStatusRunning.
    if (introduced || m_unloaded || ReadyToClose != EndStatusRunning)
        return;
    closeConnection();
    ReadyToClose = EndStatusTimedOut;
}

bool CUpLoad::Upload()
{
    FileProgressBytes = 0;
    FolderProgressBytes = 0;
    FileLengthBytes = 1;
    FolderLengthBytes = 1;
    ListenTest = false;
    CloseSourceFile();
    // The host chooses the greeting by setting ReadyToClose to EndStatusBusy before the call.
    const bool busy = ReadyToClose == EndStatusBusy;
    if (!sendMessage(PeerProtocol::message(busy ? Code::ServerBusy : Code::ServerReady)))
        return false;
    // Only the first greeting moves the phase. A repeated call resets the counters and greets
    // again, but does not reopen the opening messages.
    if (m_phase == Phase::NotGreeted)
        m_phase = busy ? Phase::GreetedBusy : Phase::Greeted;
    return true;
}

void CUpLoad::onArrival(const QByteArray& arrival)
{
    if (m_unloaded)
        return;
    const PeerProtocol::Arrival message = PeerProtocol::readArrival(arrival);
    switch (static_cast<Code>(message.code)) {
    case Code::UserHello:
        if (m_phase != Phase::Greeted)
            break;
        UserName = message.payload;
        // The phase moves on only when the reply was sent; otherwise a FolderQuery or ChatRequest
        // is still ignored.
        if (sendMessage(PeerProtocol::message(Code::UserAccepted)))
            m_phase = Phase::Introduced;
        break;
    case Code::FolderQuery:
        if (m_phase != Phase::Introduced)
            break;
        // Set before the answer, so a second FolderQuery is ignored even if the first one failed.
        // The payload goes into `listing` because takeListing reads the folder name from there.
        m_phase = Phase::Summarised;
        listing = message.payload;
        SendFolderSummary();
        break;
    case Code::FolderRequest:
        if (m_phase != Phase::Summarised)
            break;
        m_phase = Phase::Serving;
        listing = message.payload;
        // Serving starts at the current FileIndex, which is 0 unless the host has set it.
        SendFileHeader();
        break;
    case Code::SendFile:
        // Only the file just announced, and only once.
        if (!m_headerSent || m_fileRequested)
            break;
        m_fileRequested = true;
        if (!OpenSourceFile())
            break;
        // Must follow OpenSourceFile, which calls CloseSourceFile and so puts StreamActive back to
        // 0; set earlier, StreamFile would return at once.
        StreamActive = 1;
        StreamFile();
        break;
    case Code::FileReceived:
        if (m_headerSent)
            advanceToNextFile();
        break;
    case Code::SkipFile:
        if (!m_headerSent || FileIndex < 0 || FileIndex >= FileNames.size())
            break;
        // A skip may come before SendFile or in the middle of the stream; in the second case
        // advanceToNextFile closes the file being sent.
        ++SkipCount;
        PeerText::PrependEntry(FileList,
                               FileNames.at(FileIndex) + QLatin1String(PeerProtocol::SkippedMark));
        advanceToNextFile();
        break;
    case Code::ListenProbe:
        if (m_phase != Phase::Greeted)
            break;
        m_phase = Phase::Serving;
        // Equal addresses at both ends mean that the connection came from this same machine.
        if (m_link && m_link->localAddress() == m_link->peerAddress()) {
            ListenTest = true;
            UserName = PeerProtocol::ProbeUserName;
            sendMessage(PeerProtocol::message(Code::ListenProbeOk));
        } else {
            ReadyToClose = EndStatusDone;
        }
        break;
    case Code::ChatRequest:
        if (m_phase != Phase::Introduced)
            break;
        m_phase = Phase::Serving;
        if (ChatInProgress) {
            SendChatRejection(PeerProtocol::BusyRefusalText);
            break;
        }
        listing = message.payload;
        // With no valid index and no announced file, the file messages stay ignored during a chat.
        // The host answers AskingToChat through SendChatApproval or SendChatRejection.
        FileIndex = -1;
        m_chat = true;
        m_headerSent = false;
        emit AskingToChat(message.payload, UserName);
        break;
    case Code::ChatLine:
        if (m_chat)
            emit ChatMessage(PeerProtocol::readChatText(message.payload));
        break;
    case Code::ChatEnd:
        if (!m_chat)
            break;
        emit ChatDisconnected();
        closeConnection();
        ReadyToClose = EndStatusDone;
        break;
    case Code::TypingStarted:
        if (m_chat)
            emit Typing();
        break;
    case Code::TypingStopped:
        if (m_chat)
            emit RescindedTyping();
        break;
    default:
        break; // not a message of the serving side: ignored
    }
}

void CUpLoad::onPeerClosed()
{
    CloseSourceFile();
    // After the last file the peer's close is the normal end. A busy status is kept, so the host
    // can still tell a queued peer that left from a broken transfer.
    if (TransferDone)
        ReadyToClose = EndStatusDone;
    else if (ReadyToClose != EndStatusBusy)
        ReadyToClose = EndStatusPeerClosed;
}

void CUpLoad::onOverlong()
{
    // No message is this long: the peer does not speak the protocol.
    CloseSourceFile();
    closeConnection();
    if (!TransferDone && ReadyToClose != EndStatusBusy)
        ReadyToClose = EndStatusAborted;
}

void CUpLoad::Disconnect()
{
    CloseSourceFile();
    ReadyToClose = EndStatusAborted;
    closeConnection();
}

void CUpLoad::SendChatString(const QByteArray& msg)
{
    if (!sendMessage(PeerProtocol::chatLine(msg)))
        chatSendFailed();
}

void CUpLoad::SendChatApproval()
{
    if (!sendMessage(PeerProtocol::message(Code::ChatAccepted))) {
        chatSendFailed();
        return;
    }
    CurrentFile = PeerProtocol::ChatSessionText;
}

void CUpLoad::SendChatRejection(const QByteArray& msg)
{
    if (!sendMessage(PeerProtocol::message(Code::ChatRefused, msg))) {
        chatSendFailed();
        return;
    }
    CurrentFile = PeerProtocol::ChatDeclinedText;
    ReadyToClose = EndStatusAborted;
    // The refusal is already with the link, whose close sends queued data first. Closing from this
    // side raises no peerClosed, so EndStatusAborted is not overwritten.
    closeConnection();
}

bool CUpLoad::ChatDisconnect()
{
    if (!sendMessage(PeerProtocol::message(Code::ChatEnd)))
        return false;
    CurrentFile = PeerProtocol::ChatDisconnectedText;
    ReadyToClose = EndStatusAborted;
    closeConnection();
    return true;
}

void CUpLoad::Typed()
{
    if (!sendMessage(PeerProtocol::message(Code::TypingStarted)))
        chatSendFailed();
}

void CUpLoad::RescindTyped()
{
    if (!sendMessage(PeerProtocol::message(Code::TypingStopped)))
        chatSendFailed();
}

// Tells the host through both the status and the signal that the chat is over; the link itself is
// not closed here.
void CUpLoad::chatSendFailed()
{
    ReadyToClose = EndStatusAborted;
    emit ChatDisconnected();
}

void CUpLoad::Unload()
{
    if (m_unloaded)
        return;
    // Set first, so that whatever the steps below trigger finds sendMessage and onArrival already
    // shut. The destructor calls Unload again, which then returns at the top.
    m_unloaded = true;
    CloseSourceFile();
    if (m_server)
        m_server->close();
    delete m_pending;
    if (m_link) {
        // Cut off before closing, so that no notice from the link reaches a session being taken
        // down.
        m_link->disconnect(this);
        m_link->close();
        delete m_link;
        m_link = nullptr;
    }
}

bool CUpLoad::sendMessage(const QByteArray& message)
{
    return !m_unloaded && m_link && m_link->send(message);
}

void CUpLoad::closeConnection()
{
    // The link is closed but not deleted, because this can run inside one of its own signals, as
    // when onArrival handles ChatEnd. Unload deletes it.
    if (m_link && m_link->isConnected())
        m_link->close();
}

// --- Serving the listing ---

bool CUpLoad::takeListing()
{
    const std::optional<QString> folder = ListingFolder::resolve(LocalPath, listing);
    const std::optional<QList<ListingFolder::Entry>> entries =
        folder ? ListingFolder::listNonEmptyFiles(*folder) : std::nullopt;
    // The fields below change only after every check has passed, so a failed call leaves the
    // previous listing whole.
    if (!entries || entries->isEmpty() || entries->size() > PeerProtocol::MaxFileCount)
        return false;
    m_listingFolder = *folder;
    FileNames.clear();
    m_fileLengths.clear();
    for (const ListingFolder::Entry& entry : *entries) {
        FileNames.append(entry.name);
        m_fileLengths.append(entry.length);
    }
    FileCount = static_cast<int>(FileNames.size());
    return true;
}

void CUpLoad::failListing()
{
    CloseSourceFile();
    closeConnection();
    ReadyToClose = EndStatusAborted;
}

void CUpLoad::SendFolderSummary()
{
    if (!takeListing()) {
        failListing();
        return;
    }
    // The lengths as the listing found them a moment ago.
    qint64 total = 0;
    for (const qint64 length : std::as_const(m_fileLengths))
        total += length;
    const std::optional<QByteArray> summary = PeerProtocol::folderSummary(total);
    if (!summary) {
        failListing();
        return;
    }
    FolderLengthBytes = total;
    if (!sendMessage(*summary))
        failListing();
}

void CUpLoad::SendFileHeader()
{
    // The folder is listed anew for every file, so the index is checked against the fresh list and
    // not the one advanceToNextFile used.
    if (!takeListing() || FileIndex < 0 || FileIndex >= FileNames.size()) {
        failListing();
        return;
    }
    const qint64 length = m_fileLengths.at(FileIndex);
    const std::optional<QByteArray> header =
        PeerProtocol::fileHeader(length, FileCount, CodePage::fromUnicode(FileNames.at(FileIndex)));
    if (!header) {
        failListing();
        return;
    }
    FileLengthBytes = length;
    if (!sendMessage(*header)) {
        failListing();
        return;
    }
    // Set only once the header is out: this is what lets onArrival act on SendFile, SkipFile and
    // FileReceived.
    m_headerSent = true;
    m_fileRequested = false;
}

bool CUpLoad::OpenSourceFile()
{
    CloseSourceFile();
    if (FileIndex < 0 || FileIndex >= FileNames.size()) {
        ReadyToClose = EndStatusAborted;
        return false;
    }
    CurrentFile = FileNames.at(FileIndex);
    m_source = ListingFolder::openForReading(m_listingFolder, CurrentFile);
    if (!m_source) {
        ReadyToClose = EndStatusAborted;
        return false;
    }
    // Progress is 1-based: it names the next byte to send, so the 0-based file offset is always
    // FileProgressBytes - 1.
    FileProgressBytes = 1;
    PeerText::PrependEntry(FileList, CurrentFile);
    return true;
}

void CUpLoad::StreamFile()
{
    // A notice that comes while a stream runs continues that same stream.
    if (StreamActive == 0 || m_streaming || m_unloaded)
        return;
    if (!m_source && !OpenSourceFile())
        return;
    m_streaming = true;
    const qint64 pieceSize = BufferSize > 0 ? BufferSize : DefaultBufferSize;
    // For a 600-byte file and 256-byte pieces, progress goes 1, 257, 513, 601 with pieces of 256,
    // 256 and 88; offset 600 then yields nothing and the file is closed.
    while (m_source) {
        const QByteArrayView ahead = bytesAt(FileProgressBytes - 1);
        if (ahead.isEmpty()) {
            CloseSourceFile(); // all sent, or the read failed
            break;
        }
        // The piece points into the read-ahead block; the link copies what it takes.
        const QByteArray piece =
            QByteArray::fromRawData(ahead.data(), std::min<qint64>(ahead.size(), pieceSize));
        const qint64 taken = m_link ? m_link->write(piece) : PeerLink::WriteFailed;
        // Tested before the general failure check, as WouldBlock is negative too. Progress has not
        // moved, so the same bytes are cut again on resuming.
        if (taken == PeerLink::WouldBlock)
            break; // goes on at the next readyToSend
        if (taken < 0) {
            CloseSourceFile();
            break;
        }
        FileProgressBytes += taken;
        FolderProgressBytes += taken;
    }
    if (m_link)
        m_link->flush();
    m_streaming = false;
}

// The view points into m_readAhead and is valid only until the next block is read or
// CloseSourceFile runs.
QByteArrayView CUpLoad::bytesAt(qint64 offset)
{
    const qint64 held = offset - m_readAheadFrom;
    if (held >= 0 && held < m_readAhead.size())
        return QByteArrayView(m_readAhead).sliced(held);
    // The file may change while it is sent: its length is taken anew for every block, but
    // no more than the announced length ever goes out, since the peer would read any
    // further byte as a message.
    m_readAhead.clear();
    m_readAheadFrom = offset;
    // With 1000 bytes announced, a file grown to 1500 still stops at 1000, and one cut to 700
    // stops at 700.
    const qint64 length = std::min(m_source->size(), FileLengthBytes);
    if (offset >= length || !m_source->seek(offset))
        return {};
    // A 100000-byte file is read as blocks of 65536 and 34464 bytes. A failed read leaves the
    // block empty, which StreamFile takes as the end.
    m_readAhead = m_source->read(std::min(length - offset, ReadAheadBytes));
    return m_readAhead;
}

void CUpLoad::CloseSourceFile()
{
    m_readAhead.clear();
    m_readAheadFrom = 0;
    m_source.reset();
    StreamActive = 0;
}

void CUpLoad::advanceToNextFile()
{
    // Cleared first, so a repeated FileReceived or SkipFile cannot advance twice for one header.
    m_headerSent = false;
    ++FileIndex;
    if (FileIndex < FileNames.size()) {
        CloseSourceFile();
        SendFileHeader();
        return;
    }
    TransferDone = true;
    // Steps back onto the last file: with three files the index went to 3 and returns to 2, so
    // FileNumber() still gives 3.
    FileIndex = static_cast<int>(FileNames.size()) - 1;
    sendMessage(PeerProtocol::message(Code::AllSent));
    CloseSourceFile();
    ReadyToClose = EndStatusDone;
}
