#include "platform/KeptAside.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

ino_t inode(const QString& path)
{
    struct stat info
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QStringList keptFiles(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList({"*.bad*"}, QDir::Files | QDir::System, QDir::Name);
}

// A file system without second names for the scope of a test.
struct NoSecondNames
{
    NoSecondNames() { KeptAside::setSecondNamesForTests(false); }
    ~NoSecondNames() { KeptAside::setSecondNamesForTests(true); }
};

} // namespace

// Read at every start, an unchanged file is kept once: as a second name where the file system
// has them, else as one copy that later starts find by its bytes.
TEST(KeptAside, AnUnchangedFileIsKeptOnceWithOrWithoutSecondNames)
{
    for (const bool secondNames : {true, false}) {
        SCOPED_TRACE(secondNames ? "second names" : "copies");
        KeptAside::setSecondNamesForTests(secondNames);
        QTemporaryDir dir;
        const QString path = dir.filePath("listings.dat");
        const QByteArray big(3 * 1024 * 1024 + 17, 'x'); // more than one piece
        TestFiles::write(path, big);

        EXPECT_EQ(KeptAside::wholeFile(path), path + ".bad");
        EXPECT_EQ(KeptAside::wholeFile(path), path + ".bad");
        EXPECT_EQ(keptFiles(dir), QStringList{"listings.dat.bad"});
        EXPECT_EQ(TestFiles::read(path + ".bad"), big);
        EXPECT_EQ(inode(path + ".bad") == inode(path), secondNames);
        if (!secondNames) {
            EXPECT_EQ(QFileInfo(path + ".bad").permissions() & 0x0077, 0);
        }

        // Changed in its last byte only: kept anew, and the earlier kept file stays.
        QByteArray changed = big;
        changed.back() = 'y';
        QFile::remove(path);
        TestFiles::write(path, changed);
        EXPECT_EQ(KeptAside::wholeFile(path), path + ".bad2");
        EXPECT_EQ(KeptAside::wholeFile(path), path + ".bad2");
        EXPECT_EQ(TestFiles::read(path + ".bad"), big);
        EXPECT_EQ(TestFiles::read(path + ".bad2"), changed);
        EXPECT_EQ(keptFiles(dir).size(), 2);
    }
    KeptAside::setSecondNamesForTests(true);
}

// One search serves both kinds: what a whole-file keep left serves a copy of the same bytes,
// and the other way round.
TEST(KeptAside, CopiesAndWholeFilesFindEachOther)
{
    NoSecondNames copies;
    QTemporaryDir dir;
    const QString path = dir.filePath("sa.dat");
    TestFiles::write(path, "\"a\"\r\nbroken\r\n");
    EXPECT_EQ(KeptAside::copyOf(path, "\"a\"\r\nbroken\r\n"), path + ".bad");
    EXPECT_EQ(KeptAside::wholeFile(path), path + ".bad");
    EXPECT_EQ(KeptAside::copyOf(path, "\"a\"\r\n"), path + ".bad2");
    EXPECT_EQ(keptFiles(dir).size(), 2);
}

// A link or a folder in a kept file's name never counts as kept, and is left alone.
TEST(KeptAside, OnlyPlainFilesCountAsKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("srchhist.dat");
    TestFiles::write(path, "\"a\"\r\n");
    ASSERT_TRUE(QFile::link(path, path + ".bad"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("srchhist.dat.bad2"));
    EXPECT_EQ(KeptAside::wholeFile(path), path + ".bad3");
    EXPECT_EQ(KeptAside::copyOf(path, "\"a\"\r\n"), path + ".bad3");
    EXPECT_TRUE(QFileInfo(path + ".bad").isSymLink());
    EXPECT_TRUE(KeptAside::wholeFile(dir.filePath("missing.dat")).isEmpty());
}
