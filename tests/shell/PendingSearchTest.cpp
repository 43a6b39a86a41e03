/*
 * Checks that a search can be turned into one line of text and read back, and that running a
 * pending search uses up its file. The first two tests work on bytes alone, through
 * PendingSearchLine and ReadPendingSearch. The others go through srchtemp.txt in the program
 * folder: RunPendingSearch reads the file, deletes it and puts a readable search in the request
 * queue. The fixture sees the side effects through two hooks, one collecting the tabs shown and
 * one counting how often the search results were cleared.
 */
#include "shell/PendingSearch.h"

#include "foundation/ShowStatus.h"
#include "platform/ProgramFolder.h"
#include "server/RequestQueue.h"
#include "server/ServerNeighbours.h"
#include "shell/ShellGlobals.h"
#include "support/ScopedProgramFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <QFile>

namespace {

struct PendingSearchFixture : ::testing::Test
{
    ScopedProgramFolder folder;
    QList<int> tabs;
    int clears = 0;

    void SetUp() override
    {
        resetShellGlobals();
        resetServerNeighbours();
        RequestQueue::ResetRequestQueue();
        mainWindowHooks().ShowTab = [this](int tab) { tabs.append(tab); };
        serverNeighbours().ClearSearchResults = [this] { ++clears; };
    }
    // Both hooks capture this fixture, so the globals that hold them are reset before it goes; a
    // hook left behind would point at a destroyed object.
    void TearDown() override
    {
        RequestQueue::ResetRequestQueue();
        resetServerNeighbours();
        resetShellGlobals();
    }
};

} // namespace

TEST(PendingSearch, WritesAndReadsEveryItemInItsPlace)
{
    SearchCriteria c;
    c.Title = "T \"q\"";
    c.Keywords = "k";
    c.UserName = "u";
    c.Category1 = "c1";
    c.Category2 = "c2";
    c.Category3 = "c3";
    c.MinPrice = "1";
    c.MaxPrice = "2";
    c.City = "city";
    c.State = "state";
    c.Country = "country";
    c.SellerType = "Private";
    c.SearchDate = QDateTime(QDate(2004, 5, 6), QTime(7, 8, 9));
    // Not 0, so that the 0 read back below shows the value was left out of the line.
    c.Automated = -1;
    const QByteArray line = PendingSearchLine(c);
    // Thirteen items in a fixed order, with the date second and between # marks. The others are
    // quoted and their inner quotes doubled: T "q" is written as "T ""q""".
    EXPECT_EQ(line,
              QByteArray("\"T \"\"q\"\"\",#2004-05-06 07:08:09#,\"k\",\"u\",\"c1\",\"c2\",\"c3\","
                         "\"1\",\"2\",\"city\",\"state\",\"country\",\"Private\"\r\n"));
    const auto read = ReadPendingSearch(line);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Title, c.Title);
    EXPECT_EQ(read->SearchDate, c.SearchDate);
    EXPECT_EQ(read->State, "state");
    EXPECT_EQ(read->Country, "country");
    EXPECT_EQ(read->SellerType, "Private");
    EXPECT_EQ(read->Automated, 0); // not stored
}

TEST(PendingSearch, ReadsTheLastGoodLineOfBrokenFiles)
{
    const QByteArray good =
        "\"t\",,\"\",\"second\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
    // The last line that can be read wins: a cut-off line or one with too few items falls back to
    // the line before it. With no good line at all, as with a bad date in the only line, nothing
    // is found.
    struct Case
    {
        QByteArray bytes;
        bool found;
    } const cases[] = {
        {"\"t\",,\"\",\"first\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n" + good, true},
        {good + "\"cut off", true},
        {good + "\"too\",\"few\"\r\n", true},
        {"\"t\",#not a date#,\"\",\"u\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n", false},
        {QByteArray("\0\0\0", 3), false},
        {"", false},
        {QByteArray(100000, '"'), false},
    };
    for (const Case& c : cases) {
        const auto read = ReadPendingSearch(c.bytes);
        EXPECT_EQ(bool(read), c.found) << c.bytes.left(60).toStdString();
        if (read) {
            EXPECT_EQ(read->UserName, "second");
        }
    }
}

TEST_F(PendingSearchFixture, RunsOnceAndDeletesTheFile)
{
    RunPendingSearch(); // no file: nothing
    EXPECT_TRUE(tabs.isEmpty());
    EXPECT_EQ(RequestQueue::queueState().RequestQueueEntries.size(), 0);

    SearchCriteria c;
    c.UserName = "seller";
    SavePendingSearch(c);
    RunPendingSearch();
    // The file goes with the first run, which is what keeps a later activation from repeating the
    // search.
    EXPECT_FALSE(QFile::exists(ProgramFolder::file("srchtemp.txt")));
    EXPECT_EQ(tabs, QList<int>{0});
    EXPECT_EQ(clears, 1);
    ASSERT_EQ(RequestQueue::queueState().RequestQueueEntries.size(), 1);
    EXPECT_EQ(RequestQueue::queueState().CurrentSearch.UserName, "seller");
    EXPECT_TRUE(RequestQueue::queueState().CurrentSearch.Title.isEmpty());

    RunPendingSearch(); // a second activation finds nothing
    EXPECT_EQ(RequestQueue::queueState().RequestQueueEntries.size(), 1);
}

TEST_F(PendingSearchFixture, FindsTheFileWhateverItsCaseAndDeletesAnUnreadableOne)
{
    TestFiles::write(ProgramFolder::file("SRCHTEMP.TXT"),
                     "\"t\",,\"\",\"u\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n");
    RunPendingSearch();
    EXPECT_FALSE(QFile::exists(ProgramFolder::file("SRCHTEMP.TXT")));
    EXPECT_EQ(RequestQueue::queueState().RequestQueueEntries.size(), 1);

    TestFiles::write(ProgramFolder::file("srchtemp.txt"), "garbage, \"\r\n");
    RunPendingSearch();
    EXPECT_FALSE(QFile::exists(ProgramFolder::file("srchtemp.txt")));
    // Still the one entry from the upper-case file: the unreadable file is deleted but queues
    // nothing.
    EXPECT_EQ(RequestQueue::queueState().RequestQueueEntries.size(), 1);
}

// A planted pending-search file past its ceiling is read to it: its first line's search
// runs, the file goes as any pending search does, and it is kept aside whole and reported.
TEST_F(PendingSearchFixture, AFilePastItsCeilingIsReadToItAndKeptAside)
{
    const QByteArray first =
        "\"t\",,\"\",\"first\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
    // The second line is well formed, with a user name of 2 * 1024 * 1024 = 2,097,152 characters.
    // Read whole, it would win as the last good line; cut at the ceiling it is broken, so "first"
    // must come out.
    const QByteArray planted = first + "\"t\",,\"\",\"" + QByteArray(2 * 1024 * 1024, 'z') +
                               "\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
    TestFiles::write(ProgramFolder::file("srchtemp.txt"), planted);
    RunPendingSearch();
    EXPECT_FALSE(QFile::exists(ProgramFolder::file("srchtemp.txt")));
    ASSERT_EQ(RequestQueue::queueState().RequestQueueEntries.size(), 1);
    EXPECT_EQ(RequestQueue::queueState().CurrentSearch.UserName, "first");
    EXPECT_EQ(TestFiles::read(ProgramFolder::file("srchtemp.txt.bad")), planted);
    EXPECT_EQ(StatusPanelText(1), "srchtemp.txt is larger than the program reads; only its first "
                                  "part was read. The whole file was kept as srchtemp.txt.bad.");
}
