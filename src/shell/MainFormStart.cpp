#include "shell/MainFormStart.h"

#include "foundation/DataFileReports.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/RegistryEntries.h"
#include "foundation/ShowStatus.h"
#include "foundation/TextUtils.h"
#include "mainwindow/FlashMovie.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/Hints.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHooks.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/Pickers.h"
#include "mainwindow/ShellServices.h"
#include "mainwindow/TransferServices.h"
#include "mainwindow/WebPages.h"
#include "platform/FreedMemory.h"
#include "platform/ProgramFolder.h"
#include "platform/Wait.h"
#include "server/Http.h"
#include "server/Login.h"
#include "server/OnlineMode.h"
#include "server/ReferenceFiles.h"
#include "server/ServerGlobals.h"
#include "server/ServerLink.h"
#include "server/ServerNeighbours.h"
#include "server/StartupConfig.h"
#include "server/WebLiterals.h"
#include "shell/LaunchCommands.h"
#include "shell/MDIForm1.h"
#include "shell/PendingSearch.h"
#include "shell/ProgramStart.h"
#include "shell/RecommendToFriend.h"
#include "shell/ShellGlobals.h"

#include <exception>
#include <memory>
#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

MainFormState g_state;
MainFormNeighbours g_neighbours;

// A step that failed: the activation ends there.
struct ActivationFailed : std::exception
{
};

QString idleIntervalKey()
{
    return TextUtils::PlainText(Literals::SettingIdleInterval);
}

// Runs `step`, ignoring its failure (the load steps and the last close steps).
template <typename Step>
void ignoringErrors(Step step)
{
    try {
        step();
    } catch (...) {
    }
}

void waitForHiddenStart(MDIForm1& frame)
{
    frame.showMinimized();
    if (frame.trayAvailable())
        frame.hide();
    else
        return; // no notification area: the minimised window is the way back
    Wait::pumpUntil([&frame] { return frame.isVisible(); },
                    QDeadlineTimer(g_state.HiddenStartWaitSeconds * 1000));
}

// The program ended inside one of the activation's waits: nothing more of the start runs.
void stopIfClosed()
{
    if (g_state.Closed)
        throw ActivationFailed();
}

void firstActivation(MainForm& form)
{
    WriteBuiltInStartupValues();
    FetchStartupConfig();
    if (!LoadReferenceData())
        throw ActivationFailed();
    Pickers::FillCategoryCombo(*form.cboAdCategory1, *form.cboAdCategory2, *form.cboAdCategory3,
                               false, QStringLiteral(" "));
    Pickers::FillCategoryCombo(*form.cboCategory1, *form.cboCategory2, *form.cboCategory3, true,
                               QStringLiteral("ALL"));
    Pickers::FillCountryCombo(*form.cboCountry, *form.cboState, QStringLiteral("ALL"));
    Pickers::FillCountryCombo(*form.cboAdCountry, *form.cboAdState, QStringLiteral(" "));
    if (g_neighbours.LoadSavedData && !g_neighbours.LoadSavedData(form))
        throw ActivationFailed();
    ServerGlobals& server = serverGlobals();
    server.IdleInterval = int16_t(
        StartIdleInterval(Reg::GetIntSetting(idleIntervalKey(), -1), server.IdleIntervalCap));
    ownAdsServices().WriteFramePage(WebPages::WebAddress(WebPages::ProductPage()), QString(),
                                    FramePageKind::WebAddress);
    g_state.FirstActivationDone = true;
}

void activationSteps(MainForm& form, MDIForm1& frame)
{
    // Each mode-changing step runs once, even when an earlier activation failed after it.
    if (!g_state.StartWindowDone) {
        g_state.StartWindowDone = true;
        if (shellGlobals().StartInTray)
            waitForHiddenStart(frame);
        else
            frame.showMaximized();
        stopIfClosed();
    }
    if (!g_state.ZoneValuesSet) {
        Reg::SetBrowserZoneValues(true);
        g_state.ZoneValuesSet = true;
    }
    if (!Reg::GetBoolSetting(TextUtils::PlainText(Literals::SettingAutostart), false))
        Reg::SetAutostart(false);
    form.picBanner->setVisible(true);
    if (!g_state.FirstActivationDone)
        firstActivation(form);
    stopIfClosed();
    if (auto& load = mainFormHooks().LoadSearchLocation)
        load();
    shellGlobals().MainFormReady = true;
    OwnAdsServices& ads = ownAdsServices();
    ads.LoadOwnListings();
    ads.BackupListings();
    ads.FillSellGrids(form.listActiveAds, form.listInactiveAds);
    // The load's temporary structures are gone; with a full folder they were tens of MB.
    FreedMemory::giveBack();
    ShowStatus(QString());
    WebPages::ShowPlaceholderMovie(*form.ShockwaveFlash1, form.palette().color(QPalette::Button));
    WebPages::WriteToolbarPage(form.palette());
    LoadCredentials();
    transferServices().SetChatEnabled(Reg::GetChatAccepted());
    const bool setModes = !g_state.ModesSet;
    g_state.ModesSet = true;
    if (setModes && Reg::GetChatWindowShown())
        transferServices().ToggleChatWindow();
    HookMainWindow(&frame);
    stopIfClosed();
    if (setModes)
        GoOnline();
    stopIfClosed();
    RunPendingSearch();
    const ServerGlobals& server = serverGlobals();
    WebPages::PlayBanner(*form.ShockwaveFlash1,
                         QString::fromLatin1(WebLiterals::scheme()) + server.BannerServer +
                             server.BannerPath + QStringLiteral("welcome") +
                             QString::number(OwnVersionText().section('.', 2, 2).toInt()) +
                             QStringLiteral(".swf"));
    if (setModes && Reg::GetHintsEnabled())
        form.menuHints_Click();
    g_state.ActivationComplete = true;
    form.btnSearch->setEnabled(true);
    form.btnSearch->setFocus();
}

} // namespace

MainFormState& mainFormState()
{
    return g_state;
}

void resetMainFormState()
{
    g_state = {};
}

MainFormNeighbours& mainFormNeighbours()
{
    return g_neighbours;
}

int StoredIdleInterval(int interval, int cap)
{
    return interval == cap ? -1 : interval;
}

int StartIdleInterval(int stored, int cap)
{
    return stored < 0 ? cap : stored;
}

void MainFormLoad(MainForm& form)
{
    // Disabled until an activation has run to its end.
    form.btnSearch->setEnabled(false);
    // The window set its menu and control captions and its grids' headers and stored widths
    // as it was built, before the parts beside it added theirs: doing it again here would
    // undo them.
    ignoringErrors([&] { form.LayoutMainWindow(); });
    ignoringErrors([] { http::InitHttpSocket(); });
    ignoringErrors([] { InitServerSocket(); });
    ignoringErrors([] { transferServices().InitTestSocket(); });
    ignoringErrors([] { Reg::RegisterUrlScheme(); });
}

void MainFormActivate(MainForm& form, MDIForm1& frame)
{
    if (g_state.Activating)
        return;
    g_state.Activating = true;
    struct Clear
    {
        ~Clear() { g_state.Activating = false; }
    } clear;
    // The steps end with status texts of their own: what the files read on the way
    // reported is shown after them, not replaced by them.
    DataFileReports::HoldDamageReports();
    try {
        activationSteps(form, frame);
    } catch (...) {
        // The rest of the activation does not run: nothing is saved at close and the
        // Search button stays disabled.
    }
    DataFileReports::ShowHeldDamageReports();
}

void MainFormClose(MainForm& form)
{
    g_state.Closed = true;
    // From here on a failed save is named in the exit's box, after every save of the close.
    DataFileReports::BeginExit();
    ignoringErrors([] { http::ReleaseHttpSocket(); });
    ignoringErrors([] { CloseServerSocket(); });
    ShowStatus(QStringLiteral("Exiting..."));
    if (g_state.ActivationComplete) {
        ignoringErrors([&] { form.SaveGridWidths(); });
        const ServerGlobals& server = serverGlobals();
        Reg::SaveIntSetting(idleIntervalKey(), int16_t(StoredIdleInterval(server.IdleInterval,
                                                                          server.IdleIntervalCap)));
        ownAdsServices().SaveListings();
        if (g_neighbours.SaveSavedData)
            g_neighbours.SaveSavedData(form);
    }
    Reg::SaveChatWindowShown(form.menuWindowChat->isChecked());
    Reg::SaveChatAccepted(transferServices().ChatEnabled());
    // No status bar outlives the close: each file still unsaved (the custom categories, the
    // settings, a file that failed earlier) is saved once more, and what the session's
    // changes still did not reach is named.
    DataFileReports::SaveAgainAndTellUnsavedAtExit();
    ignoringErrors([] {
        if (g_neighbours.ClearDownloadFolder)
            g_neighbours.ClearDownloadFolder();
    });
    ignoringErrors(
        [] { QFile::remove(ProgramFolder::file(TextUtils::PlainText(Literals::TempFile))); });
    // Only values that were saved are written back.
    if (g_state.ZoneValuesSet)
        ignoringErrors([] { Reg::SetBrowserZoneValues(false); });
}

void MainFormUnload(MainForm& form)
{
    form.ShockwaveFlash1->setLoop(false);
    form.ShockwaveFlash1->setPlaying(false);
    UnhookMainWindow();
}

void InstallMainWindow(MDIForm1& frame)
{
    QPointer<MDIForm1> guardedFrame(&frame);
    auto form = std::make_shared<QPointer<MainForm>>();

    MainFormHooks& hooks = mainFormHooks();
    // The activation runs from the event loop, not inside the show or focus change that
    // caused it: its waits pump events, and a window must not change under Qt's feet.
    auto queued = std::make_shared<bool>(false);
    hooks.Activate = [guardedFrame, queued](MainForm& window) {
        if (*queued)
            return;
        *queued = true;
        QPointer<MainForm> guardedWindow(&window);
        QTimer::singleShot(0, &window, [guardedFrame, guardedWindow, queued] {
            *queued = false;
            if (guardedFrame && guardedWindow)
                MainFormActivate(*guardedWindow, *guardedFrame);
        });
    };

    MainWindowHooks& shell = mainWindowHooks();
    shell.ShowTab = [form](int tab) {
        if (*form)
            (*form)->ShowTab(tab);
    };
    shell.ShowMenuHint = [](const QString& text) { Hints::ShowMenuHint(text); };

    // The load steps run once per window, right after it is created (a hidden start shows
    // it only later); the parts installed before the shell add their own steps after ours,
    // on a window whose tabs are all built.
    auto loaded = std::make_shared<QList<QPointer<MainForm>>>();
    hooks.Load = [previous = hooks.Load, loaded](MainForm& window) {
        if (loaded->contains(&window))
            return;
        loaded->append(&window);
        MainFormLoad(window);
        if (!previous)
            return;
        if (window.isWhole())
            previous(window);
        else
            QObject::connect(
                &window, &MainForm::builtWhole, &window, [previous, &window] { previous(window); },
                Qt::SingleShotConnection);
    };

    MainWindowStart& start = mainWindowStart();
    auto create = [form](MDIForm1& frameWindow, MainForm::Construction construction) {
        auto* window = new MainForm(nullptr, construction);
        *form = window;
        window->attachTo(frameWindow.workspace(), frameWindow.menuBar(), frameWindow.HintBar());
        mainFormHooks().Load(*window);
        QObject::connect(&frameWindow, &MDIForm1::layoutNeeded, window,
                         [window] { window->LayoutMainWindow(); });
        QObject::connect(window->menuFileExit, &QAction::triggered, window,
                         [] { shellServices().ExitProgram(); });
        QObject::connect(window->menuHide, &QAction::triggered, &frameWindow,
                         [&frameWindow] { frameWindow.HideToTray(); });
        QObject::connect(window->menuRecommend, &QAction::triggered, window,
                         [] { RecommendToFriend(false); });
        QObject::connect(window->menuGoOffline, &QAction::triggered, window,
                         [] { ToggleOnline(); });
        QObject::connect(window->ShockwaveFlash1, &FlashMovie::FSCommand, window,
                         [](const QString& command, const QString& arguments) {
                             BannerCommand(command, arguments);
                         });
        auto& neighbours = serverNeighbours();
        auto showMode = neighbours.ShowOnlineMode;
        neighbours.ShowOnlineMode = [showMode, form](bool online) {
            if (showMode)
                showMode(online);
            if (*form)
                (*form)->menuGoOffline->setText(serverNeighbours().GoOfflineCaption);
        };
        neighbours.PlayBanner = [form](const QString& movie) {
            if (*form)
                WebPages::PlayBanner(*(*form)->ShockwaveFlash1, movie);
        };
        // Should the start stop before its show, the window is still whole before any event
        // can reach the tabs it is missing.
        if (!window->isWhole())
            QTimer::singleShot(0, window, [window] { window->buildRemainingTabs(); });
    };
    start.Create = [create](MDIForm1& frameWindow) {
        create(frameWindow, MainForm::Construction::Whole);
    };
    start.CreateFirstScreen = [create](MDIForm1& frameWindow) {
        create(frameWindow, MainForm::Construction::FirstScreenFirst);
    };
    start.Show = [form](MDIForm1& frameWindow) {
        if (!*form)
            return;
        // A hidden start keeps the frame window out of sight; the activation minimises it.
        if (!shellGlobals().StartInTray)
            frameWindow.show();
        // The tabs the first screen does not show are built once the window is mapped, before
        // anything is painted or any event handled, so nothing can reach them before they
        // exist and the first screen is drawn whole.
        (*form)->buildRemainingTabs();
        (*form)->show();
        (*form)->activate();
    };
    start.CloseAndUnload = [form] {
        if (!*form)
            return;
        MainFormClose(**form);
        MainFormUnload(**form);
    };
}
