#pragma once

// Keeps the chat window: what it shows (a view state that lives on while the window does
// not exist), whether it exists and is visible, its size from the user's last close, and the
// procedures that open, close, re-create and place it beside the frame window. The window is
// re-created (not merely shown) every time it is brought up, so that the on-top choice and
// the owner are applied each time; its caption and texts are carried over.

#include "chat/ChatViewState.h"

#include <memory>
#include <QPointer>
#include <QRect>
#include <QSize>

class ChatSession;
class ChatWindow;
struct ChatHost;
class QWidget;

class ChatWindowKeeper
{
public:
    explicit ChatWindowKeeper(ChatSession& session);
    ~ChatWindowKeeper();

    // What the window shows (also while it does not exist). Call Update() after a change.
    ChatViewState& State() { return state_; }
    void Update();

    // The window, or nullptr while it does not exist.
    ChatWindow* Window() const;
    bool IsVisible() const;

    // Window>"&Chat": closes the window when the item is checked, else opens it.
    void ToggleChatWindow();
    // (Re-)creates and shows the window, keeping caption and texts.
    void ReopenChatWindow();
    // Puts the window at the frame window's top right (something was dropped on the frame
    // window). A frame window hidden in the notification area or minimised leaves it where
    // it is.
    void PlaceChatWindow();
    // The main window was laid out: the window is put at the frame window's top right when
    // the frame window has a new size, and stays where it is when the layout came from
    // anything else (the hint bar, the Sell editor, the frame window coming back from the
    // notification area as it was).
    void PlaceChatWindowAfterLayout();
    // True for a short while after a placement: the window follows what the window manager
    // reports late of either window's frame (a new place or new borders), unless the user
    // moves it meanwhile.
    bool IsSettling() const;
    // Incoming chat activity: brings the window up and flashes the taskbar button.
    void OnChatActivity();

    // The user closed the window with its close box: remember its size, end the chat and
    // take the check mark away.
    void ClosedByUser(QSize sizeTwips);

    // The size the next window gets, in twips (0 x 0 until the user first closed one).
    int ChatWindowHeight = 0;
    int ChatWindowWidth = 0;

    // Where the window goes for a frame window at `frame` (outer rectangle, pixels) and a
    // window of `size` (pixels): its right edge 180 twips inside the frame's, its top 700
    // twips below the frame's.
    static QPoint PlaceBeside(const QRect& frame, QSize size);
    // The smallest window the user can drag it to, in twips.
    static constexpr int MinimumTwips = 3000;

private:
    class Settler;

    ChatHost& host() const;
    // Moves the window beside the frame window as the window system has both now, and
    // follows the window manager's late reports for a while.
    void placeBesideFrame();
    bool menuChecked() const;
    void setMenuChecked(bool checked);
    void unload();
    QWidget* frame() const;

    ChatSession& session_;
    ChatViewState state_;
    QPointer<ChatWindow> window_;
    std::unique_ptr<Settler> settler_;
    // The frame window's size at the last placement.
    QSize placedFrameSize_;
};
