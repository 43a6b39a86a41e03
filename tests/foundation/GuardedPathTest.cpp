/*
 * Checks that paths put together from single names stay below one of the three program roots.
 * Tests that need a root first make a ScopedProgramFolder, so the roots lie under its path. The
 * checks move from single names to lists of names, then to the length of a folder entry, symbolic
 * links, and folders whose spelling merely begins like a root's. build refuses by returning
 * nullopt and the predicates by returning false; the last test also runs a real delete to show
 * that a refusal leaves the folder standing.
 */
#include "foundation/GuardedPath.h"

#include "foundation/FileHelpers.h"
#include "support/ScopedProgramFolder.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using GuardedPath::Root;

TEST(GuardedPath, RefusedNames)
{
    // One name must stand for one folder entry, so both kinds of slash are refused, and with them
    // the control characters, which could not be shown faithfully.
    const char* refused[] = {"",    ".",    "..",        "/",        "\\",
                             "a/b", "a\\b", "tab\there", "bell\x07", "del\x7F"};
    // fromLatin1 turns each byte into the character of the same number, so the bytes 0x07 and 0x7F
    // reach the check as control characters.
    for (const char* name : refused)
        EXPECT_FALSE(GuardedPath::isAcceptableName(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(GuardedPath::isAcceptableName(QString(QChar(0x85)))); // a C1 control
    // Dots are special only as the whole names "." and "..": "..." and "a..b" do not climb. Spaces
    // at the ends pass too.
    const char* accepted[] = {"My Ad", "...", ".hidden", "caf\xC3\xA9", "a..b", " x "};
    for (const char* name : accepted)
        EXPECT_TRUE(GuardedPath::isAcceptableName(QString::fromUtf8(name))) << name;
}

TEST(GuardedPath, BuildsOnlyStrictlyInsideItsRoot)
{
    ScopedProgramFolder home;
    const QString download = GuardedPath::rootPath(Root::Download);
    EXPECT_EQ(download, home.path() + "/download");
    EXPECT_EQ(GuardedPath::rootPath(Root::OwnAds), home.path() + "/user/my_ads");
    EXPECT_EQ(GuardedPath::rootPath(Root::Saved), home.path() + "/saved");

    // The names are joined in their order, before this test has made any folder below the root.
    EXPECT_EQ(GuardedPath::build(Root::Download, {"seller", "Bike for sale"}),
              download + "/seller/Bike for sale");
    // Byte names are of the code page.
    EXPECT_EQ(GuardedPath::build(Root::Saved, {"caf\xE9"}),
              home.path() + "/saved/caf" + QChar(0xE9));
    // An empty list would name the root itself, which is not strictly inside it. The last name
    // needs its length of 3, since a plain literal would end at the NUL and arrive as the
    // acceptable "a".
    const QList<QByteArray> refused[] = {
        {}, {""}, {".."}, {"seller", ".."}, {"a/../../x"}, {"..\\x"}, {QByteArray("a\0b", 3)},
    };
    for (const QList<QByteArray>& names : refused)
        EXPECT_EQ(GuardedPath::build(Root::Download, names), std::nullopt);
}

TEST(GuardedPath, NamesLongerThanOneFolderEntryAreRefused)
{
    ScopedProgramFolder home;
    // The limit counts the bytes the file system stores: "\xE9" is two of them.
    EXPECT_NE(GuardedPath::build(Root::Download, {"seller", QByteArray(255, 'x')}), std::nullopt);
    EXPECT_EQ(GuardedPath::build(Root::Download, {"seller", QByteArray(256, 'x')}), std::nullopt);
    // The limit holds for a name in any place of the list, not just the last.
    EXPECT_EQ(GuardedPath::build(Root::Download, {QByteArray(256, 'x'), "title"}), std::nullopt);
    // 128 characters of two bytes make 256, one over the limit of 255; the 127 on the next line
    // make 254 and fit.
    EXPECT_EQ(GuardedPath::build(Root::Saved, {QByteArray(128, '\xE9')}), std::nullopt);
    EXPECT_NE(GuardedPath::build(Root::Saved, {QByteArray(127, '\xE9')}), std::nullopt);
}

TEST(GuardedPath, SymbolicLinkOutOfTheRootIsRefused)
{
    ScopedProgramFolder home;
    QTemporaryDir outside;
    const QString download = GuardedPath::rootPath(Root::Download);
    // The root has to exist before links can be made in it.
    QDir().mkpath(download);
    ASSERT_TRUE(QFile::link(outside.path(), download + "/seller"));
    // The target of this link does not exist. An existence check follows links and would report
    // nothing here, so the link itself has to be looked at.
    ASSERT_TRUE(QFile::link(outside.filePath("nowhere"), download + "/dangling"));
    EXPECT_EQ(GuardedPath::build(Root::Download, {"seller", "ad"}), std::nullopt);
    EXPECT_EQ(GuardedPath::build(Root::Download, {"dangling"}), std::nullopt);
    // Where the system cannot resolve a path (a name longer than a folder entry may be, a
    // loop of links), the links before it are still followed.
    ASSERT_TRUE(QFile::link(download + "/loop", download + "/loop"));
    EXPECT_EQ(GuardedPath::build(Root::Download, {"seller", QByteArray(300, 'x')}), std::nullopt);
    EXPECT_EQ(GuardedPath::build(Root::Download, {"seller", QByteArray(300, 'x'), "ad"}),
              std::nullopt);
    EXPECT_EQ(GuardedPath::build(Root::Download, {"loop", "ad"}), std::nullopt);
    // isDeletable gets a finished path instead of a list of names; the overlong entry must not
    // hide that "seller" before it leads outside.
    EXPECT_FALSE(GuardedPath::isDeletable(download + "/seller/" + QString(300, 'x') + "/ad"));
    // A counter-check: a folder that is missing but is no link still builds, so the refusals above
    // come from the links.
    EXPECT_NE(GuardedPath::build(Root::Download, {"other", "ad"}), std::nullopt);
    EXPECT_FALSE(GuardedPath::isStrictlyInside(download, download));
    EXPECT_TRUE(GuardedPath::isStrictlyInside(download + "/x/y", download));
}

TEST(GuardedPath, AFolderBesideARootWhoseNameStartsWithItIsOutside)
{
    ScopedProgramFolder home;
    const QString download = GuardedPath::rootPath(Root::Download);
    const QString saved = GuardedPath::rootPath(Root::Saved);
    // "download2" begins with "download", so a comparison of the bare spelling, without a
    // separator after the root, would take it for a part of the root.
    for (const QString& folder : {download + "/seller", download + "2/ad", saved, saved + "-old/ad",
                                  GuardedPath::rootPath(Root::OwnAds) + "2/ad"})
        ASSERT_TRUE(QDir().mkpath(folder));

    // Building: a link inside the root that leads to the neighbour is refused.
    ASSERT_TRUE(QFile::link(download + "2", download + "/next"));
    ASSERT_TRUE(QFile::link(saved + "-old", saved + "/old"));
    EXPECT_EQ(GuardedPath::build(Root::Download, {"next", "ad"}), std::nullopt);
    EXPECT_EQ(GuardedPath::build(Root::Saved, {"old", "ad"}), std::nullopt);
    EXPECT_TRUE(GuardedPath::build(Root::Download, {"seller", "ad"}).has_value());
    EXPECT_FALSE(GuardedPath::isStrictlyInside(download + "2/ad", download));
    EXPECT_FALSE(GuardedPath::isStrictlyInside(saved + "-old/ad", saved));

    // Deleting: the neighbours and what they hold are no part of any root.
    for (const QString& path : {download + "2", download + "2/ad", saved + "-old/ad",
                                GuardedPath::rootPath(Root::OwnAds) + "2/ad"}) {
        EXPECT_FALSE(GuardedPath::isDeletable(path)) << path.toStdString();
        // -1 is the refusal; the next line makes sure that nothing was removed before it was
        // given.
        EXPECT_EQ(FileHelpers::DeleteFolderTree(path), -1) << path.toStdString();
        EXPECT_TRUE(QDir(path).exists()) << path.toStdString();
    }
    // A counter-check with a folder really inside the root: 0 means deleted.
    EXPECT_EQ(FileHelpers::DeleteFolderTree(download + "/seller"), 0);
}
