// A buyer's day against the local marketplace on loopback: search, see another user's ads,
// fetch one, save it, save the search, flag it and let automation fetch what is new.

#include "foundation/Credentials.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "MarketSession.h"
#include "platform/Wait.h"
#include "search/AdCommands.h"
#include "search/Automation.h"
#include "search/SavedSearches.h"
#include "SearchTestSupport.h"
#include "server/Login.h"
#include "support/FakeMarketServer.h"
#include "support/Screenshot.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace {

QList<QByteArray> sellersAd(const char* title, const char* price, const char* user)
{
    return {title,  "Sports",      "Bikes",     "Road", price,    "1", "0",
            "each", "Barely used", "TORONTO",   "ON",   "Canada", "",  user,
            "",     "05MAR2026",   "127.0.0.1", "12001"};
}

} // namespace

class EndToEndTest : public SearchTabTest
{
protected:
    void SetUp() override
    {
        SearchTabTest::SetUp();
        searchState().DownloadPauseMs = 0;
        GoOnlineAsAnn(market);
        // The transfer manager's part: the seller's files land in the download folder and
        // the finished download joins the Current Ads.
        transferServices().DownloadListing = [this](const ResultContact& c, bool view,
                                                    const ResultRow& row, int16_t index) {
            downloads.append({c, view, row, index});
            makeAdFolder(QStringLiteral("download/") + c.UserName + QLatin1Char('/') + c.Title);
            ResultRows::AppendResultRow(*form->listDownloaded, row);
        };
    }

    FakeMarketServer market;
};

TEST_F(EndToEndTest, SearchFetchSaveAndAutomate)
{
    market.addListing(sellersAd("Road bike", "120", "bob"));
    market.addListing(sellersAd("Kids bike", "40", "bob"));
    market.addListing(sellersAd("../../escape", "10", "bob"));
    market.addListing(sellersAd("Lamp", "5", "bob"));

    // Criteria -> search -> rows.
    form->txtKeywords->setText(QStringLiteral("bike"));
    form->txtMaxPrice->setText(QStringLiteral("500"));
    form->txtCity->setText(QStringLiteral("toronto"));
    form->btnSearch->click();
    ASSERT_TRUE(RunQueueToTheEnd());
    const auto search = std::find_if(market.received().cbegin(), market.received().cend(),
                                     [](const auto& m) { return m.code == 0; });
    ASSERT_NE(search, market.received().cend());
    QList<QByteArray> expected(20);
    expected[0] = "0";
    expected[6] = "500";
    expected[10] = "bike";
    expected[11] = "TORONTO";
    EXPECT_EQ(search->fields.mid(0, 20), expected);

    FlexGrid& results = *form->listResults;
    ASSERT_EQ(results.Rows(), 3);
    EXPECT_EQ(results.TextMatrix(1, 0).trimmed(), QStringLiteral("Road bike"));
    EXPECT_EQ(results.TextMatrix(2, 0).trimmed(), QStringLiteral("Kids bike"));
    EXPECT_EQ(results.TextMatrix(1, 2), QStringLiteral("bob"));

    // Fetch, save, look at it.
    results.setRow(1);
    tab->menuDownloadAndView->trigger();
    form->resize(1200, 800);
    EXPECT_FALSE(Screenshot::save(*form, QStringLiteral("search-tab")).isEmpty());
    EXPECT_EQ(results.horizontalScrollBar()->value(), 0); // the title stays in view
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_EQ(downloads[0].contact.RemotePort, QStringLiteral("12001"));
    ASSERT_EQ(form->listDownloaded->TextMatrix(1, 0), QStringLiteral("Road bike"));
    form->listDownloaded->setRow(1);
    tab->menuViewDownloadedAd->trigger();
    EXPECT_EQ(pages.last().kind, FramePageKind::Downloaded);
    form->btnSaveAd->click();
    EXPECT_TRUE(QFileInfo::exists(programPath("saved/bob/Road bike/index.html")));
    EXPECT_EQ(form->listSavedAds->TextMatrix(1, 0), QStringLiteral("Road bike"));

    // Save the search and flag it; automation on.
    form->btnSaveSearch->click();
    form->listsrchhist->setRow(1);
    form->btnAutomate->click();
    ASSERT_EQ(form->listsrchhist->RowData(1), -1);
    Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingAutomationInterval),
                         QStringLiteral("30"));
    Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingAutomationDownloads),
                         QStringLiteral("5"));
    form->btnAutomation->click();
    ASSERT_TRUE(searchState().AutomationActive);

    // The seller posts more; thirty minutes later they are fetched by themselves, and the
    // ad fetched before is not fetched again.
    market.addListing(sellersAd("Mountain bike", "300", "bob"));
    market.addListing(sellersAd("Tandem bike", "450", "bob"));
    downloads.clear();
    form->listDownloaded->setRow(1);
    for (int minute = 0; minute < 30; ++minute)
        Automation::MinuteTick(*form);
    ASSERT_TRUE(RunQueueToTheEnd());
    QStringList fetched;
    for (const StartedDownload& d : downloads)
        fetched << d.contact.Title;
    fetched.sort();
    EXPECT_EQ(fetched, (QStringList{"Kids bike", "Mountain bike", "Road bike", "Tandem bike"}));
    EXPECT_EQ(downloads[0].row.Negotiable, QStringLiteral("True"));

    // Nothing left outside the program's folders.
    EXPECT_FALSE(QFileInfo::exists(programPath("escape")));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.path()).filePath("../escape")));

    // Written back, the saved search and the saved ad come again at the next start.
    SaveSavedData(*form);
    MainForm next;
    ASSERT_TRUE(LoadSavedData(next));
    EXPECT_EQ(next.listsrchhist->TextMatrix(1, 1), QStringLiteral("bike"));
    EXPECT_EQ(next.listsrchhist->RowData(1), -1);
    EXPECT_EQ(next.listSavedAds->TextMatrix(1, 0), QStringLiteral("Road bike"));

    // The Saved tab with its rows.
    form->ShowTab(1);
    EXPECT_FALSE(Screenshot::save(*form, QStringLiteral("saved-tab")).isEmpty());
}

TEST_F(EndToEndTest, HostileTitlesFromTheMarketAreShownButNeverFetched)
{
    market.addListing(sellersAd("../../escape", "10", "bob"));
    market.addListing(sellersAd("say \"hi\"\tthere", "10", "bob"));
    market.addListing(sellersAd("fine", "10", ".."));
    market.addListing(sellersAd("Fine", "10", "bob"));
    form->btnSearch->click();
    ASSERT_TRUE(RunQueueToTheEnd());
    FlexGrid& results = *form->listResults;
    ASSERT_EQ(results.Rows(), 5);
    for (int row = 1; row < results.Rows(); ++row) {
        results.setRow(row);
        tab->menuDownload->trigger();
    }
    ASSERT_EQ(downloads.size(), 1); // a TAB, "..", "/" name no folder
    EXPECT_EQ(downloads[0].contact.Title, QStringLiteral("Fine"));
    EXPECT_EQ(results.TextMatrix(2, 0).trimmed(), QStringLiteral("say \"hi\"\tthere"));
}
