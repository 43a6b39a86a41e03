// The program as a user meets it: started against the local marketplace, it logs in and goes
// online; a second start hands a search link over; SIGTERM takes it offline and ends it with
// its files complete; a client of another session takes over the folder a killed one held.

#include "foundation/Credentials.h"
#include "PrivateBus.h"
#include "server/protocol.h"
#include "server/ScopedSettingsFolder.h"
#include "support/FakeMarketServer.h"
#include "support/FakeWebServer.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool received(const FakeMarketServer& market, int code, const QByteArray& field = {})
{
    for (const FakeMarketServer::Message& message : market.received())
        if (message.code == code && (field.isEmpty() || message.fields.contains(field)))
            return true;
    return false;
}

// Kills a program still running when the test ends.
struct StopAtEnd
{
    QProcess& process;
    ~StopAtEnd()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
};

// The program with an account on a local marketplace and web side, a program folder and a
// data folder of its own, and the test's settings.
class Program : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(market.start());
        ASSERT_TRUE(web.start());
        web.serveMarketplace("127.0.0.1", market.port());
        market.addUser("buyer", "secret12");
        Reg::SaveCredentials("buyer", "secret12", "b@example.org");
    }

    // Starts the program on the session bus `bus`.
    bool start(QProcess& process, const QString& bus, const QStringList& arguments = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus);
        env.insert("BAZVIN_HOME", home.path());
        env.insert("XDG_DATA_HOME", data.path());
        env.insert("XDG_CONFIG_HOME", qEnvironmentVariable("XDG_CONFIG_HOME"));
        env.insert("BAZVIN_WEB_HOST", "127.0.0.1");
        env.insert("BAZVIN_WEB_PORT", QString::number(web.port()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(BAZVIN_PROGRAM), arguments);
        return process.waitForStarted(30000);
    }

    // SIGTERM, as at the end of a session: the program must end as usual.
    static void endsOnSigterm(QProcess& process)
    {
        process.terminate();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }

    ScopedSettingsFolder settings;
    QTemporaryDir home;
    QTemporaryDir data;
    FakeMarketServer market;
    FakeWebServer web;
};

} // namespace

TEST_F(Program, LogsInTakesAHandedOverSearchAndGoesOfflineOnSigterm)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QProcess first;
    ASSERT_TRUE(start(first, bus.address()));
    StopAtEnd stop{first};
    // Its start has fetched the reference files (the second start may come before its hook
    // is in place: the pending search then runs at the end of the first activation).
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFile::exists(home.filePath("categories.dat")); }, 60000));

    QProcess second;
    ASSERT_TRUE(start(second, bus.address(), {"bazvin:Search?user=seller%0D%0A"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(second.exitCode(), 0);
    // The running instance runs the search with the link's user, its line breaks dropped.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return received(market, protocol::MsgSearch, "seller"); }, 60000));
    EXPECT_FALSE(QFile::exists(home.filePath("srchtemp.txt")));

    endsOnSigterm(first);
    EXPECT_FALSE(QFile::exists(home.filePath("temp.txt")));
    EXPECT_TRUE(QFile::exists(home.filePath("listings.dat")));
}

// Two logins of one user: clients in two D-Bus sessions on one program folder. A client that
// was killed leaves its lock file and what its saves had under way; the next client, from
// another session, takes the folder over and clears only its own leftovers away.
TEST_F(Program, TakesOverTheFolderOfAKilledClientOfAnotherSession)
{
    PrivateBus firstSession;
    PrivateBus secondSession;
    ASSERT_FALSE(firstSession.address().isEmpty());
    ASSERT_FALSE(secondSession.address().isEmpty());
    const QString lockFile = home.filePath(".bazvin.lock");
    auto lockNames = [&](const QProcess& process) {
        QFile file(lockFile);
        return file.open(QIODevice::ReadOnly) &&
               file.readAll().endsWith('\n' + QByteArray::number(process.processId()) + '\n');
    };

    QProcess first;
    ASSERT_TRUE(start(first, firstSession.address()));
    StopAtEnd stopFirst{first};
    ASSERT_TRUE(QTest::qWaitFor([&] { return lockNames(first); }, 60000));
    first.kill();
    first.waitForFinished();

    const QString settingsFolder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Bazvin";
    const QStringList leftovers = {home.filePath(".bazvin-1x2y3z.tmp"),
                                   home.filePath("common/.bazvin-9q.tmp"),
                                   settingsFolder + "/.bazvin-k7.tmp"};
    const QStringList usersOwn = {home.filePath(".bazvin-notes.txt"),
                                  home.filePath("download/seller/.bazvin-1x2y3z.tmp")};
    for (const QString& path : leftovers + usersOwn) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }

    auto bannerRequests = [this] {
        int count = 0;
        for (const QByteArray& request : web.requests())
            count += request.contains("/banners/") ? 1 : 0;
        return count;
    };
    const int bannersBefore = bannerRequests();
    QProcess second;
    ASSERT_TRUE(start(second, secondSession.address()));
    StopAtEnd stop{second};
    ASSERT_TRUE(QTest::qWaitFor([&] { return lockNames(second); }, 60000));
    for (const QString& path : leftovers)
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(path); }, 10000))
            << path.toStdString();
    for (const QString& path : usersOwn)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // Its start runs to its end (where it asks for the banners) and it ends as usual.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bannerRequests() > bannersBefore; }, 60000));
    EXPECT_EQ(second.state(), QProcess::Running);
    endsOnSigterm(second);
}
