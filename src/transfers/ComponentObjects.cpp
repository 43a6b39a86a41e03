#include "transfers/ComponentObjects.h"

#include "factoryproxy.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QThread>

namespace {

// Object calls are answered at once by a healthy component.
constexpr int kCallTimeoutMs = 2000;
// How long the bus keeps a Create open for its answer: far longer than the caller waits, so
// that an answer that comes after the caller gave up still arrives and its object can be let
// go. A program that never answers costs one open call until this passes.
constexpr int kLateCreateAnswerMs = 10 * 60 * 1000;

template <typename Proxy>
std::unique_ptr<Proxy> makeProxy(const QString& service, const QString& path,
                                 const QDBusConnection& bus)
{
    if (path.isEmpty() || service.isEmpty())
        return nullptr;
    auto proxy = std::make_unique<Proxy>(service, path, bus);
    proxy->setTimeout(kCallTimeoutMs);
    return proxy;
}

} // namespace

QString DownloadComponentService()
{
    return QStringLiteral("net.bazvin.BazvinDL");
}

QString UploadComponentService()
{
    return QStringLiteral("net.bazvin.BazvinUL");
}

ComponentSnapshot ParseSnapshot(const QVariantMap& p)
{
    ComponentSnapshot s;
    s.valid = true;
    s.ReadyToClose = int16_t(p.value(QStringLiteral("ReadyToClose")).toInt());
    s.CurrentFile = p.value(QStringLiteral("CurrentFile")).toString();
    s.FileList = p.value(QStringLiteral("FileList")).toString();
    s.SkipCount = p.value(QStringLiteral("SkipCount")).toInt();
    s.FileCount = p.value(QStringLiteral("FileCount")).toInt();
    s.FileNumber = p.value(QStringLiteral("FileNumber")).toInt();
    s.FileLengthBytes = p.value(QStringLiteral("FileLengthBytes")).toLongLong();
    s.FolderLengthBytes = p.value(QStringLiteral("FolderLengthBytes")).toLongLong();
    s.FileProgressBytes = p.value(QStringLiteral("FileProgressBytes")).toLongLong();
    s.FolderProgressBytes = p.value(QStringLiteral("FolderProgressBytes")).toLongLong();
    s.ViewAfterDownload = p.value(QStringLiteral("ViewAfterDownload")).toString();
    s.UserName = p.value(QStringLiteral("UserName")).toString();
    s.listing = p.value(QStringLiteral("listing")).toString();
    s.ListenTest = p.value(QStringLiteral("ListenTest")).toBool();
    return s;
}

namespace {

// Lets go of the object of a Create whose caller stopped waiting, once the program answers:
// the program keeps every object until its creator releases it, and ends only when none is
// left.
void releaseWhenAnswered(const QDBusPendingCall& call, const QString& interface,
                         const QDBusConnection& bus)
{
    // Owned by the application, so that a watcher still waiting when the program ends goes too.
    auto* watcher = new QDBusPendingCallWatcher(call, QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [interface, bus](QDBusPendingCallWatcher* answered) {
                         const QDBusPendingReply<QDBusObjectPath> late = *answered;
                         if (!late.isError()) {
                             QDBusConnection(bus).send(QDBusMessage::createMethodCall(
                                 late.reply().service(), late.value().path(), interface,
                                 QStringLiteral("Release")));
                         }
                         answered->deleteLater();
                     });
}

} // namespace

ComponentFactory::ComponentFactory(const QDBusConnection& bus,
                                   std::chrono::milliseconds createTimeout)
    : bus_(bus), createTimeout_(createTimeout)
{
}

ComponentFactory::Created ComponentFactory::create(const QString& service,
                                                   const QString& interface) const
{
    FactoryProxy factory(service, QStringLiteral("/"), bus_);
    factory.setTimeout(kLateCreateAnswerMs);
    QDBusPendingReply<QDBusObjectPath> reply = factory.Create();
    // The answer is taken in by the bus's own thread: waiting here runs no events, like any
    // other blocking call to a component.
    const QDeadlineTimer deadline(createTimeout_);
    while (!reply.isFinished() && !deadline.hasExpired())
        QThread::msleep(1);
    if (!reply.isFinished()) {
        releaseWhenAnswered(reply, interface, bus_);
        return {};
    }
    if (reply.isError())
        return {};
    // The object lives in the process that answered: it is called there by its unique
    // name, so that a call after that process has gone fails at once instead of starting
    // a fresh program that does not know the object.
    return {reply.reply().service(), reply.value().path()};
}

std::unique_ptr<BazvinDownloadProxy> ComponentFactory::NewDownload() const
{
    const Created made = create(DownloadComponentService(),
                                QString::fromLatin1(BazvinDownloadProxy::staticInterfaceName()));
    return makeProxy<BazvinDownloadProxy>(made.owner, made.path, bus_);
}

std::unique_ptr<BazvinUploadProxy> ComponentFactory::NewUpload() const
{
    const Created made = create(UploadComponentService(),
                                QString::fromLatin1(BazvinUploadProxy::staticInterfaceName()));
    return makeProxy<BazvinUploadProxy>(made.owner, made.path, bus_);
}

bool ComponentFactory::ProgramOfObjectRunning(const QDBusAbstractInterface& object) const
{
    QDBusConnectionInterface* names = bus_.interface();
    return names && names->isServiceRegistered(object.service()).value();
}

bool ComponentFactory::CallMade(const QDBusAbstractInterface& object, QDBusPendingCall call) const
{
    call.waitForFinished();
    if (!call.isError())
        return true;
    const QDBusError::ErrorType error = call.error().type();
    return (error == QDBusError::NoReply || error == QDBusError::Timeout) &&
           ProgramOfObjectRunning(object);
}

bool ComponentFactory::UploadProgramRunning() const
{
    QDBusConnectionInterface* names = bus_.interface();
    return names && names->isServiceRegistered(UploadComponentService()).value();
}

bool ComponentFactory::DownloadProgramRunning() const
{
    QDBusConnectionInterface* names = bus_.interface();
    return names && names->isServiceRegistered(DownloadComponentService()).value();
}

bool CallSucceeded(QDBusPendingCall call)
{
    call.waitForFinished();
    return !call.isError();
}
