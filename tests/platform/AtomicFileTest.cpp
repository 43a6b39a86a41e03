#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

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
    constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                 QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFileInfo(path).permissions() & kOthers);
    // Replacing a file that others could read narrows it too.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther);
    ASSERT_TRUE(AtomicFile::write(path, "a=2\n", AtomicFile::Access::OwnerOnly));
    EXPECT_FALSE(QFileInfo(path).permissions() & kOthers);
    EXPECT_EQ(contents(path), "a=2\n");
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.txt"));
    ASSERT_TRUE(AtomicFile::write(path, "old"));
    // A missing folder is not made; a path below a file has no folder; a folder is no file.
    EXPECT_FALSE(AtomicFile::write(dir.filePath(QStringLiteral("missing/x")), "x"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    AtomicFile::Failure failure;
    EXPECT_FALSE(AtomicFile::write(path + QStringLiteral("/below"), "x", AtomicFile::Access::Shared,
                                   &failure));
    EXPECT_NE(failure.code, QFileDevice::NoError);
    EXPECT_FALSE(failure.text.isEmpty());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    EXPECT_FALSE(AtomicFile::write(dir.filePath(QStringLiteral("sub")), "x"));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("sub"))).isDir());
    EXPECT_EQ(contents(path), "old");
}
