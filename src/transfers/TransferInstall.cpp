/*
 * Builds the one transfer manager and the one reachability test and joins them to the rest of the
 * program through tables of callbacks. Calls come in through transferServices() and
 * serverNeighbours(), and the manager's events go out through its hooks to the main window, the
 * shell and the browser. Everything shares one Installed state, which starts the manager on
 * in-memory grids. When the main form loads, a TrafficTab replaces those with the form's own, and
 * when the application is about to quit both objects are shut down.
 */
#include "transfers/TransferInstall.h"

#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHooks.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/ResultRows.h"
#include "mainwindow/ShellServices.h"
#include "mainwindow/TransferServices.h"
#include "mainwindow/WelcomeRun.h"
#include "platform/ProgramFolder.h"
#include "platform/ShellOpen.h"
#include "server/ServerGlobals.h"
#include "server/ServerNeighbours.h"
#include "transfers/ReachabilityTest.h"
#include "transfers/TrafficTab.h"
#include "transfers/TransferManager.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>

namespace {

// The order of the members matters, as they are destroyed from the last to the first: the test
// goes before the manager it was built on, and the manager before the grids it was given.
struct Installed
{
    // The rows live here until the main window's grids take over.
    MemoryTransferGrid downloads;
    MemoryTransferGrid uploads;
    std::unique_ptr<TransferManager> manager;
    std::unique_ptr<ReachabilityTest> reachability;
    // Turns null by itself when the form is deleted, which the hooks and the load handler below
    // rely on.
    QPointer<MainForm> form;
    // A chat is requested or open (the chat side keeps it once it exists).
    bool chatSessionActive = false;
};

Installed& installed()
{
    // Created at the first call and kept until the program ends, so the callbacks can ask for the
    // state instead of capturing it.
    static Installed state;
    return state;
}

void installManagerHooks(TransferManager& manager)
{
    TransferHooks& hooks = manager.Hooks();
    hooks.AppendDownloaded = [](const ResultRow& listing) {
        // With no main window the listing is not added to any grid.
        if (MainForm* form = installed().form)
            ResultRows::AppendResultRow(*form->listDownloaded, listing);
    };
    hooks.ViewDownloadedAd = [](const QString& title, const QString& seller) {
        OwnAdsServices& ads = ownAdsServices();
        // Both services are needed, so a page is opened only when it has just been written.
        if (!ads.WriteFramePage || !ads.CurrentPageFile)
            return;
        ads.WriteFramePage(title, seller, FramePageKind::Downloaded);
        ShellOpen::openFile(ads.CurrentPageFile());
    };
    hooks.ShowTransferIcon = [](bool downloading) {
        ShellServices& shell = shellServices();
        if (downloading && shell.SetTrayIcon)
            shell.SetTrayIcon(QApplication::style()->standardIcon(QStyle::SP_ArrowDown));
        else if (!downloading && shell.RestoreTrayIcon)
            shell.RestoreTrayIcon();
    };
    hooks.TrayMenuShown = [] {
        // The shell's function is looked up at each call, so the shell may set it after this hook
        // is installed. Until then the answer is false.
        auto& visible = shellServices().TrayMenuVisible;
        return visible ? visible() : false;
    };
    hooks.ChatSessionActive = [] { return installed().chatSessionActive; };
    hooks.FrameWindow = []() -> QWidget* {
        auto& frame = shellServices().FrameWindow;
        return frame ? frame() : nullptr;
    };
    hooks.ExitProgram = [](bool restart) {
        ShellServices& shell = shellServices();
        // The restart wish is passed on first, so that the shell already has it when the exit
        // begins.
        if (shell.SetRestartRequested)
            shell.SetRestartRequested(restart);
        if (shell.ExitProgram)
            shell.ExitProgram();
    };
}

// The callbacks hold plain references to the manager and the test, so they may be called only as
// long as Installed still owns both.
void installServices(TransferManager& manager, ReachabilityTest& test)
{
    TransferServices& s = transferServices();
    s.DownloadListing = [&manager](const ResultContact& contact, bool view, const ResultRow& row,
                                   int16_t index) {
        manager.DownloadListing(contact, view, row, index);
    };
    s.CancelAllTransfers = [&manager] { manager.CancelAllTransfers(); };
    s.CountActiveTransfers = [&manager] { return manager.CountActiveTransfers(); };
    s.CountActiveUploads = [&manager] { return manager.CountActiveUploads(); };
    s.MonitorTransfers = [&manager] { manager.MonitorTransfers(); };
    s.RestartListener = [&manager] { manager.RestartListener(); };
    s.ReleaseListener = [&manager] { manager.ReleaseListener(); };
    // The port text belongs to the server's globals and is read at each call, so a change made
    // elsewhere is seen here.
    s.ListenPortText = [] { return serverGlobals().ListenPortText; };
    s.SetListenPortText = [](const QString& port) { serverGlobals().ListenPortText = port; };
    s.InitTestSocket = [&test] { test.InitTestSocket(); };
    s.EnsureReachable = [&test] { return test.EnsureReachable(); };
    s.ShowFirewallTest = [&test] { return test.ShowFirewallTest(); };
    s.AskTestServer = [&test] { return test.AskTestServer(); };
    s.PortTestPassed = [&test] { return test.PortTestPassed; };
    s.SetPortTestPassed = [&test](bool passed) { test.PortTestPassed = passed; };
    s.PortTestState = [&manager] { return manager.PortTestState; };
    s.SetPortTestState = [&manager](int16_t state) { manager.PortTestState = state; };
    s.ExpectTestConnection = [&manager] { return manager.PortTestRunning; };
    s.SetExpectTestConnection = [&manager](bool expect) { manager.PortTestRunning = expect; };
    s.ChatSessionActive = [] { return installed().chatSessionActive; };
    s.SetChatSessionActive = [](bool active) { installed().chatSessionActive = active; };

    ServerNeighbours& n = serverNeighbours();
    // These take the functions as they stand now, so the assignments above must come first.
    // Replacing one in transferServices() later does not change the one here.
    n.RestartListener = s.RestartListener;
    n.EnsureReachable = s.EnsureReachable;
    n.CancelAllTransfers = s.CancelAllTransfers;
    n.CountActiveTransfers = s.CountActiveTransfers;
    n.ReleaseListener = s.ReleaseListener;
    n.PortTestPassed = s.PortTestPassed;
    n.SetPortTestPassed = s.SetPortTestPassed;
    n.ChatSessionActive = s.ChatSessionActive;
    n.SetChatSessionActive = s.SetChatSessionActive;
}

} // namespace

void InstallTransferServices()
{
    Installed& state = installed();
    // A second call does nothing; otherwise the load handler would be chained twice and the
    // running transfers' manager replaced.
    if (state.manager)
        return;
    state.manager = std::make_unique<TransferManager>(QDBusConnection::sessionBus(),
                                                      state.downloads, state.uploads);
    state.manager->SetSharedRoot(
        ProgramFolder::file(TextUtils::PlainText(Literals::OwnAdsFolderSlash)));
    // Needs the manager, so it is created second.
    state.reachability = std::make_unique<ReachabilityTest>(*state.manager);
    ReachabilityTest::Hooks& testHooks = state.reachability->hooks();
    testHooks.FrameWindow = [] {
        auto& frame = shellServices().FrameWindow;
        return frame ? frame() : nullptr;
    };
    testHooks.RunPortTest = [] { RunWelcomePortTest(); };
    testHooks.ExitProgram = [] {
        if (auto& exit = shellServices().ExitProgram)
            exit();
    };
    installManagerHooks(*state.manager);
    installServices(*state.manager, *state.reachability);

    // The component objects go while the bus and the event loop are still there.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
        Installed& s = installed();
        // The test was built on the manager, so it shuts down first, while the manager is still
        // working.
        if (s.reachability)
            s.reachability->Shutdown();
        if (s.manager)
            s.manager->Shutdown();
    });

    // The main window's load hands its Traffic grids and timer to the manager.
    MainFormHooks& hooks = mainFormHooks();
    // An earlier load handler is kept and runs first, so installing this one does not switch it
    // off.
    auto previousLoad = hooks.Load;
    hooks.Load = [previousLoad](MainForm& form) {
        if (previousLoad)
            previousLoad(form);
        Installed& s = installed();
        // While a form is alive, a further load adds no second tab. Once that form is deleted, the
        // pointer is null and the next form to load gets a tab.
        if (s.form || !s.manager)
            return;
        s.form = &form;
        // Not a leak: the tab makes the form its parent and is deleted with it, and its destructor
        // then detaches the manager.
        new TrafficTab(form, *s.manager);
    };
}

TransferManager* installedTransferManager()
{
    return installed().manager.get();
}

ReachabilityTest* installedReachabilityTest()
{
    return installed().reachability.get();
}
