// The chat window on a desktop with a window manager: it stays beside the frame window when
// the frame window is restored and maximised, its toolbar shows all three buttons in the
// desktop's font whichever caption the "Enabled" button has, and the question put to the user
// when a peer asks to chat is wide enough for its whole title.

#include "chat/ChatWindow.h"

#include "chat/ChatSession.h"
#include "chat/ChatWindowKeeper.h"
#include "DesktopProbe.h"
#include "foundation/Literals.h"
#include "foundation/MsgBoxForm.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "foundation/WindowHelpers.h"
#include "server/ScopedSettingsFolder.h"
#include "shell/MDIForm1.h"
#include "transfers/TransferManager.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>

using namespace DesktopProbe;

namespace {

class ChatWindowDesktop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(available()) << "not on the test desktop";
        // Owned by the frame window, as the program's default has it the other way round.
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingChatOnTop), "False");
        chat.Host().FrameWindow = [this] { return &frame; };
        chat.Host().MaximizeFrame = [this] { frame.menuFileMaximize_Click(); };
        // The frame window lays out its main window, and the chat window with it, on a resize.
        QObject::connect(&frame, &MDIForm1::layoutNeeded,
                         [this] { chat.Window().PlaceChatWindowAfterLayout(); });
    }

    ChatWindow* window() { return chat.Window().Window(); }

    // Where the chat window belongs beside the frame window, as the window manager drew both:
    // its right edge 180 twips inside the frame's, its top 700 twips below the frame's.
    bool besideTheFrame()
    {
        const QRect frameArea = frameGeometry(frame.winId());
        const QRect chatArea = frameGeometry(chat.Window().Window()->winId());
        return chatArea.right() == frameArea.right() - TwipsToPixelsX(180) &&
               chatArea.top() == frameArea.top() + TwipsToPixelsY(700);
    }

    QString describePlaces()
    {
        return QStringLiteral("frame %1, chat %2")
            .arg(describeRect(frameGeometry(frame.winId())),
                 describeRect(frameGeometry(chat.Window().Window()->winId())));
    }

    static QString describeRect(const QRect& r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    ScopedSettingsFolder settings;
    MemoryTransferGrid downloads;
    MemoryTransferGrid uploads;
    TransferManager transfers{QDBusConnection::sessionBus(), downloads, uploads};
    ChatSession chat{transfers};
    MDIForm1 frame;
};

} // namespace

// "&Restore" then "&Maximize" from the notification-area menu: the chat window follows the
// frame window to its maximised place and stays on the screen.
TEST_F(ChatWindowDesktop, StaysBesideTheFrameAfterRestoreThenMaximize)
{
    frame.show();
    const WId id = frame.winId();
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(id); })) << describe(id).toStdString();
    chat.Window().ToggleChatWindow();
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return isViewable(window()->winId()); }));

    frame.menuFileRestore_Click();
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(id); })) << describe(id).toStdString();
    frame.menuFileMaximize_Click();
    ASSERT_TRUE(waitUntil([&] {
        return hasNetWmState(id, "_NET_WM_STATE_MAXIMIZED_VERT") &&
               hasNetWmState(id, "_NET_WM_STATE_MAXIMIZED_HORZ");
    })) << describe(id).toStdString();

    EXPECT_TRUE(waitUntil([&] { return besideTheFrame(); })) << describePlaces().toStdString();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(screen.contains(frameGeometry(window()->winId())))
        << describePlaces().toStdString();
    // The picture once the windows have redrawn what the move uncovered.
    waitUntil([] { return false; }, 500);
    saveScreen(QStringLiteral("chat-window-beside-maximised-frame"));
}

// A chat window on top of all windows stands where the user put it while the frame window
// moves, hides in the notification area and comes back as it was; only a new size of the
// frame window (its layout) puts it back beside the frame window.
TEST_F(ChatWindowDesktop, StaysWhereTheUserPutItWhileTheFrameMovesHidesAndComesBack)
{
    Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingChatOnTop), "True");
    frame.show();
    const WId id = frame.winId();
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(id); })) << describe(id).toStdString();
    chat.Window().ToggleChatWindow();
    ASSERT_NE(window(), nullptr);
    const WId chatId = window()->winId();
    ASSERT_TRUE(waitUntil([&] { return isViewable(chatId) && besideTheFrame(); }))
        << describePlaces().toStdString();

    // The user drags the chat window away, once the program has done placing it.
    const auto userMovesChat = [&](QPoint place) {
        ASSERT_TRUE(waitUntil([&] { return !chat.Window().IsSettling(); }));
        requestMove(chatId, place);
        ASSERT_TRUE(waitUntil([&] { return frameGeometry(chatId).topLeft() == place; }))
            << describePlaces().toStdString();
    };
    // Long enough for a placement the program would make in answer to what it was told.
    const auto staysAt = [&](QPoint place) {
        QTest::qWait(300);
        return isViewable(chatId) && frameGeometry(chatId).topLeft() == place;
    };
    const QPoint own(40, 60);
    userMovesChat(own);

    // The user moves the frame window.
    const QPoint corner = frameGeometry(id).topLeft() + QPoint(-100, 50);
    requestMove(id, corner);
    ASSERT_TRUE(waitUntil([&] {
        return frameGeometry(id).topLeft() == corner && frame.frameGeometry().topLeft() == corner;
    })) << describePlaces().toStdString();
    EXPECT_TRUE(staysAt(own)) << "frame moved: " << describePlaces().toStdString();

    // Maximised, the frame window is laid out anew: the chat window goes beside it.
    frame.menuFileMaximize_Click();
    ASSERT_TRUE(waitUntil([&] { return besideTheFrame(); })) << describePlaces().toStdString();
    const QPoint ownAgain(60, 80);
    userMovesChat(ownAgain);

    // Hidden in the notification area, the frame window is reported at its restored size
    // meanwhile; the chat window stays in view where it is.
    frame.HideToTray();
    ASSERT_TRUE(waitUntil([&] { return !isViewable(id) && !frame.isVisible(); }));
    EXPECT_TRUE(staysAt(ownAgain)) << "frame hidden: " << describePlaces().toStdString();

    // Back as it was, maximised: the chat window stays where the user put it.
    frame.menuFileMaximize_Click();
    ASSERT_TRUE(waitUntil([&] {
        return isShownInFront(id) && hasNetWmState(id, "_NET_WM_STATE_MAXIMIZED_VERT") &&
               frame.isActiveWindow();
    })) << describe(id).toStdString();
    EXPECT_TRUE(staysAt(ownAgain)) << "frame back: " << describePlaces().toStdString();

    // Restored to its normal size, it is laid out anew and the chat window goes beside it.
    frame.menuFileRestore_Click();
    EXPECT_TRUE(waitUntil([&] { return besideTheFrame(); })) << describePlaces().toStdString();
}

// With incoming chats switched off the "Enabled" button reads "Disabled", in the desktop's
// font: the three buttons are all on the toolbar, none folded into its overflow arrow.
TEST_F(ChatWindowDesktop, DisabledCaptionLeavesEveryButtonOnTheToolbar)
{
    chat.SetChatEnabled(false);
    frame.show();
    ASSERT_TRUE(waitUntil([&] { return isShownInFront(frame.winId()); }));
    chat.Window().ToggleChatWindow();
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return isViewable(window()->winId()); }));
    EXPECT_EQ(window()->btnEnabled->text(), QStringLiteral("Disabl&ed"));

    QToolBar* bar = window()->ChatToolBar;
    auto* overflow = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    EXPECT_FALSE(overflow->isVisible());
    for (QAction* action : {window()->btnEnabled, window()->btnSettings, window()->btnDisconnect}) {
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << action->objectName().toStdString();
        EXPECT_LE(button->geometry().right(), bar->width()) << action->objectName().toStdString();
    }
    saveScreen(QStringLiteral("chat-window-disabled"));
}

// A peer asks to chat: the box that asks names the asker and the ad above the question, and
// is wider than its whole title in the title bar's bold face.
TEST_F(ChatWindowDesktop, QuestionShowsWhoAsksAndFitsItsTitle)
{
    const QString title = QStringLiteral(
        "User: demo is asking to chat about: Red bicycle with a basket, new tyres and a bell");
    QString body;
    int width = 0;
    bool managed = false;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<MsgBoxForm*>(widget);
            if (!box || !box->isVisible() || !isShownInFront(box->winId()))
                continue;
            poll->stop();
            poll->deleteLater();
            managed = DesktopProbe::title(box->winId()) == title;
            body = box->lblMessage->text();
            width = geometry(box->winId()).width();
            saveScreen(QStringLiteral("chat-question"));
            box->btn1->click();
            return;
        }
    });
    poll->start(20);
    EXPECT_EQ(AskToAcceptChat(nullptr, title), 1);
    EXPECT_TRUE(managed);
    EXPECT_EQ(body, title + QStringLiteral("\nAccept the Connection?"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GT(width, QFontMetrics(bold).horizontalAdvance(title));
}
