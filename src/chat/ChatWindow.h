#pragma once

// ChatWindow: the small tool window of the one chat. A toolbar (switch incoming requests on or
// off, the chat settings, end the chat), the transcript, the input box and a status panel for
// the peer's typing notice. It only draws the keeper's view state and hands the user's
// actions to the chat session; every text of the other user is shown as plain text.

#include "chat/ChatViewState.h"

#include <QRect>
#include <QWidget>

class ChatSession;
class QAction;
class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QToolBar;

class ChatWindow : public QWidget
{
public:
    ChatWindow(ChatSession& session, QWidget* owner);

    // Shows `state`: caption, texts, and which controls work.
    void ShowState(const ChatViewState& state);
    // Places the two text boxes for the window's present size.
    void LayoutChatWindow();

    // Where the transcript and the input box go in a client area of `width` x `height`
    // twips, with the toolbar's and the status bar's heights, in twips.
    struct Layout
    {
        QRect transcript;
        QRect input;
    };
    static Layout LayoutFor(int width, int height, int toolbarHeight, int statusHeight);

    // The width of the toolbar's three buttons together, in pixels.
    int ToolbarButtonsWidth() const;

    QToolBar* ChatToolBar = nullptr;
    QAction* btnEnabled = nullptr;
    QAction* btnSettings = nullptr;
    QAction* btnDisconnect = nullptr;
    QPlainTextEdit* txtChatTranscript = nullptr;
    QPlainTextEdit* txtChatInput = nullptr;
    QStatusBar* ChatStatusBar = nullptr;
    QLabel* ChatStatusPanel = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // F1 help, F5 to F8 the main window's tabs, F9 closes the window; true when handled.
    bool functionKey(int key);
    void hintOverToolbar(int x);

    ChatSession& session_;
    bool showing_ = false;
};
