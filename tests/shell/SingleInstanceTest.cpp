/*
 * Checks that one process at a time owns the program's name on a session bus and that a later
 * start passes its code to the owner. Each test opens a private bus, so an instance on the user's
 * own bus cannot interfere. The first test plays both sides inside this process; the others launch
 * the real program, with bus address and home folder redirected through the environment. Codes
 * arrive through the event loop, so the tests wait for them before comparing.
 */
#include "shell/SingleInstance.h"

#include "PrivateBus.h"
#include "shell/ProgramStart.h"
#include "shell/ShellGlobals.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the program as a second start and gives its exit code (-1 when it did not end).
int runSecondStart(const QStringList& arguments, const QString& home, const QString& bus)
{
    QProcess program;
    // The child keeps the rest of the environment, such as library paths; the bus, the home folder
    // and the display platform are replaced.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus);
    env.insert("BAZVIN_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(BAZVIN_PROGRAM), arguments);
    if (!program.waitForStarted(30000))
        return -1;
    // The hand-over is answered from this process's event loop.
    const bool ended =
        QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 60000);
    // The hung process is killed and then waited for, so that no running child is left when the
    // QProcess goes out of scope.
    if (!ended) {
        program.kill();
        program.waitForFinished();
        return -1;
    }
    // After a crash the exit code has no meaning, so a crash also counts as -1.
    return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
}

} // namespace

TEST(SingleInstance, OneOfTwoClaimsWins)
{
    PrivateBus bus;
    QDBusConnection a = bus.connect("instance-a");
    QDBusConnection b = bus.connect("instance-b");
    ASSERT_TRUE(a.isConnected());
    InstanceService first([](int) {});
    InstanceService second([](int) {});
    EXPECT_EQ(SingleInstance::claim(a, &first), SingleInstance::Claim::First);
    EXPECT_EQ(SingleInstance::claim(b, &second), SingleInstance::Claim::Running);

    QList<int> received;
    InstanceService third([&](int code) { received << code; });
    // With the name released by a, the same claim from b that was refused above now succeeds, and
    // a becomes the side that hands over.
    SingleInstance::release(a);
    EXPECT_EQ(SingleInstance::claim(b, &third), SingleInstance::Claim::First);
    EXPECT_TRUE(SingleInstance::handOver(a, 4));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 5000));
    EXPECT_EQ(received, QList<int>{4});
    SingleInstance::release(b);
}

TEST(SingleInstance, SecondStartHandsOverItsCodeAndLeavesTheProgramFolderAlone)
{
    PrivateBus privateBus;
    QDBusConnection bus = privateBus.connect("running-instance");
    ASSERT_TRUE(bus.isConnected());
    QList<int> received;
    InstanceService running([&](int code) { received << code; });
    ASSERT_EQ(SingleInstance::claim(bus, &running), SingleInstance::Claim::First);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    EXPECT_EQ(runSecondStart({"bazvin:SellWin"}, home.path(), privateBus.address()), 0);
    EXPECT_EQ(runSecondStart({"/systray"}, home.path(), privateBus.address()), 0);
    EXPECT_EQ(runSecondStart({}, home.path(), privateBus.address()), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 3; }, 5000));
    // The link to the sell window gives 3; the tray switch and a start without arguments both give
    // 0. The order shows that each start was delivered before the next began.
    EXPECT_EQ(received, QList<int>({3, 0, 0}));
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());

    // A search link leaves its criteria for the running instance, and only that.
    EXPECT_EQ(runSecondStart({"bazvin:Search?user=x"}, home.path(), privateBus.address()), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 4; }, 5000));
    // value(3) yields 0 when the fourth code is missing, so a failed wait ends in a failed
    // comparison and not in an index past the end.
    EXPECT_EQ(received.value(3), 5);
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"srchtemp.txt"});

    SingleInstance::release(bus);
}

TEST(SingleInstance, RestartStartsTheNewInstanceAfterTheNameIsFree)
{
    PrivateBus privateBus;
    QDBusConnection bus = privateBus.connect("restarting-instance");
    ASSERT_TRUE(bus.isConnected());
    InstanceService old([](int) {});
    ASSERT_EQ(SingleInstance::claim(bus, &old), SingleInstance::Claim::First);
    QTemporaryDir home;
    // The restarted program takes its bus and home from this process's environment, so both
    // variables are changed here and put back after the start.
    const QByteArray previousBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray previousHome = qgetenv("BAZVIN_HOME");
    qputenv("DBUS_SESSION_BUS_ADDRESS", privateBus.address().toLatin1());
    qputenv("BAZVIN_HOME", home.path().toLocal8Bit());

    resetShellGlobals();
    EXPECT_EQ(FinishProgram(bus, QStringLiteral(BAZVIN_PROGRAM)), 0); // no restart asked
    // Claimed again so that the restart below also begins with an instance that holds the name.
    ASSERT_EQ(SingleInstance::claim(bus, &old), SingleInstance::Claim::First);
    shellGlobals().RestartRequested = true;
    const qint64 pid = FinishProgram(bus, QStringLiteral(BAZVIN_PROGRAM));
    // Restored before the assertion on pid: a failed ASSERT leaves the test at once, and later
    // tests would otherwise run with the private bus address.
    qputenv("DBUS_SESSION_BUS_ADDRESS", previousBus);
    qputenv("BAZVIN_HOME", previousHome);
    resetShellGlobals();
    // This also protects the kill below, since a pid of 0 would signal the test's own process
    // group.
    ASSERT_GT(pid, 0);

    // The new instance owns the name: a later start hands over to it.
    QDBusConnection watcher = privateBus.connect("watcher");
    const bool owned = QTest::qWaitFor(
        [&] {
            return watcher.interface()->isServiceRegistered(SingleInstance::kServiceName).value();
        },
        60000);
    // The owner is asked for while the new instance still runs, because the bus drops the name
    // when the process is killed.
    const uint owner =
        owned ? watcher.interface()->servicePid(SingleInstance::kServiceName).value() : 0;
    ::kill(pid_t(pid), SIGKILL);
    EXPECT_TRUE(owned);
    EXPECT_EQ(owner, uint(pid));
}
