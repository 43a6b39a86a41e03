// The chat window without a peer: opening, closing and re-creating it, its size and place
// beside the frame window, its keys, and what the user's close does.

#include "chat/ChatWindow.h"

#include "chat/ChatSession.h"
#include "chat/ChatWindowKeeper.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "foundation/WindowHelpers.h"
#include "platform/Wait.h"
#include "server/ScopedSettingsFolder.h"
#include "transfers/TransferManager.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QWindow>

namespace {

class ChatWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingChatOnTop), "False");
        frame.setGeometry(100, 50, 900, 600);
        frame.show();
        chat.Host().FrameWindow = [this] { return &frame; };
        chat.Host().FlashTaskBarButton = [this](QWidget* window, int count) {
            flashed << window;
            flashCount += count;
        };
        chat.Host().ShowTab = [this](int tab) { tabs << tab; };
        chat.Host().MaximizeFrame = [this] { frame.showMaximized(); };
    }

    ChatWindowKeeper& keeper() { return chat.Window(); }
    ChatWindow* window() { return keeper().Window(); }

    ScopedSettingsFolder settings;
    MemoryTransferGrid downloads;
    MemoryTransferGrid uploads;
    TransferManager transfers{QDBusConnection::sessionBus(), downloads, uploads};
    ChatSession chat{transfers};
    QWidget frame;
    QList<QWidget*> flashed;
    int flashCount = 0;
    QList<int> tabs;
};

TEST_F(ChatWindowTest, FirstOpeningSizeAndPlaceBesideTheFrame)
{
    keeper().ToggleChatWindow();
    ASSERT_TRUE(keeper().IsVisible());
    EXPECT_TRUE(chat.Host().MenuChecked());
    EXPECT_EQ(keeper().ChatWindowHeight, 3500);
    EXPECT_EQ(keeper().ChatWindowWidth, window()->ToolbarButtonsWidth() * TwipsPerPixelX() + 180);
    EXPECT_EQ(window()->height(), TwipsToPixelsY(3500));
    EXPECT_GE(window()->width(), TwipsToPixelsX(3000));
    // Owned by the frame window (the on-top setting is off).
    EXPECT_EQ(window()->parentWidget(), &frame);
    // The window system moves the window once it has been asked to.
    const auto besideTheFrame = [&] {
        const QRect placed = window()->frameGeometry();
        return placed.right() + 1 == frame.frameGeometry().right() + 1 - TwipsToPixelsX(180) &&
               placed.top() == frame.frameGeometry().top() + TwipsToPixelsY(700);
    };
    EXPECT_TRUE(Wait::pumpUntil(besideTheFrame, QDeadlineTimer(5000)));

    // Nothing can be typed or ended while no chat runs.
    EXPECT_FALSE(window()->txtChatInput->isEnabled());
    EXPECT_FALSE(window()->btnDisconnect->isEnabled());
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Chat"));
    for (const char* name : {"ChatToolBar", "txtChatTranscript", "txtChatInput", "ChatStatusBar"})
        EXPECT_NE(window()->findChild<QWidget*>(QLatin1String(name)), nullptr) << name;

    // Dragged smaller than 3000 x 3000 twips, it stays at that size.
    window()->resize(20, 20);
    EXPECT_EQ(window()->width(), TwipsToPixelsX(3000));
    EXPECT_EQ(window()->height(), TwipsToPixelsY(3000));
    EXPECT_GE(window()->txtChatInput->y(), window()->txtChatTranscript->geometry().bottom());
}

// With incoming chats switched off the "Enabled" button reads "Disabled", its wider caption:
// the first window is still wide enough for all three buttons, none folded into the
// toolbar's overflow arrow, and so is one opened with "Enabled" and switched afterwards.
TEST_F(ChatWindowTest, FirstWidthFitsTheButtonsWithEitherCaption)
{
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "Enabled" : "Disabled");
        keeper().ChatWindowHeight = 0;
        keeper().ChatWindowWidth = 0;
        chat.SetChatEnabled(enabled);
        keeper().ReopenChatWindow();
        ASSERT_NE(window(), nullptr);
        EXPECT_EQ(window()->btnEnabled->text(),
                  enabled ? QStringLiteral("Enabl&ed") : QStringLiteral("Disabl&ed"));
        EXPECT_EQ(keeper().ChatWindowWidth,
                  window()->ToolbarButtonsWidth() * TwipsPerPixelX() + 180);
        if (enabled)
            window()->btnEnabled->trigger();
        Wait::pumpOnce();
        QToolBar* bar = window()->ChatToolBar;
        auto* overflow = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
        ASSERT_NE(overflow, nullptr);
        EXPECT_FALSE(overflow->isVisible());
        for (QAction* button :
             {window()->btnEnabled, window()->btnSettings, window()->btnDisconnect}) {
            QWidget* shown = bar->widgetForAction(button);
            ASSERT_NE(shown, nullptr);
            EXPECT_TRUE(shown->isVisible()) << button->objectName().toStdString();
            EXPECT_LE(shown->geometry().right(), bar->width())
                << button->objectName().toStdString();
        }
    }
}

TEST_F(ChatWindowTest, ToggleUnloadsAndReopenKeepsTheTexts)
{
    keeper().ToggleChatWindow();
    keeper().State().Caption = QStringLiteral("Connected - sam");
    keeper().State().Transcript = QStringLiteral("...\r\n*sam > hi");
    keeper().Update();
    chat.InputChanged(QStringLiteral("half a li"));

    // Hidden (the frame minimised, say) and brought back: everything is still there.
    window()->hide();
    keeper().OnChatActivity();
    ASSERT_TRUE(keeper().IsVisible());
    EXPECT_EQ(window()->windowTitle(), QStringLiteral("Connected - sam"));
    EXPECT_EQ(window()->txtChatTranscript->toPlainText(), QStringLiteral("...\n*sam > hi"));
    EXPECT_EQ(window()->txtChatInput->toPlainText(), QStringLiteral("half a li"));
    EXPECT_EQ(flashCount, 3);
    EXPECT_EQ(flashed.value(0), &frame);

    // No flashing while the user looks at the chat window.
    window()->activateWindow();
    if (QTest::qWaitForWindowActive(window())) {
        keeper().OnChatActivity();
        EXPECT_EQ(flashCount, 3);
    }

    // F9 closes it (unloaded: the texts are gone, the chat is not ended).
    QTest::keyClick(window()->txtChatInput, Qt::Key_F9);
    Wait::pumpOnce();
    EXPECT_EQ(window(), nullptr);
    EXPECT_FALSE(chat.Host().MenuChecked());
    EXPECT_EQ(keeper().State().Caption, QStringLiteral("Chat"));
    EXPECT_TRUE(keeper().State().Transcript.isEmpty());
    keeper().ToggleChatWindow();
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->txtChatTranscript->toPlainText().isEmpty());
}

TEST_F(ChatWindowTest, KeysAndButtons)
{
    keeper().ToggleChatWindow();
    for (Qt::Key key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8})
        QTest::keyClick(window()->txtChatTranscript, key);
    EXPECT_EQ(tabs, (QList<int>{0, 1, 2, 3}));

    QStringList hints;
    chat.Host().ShowHint = [&](const QString& section, const QString& key) {
        hints << section + '/' + key;
    };
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(window()->txtChatInput, &enter);
    QApplication::sendEvent(window()->txtChatTranscript, &enter);
    EXPECT_EQ(hints, (QStringList{"CHAT/INPUT", "CHAT/OUTPUT"}));
    int settingsOpened = 0;
    chat.Host().OpenChatSettings = [&] { ++settingsOpened; };
    window()->btnSettings->trigger();
    EXPECT_EQ(settingsOpened, 1);

    // Enter without an open chat sends nothing and writes nothing.
    chat.InputChanged(QStringLiteral("hello"));
    chat.SendLine();
    EXPECT_TRUE(keeper().State().Transcript.isEmpty());

    EXPECT_TRUE(chat.ChatEnabled());
    window()->btnEnabled->trigger();
    EXPECT_FALSE(chat.ChatEnabled());
    EXPECT_EQ(window()->btnEnabled->text(), QStringLiteral("Disabl&ed"));
    EXPECT_FALSE(Reg::GetChatAccepted());
    // The choice survives the window's re-creation.
    keeper().ReopenChatWindow();
    EXPECT_EQ(window()->btnEnabled->text(), QStringLiteral("Disabl&ed"));
}

TEST_F(ChatWindowTest, OnTopWindowHasNoOwnerAndActivityWhileHiddenFrameLeavesItHidden)
{
    Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingChatOnTop), "True");
    frame.hide();
    keeper().OnChatActivity();
    ASSERT_TRUE(keeper().IsVisible());
    EXPECT_EQ(window()->parentWidget(), nullptr);
    EXPECT_TRUE(window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(frame.isVisible());

    // Without it, the hidden frame window comes up (maximised) with its chat window.
    keeper().ToggleChatWindow();
    Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingChatOnTop), "False");
    keeper().OnChatActivity();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(keeper().IsVisible());
}

TEST_F(ChatWindowTest, UserCloseRemembersTheSizeAndEndsTheChat)
{
    keeper().ToggleChatWindow();
    window()->resize(TwipsToPixelsX(4500), TwipsToPixelsY(5250));
    keeper().State().Transcript = QStringLiteral("...");
    chat.SetChatSessionActive(true);
    QPointer<ChatWindow> closing = window();
    closing->close();
    Wait::pumpOnce();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    EXPECT_FALSE(chat.Host().MenuChecked());
    EXPECT_FALSE(chat.ChatSessionActive());
    EXPECT_EQ(keeper().ChatWindowWidth, 4500);
    EXPECT_EQ(keeper().ChatWindowHeight, 5250);

    // The next window takes that size.
    keeper().ToggleChatWindow();
    EXPECT_EQ(window()->width(), TwipsToPixelsX(4500));
    EXPECT_EQ(window()->height(), TwipsToPixelsY(5250));
    EXPECT_TRUE(window()->txtChatTranscript->toPlainText().isEmpty());
}

TEST(ChatWindowLayout, TextBoxesBetweenToolbarAndStatusBar)
{
    const ChatWindow::Layout layout = ChatWindow::LayoutFor(6000, 4500, 540, 300);
    EXPECT_EQ(layout.transcript, QRect(30, 580, 5940, 3395 - 40 - 580));
    EXPECT_EQ(layout.input, QRect(30, 4500 - 300 - 765 - 40, 5940, 765));
    // A window too small for both keeps the input below the toolbar and no negative sizes.
    const ChatWindow::Layout tiny = ChatWindow::LayoutFor(10, 100, 540, 300);
    EXPECT_GE(tiny.input.top(), 540);
    EXPECT_GE(tiny.transcript.height(), 0);
    EXPECT_GE(tiny.input.width(), 0);
}

} // namespace
