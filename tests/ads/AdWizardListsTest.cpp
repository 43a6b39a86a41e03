// The wizard's picture, link and attachment tables and their copies in the ad folder.

#include "ads/AdWizardLists.h"

#include "AdsTestSupport.h"

#include <QFile>

namespace {

// Exercises AdWizardLists, which holds the ad wizard's pictures, links and attachments, against
// real files on disk. The tests make files in a temporary source folder, offer them to the tables,
// and check both the returned outcome and what the ad folder then holds. A file name identifies a
// picture or an attachment and a caption identifies a link, so a repeated one is reported as
// known. The last test hands the tables to the page generator and reads them back through
// PageBuildLists.
class AdWizardListsTest : public AdsTest
{
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        makeAdFolders({"Bike"});
        adFolder = GuardedPath::rootPath(GuardedPath::Root::OwnAds) + "/Bike";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its source folder.
        ASSERT_TRUE(source.isValid());
    }

    QString sourceFile(const QString& name, const QByteArray& bytes = "picture")
    {
        // Calling this again with the same name replaces the bytes, so a test can offer one file
        // name with two contents and see which content the ad folder keeps.
        const QString path = source.filePath(name);
        TestFiles::write(path, bytes);
        return path;
    }

    QStringList adFiles() const
    {
        // Hidden files are listed too, so a stray copy with a leading dot would show up. Sorting
        // by name gives a fixed order to compare with; folders are left out.
        return QDir(adFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir source;
    QString adFolder;
    AdWizardLists lists;
};

} // namespace

TEST_F(AdWizardListsTest, LocalPicturesAreCopiedUnderSafeNamesOnce)
{
    // The blank in the name becomes an underscore, which is why the result reports a rename and
    // why the caption follows the stored name, not the picked one.
    const auto first = lists.AddLocalPicture(adFolder, sourceFile("my photo.jpg"));
    EXPECT_EQ(first.outcome, AdWizardLists::Outcome::Added);
    EXPECT_EQ(first.name, "my_photo.jpg");
    EXPECT_TRUE(first.renamed);
    EXPECT_EQ(lists.Pictures()[0].Caption, "my_photo.jpg");
    EXPECT_FALSE(lists.Pictures()[0].IsWeb);

    // Picking the same picture again adds nothing and leaves no second copy behind.
    const auto again = lists.AddLocalPicture(adFolder, sourceFile("my photo.jpg", "other"));
    EXPECT_EQ(again.outcome, AdWizardLists::Outcome::Known);
    EXPECT_EQ(lists.Pictures().size(), 1);
    EXPECT_EQ(adFiles(), QStringList{"my_photo.jpg"});
    EXPECT_EQ(TestFiles::read(adFolder + "/my_photo.jpg"), "picture");

    // A file that is already the copy is not copied onto itself (nor lost).
    lists.RemovePicture(0, adFolder);
    TestFiles::write(adFolder + "/side.gif", "gif");
    EXPECT_EQ(lists.AddLocalPicture(adFolder, adFolder + "/side.gif").outcome,
              AdWizardLists::Outcome::Added);
    EXPECT_EQ(TestFiles::read(adFolder + "/side.gif"), "gif");
}

TEST_F(AdWizardListsTest, HostileOrClashingNamesAreRefused)
{
    // A picture and an attachment never share a file, and nothing takes the page's name.
    ASSERT_EQ(lists.AddAttachment(adFolder, sourceFile("manual.pdf")).outcome,
              AdWizardLists::Outcome::Added);
    EXPECT_EQ(lists.AddLocalPicture(adFolder, sourceFile("manual.pdf")).outcome,
              AdWizardLists::Outcome::Clash);
    ASSERT_EQ(lists.AddLocalPicture(adFolder, sourceFile("front.jpg")).outcome,
              AdWizardLists::Outcome::Added);
    EXPECT_EQ(lists.AddAttachment(adFolder, sourceFile("front.jpg")).outcome,
              AdWizardLists::Outcome::Clash);
    // The page's name is matched without regard to letter case, so INDEX.html clashes just as
    // index.html does.
    EXPECT_EQ(lists.AddAttachment(adFolder, sourceFile("INDEX.html")).outcome,
              AdWizardLists::Outcome::Clash);
    EXPECT_EQ(lists.AddLocalPicture(adFolder, sourceFile("index.html")).outcome,
              AdWizardLists::Outcome::Clash);
    // Names made of dots would reach out of the ad folder.
    EXPECT_EQ(lists.AddAttachment(adFolder, sourceFile("...")).outcome,
              AdWizardLists::Outcome::Refused);
    // A missing source and a folder copy nothing.
    EXPECT_EQ(lists.AddAttachment(adFolder, source.filePath("gone.txt")).outcome,
              AdWizardLists::Outcome::CopyFailed);
    QDir(source.path()).mkdir("folder.jpg");
    EXPECT_EQ(lists.AddLocalPicture(adFolder, source.filePath("folder.jpg")).outcome,
              AdWizardLists::Outcome::CopyFailed);
    // Only the two accepted files are there: a refusal, a clash or a failed copy leaves nothing
    // behind in the ad folder.
    EXPECT_EQ(adFiles(), (QStringList{"front.jpg", "manual.pdf"}));
}

TEST_F(AdWizardListsTest, AttachmentsReplaceTheirCopyAndRemoveIt)
{
    ASSERT_EQ(lists.AddAttachment(adFolder, sourceFile("a.txt", "one")).outcome,
              AdWizardLists::Outcome::Added);
    lists.SetAttachmentCaption(0, "Service record");
    // Unlike a picture, an attachment picked again overwrites its copy, here "one" with "two",
    // while the row and the caption the user gave it stay.
    EXPECT_EQ(lists.AddAttachment(adFolder, sourceFile("a.txt", "two")).outcome,
              AdWizardLists::Outcome::Known);
    EXPECT_EQ(TestFiles::read(adFolder + "/a.txt"), "two");
    EXPECT_EQ(lists.Attachments()[0].Caption, "Service record");
    ASSERT_EQ(lists.AddAttachment(adFolder, sourceFile("b.txt")).outcome,
              AdWizardLists::Outcome::Added);
    // Removing a row also deletes its copy, and the later rows move up: b.txt goes from index 1 to
    // index 0.
    lists.RemoveAttachment(0, adFolder);
    EXPECT_EQ(lists.Attachments().size(), 1);
    EXPECT_EQ(lists.Attachments()[0].Caption, "b.txt");
    EXPECT_EQ(adFiles(), QStringList{"b.txt"});
    // One attachment is left, so f1 to f19 bring the table to its limit of 20. The next one must
    // be turned down before its file is copied.
    for (int i = 1; i < 20; ++i)
        ASSERT_EQ(lists.AddAttachment(adFolder, sourceFile(QString("f%1").arg(i))).outcome,
                  AdWizardLists::Outcome::Added);
    EXPECT_EQ(lists.AddAttachment(adFolder, sourceFile("f20")).outcome,
              AdWizardLists::Outcome::Full);
    EXPECT_FALSE(QFile::exists(adFolder + "/f20"));
}

TEST_F(AdWizardListsTest, LinksKeepTheirOrderAndRefuseEmptyKnownAndTooMany)
{
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(lists.AddLink(QString("L%1").arg(i), "http://x.example/"),
                  AdWizardLists::Outcome::Added);
    // A link needs a caption but not an address, as the empty addresses further down show. L2 is
    // known although its address differs, because only the caption is compared.
    EXPECT_EQ(lists.AddLink("", "http://x.example/"), AdWizardLists::Outcome::Refused);
    EXPECT_EQ(lists.AddLink("L2", "http://y.example/"), AdWizardLists::Outcome::Known);
    // Index 2 is L3. An index outside the table, such as -1, is ignored.
    lists.RemoveLink(2);
    lists.RemoveLink(-1);
    QStringList captions;
    for (const AdLink& link : lists.Links())
        captions << link.Caption;
    EXPECT_EQ(captions, (QStringList{"L1", "L2", "L4", "L5"}));
    // Four links are left, and L6 to L21 add sixteen, which fills the table at 20.
    for (int i = 6; i <= 21; ++i)
        ASSERT_EQ(lists.AddLink(QString("L%1").arg(i), ""), AdWizardLists::Outcome::Added);
    EXPECT_EQ(lists.AddLink("L22", ""), AdWizardLists::Outcome::Full);
}

TEST_F(AdWizardListsTest, WebPicturesAndTheBuildOrder)
{
    EXPECT_EQ(lists.AddWebPicture("https://pics.example/a/b/wheel.gif"),
              AdWizardLists::Outcome::Added);
    // The picture's name is the part after the last slash, so an address that ends in a slash or
    // in ".." gives no usable name. The same name on another host is already known.
    EXPECT_EQ(lists.AddWebPicture("http://pics.example/a/"), AdWizardLists::Outcome::Refused);
    EXPECT_EQ(lists.AddWebPicture("http://pics.example/a/.."), AdWizardLists::Outcome::Refused);
    EXPECT_EQ(lists.AddWebPicture("http://other.example/wheel.gif"), AdWizardLists::Outcome::Known);
    ASSERT_EQ(lists.AddLocalPicture(adFolder, sourceFile("front.jpg")).outcome,
              AdWizardLists::Outcome::Added);
    lists.SetPictureCaption(1, ""); // an emptied name falls back to the file name
    ASSERT_EQ(lists.AddAttachment(adFolder, sourceFile("a.txt")).outcome,
              AdWizardLists::Outcome::Added);
    lists.SetAttachmentCaption(0, "");
    lists.AddLink("Maker", "http://maker.example/");
    // Removing a web picture deletes no file of the ad.
    lists.HandToGenerator(adFolder);
    const PageLists& page = PageBuildLists();
    ASSERT_EQ(page.Pictures.size(), 2);
    EXPECT_TRUE(page.Pictures[0].IsWeb);
    // The location is the address without its scheme and file name, but with the closing slash. A
    // local picture's location is the ad folder, closed with a slash in the same way.
    EXPECT_EQ(page.Pictures[0].Location, "pics.example/a/b/");
    EXPECT_EQ(page.Pictures[1].Location, adFolder + "/");
    EXPECT_EQ(page.Pictures[1].Caption, "front.jpg");
    ASSERT_EQ(page.Attachments.size(), 1);
    EXPECT_EQ(page.Attachments[0].Caption, "a.txt");
    ASSERT_EQ(page.Links.size(), 1);
    lists.RemovePicture(0, adFolder);
    EXPECT_EQ(adFiles(), (QStringList{"a.txt", "front.jpg"}));
}
