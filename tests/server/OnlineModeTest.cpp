/*
 * Runs the questions asked before going offline, the online toggle, the closing of the server
 * socket and the loading of the account, with message boxes answered from a script. The fixture
 * starts online with one active ad and a passed port test, and each test then changes a condition.
 * ConfirmGoOffline returns true when the user cancels, so true means staying online. The checks
 * read the questions asked and the shared server globals afterwards.
 */
#include "server/OnlineMode.h"

#include "foundation/Credentials.h"
#include "foundation/CustomMsgBox.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "platform/SettingsBackend.h"
#include "server/Login.h"
#include "server/ServerSettings.h"
#include "ServerTestSupport.h"

#include <QDir>
#include <QFile>

namespace {

class ConfirmGoingOffline : public ServerLinkTest
{
protected:
    // The base SetUp runs first, so these values are laid over the state it prepares. Together
    // they bring up the note about the ads; a failed port test is enough to drop it.
    void SetUp() override
    {
        ServerLinkTest::SetUp();
        serverGlobals().WorkingOnline = true;
        setActiveAdCount(1);
        serverNeighbours().SetPortTestPassed(true);
    }
    // Cuts each question to its first 20 characters, so the constants below must be exactly that
    // long to match.
    static QStringList texts(const QList<Questions::Asked>& asked)
    {
        QStringList list;
        for (const auto& a : asked)
            list << a.text.left(20);
        return list;
    }
    // The autostart setting, and whether the autostart entry exists.
    bool autostart() const
    {
        const bool setting =
            Reg::GetBoolSetting(TextUtils::PlainText(Literals::SettingAutostart), false);
        const bool entry =
            QFile::exists(xdg.configPath() + QStringLiteral("/autostart/bazvin.desktop"));
        // The setting and the desktop entry must agree, so a caller that checks the returned
        // setting has checked both.
        EXPECT_EQ(setting, entry);
        return setting;
    }
};

const QString kNote = QStringLiteral("NOTE: Your ads will ");
const QString kAutostart = QStringLiteral("In order for your ad");
const QString kTransfers = QStringLiteral("You currently have a");

} // namespace

TEST_F(ConfirmGoingOffline, AsksAboutTheAdsThenAutostart)
{
    {
        Questions::ScriptedAnswers answers({2}); // Cancel at the note
        EXPECT_TRUE(ConfirmGoOffline());
        EXPECT_EQ(texts(answers.asked()), QStringList{kNote});
    }
    {
        Questions::ScriptedAnswers answers({1, 1}); // OK, then "Okay"
        EXPECT_FALSE(ConfirmGoOffline());
        EXPECT_EQ(texts(answers.asked()), (QStringList{kNote, kAutostart}));
        // The button list counts from 0 but the scripted answers count from 1: index 1 here is
        // answer 2 in the next block.
        EXPECT_EQ(answers.asked()[1].buttons.value(1), QStringLiteral("Don't Autostart"));
        // Said for this desktop, and naming the button as it reads.
        EXPECT_TRUE(
            answers.asked()[1].text.contains(QStringLiteral("when you log in to your desktop")));
        EXPECT_FALSE(answers.asked()[1].text.contains(QStringLiteral("Windows")));
        EXPECT_TRUE(answers.asked()[1].text.contains(QStringLiteral("select 'Don't Autostart'")));
        EXPECT_TRUE(autostart());
    }
    {
        // The block before left autostart on, so false below shows that this answer takes both the
        // setting and the entry away again.
        Questions::ScriptedAnswers answers({1, 2}); // "Don't Autostart" never cancels
        EXPECT_FALSE(ConfirmGoOffline());
        EXPECT_FALSE(autostart());
    }
}

TEST_F(ConfirmGoingOffline, TheAutostartOfferCanBeTurnedOff)
{
    // With the offer switched off, OK at the note settles the matter, and a single scripted answer
    // is enough.
    StoreDontShowFlag(ServerSettings::AutostartOfferKey(), true);
    Questions::ScriptedAnswers answers({1});
    EXPECT_FALSE(ConfirmGoOffline());
    EXPECT_EQ(texts(answers.asked()), QStringList{kNote});
}

TEST_F(ConfirmGoingOffline, AdsNobodyCouldReachNeedNoNote)
{
    serverNeighbours().SetPortTestPassed(false);
    serverNeighbours().CountActiveTransfers = [] { return int16_t{2}; };
    {
        Questions::ScriptedAnswers answers({Questions::Cancel});
        EXPECT_TRUE(ConfirmGoOffline());
        EXPECT_EQ(texts(answers.asked()), QStringList{kTransfers});
    }
    Questions::ScriptedAnswers answers({Questions::Ok});
    EXPECT_FALSE(ConfirmGoOffline());
}

TEST_F(ConfirmGoingOffline, ToggleOnlineKeepsTheModeWhenCancelled)
{
    // Cancelling leaves WorkingOnline set, yet HttpCancelled must still read true afterwards.
    Questions::ScriptedAnswers answers({2});
    ToggleOnline();
    EXPECT_TRUE(serverGlobals().WorkingOnline);
    EXPECT_TRUE(serverGlobals().HttpCancelled);
}

TEST_F(ConfirmGoingOffline, ClosingTheSocketWhileNotConnected)
{
    serverNeighbours().SetChatSessionActive(true);
    // The chat session must end while the server state stays as it was. The script is empty
    // because no question may come up.
    serverGlobals().ServerState = StateReady;
    Questions::ScriptedAnswers answers({});
    CloseServerSocket();
    EXPECT_FALSE(serverNeighbours().ChatSessionActive());
    EXPECT_EQ(serverGlobals().ServerState, StateReady);
    EXPECT_TRUE(answers.asked().isEmpty());
}

// A settings file that cannot be read (here a folder in its place) costs nothing of the
// account already loaded: going online must not take the user back through sign-up.
using LoadingCredentials = ServerLinkTest;

TEST_F(LoadingCredentials, AnUnreadableSettingsFileKeepsTheLoadedAccount)
{
    Reg::SaveCredentials(QStringLiteral("ann"), QStringLiteral("secret1"), QStringLiteral("a@b.c"));
    LoadCredentials();
    const QString file = SettingsBackend::filePath(TextUtils::PlainText(Literals::SettingsAppName));
    // ASSERT rather than EXPECT: if the file stayed in place, the second load would simply read it
    // and prove nothing.
    ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".away")));
    ASSERT_TRUE(QDir().mkpath(file));

    LoadCredentials();
    EXPECT_EQ(serverGlobals().OwnUserName, QStringLiteral("ann"));
    EXPECT_EQ(serverGlobals().OwnPassword, QStringLiteral("secret1"));

    // Values that are simply not stored read as empty: nobody has signed up.
    ASSERT_TRUE(QDir(file).removeRecursively());
    // Storing only the e-mail address gives a readable file without name or password. That clears
    // the loaded account, whereas the failed read above kept it.
    Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingEmail), QStringLiteral("a@b.c"));
    LoadCredentials();
    EXPECT_TRUE(serverGlobals().OwnUserName.isEmpty());
    EXPECT_TRUE(serverGlobals().OwnPassword.isEmpty());
}
