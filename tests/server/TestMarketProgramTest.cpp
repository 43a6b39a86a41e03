// The client against the bazvin-test-market program, as a person trying the client or a
// later end-to-end test would run it.

#include "foundation/Credentials.h"
#include "foundation/Reg.h"
#include "platform/ProgramFolder.h"
#include "platform/Wait.h"
#include "server/Login.h"
#include "server/OnlineMode.h"
#include "server/ReferenceData.h"
#include "server/ReferenceFiles.h"
#include "server/StartupConfig.h"
#include "server/WebLiterals.h"
#include "ServerTestSupport.h"
#include "support/MarketProgram.h"
#include "support/ScopedProgramFolder.h"
#include "support/TestFiles.h"
#include "support/WebServerAddress.h"

#include <QFile>
#include <QProcess>

#ifdef BAZVIN_TEST_MARKET

namespace {

class TestMarketProgram : public ServerLinkTest
{
protected:
    void SetUp() override
    {
        ServerLinkTest::SetUp();
        const MarketProgram::Ports ports = MarketProgram::startWithPorts(
            market, QStringLiteral(BAZVIN_TEST_MARKET), {QStringLiteral("ann:secret1")});
        ASSERT_NE(ports.market, 0);
        marketPort = ports.market;
        webPort = ports.web;
        MarketProgram::useMarket(marketPort);
        MarketProgram::signIn(QStringLiteral("ann"), QStringLiteral("secret1"));
    }
    void TearDown() override
    {
        ResetServerLink();
        MarketProgram::stop(market);
        WebServerAddress::forget();
        ServerLinkTest::TearDown();
    }

    // Searches the marketplace for one seller's listings; the titles found.
    static QStringList searchSeller(const QString& seller)
    {
        serverNeighbours().ClearSearchResults();
        SearchCriteria criteria;
        criteria.UserName = seller;
        RequestQueue::QueueSearch(criteria);
        EXPECT_TRUE(MarketProgram::runQueue());
        QStringList titles;
        for (const OwnListing& hit : serverNeighbours().Shown.Rows)
            titles << hit.Title;
        return titles;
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
    WebServerAddress::use(webPort);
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
    WebServerAddress::use(webPort);
    MarketProgram::stop(market);
    // No file, no backup: the missing file is fetched, the fetch fails and offers Retry and
    // Cancel, Cancel says the program works offline, and the loader then asks what to do
    // without the file.
    Questions::ScriptedAnswers answers(
        {2, Questions::Ok, Questions::Cancel, Questions::Cancel, Questions::Cancel});
    EXPECT_TRUE(LoadReferenceData());
    ASSERT_GE(answers.asked().size(), 3);
    EXPECT_EQ(answers.asked()[0].buttons, QStringList({"Retry", "Cancel"}));
    EXPECT_EQ(answers.asked()[1].text, "You are working offline.  You will not be able to place "
                                       "or view listings on the server.");
    EXPECT_EQ(answers.asked()[2].text, "Cannot use existing reference file for this session. ");
    EXPECT_EQ(referenceTables().ServerCategories.size(), 1);
}

TEST_F(TestMarketProgram, TradesOnlineThenWithdrawsGoingOffline)
{
    auto& g = serverGlobals();
    auto& n = serverNeighbours();
    g.OwnAddress = QStringLiteral("127.0.0.1"); // as the local marketplace reports it
    g.ListenPortText = QStringLiteral("12345");
    QList<OwnListing> listings;
    for (const char* title : {"Bike", "Lamp"}) {
        OwnListing listing;
        listing.Title = QString::fromLatin1(title);
        listing.Description = QStringLiteral("Like new");
        listing.Price = 75.5;
        listing.Category1 = QStringLiteral("Sports");
        listing.City = QStringLiteral("Toronto");
        listing.SellerType = QStringLiteral("Private");
        listing.Date = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
        listing.Active = true;
        listings << listing;
    }
    setOwnListings(listings);
    setActiveAdCount(2);
    n.SetPortTestPassed(true);

    // Going online announces the active ads.
    ToggleOnline();
    ASSERT_TRUE(g.WorkingOnline);
    EXPECT_EQ(StatusPanelText(1), QStringLiteral("Working Online."));
    EXPECT_EQ(n.OnlinePanelTip, QStringLiteral("Working Online"));
    EXPECT_EQ(n.GoOfflineCaption, QStringLiteral("Go Offline"));
    ASSERT_TRUE(MarketProgram::runQueue());
    EXPECT_EQ(searchSeller(QStringLiteral("ann")), (QStringList{"Bike", "Lamp"}));
    ASSERT_EQ(n.Shown.Contacts.size(), 2);
    EXPECT_EQ(n.Shown.Contacts[0].RemotePort, QStringLiteral("12345"));
    EXPECT_EQ(n.Shown.Rows[0].City, QStringLiteral("TORONTO"));

    // One listing removed, the user updated.
    RequestQueue::QueueRemoveListing(QStringLiteral("Bike"));
    RequestQueue::QueueUpdateUser();
    ASSERT_TRUE(MarketProgram::runQueue());
    EXPECT_EQ(searchSeller(QStringLiteral("ann")), QStringList{"Lamp"});

    // Going offline asks about the ads and autostart, then withdraws every listing.
    Questions::ScriptedAnswers answers({1, 2});
    ToggleOnline();
    ASSERT_EQ(answers.asked().size(), 2);
    EXPECT_EQ(answers.asked()[0].text, QStringLiteral("NOTE: Your ads will no longer be visible."));
    EXPECT_TRUE(answers.asked()[1].text.startsWith(QStringLiteral("In order for your ad(s)")));
    EXPECT_FALSE(g.WorkingOnline);
    EXPECT_FALSE(ServerSocketConnected());
    EXPECT_EQ(StatusPanelText(1), QStringLiteral("Working Offline."));
    EXPECT_EQ(n.OnlinePanelTip, QStringLiteral("Working Offline"));
    EXPECT_EQ(n.GoOfflineCaption, QStringLiteral("Go Online"));

    setActiveAdCount(0); // back online without announcing anything: the ads are gone
    ToggleOnline();
    ASSERT_TRUE(g.WorkingOnline);
    EXPECT_TRUE(searchSeller(QStringLiteral("ann")).isEmpty());
    EXPECT_EQ(n.Shown.Message, QStringLiteral("No matching listings found."));
}

#endif
