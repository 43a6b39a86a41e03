/*
 * Tests the settings dialog in two layers: first the plain functions that judge a box's text, then
 * the dialog itself with real focus changes, keys and clicks. The dialog tests store settings,
 * open a dialog that loads them, edit and leave boxes, then save or cancel and look at the stored
 * settings, the request queue and the online state. ScriptedAnswers stands in for the user and
 * records each question asked. The fixture's port test flag and listener counter show what the
 * dialog does to the neighbouring parts.
 */
#include "shell/SettingsDialog.h"

#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/ScopedXdgHome.h"
#include "foundation/ShowStatus.h"
#include "foundation/TextUtils.h"
#include "mainwindow/MainFormHooks.h"
#include "mainwindow/TransferServices.h"
#include "platform/Questions.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"
#include "server/ServerNeighbours.h"
#include "shell/SettingsChecks.h"
#include "support/ScopedProgramFolder.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

namespace {

// The Literals constants go through PlainText before they name a setting. setSetting does the
// same, so both helpers reach the same entry.
QString setting(const char* scrambled)
{
    return Reg::GetTextSetting(TextUtils::PlainText(scrambled));
}

void setSetting(const char* scrambled, const QString& value)
{
    Reg::SaveTextSetting(TextUtils::PlainText(scrambled), value);
}

TEST(SettingsChecks, BoxesLeftWithTheirTexts)
{
    // The replacement is the text a refused box gets; it is compared only when accepted is false.
    struct Case
    {
        SettingsChecks::Verdict (*check)(const QString&);
        const char* text;
        bool accepted;
        const char* replacement;
    };
    // The port range includes both its ends, and 99999999999, too large for a 32-bit int, must be
    // refused as well. Empty is fine for the port and the transfer count but not for the file
    // size, which in turn allows fractions. A refused port box is emptied, while the other two
    // fall back to "2" and "5".
    const Case cases[] = {
        {SettingsChecks::CheckListenPort, "", true, ""},
        {SettingsChecks::CheckListenPort, "12000", true, ""},
        {SettingsChecks::CheckListenPort, "13000", true, ""},
        {SettingsChecks::CheckListenPort, "11999", false, ""},
        {SettingsChecks::CheckListenPort, "13001", false, ""},
        {SettingsChecks::CheckListenPort, "0", false, ""},
        {SettingsChecks::CheckListenPort, "65536", false, ""},
        {SettingsChecks::CheckListenPort, "99999999999", false, ""},
        {SettingsChecks::CheckListenPort, "12a", false, ""},
        {SettingsChecks::CheckListenPort, " 12000", false, ""},
        {SettingsChecks::CheckMaxFileMB, "2.5", true, ""},
        {SettingsChecks::CheckMaxFileMB, "0", true, ""},
        {SettingsChecks::CheckMaxFileMB, "abc", false, "2"},
        {SettingsChecks::CheckMaxFileMB, "", false, "2"},
        {SettingsChecks::CheckMaxTransfers, "", true, ""},
        {SettingsChecks::CheckMaxTransfers, "12", true, ""},
        {SettingsChecks::CheckMaxTransfers, "2.5", false, "5"},
        {SettingsChecks::CheckMaxTransfers, "abc", false, "5"},
        {SettingsChecks::CheckMaxTransfers, "-3", false, "5"},
    };
    for (const Case& c : cases) {
        const SettingsChecks::Verdict v = c.check(QString::fromLatin1(c.text));
        EXPECT_EQ(v.accepted, c.accepted) << c.text;
        if (!c.accepted) {
            EXPECT_FALSE(v.message.isEmpty()) << c.text;
            EXPECT_EQ(v.replacement, QString::fromLatin1(c.replacement)) << c.text;
        }
    }
    EXPECT_EQ(SettingsChecks::CheckListenPort(QStringLiteral("0")).message,
              QStringLiteral("Please enter a numeric value between 12000 and 13000"));
    EXPECT_EQ(SettingsChecks::CheckMaxFileMB(QStringLiteral("x")).message,
              QStringLiteral("Please enter a numeric value between 0 and 99,999,999"));
    EXPECT_EQ(SettingsChecks::CheckMaxTransfers(QStringLiteral("2.5")).message,
              QStringLiteral("Please enter an integer value."));

    // Minutes snap to the nearest multiple of 30, and a value halfway between goes to the even
    // multiple: 45 is 1.5 steps and becomes 2 (60), 75 is 2.5 steps and also becomes 2 (60), 105
    // is 3.5 steps and becomes 4 (120).
    const int snaps[][2] = {{0, 0}, {14, 0}, {45, 60}, {75, 60}, {76, 90}, {105, 120}, {300, 300}};
    for (const auto& s : snaps)
        EXPECT_EQ(SettingsChecks::SnapMinutes(s[0]), s[1]) << s[0];
    // Pages 1 and 3 are kept; the other numbers tried here, 7 among them, open page 0.
    const int pages[][2] = {{0, 0}, {1, 1}, {2, 0}, {3, 3}, {7, 0}};
    for (const auto& p : pages)
        EXPECT_EQ(SettingsChecks::InitialPage(p[0]), p[1]) << p[0];
}

// Holds one dialog at a time, with settings and program folders of its own and a user already
// named in the server globals.
class SettingsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetServerGlobals();
        resetServerNeighbours();
        resetTransferServices();
        RequestQueue::ResetRequestQueue();
        serverGlobals().OwnUserName = QStringLiteral("ann");
        serverGlobals().OwnPassword = QStringLiteral("secret1");
        // The transfers side keeps one flag for both neighbours.
        serverNeighbours().PortTestPassed = [this] { return portTestPassed; };
        transferServices().SetPortTestPassed = [this](bool p) { portTestPassed = p; };
        serverNeighbours().RestartListener = [this] { ++listenerRestarts; };
    }
    // The dialog goes first, while the globals and services it works with are still set up. The
    // resets then drop the hooks that capture this fixture.
    void TearDown() override
    {
        dialog.reset();
        RequestQueue::ResetRequestQueue();
        resetTransferServices();
        resetServerNeighbours();
        resetServerGlobals();
    }

    // Replaces the dialog of an earlier call, so a reference returned before is dead after the
    // next open(). The tab number is handed to the constructor, which picks the page from it.
    SettingsDialog& open(int tab = 0)
    {
        dialog = std::make_unique<SettingsDialog>(nullptr, tab);
        // The unique_ptr owns the dialog; if closing deleted it too, it would be freed twice. It
        // also lets a test look at the dialog after it has closed.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->show();
        dialog->activateWindow();
        // Focus changes reach the boxes only in an active window. EXPECT is used because ASSERT
        // cannot leave a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return *dialog;
    }

    // Moves the focus out of `box` to `next` and lets the box's check run.
    static void leave(QWidget* box, QWidget* next)
    {
        // The box must hold the focus first, or moving on would send it no focus-out event. The
        // rounds of event handling afterwards let work queued by the focus change finish before
        // the caller looks.
        box->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        next->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    int queuedRequests() const
    {
        return int(RequestQueue::queueState().RequestQueueEntries.size());
    }

    ScopedXdgHome xdg;
    ScopedProgramFolder folder;
    std::unique_ptr<SettingsDialog> dialog;
    // Starts true so that a test can see the dialog clear it.
    bool portTestPassed = true;
    int listenerRestarts = 0;
};

TEST_F(SettingsDialogTest, LoadsTheStoredValues)
{
    setSetting(Literals::SettingEmail, QStringLiteral("ann@example.org"));
    setSetting(Literals::SettingSellerType, QStringLiteral("Private"));
    setSetting(Literals::SettingAutomationInterval, QStringLiteral("25"));
    setSetting(Literals::SettingAutomationDownloads, QStringLiteral("4"));
    // Outside the range the check accepts, yet shown unchanged below: loading does not run the
    // check, leaving the box does.
    setSetting(Literals::SettingListenPort, QStringLiteral("40001"));
    SettingsDialog& d = open(1);
    EXPECT_EQ(d.CurrentPage(), 1); // opened from the Saved tab
    EXPECT_EQ(d.pages->currentIndex(), 1);
    EXPECT_EQ(d.txt_UserName->text(), QStringLiteral("ann"));
    EXPECT_EQ(d.txt_Password->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(d.txt_Password->isReadOnly());
    EXPECT_EQ(d.txt_Email->text(), QStringLiteral("ann@example.org"));
    EXPECT_TRUE(d.opt_Private->isChecked());
    // The stored interval of 25 is expected to show as 0, on the slider and in its label alike.
    EXPECT_EQ(d.sld_minutes->value(), 0);
    EXPECT_EQ(d.lbl_minutes->text(), QStringLiteral("0 Minutes"));
    EXPECT_EQ(d.lbl_returns->text(), QStringLiteral("4 Returns"));
    // Nothing was stored for these two, so they show their defaults, the same values a refused
    // text is replaced with.
    EXPECT_EQ(d.txt_MaxTransfers->text(), QStringLiteral("5"));
    EXPECT_EQ(d.txt_MaxFileMB->text(), QStringLiteral("2"));
    EXPECT_EQ(d.txt_ListenPort->text(), QStringLiteral("40001"));
    EXPECT_EQ(d.txt_ChatTimeoutReply->toPlainText(),
              QStringLiteral("Sorry, I'm currently unavailable. Please try again later."));
    EXPECT_FALSE(d.txt_ProxyHost->isEnabled());
    // Filling the boxes while loading must not count as an edit by the user.
    EXPECT_FALSE(d.UserInfoChanged());
    EXPECT_FALSE(d.PortChanged());

    d.sld_minutes->setValue(75);
    EXPECT_EQ(d.sld_minutes->value(), 60);
    d.sld_minutes->setValue(76);
    EXPECT_EQ(d.lbl_minutes->text(), QStringLiteral("90 Minutes"));
    d.chk_Proxy->click();
    EXPECT_TRUE(d.txt_ProxyHost->isEnabled());
    // SelectTab counts tabs from 1, so 3 is page 2. The number given to open() is a page number
    // instead: open(3) below gives page 3, and open(2) falls back to page 0.
    d.SelectTab(3);
    EXPECT_EQ(d.CurrentPage(), 2);
    EXPECT_FALSE(Screenshot::save(d, QStringLiteral("settings-chat")).isEmpty());

    SettingsDialog& traffic = open(3);
    EXPECT_EQ(traffic.CurrentPage(), 3);
    EXPECT_FALSE(Screenshot::save(traffic, QStringLiteral("settings-traffic")).isEmpty());
    SettingsDialog& user = open(2);
    EXPECT_EQ(user.CurrentPage(), 0);
    EXPECT_FALSE(Screenshot::save(user, QStringLiteral("settings-user")).isEmpty());
}

TEST_F(SettingsDialogTest, LeavingABoxChecksIt)
{
    SettingsDialog& d = open(3);
    d.txt_ListenPort->setText(QStringLiteral("0"));
    {
        // Each block has its own recorder, so the count covers only the questions asked in that
        // step.
        Questions::ScriptedAnswers answers({});
        leave(d.txt_ListenPort, d.txt_MaxFileMB);
        ASSERT_EQ(answers.asked().size(), 1);
        EXPECT_EQ(answers.asked().first().text,
                  QStringLiteral("Please enter a numeric value between 12000 and 13000"));
    }
    // The refused text is cleared and the focus comes back, although leave() had moved it to the
    // next box. The port counts as changed from here on.
    EXPECT_TRUE(d.txt_ListenPort->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), d.txt_ListenPort);
    EXPECT_TRUE(d.PortChanged());
    {
        Questions::ScriptedAnswers answers({});
        leave(d.txt_ListenPort, d.txt_MaxFileMB); // empty is accepted
        EXPECT_TRUE(answers.asked().isEmpty());
    }

    // A pasted text that is not a whole number; letters cannot even be typed.
    d.txt_MaxTransfers->setText(QStringLiteral("2.5"));
    {
        Questions::ScriptedAnswers answers({});
        leave(d.txt_MaxTransfers, d.txt_MaxFileMB);
        EXPECT_EQ(answers.asked().size(), 1);
    }
    EXPECT_EQ(d.txt_MaxTransfers->text(), QStringLiteral("5"));
    d.txt_MaxTransfers->clear();
    d.txt_MaxTransfers->setFocus();
    // Typed letters are dropped one by one, leaving "12". The setText above goes past that filter,
    // as a paste does, which is why the check on leaving is needed too.
    QTest::keyClicks(d.txt_MaxTransfers, QStringLiteral("a1b2"));
    EXPECT_EQ(d.txt_MaxTransfers->text(), QStringLiteral("12"));

    // Enter in a chat reply explains Ctrl+Enter, which breaks the line.
    d.SelectTab(3);
    d.txt_ChatTimeoutReply->setPlainText(QStringLiteral("Busy"));
    d.txt_ChatTimeoutReply->setFocus();
    // The line break goes in at the cursor, so it has to stand after "Busy" for the text expected
    // below.
    d.txt_ChatTimeoutReply->moveCursor(QTextCursor::End);
    {
        Questions::ScriptedAnswers answers({});
        QTest::keyClick(d.txt_ChatTimeoutReply, Qt::Key_Return);
        ASSERT_EQ(answers.asked().size(), 1);
        EXPECT_EQ(answers.asked().first().text,
                  QStringLiteral("Press Ctrl + Enter to enter a new line here."));
    }
    QTest::keyClick(d.txt_ChatTimeoutReply, Qt::Key_Return, Qt::ControlModifier);
    // Just one line break: the plain Enter before it only asked its question and added nothing.
    EXPECT_EQ(d.txt_ChatTimeoutReply->toPlainText(), QStringLiteral("Busy\n"));
    // The limit of 200 characters holds for text set by code as well as for typing: 250 are cut to
    // 200.
    d.txt_ChatTimeoutReply->setPlainText(QString(250, QLatin1Char('x')));
    EXPECT_EQ(d.txt_ChatTimeoutReply->toPlainText().size(), 200);
}

TEST_F(SettingsDialogTest, SaveStoresEveryFieldAndQueuesTheProfileOnlyWhenItChanged)
{
    SettingsDialog& d = open();
    d.chk_AutoStart->setChecked(true);
    // Called directly, so no focus change or box check comes before the save.
    d.cmd_Save_Click();
    EXPECT_EQ(setting(Literals::SettingAutostart), QStringLiteral("1"));
    EXPECT_EQ(setting(Literals::SettingListenPort), QStringLiteral("12000"));
    EXPECT_EQ(setting(Literals::SettingSellerType), QStringLiteral("Commercial"));
    EXPECT_EQ(setting(Literals::SettingMaxTransfers), QStringLiteral("5"));
    EXPECT_EQ(queuedRequests(), 0); // the autostart box alone is no profile change
    // The plain name must not appear in the stored entry, and the password entry stays empty,
    // although SetUp gave the dialog both.
    EXPECT_FALSE(setting(Literals::SettingUserName).contains(QStringLiteral("ann")));
    EXPECT_TRUE(setting(Literals::SettingPassword).isEmpty());
    // The port box was not touched, so the earlier result of the port test still stands.
    EXPECT_TRUE(portTestPassed);

    // Only the chat window's on-top box changed: the profile is sent again all the same.
    SettingsDialog& chat = open();
    // The box starts out checked, so one click stores "0".
    chat.chk_ChatWindow->click();
    chat.sld_returns->setValue(3);
    chat.cmd_Save_Click();
    EXPECT_EQ(queuedRequests(), 1);
    EXPECT_EQ(setting(Literals::SettingChatOnTop), QStringLiteral("0"));
    EXPECT_EQ(setting(Literals::SettingAutomationDownloads), QStringLiteral("3"));

    // A profile box edited: stored as shown (the zip code in upper case) and sent.
    RequestQueue::ResetRequestQueue();
    SettingsDialog& zip = open();
    // Setting the text keeps the small letters; the box turns them into capitals when it is left,
    // before the save reads it.
    zip.txt_Zip->setText(QStringLiteral("k1a 0b1"));
    leave(zip.txt_Zip, zip.txt_Phone);
    EXPECT_EQ(zip.txt_Zip->text(), QStringLiteral("K1A 0B1"));
    zip.cmd_Save_Click();
    EXPECT_EQ(queuedRequests(), 1);
    EXPECT_EQ(setting(Literals::SettingZip), QStringLiteral("K1A 0B1"));
    // The last dialog loaded the "0" saved earlier and wrote it back, so a save keeps what the
    // user did not touch.
    EXPECT_EQ(setting(Literals::SettingChatOnTop), QStringLiteral("0"));

    // Cancel stores nothing.
    SettingsDialog& cancelled = open();
    cancelled.txt_Email->setText(QStringLiteral("changed@example.org"));
    cancelled.chk_AutoStart->setChecked(false);
    cancelled.cmd_Cancel_Click();
    EXPECT_TRUE(setting(Literals::SettingEmail).isEmpty());
    EXPECT_EQ(setting(Literals::SettingAutostart), QStringLiteral("1"));
}

TEST_F(SettingsDialogTest, ANewPortTakesTheProgramOfflineAndOnlineOnce)
{
    serverGlobals().WorkingOnline = true;
    // The port in use while online, kept apart from the stored setting; the two differ for a while
    // below.
    serverGlobals().ListenPortText = QStringLiteral("12000");
    // One running transfer is what makes going offline a question to the user.
    serverNeighbours().CountActiveTransfers = [] { return int16_t{1}; };

    // The user cancels going offline: still online, on the old port, asked once.
    SettingsDialog& d = open(3);
    d.txt_ListenPort->setText(QStringLiteral("12500"));
    leave(d.txt_ListenPort, d.txt_MaxFileMB);
    {
        Questions::ScriptedAnswers answers({Questions::Cancel}, Questions::Cancel);
        d.cmd_Save_Click();
        ASSERT_EQ(answers.asked().size(), 1);
        EXPECT_TRUE(answers.asked().first().text.contains(QStringLiteral("active transfers")));
    }
    EXPECT_TRUE(serverGlobals().WorkingOnline);
    EXPECT_EQ(serverGlobals().ListenPortText, QStringLiteral("12000"));
    EXPECT_EQ(listenerRestarts, 0);
    EXPECT_FALSE(portTestPassed); // the new port has to be tested again
    // Cancel only stops the change of connection. The new port is stored all the same, so the
    // setting says 12500 while the program stays on 12000.
    EXPECT_EQ(setting(Literals::SettingListenPort), QStringLiteral("12500"));

    // Tabbing through the box and agreeing: offline, then online with a new listener.
    SettingsDialog& again = open(3);
    // The box now loads 12500 and is left unedited. Saving must still ask and restart the
    // listener, since the program is still on the old port.
    leave(again.txt_ListenPort, again.txt_MaxFileMB);
    {
        Questions::ScriptedAnswers answers({Questions::Ok}, Questions::Ok);
        again.cmd_Save_Click();
        EXPECT_EQ(answers.asked().size(), 1);
    }
    EXPECT_TRUE(serverGlobals().WorkingOnline);
    EXPECT_EQ(listenerRestarts, 1);
}

TEST_F(SettingsDialogTest, SaveAndCancelStopWhenTheFocusedBoxRefuses)
{
    setSetting(Literals::SettingListenPort, QStringLiteral("12000"));
    struct Case
    {
        // The button's object name, used to find it for the click and to label failures. The
        // access key rows always press Alt+S, so they fit only cmd_Save.
        const char* press;
        bool accessKey; // else a quick click: press and release with nothing in between
    };
    const Case cases[] = {{"cmd_Save", true}, {"cmd_Save", false}, {"cmd_Cancel", false}};
    for (const Case& c : cases) {
        SettingsDialog& d = open(3);
        d.txt_ListenPort->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.txt_ListenPort->hasFocus(); }));
        // One below the lowest port, set while the box has the focus, so the check is still to
        // come when the button is pressed.
        d.txt_ListenPort->setText(QStringLiteral("11999"));
        Questions::ScriptedAnswers answers({});
        if (c.accessKey) {
            QTest::keyClick(d.txt_ListenPort, Qt::Key_S, Qt::AltModifier);
            QTest::qWait(300); // the button shows itself pressed for a moment, then clicks
        } else {
            QTest::mouseClick(d.findChild<QPushButton*>(c.press), Qt::LeftButton);
        }
        // One question, not two: the refusal on leaving the box must also stop the button's own
        // action. For Cancel too the dialog stays open, and the stored 12000 is kept.
        ASSERT_EQ(answers.asked().size(), 1) << c.press;
        EXPECT_EQ(answers.asked().first().text,
                  QStringLiteral("Please enter a numeric value between 12000 and 13000"));
        EXPECT_TRUE(d.isVisible()) << c.press;
        EXPECT_TRUE(d.txt_ListenPort->text().isEmpty());
        EXPECT_TRUE(d.txt_ListenPort->hasFocus());
        EXPECT_EQ(setting(Literals::SettingListenPort), QStringLiteral("12000")) << c.press;
    }

    // The emptied box is accepted: the access key saves it.
    QTest::keyClick(dialog->txt_ListenPort, Qt::Key_S, Qt::AltModifier);
    // The dialog is the one from the last round, its box emptied by the refusal. The button clicks
    // a moment after the key, so the closing is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }));
    // An empty port is stored as empty, in place of the 12000 from the start of the test.
    EXPECT_EQ(setting(Literals::SettingListenPort), QString());
}

} // namespace
