#include "chat/ChatWindowKeeper.h"

#include "chat/ChatSession.h"
#include "chat/ChatWindow.h"
#include "foundation/Reg.h"
#include "foundation/WindowHelpers.h"

#include <QApplication>
#include <QEvent>

namespace {

// The size of a window opened for the first time, in twips: 3500 high, and as wide as the
// toolbar's three buttons plus 180.
constexpr int kFirstHeightTwips = 3500;
constexpr int kButtonsMarginTwips = 180;
// The window stands 180 twips inside the frame's right edge and 700 below its top.
constexpr int kRightInsetTwips = 180;
constexpr int kTopOffsetTwips = 700;

} // namespace

// Places the chat window again whenever the window system reports the frame window at a new
// place. With a window manager a new size (maximising, restoring) is often reported before
// the new place, so a placement at the resize alone would use the frame's old corner.
class ChatWindowKeeper::FrameFollower : public QObject
{
public:
    explicit FrameFollower(ChatWindowKeeper& keeper) : keeper_(keeper) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move && keeper_.window_)
            keeper_.PlaceChatWindow();
        return QObject::eventFilter(watched, event);
    }

private:
    ChatWindowKeeper& keeper_;
};

ChatWindowKeeper::ChatWindowKeeper(ChatSession& session)
    : session_(session), follower_(std::make_unique<FrameFollower>(*this))
{
}

ChatWindowKeeper::~ChatWindowKeeper()
{
    if (followed_)
        followed_->removeEventFilter(follower_.get());
    delete window_.data();
}

ChatHost& ChatWindowKeeper::host() const
{
    return session_.Host();
}

QWidget* ChatWindowKeeper::frame() const
{
    return host().FrameWindow ? host().FrameWindow() : nullptr;
}

bool ChatWindowKeeper::menuChecked() const
{
    return host().MenuChecked && host().MenuChecked();
}

void ChatWindowKeeper::setMenuChecked(bool checked)
{
    if (host().SetMenuChecked)
        host().SetMenuChecked(checked);
}

void ChatWindowKeeper::Update()
{
    if (window_)
        window_->ShowState(state_);
}

ChatWindow* ChatWindowKeeper::Window() const
{
    return window_.data();
}

bool ChatWindowKeeper::IsVisible() const
{
    return window_ && window_->isVisible();
}

void ChatWindowKeeper::unload()
{
    // Deleted, not closed: only the user's own close ends the chat.
    delete window_.data();
    state_ = ChatViewState::Design();
}

void ChatWindowKeeper::ToggleChatWindow()
{
    if (menuChecked()) {
        setMenuChecked(false);
        unload();
    } else {
        ReopenChatWindow();
        setMenuChecked(true);
    }
}

void ChatWindowKeeper::ReopenChatWindow()
{
    const ChatViewState kept = state_;
    setMenuChecked(true);
    unload();

    const bool onTop = Reg::GetChatOnTop();
    window_ = new ChatWindow(session_, onTop ? nullptr : frame());
    followFrame();

    state_.ChatEnabled = session_.ChatEnabled();
    session_.SetChatConnected(session_.ChatSessionActive());
    state_.Caption = kept.Caption;
    state_.Transcript = kept.Transcript;
    state_.Status = kept.Status;
    // A half-typed line comes back; an empty box keeps what the chat's state put there.
    if (!kept.Input.isEmpty()) {
        state_.Input = kept.Input;
        state_.InputSelected = kept.InputSelected;
    }
    Update();

    // Measured once the "Enabled" button carries its caption of this run ("Disabled" is the
    // wider one), so that no button is pushed off the toolbar.
    if (ChatWindowHeight <= 0) {
        ChatWindowHeight = kFirstHeightTwips;
        ChatWindowWidth = window_->ToolbarButtonsWidth() * TwipsPerPixelX() + kButtonsMarginTwips;
    }
    window_->resize(std::max(TwipsToPixelsX(ChatWindowWidth), window_->minimumWidth()),
                    std::max(TwipsToPixelsY(ChatWindowHeight), window_->minimumHeight()));
    if (onTop)
        MakeTopmost(window_);
    window_->show();
    PlaceChatWindow();
}

void ChatWindowKeeper::followFrame()
{
    QWidget* owner = frame();
    if (!owner || owner == followed_.data())
        return;
    if (followed_)
        followed_->removeEventFilter(follower_.get());
    followed_ = owner;
    owner->installEventFilter(follower_.get());
}

QPoint ChatWindowKeeper::PlaceBeside(const QRect& frame, QSize size)
{
    return QPoint(frame.left() + frame.width() - size.width() - TwipsToPixelsX(kRightInsetTwips),
                  frame.top() + TwipsToPixelsY(kTopOffsetTwips));
}

void ChatWindowKeeper::PlaceChatWindow()
{
    if (!window_)
        return;
    if (QWidget* owner = frame())
        window_->move(PlaceBeside(owner->frameGeometry(), window_->frameGeometry().size()));
    window_->LayoutChatWindow();
}

void ChatWindowKeeper::OnChatActivity()
{
    if (!IsVisible()) {
        QWidget* owner = frame();
        // A window on top of all others needs no frame window to be seen; one that the frame
        // window owns needs the frame window up.
        if (!Reg::GetChatOnTop() && owner && (owner->isMinimized() || !owner->isVisible())) {
            if (host().MaximizeFrame)
                host().MaximizeFrame();
        }
        ReopenChatWindow();
    }
    // No flashing while the user looks at the chat window.
    if (window_ && QApplication::activeWindow() == window_.data())
        return;
    QWidget* owner = frame();
    if (host().FlashTaskBarButton)
        host().FlashTaskBarButton(owner ? owner : window_.data(), 3);
}

void ChatWindowKeeper::ClosedByUser(QSize sizeTwips)
{
    ChatWindowHeight = sizeTwips.height();
    ChatWindowWidth = sizeTwips.width();
    session_.DisconnectChat();
    setMenuChecked(false);
    // The window is gone with its contents.
    state_ = ChatViewState::Design();
}
