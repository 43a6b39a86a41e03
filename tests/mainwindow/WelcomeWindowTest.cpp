/*
 * Drives the welcome window through sign-up, tour and port test against a fake marketplace. Input
 * arrives either as command and argument pairs given to HandleMovieCommand or as clicks and keys
 * on the pages. The outcome is read from the movie's frames and variables, from the questions
 * asked, from what the server received and from the shared welcome state, where WelcomeRunning
 * turns false to end the window and FailedSignUps counts failed registrations. That state and the
 * service tables belong to the program, so they are reset before and after each test.
 */
#include "mainwindow/WelcomeWindow.h"

#include "foundation/Credentials.h"
#include "foundation/ShowStatus.h"
#include "mainwindow/FlashMovie.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/ShellServices.h"
#include "mainwindow/TransferServices.h"
#include "mainwindow/WelcomePages.h"
#include "mainwindow/WelcomeRun.h"
#include "platform/Questions.h"
#include "platform/ShellOpen.h"
#include "platform/Wait.h"
#include "server/Login.h"
#include "server/OnlineMode.h"
#include "server/ServerSettings.h"
#include "server/ServerTestSupport.h"
#include "support/FakeMarketServer.h"
#include "support/Screenshot.h"
#include "support/WebServerAddress.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kFillIn = QStringLiteral("Please fill in all fields before submitting.");
// Also shown when the server closes the connection on the registration, not only when the name
// exists.
const QString kNameInUse =
    QStringLiteral("Sorry, that username is already in use. Please choose another.");

// The welcome window against the fake marketplace on loopback, with a fresh program state.
class WelcomeTest : public ServerLinkTest
{
protected:
    void SetUp() override
    {
        ServerLinkTest::SetUp();
        resetWelcomeGlobals();
        resetTransferServices();
        resetShellServices();
        // The server is started before its port is read below, and the port has to be in the
        // globals before InitServerSocket and the window come into play.
        ASSERT_TRUE(market.start());
        // This name is taken from the start, so registering "ann" is refused in every test that
        // gets an answer.
        market.addUser(QStringLiteral("ann"), QStringLiteral("secret1"));
        auto& g = serverGlobals();
        g.ServerHost = QStringLiteral("127.0.0.1");
        g.ServerPort = market.port();
        // Tests with a silent server sit through this wait, so it is kept to two seconds.
        g.ServerWaitSeconds = 2;
        InitServerSocket();
        window = std::make_unique<WelcomeWindow>();
        window->enableNextSeconds = 0;
    }
    void TearDown() override
    {
        // The window goes first, while the globals and services it works with are still in place;
        // the base class takes down the server link last.
        window.reset();
        resetWelcomeGlobals();
        resetTransferServices();
        resetShellServices();
        ServerLinkTest::TearDown();
    }

    FlashMovie& movie() { return *window->ShockwaveFlash1; }
    // Finds the page among the window's children and gives null if there is none, so tests call
    // StartSignUp before they use it.
    SignUpPage* signUp() { return window->findChild<SignUpPage*>(); }

    // Types into the sign-up form as a user would.
    void type(const char* user, const char* password, const char* password2, const char* email)
    {
        // A failed ASSERT leaves only this helper and not the test that called it.
        SignUpPage* page = signUp();
        ASSERT_NE(page, nullptr);
        page->txtUser->setText(QString::fromLatin1(user));
        page->txtPassword->setText(QString::fromLatin1(password));
        page->txtPassword2->setText(QString::fromLatin1(password2));
        page->txtEmail->setText(QString::fromLatin1(email));
    }

    // 2 is the code of the registration message; the scripts below use the same number to close
    // the connection on it or to leave it unanswered.
    int registrationsSent() const { return int(market.receivedCodes().count(2)); }

    FakeMarketServer market;
    std::unique_ptr<WelcomeWindow> window;
};

TEST_F(WelcomeTest, WindowShape)
{
    EXPECT_EQ(window->size(), QSize(606, 406));
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->windowFlags() & Qt::Tool); // not in the task bar
    // The window is 6 pixels larger than the movie each way: 606 against 600 and 406 against 400.
    EXPECT_EQ(movie().size(), QSize(600, 400));
    // isVisible would be false for any child here because the window has not been shown; isHidden
    // tells that the button itself is hidden.
    EXPECT_TRUE(window->cmdClose->isHidden());
}

TEST_F(WelcomeTest, CommandTable)
{
    int restarts = 0;
    bool passed = true;
    int16_t state = 0;
    TransferServices& s = transferServices();
    s.RestartListener = [&] { ++restarts; };
    s.SetPortTestPassed = [&](bool p) { passed = p; };
    // The variable is read at each call, so assigning to state between commands changes what the
    // next "pass" finds.
    s.PortTestState = [&] { return state; };
    // The port and both addresses carry stray spaces on purpose; the "load" command has to trim
    // them, giving "12345" here.
    s.ListenPortText = [] { return QStringLiteral(" 12345 "); };
    serverGlobals().OwnAddress = QStringLiteral(" 10.1.2.3 ");
    serverGlobals().LocalAddress = QStringLiteral("192.168.0.9 ");

    struct Case
    {
        const char* command;
        const char* argument;
        bool runningAfter;
    };
    // Command and argument must both match, and case counts: "btnClose" with "up" ends the window,
    // while "BtnClose" with "up" and "btnClose" with "down" do nothing.
    const Case ending[] = {
        {"btnCancel", "up", false},   {"btnClose", "up", false},  {"ourTour", "hasEnded", false},
        {"portTest", "close", false}, {"btnClose", "down", true}, {"BtnClose", "up", true},
        {"btnCancel", "", true},      {"ourTour", "up", true},    {"portTest", "dataSheet", true},
        {"portTest", "Close", true},  {"unknown", "up", true},
    };
    for (const Case& c : ending) {
        // Set again for each case, because the ending commands before it have cleared it.
        welcomeGlobals().WelcomeRunning = true;
        window->HandleMovieCommand(QString::fromLatin1(c.command), QString::fromLatin1(c.argument));
        EXPECT_EQ(welcomeGlobals().WelcomeRunning, c.runningAfter)
            << c.command << "/" << c.argument;
    }
    // No row of the table may reach the port test's services, not even "portTest" with "close".
    EXPECT_EQ(restarts, 0);
    EXPECT_TRUE(passed);

    window->HandleMovieCommand(QStringLiteral("portTest"), QStringLiteral("fail"));
    EXPECT_FALSE(passed);

    state = 2; // the own listener saw the test's connection
    window->HandleMovieCommand(QStringLiteral("portTest"), QStringLiteral("pass"));
    EXPECT_TRUE(passed);
    // TryGetVariable can tell a variable that was never set from an empty one: a real pass leaves
    // this one alone.
    EXPECT_FALSE(movie().TryGetVariable(QStringLiteral("myObject.varEnableNext")));

    state = 1; // a pass for another computer behind the same address
    window->HandleMovieCommand(QStringLiteral("portTest"), QStringLiteral("pass"));
    // The movie reported a pass and the flag was true before, so the window itself has to overrule
    // the result.
    EXPECT_FALSE(passed);
    EXPECT_EQ(movie().GetVariable(QStringLiteral("myObject.varEnableNext")),
              QStringLiteral("MULTI"));
    EXPECT_EQ(movie().GetVariable(QStringLiteral("movMain.varTestResult")),
              QStringLiteral("It appears you have another computer running Bazvin using the same "
                             "port you are. Change your port number in Tools>Settings."));

    // Connected only now, so the variables set by the earlier commands are not in the list.
    QStringList order;
    QObject::connect(&movie(), &FlashMovie::variableChanged,
                     [&](const QString& name, const QString&) { order.append(name); });
    window->HandleMovieCommand(QStringLiteral("portTest"), QStringLiteral("load"));
    EXPECT_EQ(order, (QStringList{"varIP", "varPORT", "varName", "varVersion", "varIntIP"}));
    EXPECT_EQ(movie().GetVariable(QStringLiteral("varIP")), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(movie().GetVariable(QStringLiteral("varPORT")), QStringLiteral("12345"));
    EXPECT_EQ(movie().GetVariable(QStringLiteral("varIntIP")), QStringLiteral("192.168.0.9"));
    // Only the form is checked, two dots and so three parts, which lets the version number change
    // without touching this test.
    EXPECT_EQ(movie().GetVariable(QStringLiteral("varVersion")).count(QLatin1Char('.')), 2);

    window->HandleMovieCommand(QStringLiteral("portTest"), QStringLiteral("resetUpload"));
    EXPECT_EQ(restarts, 1);

    // Cleared first, so that only the tour command can have turned it on again.
    welcomeGlobals().WelcomeRunning = false;
    window->HandleMovieCommand(QStringLiteral("btnTour"), QStringLiteral("up"));
    EXPECT_TRUE(welcomeGlobals().WelcomeRunning);
    EXPECT_NE(window->findChild<TourPage*>(), nullptr);
}

TEST_F(WelcomeTest, SignUpStoresTheNameInLowerCaseAndGreetsItAsTyped)
{
    window->StartSignUp();
    type("NewBie", "pass77", "pass77", "new@example.org");
    // No answers are scripted because a successful sign-up asks nothing.
    Questions::ScriptedAnswers answers({});
    QTest::keyClick(signUp()->txtEmail, Qt::Key_Return); // Enter submits the form

    EXPECT_TRUE(answers.asked().isEmpty());
    EXPECT_TRUE(market.hasUser(QStringLiteral("newbie")));
    // Field 1 of the message is the user name; it is already in lower case when sent, so server
    // and stored credentials agree.
    EXPECT_EQ(market.received().last().fields.value(1), QByteArray("newbie"));
    const Reg::LoadedCredentials stored = Reg::LoadCredentials();
    EXPECT_EQ(stored.userName, QStringLiteral("newbie"));
    EXPECT_EQ(stored.password, QStringLiteral("pass77"));
    EXPECT_EQ(movie().CurrentFrame(), WelcomeWindow::kFrameTourOffer);
    // The greeting keeps the capitals as typed, although "newbie" is what was sent and stored.
    EXPECT_EQ(movie().GetVariable(QStringLiteral("txtTourMessage")),
              QStringLiteral("Welcome NewBie !\r\nGot time for a quick tour?"));
    EXPECT_EQ(signUp()->lblTourMessage->text(),
              movie().GetVariable(QStringLiteral("txtTourMessage")));
    EXPECT_EQ(StatusPanelText(1), QStringLiteral("Welcome"));
    EXPECT_EQ(welcomeGlobals().FailedSignUps, 0);
    // The registration closes its own connection, so the login below has to open a new one.
    EXPECT_FALSE(ServerSocketConnected());

    // The client logs in with the new account.
    LoadCredentials();
    serverGlobals().WorkingOnline = true;
    // The name now comes from the stored credentials, which proves that what was saved is what the
    // server knows.
    LoginToServer();
    EXPECT_TRUE(serverGlobals().LoggedIn);
}

TEST_F(WelcomeTest, RefusedRegistrationsAreCountedAndTheSixthEndsTheWindow)
{
    window->StartSignUp();
    // Set by hand so that each refusal can be seen to leave it true.
    welcomeGlobals().WelcomeRunning = true;
    struct Case
    {
        const char* what;
        std::function<void()> script;
        QString message;
    };
    const Case cases[] = {
        {"name taken", [] {}, kNameInUse},
        {"refused", [this] { market.script().closeOnCode = 2; }, kNameInUse},
        {"silence",
         [this] {
             // -1 matches no code and undoes the case before. Otherwise the server would still
             // close the connection instead of staying silent.
             market.script().closeOnCode = -1;
             market.script().silentOnCode = 2;
         },
         QStringLiteral("Unable to connect to the server.  Please check your Internet connection "
                        "and try again.  If you still cannot connect, or if you are on a "
                        "corporate network, click 'More Info'")},
    };
    int16_t failures = 0;
    for (const Case& c : cases) {
        c.script();
        type("ann", "pw1", "pw1", "ann@example.org");
        // Answers count from 1, so this takes the first button, which is Retry when the server
        // cannot be reached.
        Questions::ScriptedAnswers answers({1});
        window->HandleMovieCommand(QStringLiteral("btnSub"), QStringLiteral("up"));
        // This has to stop the test when no question was asked, because the next line takes the
        // first entry of the list.
        ASSERT_EQ(answers.asked().size(), 1) << c.what;
        EXPECT_EQ(answers.asked().first().text, c.message) << c.what;
        EXPECT_EQ(movie().CurrentFrame(), WelcomeWindow::kFrameSignUpFailed) << c.what;
        // The expected count grows with each case, 1, 2 and 3: a taken name, a closed connection
        // and a time-out weigh the same.
        EXPECT_EQ(welcomeGlobals().FailedSignUps, ++failures) << c.what;
        EXPECT_TRUE(welcomeGlobals().WelcomeRunning) << c.what;
        EXPECT_FALSE(ServerSocketConnected()) << c.what;
    }
    // The name is stored only after the server has accepted it.
    EXPECT_TRUE(Reg::LoadCredentials().userName.isEmpty());

    // With the silence lifted, the next attempts fail at once on the taken name. The form still
    // holds the values typed in the last case, so nothing is typed again.
    market.script().silentOnCode = -1;
    for (int attempt = 4; attempt <= 6; ++attempt) {
        Questions::ScriptedAnswers answers({1});
        window->HandleMovieCommand(QStringLiteral("btnSub"), QStringLiteral("up"));
        // Three failures came before, so attempts 4 and 5 leave the window running and attempt 6
        // ends it.
        EXPECT_EQ(welcomeGlobals().WelcomeRunning, attempt < 6) << attempt;
    }
    // The count lasts for the program's run: a later showing ends at its first failure.
    WelcomeWindow again;
    again.StartSignUp();
    welcomeGlobals().WelcomeRunning = true;
    // The fields are filled directly because type() works on the fixture's window, not on this
    // one.
    again.findChild<SignUpPage*>()->txtUser->setText(QStringLiteral("ann"));
    again.findChild<SignUpPage*>()->txtPassword->setText(QStringLiteral("pw1"));
    again.findChild<SignUpPage*>()->txtPassword2->setText(QStringLiteral("pw1"));
    again.findChild<SignUpPage*>()->txtEmail->setText(QStringLiteral("ann@example.org"));
    Questions::ScriptedAnswers answers({1});
    again.HandleMovieCommand(QStringLiteral("btnSub"), QStringLiteral("up"));
    // This is the seventh failure, already past the limit, so there is no second attempt in the
    // new window.
    EXPECT_FALSE(welcomeGlobals().WelcomeRunning);
}

TEST_F(WelcomeTest, MoreInfoOpensTheConnectionHelpOnTheSitesPort)
{
    WebServerAddress::use(8123);
    QStringList written;
    ownAdsServices().WriteFramePage = [&](const QString& text, const QString&, FramePageKind) {
        written << text;
    };
    // The file need not exist: the writer above is replaced and opening it is only recorded.
    ownAdsServices().CurrentPageFile = [] { return QStringLiteral("/tmp/page.html"); };
    ShellOpen::Recorder opened;
    window->StartSignUp();
    welcomeGlobals().WelcomeRunning = true;
    market.script().closeOnCode = -1;
    market.script().silentOnCode = 2; // the registration is never answered
    type("ann", "pw1", "pw1", "ann@example.org");
    Questions::ScriptedAnswers answers({2}); // "More Info"
    window->HandleMovieCommand(QStringLiteral("btnSub"), QStringLiteral("up"));
    // Done before the checks, so that a failed ASSERT cannot leave the port set for later tests.
    WebServerAddress::forget();
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(answers.asked().first().buttons,
              (QStringList{QStringLiteral("Retry"), QStringLiteral("More Info")}));
    // The help page is a path on the site, so its address must carry the configured port 8123.
    EXPECT_EQ(written, QStringList{QStringLiteral("http://127.0.0.1:8123") +
                                   ServerSettings::ConnectionHelpPage()});
    EXPECT_EQ(opened.opened().size(), 1);
    resetOwnAdsServices();
}

TEST_F(WelcomeTest, InputRefusedBeforeAnythingIsSent)
{
    window->StartSignUp();
    struct Case
    {
        const char* user;
        const char* password;
        const char* password2;
        const char* email;
        QString message;
    };
    // Each case breaks a single rule, so its message shows which check answered. "pw" against "pW"
    // shows that the passwords are compared with case.
    const Case cases[] = {
        {"bob", "", "", "bob@example.org", kFillIn}, // the movie leaves an empty field undefined
        {"", "pw", "pw", "bob@example.org", kFillIn},
        {"bo b", "pw", "pw", "bob@example.org",
         QStringLiteral("Your username contains illegal characters. Please choose another")},
        {"bob", "pw", "pW", "bob@example.org",
         QStringLiteral("Your password was not confirmed, please try again.")},
        {"bob", "pw", "pw", "bob.example.org",
         QStringLiteral("You must provide a valid email address.")},
    };
    // A field separator or a control character in the e-mail address would split the
    // registration message.
    const QString kBadEmail = QStringLiteral("You must provide a valid email address.");
    for (const QString& email :
         {QStringLiteral("bob@example.org\u00FE8"), QStringLiteral("bob@exa\u0001mple.org")}) {
        // Fills the form with acceptable values first; only the e-mail address is then replaced by
        // the bad one.
        type("bob", "pw", "pw", "x@y.z");
        signUp()->txtEmail->setText(email);
        Questions::ScriptedAnswers answers({});
        window->HandleMovieCommand(QStringLiteral("btnSub"), QStringLiteral("up"));
        ASSERT_EQ(answers.asked().size(), 1);
        EXPECT_EQ(answers.asked().first().text, kBadEmail);
    }
    for (const Case& c : cases) {
        type(c.user, c.password, c.password2, c.email);
        // A question is recorded even if no answer was scripted for it.
        Questions::ScriptedAnswers answers({});
        window->HandleMovieCommand(QStringLiteral("btnSub"), QStringLiteral("up"));
        ASSERT_EQ(answers.asked().size(), 1) << c.user;
        EXPECT_EQ(answers.asked().first().text, c.message) << c.user;
        EXPECT_EQ(movie().CurrentFrame(), WelcomeWindow::kFrameSignUpFailed);
    }
    // Covers both loops: none of the seven submissions reached the server.
    EXPECT_EQ(registrationsSent(), 0);
    // Mistakes in the form do not count towards the six failures that end the window.
    EXPECT_EQ(welcomeGlobals().FailedSignUps, 0);
}

TEST_F(WelcomeTest, ASecondSubmitDuringARegistrationIsIgnored)
{
    market.script().silentOnCode = 2; // the registration waits for its time-out
    window->StartSignUp();
    type("carl", "pw", "pw", "carl@example.org");
    // 300 milliseconds falls well inside the two-second wait. The second click can arrive at all
    // only because the waiting registration keeps handling events. The timer belongs to the window
    // and is dropped with it.
    QTimer::singleShot(300, window.get(), [this] {
        EXPECT_EQ(movie().CurrentFrame(), WelcomeWindow::kFrameRegistering);
        signUp()->btnSub->click();
    });
    Questions::ScriptedAnswers answers({1});
    signUp()->btnSub->click();
    // One message, one question and one failure: the second click left no trace.
    EXPECT_EQ(registrationsSent(), 1);
    EXPECT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(welcomeGlobals().FailedSignUps, 1);
}

TEST_F(WelcomeTest, TourRunsToItsEndAndAMissingMovieIsALoadError)
{
    window->StartTour();
    EXPECT_TRUE(welcomeGlobals().WelcomeRunning);
    TourPage* tour = window->findChild<TourPage*>();
    ASSERT_NE(tour, nullptr);
    // A tour of n frames needs n - 1 clicks to reach its last frame, and none of them may end the
    // window.
    for (int step = 1; step < tour->FrameCount(); ++step) {
        tour->btnNext->click();
        EXPECT_TRUE(welcomeGlobals().WelcomeRunning);
    }
    EXPECT_EQ(tour->btnNext->text(), QStringLiteral("Finish"));
    // Only the click on the last frame, where the button reads Finish, ends the tour.
    tour->btnNext->click();
    EXPECT_FALSE(welcomeGlobals().WelcomeRunning);

    WelcomeWindow offline;
    offline.tourMovie = QStringLiteral("http://elsewhere.example/tour.swf");
    // No waiting for a movie that will not come, so the failure shows at once.
    offline.loadWaitSeconds = 0;
    Questions::ScriptedAnswers answers({});
    offline.StartTour();
    EXPECT_FALSE(welcomeGlobals().WelcomeRunning);
    // StartTour reports the error itself and returns, so the question is already recorded here.
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(answers.asked().first().text, QStringLiteral("Load error. Please try again."));
}

TEST_F(WelcomeTest, PortTestThatCannotLoadSaysSoAndStillRestartsTheListener)
{
    int restarts = 0;
    int16_t state = 0;
    transferServices().RestartListener = [&] { ++restarts; };
    // Keeps the last state the window set, which is followed from the start of the test to the
    // closing of the window.
    transferServices().SetPortTestState = [&](int16_t s) { state = s; };
    window->portTestMovie = QStringLiteral("http://elsewhere.example/test.swf");
    window->loadWaitSeconds = 0;
    Questions::ScriptedAnswers answers({});
    window->StartPortTest();
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(answers.asked().first().text,
              QStringLiteral("Unable to load the test.  Please check your Internet connection and "
                             "restart Bazvin."));
    EXPECT_FALSE(welcomeGlobals().WelcomeRunning);
    // The listener is restarted although the test never loaded.
    EXPECT_EQ(restarts, 1);
    // The state stays at 1 while the window is open and goes back to 0 only when it closes, as
    // checked below.
    EXPECT_EQ(state, 1);
    // The failed load enables Next as well, with "TRUE" and not the "MULTI" of a shared port.
    EXPECT_EQ(movie().GetVariable(QStringLiteral("myObject.varEnableNext")),
              QStringLiteral("TRUE"));
    window->close();
    EXPECT_EQ(state, 0);
    EXPECT_FALSE(movie().Playing());
}

// A fresh program folder going online: the sign-up runs over the disabled frame window, the
// user signs up, declines the tour, and the program goes online with the new account.
TEST_F(WelcomeTest, GoingOnlineWithoutCredentialsSignsUp)
{
    // The fixture's window is not wanted here: going online has to create its own, as a child of
    // the frame.
    window.reset();
    QWidget frame;
    frame.show();
    // Supplies the window that is disabled during the sign-up. It refers to a local variable, so
    // it is of use only inside this test.
    serverNeighbours().FrameWindow = [&frame]() -> QWidget* { return &frame; };
    InstallWelcomeWindow();
    bool frameWasDisabled = false;
    bool windowUsable = false;
    // GoOnline does not return until the welcome window is finished, so the user's part is queued
    // beforehand and runs from within that call.
    QTimer::singleShot(100, [&] {
        auto* shown = frame.findChild<WelcomeWindow*>();
        ASSERT_NE(shown, nullptr);
        // Noted in variables because the frame is enabled again and the welcome window gone by the
        // time GoOnline returns.
        frameWasDisabled = !frame.isEnabled();
        windowUsable = shown->isEnabled();
        auto* page = shown->findChild<SignUpPage*>();
        page->txtUser->setText(QStringLiteral("dora"));
        page->txtPassword->setText(QStringLiteral("pw5"));
        page->txtPassword2->setText(QStringLiteral("pw5"));
        page->txtEmail->setText(QStringLiteral("dora@example.org"));
        // The click returns only when the registration is over, so the close that follows declines
        // the tour and does not interrupt the sign-up.
        page->btnSub->click();
        page->btnClose->click();
    });
    GoOnline();
    EXPECT_TRUE(frameWasDisabled);
    EXPECT_TRUE(windowUsable);
    EXPECT_TRUE(frame.isEnabled());
    // The window is deleted by then, not merely hidden.
    EXPECT_EQ(frame.findChild<WelcomeWindow*>(), nullptr);
    // Going online carries on after the sign-up with the new name; the user does not have to ask
    // for it again.
    EXPECT_TRUE(serverGlobals().WorkingOnline);
    EXPECT_EQ(serverGlobals().OwnUserName, QStringLiteral("dora"));
    // Ends the connection while the frame still exists.
    GoOffline(false, false);
}

TEST_F(WelcomeTest, Pictures)
{
    window->StartSignUp();
    type("NewBie", "pass77", "pass77", "new@example.org");
    // An empty result means that no picture was saved, so the test checks that each page can be
    // drawn but not how it looks.
    EXPECT_FALSE(Screenshot::save(*window, QStringLiteral("welcome-signup")).isEmpty());
    window->StartTour();
    EXPECT_FALSE(Screenshot::save(*window, QStringLiteral("welcome-tour")).isEmpty());
    window->LoadMovie(0, PortTestMovieAddress());
    EXPECT_FALSE(Screenshot::save(*window, QStringLiteral("welcome-porttest")).isEmpty());
}

TEST_F(WelcomeTest, TheTourOfferTakesReturn)
{
    window->StartSignUp();
    // Keyboard focus and isVisible need a window that is shown and active, unlike in most tests
    // here.
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Jumps straight to the offer, so no registration is needed.
    movie().GotoFrame(WelcomeWindow::kFrameTourOffer);
    ASSERT_TRUE(signUp()->btnTour->isVisible());
    // The focus may arrive only after some events have been handled, and the key press below needs
    // a widget to go to.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }));
    // Cleared so that only the start of the tour can make it true.
    welcomeGlobals().WelcomeRunning = false;
    // The key goes to whatever has the focus; the test does not focus the tour button itself, so
    // the offer has to make Return work.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(welcomeGlobals().WelcomeRunning);
    EXPECT_NE(window->findChild<TourPage*>(), nullptr);
}

} // namespace
