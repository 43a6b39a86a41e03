#include "AdsTestSupport.h"
#include "foundation/DataLineCodec.h"
#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "mainwindow/FlashMovie.h"
#include "mainwindow/WebPages.h"
#include "platform/ProgramFolder.h"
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

// A folder of the program folder linked to a folder elsewhere receives no shipped file.
TEST_F(ProgramFolderLinks, ShippedFilesAreNeverCopiedIntoALinkedOutFolder)
{
    QTemporaryDir shipped;
    TestFiles::write(shipped.filePath(QStringLiteral("templates/Plain.htm")), "<html></html>");
    TestFiles::write(shipped.filePath(QStringLiteral("help.ini")), "[SELL]\r\n");
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), ProgramFolder::file(QStringLiteral("templates"))));

    EXPECT_EQ(ShippedFiles::copyMissing(shipped.path()), QStringList{QStringLiteral("help.ini")});
    EXPECT_TRUE(
        QDir(outside.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}
