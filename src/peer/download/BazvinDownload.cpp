/*
 * Builds the session, wires its signals to the bus-facing ones and turns the stored property
 * values into the settings a start call takes. Every start goes through Copy, so the session works
 * on a snapshot: a property set later has no effect on a session already started. The control
 * calls pass straight through.
 */
#include "peer/download/BazvinDownload.h"

#include "bazvindownloadadaptor.h"
#include "peer/protocol/PeerText.h"
#include "platform/CodePage.h"

BazvinDownload::BazvinDownload(PeerSocket* socket, QObject* parent)
    : ComponentObject(parent), session_(new CDownload(socket, this))
{
    // The adaptor is a child of this object, which is how Qt D-Bus finds it and why nothing
    // deletes it here.
    new BazvinDownloadAdaptor(this);
    connect(session_, &CDownload::ChatMessage, this,
            [this](const QByteArray& msg) { emit ChatMessage(PeerText::ForBus(msg)); });
    connect(session_, &CDownload::ChatRejected, this,
            [this](const QByteArray& msg) { emit ChatRejected(PeerText::ForBus(msg)); });
    // These signals carry no text, so they are chained directly, without the conversion the two
    // above need.
    connect(session_, &CDownload::ChatConnected, this, &BazvinDownload::ChatConnected);
    connect(session_, &CDownload::ChatDisconnected, this, &BazvinDownload::ChatDisconnected);
    connect(session_, &CDownload::Typing, this, &BazvinDownload::Typing);
    connect(session_, &CDownload::RescindedTyping, this, &BazvinDownload::RescindedTyping);
    connect(session_, &CDownload::TestConnected, this, &BazvinDownload::TestConnected);
    connect(session_, &CDownload::Disconnected, this, &BazvinDownload::Disconnected);
}

QString BazvinDownload::FileList() const
{
    return CodePage::toUnicode(session_->FileList());
}

QString BazvinDownload::CurrentFile() const
{
    return PeerText::ForBus(session_->CurrentFile());
}

CDownload::Settings BazvinDownload::Copy(bool withSizeLimit) const
{
    CDownload::Settings settings;
    settings.BufferSize = bufferSize_;
    settings.localport = localPort_;
    // User name and remote folder are sent to the peer, so they become code page bytes here;
    // LocalPath stays Unicode for the local disk.
    settings.UserName = CodePage::fromUnicode(userName_);
    settings.ViewAfterDownload = viewAfterDownload_;
    settings.RemoteIP = remoteIp_;
    settings.remoteport = remotePort_;
    settings.FileExclusions = fileExclusions_;
    settings.RemoteFolder = CodePage::fromUnicode(remoteFolder_);
    settings.LocalPath = localPath_;
    // Only Chat passes false, which leaves MegaByteMax at its Settings default; no file is taken
    // in that mode.
    if (withSizeLimit)
        settings.MegaByteMax = megaByteMax_;
    return settings;
}

bool BazvinDownload::Download()
{
    if (session_->Download(Copy(true)))
        return true;
    FailCall();
    return false;
}

void BazvinDownload::SelfTest()
{
    if (!session_->SelfTest(Copy(true)))
        FailCall();
}

void BazvinDownload::Chat()
{
    if (!session_->Chat(Copy(false)))
        FailCall();
}

void BazvinDownload::Disconnect(short reason)
{
    session_->Disconnect(reason);
}

void BazvinDownload::SendChatString(const QString& msg)
{
    session_->SendChatString(CodePage::fromUnicode(msg));
}

void BazvinDownload::ChatDisconnect()
{
    session_->ChatDisconnect();
}

void BazvinDownload::Typed()
{
    session_->Typed();
}

void BazvinDownload::RescindTyped()
{
    session_->RescindTyped();
}
