// Going online against the bazvin-test-market program with the own listings as the store
// loads them from disk: exactly the active listings are announced, with their categories.

#include "ads/OwnAdsInstall.h"
#include "AdsTestSupport.h"
#include "platform/ProgramFolder.h"
#include "server/Login.h"
#include "server/OnlineMode.h"
#include "server/RequestQueue.h"
#include "server/SearchCriteria.h"
#include "server/ServerGlobals.h"
#include "server/ServerLink.h"
#include "server/ServerNeighbours.h"
#include "support/MarketProgram.h"

#include <QProcess>

#ifdef BAZVIN_TEST_MARKET

namespace {

// Gives each test its own market process with a single account, and a client signed in to it as a
// seller.
class GoingOnline : public AdsTest
{
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        // Runs before the services are installed, because resetting the neighbours afterwards
        // would undo what the installation connects.
        resetServerSide();
        InstallOwnAdsServices();
        const quint16 port = MarketProgram::start(market, QStringLiteral(BAZVIN_TEST_MARKET),
                                                  {QStringLiteral("ann:secret1")});
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_NE(port, 0);
        MarketProgram::useMarket(port);
        MarketProgram::signIn(QStringLiteral("ann"), QStringLiteral("secret1"));
        MarketProgram::actAsReachableSeller();
    }
    void TearDown() override
    {
        // The client side lets go of its link and queue while the market process is still running.
        resetServerSide();
        MarketProgram::stop(market);
        AdsTest::TearDown();
    }

    static void resetServerSide()
    {
        ResetServerLink();
        RequestQueue::ResetRequestQueue();
        resetServerGlobals();
        resetServerNeighbours();
    }

    // Runs one search by user name and returns the rows it showed. The old results are cleared
    // first, so rows from an earlier search can't be mistaken for hits. The check is an EXPECT
    // because an ASSERT can't be used in a function that returns a value.
    static QList<OwnListing> searchSeller(const QString& seller)
    {
        serverNeighbours().ClearSearchResults();
        SearchCriteria criteria;
        criteria.UserName = seller;
        RequestQueue::QueueSearch(criteria);
        EXPECT_TRUE(MarketProgram::runQueue());
        return serverNeighbours().Shown.Rows;
    }

    QProcess market;
};

} // namespace

TEST_F(GoingOnline, AnnouncesExactlyTheActiveListingsWithTheirCategories)
{
    // "Desk" gets a folder but no record, and "Sofa" below gets a record but no folder.
    makeAdFolders({"Bike", "Lamp", "Chair", "Desk"});
    TestFiles::write(
        ProgramFolder::file("listings.dat"),
        "\"Vehicles\",\"*Tandem\",\"\",\"Toronto\",\"Canada\",#2024-03-05#,\"Two seats\","
        "#TRUE#,250,\"Private\",\"ON\",\"Bike\",#TRUE#,\"each\"\r\n"
        "\"Home\",\"\",\"\",\"Toronto\",\"Canada\",#2024-03-05#,\"Brass\",#FALSE#,20,"
        "\"Private\",\"ON\",\"Lamp\",#FALSE#,\"each\"\r\n"
        "\"*Antiques\",\"*Seating\",\"*Oak\",\"Toronto\",\"Canada\",#2024-03-06 10:30:00#,"
        "\"Oak, 1920s\",#FALSE#,1234.5,\"Commercial\",\"ON\",\"Chair\",#TRUE#,\"pair\"\r\n"
        "\"Home\",\"\",\"\",\"\",\"\",#2024-03-05#,\"Gone\",#FALSE#,5,\"Private\",\"\","
        "\"Sofa\",#TRUE#,\"\"\r\n");
    LoadOwnListings();
    // "Sofa" is dropped for want of a folder, and "Desk" is taken in after the records that were
    // read.
    ASSERT_EQ(titles(), (QStringList{"Bike", "Lamp", "Chair", "Desk"}));
    // The flag after the title is the active one: it is TRUE for "Bike" and "Chair" and FALSE for
    // "Lamp". "Desk" came in from its folder alone and is inactive, and the dropped "Sofa" doesn't
    // count although its record says TRUE.
    ASSERT_EQ(serverNeighbours().ActiveAdCount(), 2);

    ToggleOnline();
    ASSERT_TRUE(serverGlobals().WorkingOnline);
    // The queue has to finish before the search is made, so that the search meets what going
    // online sent.
    ASSERT_TRUE(MarketProgram::runQueue());

    const QList<OwnListing> hits = searchSeller(QStringLiteral("ann"));
    QStringList found;
    for (const OwnListing& hit : hits)
        found << hit.Title;
    ASSERT_EQ(found, (QStringList{"Bike", "Chair"}));
    EXPECT_EQ(hits[0].Category1, "Vehicles");
    EXPECT_EQ(hits[0].Category2, "*Tandem");
    EXPECT_EQ(hits[0].Description, "Two seats");
    EXPECT_EQ(hits[1].Category1, "*Antiques");
    EXPECT_EQ(hits[1].Category2, "*Seating");
    EXPECT_EQ(hits[1].Category3, "*Oak");
    EXPECT_EQ(hits[1].Description, "Oak, 1920s");
    EXPECT_EQ(hits[1].Price, 1234.5);
    EXPECT_EQ(hits[1].Unit, "pair");
    EXPECT_EQ(hits[1].SellerType, "Commercial");
}

#endif
