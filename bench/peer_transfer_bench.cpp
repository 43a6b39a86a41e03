// Times the fetch of one listing (20 files, 2 MB in all) from BazvinUL to BazvinDL over
// loopback, both started by a private session bus and kept running between the runs, and
// sets it beside
//  - the floor the protocol itself sets: the client completes each file at its next
//    400 ms flush, so a listing of n files takes about n x 400 ms (the flush timer runs
//    from the object's creation, so the first file may complete sooner and the ratio can
//    fall just under 1);
//  - a plain loopback copy of the same bytes, file by file, with no protocol.
// Prints wall time and CPU time (the two programs', or this process's for the copy), the
// ratios, and the CPU time per transferred megabyte: for the whole listing, and for its file
// data alone (the listing less the same files of one byte each, which cost the messages,
// folder listings and flushes without the data). Usage: bench_peer_transfer [runs]

#include "bazvindownloadproxy.h"
#include "bazvinuploadproxy.h"
#include "factoryproxy.h"
#include "platform/Wait.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <ctime>
#include <netinet/in.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int FileCount = 20;
constexpr qint64 TotalBytes = 2 * 1024 * 1024;
constexpr int FlushMs = 400;

struct Sample
{
    double wallMs = 0;
    double cpuMs = 0;
    double uploadCpuMs = 0; // of cpuMs, the serving program's share
};

// CPU time of a process so far, in milliseconds: the sum over its threads of the time the
// scheduler ran them (nanoseconds in schedstat, finer than the clock ticks of stat).
double processCpuMs(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    double ns = 0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task) + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly))
            ns += stat.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

double ownCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

QList<QByteArray> makeFiles()
{
    QList<QByteArray> files;
    const qint64 each = TotalBytes / FileCount;
    for (int f = 0; f < FileCount; ++f) {
        QByteArray content(f == FileCount - 1 ? TotalBytes - each * (FileCount - 1) : each,
                           Qt::Uninitialized);
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char((i * 31 + f) & 0xFF);
        files.append(content);
    }
    return files;
}

// The bytes of the files in `folder` so far.
qint64 bytesIn(const QString& folder)
{
    qint64 total = 0;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
        total += file.size();
    return total;
}

class Bus
{
public:
    explicit Bus(const QString& root) : root_(root)
    {
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    }
    ~Bus()
    {
        connection_ = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(QStringLiteral("bench"));
        daemon_.terminate();
        daemon_.waitForFinished(3000);
    }

    bool Start()
    {
        for (const char* program : {BAZVIN_DL_PROGRAM, BAZVIN_UL_PROGRAM}) {
            QProcess registration;
            registration.setProcessEnvironment(environment_);
            registration.start(QString::fromLocal8Bit(program), {QStringLiteral("--regserver")});
            if (!registration.waitForFinished(10000) || registration.exitCode() != 0)
                return false;
        }
        daemon_.setProcessEnvironment(environment_);
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1"),
                       QStringLiteral("--address=unix:dir=") + root_});
        if (!daemon_.waitForStarted(5000) ||
            !Wait::pumpUntil([this] { return daemon_.canReadLine(); }, QDeadlineTimer(10000)))
            return false;
        connection_ = QDBusConnection::connectToBus(QString::fromUtf8(daemon_.readLine()).trimmed(),
                                                    QStringLiteral("bench"));
        return connection_.isConnected();
    }

    QDBusConnection& Connection() { return connection_; }
    qint64 Pid(const QString& name)
    {
        const auto pid = connection_.interface()->servicePid(name);
        return pid.isValid() ? qint64(pid.value()) : 0;
    }

private:
    QString root_;
    QProcessEnvironment environment_;
    QProcess daemon_;
    QDBusConnection connection_{QString()};
};

template <typename Proxy>
std::unique_ptr<Proxy> create(const QString& service, QDBusConnection& connection)
{
    FactoryProxy factory(service, QStringLiteral("/"), connection);
    QDBusPendingReply<QDBusObjectPath> reply = factory.Create();
    reply.waitForFinished();
    if (reply.isError())
        return nullptr;
    return std::make_unique<Proxy>(service, reply.value().path(), connection);
}

// One listing through the two programs. Nothing when the fetch fails.
// One listing through the two programs: `name` below `shared`, `totalBytes` in all. Nothing
// when the fetch fails.
std::optional<Sample> fetchThroughPrograms(Bus& bus, const QString& shared, const QString& download,
                                           const QString& name, qint64 totalBytes)
{
    QDir(download).removeRecursively();
    QDir().mkpath(download);
    auto listener =
        create<BazvinUploadProxy>(QStringLiteral("net.bazvin.BazvinUL"), bus.Connection());
    if (!listener)
        return std::nullopt;
    listener->setBufferSize(256);
    listener->setListeningPort(0);
    BazvinUploadProxy* raw = listener.get();
    QObject::connect(raw, &BazvinUploadProxy::Accepted, raw,
                     [raw] { raw->ForceAccept().waitForFinished(); });
    QObject::connect(raw, &BazvinUploadProxy::Connected, raw, [raw, shared] {
        raw->setLocalPath(shared);
        raw->Upload().waitForFinished();
    });
    QDBusPendingReply<QDBusVariant> port = listener->Listen();
    port.waitForFinished();

    auto client =
        create<BazvinDownloadProxy>(QStringLiteral("net.bazvin.BazvinDL"), bus.Connection());
    if (!client)
        return std::nullopt;
    client->setRemoteIP(QStringLiteral("127.0.0.1"));
    client->setRemoteport(port.value().variant().value<quint16>());
    client->setBufferSize(256);
    client->setUserName(QStringLiteral("bench"));
    client->setRemoteFolder(name + QLatin1Char('\\'));
    client->setLocalPath(download);
    client->setMegaByteMax(2);

    const qint64 dl = bus.Pid(QStringLiteral("net.bazvin.BazvinDL"));
    const qint64 ul = bus.Pid(QStringLiteral("net.bazvin.BazvinUL"));
    const double dlBefore = processCpuMs(dl);
    const double ulBefore = processCpuMs(ul);
    QElapsedTimer clock;
    clock.start();
    client->Download().waitForFinished();
    // The end is watched on the disk first, so that polling over the bus costs the programs
    // nothing while the files travel; then the status is read until it is final.
    const QDeadlineTimer deadline(120000);
    Wait::pumpUntil([&] { return bytesIn(download) == totalBytes; }, deadline);
    bool done = false;
    while (!done && !deadline.hasExpired()) {
        done = client->readyToClose() != 0;
        Wait::pumpFor(done ? 0 : 20);
    }
    const double ulCpu = processCpuMs(ul) - ulBefore;
    Sample sample{double(clock.nsecsElapsed()) / 1e6, processCpuMs(dl) - dlBefore + ulCpu, ulCpu};
    const bool complete =
        done && client->readyToClose() == 3 && client->folderProgressBytes() == totalBytes;
    client->Release().waitForFinished();
    listener->UnloadMe().waitForFinished();
    listener->Release().waitForFinished();
    if (!complete)
        return std::nullopt;
    return sample;
}

// The same files over a loopback TCP connection with no protocol: a sending thread writes
// them one after another, this thread reads until each has arrived whole. CPU time is this
// process's, which holds both ends.
Sample plainCopy(const QList<QByteArray>& files)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int sender = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(sender, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    const int receiver = ::accept(listener, nullptr, nullptr);

    const double cpuBefore = ownCpuMs();
    QElapsedTimer clock;
    clock.start();
    std::thread writer([&] {
        for (const QByteArray& file : files) {
            for (qsizetype sent = 0; sent < file.size();) {
                const ssize_t n =
                    ::write(sender, file.constData() + sent, size_t(file.size() - sent));
                if (n <= 0)
                    return;
                sent += n;
            }
        }
    });
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (const QByteArray& file : files) {
        for (qsizetype got = 0; got < file.size();) {
            const ssize_t n = ::read(receiver, buffer.data(),
                                     size_t(std::min<qsizetype>(buffer.size(), file.size() - got)));
            if (n <= 0)
                break;
            got += n;
        }
    }
    writer.join();
    const Sample sample{double(clock.nsecsElapsed()) / 1e6, ownCpuMs() - cpuBefore};
    ::close(sender);
    ::close(receiver);
    ::close(listener);
    return sample;
}

// Each figure's median on its own: the load of the machine moves wall and CPU time apart.
Sample median(const QList<Sample>& samples)
{
    const auto middle = [&samples](double Sample::*field) {
        QList<double> values;
        for (const Sample& sample : samples)
            values.append(sample.*field);
        std::sort(values.begin(), values.end());
        return values.at(values.size() / 2);
    };
    return {middle(&Sample::wallMs), middle(&Sample::cpuMs), middle(&Sample::uploadCpuMs)};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 3);

    QTemporaryDir root;
    const QString shared = root.path() + QStringLiteral("/shared/");
    const QString download = root.path() + QStringLiteral("/download/");
    QDir().mkpath(shared + QStringLiteral("Listing"));
    QDir().mkpath(shared + QStringLiteral("Small"));
    const QList<QByteArray> files = makeFiles();
    for (int f = 0; f < files.size(); ++f) {
        const QString name = QStringLiteral("file%1.bin").arg(f, 2, 10, QLatin1Char('0'));
        QFile file(shared + QStringLiteral("Listing/") + name);
        file.open(QIODevice::WriteOnly);
        file.write(files.at(f));
        // The same listing with one byte a file: what a listing costs without its data.
        QFile small(shared + QStringLiteral("Small/") + name);
        small.open(QIODevice::WriteOnly);
        small.write(files.at(f).left(1));
    }

    Bus bus(root.path());
    if (!bus.Start()) {
        std::fprintf(stderr, "could not start the private session bus\n");
        return 1;
    }

    // One idle object in each program keeps it running between the runs, as the listener
    // keeps BazvinUL running while the client is online. The first run, in programs that
    // have just started, pays their one-time costs (loading and first use of their code)
    // and is shown apart.
    auto keepUpload =
        create<BazvinUploadProxy>(QStringLiteral("net.bazvin.BazvinUL"), bus.Connection());
    auto keepDownload =
        create<BazvinDownloadProxy>(QStringLiteral("net.bazvin.BazvinDL"), bus.Connection());
    const QString listing = QStringLiteral("Listing");
    const QString smallListing = QStringLiteral("Small");
    const auto first = fetchThroughPrograms(bus, shared, download, listing, TotalBytes);
    if (!keepUpload || !keepDownload || !first) {
        std::fprintf(stderr, "the first run failed\n");
        return 1;
    }

    QList<Sample> protocol, bare, copy;
    for (int run = 0; run < runs; ++run) {
        const auto sample = fetchThroughPrograms(bus, shared, download, listing, TotalBytes);
        const auto small = fetchThroughPrograms(bus, shared, download, smallListing, FileCount);
        if (!sample || !small) {
            std::fprintf(stderr, "run %d: a listing did not arrive whole\n", run + 1);
            return 1;
        }
        protocol.append(*sample);
        bare.append(*small);
        copy.append(plainCopy(files));
    }

    const Sample p = median(protocol);
    const Sample b = median(bare);
    const Sample c = median(copy);
    const double floorMs = double(FileCount) * FlushMs;
    std::printf("listing: %d files, %lld bytes; median of %d runs\n", FileCount,
                static_cast<long long>(TotalBytes), runs);
    std::printf("%-34s %10s %10s\n", "", "wall ms", "cpu ms");
    std::printf("%-34s %10.1f %10.1f\n", "BazvinUL -> BazvinDL", p.wallMs, p.cpuMs);
    std::printf("%-34s %10s %10.1f\n", "  of which BazvinUL", "", p.uploadCpuMs);
    std::printf("%-34s %10.1f %10.1f\n", "first run, just started programs", first->wallMs,
                first->cpuMs);
    std::printf("%-34s %10.1f %10.1f\n", "the same files of one byte each", b.wallMs, b.cpuMs);
    std::printf("%-34s %10.1f %10s\n", "protocol floor (400 ms per file)", floorMs, "-");
    std::printf("%-34s %10.1f %10.1f\n", "plain loopback copy", c.wallMs, c.cpuMs);
    const double megabytes = double(TotalBytes) / (1024.0 * 1024.0);
    std::printf("ratio to the floor:        %8.2f (wall)\n", p.wallMs / floorMs);
    std::printf("ratio to the plain copy:   %8.1f (wall) %8.1f (cpu)\n",
                p.wallMs / std::max(c.wallMs, 0.001), p.cpuMs / std::max(c.cpuMs, 0.001));
    std::printf(
        "cpu ms per MB, whole listing:  %8.2f (programs) %8.2f (plain copy) %8.2f (first run)\n",
        p.cpuMs / megabytes, c.cpuMs / megabytes, first->cpuMs / megabytes);
    // The listing's own messages, folder listings and flushes cost the same without data.
    const double dataCpuPerMb = std::max(0.0, p.cpuMs - b.cpuMs) / megabytes;
    const double copyCpuPerMb = c.cpuMs / megabytes;
    std::printf("cpu ms per MB of file data:    %8.2f (programs) %8.2f (plain copy) ratio %.1f\n",
                dataCpuPerMb, copyCpuPerMb, dataCpuPerMb / std::max(copyCpuPerMb, 0.001));
    keepDownload->Release().waitForFinished();
    keepUpload->Release().waitForFinished();
    return 0;
}
