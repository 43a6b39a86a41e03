/*
 * Runs the file helpers against real temporary folders: INI values, listing by mask and attribute,
 * moving, copying and deleting. The helpers report by number, with 1 or -1 for an INI write, 0 for
 * a file operation that worked and another value for a failure, so the tests check the result and
 * then what is left on disk. Deletion is bound to the roots GuardedPath gives, which lie under the
 * program folder; a ScopedProgramFolder therefore has to exist before rootPath is asked. Copying
 * and renaming have no such tie and work in any temporary folder.
 */
#include "foundation/FileHelpers.h"

#include "foundation/GuardedPath.h"
#include "platform/Questions.h"
#include "support/ScopedProgramFolder.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace FileHelpers;

TEST(IniValues, ReadGivesShortValuesAsTheyAre)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("help.ini");
    struct Case
    {
        QByteArray value;
        QByteArray read;
    };
    const QByteArray long255(255, 'x');
    // Blanks around a value are lost, while bytes above 127 come back unchanged.
    const Case cases[] = {
        {"7", "7"}, // one character reads as itself
        {"12", "12"},       {"", ""}, {"  padded  ", "padded"}, {"caf\xE9 \x80", "caf\xE9 \x80"},
        {long255, long255}, // the longest value a write accepts reads back whole
    };
    for (const Case& c : cases) {
        // Every round writes the same key, so each value must replace the one before; the empty
        // value follows 12 and must not leave it standing. Section and key are read back in
        // another letter case to show that case doesn't matter.
        ASSERT_EQ(WriteIniValue("SEARCH", "key", c.value, file), 1) << c.value.constData();
        EXPECT_EQ(ReadIniValue("search", "KEY", file), c.read) << c.value.constData();
    }
    // A missing key and a missing file both read as empty, just like a stored empty value, so a
    // caller can't tell them apart.
    EXPECT_EQ(ReadIniValue("SEARCH", "missing", file), QByteArray());
    EXPECT_EQ(ReadIniValue("SEARCH", "key", dir.filePath("none.ini")), QByteArray());
}

TEST(IniValues, WriteRefusesKeysAndValuesOf256Characters)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("config.ini");
    const QByteArray long256(256, 'y');
    // The first pair has a value of 256 characters, the second a key of that length; either alone
    // is enough for a refusal.
    for (const auto& [key, value] : {std::pair{QByteArray("k"), long256}, {long256, "v"}}) {
        // Answers the message box, and being new for each pair it sees exactly one question.
        Questions::ScriptedAnswers answers({Questions::Ok});
        EXPECT_EQ(WriteIniValue("S", key, value, file), -1);
        ASSERT_EQ(answers.asked().size(), 1);
        EXPECT_EQ(answers.asked()[0].text,
                  QStringLiteral("Can't write more than 255 characters for key or value."));
    }
    // The refusal comes before the file is created.
    EXPECT_FALSE(QFile::exists(file));
}

TEST(ListFiles, FoldersAndFilesByMask)
{
    QTemporaryDir dir;
    TestFiles::write(dir.filePath("b.GIF"), "x");
    TestFiles::write(dir.filePath("a.htm"), "x");
    TestFiles::write(dir.filePath("noext"), "x");
    TestFiles::write(dir.filePath(".hidden"), "x");
    QDir(dir.path()).mkdir("Sub");
    // The link matches *.* and *.htm by name, yet it appears in none of the lists expected below.
    QFile::link(dir.filePath("a.htm"), dir.filePath("link.htm"));

    const QString all = dir.path() + "/*.*";
    // The directory attribute adds folders, with . and .., to the ordinary files instead of
    // selecting folders alone. The mask *.* also matches noext, which has no dot, and sorting
    // ignores case, so a.htm comes before b.GIF and Sub comes last.
    EXPECT_EQ(ListFiles(all, ATTR_DIRECTORY),
              QStringList({".", "..", "a.htm", "b.GIF", "noext", "Sub"}));
    // Without the directory attribute the folders go, and the hidden attribute brings in .hidden.
    EXPECT_EQ(ListFiles(all, ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE),
              QStringList({".hidden", "a.htm", "b.GIF", "noext"}));
    // A path ending in a slash lists the folder as *.* would.
    EXPECT_EQ(ListFiles(dir.path() + "/", ATTR_NORMAL), QStringList({"a.htm", "b.GIF", "noext"}));
    EXPECT_EQ(ListFiles(dir.path() + "/*.gif", ATTR_NORMAL), QStringList({"b.GIF"}));
    // No match gives a list with one empty string, not an empty list, so callers must test the
    // first entry and not the size.
    EXPECT_EQ(ListFiles(dir.path() + "/*.zip", ATTR_NORMAL), QStringList({QString()}));
    EXPECT_EQ(ListFiles(dir.path() + "/missing/*.*", ATTR_DIRECTORY), QStringList({QString()}));
}

TEST(MakeFolder, IgnoresEveryFailure)
{
    QTemporaryDir dir;
    MakeFolder(dir.filePath("new"));
    EXPECT_TRUE(QFileInfo(dir.filePath("new")).isDir());
    MakeFolder(dir.filePath("new")); // exists
    // Parents aren't created: with no folder "no" there, nothing is made and nothing is reported.
    MakeFolder(dir.filePath("no/parent"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("no")));
}

TEST(RenameFile, MovesButNeverReplaces)
{
    QTemporaryDir dir;
    TestFiles::write(dir.filePath("download/seller/ad/page.htm"), "ad");
    TestFiles::write(dir.filePath("other"), "keep");
    // A folder moves with its contents, here up to another parent.
    EXPECT_EQ(RenameFile(dir.filePath("download/seller/ad"), dir.filePath("saved")), 0);
    EXPECT_EQ(TestFiles::read(dir.filePath("saved/page.htm")), QByteArray("ad"));
    // A plain POSIX rename would silently replace the existing file, so the taken name has to be
    // refused beforehand.
    EXPECT_NE(RenameFile(dir.filePath("saved/page.htm"), dir.filePath("other")), 0);
    EXPECT_EQ(TestFiles::read(dir.filePath("other")), QByteArray("keep"));
    EXPECT_NE(RenameFile(dir.filePath("missing"), dir.filePath("x")), 0);
}

TEST(ShellFileOp, CopyRenamesOnCollisionAndCreatesFolders)
{
    QTemporaryDir dir;
    TestFiles::write(dir.filePath("pic.jpg"), "new");
    TestFiles::write(dir.filePath("ad/pic.jpg"), "old");
    // The target name is taken, so the copy becomes "Copy of pic.jpg". The next call names only
    // the folder, which leads to the same pic.jpg; that and the first copy name are both taken, so
    // it becomes "Copy (2) of pic.jpg". Both calls count as success.
    EXPECT_EQ(ShellFileOp(FO_COPY, dir.filePath("pic.jpg"), dir.filePath("ad/pic.jpg")), 0);
    EXPECT_EQ(ShellFileOp(FO_COPY, dir.filePath("pic.jpg"), dir.filePath("ad")), 0);
    EXPECT_EQ(TestFiles::read(dir.filePath("ad/pic.jpg")), QByteArray("old"));
    EXPECT_EQ(TestFiles::read(dir.filePath("ad/Copy of pic.jpg")), QByteArray("new"));
    EXPECT_EQ(TestFiles::read(dir.filePath("ad/Copy (2) of pic.jpg")), QByteArray("new"));

    // The folders a and a/b are created on the way, and the last part is taken as the new file's
    // name.
    EXPECT_EQ(ShellFileOp(FO_COPY, dir.filePath("pic.jpg"), dir.filePath("a/b/c.jpg")), 0);
    EXPECT_EQ(TestFiles::read(dir.filePath("a/b/c.jpg")), QByteArray("new"));
    EXPECT_NE(ShellFileOp(FO_COPY, dir.filePath("missing.jpg"), dir.filePath("ad")), 0);
}

TEST(ShellFileOp, DeleteRemovesLinksNotTheirTargets)
{
    ScopedProgramFolder home;
    QTemporaryDir outside;
    TestFiles::write(outside.filePath("keep.txt"), "x");
    const QString ad = GuardedPath::rootPath(GuardedPath::Root::OwnAds) + "/My Ad";
    TestFiles::write(ad + "/page.htm", "x");
    QFile::link(outside.path(), ad + "/link");
    QFile::link(outside.filePath("keep.txt"), ad + "/filelink");
    // A single file inside a root may be deleted here, although DeleteFolderTree refuses files.
    EXPECT_EQ(ShellFileOp(FO_DELETE, ad + "/page.htm"), 0);
    EXPECT_EQ(ShellFileOp(FO_DELETE, ad + "/link"), 0);
    EXPECT_EQ(ShellFileOp(FO_DELETE, ad + "/filelink"), 0);
    EXPECT_FALSE(QFileInfo::exists(ad + "/page.htm"));
    // Asks for the link itself, because exists follows a link and would also be false for one left
    // dangling.
    EXPECT_FALSE(QFileInfo(ad + "/link").isSymLink());
    EXPECT_FALSE(QFileInfo(ad + "/filelink").isSymLink());
    EXPECT_TRUE(QFile::exists(outside.filePath("keep.txt")));
    EXPECT_NE(ShellFileOp(FO_DELETE, ad + "/page.htm"), 0);
}

TEST(ShellFileOp, DeleteRefusesWhatDeleteFolderTreeRefuses)
{
    ScopedProgramFolder home;
    QTemporaryDir outside;
    TestFiles::write(outside.filePath("precious.txt"), "x");
    const QString ownAds = GuardedPath::rootPath(GuardedPath::Root::OwnAds);
    TestFiles::write(home.path() + "/listings.dat", "x");
    TestFiles::write(ownAds + "/My Ad/index.html", "x");
    QFile::link(outside.path(), ownAds + "/escape");

    // The climbing path goes from My Ad up to the own-ads root, then to user, then to the program
    // folder, and ends at the real listings.dat. That file and precious.txt exist, so their
    // refusals can't come from a missing file.
    const QString refused[] = {
        "",
        "listings.dat",                          // relative
        outside.filePath("precious.txt"),        // outside every root
        home.path() + "/listings.dat",           // the program folder is no root
        ownAds,                                  // the own-ads root itself
        ownAds + "/My Ad/../../../listings.dat", // climbs out
        ownAds + "/escape/precious.txt",         // through a link to outside
    };
    for (const QString& path : refused)
        EXPECT_NE(ShellFileOp(FO_DELETE, path), 0) << path.toStdString();
    EXPECT_TRUE(QFile::exists(outside.filePath("precious.txt")));
    EXPECT_TRUE(QFile::exists(home.path() + "/listings.dat"));
    EXPECT_TRUE(QFile::exists(ownAds + "/My Ad/index.html"));
    // A folder in the same root is still deleted, so the refusals above depend on the path and not
    // on the operation.
    EXPECT_EQ(ShellFileOp(FO_DELETE, ownAds + "/My Ad"), 0);
    EXPECT_FALSE(QFileInfo::exists(ownAds + "/My Ad"));
}

TEST(ShellFileOp, AFolderIsNeverCopiedIntoItself)
{
    QTemporaryDir dir;
    TestFiles::write(dir.filePath("ad/pic.jpg"), "x");
    // By its text alias/sub lies outside ad, but the link leads back into it, so the check must
    // compare resolved paths.
    QFile::link(dir.filePath("ad"), dir.filePath("alias"));
    EXPECT_NE(ShellFileOp(FO_COPY, dir.filePath("ad"), dir.filePath("ad")), 0);
    EXPECT_NE(ShellFileOp(FO_COPY, dir.filePath("ad"), dir.filePath("ad/sub/deeper")), 0);
    EXPECT_NE(ShellFileOp(FO_COPY, dir.filePath("ad"), dir.filePath("alias/sub")), 0);
    // The refused copies must leave nothing behind, not even a first folder such as sub.
    EXPECT_EQ(QDir(dir.filePath("ad")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"pic.jpg"});
    // Beside itself is fine.
    EXPECT_EQ(ShellFileOp(FO_COPY, dir.filePath("ad"), dir.filePath("backup")), 0);
    EXPECT_EQ(TestFiles::read(dir.filePath("backup/pic.jpg")), QByteArray("x"));
}

TEST(DeleteFolderTree, RefusesAnythingButAFolderStrictlyInsideAnAllowedRoot)
{
    ScopedProgramFolder home;
    const QString download = GuardedPath::rootPath(GuardedPath::Root::Download);
    const QString ownAds = GuardedPath::rootPath(GuardedPath::Root::OwnAds);
    TestFiles::write(download + "/seller/ad/page.htm", "x");
    TestFiles::write(ownAds + "/My Ad/index.html", "x");
    TestFiles::write(home.path() + "/listings.dat", "x");

    // The last path resolves to the own-ads root itself, which is refused like the root written
    // plainly; starting under download doesn't help it.
    const QString refused[] = {
        "",
        "   ",
        "download",                            // relative
        "/",                                   // a bare root
        home.path(),                           // the program folder itself
        home.path() + "/user",                 // above the own-ads root
        ownAds,                                // the own-ads root itself
        ownAds + "/",                          // ... with its trailing slash
        home.path() + "/listings.dat",         // a file
        download + "/seller/ad/page.htm",      // a file inside a root
        download + "/missing",                 // not there
        download + "/../user/my_ads/My Ad/..", // climbs out
    };
    for (const QString& path : refused)
        EXPECT_EQ(DeleteFolderTree(path), -1) << path.toStdString();
    EXPECT_TRUE(QFile::exists(download + "/seller/ad/page.htm"));
    EXPECT_TRUE(QFile::exists(ownAds + "/My Ad/index.html"));
    EXPECT_TRUE(QFile::exists(home.path() + "/listings.dat"));

    // Blanks around the path and a trailing slash are dropped before the checks, which is also why
    // a path of blanks alone counts as empty.
    EXPECT_EQ(DeleteFolderTree("  " + ownAds + "/My Ad/  "), 0);
    EXPECT_FALSE(QFileInfo::exists(ownAds + "/My Ad"));
    EXPECT_TRUE(QFileInfo(ownAds).isDir());
    EXPECT_EQ(DeleteFolderTree(download), 0); // the download folder may be cleared whole
    EXPECT_FALSE(QFileInfo::exists(download));
}

TEST(DeleteFolderTree, NeverFollowsSymbolicLinks)
{
    ScopedProgramFolder home;
    QTemporaryDir outside;
    TestFiles::write(outside.filePath("precious.txt"), "x");
    const QString download = GuardedPath::rootPath(GuardedPath::Root::Download);
    TestFiles::write(download + "/seller/ad/page.htm", "x");
    TestFiles::write(download + "/seller/ad/readonly.txt", "x");
    QFile::setPermissions(download + "/seller/ad/readonly.txt", QFileDevice::ReadOwner);
    QFile::link(outside.path(), download + "/seller/ad/escape");
    QFile::link(outside.path(), download + "/linked");

    // A link to an outside folder is no folder to delete, even inside a root.
    EXPECT_EQ(DeleteFolderTree(download + "/linked"), -1);
    // With a trailing slash the system would look through the link to the folder behind it, so the
    // link has to be recognised without the slash.
    EXPECT_EQ(DeleteFolderTree(download + "/linked/"), -1);
    // Inside a tree the link goes, what it points to stays; read-only files go too.
    EXPECT_EQ(DeleteFolderTree(download + "/seller"), 0);
    EXPECT_FALSE(QFileInfo::exists(download + "/seller"));
    EXPECT_TRUE(QFile::exists(outside.filePath("precious.txt")));
    // This link lies beside the deleted tree, not in it, and the two refused calls left it in
    // place.
    EXPECT_TRUE(QFileInfo(download + "/linked").isSymLink());
}
