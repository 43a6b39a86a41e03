// Two logins of one user on one desktop machine: a client of a second D-Bus session on the
// program folder of a running client tells the user who has the folder and ends, without
// touching the folder.

#include "DesktopProbe.h"
#include "platform/FolderLock.h"
#include "ProgramOnDesktop.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

using namespace DesktopProbe;

namespace {

// The parent of process `pid`, from /proc; 0 when it cannot be read.
qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) state ppid ...": the name may hold blanks, so count from its ")".
    const QByteArray line = stat.readAll();
    const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return rest.size() > 1 ? rest[1].toLongLong() : 0;
}

// The names of every entry below `folder`.
QStringList entries(const QString& folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next();
    names.sort();
    return names;
}

// A file's bytes and last change, to tell that nobody wrote it.
QString stateOf(const QString& path)
{
    QFile file(path);
    const QDateTime changed = QFileInfo(path).lastModified();
    return file.open(QIODevice::ReadOnly)
               ? QString::fromLatin1(file.readAll().toHex()) + QLatin1Char(' ') +
                     QString::number(changed.toMSecsSinceEpoch())
               : QStringLiteral("unreadable");
}

class SharedFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(available()) << "not on the test desktop";
        ASSERT_TRUE(program.ready());
    }

    ProgramOnDesktop program;
};

TEST_F(SharedFolder, AClientOfAnotherSessionTellsWhoHasTheFolderAndEndsTouchingNothing)
{
    QProcess& first = program.start();
    ASSERT_TRUE(
        waitUntil([&] { return program.frameWindow() != 0 && program.asked("/banners/"); }, 60000));
    // The running client writes some files again whenever its window is activated (as when
    // the second client's message goes): what the second would have written is looked at.
    const QStringList before = entries(program.home());
    const QString lockFile = program.home() + QLatin1Char('/') + FolderLock::fileName();
    const QString configuration = program.home() + QStringLiteral("/temp.txt");
    const QString lockBefore = stateOf(lockFile);
    const QString configurationBefore = stateOf(configuration);

    // A search link, which a start in the same session would leave in the folder.
    QProcess& second = program.startInOwnSession({"bazvin:Search?user=intruder"});
    WId box = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (WId window : clientWindows())
                if (parentOf(pid(window)) == second.processId() && title(window) == "Bazvin")
                    box = window;
            return box != 0 && isShownInFront(box);
        },
        60000))
        << "no message of the second client in front";
    saveScreen("shared-folder-in-use");
    const qint64 secondPid = pid(box);

    ASSERT_TRUE(pressKeys("Return"));
    ASSERT_TRUE(waitUntil([&] { return second.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(said.contains(ProgramFolderLock::inUseMessage(
        program.home(), FolderLock::Holder{QSysInfo::machineHostName(), first.processId()})))
        << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(secondPid)));

    EXPECT_EQ(entries(program.home()).join('\n').toStdString(), before.join('\n').toStdString());
    EXPECT_EQ(stateOf(lockFile), lockBefore);
    EXPECT_EQ(stateOf(configuration), configurationBefore);
    EXPECT_EQ(first.state(), QProcess::Running);
}

} // namespace
