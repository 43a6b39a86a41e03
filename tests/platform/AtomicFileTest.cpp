/*
 * Writes files into temporary folders through AtomicFile and checks what is on disk afterwards:
 * contents, permissions, links and leftover names. The pattern is to put a known file in place,
 * write again under some hindrance, then read the same path back. Failed writes must report why
 * and leave the earlier bytes, while successful ones replace the name itself. The last test
 * creates leftovers by hand and lets removeLeftovers sort them from similar names.
 */
#include "platform/AtomicFile.h"

#include "support/FileSizeLimit.h"
#include "support/ScopedProgramFolder.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Gives a marker text for a file that cannot be opened, so a missing file never passes for an
// empty one in a comparison.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(AtomicFile, OwnerOnlyFileIsNeverReadableByOthers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.ini"));
    ASSERT_TRUE(AtomicFile::write(path, "a=1\n", AtomicFile::Access::OwnerOnly));
    EXPECT_EQ(contents(path), "a=1\n");
    // Covers reading and writing by group and others. The owner's own bits are left out because
    // the file must stay usable to its owner.
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFileInfo(path).permissions() & kOthers);
    // Replacing a file that others could read narrows it too.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther);
    // The old file is now readable by others, so taking over its mode, as a Shared write does in
    // AReplacedFileKeepsItsMode, would fail the next check.
    ASSERT_TRUE(AtomicFile::write(path, "a=2\n", AtomicFile::Access::OwnerOnly));
    EXPECT_FALSE(QFileInfo(path).permissions() & kOthers);
    EXPECT_EQ(contents(path), "a=2\n");
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.txt"));
    // This file is the witness: none of the failing writes below may change it, which the last
    // line of the test checks.
    ASSERT_TRUE(AtomicFile::write(path, "old"));
    // A missing folder is not made; a path below a file has no folder; a folder is no file.
    EXPECT_FALSE(AtomicFile::write(dir.filePath(QStringLiteral("missing/x")), "x"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    AtomicFile::Failure failure;
    EXPECT_FALSE(AtomicFile::write(path + QStringLiteral("/below"), "x", AtomicFile::Access::Shared,
                                   &failure));
    // Only the presence of a code and a text is checked, not which error it is.
    EXPECT_NE(failure.code, QFileDevice::NoError);
    EXPECT_FALSE(failure.text.isEmpty());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    EXPECT_FALSE(AtomicFile::write(dir.filePath(QStringLiteral("sub")), "x"));
    // The refused write must leave the folder as it was, neither removed nor replaced by a file.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("sub"))).isDir());
    EXPECT_EQ(contents(path), "old");
}

TEST(AtomicFile, AWriteCutShortByAFullDiskFailsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("listings.dat"));
    // Old and new contents have the same length and differ in their letter, so only a comparison
    // of the bytes can tell which of them is on disk.
    const QByteArray old(3000, 'o');
    ASSERT_TRUE(AtomicFile::write(path, old));
    // The new content is 3000 bytes: a limit of 0 lets nothing through, 1000 stops it partway and
    // 2999 cuts off just the last byte. The last case catches a write whose final shortfall goes
    // unnoticed.
    for (const rlim_t limit : {rlim_t(0), rlim_t(1000), rlim_t(2999)}) {
        AtomicFile::Failure failure;
        bool written = true;
        {
            // The limit object lives only in this block, so it is gone before the checks read
            // files and list the folder.
            const FileSizeLimit full(limit);
            written = AtomicFile::write(path, QByteArray(3000, 'n'), AtomicFile::Access::Shared,
                                        &failure);
        }
        EXPECT_FALSE(written) << limit;
        EXPECT_EQ(failure.code, QFileDevice::WriteError) << limit;
        EXPECT_EQ(contents(path), old) << limit;
        // No temporary file is left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("listings.dat")});
    }
}

TEST(AtomicFile, ALinkIsReplacedNeverItsTarget)
{
    const ScopedProgramFolder home;
    QTemporaryDir outside;
    const QString secret = outside.filePath(QStringLiteral("secret.txt"));
    ASSERT_TRUE(AtomicFile::write(secret, "outside"));
    const QString link = home.path() + QStringLiteral("/listings.dat");
    ASSERT_TRUE(QFile::link(secret, link));

    ASSERT_TRUE(AtomicFile::write(link, "inside"));
    // Both checks on the link are needed: had the write followed it, reading through the link
    // would still give "inside", but the name would still be a link.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(link), "inside");
    EXPECT_EQ(contents(secret), "outside");
}

// The links of the target's folders are followed, wherever they lead: a folder the user
// linked elsewhere is written there (only a link in the file's own place is replaced).
TEST(AtomicFile, AFolderTheUserLinkedElsewhereIsWrittenThere)
{
    const ScopedProgramFolder home;
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), home.path() + QStringLiteral("/common")));
    EXPECT_TRUE(AtomicFile::write(home.path() + QStringLiteral("/common/toolbar.html"), "page"));
    EXPECT_EQ(contents(outside.filePath(QStringLiteral("toolbar.html"))), "page");
    // The link to the folder must survive, since the file is reached through it and only the last
    // part of the path is replaced.
    EXPECT_TRUE(QFileInfo(home.path() + QStringLiteral("/common")).isSymLink());
}

TEST(AtomicFile, AReplacedFileKeepsItsMode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.html"));
    ASSERT_TRUE(AtomicFile::write(path, "one"));
    // Others may read but the group may not, an unusual mix that a newly created file would hardly
    // get by default. Finding it after the write shows that the mode was carried over.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadOther));
    ASSERT_TRUE(AtomicFile::write(path, "two"));
    // Qt also reports the rights of the current user as ReadUser and WriteUser. They are masked
    // out so that only the owner, group and other bits are compared.
    EXPECT_EQ(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
}

// What a killed write leaves is removed by its exact naming; the user's files that merely
// look alike, links and folders stay, and below the folder only where asked.
TEST(AtomicFile, LeftoversOfKilledWritesAreRemovedByTheirExactName)
{
    QTemporaryDir dir;
    // The middle part of the second name has thirteen characters, the longest accepted here. The
    // first name in the kept list adds a fourteenth and must therefore stay.
    const QStringList leftovers = {".bazvin-0.tmp", ".bazvin-3w5e11264sgsf.tmp",
                                   "sub/.bazvin-k2a9.tmp"};
    const QStringList kept = {".bazvin-3w5e11264sgsfx.tmp", // one digit more than 64 bits
                              ".bazvin-.tmp",
                              ".bazvin-ABC.tmp",
                              ".bazvin-abc.tmp.bak",
                              ".bazvin-a_b.tmp",
                              "bazvin-abc.tmp",
                              ".bazvin-abc.txt",
                              "notes.tmp",
                              "listings.dat"};
    for (const QString& name : leftovers + kept) {
        // Makes the folder "sub" for the one leftover that lies below the top.
        QDir().mkpath(QFileInfo(dir.filePath(name)).path());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QTemporaryDir elsewhere;
    // A linked folder holding a well-named leftover: a recursive search that went through the link
    // would delete a file outside the folder.
    ASSERT_TRUE(QFile::link(elsewhere.path(), dir.filePath("linked")));
    QFile outside(elsewhere.filePath(".bazvin-abc.tmp"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    // The names of this link and of the folder after it fit the pattern, so only their kind can
    // save them.
    ASSERT_TRUE(QFile::link(dir.filePath("listings.dat"), dir.filePath(".bazvin-lnk.tmp")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(".bazvin-dir.tmp"));

    // Without the second argument only the top folder is searched, so two of the three leftovers
    // go and the one in "sub" stays for the next call.
    EXPECT_EQ(AtomicFile::removeLeftovers(dir.path()).size(), 2);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("sub/.bazvin-k2a9.tmp")));
    EXPECT_EQ(AtomicFile::removeLeftovers(dir.path(), true),
              QStringList{dir.filePath("sub/.bazvin-k2a9.tmp")});
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    for (const QString& name : kept + QStringList{".bazvin-lnk.tmp", ".bazvin-dir.tmp"})
        EXPECT_TRUE(QFileInfo(dir.filePath(name)).exists() ||
                    QFileInfo(dir.filePath(name)).isSymLink())
            << name.toStdString();
    EXPECT_TRUE(outside.exists()); // no link is followed
}
