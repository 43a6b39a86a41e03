// A new object that its program announces only after the caller stopped waiting is let go,
// so that the program still ends once everything else has been released.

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

} // namespace
