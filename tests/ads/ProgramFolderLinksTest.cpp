#include "AdsTestSupport.h"
#include "foundation/DataLineCodec.h"
#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "mainwindow/FlashMovie.h"
#include "mainwindow/WebPages.h"
#include "platform/ProgramFolder.h"
#include "platform/Questions.h"
#include "platform/ShippedFiles.h"

#include <functional>
#include <QTemporaryDir>

namespace {

class ProgramFolderLinks : public AdsTest
{
};

} // namespace

// A file of the program folder that is a symbolic link to a file elsewhere: every writer
// replaces the link with its own file and leaves the other file byte for byte as it was.
TEST_F(ProgramFolderLinks, AWriterReplacesALinkNeverItsTarget)
{
    const struct
    {
        QString name;
        std::function<void()> write;
    } writers[] = {
        {QStringLiteral("listings.dat"),
         [] {
             OwnListing listing;
             listing.Title = QStringLiteral("Bike");
             AppendListing(listing);
             EXPECT_TRUE(SaveListings());
         }},
        {QStringLiteral("sa.dat"),
         [] {
             EXPECT_TRUE(DataLineCodec::writeFile(ProgramFolder::file(QStringLiteral("sa.dat")),
                                                  {QByteArrayLiteral("\"a\"\r\n")}));
         }},
        {TextUtils::PlainText(Literals::CustomCategoriesFile),
         [] {
             AddCustomCategoryPath(1, QStringLiteral("*Mine"), QString(), QString());
             EXPECT_TRUE(SaveCustomCategories());
         }},
        {QStringLiteral("common/toolbar.html"),
         [] {
             EXPECT_TRUE(
                 WriteToolbarHtml(ProgramFolder::file(QStringLiteral("common/toolbar.html")),
                                  "#d4d0c8", "#edE9e1", "#ffffff", "#808080", "#000000"));
         }},
        {QStringLiteral("temp.swf"),
         [] {
             FlashMovie flash(QStringLiteral("ShockwaveFlash1"));
             WebPages::ShowPlaceholderMovie(flash, QColor(236, 233, 216));
         }},
    };
    const QByteArray outsideBytes("the user's own file\r\n");
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name.toStdString());
        QTemporaryDir outside;
        const QString target = outside.filePath(QStringLiteral("precious.txt"));
        TestFiles::write(target, outsideBytes);
        const QString link = ProgramFolder::file(writer.name);
        QDir().mkpath(QFileInfo(link).path());
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(target, link));

        writer.write();
        EXPECT_EQ(TestFiles::read(target), outsideBytes);
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        resetAll();
    }
}

// A folder of the program folder the user linked elsewhere gets its shipped files there; a
// link in a file's place counts as the file and is left alone.
TEST_F(ProgramFolderLinks, ShippedFilesGoIntoAFolderTheUserLinkedElsewhere)
{
    QTemporaryDir shipped;
    TestFiles::write(shipped.filePath(QStringLiteral("templates/Plain.htm")), "<html></html>");
    TestFiles::write(shipped.filePath(QStringLiteral("help.ini")), "[SELL]\r\n");
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), ProgramFolder::file(QStringLiteral("templates"))));
    TestFiles::write(outside.filePath(QStringLiteral("mine.ini")), "the user's own");
    ASSERT_TRUE(
        QFile::link(outside.filePath(QStringLiteral("mine.ini")), ProgramFolder::file("help.ini")));

    EXPECT_EQ(ShippedFiles::copyMissing(shipped.path()),
              QStringList{QStringLiteral("templates/Plain.htm")});
    EXPECT_EQ(TestFiles::read(outside.filePath(QStringLiteral("Plain.htm"))), "<html></html>");
    EXPECT_EQ(TestFiles::read(outside.filePath(QStringLiteral("mine.ini"))), "the user's own");
}

// The toolbar page in a common folder the user linked elsewhere is written there, with no
// box; where it cannot be written, the box names the file and says why in words.
TEST_F(ProgramFolderLinks, TheToolbarGoesWhereTheUserLinkedCommonOrSaysWhyNot)
{
    const QString page = ProgramFolder::file(QStringLiteral("common/toolbar.html"));
    QTemporaryDir outside;
    QDir(ProgramFolder::file(QStringLiteral("common"))).removeRecursively();
    ASSERT_TRUE(QFile::link(outside.path(), ProgramFolder::file(QStringLiteral("common"))));
    {
        Questions::ScriptedAnswers answers({});
        EXPECT_TRUE(WriteToolbarHtml(page, "#d4d0c8", "#ede9e1", "#ffffff", "#808080", "#000000"));
        EXPECT_TRUE(answers.asked().isEmpty());
        EXPECT_TRUE(
            TestFiles::read(outside.filePath(QStringLiteral("toolbar.html"))).contains("toolbar"));
    }

    QFile::remove(ProgramFolder::file(QStringLiteral("common")));
    TestFiles::write(ProgramFolder::file(QStringLiteral("common")), "a file, not a folder");
    Questions::ScriptedAnswers answers({});
    EXPECT_FALSE(WriteToolbarHtml(page, "#d4d0c8", "#ede9e1", "#ffffff", "#808080", "#000000"));
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(answers.asked()[0].text.toStdString(),
              ("Error creating Bazvin toolbar: \r\n" + page + ": Not a directory").toStdString());
}
