#include "shell/MainFormStart.h"

#include "ads/OwnAdsInstall.h"
#include "foundation/Credentials.h"
#include "foundation/DataFileReports.h"
#include "foundation/GuardedPath.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/ShowStatus.h"
#include "foundation/TextUtils.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHooks.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/ShellServices.h"
#include "mainwindow/TransferServices.h"
#include "platform/ProgramFolder.h"
#include "platform/Questions.h"
#include "server/OnlineMode.h"
#include "server/RequestQueue.h"
#include "server/ScopedSettingsFolder.h"
#include "server/ServerGlobals.h"
#include "server/ServerLink.h"
#include "server/ServerNeighbours.h"
#include "shell/MDIForm1.h"
#include "shell/ProgramStart.h"
#include "shell/ShellGlobals.h"
#include "support/FakeMarketServer.h"
#include "support/FakeWebServer.h"
#include "support/ScopedProgramFolder.h"
#include "support/TestFiles.h"
#include "support/WebServerAddress.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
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
    }
    void TearDown() override
    {
        CloseServerSocket();
        frame.reset();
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

    // Close: the own listings are written, the idle interval stored as the cap's -1.
    mainWindowStart().CloseAndUnload();
    EXPECT_EQ(Reg::GetIntSetting(TextUtils::PlainText(Literals::SettingIdleInterval), 0), -1);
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

    mainWindowStart().CloseAndUnload();
    EXPECT_EQ(savedDataWrites, 0);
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
