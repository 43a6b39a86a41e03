// The client's start against the web side of a local marketplace: configuration, own
// address, server address, reference files fetched, backed up and loaded.

#include "foundation/Reg.h"
#include "platform/ProgramFolder.h"
#include "platform/Questions.h"
#include "ScopedSettingsFolder.h"
#include "server/ReferenceData.h"
#include "server/ReferenceFiles.h"
#include "server/ServerGlobals.h"
#include "server/StartupConfig.h"
#include "server/WebLiterals.h"
#include "support/FakeWebServer.h"
#include "support/ScopedProgramFolder.h"
#include "support/WebServerAddress.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

class LocalMarketplaceWeb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetServerGlobals();
        resetReferenceTables();
        // An empty date stands for a program that has never downloaded its reference files.
        Reg::SaveReferenceDate(QString());
        ASSERT_TRUE(web.start());
        web.serveMarketplace("127.0.0.1", 4242);
        // Points the client's web addresses at the fake server. It has to follow start(), which
        // settles the port.
        WebServerAddress::use(web.port());
    }
    // Takes the redirection back, or later tests would look for a web server that is gone.
    void TearDown() override { WebServerAddress::forget(); }

    ScopedSettingsFolder settings;
    ScopedProgramFolder folder;
    FakeWebServer web;
};

} // namespace

TEST_F(LocalMarketplaceWeb, FirstAndSecondStart)
{
    // No answers are prepared because no question is expected; the last line of the test checks
    // that none was asked.
    Questions::ScriptedAnswers answers({});
    FetchStartupConfig();
    const ServerGlobals& g = serverGlobals();
    EXPECT_EQ(g.ServerHost, "127.0.0.1");
    EXPECT_EQ(g.ServerPort, 4242);
    EXPECT_EQ(g.OwnAddress, "127.0.0.1");
    EXPECT_EQ(g.LocalAddress, "127.0.0.1");
    EXPECT_FALSE(g.UseWebSelfTest);
    EXPECT_EQ(g.IdleIntervalCap, 59);
    EXPECT_EQ(g.BannerServer, "127.0.0.1");
    EXPECT_EQ(g.BannerPath, WebLiterals::builtInBannerFolder());
    EXPECT_TRUE(g.ReferenceUpdateNeeded) << "no download date stored yet";
    QFile ini(ProgramFolder::file("temp.txt"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().startsWith("[CLIENT]\r\nip="));

    // As an update is needed, this downloads the files, fills the tables and stores today's date,
    // which makes the second start below find them current.
    EXPECT_TRUE(LoadReferenceData());
    EXPECT_EQ(referenceTables().ServerCategories.size(), 10);
    EXPECT_EQ(referenceTables().Regions.size(), 6);
    EXPECT_EQ(referenceTables().Countries.size(), 3);
    EXPECT_EQ(Reg::GetReferenceDate(), ReferenceDateText(QDate::currentDate()));

    // The next start finds the files current and fetches nothing but the configuration.
    web.clearRequests();
    // With the tables emptied, the count of countries at the end can only come from the files kept
    // on disk.
    resetReferenceTables();
    FetchStartupConfig();
    EXPECT_FALSE(serverGlobals().ReferenceUpdateNeeded);
    EXPECT_TRUE(LoadReferenceData());
    // The single request is the one for the configuration.
    EXPECT_EQ(web.requests().size(), 1);
    EXPECT_EQ(referenceTables().Countries.size(), 3);
    EXPECT_TRUE(answers.asked().isEmpty());
}

TEST_F(LocalMarketplaceWeb, NoWebServerChangesNothingButTheAddress)
{
    web.stop();
    ServerGlobals& g = serverGlobals();
    // Fills in known values first, so that the checks below can tell kept settings from ones that
    // were never set.
    WriteBuiltInStartupValues();
    g.OwnAddress = "10.0.0.2";
    Questions::ScriptedAnswers answers({});
    FetchStartupConfig();
    // The built-in marketplace server and banners stay usable.
    EXPECT_EQ(g.ServerHost, WebLiterals::builtInServerHost());
    EXPECT_EQ(QString::number(g.ServerPort), WebLiterals::builtInServerPort());
    EXPECT_EQ(g.BannerServer, "127.0.0.1");
    EXPECT_EQ(g.BannerPath, WebLiterals::builtInBannerFolder());
    EXPECT_EQ(g.IdleIntervalCap, 59);
    EXPECT_EQ(g.OwnAddress, "0.0.0.0");
    EXPECT_FALSE(g.ReferenceUpdateNeeded);
    EXPECT_TRUE(answers.asked().isEmpty());
}

TEST_F(LocalMarketplaceWeb, FallbackServerAnswersWhenTheFirstFails)
{
    // The final 1 limits the failure to one request: the first try gets "not found" and the
    // second, for the fallback, is answered normally. Both arrive at the same fake server, hence
    // two requests.
    web.setBehaviour(FakeWebServer::Behaviour::NotFound,
                     (WebLiterals::configFolder() + WebLiterals::configFile()).toLatin1(), 1);
    FetchStartupConfig();
    EXPECT_EQ(serverGlobals().ServerPort, 4242);
    EXPECT_EQ(web.requests().size(), 2);
}
