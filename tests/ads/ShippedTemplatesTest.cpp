// Each shipped template merged with one sample ad, compared with the page it must give.
// A page that differs is written to the test's working folder as "<name>.actual.html", so
// a changed template's new page can be looked at in a browser and taken over.

#include "ads/AdTemplates.h"
#include "AdsTestSupport.h"
#include "platform/ProgramFolder.h"
#include "platform/ShippedFiles.h"

#include <QDir>
#include <QRegularExpression>

namespace {

const QString kResources = QStringLiteral(BAZVIN_RESOURCES);
// Holds the sample pictures and the expected pages, one "<name>.html" for each template.
const QString kData = QStringLiteral(BAZVIN_TEST_DATA);

OwnListing sampleListing()
{
    OwnListing l;
    l.Title = QStringLiteral("Touring Bike");
    l.Description = QStringLiteral("Light steel frame, 21 gears, new tyres");
    l.Price = 250;
    // Set so that the expected pages contain the negotiable text, which the later update must then
    // remove.
    l.Negotiable = true;
    l.Unit = QStringLiteral("each");
    return l;
}

// Company and Fax stay empty, so the expected pages also show what a template gives for values the
// seller left out.
SellerContact sampleContact()
{
    SellerContact c;
    c.UserName = QStringLiteral("ann");
    c.FullName = QStringLiteral("Ann Lee");
    c.Address = QStringLiteral("12 Queen Street");
    c.City = QStringLiteral("Toronto");
    c.State = QStringLiteral("ON");
    c.Zip = QStringLiteral("M5H 2N2");
    c.Country = QStringLiteral("Canada");
    c.Phone = QStringLiteral("416-555-0199");
    c.Email = QStringLiteral("ann@example.org");
    c.SellerType = QStringLiteral("Private");
    return c;
}

// Clears the lists first because they outlive a merge: the loop below calls this once per
// template, and the second page would otherwise show each picture and link twice. The folder is
// passed with its closing slash.
void buildSampleLists()
{
    ClearPictures();
    ClearLinks();
    ClearAttachments();
    AddPicture(QStringLiteral("front.jpg"), kData + '/', QStringLiteral("Front"), false);
    AddPicture(QStringLiteral("side.gif"), kData + '/', QStringLiteral("Wheel"), false);
    AddLink(AdLink{QStringLiteral("Maker's page"), QStringLiteral("http://maker.example/bikes")});
    AddAttachment(AdLink{QStringLiteral("Service record"), QStringLiteral("service.txt")});
}

class ShippedTemplates : public AdsTest
{
};

} // namespace

TEST_F(ShippedTemplates, ThreeTemplatesWithPreviewsAreCopiedAndListed)
{
    ShippedFiles::copyMissing(kResources);
    // The list is exact and in alphabetical order. A new template has to be added here and to the
    // loop in EachTemplateGivesItsPage.
    EXPECT_EQ(TemplateNames(), (QStringList{"Payment", "Pictures", "Plain"}));
    for (const QString& name : TemplateNames()) {
        EXPECT_FALSE(TemplateFile(name).isEmpty()) << name.toStdString();
        // A width above 0 shows that the preview was found and could be read as a GIF.
        EXPECT_GT(GifSize(TemplatePreviewFile(name)).Width, 0) << name.toStdString();
    }
}

TEST_F(ShippedTemplates, TemplatesAreFoundWhateverTheCaseOfTheirExtension)
{
    // The folder path ends with a slash, since file names are appended to it directly.
    const QString folder = TemplatesFolder();
    QDir().mkpath(folder);
    for (const char* name : {"Upper.HTM", "Upper.Gif", "Mixed.Htm", "Page.html", "Notes.txt"})
        TestFiles::write(folder + QString::fromLatin1(name), "x");
    // HTM and Htm both count as templates, while html and txt do not. The preview Upper.Gif adds
    // no second entry.
    EXPECT_EQ(TemplateNames(), (QStringList{"Mixed", "Upper"}));
    EXPECT_EQ(TemplateFile(QStringLiteral("Upper")), folder + "Upper.HTM");
    EXPECT_EQ(TemplatePreviewFile(QStringLiteral("Upper")), folder + "Upper.Gif");
    // Mixed has no preview beside it, which gives an empty path and not a guessed file name.
    EXPECT_TRUE(TemplatePreviewFile(QStringLiteral("Mixed")).isEmpty());
    // A name that climbs out of the folder is answered like an unknown one. Page fails as well,
    // because its file ends in .html.
    EXPECT_TRUE(TemplateFile(QStringLiteral("../Upper")).isEmpty());
    EXPECT_TRUE(TemplateFile(QStringLiteral("Page")).isEmpty());
}

TEST_F(ShippedTemplates, EachTemplateGivesItsPage)
{
    for (const char* name : {"Plain", "Pictures", "Payment"}) {
        SCOPED_TRACE(name);
        buildSampleLists();
        const QString page = ProgramFolder::file(QString::fromLatin1(name) + ".html");
        // The template is read straight from the resources, so this test does not need
        // copyMissing. The long text has single and double line breaks, and the payment form is
        // passed as ready HTML.
        ASSERT_TRUE(MergeTemplate(
            page, sampleListing(), kResources + "/templates/" + name + ".htm", sampleContact(),
            QStringLiteral("Ridden for two summers.\r\nKept indoors.\r\n\r\nHelmet included."),
            QStringLiteral("Pick-up only. Cash on collection."),
            QStringLiteral("<form action=\"https://payments.example/pay\" method=\"post\">"
                           "<input type=\"submit\" value=\"Buy now\"></form>")));
        const QByteArray actual = TestFiles::read(page);
        // Placeholders are lower-case letters and underscores between percent signs. One that
        // survives the merge is a name the merge did not replace, for example a misspelt one.
        EXPECT_FALSE(QString::fromLatin1(actual).contains(QRegularExpression("%[a-z_]+%")))
            << "a placeholder was left";
        const QByteArray expected = TestFiles::read(kData + '/' + name + ".html");
        if (actual != expected)
            TestFiles::write(QDir::current().filePath(QString::fromLatin1(name) + ".actual.html"),
                             actual);
        // Compared byte by byte, so line endings count as well.
        EXPECT_EQ(actual, expected);

        // Every value the Sell tab changes later sits between its pair of markers.
        ASSERT_TRUE(UpdateMarkedValues(page, QStringLiteral("Commercial"),
                                       QStringLiteral("$199.00"), QString(),
                                       QStringLiteral("Barely used"), QStringLiteral("pair")));
        const QByteArray updated = TestFiles::read(page);
        for (const char* marked :
             {"<!--sellertype//-->Commercial<!--sellertype//-->",
              "<!--price//-->$199.00<!--price//-->", "<!--negotiable//--><!--negotiable//-->",
              "<!--item//-->Barely used<!--item//-->", "<!--uos//-->pair<!--uos//-->"})
            EXPECT_TRUE(updated.contains(marked)) << marked;
    }
}
