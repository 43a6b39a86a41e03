/*
 * Checks how an ad becomes a page, first in memory and then on disk. MergePage fills a template's
 * placeholders from a listing, a seller and the page lists, and MergeTemplate does the same from
 * file to file; afterwards the marked-value functions change single values in the finished page.
 * Pictures, links and attachments are added to shared lists, which PageBuildLists hands to the
 * merge, so a test has to fill them before it merges.
 */
#include "AdsTestSupport.h"

#include <QTemporaryDir>

namespace {

// Bars, brackets and colons fence off each value, so an empty one shows as a gap in the expected
// text and a misplaced one breaks the comparison. Each list sits beside its header, as the two
// appear and vanish together.
const QByteArray kTemplate =
    "%ad_name%|%price%|%uos%|%negotiable%|%short_description%|%long_description%|"
    "%user_id%|%fullname%|%company%|%address%|%city%|%state%|%zip%|%country%|%email%|"
    "%sellertype%|%phone%|%fax%\n"
    "[%linksheader%:%links%][%attachmentsheader%:%attachments%]\n"
    "%picturesheader%:%pictures%:%picturelinks%|%paymentbutton%|%boilerplate%";

OwnListing listing()
{
    OwnListing l;
    l.Title = QStringLiteral("Bike");
    l.Description = QStringLiteral("Fast");
    // One decimal on purpose: the page must pad it to 1234.50.
    l.Price = 1234.5;
    l.Unit = QStringLiteral("each");
    return l;
}

// Phone and Fax are left empty here; the second test sets them to see their labels appear.
SellerContact contact()
{
    SellerContact c;
    c.UserName = QStringLiteral("ann");
    c.FullName = QStringLiteral("Ann Lee");
    c.Company = QStringLiteral("Co");
    c.Address = QStringLiteral("1 Main St");
    c.City = QStringLiteral("Toronto");
    c.State = QStringLiteral("ON");
    c.Zip = QStringLiteral("M1M");
    c.Country = QStringLiteral("Canada");
    c.Email = QStringLiteral("ann@example.org");
    c.SellerType = QStringLiteral("Private");
    return c;
}

// A GIF header stores width and height after the six signature bytes, low byte first: 320 is 0x140
// and becomes 0x40, 0x01. The length 3 is spelled out because a plain literal of zero bytes would
// be taken as empty.
QByteArray gifHeader(int width, int height)
{
    return QByteArray("GIF89a") + char(width & 0xFF) + char(width >> 8) + char(height & 0xFF) +
           char(height >> 8) + QByteArray("\0\0\0", 3);
}

class TemplateMergeTest : public AdsTest
{
};

} // namespace

TEST_F(TemplateMergeTest, PageWithoutListsOrOptionalFields)
{
    // Without entries the link and attachment headers vanish along with their lists, but the
    // pictures block is still written as an empty div. Missing phone, fax and negotiable values
    // leave no label behind.
    EXPECT_EQ(MergePage(kTemplate, listing(), contact(), QStringLiteral("Long"), QString(),
                        QString(), PageLists()),
              "Bike|$1234.50|each||Fast|Long|ann|Ann Lee|Co|1 Main St|Toronto|ON|M1M|Canada|"
              "ann@example.org|Private||\n"
              "[:][:]\n"
              ":<div class='pictures'>\r\n</div>:||");
}

TEST_F(TemplateMergeTest, PageWithPicturesLinksAndAttachments)
{
    QTemporaryDir dir;
    TestFiles::write(dir.filePath("a.GIF"), gifHeader(320, 240));
    // GIF content under a .jpeg name: the page must show this picture without width and height,
    // while a.GIF gets both despite its upper-case extension.
    TestFiles::write(dir.filePath("b.jpeg"), gifHeader(1, 1));
    ClearPictures();
    AddPicture(QStringLiteral("a.GIF"), dir.path() + '/', QStringLiteral("Front"), false);
    AddPicture(QStringLiteral("side.jpg"), QStringLiteral("example.org/pics/"),
               QStringLiteral("Side"), true);
    AddPicture(QStringLiteral("b.jpeg"), dir.path() + '/', QStringLiteral("Back"), false);
    // The second caption is only spaces, and the expected list goes straight from Maker to Manual:
    // a link without a visible caption is left out.
    for (const auto& [caption, target] :
         {std::pair{"Maker", "http://maker.example/"}, std::pair{"  ", "http://blank.example/"},
          std::pair{"Manual", "http://manual.example/"}})
        AddLink(AdLink{QString::fromLatin1(caption), QString::fromLatin1(target)});
    AddAttachment(AdLink{QStringLiteral("Data sheet"), QStringLiteral("datasheet.pdf")});

    OwnListing l = listing();
    l.Negotiable = true;
    SellerContact c = contact();
    c.Phone = QStringLiteral("555");
    c.Fax = QStringLiteral("556");
    const QByteArray page = MergePage(kTemplate, l, c, QString(), QStringLiteral("Terms"),
                                      QStringLiteral("<form></form>"), PageBuildLists());
    // The negotiable text brings its own two leading spaces, and phone and fax bring their labels,
    // so a template needs no fixed wording for values that may be absent.
    EXPECT_TRUE(page.startsWith("Bike|$1234.50|each|  Negotiable|"));
    EXPECT_TRUE(page.contains("|Private|Phone: 555|Fax: 556\n"));
    EXPECT_TRUE(
        page.contains("[Links:\r\n<li class='links'><a href='http://maker.example/'>Maker</a></li>"
                      "\r\n<li class='links'><a href='http://manual.example/'>Manual</a></li>]"));
    EXPECT_TRUE(page.contains(
        "[Attachments:\r\n<li class='attachments'><a href='datasheet.pdf'>Data sheet</a></li>]"));
    // The caption does double duty: it names the anchor after each picture and is the target in
    // the list of picture links. The alt text joins the ad's title and the caption, as in "Bike,
    // Front".
    EXPECT_TRUE(page.endsWith(
        "Pictures:<div class='pictures'>"
        "\r\n<a href='#pictures'><img class='pictures' width='320' height='240' src='a.GIF' "
        "alt='Bike, Front'></a><a name='Front'></a>"
        "\r\n<a href='#pictures'><img class='pictures' src='http://example.org/pics/side.jpg' "
        "alt='Bike, Side'></a><a name='Side'></a>"
        "\r\n<a href='#pictures'><img class='pictures' src='b.jpeg' "
        "alt='Bike, Back'></a><a name='Back'></a>"
        "\r\n</div>:"
        "<li class='picturelinks'><a href='#Front'>Front</a></li>"
        "<li class='picturelinks'><a href='#Side'>Side</a></li>"
        "<li class='picturelinks'><a href='#Back'>Back</a></li>"
        "|<form></form>|Terms"));
}

// Placeholders are replaced one after another, so inserted text is itself searched for those still
// to come. %email% in the short description is filled in, while %ad_name% in the long one stays,
// its turn being over. Names are case-sensitive, so %Price% stays too. In the long text a CR LF
// pair becomes <br>, but a lone line feed is kept.
TEST_F(TemplateMergeTest, ReplacementOrderDecidesWhatInsertedTextsKeep)
{
    OwnListing l = listing();
    l.Description = QStringLiteral("Mail %email%");
    const QByteArray page = MergePage(
        "%ad_name% %ad_name% %Price% %short_description% %long_description%", l, contact(),
        QStringLiteral("See %ad_name%\r\nnext\nsame"), QString(), QString(), PageLists());
    EXPECT_EQ(page, "Bike Bike %Price% Mail ann@example.org See %ad_name%<br>next\nsame");
}

TEST_F(TemplateMergeTest, PricesUseThePricePattern)
{
    EXPECT_EQ(PriceText(1234.5), "1234.50");
    EXPECT_EQ(PriceText(0), "0.00");
    // No thousands separators, and rounding to two decimals.
    EXPECT_EQ(PagePriceText(1234567.891), "$1234567.89");
    EXPECT_EQ(PagePriceText(-5), "-$5.00");
    // Rounds to zero, and the minus sign must go with it; compare -5, where the sign stands before
    // the dollar sign.
    EXPECT_EQ(PagePriceText(-0.001), "$0.00");
}

TEST_F(TemplateMergeTest, LinkAndAttachmentListsHoldTwenty)
{
    // One more than fits: L0 to L19 are kept and L20 is dropped without pushing out an older
    // entry. For L19 to be the last, the lists must be empty at the start.
    for (int i = 0; i < 21; ++i) {
        AddLink(AdLink{QStringLiteral("L%1").arg(i), QStringLiteral("t")});
        AddAttachment(AdLink{QStringLiteral("A%1").arg(i), QStringLiteral("t")});
    }
    EXPECT_EQ(PageBuildLists().Links.size(), 20);
    EXPECT_EQ(PageBuildLists().Attachments.size(), 20);
    EXPECT_EQ(PageBuildLists().Links.last().Caption, "L19");
    // The two lists are cleared separately, so the attachments stay.
    ClearLinks();
    EXPECT_TRUE(PageBuildLists().Links.isEmpty());
    EXPECT_EQ(PageBuildLists().Attachments.size(), 20);
}

TEST_F(TemplateMergeTest, MergeTemplateWritesThePageOrNothing)
{
    QTemporaryDir dir;
    TestFiles::write(dir.filePath("t.htm"), "<h1>%ad_name%</h1>");
    const QString page = dir.filePath("index.html");
    ASSERT_TRUE(MergeTemplate(page, listing(), dir.filePath("t.htm"), contact(), QString(),
                              QString(), QString()));
    EXPECT_EQ(TestFiles::read(page), "<h1>Bike</h1>");
    // A template that cannot be read leaves the page alone.
    EXPECT_FALSE(MergeTemplate(page, listing(), dir.filePath("missing.htm"), contact(), QString(),
                               QString(), QString()));
    EXPECT_EQ(TestFiles::read(page), "<h1>Bike</h1>");
    // The target folder is not created on the way: a missing one makes the merge fail.
    EXPECT_FALSE(MergeTemplate(dir.filePath("no/such/folder/index.html"), listing(),
                               dir.filePath("t.htm"), contact(), QString(), QString(), QString()));
}

TEST_F(TemplateMergeTest, MarkedValuesChangeBetweenTheFirstPairOfMarkers)
{
    // One page with the cases that matter: two price pairs, an item marker without a partner, an
    // empty seller type pair and no negotiable marker at all.
    const QByteArray page = "<!--price//-->$1.00<!--price//--> <!--price//-->$9.00"
                            "<!--price//--> <!--item//-->once "
                            "<!--uos//-->each<!--uos//--> <!--sellertype//--><!--sellertype//-->";
    // Only the first price pair changes. The lone item marker and the absent negotiable one are
    // passed over without harm to the rest, and the empty pair takes its new value.
    EXPECT_EQ(ReplaceMarkedValues(page, QStringLiteral("Commercial"), QStringLiteral("$2.50"),
                                  QStringLiteral("  Negotiable"), QStringLiteral("new"),
                                  QStringLiteral("kg")),
              "<!--price//-->$2.50<!--price//--> <!--price//-->$9.00<!--price//--> "
              "<!--item//-->once <!--uos//-->kg<!--uos//--> "
              "<!--sellertype//-->Commercial<!--sellertype//-->");

    QTemporaryDir dir;
    const QString path = dir.filePath("index.html");
    TestFiles::write(path, page);
    ASSERT_TRUE(UpdateMarkedValues(path, QString(), QStringLiteral("$3.00"), QString(), QString(),
                                   QStringLiteral("lb")));
    // The second update works only if the first one left the markers in place.
    ASSERT_TRUE(UpdateMarkedValues(path, QString(), QStringLiteral("$4.00"), QString(), QString(),
                                   QStringLiteral("oz")));
    EXPECT_TRUE(TestFiles::read(path).startsWith("<!--price//-->$4.00<!--price//--> "));
    EXPECT_TRUE(TestFiles::read(path).contains("<!--uos//-->oz<!--uos//-->"));
    // A missing page is reported as false and is not created.
    EXPECT_FALSE(UpdateMarkedValues(dir.filePath("missing.html"), QString(), QString(), QString(),
                                    QString(), QString()));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.html")));
}
