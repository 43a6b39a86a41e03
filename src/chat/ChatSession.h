#pragma once

// The one chat between two users: the own request to a seller (over a download object of the
// transfer manager), a peer's request to the user (over the connection the listener took),
// the question put to the user, the automatic replies, lines and typing notices both ways,
// and the end of the chat from either side. Everything the chat window shows is written into
// the window keeper's view state, whether or not the window exists.

#include "chat/ChatViewState.h"
#include "server/OwnListing.h"

#include <functional>
#include <memory>
#include <QObject>
#include <QPointer>
#include <QString>

class BazvinDownloadProxy;
class BazvinUploadProxy;
class ChatWindowKeeper;
class QWidget;
class TransferManager;

// What the chat needs of the windows around it. The defaults do the least: no frame window,
// the check mark of Window>"&Chat" kept here, nothing opened.
struct ChatHost
{
    // The frame window: owner of the question and of the chat window; placement reference.
    std::function<QWidget*()> FrameWindow;
    // Window>"&Chat" and its check mark (the chat window is meant to be open).
    std::function<bool()> MenuChecked;
    std::function<void(bool checked)> SetMenuChecked;
    // Shows the frame window normal or maximised, visible and focused.
    std::function<void()> RestoreFrame;
    std::function<void()> MaximizeFrame;
    // The main window's tab 0 Search, 1 Saved, 2 Sell, 3 Traffic.
    std::function<void(int tab)> ShowTab;
    // The Settings dialog at its "Chat" tab.
    std::function<void()> OpenChatSettings;
    // Hover help of the hint bar (section, key).
    std::function<void(const QString& section, const QString& key)> ShowHint;
    // Opens a page of the program's web site; the frame window minimised first when asked.
    std::function<void(const QString& page, bool minimise)> OpenWebPage;
    // Draws the user's attention to the frame window's taskbar entry.
    std::function<void(QWidget* frame, int count)> FlashTaskBarButton;
    // Puts a peer's request to the user: 2 accepts, anything else refuses. Events keep
    // arriving while it is open.
    std::function<int(QWidget* owner, const QString& title)> AskToAccept;
    // A plain message with an OK button.
    std::function<void(const QString& text)> Message;
};

// The question put to the user when a peer asks to chat ("Accept the Connection?", No/Yes,
// 15 seconds), titled `title`: 2 accepts.
int AskToAcceptChat(QWidget* owner, const QString& title);

class ChatSession : public QObject
{
public:
    // Hooks itself into `transfers`, which must outlive it.
    explicit ChatSession(TransferManager& transfers, QObject* parent = nullptr);
    ~ChatSession() override;

    ChatHost& Host() { return host_; }
    ChatWindowKeeper& Window() { return *window_; }

    // --- The chat's state ---
    bool ChatSessionActive() const { return chatSessionActive_; }
    // The server link closing clears it; so does the end of every chat.
    void SetChatSessionActive(bool active);
    bool DownloadChatActive() const { return downloadChatActive_; }
    bool UploadChatActive() const { return uploadChatActive_; }
    // Incoming requests are put to the user (else refused with the no-chat reply).
    bool ChatEnabled() const { return chatEnabled_; }
    void SetChatEnabled(bool enabled);
    // The other user's name as the peer gave it.
    QString ChatPeer() const { return chatPeer_; }
    ChatPhase Phase() const;
    // No chat is open and no request is put to the user: a new connection may carry the next
    // incoming chat.
    bool ChatIdle() const;

    // --- Commands ---
    // "Chat with user": asks the contact's seller for a chat, unless one is active.
    void RequestChat(const ResultContact& contact);
    // Ends the open chat (or withdraws the own request); the transcript stays.
    void EndChat();
    void DisconnectChat() { EndChat(); }
    // The "Enabled" button.
    void ChatEnableClick();
    // Enter in the input box: sends the input as a line when a chat is open.
    void SendLine();
    // The input box's text changed (typed, or emptied by a send): the typing notices.
    void InputChanged(const QString& text);
    // Switches the chat controls on or off and sets ChatSessionActive.
    void SetChatConnected(bool on);

private:
    void watchRequest(BazvinDownloadProxy* object, const QString& key);
    void setIncomingObject(BazvinUploadProxy* object, const QString& key);
    void watchIncoming(BazvinUploadProxy* object);
    void releaseRequest();
    void releaseIncoming();
    void failRequest(int index);

    // Events of the own request's object.
    void onChatConnected();
    void onChatRejected(const QString& msg);
    void onRequestTimedOut(const QString& key);
    void onRequestRecordEnded(const QString& key);
    // Events of the incoming chat's object.
    void onAskingToChat(BazvinUploadProxy* asker, const QString& listing, const QString& user);
    void askToAccept(QPointer<BazvinUploadProxy> asker, const QString& listing,
                     const QString& user);
    // Events of either object.
    void onChatMessage(const QString& msg);
    void onTyping(bool typing);
    void onChatDisconnected(bool download);

    void refreshPhase();
    void updateWindow();
    void setStatus(const QString& text);

    // The transfer manager may go first at the program's end.
    QPointer<TransferManager> manager_;
    TransferManager& transfers_;
    // The check mark of Window>"&Chat" while no main window keeps it.
    bool menuChecked_ = false;
    ChatHost host_;
    std::unique_ptr<ChatWindowKeeper> window_;

    bool chatSessionActive_ = false;
    bool downloadChatActive_ = false;
    bool uploadChatActive_ = false;
    bool chatEnabled_ = true;
    // A peer's request is put to the user right now.
    bool asking_ = false;
    QString chatPeer_;

    // The own request's object (owned by the transfer manager) and its collection key.
    QPointer<BazvinDownloadProxy> oDChat_;
    QString oDChatKey_;
    // The connection whose chat events are handled (owned by the transfer manager).
    QPointer<BazvinUploadProxy> oUChat_;
    QString oUChatKey_;
};
