#include "chat/ChatWindowKeeper.h"

#include "chat/ChatSession.h"
#include "chat/ChatWindow.h"
#include "foundation/Reg.h"
#include "foundation/WindowHelpers.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace {

// The size of a window opened for the first time, in twips: 3500 high, and as wide as the
// toolbar's three buttons plus 180.
constexpr int kFirstHeightTwips = 3500;
constexpr int kButtonsMarginTwips = 180;
// The window stands 180 twips inside the frame's right edge and 700 below its top.
constexpr int kRightInsetTwips = 180;
constexpr int kTopOffsetTwips = 700;
// How long after a placement the window manager's late reports are followed, and how often
// they are looked for. A window manager answers within milliseconds, also on a busy machine.
constexpr int kSettleMs = 2000;
constexpr int kSettleCheckMs = 25;

// The window's outer rectangle as the window system has it now. A widget keeps the borders
// of its window from the last move or resize it was told of, while a window manager may redraw
// them later (a maximised window loses its borders after it has been reported at its new size)
// and gives a new window its borders only once it is shown.
QRect outerRect(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle && window.isVisible() ? handle->frameGeometry() : window.frameGeometry();
}

bool shownOnScreen(const QWidget& window)
{
    return window.isVisible() && !window.isMinimized();
}

} // namespace

// Places the chat window, and for a short while afterwards keeps it beside the frame window
// as the window system has both: the window manager may report a new size before it moves
// the frame window there, and redraws the borders of either window after the reports that
// Qt passes on (a maximised window loses its borders, a new window gets its own once shown).
// The chat window stays where it is once the user moves it, or when the frame window is
// minimised or hidden.
class ChatWindowKeeper::Settler : public QObject
{
public:
    explicit Settler(ChatWindowKeeper& keeper) : keeper_(keeper)
    {
        timer_.setInterval(kSettleCheckMs);
        connect(&timer_, &QTimer::timeout, this, [this] { check(); });
    }

    // Moves the chat window's outer corner to `place` and follows for a while.
    void place(QWidget& chat, QPoint place)
    {
        if (chat_ != &chat) {
            if (chat_)
                chat_->removeEventFilter(this);
            chat_ = &chat;
            chat.installEventFilter(this);
            unanswered_ = 0;
            arrived_ = false;
        }
        requested_.clear();
        moveTo(place);
        until_.setRemainingTime(kSettleMs);
        timer_.start();
    }

    void stop() { timer_.stop(); }
    bool active() const { return timer_.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Move && watched == chat_ && active())
            chatMoved();
        return false;
    }

private:
    // Asks for the window's outer corner at `place`: a widget would move its window by its
    // inner corner and the borders it knows of, which a window just shown does not know yet.
    void moveTo(QPoint place)
    {
        requested_ << place;
        ++unanswered_;
        if (QWindow* handle = chat_->windowHandle(); handle && chat_->isVisible())
            handle->setFramePosition(place);
        else
            chat_->move(place);
    }

    // The window manager puts a new window somewhere of its own before it takes the place
    // asked for, and may set a window asked to stand partly off the screen back onto it;
    // once the window stood where it was asked to, a move that answers no request is the
    // user's.
    void chatMoved()
    {
        const bool answer = unanswered_ > 0;
        if (answer)
            --unanswered_;
        if (requested_.contains(outerRect(*chat_).topLeft()))
            arrived_ = true;
        else if (arrived_ && !answer)
            stop();
    }

    void check()
    {
        QWidget* frame = keeper_.frame();
        if (until_.hasExpired() || !chat_ || !frame || !shownOnScreen(*frame)) {
            stop();
            return;
        }
        const QRect chat = outerRect(*chat_);
        if (chat.topLeft() == requested_.last())
            unanswered_ = 0; // a request that moved nothing is answered by no move
        const QPoint place = PlaceBeside(outerRect(*frame), chat.size());
        if (place != requested_.last())
            moveTo(place);
    }

    ChatWindowKeeper& keeper_;
    QTimer timer_;
    QDeadlineTimer until_;
    QPointer<QWidget> chat_;
    // The places asked for since this placement, and how many requests no move answered yet.
    QList<QPoint> requested_;
    int unanswered_ = 0;
    bool arrived_ = false;
};

ChatWindowKeeper::ChatWindowKeeper(ChatSession& session)
    : session_(session), settler_(std::make_unique<Settler>(*this))
{
}

ChatWindowKeeper::~ChatWindowKeeper()
{
    settler_.reset();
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
    // Beside the frame window's place also while it is away in the notification area.
    placeBesideFrame();
}

QPoint ChatWindowKeeper::PlaceBeside(const QRect& frame, QSize size)
{
    return QPoint(frame.left() + frame.width() - size.width() - TwipsToPixelsX(kRightInsetTwips),
                  frame.top() + TwipsToPixelsY(kTopOffsetTwips));
}

void ChatWindowKeeper::placeBesideFrame()
{
    if (!window_)
        return;
    if (QWidget* owner = frame()) {
        placedFrameSize_ = owner->size();
        settler_->place(*window_, PlaceBeside(outerRect(*owner), outerRect(*window_).size()));
    }
    window_->LayoutChatWindow();
}

void ChatWindowKeeper::PlaceChatWindow()
{
    // A frame window in the notification area has no place on the screen; the window system
    // reports it at its restored size meanwhile.
    if (QWidget* owner = frame(); owner && !shownOnScreen(*owner)) {
        settler_->stop();
        if (window_)
            window_->LayoutChatWindow();
        return;
    }
    placeBesideFrame();
}

void ChatWindowKeeper::PlaceChatWindowAfterLayout()
{
    QWidget* owner = frame();
    if (window_ && owner && owner->size() == placedFrameSize_) {
        window_->LayoutChatWindow();
        return;
    }
    PlaceChatWindow();
}

bool ChatWindowKeeper::IsSettling() const
{
    return settler_->active();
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
