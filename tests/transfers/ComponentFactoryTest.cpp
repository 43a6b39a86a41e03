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

// The upload program started by the bus, with one object of it made.
class ComponentFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.Register(QStringLiteral(BAZVIN_UL_PROGRAM)));
        ASSERT_TRUE(bus.Start());
        factory = std::make_unique<ComponentFactory>(bus.Connection());
        object = factory->NewUpload();
        ASSERT_NE(object, nullptr);
        pid = pid_t(bus.Connection().interface()->servicePid(UploadComponentService()).value());
        ASSERT_GT(pid, 0);
    }

    EndToEndBus bus;
    std::unique_ptr<ComponentFactory> factory;
    std::unique_ptr<BazvinUploadProxy> object;
    pid_t pid = 0;
};

TEST_F(ComponentFactoryTest, AnObjectAnnouncedAfterTheCallerGaveUpIsLetGo)
{
    // The program is held while a caller that waits only briefly asks it for an object.
    ::kill(pid, SIGSTOP);
    ComponentFactory impatient(bus.Connection(), std::chrono::milliseconds(200));
    EXPECT_EQ(impatient.NewUpload(), nullptr);
    ::kill(pid, SIGCONT);

    ReleaseObject(object);
    EXPECT_TRUE(
        Wait::pumpUntil([&] { return !factory->UploadProgramRunning(); }, QDeadlineTimer(30000)));
}

TEST_F(ComponentFactoryTest, AStartCallCountsAsMadeUnlessRefusedOrItsProgramIsGone)
{
    // Refused: an object that no peer has reached cannot greet one.
    EXPECT_FALSE(factory->CallMade(*object, object->Upload()));
    // No answer within the call limit from a program that is only held up.
    ::kill(pid, SIGSTOP);
    EXPECT_TRUE(factory->CallMade(*object, object->Upload()));
    ::kill(pid, SIGCONT);
    // The program has gone.
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(Wait::pumpUntil([&] { return !factory->ProgramOfObjectRunning(*object); },
                                QDeadlineTimer(30000)));
    EXPECT_FALSE(factory->CallMade(*object, object->Upload()));
}

} // namespace
