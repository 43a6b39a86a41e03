// The client against the bazvin-test-market program, as a person trying the client or a
// later end-to-end test would run it.

#include "foundation/Credentials.h"
#include "platform/Wait.h"
#include "server/Login.h"
#include "ServerTestSupport.h"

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
        const QRegularExpression portLine(QStringLiteral("market port (\\d+)"));
        ASSERT_TRUE(Wait::pumpUntil(
            [&] {
                market.waitForReadyRead(50);
                output += market.readAllStandardOutput();
                return portLine.match(QString::fromLatin1(output)).hasMatch();
            },
            QDeadlineTimer(10000)));
        auto& g = serverGlobals();
        g.ServerHost = QStringLiteral("127.0.0.1");
        g.ServerPort = portLine.match(QString::fromLatin1(output)).captured(1).toUShort();
        Reg::SaveCredentials(QStringLiteral("ann"), QStringLiteral("secret1"),
                             QStringLiteral("ann@example.org"));
        LoadCredentials();
    }
    void TearDown() override
    {
        ResetServerLink();
        market.kill();
        market.waitForFinished(5000);
        ServerLinkTest::TearDown();
    }

    QProcess market;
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

#endif
