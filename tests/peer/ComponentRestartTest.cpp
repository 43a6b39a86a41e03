// A component program on its way out after its last object was released must not lose the
// next Create: either it takes the call and stays, or its name is gone before it refuses
// anything, so that the bus starts a fresh program. Both real programs, started by a
// private bus, with Create sent the moment the last Release has been answered.

#include "EndToEndBus.h"

#include <gtest/gtest.h>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

struct Program
{
    const char* executable;
    const char* busName;
    const char* interface;
};

void PrintTo(const Program& program, std::ostream* out)
{
    *out << program.busName;
}

class ComponentRestartTest : public ::testing::TestWithParam<Program>
{
};

QDBusMessage call(QDBusConnection& bus, const QString& service, const QString& path,
                  const QString& interface, const QString& member,
                  const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, member);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 20000);
}

TEST_P(ComponentRestartTest, CreateRightAfterTheLastReleaseAlwaysSucceeds)
{
    const Program program = GetParam();
    const QString service = QString::fromLatin1(program.busName);
    const QString interface = QString::fromLatin1(program.interface);
    EndToEndBus bus;
    ASSERT_TRUE(bus.Register(QString::fromLocal8Bit(program.executable)));
    ASSERT_TRUE(bus.Start());

    for (int round = 0; round < 200; ++round) {
        const QDBusMessage created =
            call(bus.Connection(), service, QStringLiteral("/"),
                 QStringLiteral("net.bazvin.Factory"), QStringLiteral("Create"));
        ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage)
            << "round " << round << ": " << qPrintable(created.errorName());
        const QString path = qvariant_cast<QDBusObjectPath>(created.arguments().value(0)).path();

        // The new object is reachable through the bus name, in the program that owns it.
        const QDBusMessage read =
            call(bus.Connection(), service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                 QStringLiteral("Get"), {interface, QStringLiteral("TempStatus")});
        ASSERT_EQ(read.type(), QDBusMessage::ReplyMessage)
            << "round " << round << ": " << qPrintable(read.errorName());

        const QDBusMessage released =
            call(bus.Connection(), service, path, interface, QStringLiteral("Release"));
        ASSERT_EQ(released.type(), QDBusMessage::ReplyMessage)
            << "round " << round << ": " << qPrintable(released.errorName());
    }
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ComponentRestartTest,
                         ::testing::Values(Program{BAZVIN_DL_PROGRAM, "net.bazvin.BazvinDL",
                                                   "net.bazvin.BazvinDownload"},
                                           Program{BAZVIN_UL_PROGRAM, "net.bazvin.BazvinUL",
                                                   "net.bazvin.BazvinUpload"}),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             return std::string(info.index == 0 ? "Download" : "Upload");
                         });

} // namespace
