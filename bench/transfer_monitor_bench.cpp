// The main program's cost of watching transfers: the CPU time of this process (which holds
// the transfer manager, as the bazvin program does; the component programs run apart) while
// 20 downloads and 20 uploads run against the real BazvinDL and BazvinUL on a private bus,
// per second and per monitor tick; then the idle cost with the listener open and no
// transfer, first with the rows in memory, then shown in the main window's Traffic tab in a
// frame with its status panel, as the bazvin program shows them. The downloads wait on a peer that never answers and the uploads on peers that
// never speak, so every one of them stays running and is polled at every tick.
// Usage: bench_transfer_monitor [busy seconds, default 30] [idle seconds, default 60]

#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/TransferServices.h"
#include "peer/EndToEndBus.h"
#include "platform/Wait.h"
#include "server/ServerGlobals.h"
#include "transfers/TrafficTab.h"
#include "transfers/TransferManager.h"

#include <cstdio>
#include <ctime>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr int Transfers = 20;

double ownCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

void setSetting(const char* scrambledKey, const QString& value)
{
    Reg::SaveTextSetting(TextUtils::PlainText(scrambledKey), value);
}

// CPU milliseconds of this process over `seconds` of monitor ticks, in a plain event loop
// (the program's own: no polling of the measurement's making).
double measure(int seconds)
{
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    const double before = ownCpuMs();
    loop.exec();
    return ownCpuMs() - before;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    QTemporaryDir config;
    qputenv("BAZVIN_HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int busySeconds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const int idleSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 60;

    EndToEndBus bus;
    if (!bus.Register(QStringLiteral(BAZVIN_DL_PROGRAM)) ||
        !bus.Register(QStringLiteral(BAZVIN_UL_PROGRAM)) || !bus.Start()) {
        std::fprintf(stderr, "cannot start the private bus with the components\n");
        return 1;
    }
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        setSetting(Literals::SettingListenPort, QString::number(probe.serverPort()));
    }
    setSetting(Literals::SettingMaxTransfers, QStringLiteral("100"));
    serverGlobals().OwnUserName = QStringLiteral("bench");

    MemoryTransferGrid downloads;
    MemoryTransferGrid uploads;
    TransferManager manager(bus.Connection(), downloads, uploads);
    manager.SetSharedRoot(home.path() + QStringLiteral("/user/my_ads/"));
    manager.RestartListener();

    // The listener's idle cost first, before any transfer has run.
    const double idleMs = measure(idleSeconds);
    // The same with the main window's Traffic tab on the screen.
    double windowIdleMs = 0;
    {
        QWidget frame;
        frame.resize(1000, 700);
        auto* panel = new QLabel(&frame);
        panel->setObjectName(QStringLiteral("StatusBar1Panel2"));
        auto* form = new MainForm(&frame);
        new TrafficTab(*form, manager);
        transferServices().MonitorTransfers = [&manager] { manager.MonitorTransfers(); };
        form->resize(frame.size());
        form->ShowTab(3);
        frame.show();
        Wait::pumpFor(500);
        windowIdleMs = measure(idleSeconds);
        transferServices().MonitorTransfers = nullptr;
    }
    manager.AdoptTimer(nullptr);

    // 20 uploads: peers that connect and never speak. Each connection is followed by the
    // next listener's Listen at once instead of at the third tick.
    QList<QTcpSocket*> peers;
    for (int i = 0; i < Transfers; ++i) {
        auto* peer = new QTcpSocket(&app);
        peer->connectToHost(QHostAddress::LocalHost, serverGlobals().ListenPortText.toUShort());
        peers << peer;
        if (!Wait::pumpUntil([&] { return manager.UploadTable().Count() == i + 1; },
                             QDeadlineTimer(20000))) {
            std::fprintf(stderr, "upload %d did not arrive\n", i + 1);
            return 1;
        }
        Wait::pumpUntil([&] { return manager.Listener() != nullptr; }, QDeadlineTimer(5000));
        manager.Listen();
    }
    // 20 downloads from a seller who accepts and never answers.
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost, 0);
    for (int i = 0; i < Transfers; ++i)
        manager.DownloadListing(
            ResultContact{QStringLiteral("seller"), QStringLiteral("Listing %1").arg(i),
                          QStringLiteral("127.0.0.1"), QString::number(silent.serverPort())},
            false, ResultRow(), -1);
    Wait::pumpFor(1500);
    const int active = manager.CountActiveTransfers();
    const double busyMs = measure(busySeconds);
    const int stillActive = manager.CountActiveTransfers();
    manager.CancelAllTransfers();

    std::printf("transfer monitor, %d downloads + %d uploads running (%d active at the end)\n",
                Transfers, Transfers, stillActive);
    std::printf("  busy: %.1f ms CPU over %d s = %.2f %% of one core, %.2f ms per tick, "
                "%.3f ms per transfer and tick\n",
                busyMs, busySeconds, busyMs / (busySeconds * 10.0), busyMs / busySeconds,
                active > 0 ? busyMs / busySeconds / active : 0.0);
    std::printf("  idle (listener open, no transfer): %.1f ms CPU over %d s = %.3f %% of one "
                "core\n",
                idleMs, idleSeconds, idleMs / (idleSeconds * 10.0));
    std::printf("  idle with the Traffic tab shown: %.1f ms CPU over %d s = %.3f %% of one core "
                "(goal: under 0.05 %%)\n",
                windowIdleMs, idleSeconds, windowIdleMs / (idleSeconds * 10.0));
    qDeleteAll(peers);
    return 0;
}
