/*
 * Draws the chat's view state into a small tool window and hands clicks, keys and typed text to
 * the chat session. Data comes in through `ShowState`, which compares the new texts with the shown
 * ones and changes only what differs; user actions go out through the toolbar actions, the event
 * filter and the input box's change signal. `showing_` separates the two directions, so that
 * drawing is not taken for typing. The controls sit in no layout object: each resize computes
 * their places in twips and converts them to pixels.
 */
#include "chat/ChatWindow.h"

#include "chat/ChatSession.h"
#include "chat/ChatWindowKeeper.h"
#include "foundation/AccessibleNames.h"
#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "foundation/WindowHelpers.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>

namespace {

// Design sizes, in twips.
constexpr int kDesignWidth = 6780;
constexpr int kDesignHeight = 4500;
constexpr int kInputHeight = 765;
constexpr int kMargin = 30;
constexpr int kGap = 40;

// The code name only: a screen reader says the caption or the name given for people.
void nameControl(QObject* control, const char* name)
{
    control->setObjectName(QLatin1String(name));
}

QFont textFont()
{
    QFont font;
    font.setPointSizeF(9.75);
    return font;
}

// The pictures of the "Enabled" button by their number in the button image list.
QIcon enabledIcon(int image, const QStyle* style)
{
    // Picture 1 is the "yes" icon; any other number, such as the 4 of the switched-off state,
    // gives the "no" icon.
    return style->standardIcon(image == 1 ? QStyle::SP_DialogYesButton : QStyle::SP_DialogNoButton);
}

} // namespace

ChatWindow::ChatWindow(ChatSession& session, QWidget* owner)
    : QWidget(owner,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      session_(session)
{
    nameControl(this, "ChatWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ChatViewState::DesignCaption());
    setWindowIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    buildControls();
    setMinimumSize(TwipsToPixelsX(ChatWindowKeeper::MinimumTwips),
                   TwipsToPixelsY(ChatWindowKeeper::MinimumTwips));
    resize(TwipsToPixelsX(kDesignWidth), TwipsToPixelsY(kDesignHeight));
    // Needs the controls built above. It also switches the input box off, so that the first open
    // chat counts as a change from off to on and gives the box the focus.
    ShowState(ChatViewState::Design());
}

void ChatWindow::buildControls()
{
    ChatToolBar = new QToolBar(this);
    nameControl(ChatToolBar, "ChatToolBar");
    ChatToolBar->setMovable(false);
    ChatToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ChatToolBar->setMouseTracking(true);
    ChatToolBar->installEventFilter(this);
    btnEnabled = ChatToolBar->addAction(enabledIcon(1, style()), QStringLiteral("Enabl&ed"));
    nameControl(btnEnabled, "Enabled");
    btnSettings = ChatToolBar->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                         QStringLiteral("Settings"));
    nameControl(btnSettings, "Settings");
    btnDisconnect = ChatToolBar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                           QStringLiteral("Disconnect"));
    nameControl(btnDisconnect, "Disconnect");
    for (QAction* action : ChatToolBar->actions()) {
        // The buttons are widgets of their own and take the mouse events over them, so the
        // toolbar's filter alone would miss those. Tracking is needed because moves without a
        // pressed button are not reported otherwise.
        if (QWidget* button = ChatToolBar->widgetForAction(action)) {
            button->setMouseTracking(true);
            button->installEventFilter(this);
        }
    }
    // The "Enabled" button is as wide as the wider of its two captions, so that switching it
    // never pushes the buttons after it off the toolbar.
    if (QWidget* button = ChatToolBar->widgetForAction(btnEnabled)) {
        int widest = 0;
        // The order matters: ending with true leaves the button with the caption that matches its
        // first icon.
        for (const bool enabled : {false, true}) {
            ChatViewState state;
            state.ChatEnabled = enabled;
            btnEnabled->setText(state.EnabledButtonCaption());
            widest = std::max(widest, button->sizeHint().width());
        }
        button->setMinimumWidth(widest);
    }
    connect(btnEnabled, &QAction::triggered, this, [this] { session_.ChatEnableClick(); });
    connect(btnSettings, &QAction::triggered, this, [this] {
        // The host's callbacks may be unset, and calling an empty `std::function` throws, hence
        // the test before the call.
        if (auto& open = session_.Host().OpenChatSettings)
            open();
    });
    connect(btnDisconnect, &QAction::triggered, this, [this] { session_.DisconnectChat(); });

    txtChatTranscript = new QPlainTextEdit(this);
    nameControl(txtChatTranscript, "txtChatTranscript");
    txtChatTranscript->setReadOnly(true);
    txtChatTranscript->setFont(textFont());
    txtChatTranscript->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtChatTranscript->installEventFilter(this);
    AccessibleNames::SetName(txtChatTranscript, QStringLiteral("Chat transcript"));

    txtChatInput = new QPlainTextEdit(this);
    nameControl(txtChatInput, "txtChatInput");
    txtChatInput->setFont(textFont());
    // Tab moves on to the next control instead of putting a tab character into the message.
    txtChatInput->setTabChangesFocus(true);
    txtChatInput->installEventFilter(this);
    AccessibleNames::SetName(txtChatInput, QStringLiteral("Message to send"));
    connect(txtChatInput, &QPlainTextEdit::textChanged, this, [this] {
        // `setPlainText` in `ShowState` emits this signal before it returns; without the flag, a
        // prompt or an emptied box would reach the session as typing.
        if (!showing_)
            session_.InputChanged(txtChatInput->toPlainText());
    });

    ChatStatusBar = new QStatusBar(this);
    nameControl(ChatStatusBar, "ChatStatusBar");
    ChatStatusBar->setSizeGripEnabled(false);
    ChatStatusPanel = new QLabel(ChatStatusBar);
    nameControl(ChatStatusPanel, "ChatStatusPanel");
    // A label otherwise guesses the format, and a text that looks like markup would be rendered
    // instead of shown as it is.
    ChatStatusPanel->setTextFormat(Qt::PlainText);
    ChatStatusBar->addWidget(ChatStatusPanel, 1);
}

// Called from both the event filter and `keyPressEvent`. A known key counts as handled even when
// its host callback is unset, so it goes no further.
bool ChatWindow::functionKey(int key)
{
    ChatHost& host = session_.Host();
    switch (key) {
    case Qt::Key_F1:
        if (host.OpenWebPage)
            host.OpenWebPage(TextUtils::PlainText(Literals::ChatHelpPage), false);
        return true;
    case Qt::Key_F5:
    case Qt::Key_F6:
    case Qt::Key_F7:
    case Qt::Key_F8:
        if (host.ShowTab)
            host.ShowTab(key - Qt::Key_F5);
        return true;
    // The toggle is queued with the session as its context, so it runs after this key event has
    // returned, and the lambda captures the session rather than `this`.
    case Qt::Key_F9:
        // Unloads this window: nothing of it may be touched afterwards.
        QMetaObject::invokeMethod(
            &session_, [&session = session_] { session.Window().ToggleChatWindow(); },
            Qt::QueuedConnection);
        return true;
    default:
        return false;
    }
}

void ChatWindow::keyPressEvent(QKeyEvent* event)
{
    if (!functionKey(event->key()))
        QWidget::keyPressEvent(event);
}

void ChatWindow::ShowState(const ChatViewState& state)
{
    showing_ = true;
    setWindowTitle(state.Caption);

    // Only what was added is appended, so a long chat is not redrawn line by line.
    const QString transcript = QString(state.Transcript).replace(QStringLiteral("\r\n"), "\n");
    // The text box returns its line ends as a bare LF, which is why the copy above was converted;
    // with CR LF left in, no chat of several lines would ever compare equal.
    const QString shown = txtChatTranscript->toPlainText();
    if (transcript != shown) {
        // With "\nA: hi" shown and "\nA: hi\nB: yo" wanted, only "\nB: yo" is inserted. A
        // transcript that was replaced or cleared does not start with the shown text and is set
        // whole.
        if (!shown.isEmpty() && transcript.startsWith(shown)) {
            QTextCursor end(txtChatTranscript->document());
            end.movePosition(QTextCursor::End);
            end.insertText(transcript.mid(shown.size()));
        } else {
            txtChatTranscript->setPlainText(transcript);
        }
        // Reached only when the text changed, so a mere status update does not scroll away from
        // what the user is reading.
        txtChatTranscript->moveCursor(QTextCursor::End);
        txtChatTranscript->ensureCursorVisible();
    }
    txtChatTranscript->setEnabled(state.TranscriptEnabled());

    const bool inputOn = state.InputEnabled();
    // Read before the box is switched, since the focus decision below needs the earlier state.
    const bool wasOn = txtChatInput->isEnabled();
    txtChatInput->setReadOnly(!inputOn);
    txtChatInput->setEnabled(inputOn);
    // Setting an equal text again would reset the cursor and the undo history under the user's
    // hands. The selection flag therefore counts only when the text is replaced.
    if (txtChatInput->toPlainText() != state.Input) {
        txtChatInput->setPlainText(state.Input);
        if (state.InputSelected)
            txtChatInput->selectAll();
        else
            txtChatInput->moveCursor(QTextCursor::End);
    }
    // Only the change from off to on takes the focus; later updates leave it where the user put
    // it.
    if (inputOn && !wasOn)
        txtChatInput->setFocus();

    btnDisconnect->setEnabled(state.DisconnectEnabled());
    btnEnabled->setText(state.EnabledButtonCaption());
    btnEnabled->setIcon(enabledIcon(state.EnabledButtonImage(), style()));
    ChatStatusPanel->setText(state.Status);
    showing_ = false;
}

// For 6780 x 4500 with bars of 600 and 300, the input box starts at 4500 - 300 - 765 - 40 = 3395,
// and the transcript runs from 640 with a height of 3395 - 40 - 640 = 2715.
ChatWindow::Layout ChatWindow::LayoutFor(int width, int height, int toolbarHeight, int statusHeight)
{
    Layout layout;
    const int inner = std::max(0, width - 2 * kMargin);
    // In a low window the input box keeps its height and stops at the toolbar's lower edge, while
    // the transcript shrinks to zero instead of going negative.
    const int inputTop = std::max(toolbarHeight, height - statusHeight - kInputHeight - kGap);
    layout.input = QRect(kMargin, inputTop, inner, kInputHeight);
    const int transcriptTop = toolbarHeight + kGap;
    layout.transcript =
        QRect(kMargin, transcriptTop, inner, std::max(0, inputTop - kGap - transcriptTop));
    return layout;
}

void ChatWindow::LayoutChatWindow()
{
    const int twX = TwipsPerPixelX();
    const int twY = TwipsPerPixelY();
    // The toolbar is placed first because its new height goes into the layout below.
    ChatToolBar->setGeometry(0, 0, width(), ChatToolBar->sizeHint().height());
    const int statusHeight = ChatStatusBar->sizeHint().height();
    ChatStatusBar->setGeometry(0, height() - statusHeight, width(), statusHeight);
    const Layout layout =
        LayoutFor(width() * twX, height() * twY, ChatToolBar->height() * twY, statusHeight * twY);
    const auto toPixels = [twX, twY](const QRect& r) {
        // Whole-number division drops fractions: at 15 twips to the pixel, the margin of 30
        // becomes 2 pixels and a top of 640 becomes 42.
        return QRect(r.x() / twX, r.y() / twY, r.width() / twX, r.height() / twY);
    };
    txtChatTranscript->setGeometry(toPixels(layout.transcript));
    txtChatInput->setGeometry(toPixels(layout.input));
}

int ChatWindow::ToolbarButtonsWidth() const
{
    // The toolbar's own measure: the buttons with the spacing and margins it lays them out
    // with, below which it folds the last ones into an overflow arrow.
    return ChatToolBar->sizeHint().width();
}

void ChatWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!isMinimized())
        LayoutChatWindow();
}

void ChatWindow::closeEvent(QCloseEvent* event)
{
    // The window is deleted only after this handler returns, despite `WA_DeleteOnClose`, so its
    // size can still be read. The keeper stores that size, without the window frame, for the next
    // opening.
    QWidget::closeEvent(event);
    // The program never closes this window (it deletes it when it unloads it), so a close is
    // the user's own (close box, system menu): that one ends the chat.
    session_.Window().ClosedByUser(QSize(width() * TwipsPerPixelX(), height() * TwipsPerPixelY()));
}

void ChatWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // This event comes on losing activation too; only gaining it sets the check mark.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (auto& check = session_.Host().SetMenuChecked)
            check(true);
    }
}

// `x` counts from the toolbar's left edge. With buttons starting at 2, 60 and 120, an `x` of 75
// gives the settings hint; a position exactly on a button's left edge gives none.
void ChatWindow::hintOverToolbar(int x)
{
    ChatHost& host = session_.Host();
    if (!host.ShowHint)
        return;
    const auto left = [this](QAction* action) {
        QWidget* button = ChatToolBar->widgetForAction(action);
        return button ? button->x() : 0;
    };
    QWidget* last = ChatToolBar->widgetForAction(btnDisconnect);
    const int end = left(btnDisconnect) + (last ? last->width() : 0);
    if (left(btnEnabled) < x && x < left(btnSettings))
        host.ShowHint(QStringLiteral("CHAT"), QStringLiteral("ENABLED"));
    else if (left(btnSettings) < x && x < left(btnDisconnect))
        host.ShowHint(QStringLiteral("CHAT"), QStringLiteral("SETTINGS"));
    else if (left(btnDisconnect) < x && x < end)
        host.ShowHint(QStringLiteral("CHAT"), QStringLiteral("DISCONNECT"));
}

bool ChatWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // The window sees every key first.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (functionKey(key->key()))
            return true;
    }
    if (watched == txtChatInput && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Covers the main and the keypad key; modifiers are not looked at, so Shift+Enter sends as
        // well.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter sends; no line break enters the input.
            session_.SendLine();
            return true;
        }
    }
    // This is the mouse pointer entering a control, not the Enter key.
    if (event->type() == QEvent::Enter) {
        if (auto& hint = session_.Host().ShowHint) {
            if (watched == txtChatInput)
                hint(QStringLiteral("CHAT"), QStringLiteral("INPUT"));
            else if (watched == txtChatTranscript)
                hint(QStringLiteral("CHAT"), QStringLiteral("OUTPUT"));
        }
    }
    if (event->type() == QEvent::MouseMove) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == ChatToolBar || widget->parentWidget() == ChatToolBar)) {
            const auto* move = static_cast<QMouseEvent*>(event);
            // The position is relative to the watched widget: 15 inside a button that starts at 60
            // must become 75 before the comparison.
            hintOverToolbar(widget->mapTo(ChatToolBar, move->position().toPoint()).x());
        }
    }
    return QWidget::eventFilter(watched, event);
}
