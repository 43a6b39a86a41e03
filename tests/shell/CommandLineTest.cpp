/*
 * Checks how a launch line becomes a numeric code and a tray flag, and how the query of a search
 * link becomes search criteria. The first tests call the parsing functions alone, over tables of
 * cases and awkward bytes. The last one needs a scoped program folder and reset shell globals,
 * because ParseCommandLine also acts: it leaves the criteria in srchtemp.txt and sets StartInTray.
 */
#include "shell/CommandLine.h"

#include "platform/ProgramFolder.h"
#include "shell/PendingSearch.h"
#include "shell/ShellGlobals.h"
#include "support/ScopedProgramFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

TEST(CommandLine, ReadsTheLaunchWord)
{
    struct Case
    {
        const char* line;
        int code;
        bool tray;
    } const cases[] = {
        {"/systray", 0, true},
        {"/systray ", 0, false},        // anything else on the line: read as a link
        {"/SYSTRAY", 0, false},         // capitalised: the word left is "Y"
        {"", 0, false},                 //
        {"bazvin:", 0, false},          // nothing after the scheme
        {"bazvin:SearchWin", 1, false}, //
        {"bazvin:SavedWin", 2, false},
        {"xxxxxxxSellWin", 3, false}, // the seven dropped characters are not looked at
        {"bazvin:TrafficWin", 4, false},
        {"bazvin:Search", 5, false},
        {"bazvin:search", 0, false}, // compared with its case
        {"bazvin:IPinfoNT", 6, false},
        {"bazvin:IPinfoW9x", 7, false},
        {"bazvin:NETpropNT", 8, false},
        {"bazvin:NETpropW9x", 9, false},
        {"bazvin:ResetUpload", 10, false},
        {"bazvin:SellWin?x=1", 3, false},
        {"bazvin:SellWinX", 0, false},
        {"bazvin://SellWin", 0, false},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = ReadCommandLine(QString::fromLatin1(c.line));
        EXPECT_EQ(parsed.code, c.code) << c.line;
        EXPECT_EQ(parsed.startInTray, c.tray) << c.line;
    }
}

TEST(CommandLine, ReadsTitleAndUserFromTheQuery)
{
    // Both "+" and "%20" come out as a space, and a key that does not occur leaves its field
    // empty.
    struct Case
    {
        const char* query;
        const char* title;
        const char* user;
    } const cases[] = {
        {"user=a%20b", "", "a b"},
        {"user=x&title=A+bike", "A bike", "x"},
        {"Title=ignored&user=u", "", "u"},        // keys compared with their case
        {"user=first&user=second", "", "second"}, // the later pair wins
        {"user&title=t", "t", ""},                // a piece without "=" is skipped
        {"%75ser=decoded", "", "decoded"},        // the key is decoded before the comparison
        {"user=a=b", "", "a=b"},                  // the value runs past a second "="
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const SearchCriteria criteria = ParseSearchQuery(QString::fromLatin1(c.query));
        EXPECT_EQ(criteria.Title, QString::fromLatin1(c.title)) << c.query;
        EXPECT_EQ(criteria.UserName, QString::fromLatin1(c.user)) << c.query;
        EXPECT_TRUE(criteria.Keywords.isEmpty());
        EXPECT_FALSE(criteria.SearchDate.isValid());
        EXPECT_EQ(criteria.Automated, 0);
    }
}

TEST(CommandLine, LinkTextsCannotCarryControlBytesSeparatorsOrLength)
{
    // The literal is split after \xFE because a hex escape swallows every hex digit that follows,
    // and "c" is one.
    EXPECT_EQ(SafeLinkText("a\r\nb\x01\xFE"
                           "c\x7F\xFF"),
              QByteArray("abc\x7F\xFF"));
    EXPECT_EQ(SafeLinkText(QByteArray(1000, 'x')).size(), 255);
    // The length is passed because a bare literal would end at its first zero byte.
    EXPECT_EQ(SafeLinkText(QByteArray("\0\0ok", 4)), QByteArray("ok"));

    const SearchCriteria c =
        ParseSearchQuery("user=evil%0D%0A%22%2C%FE%00name&title=" + QString(600, QLatin1Char('t')));
    // The decoded CR, LF, 0xFE and zero byte are gone; the quote and the comma stay as ordinary
    // text.
    EXPECT_EQ(c.UserName, QString::fromLatin1("evil\",name"));
    EXPECT_EQ(c.Title.size(), 255);
}

TEST(CommandLine, SearchLinkLeavesItsCriteriaInThePendingFile)
{
    ScopedProgramFolder folder;
    resetShellGlobals();
    EXPECT_EQ(ParseCommandLine("bazvin:Search?user=bob&title=%22Red%22%2C%20bike"), 5);
    // Quotes inside the title are doubled and the field is quoted, so its comma does not split the
    // record. The second field is written bare, unlike the other empty ones.
    EXPECT_EQ(TestFiles::read(ProgramFolder::file("srchtemp.txt")),
              QByteArray("\"\"\"Red\"\", "
                         "bike\",,\"\",\"bob\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"));

    // Without a query the file holds an empty search, and the code is still 5.
    EXPECT_EQ(ParseCommandLine("bazvin:Search"), 5);
    // Reading the file back shows that the second link replaced "bob" instead of leaving the old
    // search.
    const auto read = ReadPendingSearch(TestFiles::read(ProgramFolder::file("srchtemp.txt")));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->Title.isEmpty());
    EXPECT_TRUE(read->UserName.isEmpty());

    EXPECT_FALSE(shellGlobals().StartInTray);
    EXPECT_EQ(ParseCommandLine("/systray"), 0);
    EXPECT_TRUE(shellGlobals().StartInTray);
}
