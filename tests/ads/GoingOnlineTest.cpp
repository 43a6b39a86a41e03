// Going online against the bazvin-test-market program with the own listings as the store
// loads them from disk: exactly the active listings are announced, with their categories.

#include "ads/OwnAdsInstall.h"
#include "AdsTestSupport.h"
#include "foundation/Credentials.h"
#include "platform/ProgramFolder.h"
#include "platform/Wait.h"
#include "server/Login.h"
#include "server/OnlineMode.h"
#include "server/RequestQueue.h"
#include "server/SearchCriteria.h"
#include "server/ServerGlobals.h"
#include "server/ServerLink.h"
#include "server/ServerNeighbours.h"

#include <QProcess>
#include <QRegularExpression>

#ifdef BAZVIN_TEST_MARKET

namespace {

class GoingOnline : public AdsTest
{
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        resetServerSide();
        InstallOwnAdsServices();
        market.start(QStringLiteral(BAZVIN_TEST_MARKET),
                     {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--user"),
                      QStringLiteral("ann:secret1")});
        ASSERT_TRUE(market.waitForStarted(10000));
        QByteArray output;
        const QRegularExpression ports(QStringLiteral("market port (\\d+)\n"));
        QRegularExpressionMatch match;
        ASSERT_TRUE(Wait::pumpUntil(
            [&] {
                market.waitForReadyRead(50);
                output += market.readAllStandardOutput();
                match = ports.match(QString::fromLatin1(output));
                return match.hasMatch();
            },
            QDeadlineTimer(10000)));
        auto& g = serverGlobals();
        g.ServerHost = QStringLiteral("127.0.0.1");
        g.ServerPort = match.captured(1).toUShort();
        g.OwnAddress = QStringLiteral("127.0.0.1");
        g.ListenPortText = QStringLiteral("12345");
        Reg::SaveCredentials(QStringLiteral("ann"), QStringLiteral("secret1"),
                             QStringLiteral("ann@example.org"));
        LoadCredentials();
        serverNeighbours().SetPortTestPassed(true);
    }
    void TearDown() override
    {
        resetServerSide();
        market.kill();
        market.waitForFinished(5000);
        AdsTest::TearDown();
    }

    static void resetServerSide()
    {
        ResetServerLink();
        RequestQueue::ResetRequestQueue();
        resetServerGlobals();
        resetServerNeighbours();
    }

    static bool runQueue()
    {
        RequestQueue::StartTimerQueue();
        return Wait::pumpUntil(
            [] {
                const auto& q = RequestQueue::queueState();
                return q.RequestQueueEntries.isEmpty() && q.RunningId == 0 &&
                       !serverGlobals().LoggedIn;
            },
            QDeadlineTimer(30000));
    }

    static QList<OwnListing> searchSeller(const QString& seller)
    {
        serverNeighbours().ClearSearchResults();
        SearchCriteria criteria;
        criteria.UserName = seller;
        RequestQueue::QueueSearch(criteria);
        EXPECT_TRUE(runQueue());
        return serverNeighbours().Shown.Rows;
    }

    QProcess market;
};

} // namespace

TEST_F(GoingOnline, AnnouncesExactlyTheActiveListingsWithTheirCategories)
{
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
    ASSERT_EQ(titles(), (QStringList{"Bike", "Lamp", "Chair", "Desk"}));
    ASSERT_EQ(serverNeighbours().ActiveAdCount(), 2);

    ToggleOnline();
    ASSERT_TRUE(serverGlobals().WorkingOnline);
    ASSERT_TRUE(runQueue());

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
