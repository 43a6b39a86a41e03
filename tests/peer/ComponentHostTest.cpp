// The bus host of the component programs, in process: a host on one bus connection, its
// creator and a stranger on two others, all on the test's session bus.

#include "peer/protocol/ComponentHost.h"

#include "peer/protocol/ComponentObject.h"
#include "platform/Wait.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace {

// A component object with a small interface of each kind of member.
class Probe : public ComponentObject
{
    Q_OBJECT
    Q_PROPERTY(quint16 Port READ Port WRITE SetPort)
    Q_PROPERTY(qint64 Count READ Count)

public:
    quint16 Port() const { return port_; }
    void SetPort(quint16 port) { port_ = port; }
    qint64 Count() const { return count_; }

public Q_SLOTS:
    // The one method that raises Count, so a test can tell from Count how many Echo calls reached
    // the object.
    QString Echo(const QString& text)
    {
        ++count_;
        return text;
    }
    void Poke(const QString& text) { emit Poked(text); }
    // Reports failure through the base class instead of a return value; the caller is expected to
    // get an error reply.
    void Fail() { FailCall(); }

Q_SIGNALS:
    void Poked(const QString& text);

private:
    quint16 port_ = 0;
    qint64 count_ = 0;
};

// The probe's face on the bus: property access and the first three slots are passed on to the
// probe, which holds the state.
class ProbeAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.bazvin.Probe")
    Q_CLASSINFO("D-Bus Introspection",
                ""
                "  <interface name=\"net.bazvin.Probe\">\n"
                "    <property name=\"Port\" type=\"q\" access=\"readwrite\"/>\n"
                "  </interface>\n")
    Q_PROPERTY(quint16 Port READ Port WRITE SetPort)
    Q_PROPERTY(qint64 Count READ Count)

public:
    // The probe is also the QObject parent, so the adaptor dies with it and the raw pointer cannot
    // outlive its target. QtDBus finds adaptors among an object's children.
    explicit ProbeAdaptor(Probe* parent) : QDBusAbstractAdaptor(parent), probe_(parent) {}
    quint16 Port() const { return probe_->Port(); }
    void SetPort(quint16 port) { probe_->SetPort(port); }
    qint64 Count() const { return probe_->Count(); }

public Q_SLOTS:
    QString Echo(const QString& text) { return probe_->Echo(text); }
    void Poke(const QString& text) { probe_->Poke(text); }
    void Fail() { probe_->Fail(); }
    // Does nothing itself, yet the tests expect the object to be gone afterwards, so the releasing
    // has to happen in the host.
    void Release() {}
    // Returns an empty map, while the snapshot test expects Port and Count in the reply; the host
    // has to supply the values.
    QVariantMap Snapshot() { return {}; }

Q_SIGNALS:
    void Poked(const QString& text);

private:
    Probe* probe_;
};

// Receives the probe's events on the connection it is attached to.
class EventSink : public QObject
{
    Q_OBJECT

public:
    // Kept in order of arrival, duplicates included, so comparing the list also shows an event
    // delivered twice.
    QStringList texts;

public Q_SLOTS:
    // Connected by its signature as a string, so a changed name or parameter fails at run time and
    // not in the compiler.
    void OnPoked(const QString& text) { texts.append(text); }
};

// A call that pumps the event loop while it waits, so that the in-process host answers.
QDBusMessage callPumping(const QDBusConnection& connection, const QDBusMessage& call)
{
    // A blocking call would stop the very loop the host needs to answer. The call times out after
    // 5 s and the pump after 6 s, so a silent host yields a timeout error rather than an
    // unfinished call.
    QDBusPendingCall pending = connection.asyncCall(call, 5000);
    Wait::pumpUntil([&] { return pending.isFinished(); }, QDeadlineTimer(6000));
    return pending.reply();
}

// Gives each test its own bus name and three connections. A test calls startHost, then create,
// then call with the path it got; the host reports its end through the finished flag.
class ComponentHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and serial keep names apart between parallel runs and between tests: the
        // third test of process 4711 gets 4711_3. The letter p in the bus name is needed because a
        // part of a bus name may not begin with a digit.
        const QString tag = QString::number(QCoreApplication::applicationPid()) + QLatin1Char('_') +
                            QString::number(++serial);
        busName = QStringLiteral("net.bazvin.HostTest.p") + tag;
        // Qt hands back the existing connection when a name is reused, so three distinct names are
        // needed for the bus to see three separate callers.
        program = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                QStringLiteral("program") + tag);
        creator = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                QStringLiteral("creator") + tag);
        stranger = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                 QStringLiteral("stranger") + tag);
        ASSERT_TRUE(program.isConnected() && creator.isConnected() && stranger.isConnected());
    }

    void TearDown() override
    {
        // The host goes first, while the connection it serves on is still open.
        host.reset();
        // The vanished-creator test has already hung up two of these, so hangUp must stand being
        // called again.
        for (QDBusConnection* c : {&program, &creator, &stranger})
            hangUp(*c);
    }

    // The default idle time of a minute is far above the waits in the tests, so a host ends early
    // only where a test passes a shorter one.
    void startHost(std::chrono::milliseconds idle = std::chrono::milliseconds(60000))
    {
        ComponentDescription description{busName, QStringLiteral("/Probe"),
                                         [] {
                                             // Runs for each object to be created, so it must
                                             // return a new probe every time, with its adaptor
                                             // already attached.
                                             auto* probe = new Probe;
                                             new ProbeAdaptor(probe);
                                             return static_cast<ComponentObject*>(probe);
                                         },
                                         idle};
        host = std::make_unique<ComponentHost>(description, program);
        // Connected before Start, so that an early Finished is not missed. The lambda uses the
        // fixture, which outlives the host because TearDown destroys the host first.
        QObject::connect(host.get(), &ComponentHost::Finished, [this] { finished = true; });
        ASSERT_TRUE(host->Start());
    }

    // Asks the factory at the root path for an object, which then belongs to the calling
    // connection. Returns its path, or an empty string when the call fails.
    QString create(const QDBusConnection& caller)
    {
        const QDBusMessage reply =
            callPumping(caller, QDBusMessage::createMethodCall(busName, QStringLiteral("/"),
                                                               QStringLiteral("net.bazvin.Factory"),
                                                               QStringLiteral("Create")));
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        return qvariant_cast<QDBusObjectPath>(reply.arguments().value(0)).path();
    }

    // Sends to the probe's interface unless told otherwise; property access passes the standard
    // properties interface. Errors come back as messages, so the caller must check the type.
    QDBusMessage call(const QDBusConnection& caller, const QString& path, const QString& member,
                      const QVariantList& arguments = {},
                      const QString& interface = QStringLiteral("net.bazvin.Probe"))
    {
        QDBusMessage message = QDBusMessage::createMethodCall(busName, path, interface, member);
        message.setArguments(arguments);
        return callPumping(caller, message);
    }

    // Closes a connection for good: the bus sees its unique name go.
    static void hangUp(QDBusConnection& connection)
    {
        // The name has to be read before the variable is overwritten. Connections are reference
        // counted: the variable gives up its share first, and any other copy would keep the
        // connection open after disconnectFromBus.
        const QString name = connection.name();
        connection = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(name);
    }

    // Asks over the creator's connection, so it must not be used once the creator has hung up.
    bool nameOwned() { return creator.interface()->isServiceRegistered(busName).value(); }

    // Static because GoogleTest builds a new fixture for each test; a plain member would restart
    // the count and repeat names.
    static inline int serial = 0;
    QString busName;
    QDBusConnection program{QString()};
    QDBusConnection creator{QString()};
    QDBusConnection stranger{QString()};
    std::unique_ptr<ComponentHost> host;
    bool finished = false;
};

TEST_F(ComponentHostTest, CreatorCallsMethodsPropertiesAndSnapshot)
{
    startHost();
    const QString path = create(creator);
    // Numbering starts at 1 and goes up with each object, even for the same caller.
    ASSERT_EQ(path, QStringLiteral("/Probe/1"));
    EXPECT_EQ(create(creator), QStringLiteral("/Probe/2"));

    QDBusMessage reply = call(creator, path, QStringLiteral("Echo"), {QStringLiteral("hi")});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(reply.arguments().value(0).toString(), QStringLiteral("hi"));

    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    // Set takes a variant, hence the inner QDBusVariant around the typed number. 65535 is the
    // largest quint16 and would turn into -1 if handled as a signed 16-bit value.
    reply = call(creator, path, QStringLiteral("Set"),
                 {QStringLiteral("net.bazvin.Probe"), QStringLiteral("Port"),
                  QVariant::fromValue(QDBusVariant(QVariant::fromValue(quint16(65535))))},
                 properties);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(reply.errorName());
    reply = call(creator, path, QStringLiteral("Get"),
                 {QStringLiteral("net.bazvin.Probe"), QStringLiteral("Port")}, properties);
    const QVariant port = qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant();
    // The type is checked as well, since a wider integer would give the same number and hide a
    // lost type.
    EXPECT_EQ(port.metaType(), QMetaType::fromType<quint16>());
    EXPECT_EQ(port.value<quint16>(), 65535);

    reply = call(creator, path, QStringLiteral("Snapshot"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    // A map may arrive still in its wire form, which qdbus_cast unpacks.
    const QVariantMap snapshot = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    EXPECT_EQ(snapshot.value(QStringLiteral("Port")).toInt(), 65535);
    EXPECT_EQ(snapshot.value(QStringLiteral("Count")).metaType(), QMetaType::fromType<qint64>());
    // One Echo was made above, so the count is 1.
    EXPECT_EQ(snapshot.value(QStringLiteral("Count")).toLongLong(), 1);
}

TEST_F(ComponentHostTest, FailedAndRefusedCallsAreErrorsWithoutText)
{
    startHost();
    const QString path = create(creator);
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    struct Case
    {
        // Printed on failure to tell which row of the table went wrong.
        const char* what;
        // A copy that shares the connection, so it stays open at least as long as the table.
        QDBusConnection caller;
        QString member;
        QVariantList arguments;
        QString interface;
    };
    // Five calls by the stranger that are refused for who is asking, then five by the creator that
    // fail for what is asked. In the latter, 42 is no string, -1 is an int32 and not a uint16, and
    // Count has no setter.
    const Case cases[] = {
        {"stranger calls a method",
         stranger,
         QStringLiteral("Echo"),
         {QStringLiteral("x")},
         QStringLiteral("net.bazvin.Probe")},
        {"stranger reads a property",
         stranger,
         QStringLiteral("Get"),
         {QStringLiteral("net.bazvin.Probe"), QStringLiteral("Port")},
         properties},
        {"stranger writes a property",
         stranger,
         QStringLiteral("Set"),
         {QStringLiteral("net.bazvin.Probe"), QStringLiteral("Port"),
          QVariant::fromValue(QDBusVariant(QVariant::fromValue(quint16(1))))},
         properties},
        {"stranger releases",
         stranger,
         QStringLiteral("Release"),
         {},
         QStringLiteral("net.bazvin.Probe")},
        {"stranger introspects",
         stranger,
         QStringLiteral("Introspect"),
         {},
         QStringLiteral("org.freedesktop.DBus.Introspectable")},
        {"method reports failure",
         creator,
         QStringLiteral("Fail"),
         {},
         QStringLiteral("net.bazvin.Probe")},
        {"unknown method",
         creator,
         QStringLiteral("Nothing"),
         {},
         QStringLiteral("net.bazvin.Probe")},
        {"wrong argument type",
         creator,
         QStringLiteral("Echo"),
         {42},
         QStringLiteral("net.bazvin.Probe")},
        {"property of the wrong type",
         creator,
         QStringLiteral("Set"),
         {QStringLiteral("net.bazvin.Probe"), QStringLiteral("Port"),
          QVariant::fromValue(QDBusVariant(QVariant::fromValue(qint32(-1))))},
         properties},
        {"read-only property",
         creator,
         QStringLiteral("Set"),
         {QStringLiteral("net.bazvin.Probe"), QStringLiteral("Count"),
          QVariant::fromValue(QDBusVariant(QVariant::fromValue(qint64(5))))},
         properties},
    };
    for (const Case& c : cases) {
        const QDBusMessage reply = call(c.caller, path, c.member, c.arguments, c.interface);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.what;
        EXPECT_TRUE(reply.errorMessage().isEmpty()) << c.what;
    }
    // The stranger's write did not land, and the object is still there.
    const QDBusMessage reply =
        call(creator, path, QStringLiteral("Get"),
             {QStringLiteral("net.bazvin.Probe"), QStringLiteral("Port")}, properties);
    // Port starts at 0, so neither the stranger's 1 nor the creator's -1, which would show as
    // 65535 if cut to 16 bits, was stored.
    EXPECT_EQ(qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant().toInt(), 0);
    // Still one object, so the stranger's Release had no effect.
    EXPECT_EQ(host->ObjectCount(), 1);
}

TEST_F(ComponentHostTest, EventsReachOnlyTheCreator)
{
    startHost();
    const QString path = create(creator);
    EventSink mine, theirs;
    // Both sinks subscribe in the same way, with no sender named, so a difference in what they
    // receive comes from how the host sends.
    for (auto [connection, sink] : {std::pair{creator, &mine}, std::pair{stranger, &theirs}})
        ASSERT_TRUE(connection.connect(QString(), path, QStringLiteral("net.bazvin.Probe"),
                                       QStringLiteral("Poked"), sink, SLOT(OnPoked(QString))));
    call(creator, path, QStringLiteral("Poke"), {QStringLiteral("ping")});
    EXPECT_TRUE(Wait::pumpUntil([&] { return !mine.texts.isEmpty(); }, QDeadlineTimer(5000)));
    // Pumps on after the creator has its event, giving a stray copy for the stranger or a second
    // one for the creator time to show up.
    Wait::pumpFor(200);
    EXPECT_EQ(mine.texts, QStringList{QStringLiteral("ping")});
    EXPECT_TRUE(theirs.texts.isEmpty());
}

TEST_F(ComponentHostTest, NameGivenUpWhenLastObjectReleased)
{
    startHost();
    const QString first = create(creator);
    const QString second = create(creator);
    ASSERT_EQ(call(creator, first, QStringLiteral("Release")).type(), QDBusMessage::ReplyMessage);
    // Gives the host a chance to end too early, which the next two checks would catch.
    Wait::pumpFor(100);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(nameOwned());
    // A released path stops answering although the host still runs for the second object.
    EXPECT_EQ(call(creator, first, QStringLiteral("Echo"), {QStringLiteral("x")}).type(),
              QDBusMessage::ErrorMessage);

    ASSERT_EQ(call(creator, second, QStringLiteral("Release")).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(Wait::pumpUntil([&] { return finished; }, QDeadlineTimer(5000)));
    // Checked as soon as Finished has been seen, so the name must be given up by then.
    EXPECT_FALSE(nameOwned());
}

TEST_F(ComponentHostTest, ObjectsOfAVanishedCreatorAreReleased)
{
    startHost();
    create(creator);
    // Here the stranger is a creator in its own right, so the host has to track owners per object.
    const QString kept = create(stranger);
    ASSERT_EQ(host->ObjectCount(), 2);
    hangUp(creator);
    EXPECT_TRUE(Wait::pumpUntil([&] { return host->ObjectCount() == 1; }, QDeadlineTimer(5000)));
    // The survivor must be the other caller's object; the count alone would not tell which one
    // went.
    EXPECT_EQ(call(stranger, kept, QStringLiteral("Echo"), {QStringLiteral("x")}).type(),
              QDBusMessage::ReplyMessage);
    hangUp(stranger);
    EXPECT_TRUE(Wait::pumpUntil([&] { return finished; }, QDeadlineTimer(5000)));
}

TEST_F(ComponentHostTest, IdleProgramEndsWithoutObjects)
{
    // No object is ever created, so the end can come only from the idle time; the 5 s wait leaves
    // ample room over 200 ms.
    startHost(std::chrono::milliseconds(200));
    EXPECT_TRUE(Wait::pumpUntil([&] { return finished; }, QDeadlineTimer(5000)));
    EXPECT_FALSE(nameOwned());
}

} // namespace

#include "ComponentHostTest.moc"
