// The client against the bazvin-test-market program, as a person trying the client or a
// later end-to-end test would run it.

#include "foundation/Credentials.h"
#include "foundation/Reg.h"
#include "platform/ProgramFolder.h"
#include "platform/Wait.h"
#include "server/Login.h"
#include "server/ReferenceData.h"
#include "server/ReferenceFiles.h"
#include "server/StartupConfig.h"
#include "server/WebLiterals.h"
#include "ServerTestSupport.h"
#include "support/ScopedProgramFolder.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#ifdef BAZVIN_TEST_MARKET

namespace {

class TestMarketProgram : public ServerLinkTest
{
protected:
    void SetUp() override
    {
        ServerLinkTest::SetUp();
        market.start(QStringLiteral(BAZVIN_TEST_MARKET),
                     {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--user"),
                      QStringLiteral("ann:secret1")});
        ASSERT_TRUE(market.waitForStarted(10000));
        QByteArray output;
        const QRegularExpression ports(QStringLiteral("market port (\\d+)\nweb port (\\d+)"));
        QRegularExpressionMatch match;
        ASSERT_TRUE(Wait::pumpUntil(
            [&] {
                market.waitForReadyRead(50);
                output += market.readAllStandardOutput();
                match = ports.match(QString::fromLatin1(output));
                return match.hasMatch();
            },
            QDeadlineTimer(10000)));
        marketPort = match.captured(1).toUShort();
        webPort = match.captured(2).toUShort();
        auto& g = serverGlobals();
        g.ServerHost = QStringLiteral("127.0.0.1");
        g.ServerPort = marketPort;
        Reg::SaveCredentials(QStringLiteral("ann"), QStringLiteral("secret1"),
                             QStringLiteral("ann@example.org"));
        LoadCredentials();
    }
    void TearDown() override
    {
        ResetServerLink();
        market.kill();
        market.waitForFinished(5000);
        qunsetenv("BAZVIN_WEB_HOST");
        qunsetenv("BAZVIN_WEB_PORT");
        ServerLinkTest::TearDown();
    }

    ScopedProgramFolder folder;
    QProcess market;
    quint16 marketPort = 0;
    quint16 webPort = 0;
};

} // namespace

TEST_F(TestMarketProgram, LogsInAndRegisters)
{
    serverGlobals().WorkingOnline = true;
    LoginToServer();
    EXPECT_TRUE(serverGlobals().LoggedIn);
    DisconnectFromServer();
    serverGlobals().WorkingOnline = false;

    protocol::UserProfile profile;
    profile.Slot[0] = QStringLiteral("newcomer");
    profile.Slot[1] = QStringLiteral("pass1");
    profile.Slot[2] = QStringLiteral("new@example.org");
    EXPECT_EQ(RegisterUser(profile), RegisterAccepted);
    EXPECT_EQ(RegisterUser(profile), RegisterNameTaken);
}

TEST_F(TestMarketProgram, StartsFromItsWebSide)
{
    // Only the web side is known, as at a real start; the rest is learned from it.
    qputenv("BAZVIN_WEB_HOST", "127.0.0.1");
    qputenv("BAZVIN_WEB_PORT", QByteArray::number(webPort));
    auto& g = serverGlobals();
    g.ServerHost = QStringLiteral("built-in");
    g.ServerPort = 1;
    Reg::SaveReferenceDate(QString());
    Questions::ScriptedAnswers answers({});

    FetchStartupConfig();
    EXPECT_EQ(g.ServerHost, "127.0.0.1");
    EXPECT_EQ(g.ServerPort, marketPort);
    EXPECT_EQ(g.OwnAddress, "127.0.0.1");
    EXPECT_TRUE(g.ReferenceUpdateNeeded);
    EXPECT_TRUE(LoadReferenceData());
    EXPECT_GT(referenceTables().ServerCategories.size(), 1);
    EXPECT_GT(referenceTables().Regions.size(), 1);
    EXPECT_GT(referenceTables().Countries.size(), 1);
    EXPECT_FALSE(Reg::GetReferenceDate().isEmpty());
    EXPECT_TRUE(answers.asked().isEmpty());

    // Fetched again, each file keeps its previous copy as the backup.
    const QString countries = WebLiterals::countriesFile();
    g.ReferenceUpdateNeeded = true;
    EXPECT_TRUE(LoadReferenceData());
    EXPECT_EQ(TestFiles::read(ProgramFolder::file("old" + countries)),
              TestFiles::read(ProgramFolder::file(countries)));

    // The server the configuration named takes the login.
    g.WorkingOnline = true;
    LoginToServer();
    EXPECT_TRUE(g.LoggedIn);
    DisconnectFromServer();
    g.WorkingOnline = false;
}

TEST_F(TestMarketProgram, AsksWhenTheWebSideIsGone)
{
    qputenv("BAZVIN_WEB_HOST", "127.0.0.1");
    qputenv("BAZVIN_WEB_PORT", QByteArray::number(webPort));
    market.kill();
    market.waitForFinished(5000);
    // No file, no backup: the loader asks, Retry fetches, the fetch fails and offers Retry
    // and Cancel, and Cancel says the program works offline.
    Questions::ScriptedAnswers answers(
        {Questions::Retry, 2, Questions::Ok, Questions::Cancel, Questions::Cancel});
    EXPECT_TRUE(LoadReferenceData());
    ASSERT_GE(answers.asked().size(), 3);
    EXPECT_EQ(answers.asked()[0].text, "Cannot use existing reference file for this session. ");
    EXPECT_EQ(answers.asked()[1].buttons, QStringList({"Retry", "Cancel"}));
    EXPECT_EQ(answers.asked()[2].text, "You are working offline.  You will not be able to place "
                                       "or view listings on the server.");
    EXPECT_EQ(referenceTables().ServerCategories.size(), 1);
}

#endif
