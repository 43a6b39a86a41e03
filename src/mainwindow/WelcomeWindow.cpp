/*
 * Shows the welcome movies' pages in a frameless window and carries out the commands they raise. A
 * start method loads a page; its commands then arrive through HandleMovieCommand, and the answers
 * go back as frames and variables of the movie control. Two flags steer the waiting:
 * WelcomeRunning, shared with the code that runs the window, ends the whole run when cleared, and
 * closed_ ends the waits inside the start methods. Commands clear WelcomeRunning rather than
 * closing the window, so it is closed and deleted outside the page's button handlers.
 */
#include "mainwindow/WelcomeWindow.h"

#include "foundation/AccessibleNames.h"
#include "foundation/Credentials.h"
#include "foundation/CustomMsgBox.h"
#include "foundation/ShowStatus.h"
#include "mainwindow/FlashMovie.h"
#include "mainwindow/ShellServices.h"
#include "mainwindow/TransferServices.h"
#include "mainwindow/WebPages.h"
#include "mainwindow/WelcomePages.h"
#include "platform/Questions.h"
#include "platform/Wait.h"
#include "server/Login.h"
#include "server/protocol.h"
#include "server/ServerGlobals.h"
#include "server/ServerNeighbours.h"
#include "server/ServerSettings.h"

#include <QCloseEvent>
#include <QDeadlineTimer>
#include <qdrawutil.h>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSysInfo>
#include <QToolButton>

namespace {

// One state for the whole program, so the count of failed sign-ups outlives a single window and
// lasts until it is reset.
WelcomeGlobals g_welcome;

constexpr int kTwipsPerPixel = 15;

// Whole-number division drops the rest: 250 gives 16 pixels, 80 gives 5, 18 gives 1 and 12 gives
// 0.
int twips(int value)
{
    return value / kTwipsPerPixel;
}

// With no service installed the state reads as 0, which portTestPassed treats like any value other
// than 2.
int16_t portTestState()
{
    const auto& state = transferServices().PortTestState;
    return state ? state() : 0;
}

void setPortTestState(int16_t state)
{
    if (const auto& set = transferServices().SetPortTestState)
        set(state);
}

void setPortTestPassed(bool passed)
{
    if (const auto& set = transferServices().SetPortTestPassed)
        set(passed);
}

void restartListener()
{
    if (const auto& restart = transferServices().RestartListener)
        restart();
}

QWidget* frameWindow()
{
    return serverNeighbours().FrameWindow();
}

// Refuses codes below 32 as well as 0x7F and 0xFE, so a tab (9) fails while a space (32) passes.
// An empty text passes too.
bool fitsOneField(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 32 || c == QChar(0xFE) || c == QChar(0x7F))
            return false;
    return true;
}

} // namespace

WelcomeGlobals& welcomeGlobals()
{
    return g_welcome;
}

void resetWelcomeGlobals()
{
    g_welcome = {};
}

WelcomeWindow::WelcomeWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), tourMovie(TourMovieAddress()),
      portTestMovie(PortTestMovieAddress())
{
    setObjectName(QStringLiteral("WelcomeWindow"));
    // It has no title bar; a screen reader still says what the window is.
    AccessibleNames::SetName(this, QStringLiteral("Welcome to Bazvin"));
    // RunWelcomeWindow still asks a closed window for closed() and deletes it itself, so closing
    // must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(kWelcomeWidth, kWelcomeHeight);

    fraMovie = new QFrame(this);
    fraMovie->setObjectName(QStringLiteral("fraMovie"));
    fraMovie->setFrameShape(QFrame::NoFrame);
    fraMovie->setAutoFillBackground(true);
    // Child widgets inherit this palette, so a page that wants the normal window colour has to set
    // it again, as WelcomePage does.
    QPalette highlight = fraMovie->palette();
    highlight.setColor(QPalette::Window, highlight.color(QPalette::Highlight));
    fraMovie->setPalette(highlight);

    ShockwaveFlash1 = new FlashMovie(QStringLiteral("ShockwaveFlash1"), fraMovie);
    connect(ShockwaveFlash1, &FlashMovie::FSCommand, this,
            [this](const QString& command, const QString& argument) {
                HandleMovieCommand(command, argument);
            });

    // The window's only close control, never shown: the movies' own buttons end it.
    cmdClose = new QToolButton(this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    AccessibleNames::SetName(cmdClose, QStringLiteral("Close"));
    cmdClose->setText(QStringLiteral("x"));
    cmdClose->setFixedSize(16, 16);
    // The 80 twips come to 5 pixels, so the button's left edge lies 6 + 5 + 16 = 27 pixels from
    // the window's right edge.
    cmdClose->move(kWelcomeWidth - 6 - twips(80) - cmdClose->width(), 0);
    cmdClose->hide();
    connect(cmdClose, &QToolButton::clicked, this, [] { welcomeGlobals().WelcomeRunning = false; });

    // The movie is placed while page_ is still null; a page loaded later takes its size from the
    // control. The window then starts centred on the primary screen, and StartPortTest moves it.
    placeMovie(0, 0);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

WelcomeWindow::~WelcomeWindow() = default;

void WelcomeWindow::placeMovie(int left, int top)
{
    // Inside the dialog border: the movie is as much smaller than the window as the border
    // takes, and never covers the border.
    const QRect inside =
        rect().adjusted(kWelcomeBorder, kWelcomeBorder, -kWelcomeBorder, -kWelcomeBorder);
    // The offset shifts the movie without shrinking it, and the frame is cut to the part inside
    // the border. With the port test's offset of 1 and 0, the frame is one pixel narrower than the
    // movie, whose last column is therefore clipped.
    const QRect area(kWelcomeBorder + left, kWelcomeBorder + top,
                     kWelcomeWidth - 2 * kWelcomeBorder, kWelcomeHeight - 2 * kWelcomeBorder);
    fraMovie->setGeometry(area & inside);
    ShockwaveFlash1->setGeometry(0, 0, area.width(), area.height());
    if (page_)
        page_->setGeometry(ShockwaveFlash1->rect());
}

void WelcomeWindow::paintEvent(QPaintEvent*)
{
    // The fixed dialog border, drawn here as the window manager draws none for a window
    // without a title bar: a dark outer line around a raised panel, so that the window
    // stands apart from the main window behind it.
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.setPen(colours.color(QPalette::Shadow));
    // A rectangle outlined with a one-pixel pen reaches one pixel further right and down than its
    // size, so it is made one smaller to keep the line inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    qDrawWinPanel(&painter, rect().adjusted(1, 1, -1, -1), colours, false);
}

// Replaces the current page with the one written for the address. The old page is hidden at once
// and deleted later by the event loop. If no page belongs to the address, page_ stays null,
// FrameLoaded is false for every frame, and the tour and the port test report a load error once
// their wait runs out.
void WelcomeWindow::LoadMovie(int layer, const QString& address)
{
    (void)layer; // one layer: a new movie replaces the one shown
    ShockwaveFlash1->setMovie(address);
    if (page_) {
        page_->hide();
        // A page may be in its own button's handler (the tour offered after sign-up).
        page_->deleteLater();
        page_ = nullptr;
    }
    page_ = CreateWelcomePage(address, *ShockwaveFlash1);
    showPage();
}

void WelcomeWindow::showPage()
{
    if (!page_)
        return;
    // The page is created after the window may already be visible, and Qt does not show such a
    // child by itself, so it needs both its size and an explicit show.
    page_->setGeometry(ShockwaveFlash1->rect());
    page_->show();
}

// Frames count from 1, so 0 is not loaded, nor is any frame while there is no page. The port test
// has 2 frames, which makes FrameLoaded(2) true as soon as its page exists.
bool WelcomeWindow::FrameLoaded(int frame) const
{
    return page_ && frame >= 1 && frame <= page_->FrameCount();
}

// Unlike the other two starts, this one neither waits for a frame nor touches WelcomeRunning.
void WelcomeWindow::StartSignUp()
{
    LoadMovie(0, SignUpMoviePath());
    ShockwaveFlash1->setPlaying(true);
}

// Serves both as a start of its own and as the answer to the offer after a sign-up. In the second
// case the run is already going, and the tour takes the form's place in the same window.
void WelcomeWindow::StartTour()
{
    welcomeGlobals().WelcomeRunning = true;
    LoadMovie(0, tourMovie);
    Wait::pumpUntil([this] { return FrameLoaded(1) || closed_; },
                    QDeadlineTimer(loadWaitSeconds * 1000));
    // A window closed during the wait is no load error, so it gets no message. Otherwise
    // WelcomeRunning is cleared first, and the run ends once the message is answered.
    if (!FrameLoaded(1) && !closed_) {
        welcomeGlobals().WelcomeRunning = false;
        Questions::MsgBox(QStringLiteral("Load error. Please try again."), Questions::Buttons::Ok,
                          QString(), Questions::Icon::None, this);
    }
}

// The main window is maximised before its geometry is read, since this window is placed by its top
// right corner. Next on the page stays disabled until the listener has been restarted and the
// pause after it is over.
void WelcomeWindow::StartPortTest()
{
    setPortTestState(1);
    if (const auto& maximise = shellServices().MaximizeFrame)
        maximise();
    welcomeGlobals().WelcomeRunning = true;

    if (QWidget* frame = frameWindow()) {
        const QRect outer = frame->frameGeometry();
        // QRect::right is the last column inside, hence the + 1. With right at 1919 and a width of
        // 600 the window starts at 1304 and ends at 1903, 16 pixels short of the edge.
        move(outer.right() - twips(250) - width() + 1, outer.top() + twips(250));
    }
    placeMovie(twips(18), twips(12));

    LoadMovie(0, portTestMovie);
    Wait::pumpUntil([this] { return FrameLoaded(2) || closed_; },
                    QDeadlineTimer(loadWaitSeconds * 1000));
    if (!FrameLoaded(2) && !closed_) {
        welcomeGlobals().WelcomeRunning = false;
        Questions::MsgBox(QStringLiteral("Unable to load the test.  Please check your Internet "
                                         "connection and restart Bazvin."),
                          Questions::Buttons::Ok, QString(), Questions::Icon::None, this);
    }
    restartListener();
    // This wait is a pause that only closing the window cuts short. Events are handled meanwhile,
    // so the page stays responsive.
    Wait::pumpUntil([this] { return closed_; }, QDeadlineTimer(enableNextSeconds * 1000));
    if (!closed_)
        ShockwaveFlash1->SetVariable(QStringLiteral("myObject.varEnableNext"),
                                     QStringLiteral("TRUE"));
}

// A command that arrives while another is being handled is dropped, not queued. This matters
// because handling can pump events or show a message, during which buttons may be pressed. The
// flag is cleared after an error too; otherwise no later command would get through.
void WelcomeWindow::HandleMovieCommand(const QString& command, const QString& argument)
{
    if (HandlingCommand)
        return;
    HandlingCommand = true;
    try {
        handleCommand(command, argument);
    } catch (...) {
        // An error ends the handling of this command silently.
    }
    HandlingCommand = false;
}

// Command and argument must both match exactly, including case. The ways to end a movie all just
// clear WelcomeRunning, which lets RunWelcomeWindow stop pumping and close the window.
void WelcomeWindow::handleCommand(const QString& command, const QString& argument)
{
    auto is = [&](const char* c, const char* a) {
        return command == QLatin1String(c) && argument == QLatin1String(a);
    };
    WelcomeGlobals& g = welcomeGlobals();
    if (is("btnSub", "up"))
        signUpPressed();
    else if (is("btnCancel", "up") || is("btnClose", "up") || is("ourTour", "hasEnded") ||
             is("portTest", "close"))
        g.WelcomeRunning = false;
    else if (is("btnTour", "up"))
        StartTour();
    else if (is("portTest", "pass"))
        portTestPassed();
    else if (is("portTest", "fail"))
        setPortTestPassed(false);
    else if (is("portTest", "load"))
        sendPortTestDetails();
    else if (is("portTest", "resetUpload"))
        restartListener();
    // "portTest"/"dataSheet" and everything else: nothing.
}

// The waiting view is shown before the registration starts, and the result decides between the
// tour offer and the form with its note. The greeting uses the name as typed, though the
// lower-case form is registered: "ShopOne" becomes the user "shopone" but reads "Welcome ShopOne
// !".
void WelcomeWindow::signUpPressed()
{
    ShockwaveFlash1->GotoFrame(kFrameRegistering);
    ShockwaveFlash1->setPlaying(true);
    const QString typedUser = ShockwaveFlash1->GetVariable(QStringLiteral("txtUser"));
    if (SubmitSignUp()) {
        ShowStatus(QStringLiteral("Welcome"));
        ShockwaveFlash1->SetVariable(QStringLiteral("txtTourMessage"),
                                     QStringLiteral("Welcome ") + typedUser +
                                         QStringLiteral(" !\r\nGot time for a quick tour?"));
        ShockwaveFlash1->GotoFrame(kFrameTourOffer);
    } else {
        ShockwaveFlash1->GotoFrame(kFrameSignUpFailed);
    }
    ShockwaveFlash1->setPlaying(true);
}

// Returns true only when the server has accepted the registration and the credentials are saved;
// every other path leads back to the form. Entries refused by the checks return early and do not
// count as failed sign-ups.
bool WelcomeWindow::SubmitSignUp()
{
    const auto user = ShockwaveFlash1->TryGetVariable(QStringLiteral("txtUser"));
    const auto password = ShockwaveFlash1->TryGetVariable(QStringLiteral("txtPassword"));
    const auto email = ShockwaveFlash1->TryGetVariable(QStringLiteral("txtEmail"));
    const auto password2 = ShockwaveFlash1->TryGetVariable(QStringLiteral("txtPassword2"));
    if (!user || !password || !email || !password2) {
        Questions::MsgBox(QStringLiteral("Please fill in all fields before submitting."),
                          Questions::Buttons::Ok, QString(), Questions::Icon::None, this);
        return false;
    }
    // The lower-case name is the one that is checked, sent and stored, so all three agree.
    const QString userName = user->toLower();
    if (!ValidUserName(userName) || !ValidPassword(*password, *password2) || !ValidEmail(*email))
        return false;
    // The e-mail address goes to the server as it is typed: a field separator or a control
    // character in it would split the registration message.
    if (!fitsOneField(*email)) {
        Questions::MsgBox(QStringLiteral("You must provide a valid email address."),
                          Questions::Buttons::Ok, QString(), Questions::Icon::None, this);
        return false;
    }

    // The slots are told apart by position alone: 0 is the user name, 1 the password and 2 the
    // e-mail address.
    protocol::UserProfile profile;
    profile.Slot[0] = userName;
    profile.Slot[1] = *password;
    profile.Slot[2] = *email;
    const int result = RegisterUser(profile);
    bool counted = false;
    switch (result) {
    case RegisterAccepted:
        // Saved only after acceptance, so a refused name does not replace credentials stored
        // before.
        Reg::SaveCredentials(userName, *password, *email);
        return true;
    case RegisterNameTaken:
    case RegisterFailed:
        Questions::MsgBox(
            QStringLiteral("Sorry, that username is already in use. Please choose another."),
            Questions::Buttons::Ok, QString(), Questions::Icon::None, this);
        counted = true;
        break;
    case RegisterNoAnswer:
        // Answer 2 is taken as "More Info" and opens the help page. With "Retry" nothing is sent
        // again here: the user returns to the form and submits from there.
        if (CustomMsgBox(frameWindow(),
                         QStringLiteral("Unable to connect to the server.  Please check your "
                                        "Internet connection and try again.  If you still cannot "
                                        "connect, or if you are on a corporate network, click "
                                        "'More Info'"),
                         QStringLiteral("Retry"), QStringLiteral("More Info"), QString(), QString(),
                         0, QString(), ServerSettings::ConnectionHelpPage()) == 2)
            WebPages::OpenWebPage(ServerSettings::ConnectionHelpPage(), false);
        counted = true;
        break;
    default:
        break; // the user gave up connecting
    }
    // The counter rises only for a taken name, a failed registration or no answer, not when the
    // user gave up connecting. Five such failures are allowed; the sixth makes 6 > 5 true and ends
    // the run.
    if (counted && ++welcomeGlobals().FailedSignUps > 5)
        welcomeGlobals().WelcomeRunning = false;
    return false;
}

// The test server got through, but that alone does not show which computer it reached. RunTest set
// the state to 1 before asking, and only a 2 here counts as a connection to this program. With any
// other value the test is recorded as not passed, and the page finds "MULTI" and the explanation
// when its raise returns.
void WelcomeWindow::portTestPassed()
{
    if (portTestState() == 2) {
        setPortTestPassed(true);
        return;
    }
    ShockwaveFlash1->SetVariable(
        QStringLiteral("movMain.varTestResult"),
        QStringLiteral("It appears you have another computer running Bazvin using the same port "
                       "you are. Change your port number in Tools>Settings."));
    ShockwaveFlash1->SetVariable(QStringLiteral("myObject.varEnableNext"), QStringLiteral("MULTI"));
    setPortTestPassed(false);
}

// An empty host name is reported as no value, so the caller can tell it from a real one; a longer
// name is cut to 255 characters.
std::optional<QString> WelcomeWindow::GetComputerNameText()
{
    const QString name = QSysInfo::machineHostName();
    if (name.isEmpty())
        return std::nullopt;
    return name.left(255);
}

// Runs while the page's "load" command is being raised, so the values are in place when RunTest
// reads them on its next lines. Without a port service the port is sent as an empty text.
void WelcomeWindow::sendPortTestDetails()
{
    const ServerGlobals& g = serverGlobals();
    const auto& port = transferServices().ListenPortText;
    FlashMovie& movie = *ShockwaveFlash1;
    movie.SetVariable(QStringLiteral("varIP"), g.OwnAddress.trimmed());
    movie.SetVariable(QStringLiteral("varPORT"), port ? port().trimmed() : QString());
    const std::optional<QString> name = GetComputerNameText();
    // This affects the name, the version and the local address, as the public address and the port
    // were set above.
    if (!name)
        return; // the later variables stay unset
    movie.SetVariable(QStringLiteral("varName"), *name);
    movie.SetVariable(QStringLiteral("varVersion"),
                      QString::fromLatin1(protocol::ProgramVersion()));
    movie.SetVariable(QStringLiteral("varIntIP"), g.LocalAddress.trimmed());
}

// Setting the state back to 0 ends the port test's claim on incoming connections, whichever movie
// was showing.
void WelcomeWindow::WelcomeWindowClosing()
{
    setPortTestState(0);
    cmdClose->hide();
    ShockwaveFlash1->setPlaying(false);
    ShockwaveFlash1->hide();
}

void WelcomeWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape leaves the window as the window manager's close does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else
        QWidget::keyPressEvent(event);
}

// The object itself stays alive, so the start methods' waits can still read closed_ and return.
// Clearing WelcomeRunning as well ends the outer wait in RunWelcomeWindow, which then deletes the
// window.
void WelcomeWindow::closeEvent(QCloseEvent* event)
{
    WelcomeWindowClosing();
    // Closed by the window manager (Alt+F4) as by the window's own close: the waits end.
    closed_ = true;
    welcomeGlobals().WelcomeRunning = false;
    event->accept();
}
