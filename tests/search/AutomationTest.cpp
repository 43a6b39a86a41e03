/*
 * Checks the work done from minute to minute: switching automation on from its settings, queuing
 * the marked searches at each interval, restarting the listener, logging in unattended, and
 * downloading what automatic searches found. Minutes are played by calling the tick directly, so
 * half an hour passes at once, and the services for transfers and own ads are lambdas that count
 * or record. The steps meet in shared search, server and queue state, so order matters within a
 * test: settings are written before the button is clicked, and the online flag is set before the
 * ticks that should count.
 */
#include "search/Automation.h"

#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "search/SavedSearches.h"
#include "SearchTestSupport.h"

#include <QElapsedTimer>
#include <QPushButton>

class AutomationTest : public SearchTabTest
{
protected:
    // The pause between downloads is set to none so that the tests need not wait; the test that
    // measures the pause puts it back. Opening the settings only raises a counter.
    void SetUp() override
    {
        SearchTabTest::SetUp();
        searchState().DownloadPauseMs = 0;
        mainFormHooks().OpenSettings = [this] { ++settingsOpened; };
    }

    // Both values are stored as text, which lets a test write an empty or unreadable one.
    static void setSettings(const char* interval, const char* downloads)
    {
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingAutomationInterval),
                             QString::fromLatin1(interval));
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingAutomationDownloads),
                             QString::fromLatin1(downloads));
    }

    // The mark is the row's data, -1 for marked and 0 for not. It is set on the last row because
    // that is where the search just added stands.
    void addMarkedSearch(const char* keywords, bool marked = true)
    {
        SearchCriteria c;
        c.SearchDate = QDateTime::currentDateTime();
        c.Keywords = QString::fromLatin1(keywords);
        c.City = QStringLiteral("toronto");
        SavedSearches::AddSavedSearchRow(c, *form->listsrchhist);
        form->listsrchhist->setRowData(form->listsrchhist->Rows() - 1, marked ? -1 : 0);
    }

    void tick(int minutes)
    {
        for (int i = 0; i < minutes; ++i)
            Automation::MinuteTick(*form);
    }

    int settingsOpened = 0;
};

// An interval of 30 is accepted while 29 and 301 are not, and 0 or 11 downloads are refused as
// well. Each refusal asks once, opens the settings once and leaves automation off, which makes six
// openings for six cases.
TEST_F(AutomationTest, SwitchingOnNeedsUsableSettings)
{
    const std::pair<const char*, const char*> unusable[] = {{"29", "3"}, {"301", "3"}, {"30", "11"},
                                                            {"30", "0"}, {"", ""},     {"x", "2"}};
    for (const auto& [interval, downloads] : unusable) {
        SCOPED_TRACE(interval);
        setSettings(interval, downloads);
        Questions::ScriptedAnswers answers({Questions::Ok});
        form->btnAutomation->click();
        ASSERT_EQ(answers.asked().size(), 1);
        EXPECT_EQ(answers.asked()[0].text,
                  QStringLiteral("You must specify parameters for automation."));
        EXPECT_FALSE(searchState().AutomationActive);
        EXPECT_EQ(form->btnAutomation->text(), QStringLiteral("Disabl&ed"));
    }
    EXPECT_EQ(settingsOpened, 6);

    setSettings("30", "2");
    addMarkedSearch("bike");
    FlexGrid& saved = *form->listsrchhist;
    // A selection away from column 0, where the picture goes. Drawing the picture must not leave
    // the user's current cell somewhere else.
    saved.setRow(1);
    saved.setCol(3);
    saved.setColSel(11);
    form->btnAutomation->click();
    // The flagged row shows the "on" picture in column 0, the selection stays as it was.
    EXPECT_EQ(saved.Row(), 1);
    EXPECT_EQ(saved.Col(), 3);
    EXPECT_EQ(saved.ColSel(), 11);
    // Only now, after the selection has been checked, may the current cell move; CellPicture reads
    // from the current cell.
    saved.setCol(0);
    // Equal cache keys mean the cell shows the same image data as the form's picture, not merely a
    // similar one.
    EXPECT_EQ(saved.CellPicture().cacheKey(), form->imgAutoOn.cacheKey());
    EXPECT_TRUE(searchState().AutomationOn);
    EXPECT_TRUE(searchState().AutomationActive);
    EXPECT_EQ(searchState().AutomationInterval, 30);
    EXPECT_EQ(searchState().AutoDownloadsPerSearch, 2);
    EXPECT_EQ(form->btnAutomation->text(), QStringLiteral("Enabl&ed"));
    form->btnAutomation->click();
    EXPECT_FALSE(searchState().AutomationOn);
    EXPECT_FALSE(searchState().AutomationActive);
}

// The first run comes with the thirtieth minute, not the twenty-ninth. Each marked search queues
// its own pair, search before download, so that a download follows the results it belongs to.
TEST_F(AutomationTest, EveryIntervalQueuesSearchAndDownloadPerMarkedSearchWhileOnline)
{
    setSettings("30", "3");
    addMarkedSearch("bike");
    addMarkedSearch("unmarked", false);
    addMarkedSearch("lamp");
    form->btnAutomation->click();
    serverGlobals().WorkingOnline = true;
    tick(29);
    EXPECT_TRUE(queuedOperations().isEmpty());
    tick(1);
    using namespace RequestQueue;
    EXPECT_EQ(queuedOperations(),
              (QList<int16_t>{OpAutoSearch, OpAutoDownload, OpAutoSearch, OpAutoDownload}));
    ASSERT_EQ(queueState().AutoSearches.size(), 2);
    EXPECT_EQ(queueState().AutoSearches[0].Keywords, QStringLiteral("bike"));
    // The city was entered in small letters and reaches the queue in capitals.
    EXPECT_EQ(queueState().AutoSearches[0].City, QStringLiteral("TORONTO"));
    EXPECT_EQ(queueState().AutoSearches[1].Keywords, QStringLiteral("lamp"));
    EXPECT_EQ(searchState().AutomationMinutes, 0);

    // Offline the runs come and go without stacking searches up.
    ClearRequestQueue();
    serverGlobals().WorkingOnline = false;
    tick(30);
    EXPECT_TRUE(queuedOperations().isEmpty());
    // The interval is used up offline too, so no overdue run is waiting when the program goes
    // online again.
    EXPECT_EQ(searchState().AutomationMinutes, 0);
}

TEST_F(AutomationTest, ABlankRowOrASearchWithoutCriteriaNeverRuns)
{
    form->listsrchhist->setRowData(1, -1); // the placeholder, flagged by a stale value
    Automation::BuildAutoSearchList(*form->listsrchhist);
    EXPECT_TRUE(searchState().AutomationList.isEmpty());
    SearchCriteria everything;
    everything.SearchDate = QDateTime::currentDateTime();
    // ALL in a box sets no limit, so a search with nothing else in it counts as having no
    // criteria.
    everything.Category1 = QStringLiteral("ALL");
    everything.Country = QStringLiteral("ALL");
    SavedSearches::AddSavedSearchRow(everything, *form->listsrchhist);
    // The search just added has taken the place of the blank row, so it is row 1 that gets the
    // mark.
    form->listsrchhist->setRowData(1, -1);
    Automation::BuildAutoSearchList(*form->listsrchhist);
    EXPECT_TRUE(searchState().AutomationList.isEmpty());
}

// Follows two counts over eleven online minutes. The listener is due every five: the fifth is put
// off by the upload and the tenth restarts it. The login is due after seven idle minutes but waits
// for an active ad, which is there only in the eleventh.
TEST_F(AutomationTest, TheListenerAndTheUnattendedLoginFollowTheOnlineMinutes)
{
    int restarts = 0;
    int uploads = 0;
    transferServices().RestartListener = [&] { ++restarts; };
    // Reads the variable at each call, so the test can start and end an upload between ticks.
    transferServices().CountActiveUploads = [&] { return int16_t(uploads); };
    int16_t activeAds = 0;
    ownAdsServices().ActiveAdCount = [&] { return activeAds; };
    serverGlobals().IdleInterval = 7;
    tick(10); // offline: nothing counts
    EXPECT_EQ(restarts, 0);
    serverGlobals().WorkingOnline = true;
    uploads = 1;
    tick(5);
    EXPECT_EQ(restarts, 0); // an upload runs: postponed to the next check
    uploads = 0;
    tick(5);
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(queuedOperations().isEmpty()); // no active ads: no unattended login
    activeAds = 2;
    tick(1);
    EXPECT_EQ(queuedOperations(), QList<int16_t>{RequestQueue::OpLogin});
    EXPECT_TRUE(serverGlobals().UnattendedLogin);
    // The login starts the idle count over; otherwise the next minute would be due again.
    EXPECT_EQ(serverGlobals().IdleMinutes, 0);
}

// Skipped results do not use up the limit of 3. Two and Four are already on disk, and ".." and
// "a/b" cannot name a folder, so One, Three and Five are started and Six is beyond the limit.
TEST_F(AutomationTest, TheDownloadStartsOnlyAbsentAdsUpToTheLimit)
{
    serverGlobals().WorkingOnline = true;
    searchState().AutoDownloadsPerSearch = 3;
    makeAdFolder(QStringLiteral("download/anna/Two"));
    makeAdFolder(QStringLiteral("download/anna/Four"));
    for (const char* title : {"One", "Two", "..", "Three", "Four", "a/b", "Five", "Six"}) {
        OwnListing l = hit(QString::fromLatin1(title), QStringLiteral("anna"));
        Automation::AddAutoResult(l, contact(l.Title, l.UserName));
    }
    Automation::AutomatedDownload();
    ASSERT_EQ(downloads.size(), 3);
    EXPECT_EQ(downloads[0].contact.Title, QStringLiteral("One"));
    EXPECT_EQ(downloads[1].contact.Title, QStringLiteral("Three"));
    EXPECT_EQ(downloads[2].contact.Title, QStringLiteral("Five"));
    EXPECT_EQ(downloads[0].row.Title, QStringLiteral("One"));
    EXPECT_EQ(downloads[0].row.Negotiable, QStringLiteral("True"));
    EXPECT_FALSE(downloads[0].view);
    EXPECT_EQ(downloads[0].recordIndex, -1);
    // The list is emptied whole, including Six, so nothing carries over to the next search's
    // download.
    EXPECT_TRUE(searchState().AutoResultContacts.isEmpty());

    // Going offline during a pause ends the run.
    downloads.clear();
    for (const char* title : {"Seven", "Eight"}) {
        OwnListing l = hit(QString::fromLatin1(title), QStringLiteral("anna"));
        Automation::AddAutoResult(l, contact(l.Title, l.UserName));
    }
    // Takes the place of the recording service and goes offline during the first download, so
    // Eight is never started.
    transferServices().DownloadListing = [this](const ResultContact& c, bool view,
                                                const ResultRow& row, int16_t index) {
        downloads.append({c, view, row, index});
        serverGlobals().WorkingOnline = false;
    };
    Automation::AutomatedDownload();
    EXPECT_EQ(downloads.size(), 1);
}

TEST_F(AutomationTest, AutomaticDownloadsStartThreeSecondsApart)
{
    // A fresh state object holds the default pause, which replaces the zero from the set-up.
    searchState().DownloadPauseMs = SearchState().DownloadPauseMs; // the program's own pause
    serverGlobals().WorkingOnline = true;
    searchState().AutoDownloadsPerSearch = 2;
    for (const char* title : {"One", "Two"}) {
        OwnListing l = hit(QString::fromLatin1(title), QStringLiteral("anna"));
        Automation::AddAutoResult(l, contact(l.Title, l.UserName));
    }
    QElapsedTimer clock;
    QList<qint64> startedAt;
    transferServices().DownloadListing = [&](const ResultContact&, bool, const ResultRow&,
                                             int16_t) { startedAt << clock.elapsed(); };
    clock.start();
    Automation::AutomatedDownload();
    ASSERT_EQ(startedAt.size(), 2);
    // The lower bound is the rule itself; the upper one leaves room for a slow machine but would
    // catch a pause taken twice.
    EXPECT_GE(startedAt[1] - startedAt[0], 3000);
    EXPECT_LT(startedAt[1] - startedAt[0], 6000);
}

TEST_F(AutomationTest, TheMinuteTimerRunsFromTheWindowsLoad)
{
    MainForm another; // every main window the program builds gets its search side
    ASSERT_NE(SearchTab::of(another), nullptr);
    EXPECT_TRUE(another.TimerMinute->isActive());
    // In milliseconds, the one minute that each tick in the tests above stands for.
    EXPECT_EQ(another.TimerMinute->interval(), 60000);
}
