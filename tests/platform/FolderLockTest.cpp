#include "platform/FolderLock.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

QString lockFile(const QTemporaryDir& dir)
{
    return dir.filePath(FolderLock::fileName());
}

} // namespace

// Two locks of one folder exclude each other even inside one process (each is an open file
// of its own), so the second learns who holds it from the file.
TEST(FolderLock, ASecondLockFindsTheFolderInUseAndWhoHoldsIt)
{
    QTemporaryDir dir;
    FolderLock first;
    ASSERT_EQ(first.lock(dir.path()), FolderLock::Outcome::Locked);
    EXPECT_TRUE(first.held());
    EXPECT_EQ(TestFiles::read(lockFile(dir)),
              QSysInfo::machineHostName().toUtf8() + '\n' + QByteArray::number(::getpid()) + '\n');

    FolderLock second;
    EXPECT_EQ(second.lock(dir.path()), FolderLock::Outcome::InUse);
    EXPECT_FALSE(second.held());
    ASSERT_TRUE(second.holder().has_value());
    EXPECT_EQ(second.holder()->host, QSysInfo::machineHostName());
    EXPECT_EQ(second.holder()->pid, qint64(::getpid()));

    first.release();
    EXPECT_EQ(second.lock(dir.path()), FolderLock::Outcome::Locked);
}

// What a crashed client leaves (its file, no lock) and what a stranger put in the lock
// file's place are taken over; only the lock file is touched.
TEST(FolderLock, ALeftLockFileOrALinkInItsPlaceIsTakenOver)
{
    QTemporaryDir dir;
    TestFiles::write(lockFile(dir), "crashed-host\n4242\n");
    FolderLock lock;
    EXPECT_EQ(lock.lock(dir.path()), FolderLock::Outcome::Locked);
    EXPECT_TRUE(TestFiles::read(lockFile(dir)).endsWith(QByteArray::number(::getpid()) + '\n'));
    lock.release();

    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("target");
    TestFiles::write(target, "keep");
    QFile::remove(lockFile(dir));
    ASSERT_TRUE(QFile::link(target, lockFile(dir)));
    EXPECT_EQ(lock.lock(dir.path()), FolderLock::Outcome::Locked);
    EXPECT_FALSE(QFileInfo(lockFile(dir)).isSymLink());
    EXPECT_EQ(TestFiles::read(target), "keep");
}

TEST(FolderLock, AFolderWithoutRoomForItsLockFileIsUnlockable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(FolderLock::fileName())); // a folder in the file's place
    FolderLock lock;
    EXPECT_EQ(lock.lock(dir.path()), FolderLock::Outcome::Unlockable);
    EXPECT_EQ(lock.lock(dir.filePath("missing")), FolderLock::Outcome::Unlockable);
    EXPECT_FALSE(lock.held());
}

// The lock file is outside input: only a plain host and a positive process id name anyone.
TEST(FolderLock, ReadsAHolderOnlyFromAWellFormedFile)
{
    struct Case
    {
        QByteArray bytes;
        bool named;
    };
    const Case cases[] = {
        {"desk-1.example.org\n31337\n", true},
        {"desk-1\r\n31337\r\n", true},
        {"desk-1\n31337", true},
        {"", false},
        {"desk-1\n", false},              // cut off before the id
        {"desk-1\n0\n", false},           // no process
        {"desk-1\n-5\n", false},          // not a process id
        {"desk-1\n12345678901\n", false}, // longer than any id
        {"desk-1\n12a\n", false},
        {"\n31337\n", false},
        {QByteArray("desk\0evil\n31337\n", 16), false},
        {"desk\x1b[2J\n31337\n", false},
        {"des\x95\xd2\xce\n31337\n", false}, // not UTF-8
        {"\xdb\n31337\n", false},            // cut off in a character
        {"d\xC3\xA9sk\n31337\n", true},
        {QByteArray(256, 'h') + "\n31337\n", false},
        {"desk-1\n31337\n" + QByteArray(2000, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.left(40).toStdString());
        const auto holder = FolderLock::readHolder(c.bytes);
        EXPECT_EQ(holder.has_value(), c.named);
        if (holder) {
            EXPECT_EQ(holder->pid, 31337);
        }
    }
}

TEST(FolderLock, TheMessageNamesTheFolderAndWhoHoldsItWhereKnown)
{
    EXPECT_EQ(ProgramFolderLock::inUseMessage("/home/ann/.local/share/bazvin",
                                              FolderLock::Holder{"desk-1", 31337}),
              "Bazvin cannot start: its program folder /home/ann/.local/share/bazvin is in use by "
              "Bazvin on desk-1 (process 31337). Only one Bazvin at a time can use a program "
              "folder.");
    EXPECT_EQ(ProgramFolderLock::inUseMessage("/srv/b", std::nullopt),
              "Bazvin cannot start: its program folder /srv/b is in use by another Bazvin. Only "
              "one Bazvin at a time can use a program folder.");
}
