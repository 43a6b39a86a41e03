// The wizard's picture, link and attachment steps as the user works them: naming, deleting
// with Backspace, the web picture's preview fetched from a local web server, and files that
// are no pictures or are large.

#include "ads/AdWizard.h"
#include "ads/AdWizardRules.h"
#include "ads/ImageSize.h"
#include "AdsTestSupport.h"
#include "foundation/WindowHelpers.h"
#include "platform/Questions.h"
#include "platform/ShippedFiles.h"
#include "support/FakeWebServer.h"
#include "support/WebServerAddress.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTest>

namespace {

// The test data folder comes from a macro set by the build, so the tests find their pictures
// whatever the working directory is.
const QString kData = QStringLiteral(BAZVIN_TEST_DATA);

// Each test gets a new wizard whose title already names an existing ad folder, so picked files
// have a place to be copied to. The file dialogs and the address prompt are replaced through the
// wizard's callbacks (pickPictureFiles, pickAttachmentFile, askWebPictureAddress). A test sets the
// callback first and then calls the step that uses it.
class AdWizardPictures : public AdsTest
{
protected:
    void SetUp() override
    {
        // The base class sets up first because the later lines build on its surroundings, and the
        // folders are made before the wizard exists.
        AdsTest::SetUp();
        ShippedFiles::copyMissing(QStringLiteral(BAZVIN_RESOURCES));
        makeAdFolders({"Bike"});
        wizard = new AdWizard;
        // The title has to equal the folder made above: adFiles() looks in "Bike" below the
        // own-ads root, and the copies are expected there.
        wizard->tb_title->setText("Bike");
        folder = GuardedPath::rootPath(GuardedPath::Root::OwnAds) + "/Bike";
        ASSERT_TRUE(scratch.isValid());
    }
    void TearDown() override
    {
        // The QPointer turns null if the wizard has already been destroyed, and deleting null does
        // nothing. The wizard goes before the base class takes down what it was built on.
        delete wizard.data();
        // Undoes the port set by the web test. Being here, it also runs when a failed ASSERT
        // leaves the test body early.
        WebServerAddress::forget();
        AdsTest::TearDown();
    }

    // Lists the files directly in the ad folder, hidden ones included, so a stray hidden file
    // would fail a test too. Sorting by name lets the result be compared with a literal list. A
    // folder that does not exist also gives an empty list.
    QStringList adFiles() const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QPointer<AdWizard> wizard;
    QString folder;
    QTemporaryDir scratch;
};

} // namespace

TEST_F(AdWizardPictures, NamesFollowTheSelectionAndBackspaceDeletes)
{
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    // Typing a name with an empty list empties the box without a message.
    wizard->PictureNameEdited("x");
    EXPECT_EQ(wizard->tb_picturename->text(), "");
    EXPECT_TRUE(answers.asked().isEmpty());

    // front.jpg is picked twice in one go. The repeat adds neither a second entry nor a second
    // copy, so three paths give two rows, and the last one added is the selected one.
    wizard->pickPictureFiles = [] {
        return QStringList{kData + "/front.jpg", kData + "/side.gif", kData + "/front.jpg"};
    };
    wizard->AddLocalPictures();
    ASSERT_EQ(wizard->lst_pictures->count(), 2);
    EXPECT_EQ(adFiles(), (QStringList{"front.jpg", "side.gif"}));
    EXPECT_EQ(wizard->tb_picturename->text(), "side.gif");

    // Row -1 means no selection. The list has entries now, so the same typing that was silently
    // dropped for an empty list brings up a message.
    wizard->lst_pictures->setCurrentRow(-1);
    wizard->PictureNameEdited("y");
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(answers.asked()[0].text, "Select a picture from your list before typing.");

    wizard->lst_pictures->setCurrentRow(1);
    // clear() does not emit textEdited, so the edit is handed to the handler directly.
    // LeavePictureName() then returns false for the empty name.
    wizard->tb_picturename->clear();
    wizard->PictureNameEdited("");
    EXPECT_FALSE(wizard->LeavePictureName());
    EXPECT_EQ(answers.asked().last().text, "You must provide a picture name.");

    // The Delete key leaves the list alone; Backspace deletes the selected picture and its copy.
    QTest::keyClick(wizard->lst_pictures, Qt::Key_Delete);
    EXPECT_EQ(wizard->lst_pictures->count(), 2);
    QTest::keyClick(wizard->lst_pictures, Qt::Key_Backspace);
    EXPECT_EQ(wizard->lst_pictures->count(), 1);
    // Only side.gif, the entry in row 1, is gone. Its copy is removed even though its name box was
    // emptied just before.
    EXPECT_EQ(adFiles(), QStringList{"front.jpg"});
    EXPECT_EQ(wizard->tb_picturename->text(), "front.jpg") << "the first one is selected";
    wizard->DeletePicture();
    EXPECT_EQ(wizard->lst_pictures->count(), 0);
    EXPECT_FALSE(wizard->img_preview->isVisible());
    EXPECT_EQ(wizard->tb_picturename->text(), "");
    EXPECT_TRUE(adFiles().isEmpty());
}

TEST_F(AdWizardPictures, FilesThatAreNoPicturesAndLargeFilesAreCopiedAsTheyAre)
{
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    const QString fake = scratch.filePath("fake.jpg");
    // The length is given because the data holds a zero byte, where a plain C string would end.
    TestFiles::write(fake, QByteArray("\xff\xd8\xff\xc0\x00\x01", 6)); // a cut-off header
    wizard->pickPictureFiles = [&] { return QStringList{fake}; };
    wizard->AddLocalPictures();
    ASSERT_EQ(wizard->model().Lists.Pictures().size(), 1);
    // The lists have to be handed over before PageBuildLists() is read. A picture whose size
    // cannot be read still reaches the generator, with 0 for width and height.
    wizard->model().Lists.HandToGenerator(folder);
    EXPECT_EQ(PageBuildLists().Pictures[0].Width, 0);
    EXPECT_EQ(PageBuildLists().Pictures[0].Height, 0);

    // A picture header claiming 30000 x 30000 pixels is shown within the preview's size.
    const QString huge = scratch.filePath("huge.gif");
    // GIF stores its sizes low byte first, so 30 75 reads as 0x7530 = 30000, once for the width
    // and once for the height. Only the header is meaningful; 100 zero bytes follow it.
    TestFiles::write(huge, QByteArray("GIF89a\x30\x75\x30\x75", 10) + QByteArray(100, '\0'));
    wizard->pickPictureFiles = [&] { return QStringList{huge}; };
    wizard->AddLocalPictures();
    // The limit is in twips and the widget is in pixels, hence the conversion. At 15 twips per
    // pixel, 2500 twips is between 166 and 167 pixels.
    EXPECT_LE(wizard->img_preview->width(), TwipsToPixelsX(2500));
    EXPECT_LE(wizard->img_preview->height(), TwipsToPixelsY(2500));

    const QString large = scratch.filePath("large.bin");
    {
        // The inner block closes the file before the wizard copies it.
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // resize() gives the file its length without a 64 MB buffer in the test: 64 * 1024 * 1024
        // = 67108864 bytes.
        ASSERT_TRUE(file.resize(64LL * 1024 * 1024));
    }
    wizard->pickAttachmentFile = [&] { return large; };
    wizard->AddAttachmentFile();
    EXPECT_EQ(QFileInfo(folder + "/large.bin").size(), 64LL * 1024 * 1024);

    // Typing an attachment name with none selected is refused with its message.
    wizard->lst_attachments->setCurrentRow(-1);
    wizard->AttachmentNameEdited("z");
    EXPECT_EQ(answers.asked().last().text, "Select a filename from your list before typing.");
    EXPECT_EQ(wizard->tb_attachmentname->text(), "");
}

TEST_F(AdWizardPictures, WebPicturePreviewIsFetchedOutsideTheAdFolder)
{
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    FakeWebServer web;
    ASSERT_TRUE(web.start());
    // The port is known only once the server has started. The addresses below carry no port, so
    // this call is what leads the fetches to the fake server.
    WebServerAddress::use(web.port());
    web.setFile("/pics/side.gif", TestFiles::read(kData + "/side.gif"));

    QString address = QStringLiteral("https://127.0.0.1/pics/side.gif");
    // The callback holds address by reference, so each later assignment to it changes what the
    // next AddWebPicture() receives.
    wizard->askWebPictureAddress = [&] { return address; };
    wizard->AddWebPicture();
    ASSERT_EQ(wizard->lst_pictures->count(), 1);
    // The scheme is dropped and the file name is kept apart, which leaves the host and path with
    // the closing slash.
    EXPECT_EQ(wizard->model().Lists.Pictures()[0].Location, "127.0.0.1/pics/");
    wizard->PreviewWebPicture();
    EXPECT_TRUE(answers.asked().isEmpty());
    EXPECT_TRUE(adFiles().isEmpty()) << "nothing of the preview lands in the ad folder";
    EXPECT_TRUE(wizard->img_preview->isEnabled());
    // The expected size takes the same route as the preview: the file's pixels, scaled in twips to
    // at most 2500, then back to pixels.
    const ImageSize side = GifSize(kData + "/side.gif");
    const QSize twips = AdWizardRules::ScaledPreviewSize(QSize(side.Width, side.Height), 2500,
                                                         TwipsPerPixelX(), TwipsPerPixelY());
    const QSize shown(TwipsToPixelsX(twips.width()), TwipsToPixelsY(twips.height()));
    EXPECT_EQ(wizard->img_preview->pixmap().size(), shown);

    // A picture the server does not have shows the second placeholder.
    address = QStringLiteral("http://127.0.0.1/pics/gone.gif");
    wizard->AddWebPicture();
    // Set after the picture is added and before the preview, since the preview is the step that
    // asks the server.
    web.setBehaviour(FakeWebServer::Behaviour::NotFound);
    wizard->PreviewWebPicture();
    EXPECT_TRUE(adFiles().isEmpty());
    EXPECT_NE(wizard->img_preview->pixmap().size(), shown)
        << "the placeholder of a picture that could not be fetched";

    // An address without any "/" cannot be fetched at all.
    address = QStringLiteral("wheel.gif");
    wizard->AddWebPicture();
    wizard->PreviewWebPicture();
    ASSERT_FALSE(answers.asked().isEmpty());
    EXPECT_EQ(answers.asked().last().text, "Error retrieving preview image.");

    // Blanks, and names that name no file, are refused.
    for (const QString& bad : {QStringLiteral("http://x/a b.gif"), QStringLiteral("http://x/..")}) {
        address = bad;
        wizard->AddWebPicture();
    }
    // side.gif, gone.gif and wheel.gif are listed; the two refused addresses add nothing.
    EXPECT_EQ(wizard->lst_pictures->count(), 3);
    EXPECT_EQ(answers.asked()[answers.asked().size() - 2].text, "Filenames cannot contain spaces.");
}

TEST_F(AdWizardPictures, LinksAreListedByNameAndDeletingResetsTheBoxes)
{
    for (const char* name : {"One", "Two", "Three"}) {
        wizard->tb_linkname->setText(QString::fromLatin1(name));
        wizard->tb_linkurl->setText("http://example.org/" + QString::fromLatin1(name));
        wizard->AddLinkEntry();
    }
    ASSERT_EQ(wizard->lst_links->count(), 3);
    wizard->lst_links->setCurrentRow(1);
    wizard->LinkSelected();
    EXPECT_EQ(wizard->tb_linkurl->text(), "http://example.org/Two");
    wizard->DeleteLink();
    EXPECT_EQ(wizard->lst_links->count(), 2);
    // "Three" has moved up from row 2 to row 1, the place of the deleted "Two".
    EXPECT_EQ(wizard->lst_links->item(1)->text(), "Three");
    EXPECT_EQ(wizard->tb_linkname->text(), "");
    // The address box goes back to the bare scheme, not to empty, ready for the next link.
    EXPECT_EQ(wizard->tb_linkurl->text(), "http://");
}

TEST_F(AdWizardPictures, NameBoxesFollowArrowKeysInEveryList)
{
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    wizard->show();
    wizard->pickPictureFiles = [] {
        return QStringList{kData + "/front.jpg", kData + "/side.gif"};
    };
    wizard->AddLocalPictures();
    for (const char* name : {"one.txt", "two.txt"}) {
        const QString file = scratch.filePath(QString::fromLatin1(name));
        TestFiles::write(file, "x");
        // file is captured by value because it ends with this pass of the loop, while the callback
        // stays in the wizard.
        wizard->pickAttachmentFile = [file] { return file; };
        wizard->AddAttachmentFile();
    }
    for (const char* name : {"One", "Two"}) {
        wizard->tb_linkname->setText(QString::fromLatin1(name));
        wizard->tb_linkurl->setText("http://example.org/" + QString::fromLatin1(name));
        wizard->AddLinkEntry();
    }
    // Pairs each list with its name box and the two names expected in it, so one loop checks the
    // three lists alike.
    const struct
    {
        QListWidget* list;
        QLineEdit* nameBox;
        QString first;
        QString second;
    } lists[] = {
        {wizard->lst_pictures, wizard->tb_picturename, "front.jpg", "side.gif"},
        {wizard->lst_attachments, wizard->tb_attachmentname, "one.txt", "two.txt"},
        {wizard->lst_links, wizard->tb_linkname, "One", "Two"},
    };
    for (const auto& c : lists) {
        SCOPED_TRACE(c.list->objectName().toStdString());
        ASSERT_EQ(c.list->count(), 2);
        c.list->setFocus();
        c.list->setCurrentRow(0);
        EXPECT_EQ(c.nameBox->text(), c.first);
        QTest::keyClick(c.list, Qt::Key_Down);
        // If the key did not move the row, the name check below would say nothing about following
        // the selection, so the test stops here.
        ASSERT_EQ(c.list->currentRow(), 1);
        EXPECT_EQ(c.nameBox->text(), c.second);
        QTest::keyClick(c.list, Qt::Key_Up);
        EXPECT_EQ(c.nameBox->text(), c.first);
    }

    // Typing after an arrow-key move names the entry the arrow chose.
    wizard->lst_attachments->setCurrentRow(0);
    QTest::keyClick(wizard->lst_attachments, Qt::Key_Down);
    // The box holds "two.txt" with the cursor at its end, so typing "z" makes "two.txtz". The
    // first caption staying "one.txt" shows that the edit went to the row the arrow reached.
    QTest::keyClicks(wizard->tb_attachmentname, "z");
    const QList<AdLink>& attachments = wizard->model().Lists.Attachments();
    EXPECT_EQ(attachments[0].Caption, "one.txt");
    EXPECT_EQ(attachments[1].Caption, "two.txtz");
    EXPECT_TRUE(answers.asked().isEmpty());
}
