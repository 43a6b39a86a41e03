/*
 * Follows a viewed ad from its address to the page on disk. FrameSource turns a title, a seller
 * and a kind into an address, and WriteFramePage wraps that address in a frameset stored in the
 * program folder under a name taken from the clock. CurrentPageFile then gives the path, so a test
 * writes first and reads afterwards. The frameset's upper frame loads the toolbar page, which
 * WriteToolbarHtml writes separately.
 */
#include "AdsTestSupport.h"
#include "platform/ProgramFolder.h"
#include "platform/Questions.h"

#include <QRegularExpression>

namespace {

class ViewingPagesTest : public AdsTest
{
};

} // namespace

TEST_F(ViewingPagesTest, ContentAddressByKind)
{
    // Kind 1 leads to the user's own ads and needs no seller, 0 to downloaded and 2 to saved ads
    // under the seller's name, and 3 takes the title as a complete web address. Other kinds give
    // an empty address. Encoding matters for a title such as "Ann's bike #1": a bare # would cut
    // the path short as the start of a fragment, so it becomes %23.
    const struct
    {
        const char* title;
        const char* seller;
        int kind;
        QByteArray source;
    } cases[] = {
        {"Bike", "", 1, "user/my_ads/Bike/index.html"},
        {"Bike", "anna", 0, "download/anna/Bike/index.html"},
        {"Bike", "anna", 2, "saved/anna/Bike/index.html"},
        {"http://www.bazvin.example/help.html?a=1&b=2", "", 3,
         "http://www.bazvin.example/help.html?a=1&b=2"},
        {"Bike", "anna", 7, ""},
        {"Bike", "anna", -1, ""},
        // Names become single path segments, percent-encoded.
        {"Ann's bike #1", "", 1, "user/my_ads/Ann%27s%20bike%20%231/index.html"},
        {"b?c", "x%y", 0, "download/x%25y/b%3Fc/index.html"},
        {"a/b", "x", 0, ""},
        // Names that cannot name a folder give no address.
        {"..", "anna", 0, ""},
        {"Bike", "..", 2, ""},
        {"", "", 1, ""},
        {"Bike", "", 0, ""},
    };
    // A failed case prints its title and kind, and the remaining cases still run.
    for (const auto& c : cases) {
        EXPECT_EQ(FrameSource(QString::fromLatin1(c.title), QString::fromLatin1(c.seller), c.kind),
                  c.source)
            << c.title << " " << c.kind;
    }
}

TEST_F(ViewingPagesTest, FramePageAsWritten)
{
    ASSERT_TRUE(WriteFramePage(QStringLiteral("Bike"), QString(), 1));
    const QString page = CurrentPageFile();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^.*/index\\d+\\.html$")).match(page).hasMatch());
    // The page must lie directly in the program folder, because its frames use relative addresses
    // such as common/toolbar.html.
    EXPECT_EQ(QFileInfo(page).path(), ProgramFolder::path());
    // The whole file is compared, CR LF line endings included. The first row, 23 pixels high,
    // holds the toolbar and the ad gets the rest.
    EXPECT_EQ(TestFiles::read(page),
              "<!DOCTYPE HTML PUBLIC '-//W3C//DTD HTML 4.01 Frameset//EN' "
              "'http://www.w3.org/TR/html4/frameset.dtd'>\r\n"
              "<html><head><title>\r\n"
              "BAZVIN -  Bike\r\n"
              "</title><meta http-equiv='Content-Type' content='text/html; "
              "charset=iso-8859-1'></head>\r\n"
              "<frameset rows='23,*' frameborder='NO' border='0' framespacing='0'>\r\n"
              "  <frame src='common/toolbar.html' name='tbFrame' scrolling='NO' noresize "
              "marginwidth='0' marginheight='0'>\r\n"
              "  <frame src='user/my_ads/Bike/index.html' name='bzFrame'>\r\n"
              "</frameset><noframes><body></body></noframes></html>\r\n"
              "\r\n");
}

// A title lands in two places with different rules: as escaped text in the page's title and as
// part of an address in the frame. The seller's name, too, carries a quote that could end the
// attribute.
TEST_F(ViewingPagesTest, HostileTitlesStayText)
{
    ASSERT_TRUE(WriteFramePage(QStringLiteral("'><script>alert(\"x\")</script>"),
                               QStringLiteral("mal'lory"), 0));
    QByteArray page = TestFiles::read(CurrentPageFile());
    EXPECT_FALSE(page.contains("<script>"));
    EXPECT_TRUE(
        page.contains("BAZVIN -  &#39;&gt;&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;\r\n"));
    // A title with a separator names no folder: the frame stays empty.
    EXPECT_TRUE(page.contains("  <frame src='' name='bzFrame'>\r\n"));

    // This title has no slash, so it does name a folder and is percent-encoded as one path
    // segment. The quote must become %27, since the attribute is enclosed in single quotes.
    ASSERT_TRUE(WriteFramePage(QStringLiteral("'><img src=x onerror=\"alert(1)\">"),
                               QStringLiteral("mal'lory"), 2));
    page = TestFiles::read(CurrentPageFile());
    EXPECT_FALSE(page.contains("<img"));
    EXPECT_TRUE(page.contains("  <frame src='saved/mal%27lory/"
                              "%27%3E%3Cimg%20src%3Dx%20onerror%3D%22alert%281%29%22%3E/"
                              "index.html' name='bzFrame'>\r\n"));

    // A web address cannot leave its attribute either.
    ASSERT_TRUE(WriteFramePage(QStringLiteral("http://x.example/'><b>"), QString(), 3));
    // Kind 3 keeps the address as given, so its special characters are escaped as HTML and not
    // percent-encoded.
    EXPECT_TRUE(TestFiles::read(CurrentPageFile())
                    .contains("<frame src='http://x.example/&#39;&gt;&lt;b&gt;' name='bzFrame'>"));
}

TEST_F(ViewingPagesTest, PagesInOneHundredthShareTheirName)
{
    // The name follows the clock: two pages in one hundredth of a second get one name.
    const QString first = NewPageFileName();
    const QString second = NewPageFileName();
    // Takes the digits out of the file name; a name that does not fit the pattern gives 0.
    const auto number = [](const QString& path) {
        return QRegularExpression(QStringLiteral("index(\\d+)\\.html$"))
            .match(path)
            .captured(1)
            .toLongLong();
    };
    // The clock may tick between the two calls, so a difference of one is allowed.
    EXPECT_LE(number(second) - number(first), 1);
    // A day has 24 * 60 * 60 * 100 = 8640000 hundredths of a second, which bounds the number.
    EXPECT_LE(number(first), 8640000);
}

TEST_F(ViewingPagesTest, ToolbarPageLinksTheLaunchCommands)
{
    const QString path = ProgramFolder::file(QStringLiteral("common/toolbar.html"));
    // The folder has to exist beforehand; the next test shows the call failing without it.
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(WriteToolbarHtml(path, "#d4d0c8", "#edE9e1", "#ffffff", "#808080", "#000000"));
    const QByteArray page = TestFiles::read(path);
    // The 0026 is the length of the address that follows, so the two must change together.
    EXPECT_TRUE(page.startsWith("<!-- saved from url=(0026)http://www.bazvin.example/ -->\r\n"));
    EXPECT_TRUE(page.contains("background-color : #d4d0c8;\r\n"));
    // CSS lists borders as top, right, bottom, left: the third colour argument is used for top and
    // left, the fourth for right and the fifth for the bottom.
    EXPECT_TRUE(page.contains("border-color : #ffffff #808080 #000000 #ffffff;\r\n"));
    for (const char* command : {"SearchWin", "SavedWin", "SellWin", "TrafficWin"})
        EXPECT_TRUE(page.contains(QByteArray("href='bazvin:") + command + "'")) << command;
    EXPECT_FALSE(page.contains("OBJECT"));
    EXPECT_TRUE(page.endsWith("</html>\r\n"));
}

TEST_F(ViewingPagesTest, ToolbarPageInAMissingFolderSaysSo)
{
    // No answers are scripted; the object is there to record the message so that its text, title
    // and buttons can be checked.
    Questions::ScriptedAnswers answers({});
    EXPECT_FALSE(WriteToolbarHtml(ProgramFolder::file(QStringLiteral("no/such/toolbar.html")),
                                  "#000000", "#000000", "#000000", "#000000", "#000000"));
    // Fatal, because the lines below read the first entry.
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_TRUE(answers.asked()[0].text.startsWith("Error creating Bazvin toolbar: \r\n"));
    EXPECT_EQ(answers.asked()[0].title, "Bazvin");
    EXPECT_EQ(answers.asked()[0].buttons, QStringList{"OK"});
}
