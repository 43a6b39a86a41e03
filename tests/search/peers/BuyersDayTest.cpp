// Against the local marketplace on loopback, with the real component programs: the buyer
// searches, sees another user's ads, fetches one from that user's running BazvinUL into
// download/, saves it into saved/, saves and flags the search, and automation fetches the
// seller's new ad by itself.

#include "../MarketSession.h"
#include "../SearchTestSupport.h"
#include "foundation/Credentials.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "peer/EndToEndBus.h"
#include "platform/Wait.h"
#include "search/Automation.h"
#include "server/Login.h"
#include "support/FakeMarketServer.h"
#include "support/FreeListenPort.h"
#include "transfers/TransferManager.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// Keeps the event loop running while it waits, which the transfers need to report back. Returns
// false if the condition does not hold before the deadline.
bool waitFor(const std::function<bool()>& done, int milliseconds = 30000)
{
    return Wait::pumpUntil(done, QDeadlineTimer(milliseconds));
}

// The setting names are kept scrambled in Literals and must be turned into plain text before they
// can serve as keys.
void setSetting(const char* scrambledKey, const QString& value)
{
    Reg::SaveTextSetting(TextUtils::PlainText(scrambledKey), value);
}

} // namespace

// Two transfer managers share one bus connection, each with grids of its own. The buyer's is wired
// to the window; the seller's serves the folders that placeAd creates.
class BuyersDayTest : public SearchTabTest
{
protected:
    void SetUp() override
    {
        SearchTabTest::SetUp();
        // Takes out the pause between downloads, so the test does not have to sit through it.
        searchState().DownloadPauseMs = 0;
        ASSERT_TRUE(bus.Register(QStringLiteral(BAZVIN_DL_PROGRAM)));
        ASSERT_TRUE(bus.Register(QStringLiteral(BAZVIN_UL_PROGRAM)));
        ASSERT_TRUE(bus.Start());
        shared = bus.Scratch() + QStringLiteral("/bob-ads/");
        const quint16 port = TestPorts::FreeListenPort();
        ASSERT_NE(port, 0);
        // Stored before RestartListener below, so that the listener can pick it up.
        setSetting(Literals::SettingListenPort, QString::number(port));

        seller =
            std::make_unique<TransferManager>(bus.Connection(), sellerDownloads, sellerUploads);
        seller->SetSharedRoot(shared);
        buyer = std::make_unique<TransferManager>(bus.Connection(), buyerDownloads, buyerUploads);
        // Finished downloads appear in the window's own grid, which is what downloadedRows counts.
        buyer->Hooks().AppendDownloaded = [this](const ResultRow& row) {
            ResultRows::AppendResultRow(*form->listDownloaded, row);
        };
        buyer->Hooks().ViewDownloadedAd = [](const QString&, const QString&) {};
        // Replaces the recorder of the base fixture with one that records and also starts a real
        // transfer. It has to come after the base SetUp, which would otherwise overwrite it.
        transferServices().DownloadListing = [this](const ResultContact& contact, bool view,
                                                    const ResultRow& row, int16_t index) {
            downloads.append({contact, view, row, index});
            buyer->DownloadListing(contact, view, row, index);
        };

        seller->RestartListener();
        // The port is read back after the listener has started; placeAd writes it into each
        // listing so that buyers reach this seller.
        sellerPort = serverGlobals().ListenPortText.toLatin1();
        ASSERT_FALSE(sellerPort.isEmpty());

        GoOnlineAsAnn(market);
    }

    void TearDown() override
    {
        // The buyer's hook writes to a grid of the window, so both managers must be gone before
        // the base TearDown destroys it.
        buyer.reset();
        seller.reset();
        SearchTabTest::TearDown();
    }

    // The seller "bob" places an ad: its folder to serve and its listing on the marketplace.
    void placeAd(const QString& title, const char* price)
    {
        // The folder under the shared root bears the ad's title, and the page repeats the title so
        // that a fetched file can be traced to its ad.
        QDir().mkpath(shared + title);
        QFile page(shared + title + QStringLiteral("/index.html"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html>" + title.toLatin1() + "</html>");
        // The values go by position. The last two, address and port, point at the local seller,
        // and the user "bob" reappears as the folder below download/ and saved/.
        market.addListing({title.toLatin1(), "Sports", "Bikes", "Road", price, "1", "0", "each",
                           "Barely used", "TORONTO", "ON", "Canada", "", "bob", "", "05MAR2026",
                           "127.0.0.1", sellerPort});
    }

    // An empty grid may still have a blank row 1, so that row's title is checked first. With one
    // ad Rows() is 2, heading included, and the result is 1.
    int downloadedRows() const
    {
        const FlexGrid& grid = *form->listDownloaded;
        return grid.TextMatrix(1, 0).trimmed().isEmpty() ? 0 : grid.Rows() - 1;
    }

    Questions::ScriptedAnswers unattended{{}, Questions::No};
    EndToEndBus bus;
    QString shared;
    QByteArray sellerPort;
    FakeMarketServer market;
    // Handed to the managers' constructors, and declared before them so that the grids are
    // destroyed later.
    MemoryTransferGrid sellerDownloads;
    MemoryTransferGrid sellerUploads;
    MemoryTransferGrid buyerDownloads;
    MemoryTransferGrid buyerUploads;
    std::unique_ptr<TransferManager> seller;
    std::unique_ptr<TransferManager> buyer;
};

TEST_F(BuyersDayTest, SearchFetchFromTheSellerSaveAndLetAutomationFetchWhatIsNew)
{
    placeAd(QStringLiteral("Road bike"), "120");
    placeAd(QStringLiteral("Lamp"), "5");

    form->txtKeywords->setText(QStringLiteral("bike"));
    form->btnSearch->click();
    // The click only queues the search; the results arrive as the queue is worked off.
    ASSERT_TRUE(RunQueueToTheEnd());
    FlexGrid& results = *form->listResults;
    // The heading plus one hit: "bike" matches Road bike and not Lamp.
    ASSERT_EQ(results.Rows(), 2);
    ASSERT_EQ(results.TextMatrix(1, 0).trimmed(), QStringLiteral("Road bike"));

    results.setRow(1);
    tab->menuDownload->trigger();
    // The transfer goes on after trigger() returns, so the test waits for the row before it looks
    // at the file.
    ASSERT_TRUE(waitFor([&] { return downloadedRows() == 1; }));
    EXPECT_TRUE(QFile::exists(programPath("download/bob/Road bike/index.html")));
    EXPECT_EQ(form->listDownloaded->TextMatrix(1, 0), QStringLiteral("Road bike"));

    form->listDownloaded->setRow(1);
    form->btnSaveAd->click();
    QFile saved(programPath("saved/bob/Road bike/index.html"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("<html>Road bike</html>"));
    EXPECT_EQ(form->listSavedAds->TextMatrix(1, 0), QStringLiteral("Road bike"));

    form->btnSaveSearch->click();
    // Automation is set up in two steps: btnAutomate flags the selected search, and btnAutomation
    // further down switches automation on.
    form->listsrchhist->setRow(1);
    form->btnAutomate->click();
    setSetting(Literals::SettingAutomationInterval, QStringLiteral("30"));
    setSetting(Literals::SettingAutomationDownloads, QStringLiteral("1"));
    form->btnAutomation->click();
    ASSERT_TRUE(searchState().AutomationActive);

    // Road bike is gone from download/ (saved), so it counts as new too; with one download
    // per search only the first hit is fetched.
    placeAd(QStringLiteral("Kids bike"), "40");
    // Drops the record of the manual download, which would otherwise make the count below 2.
    downloads.clear();
    // Thirty ticks match the interval of 30 stored above. The window's own minute timer was
    // stopped in SetUp, so no other ticks come in between.
    for (int minute = 0; minute < 30; ++minute)
        Automation::MinuteTick(*form);
    ASSERT_TRUE(RunQueueToTheEnd());
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_EQ(downloads[0].row.Negotiable, QStringLiteral("True"));
    // Either bike may be the first hit, so the title is taken from the recorded call.
    const QString fetched = downloads[0].contact.Title;
    // Saving had emptied this grid, so a count of 1 means that the automated download has arrived.
    ASSERT_TRUE(waitFor([&] { return downloadedRows() == 1; }));
    EXPECT_TRUE(QFile::exists(programPath("download/bob/") + fetched + "/index.html"));
    EXPECT_EQ(form->listDownloaded->TextMatrix(1, 11), QStringLiteral("True"));
}
