// The reference files against the fake web server, in a program folder of their
// own.

#include "server/ReferenceFiles.h"

#include "foundation/Reg.h"
#include "foundation/ShowStatus.h"
#include "platform/ProgramFolder.h"
#include "platform/Questions.h"
#include "ScopedSettingsFolder.h"
#include "server/ReferenceData.h"
#include "server/ServerGlobals.h"
#include "server/WebLiterals.h"
#include "support/FakeWebServer.h"
#include "support/ScopedProgramFolder.h"
#include "support/TestFiles.h"
#include "support/WebServerAddress.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLocale>

namespace {

const QByteArray kCategories = "1,\"Vehicles\",0\r\n2,\"Cars\",1\r\n3,\"Homes\",0\r\n";
const QByteArray kRegions = "\"Ontario\",2,\"ON\"\r\n\"Texas\",1,\"TX\"\r\n";
const QByteArray kCountries = "\"United States\",1\r\n\"Canada\",2\r\n";

// Gives the path under which the fake server stores a file. The same bytes are searched for in its
// request log, so both uses must build the path here.
QByteArray webPath(const QString& name)
{
    return (WebLiterals::categoryFolder() + name).toLatin1();
}

// Gives each test its own settings, program folder and web server, with good copies of the three
// files on the server and none installed locally. A test then damages, installs or blocks just
// what it is about.
class ReferenceFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The globals, tables, status texts and stored date live outside the fixture, so they are
        // cleared before each test to keep one test's result out of the next.
        resetServerGlobals();
        resetReferenceTables();
        ClearStatusPanelTexts();
        Reg::SaveReferenceDate(QString());
        // The server has to be running before its port can be handed to the code that connects.
        ASSERT_TRUE(web.start());
        WebServerAddress::use(web.port());
        web.setFile(webPath(categories), kCategories);
        web.setFile(webPath(regions), kRegions);
        web.setFile(webPath(countries), kCountries);
    }
    void TearDown() override { WebServerAddress::forget(); }

    static QString local(const QString& name) { return ProgramFolder::file(name); }
    // Counts the logged requests for one file, failed ones included. The line end after the path
    // keeps a longer name from matching: a request for the regions path with ".bad" added would
    // not count.
    int fetchesOf(const QString& name) const
    {
        int count = 0;
        for (const QByteArray& request : web.requests())
            count += request.contains(webPath(name) + "\r\n") ? 1 : 0;
        return count;
    }
    // Writes the same bytes the server offers straight to disk, so the files are present without
    // any request in the log.
    void installAllFiles()
    {
        TestFiles::write(local(categories), kCategories);
        TestFiles::write(local(regions), kRegions);
        TestFiles::write(local(countries), kCountries);
    }

    ScopedSettingsFolder settings;
    ScopedProgramFolder folder;
    FakeWebServer web;
    const QString categories = WebLiterals::categoriesFile();
    const QString regions = WebLiterals::regionsFile();
    const QString countries = WebLiterals::countriesFile();
};

} // namespace

TEST_F(ReferenceFiles, FirstRunFetchesAllThreeAndStoresTheDate)
{
    // With no stored date and no local files, this stands for the very first start.
    serverGlobals().ReferenceUpdateNeeded = true;
    // The empty script means no question is expected; what was asked is checked through asked().
    Questions::ScriptedAnswers answers({});
    int customLoads = 0;
    SetCustomCategoriesLoader([&] { ++customLoads; });
    EXPECT_TRUE(LoadReferenceData());
    // The loader holds a reference to customLoads, so it must be taken out before that local
    // variable goes away.
    SetCustomCategoriesLoader({});

    EXPECT_TRUE(answers.asked().isEmpty());
    EXPECT_EQ(TestFiles::read(local(countries)), kCountries);
    // There was no earlier copy to back up, so no file with the "old" prefix may be left.
    EXPECT_FALSE(QFile::exists(local("old" + categories)));
    EXPECT_EQ(Reg::GetReferenceDate(), ReferenceDateText(QDate::currentDate()));
    const ReferenceTables& t = referenceTables();
    // The three records are followed by one blank entry, so the table has 4 entries and index 3 is
    // the blank one. Regions and countries have two records each, hence 3.
    ASSERT_EQ(t.ServerCategories.size(), 4);
    EXPECT_EQ(t.ServerCategories[1].Name, "Cars");
    EXPECT_TRUE(t.ServerCategories[3].Name.isEmpty());
    EXPECT_EQ(t.Regions.size(), 3);
    EXPECT_EQ(t.Countries.size(), 3);
    EXPECT_EQ(customLoads, 1);
}

// A program folder removed while the settings stayed, or one file of it gone: what is
// missing is fetched as a changed file would be, without a question; the date is stored only
// when all three were fetched.
TEST_F(ReferenceFiles, MissingFilesAreFetchedWithoutAQuestion)
{
    // A stored date makes this look like a program that has already fetched its files, although
    // none of them is in the folder.
    Reg::SaveReferenceDate("01-JAN-2024");
    {
        Questions::ScriptedAnswers answers({});
        EXPECT_TRUE(LoadReferenceData());
        EXPECT_TRUE(answers.asked().isEmpty());
    }
    EXPECT_EQ(fetchesOf(categories), 1);
    EXPECT_EQ(fetchesOf(regions), 1);
    EXPECT_EQ(fetchesOf(countries), 1);
    EXPECT_EQ(referenceTables().ServerCategories.size(), 4);
    EXPECT_EQ(referenceTables().Regions.size(), 3);
    EXPECT_EQ(referenceTables().Countries.size(), 3);
    EXPECT_EQ(Reg::GetReferenceDate(), ReferenceDateText(QDate::currentDate()));

    Reg::SaveReferenceDate("01-JAN-2024");
    QFile::remove(local(countries));
    {
        Questions::ScriptedAnswers answers({});
        EXPECT_TRUE(LoadReferenceData());
        EXPECT_TRUE(answers.asked().isEmpty());
    }
    // The server's log runs on across both loads, so 2 means one fetch in each, while categories
    // stays at 1 because its file was still there.
    EXPECT_EQ(fetchesOf(countries), 2);
    EXPECT_EQ(fetchesOf(categories), 1);
    EXPECT_EQ(referenceTables().Countries.size(), 3);
    EXPECT_EQ(Reg::GetReferenceDate(), "01-JAN-2024");
}

TEST_F(ReferenceFiles, CancelledFetchKeepsThePreviousCopy)
{
    installAllFiles();
    serverGlobals().ReferenceUpdateNeeded = true;
    // Categories come first and succeed; the regions request is the one that fails.
    web.setBehaviour(FakeWebServer::Behaviour::NotFound, webPath(regions));
    // The download box: Cancel; then the offline note.
    Questions::ScriptedAnswers answers({2, Questions::Ok});
    EXPECT_TRUE(LoadReferenceData());

    // The checks below index into the list, so the test must stop here if fewer than two questions
    // were asked.
    ASSERT_GE(answers.asked().size(), 2);
    EXPECT_EQ(answers.asked()[0].kind, "CustomMsgBox");
    EXPECT_EQ(answers.asked()[0].text, "Error downloading reference file:  . "
                                       "Check your internet connection and try "
                                       "again or press F1 for help.");
    EXPECT_EQ(answers.asked()[0].buttons, QStringList({"Retry", "Cancel"}));
    EXPECT_EQ(answers.asked()[1].text, "You are working offline.  You will not be able to place "
                                       "or view listings on the server.");
    EXPECT_EQ(answers.asked().size(), 2) << "the backup is restored silently";
    // Cancel ends the whole round: countries, which come after regions, are not requested, and
    // with the round incomplete no date is stored.
    EXPECT_EQ(fetchesOf(countries), 0);
    EXPECT_TRUE(Reg::GetReferenceDate().isEmpty());
    // The load still returns true and fills the tables, because the previous regions file is put
    // back first. The backup is used up by that, so no "old" file remains.
    EXPECT_EQ(referenceTables().Regions.size(), 3);
    EXPECT_EQ(TestFiles::read(local(regions)), kRegions);
    EXPECT_FALSE(QFile::exists(local("old" + regions)));
}

TEST_F(ReferenceFiles, BadLineIsSkippedAndReportedTheRestLoads)
{
    QByteArray damaged;
    for (int i = 1; i <= 5; ++i)
        damaged += QByteArray::number(i) + ",\"Good\",0\r\n";
    damaged += "6x,\"Bad\",0\r\n7,\"After\",0\r\n";
    TestFiles::write(local(categories), damaged);
    // A backup is at hand but must not be used: a file with at least some readable records is
    // preferred to its older copy.
    TestFiles::write(local("old" + categories), kCategories);
    Questions::ScriptedAnswers answers({});
    EXPECT_TRUE(LoadCategories());
    EXPECT_TRUE(answers.asked().isEmpty());
    const QList<CategoryEntry>& table = referenceTables().ServerCategories;
    // Six good records and the closing blank entry make 7. The skipped line leaves no gap, so ID 5
    // is at index 4 and "After" directly behind it at index 5.
    ASSERT_EQ(table.size(), 7);
    EXPECT_EQ(table[4].ID, 5);
    EXPECT_EQ(table[5].Name, "After");
    EXPECT_TRUE(table[6].Name.isEmpty());
    EXPECT_EQ(StatusPanelText(1),
              "Skipped line 6 of the reference file " + categories + ": it could not be read.");
    // Neither the file nor its backup is touched.
    EXPECT_EQ(TestFiles::read(local(categories)), damaged);
    EXPECT_EQ(TestFiles::read(local("old" + categories)), kCategories);

    TestFiles::write(local(regions), "\"A\",1,\"a\"\r\nx\r\n\"B\",1,\"b\"\r\n\"C\",y,\"c\"\r\n");
    EXPECT_TRUE(LoadRegions());
    EXPECT_EQ(referenceTables().Regions.size(), 3);
    EXPECT_EQ(StatusPanelText(1), "Skipped 2 lines of the reference file " + regions +
                                      ", the first at line 2: they could not be read.");
}

TEST_F(ReferenceFiles, FileWithNothingReadableIsRestoredOrAsks)
{
    // An error page, say, where the regions should be: no line of it is a record.
    const QByteArray page = "<html>\r\n<body>Not Found</body>\r\n</html>\r\n";
    TestFiles::write(local(regions), page);
    // With no record in the file, the backup is moved into its place: the regions load, and the
    // "old" copy is gone afterwards.
    TestFiles::write(local("old" + regions), kRegions);
    {
        Questions::ScriptedAnswers answers({});
        EXPECT_TRUE(LoadRegions());
        EXPECT_TRUE(answers.asked().isEmpty()) << "the backup is restored silently";
        EXPECT_EQ(referenceTables().Regions.size(), 3);
        EXPECT_EQ(TestFiles::read(local(regions)), kRegions);
        EXPECT_FALSE(QFile::exists(local("old" + regions)));
    }
    // The backup was used up above, so the same page now leads to a question.
    TestFiles::write(local(regions), page);
    {
        Questions::ScriptedAnswers answers({Questions::Cancel});
        EXPECT_TRUE(LoadRegions());
        EXPECT_EQ(answers.asked().size(), 1);
        // Cancel means going on without regions: the load counts as done, and the table holds just
        // its blank entry.
        ASSERT_EQ(referenceTables().Regions.size(), 1);
    }
    Questions::ScriptedAnswers answers({Questions::Retry});
    // After Retry the load returns false, so the caller can tell it apart from Cancel, which
    // returns true.
    EXPECT_FALSE(LoadRegions());
    EXPECT_TRUE(QFile::exists(local(regions))) << "the file itself is left alone";
}

TEST_F(ReferenceFiles, EmptyFileGivesAnEmptyTable)
{
    // An empty file has no bad lines, so unlike the error page above it is accepted as it is,
    // without a question or a backup.
    TestFiles::write(local(countries), "");
    Questions::ScriptedAnswers answers({});
    EXPECT_TRUE(LoadCountries());
    EXPECT_TRUE(answers.asked().isEmpty());
    ASSERT_EQ(referenceTables().Countries.size(), 1);
    EXPECT_TRUE(referenceTables().Countries[0].Name.isEmpty());
}

TEST_F(ReferenceFiles, RetryFetchesAgainAndKeepsOneBackup)
{
    installAllFiles();
    // This older backup must give way to a copy of the installed file, so that one backup is left,
    // not two.
    TestFiles::write(local("old" + regions), "an older backup");
    // The count of 1 limits the failure to the first request; the second one, after Retry, gets
    // the file.
    web.setBehaviour(FakeWebServer::Behaviour::NotFound, webPath(regions), 1);
    Questions::ScriptedAnswers answers({1}); // Retry
    EXPECT_TRUE(DownloadReferenceFile(regions));
    EXPECT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(fetchesOf(regions), 2);
    EXPECT_EQ(TestFiles::read(local(regions)), kRegions);
    // After a successful download the backup stays, unlike after a cancelled one, where it is
    // moved back.
    EXPECT_EQ(TestFiles::read(local("old" + regions)), kRegions);
}

TEST_F(ReferenceFiles, OlderBackupKeptUntilTheNewCopyIsMade)
{
    installAllFiles();
    TestFiles::write(local("old" + regions), "an older backup");
    // A copy that cannot be read: the new backup cannot be made.
    QFile::remove(local(regions));
    // A folder with the file's name makes something exist at that path that cannot be copied as a
    // file.
    ASSERT_TRUE(QDir(ProgramFolder::path()).mkdir(regions));
    Questions::ScriptedAnswers answers({});
    EXPECT_FALSE(DownloadReferenceFile(regions));
    // The old backup may be removed only once its replacement exists; removing it first would
    // leave no copy at all here.
    EXPECT_EQ(TestFiles::read(local("old" + regions)), "an older backup");
    EXPECT_EQ(fetchesOf(regions), 0);
}

TEST_F(ReferenceFiles, NoFetchWithoutABackup)
{
    installAllFiles();
    // Something in the way of the backup.
    ASSERT_TRUE(QDir(ProgramFolder::path()).mkdir("old" + regions));
    Questions::ScriptedAnswers answers({});
    // The download gives up before any request is sent, since a failed fetch could not be undone
    // without a backup. The installed file keeps its content and the user is not asked.
    EXPECT_FALSE(DownloadReferenceFile(regions));
    EXPECT_EQ(TestFiles::read(local(regions)), kRegions);
    EXPECT_EQ(fetchesOf(regions), 0);
    EXPECT_TRUE(answers.asked().isEmpty());
}

// Hostile reference files: past the row cap, past the byte ceiling in one endless line, cut
// off in a line, holding NUL bytes. Each gives what its first part holds, and one past the
// limits is kept aside whole and reported; one that gives nothing is replaced by its backup.
TEST_F(ReferenceFiles, AFilePastItsLimitsLoadsItsFirstPartAndIsKeptAside)
{
    QByteArray manyLines;
    // 40000 rows are 7233 more than the 32767 that are kept.
    for (int id = 1; id <= 40000; ++id)
        manyLines += QByteArray::number(id) + ",\"Category\",0\r\n";
    // Three complete lines come first, then a quoted name of 9 MiB that never closes, so only the
    // first three can give records.
    const QByteArray endless = kCategories + "4,\"" + QByteArray(9 * 1024 * 1024, 'x');
    const char nuls[] = "1,\"Veh\0icles\",0\r\n\0\0\0\r\n3,\"Homes\",0\r\n";
    // The length is given explicitly because a plain C string would end at the first NUL. sizeof
    // counts the bytes after it as well, and the 1 taken off is the closing terminator.
    const QByteArray withNuls(nuls, sizeof nuls - 1);
    const struct
    {
        const char* name;
        QByteArray file;
        // Counts the records without the table's closing blank entry, which is why the check below
        // adds 1.
        qsizetype records;
        // True where the file is larger than the limits, and so must be kept aside and reported. A
        // file that merely ends in the middle of a line is within them.
        bool cut;
    } cases[] = {{"past the row cap", manyLines, 32767, true},
                 {"an endless line past the ceiling", endless, 3, true},
                 {"cut off in a line", kCategories + "4,\"Boa", 3, false},
                 {"NUL bytes", withNuls, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearStatusPanelTexts();
        // The copy left by the case before would otherwise make the check for a ".bad" file pass
        // or fail wrongly.
        QFile::remove(local(categories + ".bad"));
        TestFiles::write(local(categories), c.file);
        Questions::ScriptedAnswers answers({});
        EXPECT_TRUE(LoadCategories());
        EXPECT_TRUE(answers.asked().isEmpty());
        EXPECT_EQ(referenceTables().ServerCategories.size(), c.records + 1);
        EXPECT_EQ(referenceTables().ServerCategories[0].ID, 1);
        EXPECT_EQ(TestFiles::read(local(categories)), c.file) << "the file is left as it was";
        EXPECT_EQ(QFile::exists(local(categories + ".bad")), c.cut);
        if (c.cut) {
            EXPECT_EQ(StatusPanelText(1),
                      categories +
                          " is larger than the program reads; only its first part was "
                          "read. The whole file was kept as " +
                          categories + ".bad.");
        }
    }

    // Nothing but one endless line: no reference file at all, so the backup takes its place.
    TestFiles::write(local(regions), QByteArray(9 * 1024 * 1024, '"'));
    TestFiles::write(local("old" + regions), kRegions);
    Questions::ScriptedAnswers answers({});
    EXPECT_TRUE(LoadRegions());
    EXPECT_TRUE(answers.asked().isEmpty());
    EXPECT_EQ(referenceTables().Regions.size(), 3);
    EXPECT_EQ(TestFiles::read(local(regions)), kRegions);
}
