// Making objects and starting their work: a new object that its program announces only after
// the caller stopped waiting is let go, so that the program still ends once everything else
// has been released; a start call that only ran out of time counts as made while its program
// is there.

#include "peer/EndToEndBus.h"
#include "platform/Wait.h"
#include "transfers/ComponentObjects.h"

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <QDBusConnectionInterface>

namespace {

TEST(ComponentFactoryTest, AnObjectAnnouncedAfterTheCallerGaveUpIsLetGo)
{
    EndToEndBus bus;
    ASSERT_TRUE(bus.Register(QStringLiteral(BAZVIN_UL_PROGRAM)));
    ASSERT_TRUE(bus.Start());
    ComponentFactory patient(bus.Connection());
    std::unique_ptr<BazvinUploadProxy> held = patient.NewUpload();
    ASSERT_NE(held, nullptr);
    const qint64 pid = bus.Connection().interface()->servicePid(UploadComponentService()).value();
    ASSERT_GT(pid, 0);

    // The program is held while a caller that waits only briefly asks it for an object.
    ::kill(pid_t(pid), SIGSTOP);
    ComponentFactory impatient(bus.Connection(), std::chrono::milliseconds(200));
    EXPECT_EQ(impatient.NewUpload(), nullptr);
    ::kill(pid_t(pid), SIGCONT);

    ReleaseObject(held);
    EXPECT_TRUE(
        Wait::pumpUntil([&] { return !patient.UploadProgramRunning(); }, QDeadlineTimer(30000)));
}

TEST(ComponentFactoryTest, AStartCallCountsAsMadeUnlessRefusedOrItsProgramIsGone)
{
    EndToEndBus bus;
    ASSERT_TRUE(bus.Register(QStringLiteral(BAZVIN_UL_PROGRAM)));
    ASSERT_TRUE(bus.Start());
    ComponentFactory factory(bus.Connection());
    std::unique_ptr<BazvinUploadProxy> object = factory.NewUpload();
    ASSERT_NE(object, nullptr);
    const qint64 pid = bus.Connection().interface()->servicePid(UploadComponentService()).value();
    ASSERT_GT(pid, 0);

    // Refused: an object that no peer has reached cannot greet one.
    EXPECT_FALSE(factory.CallMade(*object, object->Upload()));
    // No answer within the call limit from a program that is only held up.
    ::kill(pid_t(pid), SIGSTOP);
    EXPECT_TRUE(factory.CallMade(*object, object->Upload()));
    ::kill(pid_t(pid), SIGCONT);
    // The program has gone.
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(Wait::pumpUntil([&] { return !factory.ProgramOfObjectRunning(*object); },
                                QDeadlineTimer(30000)));
    EXPECT_FALSE(factory.CallMade(*object, object->Upload()));
}

} // namespace
