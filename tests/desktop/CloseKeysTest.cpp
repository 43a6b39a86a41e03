// Leaving a window from the keyboard: Escape and the window manager's close (Alt+F4, the
// close button it draws) cancel the Settings dialog as its "Cancel" does, checks first, and
// Escape ends the welcome window's sign-up and tour offer as Alt+F4 does.

#include "DesktopProbe.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/ScopedXdgHome.h"
#include "foundation/TextUtils.h"
#include "mainwindow/FlashMovie.h"
#include "mainwindow/TransferServices.h"
#include "mainwindow/WelcomeWindow.h"
#include "OwnerOnDesktop.h"
#include "platform/Questions.h"
#include "server/ServerGlobals.h"
#include "server/ServerNeighbours.h"
#include "shell/SettingsDialog.h"
#include "support/ScopedProgramFolder.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPointer>

using namespace DesktopProbe;

namespace {

// Reads the setting back from the store under the same key that SetUp saved it with, so a test
// sees what was really saved and not what the dialog shows.
QString stored(const char* scrambledKey)
{
    return Reg::GetTextSetting(TextUtils::PlainText(scrambledKey));
}

class SettingsCloseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(available()) << "not on the test desktop";
        resetServerGlobals();
        resetServerNeighbours();
        resetTransferServices();
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingListenPort),
                             QStringLiteral("12000"));
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingEmail),
                             QStringLiteral("ann@example.org"));
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test before its own delete, so a dialog can still be open here.
        // It goes before the state is reset and while `owner` still exists, since members are
        // destroyed only after TearDown. With no dialog open this deletes null, which does
        // nothing.
        delete OpenedSettingsDialog();
        resetTransferServices();
        resetServerNeighbours();
        resetServerGlobals();
    }

    // The dialog in front on `page` (1 User Information, 4 Traffic), `box` holding `text`
    // typed over what it held.
    QPointer<SettingsDialog> openAndType(int page, QLineEdit* SettingsDialog::*box,
                                         const QString& text)
    {
        // The opener takes another number than `page`: 4 becomes 3 and any other value becomes 0,
        // so a test of a further page needs its own case here.
        QPointer<SettingsDialog> dialog = OpenSettingsDialog(&owner, page == 4 ? 3 : 0);
        // ASSERT needs a function that returns void, so this helper can only note a failure and go
        // on; the callers check the returned pointer themselves.
        EXPECT_TRUE(waitUntil([&] { return isReadyForInput(dialog); }))
            << describe(dialog->winId()).toStdString();
        QLineEdit* edit = (*dialog).*box;
        // Real keys go to whichever widget has the focus, so the focus must have arrived before
        // the first key is sent.
        edit->setFocus();
        EXPECT_TRUE(waitUntil([&] { return focusWidget() == edit; }));
        // Selects the old text so that typing replaces it: 11999 typed over 12000 leaves 11999,
        // not both numbers in a row.
        pressKeys(QStringLiteral("Ctrl+a"));
        typeText(text);
        EXPECT_TRUE(waitUntil([&] { return edit->text() == text; })) << edit->text().toStdString();
        return dialog;
    }

    // Members are destroyed in reverse order, so the owner window goes first, while both folders
    // are still in place.
    ScopedXdgHome xdg;
    ScopedProgramFolder folder;
    Owner owner;
};

const char* const kWaysOut[] = {"Escape", "Alt+F4"};

} // namespace

TEST_F(SettingsCloseTest, EscapeAndTheWindowManagersCloseCancelWithoutSaving)
{
    for (const char* key : kWaysOut) {
        SCOPED_TRACE(key);
        QPointer<SettingsDialog> dialog =
            openAndType(1, &SettingsDialog::txt_Email, QStringLiteral("ann@example.org.uk"));
        ASSERT_TRUE(dialog);
        // The window manager draws a close button for it.
        EXPECT_TRUE(allowedActions(dialog->winId()).contains("_NET_WM_ACTION_CLOSE"));
        // The plus sign is dropped from the picture's name: "Alt+F4" gives
        // "settings-closed-by-AltF4".
        saveScreen(QStringLiteral("settings-closed-by-") + QString::fromLatin1(key).remove('+'));
        pressKeys(QString::fromLatin1(key));
        // Closing may hide the dialog or destroy it. The QPointer turns null in the second case,
        // so it is tested before it is used.
        EXPECT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        EXPECT_EQ(stored(Literals::SettingEmail), QStringLiteral("ann@example.org"));
        // Ends this round's dialog if it was only hidden, so that the next key starts with a new
        // one.
        delete dialog.data();
    }
}

TEST_F(SettingsCloseTest, ARefusedValueKeepsTheDialogAndTheFocus)
{
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    for (const char* key : kWaysOut) {
        SCOPED_TRACE(key);
        // The record of questions runs on through both rounds, so each round counts from where it
        // began.
        const qsizetype asked = answers.asked().size();
        QPointer<SettingsDialog> dialog =
            openAndType(4, &SettingsDialog::txt_ListenPort, QStringLiteral("11999"));
        ASSERT_TRUE(dialog);
        pressKeys(QString::fromLatin1(key));
        // The second key press below must not be sent until the first has been refused, hence
        // ASSERT: without the question the rest of the round would prove nothing.
        ASSERT_TRUE(waitUntil([&] { return answers.asked().size() == asked + 1; }));
        // Refusal shows in two ways, the focus back in the port box and the box emptied. Both are
        // awaited, because the next key press relies on the box being empty.
        EXPECT_TRUE(waitUntil([&] {
            return focusWidget() == dialog->txt_ListenPort &&
                   dialog->txt_ListenPort->text().isEmpty();
        }));
        EXPECT_TRUE(dialog->isVisible());

        // The emptied box is accepted: now the key cancels, and nothing was saved.
        pressKeys(QString::fromLatin1(key));
        EXPECT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
        // Still one question for the round: the second key press asked nothing more.
        EXPECT_EQ(answers.asked().size(), asked + 1);
        // Neither the refused 11999 nor the emptied box has replaced the stored port.
        EXPECT_EQ(stored(Literals::SettingListenPort), QStringLiteral("12000"));
        delete dialog.data();
    }
}

TEST(WelcomeEscape, EscapeEndsTheSignUpAndTheTourOfferAsAltF4Does)
{
    ASSERT_TRUE(available()) << "not on the test desktop";
    ScopedXdgHome xdg;
    ScopedProgramFolder folder;
    Owner owner;
    for (const int frame : {1, WelcomeWindow::kFrameTourOffer}) {
        SCOPED_TRACE(frame);
        // Each round builds its own window, so the shared welcome state is put back first and the
        // second frame does not start from what the first one left.
        resetWelcomeGlobals();
        WelcomeWindow window(&owner);
        window.StartSignUp();
        window.ShockwaveFlash1->GotoFrame(frame);
        // Set by hand so that finding it false at the end shows that Escape cleared it.
        welcomeGlobals().WelcomeRunning = true;
        window.show();
        window.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return isReadyForInput(&window); }))
            << describe(window.winId()).toStdString();
        // Which box holds the focus doesn't matter, only that it lies in this window, as Escape is
        // sent to the focused widget.
        ASSERT_TRUE(waitUntil([&] { return focusWidget() && focusWidget()->window() == &window; }));
        pressKeys(QStringLiteral("Escape"));
        EXPECT_TRUE(waitUntil([&] { return !window.isVisible() && window.closed(); }));
        EXPECT_FALSE(welcomeGlobals().WelcomeRunning);
    }
    resetWelcomeGlobals();
}
