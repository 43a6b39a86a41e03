// The Sell tab's commands against the bazvin-test-market program: the marketplace follows
// an ad made active, changed and made inactive.

#include "ads/ListingEditor.h"
#include "ads/OwnAdsInstall.h"
#include "ads/SellCommands.h"
#include "foundation/Credentials.h"
#include "foundation/Reg.h"
#include "SellTestSupport.h"
#include "server/Login.h"
#include "server/OnlineMode.h"
#include "server/SearchCriteria.h"
#include "server/ServerLink.h"
#include "support/MarketProgram.h"

#include <QLineEdit>
#include <QProcess>

#ifdef BAZVIN_TEST_MARKET

namespace {

// Runs the Sell commands end to end: it keeps the base fixture's window, store and tables, but
// swaps the recording requests for real ones sent to a market process started for each test.
class SellMarketTest : public SellTabTest
{
protected:
    void SetUp() override
    {
        SellTabTest::SetUp();
        // Has to follow the base set-up, which installs its recording runners last; in the other
        // order the recorders would stay in place and nothing would reach the market.
        RequestQueue::ResetRequestQueue(); // the real requests this time
        InstallOwnAdsServices();           // the server link posts the store's listings
        const quint16 port = MarketProgram::start(market, QStringLiteral(BAZVIN_TEST_MARKET),
                                                  {QStringLiteral("ann:secret1")});
        // A port of 0 counts as a failed start. The fatal assertion leaves SetUp here and the test
        // body is skipped, while TearDown still runs.
        ASSERT_NE(port, 0);
        auto& g = serverGlobals();
        g.ServerHost = QStringLiteral("127.0.0.1");
        g.ServerPort = port;
        g.OwnAddress = QStringLiteral("127.0.0.1");
        g.ListenPortText = QStringLiteral("12345");
        // Name and password must match the account handed to the market program above,
        // "ann:secret1"; change both together.
        Reg::SaveCredentials(QStringLiteral("ann"), QStringLiteral("secret1"),
                             QStringLiteral("ann@example.org"));
        LoadCredentials();
        serverNeighbours().SetPortTestPassed(true);
        transferServices().EnsureReachable = [] { return true; };
    }

    // The link and the queue are reset while the market still runs, then the process is ended, and
    // the base fixture destroys the window last.
    void TearDown() override
    {
        ResetServerLink();
        RequestQueue::ResetRequestQueue();
        market.kill();
        market.waitForFinished(5000);
        SellTabTest::TearDown();
    }

    // The queue run empty and the session ended.
    static bool runQueue()
    {
        // Stricter than drainQueue, which ignores the session: here LoggedIn must also have
        // dropped, so the next step starts from an ended session. Gives false after 30 seconds.
        return Wait::pumpUntil(
            [] {
                const auto& q = RequestQueue::queueState();
                return q.RequestQueueEntries.isEmpty() && q.RunningId == 0 &&
                       !serverGlobals().LoggedIn;
            },
            QDeadlineTimer(30000));
    }

    // The seller's ads as a search finds them: "title: description" (the main window shows
    // the hits in its results grid).
    QStringList listedOn()
    {
        serverNeighbours().ClearSearchResults();
        SearchCriteria criteria;
        criteria.UserName = QStringLiteral("ann");
        RequestQueue::QueueSearch(criteria);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(runQueue());
        QStringList hits;
        const FlexGrid& results = *form->listResults;
        // Row 0 is the header. Rows with a blank first cell are passed over, so a grid holding
        // just an empty row gives an empty list.
        for (int row = 1; row < results.Rows(); ++row)
            if (!results.TextMatrix(row, 0).trimmed().isEmpty())
                hits << results.TextMatrix(row, 0).trimmed() + ": " + results.TextMatrix(row, 1);
        return hits;
    }

    QProcess market;
};

TEST_F(SellMarketTest, TheMarketplaceFollowsActivationChangesAndWithdrawal)
{
    // Both ads start inactive, so the first search must find nothing. Lamp is never activated; its
    // absence from the later lists shows that a command publishes the chosen ad alone.
    addListings({listing("Bike", false), listing("Lamp", false)});
    fill();
    ToggleOnline();
    ASSERT_TRUE(serverGlobals().WorkingOnline);
    ASSERT_TRUE(runQueue());
    EXPECT_TRUE(listedOn().isEmpty());

    FlexGrid& inactive = *form->listInactiveAds;
    inactive.setRow(1); // Bike
    SellCommands::MakeAdActive(*form);
    ASSERT_TRUE(runQueue());
    EXPECT_EQ(listedOn(), (QStringList{"Bike: Bike for sale"}));

    form->LayoutSellEdit();
    ListingEditor::LoadListingEditor(*form, QStringLiteral("Bike"));
    form->txtAdDescription->setText(QStringLiteral("Now with a bell"));
    SellCommands::btnApplyChanges_Click(*form);
    ASSERT_TRUE(runQueue());
    // Still one entry: the change has replaced the published ad and not added a second one under
    // the same title.
    EXPECT_EQ(listedOn(), (QStringList{"Bike: Now with a bell"}));

    form->listActiveAds->setRow(1);
    SellCommands::MakeAdInactive(*form);
    ASSERT_TRUE(runQueue());
    EXPECT_TRUE(listedOn().isEmpty());
    EXPECT_EQ(ActiveAdCount(), 0);
}

} // namespace

#endif
