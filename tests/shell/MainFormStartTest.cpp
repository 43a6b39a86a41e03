#include "shell/MainFormStart.h"

#include "ads/CustomCategories.h"
#include "ads/OwnAdsInstall.h"
#include "foundation/Credentials.h"
#include "foundation/DataFileReports.h"
#include "foundation/GuardedPath.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/ShowStatus.h"
#include "foundation/TextUtils.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/Hints.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHooks.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/ShellServices.h"
#include "mainwindow/TransferServices.h"
#include "platform/ProgramFolder.h"
#include "platform/Questions.h"
#include "platform/SettingsBackend.h"
#include "search/AdCommands.h"
#include "server/OnlineMode.h"
#include "server/RequestQueue.h"
#include "server/ScopedSettingsFolder.h"
#include "server/ServerGlobals.h"
#include "server/ServerLink.h"
#include "server/ServerNeighbours.h"
#include "shell/LaunchCommands.h"
#include "shell/MDIForm1.h"
#include "shell/ProgramStart.h"
#include "shell/ShellGlobals.h"
#include "support/FakeMarketServer.h"
#include "support/FakeWebServer.h"
#include "support/FileSizeLimit.h"
#include "support/ScopedProgramFolder.h"
#include "support/TestFiles.h"
#include "support/WebServerAddress.h"

#include <gtest/gtest.h>
#include <optional>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace {

// Every data file of the program folder with its bytes.
QMap<QString, QByteArray> dataFiles()
{
    QMap<QString, QByteArray> files;
    const QDir folder(ProgramFolder::path());
    for (const QString& name : folder.entryList(QDir::Files))
        files.insert(name, TestFiles::read(folder.filePath(name)));
    return files;
}

struct MainFormStartTest : ::testing::Test
{
    ScopedSettingsFolder settings;
    ScopedProgramFolder folder;
    FakeMarketServer market;
    FakeWebServer web;
    std::unique_ptr<MDIForm1> frame;
    int listenerRestarts = 0;
    int chatToggles = 0;

    void SetUp() override
    {
        resetServerGlobals();
        resetServerNeighbours();
        resetShellGlobals();
        resetMainFormState();
        resetMainFormHooks();
        resetOwnAdsServices();
        resetTransferServices();
        resetShellServices();
        RequestQueue::ResetRequestQueue();
        Hints::resetHintState();
        InstallOwnAdsServices();
        serverNeighbours().RestartListener = [this] { ++listenerRestarts; };
        transferServices().ToggleChatWindow = [this] { ++chatToggles; };
        serverNeighbours().EnsureReachable = [] { return true; };
        ASSERT_TRUE(market.start());
        ASSERT_TRUE(web.start());
        web.serveMarketplace("127.0.0.1", market.port());
        market.addUser("buyer", "secret12");
        frame = std::make_unique<MDIForm1>();
        frame->trayAvailable = [] { return true; };
        InstallMainWindow(*frame);
        mainFormNeighbours().ClearDownloadFolder = AdCommands::ClearDownloadFolder;
    }
    void TearDown() override
    {
        CloseServerSocket();
        frame.reset();
        UnhookMainWindow();
        Hints::resetHintState();
        WebServerAddress::forget();
        RequestQueue::ResetRequestQueue();
        resetMainFormHooks();
        resetServerNeighbours();
        resetServerGlobals();
        resetShellGlobals();
        resetMainFormState();
        resetOwnAdsServices();
        resetTransferServices();
        mainFormNeighbours() = {};
        DataFileReports::Reset();
        SetStatusPanelWriter({});
    }

    MainForm* start()
    {
        mainWindowStart().Create(*frame);
        mainWindowStart().Show(*frame);
        return frame->findChild<MainForm*>();
    }

    // A downloaded ad, which lasts one run of the program.
    static QString downloadedAd()
    {
        const QString ad = ProgramFolder::file("download/sam/Red bike/index.html");
        TestFiles::write(ad, "<html>ad</html>");
        return ad;
    }
};

} // namespace

TEST_F(MainFormStartTest, FirstActivationStartsTheProgramAndLaterOnesChangeNoMode)
{
    WebServerAddress::use(web.port());
    Reg::SaveCredentials("buyer", "secret12", "b@example.org");
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    MainForm* form = start();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return mainFormState().ActivationComplete; }, 60000));

    EXPECT_TRUE(mainFormState().FirstActivationDone);
    EXPECT_TRUE(form->btnSearch->isEnabled());
    EXPECT_TRUE(shellGlobals().MainFormReady);
    EXPECT_TRUE(serverGlobals().WorkingOnline);
    EXPECT_EQ(serverGlobals().ServerHost, "127.0.0.1"); // from the start-up configuration
    EXPECT_GT(form->cboCategory1->count(), 1);
    EXPECT_EQ(form->cboCategory1->itemText(0), "ALL");
    EXPECT_GT(form->cboCountry->count(), 1);
    EXPECT_EQ(listenerRestarts, 1);
    EXPECT_EQ(chatToggles, 1); // the chat window setting is on by default
    EXPECT_EQ(serverGlobals().IdleInterval, serverGlobals().IdleIntervalCap);
    EXPECT_FALSE(ownAdsServices().CurrentPageFile().isEmpty()); // the start page
    const bool hintBar = form->hintBarVisible();

    // A focus change: the reloads run again, no mode changes.
    const QString startPage = ownAdsServices().CurrentPageFile();
    form->activate();
    form->activate(); // two queued activations run once
    QTest::qWait(200);
    EXPECT_EQ(listenerRestarts, 1);
    EXPECT_EQ(chatToggles, 1);
    EXPECT_EQ(form->hintBarVisible(), hintBar);
    EXPECT_EQ(ownAdsServices().CurrentPageFile(), startPage);
    EXPECT_TRUE(serverGlobals().WorkingOnline);

    // Close: the eight grids' column widths under their keys, the idle interval stored as
    // the cap's -1, and the downloaded ads gone.
    const QList<FlexGrid*> grids = {
        form->listResults,   form->listDownloaded,  form->listsrchhist,  form->listSavedAds,
        form->listActiveAds, form->listInactiveAds, form->listDownloads, form->listUploads};
    for (int i = 0; i < grids.size(); ++i)
        grids[i]->setColWidth(0, 1500 + 150 * i);
    const QString ad = downloadedAd();
    mainWindowStart().CloseAndUnload();
    for (int i = 0; i < grids.size(); ++i) {
        const QString key = QStringLiteral("fg%1").arg(i + 1);
        const QStringList widths = Reg::GetTextSetting(key).split(';');
        EXPECT_EQ(widths.size(), grids[i]->Cols()) << key.toStdString();
        EXPECT_EQ(widths.value(0), QString::number(1500 + 150 * i)) << key.toStdString();
    }
    EXPECT_EQ(Reg::GetIntSetting(TextUtils::PlainText(Literals::SettingIdleInterval), 0), -1);
    EXPECT_FALSE(QFile::exists(ad));
}

TEST_F(MainFormStartTest, FailedFirstActivationLeavesTheDataFilesAsTheyWere)
{
    WebServerAddress::use(web.port());
    // A step of the first activation fails (the saved data cannot be read).
    int savedDataWrites = 0;
    mainFormNeighbours().LoadSavedData = [](MainForm&) -> bool {
        throw std::runtime_error("unreadable");
    };
    mainFormNeighbours().SaveSavedData = [&](MainForm&) { ++savedDataWrites; };

    TestFiles::write(ProgramFolder::file("listings.dat"),
                     "\"Bike\",\"red\",12.5,#FALSE#,\"\",\"\",\"\",\"\",\"\",\"\","
                     "\"Private\",#2004-01-02#,\"\",#TRUE#,\"\"\r\n");
    TestFiles::write(ProgramFolder::file("sa.dat"), "odd bytes \"\r\n");
    TestFiles::write(ProgramFolder::file("srchhist.dat"), "kept\r\n");
    const QMap<QString, QByteArray> before = dataFiles();

    Questions::ScriptedAnswers answers({}, Questions::Cancel);
    MainForm* form = start();
    ASSERT_NE(form, nullptr);
    QTest::qWait(100);
    ASSERT_TRUE(QTest::qWaitFor([] { return !mainFormState().Activating; }, 60000));
    EXPECT_FALSE(mainFormState().FirstActivationDone);
    EXPECT_FALSE(mainFormState().ActivationComplete);
    EXPECT_FALSE(form->btnSearch->isEnabled());
    EXPECT_FALSE(serverGlobals().WorkingOnline);

    const QString ad = downloadedAd();
    mainWindowStart().CloseAndUnload();
    EXPECT_EQ(savedDataWrites, 0);
    EXPECT_TRUE(Reg::GetTextSetting(QStringLiteral("fg1")).isEmpty());
    // The downloaded ads last one run, whether or not the start completed.
    EXPECT_FALSE(QFile::exists(ad));
    QMap<QString, QByteArray> after = dataFiles();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
}

TEST(MainFormStart, IdleIntervalStoredAsTheCapsMarker)
{
    EXPECT_EQ(StoredIdleInterval(59, 59), -1);
    EXPECT_EQ(StoredIdleInterval(30, 59), 30);
    EXPECT_EQ(StartIdleInterval(-1, 45), 45);
    EXPECT_EQ(StartIdleInterval(-7, 45), 45);
    EXPECT_EQ(StartIdleInterval(20, 45), 20);
}

TEST_F(MainFormStartTest, HiddenStartWaitsUntilTheWindowIsOpenedOrTheTimeIsUp)
{
    WebServerAddress::use(web.port());
    shellGlobals().StartInTray = true;
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    // The activation's wait pumps events: the user opens the window from inside it.
    bool hiddenWhileWaiting = false;
    QTimer::singleShot(500, frame.get(), [&] {
        hiddenWhileWaiting = mainFormState().Activating && !frame->isVisible() &&
                             !mainFormState().FirstActivationDone;
        frame->menuFileRestore_Click();
    });
    QElapsedTimer clock;
    clock.start();
    start();
    ASSERT_TRUE(QTest::qWaitFor([] { return mainFormState().ActivationComplete; }, 60000));
    EXPECT_TRUE(hiddenWhileWaiting);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_LT(clock.elapsed(), 50000); // the wait ended when the window was opened
}

TEST_F(MainFormStartTest, HiddenStartNobodyOpensGoesOnHidden)
{
    WebServerAddress::use(web.port());
    shellGlobals().StartInTray = true;
    mainFormState().HiddenStartWaitSeconds = 1;
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    start();
    ASSERT_TRUE(QTest::qWaitFor([] { return mainFormState().ActivationComplete; }, 60000));
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(MainFormStartTest, LoadStepsRunOnceWithThoseOfTheOtherParts)
{
    resetMainFormHooks();
    int otherLoads = 0;
    mainFormHooks().Load = [&](MainForm&) { ++otherLoads; };
    InstallMainWindow(*frame);
    WebServerAddress::use(web.port());
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    MainForm* form = start(); // the window is shown too, which asks for its load again
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(otherLoads, 1);
    EXPECT_FALSE(form->btnSearch->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([] { return mainFormState().ActivationComplete; }, 60000));
    EXPECT_EQ(otherLoads, 1);
}

TEST_F(MainFormStartTest, TheFrameIsShownBeforeTheTabsItsFirstScreenDoesNotShowAreBuilt)
{
    // The parts beside the window set up its tabs once it is whole, then load theirs; by then
    // the frame window is shown.
    resetMainFormHooks();
    QStringList steps;
    mainFormHooks().Built = [&](MainForm&) {
        steps << QStringLiteral("built, frame shown: %1").arg(frame->isVisible());
    };
    mainFormHooks().Load = [&](MainForm& form) {
        steps << QStringLiteral("loaded, whole: %1").arg(form.isWhole());
    };
    InstallMainWindow(*frame);
    WebServerAddress::use(web.port());
    Questions::ScriptedAnswers answers({}, Questions::Ok);

    mainWindowStart().CreateFirstScreen(*frame);
    auto* form = frame->findChild<MainForm*>();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->isWhole());
    EXPECT_FALSE(form->btnSearch->isEnabled());
    EXPECT_TRUE(steps.isEmpty());
    // Nothing the event loop runs after the start finds the window missing a tab.
    bool wholeForEvents = false;
    QTimer::singleShot(0, form, [&] { wholeForEvents = form->isWhole(); });

    mainWindowStart().Show(*frame);
    EXPECT_EQ(steps.join(QStringLiteral(" | ")).toStdString(),
              "built, frame shown: 1 | loaded, whole: 1");
    ASSERT_TRUE(QTest::qWaitFor([] { return mainFormState().ActivationComplete; }, 60000));
    EXPECT_TRUE(wholeForEvents);
    EXPECT_EQ(steps.size(), 2);
    // The first activation filled the pickers of a tab built after the show.
    EXPECT_GT(form->cboAdCountry->count(), 0);
}

TEST_F(MainFormStartTest, AFailedFirstActivationIsRunAgainAndModesChangeOnce)
{
    WebServerAddress::use(web.port());
    int loads = 0;
    mainFormNeighbours().LoadSavedData = [&](MainForm&) -> bool {
        if (++loads == 1)
            throw std::runtime_error("unreadable once");
        return true;
    };
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    MainForm* form = start();
    QTest::qWait(100);
    ASSERT_TRUE(QTest::qWaitFor([] { return !mainFormState().Activating; }, 60000));
    EXPECT_FALSE(mainFormState().FirstActivationDone);
    EXPECT_TRUE(mainFormState().ZoneValuesSet);

    form->activate();
    ASSERT_TRUE(QTest::qWaitFor([] { return mainFormState().ActivationComplete; }, 60000));
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(mainFormState().FirstActivationDone);
    EXPECT_EQ(listenerRestarts, 1);
    EXPECT_EQ(chatToggles, 1);
}

TEST_F(MainFormStartTest, ClosingInsideTheHiddenWaitStopsTheStart)
{
    WebServerAddress::use(web.port());
    shellGlobals().StartInTray = true;
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    QTimer::singleShot(300, frame.get(), [&] {
        mainWindowStart().CloseAndUnload(); // the session ends while the start waits
        frame->show();
    });
    start();
    QTest::qWait(100);
    ASSERT_TRUE(QTest::qWaitFor([] { return !mainFormState().Activating; }, 60000));
    EXPECT_FALSE(mainFormState().FirstActivationDone);
    EXPECT_FALSE(mainFormState().ActivationComplete);
    EXPECT_FALSE(mainFormState().ZoneValuesSet);
    EXPECT_EQ(listenerRestarts, 0);
    EXPECT_FALSE(serverGlobals().WorkingOnline);
}

TEST_F(MainFormStartTest, DataFileTroubleIsShownAfterTheStartsTextsAndNamedAtExit)
{
    WebServerAddress::use(web.port());
    Reg::SaveCredentials("buyer", "secret12", "b@example.org");
    QDir().mkpath(GuardedPath::rootPath(GuardedPath::Root::OwnAds) + "/Bike");
    TestFiles::write(ProgramFolder::file("listings.dat"), "\"cut\r\n");
    TestFiles::write(ProgramFolder::file(TextUtils::PlainText(Literals::CustomCategoriesFile)),
                     "1,\"*One\"\r\n");
    QStringList shown;
    SetStatusPanelWriter([&shown](int panel, const QString& text) {
        if (panel == 1)
            shown << text;
    });
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    ASSERT_NE(start(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return mainFormState().ActivationComplete; }, 60000));

    // Both reports come in one status text after the start's own, which clears the bar.
    const qsizetype cleared = shown.indexOf(QString());
    ASSERT_GE(cleared, 0);
    qsizetype report = -1;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i].contains("listings.bad") && shown[i].contains("loading custom categories"))
            report = i;
    }
    EXPECT_GT(report, cleared) << shown.join(" | ").toStdString();

    // A save that fails at exit, where no status bar is left, is named in a message box.
    const QString listings = ProgramFolder::file("listings.dat");
    QFile::remove(listings);
    ASSERT_TRUE(QDir().mkdir(listings));
    mainWindowStart().CloseAndUnload();
    ASSERT_FALSE(answers.asked().isEmpty());
    EXPECT_TRUE(answers.asked().last().text.contains(listings))
        << answers.asked().last().text.toStdString();
}

// Files whose save failed in the session (the custom categories, the settings) are saved
// once more at exit, with what the session holds; a file that still fails is named.
struct UnsavedAtExit : MainFormStartTest
{
    QString categories;
    QString settings;

    // A started program whose custom categories (a folder in the file's place) and settings
    // (a full disk) could not be saved; the questions asked at its exit.
    QList<Questions::Asked> exitWithUnsavedFiles(bool roomAgain)
    {
        WebServerAddress::use(web.port());
        Reg::SaveCredentials("buyer", "secret12", "b@example.org");
        Questions::ScriptedAnswers answers({}, Questions::Ok);
        start();
        if (!QTest::qWaitFor([] { return mainFormState().ActivationComplete; }, 60000))
            return {};
        categories = ProgramFolder::file(TextUtils::PlainText(Literals::CustomCategoriesFile));
        settings = SettingsBackend::filePath(TextUtils::PlainText(Literals::SettingsAppName));
        QFile::remove(categories);
        QDir().mkdir(categories);
        AddCustomCategoryPath(1, QStringLiteral("*Mine"));
        {
            const FileSizeLimit full(0);
            Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingMaxDownloadMB), "25");
        }
        EXPECT_EQ(DataFileReports::UnsavedFiles(), (QStringList{categories, settings}));
        if (roomAgain)
            QDir().rmdir(categories);
        const qsizetype askedBefore = answers.asked().size();
        {
            std::optional<FileSizeLimit> full;
            if (!roomAgain)
                full.emplace(0); // every save of the close fails as well
            mainWindowStart().CloseAndUnload();
        }
        return answers.asked().mid(askedBefore);
    }
};

TEST_F(UnsavedAtExit, FilesThatCanBeWrittenAgainAreSavedAndNotNamed)
{
    const QList<Questions::Asked> atExit = exitWithUnsavedFiles(true);
    EXPECT_TRUE(atExit.isEmpty()) << atExit.value(0).text.toStdString();
    EXPECT_TRUE(TestFiles::read(categories).contains("\"*Mine\""));
    EXPECT_EQ(SettingsBackend::read(TextUtils::PlainText(Literals::SettingsAppName),
                                    TextUtils::PlainText(Literals::SettingsSection),
                                    TextUtils::PlainText(Literals::SettingMaxDownloadMB)),
              "25");
}

TEST_F(UnsavedAtExit, FilesThatStillFailAreNamedInOneBox)
{
    const QList<Questions::Asked> atExit = exitWithUnsavedFiles(false);
    ASSERT_EQ(atExit.size(), 1);
    EXPECT_EQ(atExit[0].kind, "CustomMsgBox");
    for (const QString& file : {categories, settings})
        EXPECT_TRUE(atExit[0].text.contains(file)) << file.toStdString();
}

TEST_F(MainFormStartTest, TheFirstActivationSwitchesTheHintsOnAndTheHintsCommandToggles)
{
    WebServerAddress::use(web.port());
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    MainForm* form = start();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return mainFormState().ActivationComplete; }, 60000));
    QStatusBar* bar = frame->HintBar();
    // The hints setting is on by default: the bar shows the default hint.
    EXPECT_TRUE(Hints::hintState().HintsEnabled);
    EXPECT_TRUE(form->menuHints->isChecked());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(Hints::hintState().LastHintSection, QStringLiteral("Default"));
    EXPECT_EQ(Hints::hintState().LastHintKey, QStringLiteral("Default"));
    const int tabHeightWithBar = form->fraTab[0]->height();

    // Help > Hints: off, stored, and the tabs take the bar's room once the frame window has
    // laid its bars out.
    form->menuHints->trigger();
    QTest::qWait(50);
    EXPECT_FALSE(Hints::hintState().HintsEnabled);
    EXPECT_FALSE(form->menuHints->isChecked());
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(Reg::GetHintsEnabled());
    EXPECT_GT(form->fraTab[0]->height(), tabHeightWithBar);

    // And on again, with the default hint.
    Hints::hintState().LastHintSection.clear();
    form->menuHints->trigger();
    QTest::qWait(50);
    EXPECT_TRUE(Hints::hintState().HintsEnabled);
    EXPECT_TRUE(form->menuHints->isChecked());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(Reg::GetHintsEnabled());
    EXPECT_EQ(Hints::hintState().LastHintSection, QStringLiteral("Default"));
    EXPECT_EQ(form->fraTab[0]->height(), tabHeightWithBar);
}

TEST_F(MainFormStartTest, HintsSwitchedOffStayOffAtTheStart)
{
    WebServerAddress::use(web.port());
    Reg::SetHintsEnabled(false);
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    MainForm* form = start();
    ASSERT_TRUE(QTest::qWaitFor([] { return mainFormState().ActivationComplete; }, 60000));
    EXPECT_FALSE(Hints::hintState().HintsEnabled);
    EXPECT_FALSE(form->menuHints->isChecked());
    EXPECT_TRUE(frame->HintBar()->isHidden());
}

TEST_F(MainFormStartTest, MenuHintsComeOnlyThroughTheFramesHook)
{
    WebServerAddress::use(web.port());
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    mainWindowStart().Create(*frame);
    auto* form = frame->findChild<MainForm*>();
    ASSERT_NE(form, nullptr);
    // Before the first activation has hooked the frame window, a highlighted item shows
    // nothing, even with the hints on.
    Hints::hintState().HintsEnabled = true;
    emit form->menuHelp->hovered(form->menuAbout);
    emit frame->menuBar()->hovered(form->menuHelp->menuAction());
    EXPECT_TRUE(Hints::hintState().LastHintSection.isEmpty());

    // The first activation switches the hints on and hooks the frame window.
    Hints::hintState().HintsEnabled = false;
    mainWindowStart().Show(*frame);
    ASSERT_TRUE(QTest::qWaitFor([] { return mainFormState().ActivationComplete; }, 60000));
    emit form->menuHelp->hovered(form->menuAbout);
    EXPECT_EQ(Hints::hintState().LastHintSection, QStringLiteral("MENUS"));
    EXPECT_EQ(Hints::hintState().LastHintKey, QStringLiteral("HELP_ABOUT"));
}

TEST_F(MainFormStartTest, TheLoadDoesNotUndoWhatThePartsBesideTheWindowSetUp)
{
    // The parts built beside the main window set their controls up once it is built; the
    // load that follows leaves them as they are (captions and grids are set once).
    mainFormHooks().Built = [](MainForm& form) {
        form.btnSaveAd->setText(QStringLiteral("set up"));
        form.listResults->setColWidth(1, 3000);
    };
    WebServerAddress::use(web.port());
    mainWindowStart().Create(*frame);
    auto* form = frame->findChild<MainForm*>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->btnSaveAd->text(), QStringLiteral("set up"));
    EXPECT_EQ(form->listResults->ColWidth(1), 3000);
}

TEST_F(MainFormStartTest, TheStartPageFramesTheProductPageOnTheSitesPort)
{
    WebServerAddress::use(web.port());
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    start();
    ASSERT_TRUE(QTest::qWaitFor([] { return mainFormState().ActivationComplete; }, 60000));
    const QByteArray product = QStringLiteral("http://127.0.0.1:%1/").arg(web.port()).toLatin1() +
                               TextUtils::PlainText(Literals::WebProductPage).toLatin1().mid(1);
    const QByteArray page = TestFiles::read(ownAdsServices().CurrentPageFile());
    EXPECT_TRUE(page.contains(product)) << page.constData();
}

TEST_F(MainFormStartTest, ABannerHostThatNeverAnswersHoldsNothingBack)
{
    WebServerAddress::use(web.port());
    web.setBehaviour(FakeWebServer::Behaviour::Silent, "/banners/");
    Reg::SaveCredentials("buyer", "secret12", "b@example.org"); // banners load only online
    QStringList statusTexts;
    SetStatusPanelWriter([&](int, const QString& text) { statusTexts << text; });
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    // Watched from a timer, which also runs inside any wait of the start.
    QElapsedTimer clock;
    clock.start();
    qint64 bannerAskedMs = -1;
    qint64 searchEnabledMs = -1;
    MainForm* form = nullptr;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (const QByteArray& request : web.requests()) {
            if (bannerAskedMs < 0 && request.contains("GET /banners/"))
                bannerAskedMs = clock.elapsed();
        }
        if (searchEnabledMs < 0 && form && form->btnSearch->isEnabled())
            searchEnabledMs = clock.elapsed();
    });
    watch.start(10);
    form = start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bannerAskedMs >= 0 && searchEnabledMs >= 0; }, 90000));
    // Search is enabled (and the hints on) within a second of the banner's request, which
    // is never answered.
    EXPECT_LT(searchEnabledMs, bannerAskedMs + 1000);
    EXPECT_TRUE(mainFormState().ActivationComplete);
    EXPECT_TRUE(Hints::hintState().HintsEnabled);

    // The close saves as after any complete start, and the banner said nothing.
    mainWindowStart().CloseAndUnload();
    EXPECT_FALSE(Reg::GetTextSetting(QStringLiteral("fg1")).isEmpty());
    for (const QString& text : std::as_const(statusTexts))
        EXPECT_FALSE(text.startsWith(QStringLiteral("Error"))) << text.toStdString();
    SetStatusPanelWriter(nullptr);
}
