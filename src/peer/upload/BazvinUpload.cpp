/*
 * Forwards the host's calls to the session and relays the session's events, converting text on the
 * way. Peer bytes leave through ForBus, and chat text from the host becomes code-page bytes before
 * the session gets it. Where a session method answers false, FailCall marks the call, so that the
 * bus caller receives an error reply.
 */
#include "peer/upload/BazvinUpload.h"

#include "peer/protocol/PeerText.h"
#include "platform/CodePage.h"

BazvinUpload::BazvinUpload(QObject* parent) : ComponentObject(parent), mCUpload(new CUpLoad(this))
{
    connect(mCUpload, &CUpLoad::Connected, this, &BazvinUpload::Connected);
    connect(mCUpload, &CUpLoad::ChatMessage, this,
            [this](const QByteArray& msg) { emit ChatMessage(PeerText::ForBus(msg)); });
    connect(mCUpload, &CUpLoad::AskingToChat, this,
            [this](const QByteArray& listing, const QByteArray& user) {
                emit AskingToChat(PeerText::ForBus(listing), PeerText::ForBus(user));
            });
    connect(mCUpload, &CUpLoad::ChatDisconnected, this, &BazvinUpload::ChatDisconnected);
    connect(mCUpload, &CUpLoad::Typing, this, &BazvinUpload::Typing);
    connect(mCUpload, &CUpLoad::RescindedTyping, this, &BazvinUpload::RescindedTyping);
    connect(mCUpload, &CUpLoad::Accepted, this, &BazvinUpload::Accepted);
    // Runs after the signals are connected, so an event raised during it would already be passed
    // on.
    mCUpload->InitSocket();
}

// Releasing the object unloads its session, so its socket closes even without UnloadMe.
BazvinUpload::~BazvinUpload() = default;

int BazvinUpload::skipCount() const
{
    return mCUpload->SkipCount;
}

QString BazvinUpload::userName() const
{
    return PeerText::ForBus(mCUpload->UserName);
}

QString BazvinUpload::currentFile() const
{
    // Already Unicode in the session, so it only needs its line breaks and NULs replaced, unlike
    // the byte texts UserName and listing.
    return PeerText::OneLine(mCUpload->CurrentFile);
}

QString BazvinUpload::listing() const
{
    return PeerText::ForBus(mCUpload->listing);
}

int BazvinUpload::fileCount() const
{
    return mCUpload->FileCount;
}

int BazvinUpload::fileNumber() const
{
    return mCUpload->FileNumber();
}

// Only sets the status to 5, which the host sees when it next polls ReadyToClose; this method
// itself sends and closes nothing.
void BazvinUpload::Queue()
{
    mCUpload->ReadyToClose = EndStatusBusy;
}

void BazvinUpload::Disconnect()
{
    mCUpload->Disconnect();
}

void BazvinUpload::ForceAccept()
{
    mCUpload->ForceAccept();
}

void BazvinUpload::Upload()
{
    // Copied first, so the session starts with the latest values; a property set after this point
    // waits for the next Upload.
    mCUpload->BufferSize = m_bufferSize;
    mCUpload->SocketId = m_socketId;
    mCUpload->LocalPath = m_localPath;
    if (!mCUpload->Upload())
        FailCall();
}

QDBusVariant BazvinUpload::Listen()
{
    // Only the first call listens (until StopListening); the object is marked before the
    // bind, so a failed bind is not tried again.
    if (m_listenStarted)
        return QDBusVariant(QString());
    m_listenStarted = true;
    if (!mCUpload->Listen()) {
        FailCall();
        return QDBusVariant(QString());
    }
    // The variant holds a ushort on success but a string when listening was already started, so a
    // caller must look at the type.
    return QDBusVariant(QVariant::fromValue<ushort>(mCUpload->ListeningPort));
}

void BazvinUpload::StopListening()
{
    // Cleared before the attempt, so Listen may run again even when stopping fails.
    m_listenStarted = false;
    if (!mCUpload->StopListening())
        FailCall();
}

void BazvinUpload::SendChatString(const QString& msg)
{
    mCUpload->SendChatString(CodePage::fromUnicode(msg));
}

void BazvinUpload::SendChatApproval()
{
    mCUpload->SendChatApproval();
}

void BazvinUpload::SendChatRejection(const QString& msg)
{
    mCUpload->SendChatRejection(CodePage::fromUnicode(msg));
}

void BazvinUpload::ChatDisconnect()
{
    if (!mCUpload->ChatDisconnect())
        FailCall();
}

void BazvinUpload::Typed()
{
    mCUpload->Typed();
}

void BazvinUpload::RescindTyped()
{
    mCUpload->RescindTyped();
}

void BazvinUpload::UnloadMe()
{
    mCUpload->Unload();
}
