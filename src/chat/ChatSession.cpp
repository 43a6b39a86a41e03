/*
 * Runs the chat with another user over one of two connections: a download proxy for the user's own
 * request, an upload proxy for a peer's. Signals from the current proxy and hooks from the
 * transfer manager change a few flags, and Phase derives the state shown in the window from them.
 * The side's own flag, downloadChatActive_ or uploadChatActive_, has to be set before
 * SetChatConnected is called, because the phase is computed there. Letting a proxy go means
 * disconnecting its signals and forgetting its key, so late news about it no longer matches. The
 * destructor takes the session out of the manager's hooks.
 */
#include "chat/ChatSession.h"

#include "chat/ChatWindowKeeper.h"
#include "foundation/CustomMsgBox.h"
#include "foundation/Reg.h"
#include "foundation/ShowStatus.h"
#include "mainwindow/ShellServices.h"
#include "platform/Questions.h"
#include "server/ServerGlobals.h"
#include "transfers/SellerAddress.h"
#include "transfers/TransferManager.h"

#include <QApplication>
#include <QStyleHints>

namespace {

// Seconds a peer's request waits for the user's answer, and for the peer's answer to ours.
constexpr int kQuestionSeconds = 15;
constexpr int kRequestSeconds = 70;

// The listing name as the peer sent it ends with "\"; it is shown without.
QString listingShown(const QString& listing)
{
    // "Bike\" is shown as "Bike". The last character goes whatever it is, and chopped must not be
    // asked for more characters than there are, hence the test for empty.
    return listing.isEmpty() ? listing : listing.chopped(1);
}

void flashTaskBarButton(QWidget* frame, int count)
{
    // alert takes milliseconds: 3 flashes at a flash time of 1000 give 3000. A product of 0 makes
    // the alert last until the window becomes active.
    if (frame)
        QApplication::alert(frame, count * QGuiApplication::styleHints()->cursorFlashTime());
}

// Functions that let the chat work before a main window has been connected. The check mark lives
// in the caller's flag, held by reference, so the flag must outlive the host.
ChatHost defaultHost(bool& menuChecked)
{
    ChatHost h;
    h.FrameWindow = []() -> QWidget* {
        // The shell's services are looked up at each call, so a function installed after the
        // session was made is still found.
        auto& frame = shellServices().FrameWindow;
        return frame ? frame() : nullptr;
    };
    h.MenuChecked = [&menuChecked] { return menuChecked; };
    h.SetMenuChecked = [&menuChecked](bool checked) { menuChecked = checked; };
    h.RestoreFrame = [] {
        if (auto& restore = shellServices().RestoreFrame)
            restore();
    };
    h.MaximizeFrame = [] {
        if (auto& maximize = shellServices().MaximizeFrame)
            maximize();
    };
    h.ShowTab = [](int) {};
    h.OpenChatSettings = [] {};
    h.ShowHint = [](const QString&, const QString&) {};
    h.OpenWebPage = [](const QString& page, bool) { OpenHelpPage(page); };
    h.FlashTaskBarButton = flashTaskBarButton;
    h.AskToAccept = AskToAcceptChat;
    h.Message = [](const QString& text) { Questions::MsgBox(text, Questions::Buttons::Ok); };
    return h;
}

} // namespace

int AskToAcceptChat(QWidget* owner, const QString& title)
{
    // The title names who asks and about what; a window manager may cut a title short, so
    // the question's text repeats it above the question.
    return CustomMsgBox(owner, title + QStringLiteral("\r\nAccept the Connection?"),
                        QStringLiteral("No"), QStringLiteral("Yes"), QString(), title,
                        kQuestionSeconds);
}

ChatSession::ChatSession(TransferManager& transfers, QObject* parent)
    : QObject(parent), manager_(&transfers), transfers_(transfers),
      host_(defaultHost(menuChecked_)), window_(std::make_unique<ChatWindowKeeper>(*this))
{
    // The setting is kept twice, here and in the window's state; SetChatEnabled changes both
    // together as well.
    chatEnabled_ = Reg::GetChatAccepted();
    window_->State().ChatEnabled = chatEnabled_;
    TransferHooks& hooks = transfers_.Hooks();
    hooks.ChatSessionActive = [this] { return chatSessionActive_; };
    hooks.ChatIdle = [this] { return ChatIdle(); };
    hooks.ChatRequestTimedOut = [this](const QString& key) { onRequestTimedOut(key); };
    hooks.ChatRequestEnded = [this](const QString& key) { onRequestRecordEnded(key); };
    // The key decides what ends: that of the user's own request ends the chat as a whole, while
    // another key only disconnects its download object, if there is one.
    hooks.EndChat = [this](const QString& key) {
        if (key == oDChatKey_) {
            EndChat();
        } else if (BazvinDownloadProxy* object = transfers_.DownloadObject(key)) {
            object->ChatDisconnect();
        }
    };
    hooks.IncomingChatObject = [this](BazvinUploadProxy* object, const QString& key) {
        setIncomingObject(object, key);
    };
}

ChatSession::~ChatSession()
{
    // Signals are cut first, so none can reach a session that is being destroyed.
    releaseRequest();
    releaseIncoming();
    // The manager may have gone first, and its hooks must then not be touched through the
    // reference.
    if (!manager_)
        return;
    // These hooks captured this session; leaving them in place would let the manager call into
    // freed memory.
    TransferHooks& hooks = transfers_.Hooks();
    hooks.ChatSessionActive = [] { return false; };
    hooks.ChatIdle = [] { return true; };
    hooks.ChatRequestTimedOut = [](const QString&) {};
    hooks.ChatRequestEnded = [](const QString&) {};
    hooks.EndChat = [](const QString&) {};
    hooks.IncomingChatObject = [](BazvinUploadProxy*, const QString&) {};
}

// --- State ---

void ChatSession::SetChatSessionActive(bool active)
{
    // Compared before the flag is overwritten, so the listener is told only of real changes.
    const bool changed = active != chatSessionActive_;
    chatSessionActive_ = active;
    // The listener waiting now refuses further requests at once, as later ones will.
    if (changed && manager_) {
        if (BazvinUploadProxy* listener = transfers_.Listener())
            listener->setChatInProgress(active);
    }
    // Runs even when the flag did not change: when a peer accepts, the session is already active,
    // but the phase still has to go from Requested to Open.
    refreshPhase();
}

void ChatSession::SetChatEnabled(bool enabled)
{
    chatEnabled_ = enabled;
    window_->State().ChatEnabled = enabled;
    updateWindow();
}

void ChatSession::ChatEnableClick()
{
    // Only this click saves the choice; SetChatEnabled alone changes just the running program.
    SetChatEnabled(!chatEnabled_);
    Reg::SaveChatAccepted(chatEnabled_);
}

ChatPhase ChatSession::Phase() const
{
    // The order of the tests matters. chatSessionActive_ is also true during an open chat, so
    // testing it first would report Requested for a chat that is already running.
    if (downloadChatActive_ || uploadChatActive_)
        return ChatPhase::Open;
    if (asking_)
        return ChatPhase::Asked;
    if (chatSessionActive_)
        return ChatPhase::Requested;
    return ChatPhase::Idle;
}

bool ChatSession::ChatIdle() const
{
    // A chat open on one side or a question on screen makes this false. An own request still
    // waiting for its answer does not count here; during that time the listener is told to refuse
    // others.
    return !asking_ && downloadChatActive_ == uploadChatActive_;
}

void ChatSession::SetChatConnected(bool on)
{
    // Callers pass the state that remains: after a failed own request they hand in
    // uploadChatActive_, so a chat open on the other side keeps the session active.
    SetChatSessionActive(on);
    if (on && Phase() == ChatPhase::Open)
        window_->State().PromptForInput();
    updateWindow();
}

void ChatSession::refreshPhase()
{
    window_->State().SetPhase(Phase());
    updateWindow();
}

void ChatSession::updateWindow()
{
    window_->Update();
}

void ChatSession::setStatus(const QString& text)
{
    window_->State().Status = text;
    updateWindow();
}

// --- The own request ---

void ChatSession::RequestChat(const ResultContact& contact)
{
    // The flag is set right after this test, long before the peer answers, so a second request is
    // refused while the first is waiting. Each way out that fails must clear it again.
    if (chatSessionActive_) {
        host_.Message(QStringLiteral("You already have an active chat session."));
        return;
    }
    SetChatSessionActive(true);
    TransferRecord fresh;
    fresh.Direction = kDownloadDirection;
    fresh.IsChat = true;
    // The record is added before the address is checked, so an attempt with an unusable address
    // also has a record to end. The index is kept instead of a reference, and is checked again
    // after the download object has been made.
    const int index = transfers_.DownloadTable().Append(fresh);
    const QString attempting = QStringLiteral("Attempting Chat - User: ") + contact.UserName +
                               QStringLiteral(" Listing: ") + contact.Title;
    ShowStatus(attempting);
    if (!IsUsableSellerAddress(contact.RemoteIP, contact.RemotePort)) {
        TransferRecord& record = transfers_.DownloadTable().At(index);
        record.Row = TransferManager::AddConnectingRow(transfers_.DownloadsGrid());
        record.Title = contact.Title;
        record.User = contact.UserName;
        transfers_.EndWithUnusableAddress(index, QStringLiteral("Chat"));
        SetChatSessionActive(false);
        return;
    }

    // Cuts off the proxy of an earlier request, so that its late signals do not reach the new one.
    releaseRequest();
    QString key;
    BazvinDownloadProxy* object = transfers_.AddDownloadObject(key);
    if (!object || !transfers_.DownloadTable().Has(index)) {
        failRequest(index);
        return;
    }
    {
        TransferRecord& record = transfers_.DownloadTable().At(index);
        // The key links the record to this request; the time-out and end hooks are matched by it.
        record.Key = key;
        record.Row = TransferManager::AddConnectingRow(transfers_.DownloadsGrid());
        record.Title = contact.Title;
        record.User = contact.UserName;
        record.Direction = kDownloadDirection;
        record.IsChat = true;
        transfers_.SetDeadline(record, kRequestSeconds);
    }
    chatPeer_ = contact.UserName;
    // The signals are connected before Chat is called, so an early answer is not missed.
    watchRequest(object, key);

    object->setRemoteIP(contact.RemoteIP.trimmed());
    object->setRemoteport(contact.RemotePort.trimmed().toUShort());
    object->setLocalport(0);
    // The title "Bike" goes out as "Bike\", the form from which listingShown removes the last
    // character on the receiving side.
    object->setRemoteFolder(contact.Title.trimmed() + QLatin1Char('\\'));
    object->setUserName(serverGlobals().OwnUserName);
    object->setBufferSize(256);
    if (!CallSucceeded(object->Chat())) {
        failRequest(index);
        return;
    }
    transfers_.TimerTraffic().start();
    window_->State().Status = attempting;
    refreshPhase();
    // A window that is already showing is left where it is.
    if (!window_->IsVisible())
        window_->ReopenChatWindow();
}

void ChatSession::failRequest(int index)
{
    // Nothing of a request that could not be made stays active: neither its record nor the
    // session, so the user can ask again.
    releaseRequest();
    // The record may already be gone; that is one of the reasons for coming here.
    if (transfers_.DownloadTable().Has(index))
        transfers_.AbandonDownloadStart(index, true);
    SetChatSessionActive(false);
}

void ChatSession::watchRequest(BazvinDownloadProxy* object, const QString& key)
{
    oDChat_ = object;
    oDChatKey_ = key;
    connect(object, &BazvinDownloadProxy::ChatConnected, this, [this, object] {
        // Each handler compares its own proxy with the current one, so a signal from a request
        // given up meanwhile is dropped.
        if (object == oDChat_)
            onChatConnected();
    });
    connect(object, &BazvinDownloadProxy::ChatRejected, this, [this, object](const QString& msg) {
        if (object == oDChat_)
            onChatRejected(msg);
    });
    connect(object, &BazvinDownloadProxy::ChatMessage, this, [this, object](const QString& msg) {
        // Messages and typing notes count only once the chat is open; before that the current
        // proxy's are ignored.
        if (object == oDChat_ && downloadChatActive_)
            onChatMessage(msg);
    });
    connect(object, &BazvinDownloadProxy::Typing, this, [this, object] {
        if (object == oDChat_ && downloadChatActive_)
            onTyping(true);
    });
    connect(object, &BazvinDownloadProxy::RescindedTyping, this, [this, object] {
        if (object == oDChat_ && downloadChatActive_)
            onTyping(false);
    });
    connect(object, &BazvinDownloadProxy::ChatDisconnected, this, [this, object] {
        if (object == oDChat_)
            onChatDisconnected(true);
    });
}

void ChatSession::releaseRequest()
{
    // Lets go of the signals only; the connection itself is neither closed nor deleted here. Other
    // code that wants it closed must do so before this call, while the pointer is still known.
    if (oDChat_)
        disconnect(oDChat_, nullptr, this, nullptr);
    oDChat_ = nullptr;
    oDChatKey_.clear();
}

void ChatSession::onChatConnected()
{
    ChatViewState& view = window_->State();
    view.Caption = QStringLiteral("Connected - ") + chatPeer_;
    view.SetTranscript(QStringLiteral("..."));
    view.Status.clear();
    // Must come before SetChatConnected, which puts the input prompt in place only when the phase
    // is already Open.
    downloadChatActive_ = true;
    if (!window_->IsVisible())
        window_->ReopenChatWindow();
    SetChatConnected(true);
    // An accepted chat never times out, however long it lasts.
    TransferTable& table = transfers_.DownloadTable();
    // Goes through the whole table by kind instead of by key, so each unfinished chat request of
    // the user's own loses its deadline; finished records keep theirs.
    for (int i = 0; i < table.Count(); ++i) {
        TransferRecord& record = table.At(i);
        if (record.Direction == kDownloadDirection && record.IsChat && !record.Finished)
            record.Deadline = kNoDeadline;
    }
}

void ChatSession::onChatRejected(const QString& msg)
{
    ChatViewState& view = window_->State();
    view.Caption = QStringLiteral("Connection rejected by ") + chatPeer_;
    // The peer's reason appears like a line of chat: "*ann > Sorry, busy".
    view.SetTranscript(QLatin1Char('*') + chatPeer_ + QStringLiteral(" > ") + msg);
    view.Status.clear();
    if (!window_->IsVisible())
        window_->ReopenChatWindow();
    releaseRequest();
    downloadChatActive_ = false;
    // The session becomes free for another request unless a peer's chat is open.
    SetChatConnected(uploadChatActive_);
}

void ChatSession::onRequestTimedOut(const QString& key)
{
    // With no current request oDChatKey_ is empty, so an empty key would wrongly match it.
    if (key.isEmpty() || key != oDChatKey_)
        return;
    downloadChatActive_ = false;
    ChatViewState& view = window_->State();
    view.Caption = QStringLiteral("Connection request timed out.");
    view.SetTranscript(chatPeer_ +
                       QStringLiteral("'s machine is not responding to your chat request."));
    view.Status.clear();
    releaseRequest();
    SetChatConnected(uploadChatActive_);
    if (!window_->IsVisible())
        window_->ReopenChatWindow();
}

void ChatSession::onRequestRecordEnded(const QString& key)
{
    if (key.isEmpty() || key != oDChatKey_)
        return;
    // The request's connection is over: cancelled from the Traffic tab, or the peer closed
    // it without ending the chat. Either way this chat is over too.
    if (downloadChatActive_) {
        // An open chat ends the same way as after the peer's own goodbye, with the
        // "Disconnected..." line in the transcript.
        onChatDisconnected(true);
        return;
    }
    // The request had not been accepted yet, so there is no chat to close: the status line is
    // cleared and the session is freed.
    releaseRequest();
    window_->State().Status.clear();
    SetChatConnected(uploadChatActive_);
}

// --- A peer's request ---

void ChatSession::setIncomingObject(BazvinUploadProxy* object, const QString& key)
{
    // While a question is on screen or a chat is open on one side, a new connection must not take
    // the place of the one being answered.
    if (!ChatIdle())
        return;
    // The earlier connection is let go even when the new object is null, which leaves no incoming
    // connection.
    releaseIncoming();
    oUChat_ = object;
    oUChatKey_ = key;
    if (object)
        watchIncoming(object);
}

void ChatSession::watchIncoming(BazvinUploadProxy* object)
{
    connect(object, &BazvinUploadProxy::AskingToChat, this,
            [this, object](const QString& listing, const QString& user) {
                if (object == oUChat_)
                    onAskingToChat(object, listing, user);
            });
    connect(object, &BazvinUploadProxy::ChatMessage, this, [this, object](const QString& msg) {
        if (object == oUChat_ && uploadChatActive_)
            onChatMessage(msg);
    });
    connect(object, &BazvinUploadProxy::Typing, this, [this, object] {
        if (object == oUChat_ && uploadChatActive_)
            onTyping(true);
    });
    connect(object, &BazvinUploadProxy::RescindedTyping, this, [this, object] {
        if (object == oUChat_ && uploadChatActive_)
            onTyping(false);
    });
    connect(object, &BazvinUploadProxy::ChatDisconnected, this, [this, object] {
        if (object == oUChat_)
            onChatDisconnected(false);
    });
    // The transfer manager lets the connection go when it ends (the peer closed it, or the
    // user cancelled it on the Traffic tab): an open chat over it is over.
    connect(object, &QObject::destroyed, this, [this] {
        if (uploadChatActive_)
            onChatDisconnected(false);
        else
            releaseIncoming();
    });
}

void ChatSession::releaseIncoming()
{
    if (oUChat_)
        disconnect(oUChat_, nullptr, this, nullptr);
    oUChat_ = nullptr;
    oUChatKey_.clear();
}

void ChatSession::onAskingToChat(BazvinUploadProxy* object, const QString& listing,
                                 const QString& user)
{
    if (!chatEnabled_) {
        // With chat switched off the peer gets the saved no-chat reply at once and the user is not
        // asked.
        object->SendChatRejection(Reg::GetNoChatReply());
        return;
    }
    // New connections are kept out while a question is open, so this is the same connection asking
    // again; it does not get a second question.
    if (asking_)
        return;
    // The answer goes to the connection that asked, whatever arrives while the question is
    // open; from now on, new connections do not take its place.
    asking_ = true;
    refreshPhase();
    // The question waits for the user: it is put from the event loop, not from inside the
    // transfer manager's handling of the new connection, which goes on meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, asker = QPointer<BazvinUploadProxy>(object), listing, user] {
            askToAccept(asker, listing, user);
        },
        Qt::QueuedConnection);
}

void ChatSession::askToAccept(QPointer<BazvinUploadProxy> asker, const QString& listing,
                              const QString& user)
{
    // The call was queued, so the connection may have been destroyed or let go in the meantime.
    // The user is then told, instead of being asked about a peer who has left.
    if (!asker || asker != oUChat_) {
        asking_ = false;
        refreshPhase();
        host_.Message(QStringLiteral("User: ") + user + QStringLiteral(" has disconnected."));
        return;
    }
    const QString title = QStringLiteral("User: ") + user +
                          QStringLiteral(" is asking to chat about: ") + listingShown(listing);
    const int answer = host_.AskToAccept(host_.FrameWindow(), title);
    // Cleared before any later refresh, or the window would go on showing the Asked phase after
    // the answer.
    asking_ = false;
    chatPeer_ = user;
    // Tested again because the connection can end while the question is open.
    const bool stillThere = asker && asker == oUChat_;
    // Stays false both when the peer has gone and when the reply could not be delivered; the two
    // cases are reported alike as a disconnection.
    bool answered = false;
    if (stillThere && answer != 2)
        answered = CallSucceeded(asker->SendChatRejection(Reg::GetBusyReply()));
    else if (stillThere)
        answered = CallSucceeded(asker->SendChatApproval());
    if (!answered) {
        refreshPhase();
        host_.Message(QStringLiteral("User: ") + user + QStringLiteral(" has disconnected."));
        return;
    }
    // After a refusal the chat does not open, and the refresh takes the phase out of Asked.
    if (answer != 2) {
        refreshPhase();
        return;
    }
    // Only now, with the approval delivered, does the chat count as open. SetChatConnected below
    // reads this flag through Phase.
    uploadChatActive_ = true;
    // The chat's record is no plain upload: no new upload may push it out.
    const int index = transfers_.UploadTable().WithKey(oUChatKey_);
    // The record can be missing when its transfer has already ended, hence the test.
    if (index != kNoRecord)
        transfers_.UploadTable().At(index).Deadline = kNoDeadline;
    window_->OnChatActivity();
    SetChatConnected(true);
    ChatViewState& view = window_->State();
    view.Caption =
        QStringLiteral("Connected - ") + user + QStringLiteral(" : ") + listingShown(listing);
    view.SetTranscript(QStringLiteral("..."));
    updateWindow();
}

// --- Either side ---

void ChatSession::onChatMessage(const QString& msg)
{
    ChatViewState& view = window_->State();
    // The star marks the peer's lines: "*ann > hello" beside the user's own "bob > hi".
    view.AppendLine(QLatin1Char('*') + chatPeer_ + QStringLiteral(" > ") + msg);
    // A message that has arrived ends the note that the peer is typing.
    view.Status.clear();
    updateWindow();
    window_->OnChatActivity();
}

void ChatSession::onTyping(bool typing)
{
    setStatus(typing ? chatPeer_ + QStringLiteral(" is typing a message...") : QString());
}

void ChatSession::onChatDisconnected(bool download)
{
    // Remembered before the flag is cleared. A second report of the same end then finds the side
    // closed and returns early, so "Disconnected..." is not added twice.
    bool wasOpen = false;
    if (download) {
        wasOpen = downloadChatActive_;
        downloadChatActive_ = false;
        releaseRequest();
    } else {
        wasOpen = uploadChatActive_;
        uploadChatActive_ = false;
        releaseIncoming();
    }
    if (!wasOpen)
        return;
    ChatViewState& view = window_->State();
    view.Caption = ChatViewState::DesignCaption();
    view.AppendLine(QStringLiteral("Disconnected..."));
    view.Status.clear();
    // The session stays active if the other side still has an open chat.
    SetChatConnected(downloadChatActive_ || uploadChatActive_);
}

void ChatSession::EndChat()
{
    ChatViewState& view = window_->State();
    if (downloadChatActive_) {
        // Cleared before the call: a ChatDisconnected signal that comes back then finds no open
        // chat and adds no line to the transcript.
        downloadChatActive_ = false;
        if (oDChat_)
            oDChat_->ChatDisconnect().waitForFinished();
        view.Caption = ChatViewState::DesignCaption();
    } else if (oDChat_ && chatSessionActive_) {
        // A request still waiting for the peer is withdrawn: its connection ends.
        oDChat_->Disconnect(0).waitForFinished();
        // Only after Disconnect, which still needs the pointer.
        releaseRequest();
    }
    if (uploadChatActive_) {
        // Cleared before the call for the same reason as on the download side.
        uploadChatActive_ = false;
        if (oUChat_)
            oUChat_->ChatDisconnect().waitForFinished();
        view.Caption = ChatViewState::DesignCaption();
    }
    view.Status.clear();
    // Both sides have been ended above, so the session is inactive whichever one was in use.
    SetChatConnected(false);
}

// --- Typing and sending ---

void ChatSession::SendLine()
{
    ChatViewState& view = window_->State();
    // The bus carries no NUL; a pasted one goes out as a blank.
    const QString text = QString(view.Input).replace(QChar(0), QLatin1Char(' '));
    // The untouched prompt is an instruction, not a line.
    if (view.InputSelected && text == ChatViewState::InputPrompt())
        return;
    bool sent = false;
    if (downloadChatActive_) {
        sent = oDChat_ && CallSucceeded(oDChat_->SendChatString(text));
    } else if (uploadChatActive_) {
        sent = oUChat_ && CallSucceeded(oUChat_->SendChatString(text));
    } else {
        return;
    }
    // The input is left as it is when sending fails, so the user can try the same line again.
    if (!sent)
        return;
    view.AppendLine(serverGlobals().OwnUserName + QStringLiteral(" > ") + text);
    // Empties the input and, being a change to an empty text, also withdraws the typing note at
    // the peer.
    InputChanged(QString());
}

void ChatSession::InputChanged(const QString& text)
{
    ChatViewState& view = window_->State();
    // The same text coming back is no edit. Returning before InputSelected is cleared keeps the
    // untouched prompt recognisable, so that SendLine does not send it.
    if (text == view.Input) {
        updateWindow();
        return;
    }
    view.Input = text;
    view.InputSelected = false;
    // Only the lengths 0 and 1 are reported, which saves a call for each key. Typing "hi" sends
    // Typed at "h" and nothing at "hi"; emptying the box sends RescindTyped. A longer text pasted
    // in one go sends nothing.
    if (text.size() == 1 || text.isEmpty()) {
        const bool typed = text.size() == 1;
        if (downloadChatActive_ && oDChat_) {
            typed ? oDChat_->Typed() : oDChat_->RescindTyped();
        } else if (uploadChatActive_ && oUChat_) {
            typed ? oUChat_->Typed() : oUChat_->RescindTyped();
        }
    }
    updateWindow();
}
