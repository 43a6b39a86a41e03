/*
 * Checks that copyMissing fills the program folder from a shipped folder without overwriting what
 * is there. Each test builds both sides in temporary folders, runs the copy and compares the
 * returned relative paths with the files found.
 */
#include "platform/ShippedFiles.h"

#include "platform/ProgramFolder.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // ASSERT_TRUE returns from this helper alone, so it needs a void function and does not stop
    // the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ShippedFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // BAZVIN_HOME is pointed at the temporary folder before the test body runs, because
        // ProgramFolder::file is expected to resolve there. The old value is kept for TearDown.
        previous = qgetenv("BAZVIN_HOME");
        qputenv("BAZVIN_HOME", home.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("BAZVIN_HOME", previous); }

    QTemporaryDir home;
    QTemporaryDir shipped;
    QByteArray previous;
};

} // namespace

TEST_F(ShippedFilesTest, CopiesOnlyWhatTheProgramFolderLacks)
{
    writeFile(shipped.filePath("help.ini"), "[SELL]\r\nNew=shipped\r\n");
    writeFile(shipped.filePath("templates/Plain.htm"), "<html>%ad_name%</html>");
    writeFile(shipped.filePath("templates/Plain.gif"), "GIF89a");
    // The user's own hint file stays as the user left it.
    writeFile(ProgramFolder::file("help.ini"), "[SELL]\r\nNew=mine\r\n");
    QFile::setPermissions(shipped.filePath("templates/Plain.htm"), QFileDevice::ReadOwner);

    // help.ini is missing from the list because the user's copy exists. The .gif comes before the
    // .htm, so the order of the result is checked too.
    EXPECT_EQ(ShippedFiles::copyMissing(shipped.path()),
              (QStringList{"templates/Plain.gif", "templates/Plain.htm"}));
    EXPECT_EQ(readFile(ProgramFolder::file("help.ini")), "[SELL]\r\nNew=mine\r\n");
    EXPECT_EQ(readFile(ProgramFolder::file("templates/Plain.htm")), "<html>%ad_name%</html>");
    // A read-only installed file arrives writable.
    EXPECT_TRUE(QFileInfo(ProgramFolder::file("templates/Plain.htm")).isWritable());

    // A second start copies nothing; a deleted file comes back.
    EXPECT_TRUE(ShippedFiles::copyMissing(shipped.path()).isEmpty());
    // Only the deleted file may be named by the next call, as the other two are still in place.
    QFile::remove(ProgramFolder::file("templates/Plain.gif"));
    EXPECT_EQ(ShippedFiles::copyMissing(shipped.path()), QStringList{"templates/Plain.gif"});
}

TEST_F(ShippedFilesTest, NoShippedFolderCopiesNothing)
{
    // An empty path and a folder that does not exist both give an empty list.
    EXPECT_TRUE(ShippedFiles::copyMissing(QString()).isEmpty());
    EXPECT_TRUE(ShippedFiles::copyMissing(shipped.filePath("absent")).isEmpty());
}
