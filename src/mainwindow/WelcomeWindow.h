#pragma once

// WelcomeWindow: the small borderless window whose whole face is a movie. It signs a new
// user up with the marketplace, shows the quick tour and runs the port test. The movie and
// the window talk through the movie's command event and its variables; the three movies
// are native pages inside the movie control (mainwindow/WelcomePages.h).
//
// Its callers run it one way (mainwindow/WelcomeRun.h): the frame window is disabled, the
// window shown, one start operation called, and events pumped while WelcomeRunning holds.

#include <cstdint>
#include <optional>
#include <QString>
#include <QWidget>

class FlashMovie;
class QFrame;
class QToolButton;
class WelcomePage;

struct WelcomeGlobals
{
    // The caller's loop runs while it is true.
    bool WelcomeRunning = false;
    // Registrations that ended with the name in use, another refusal or no answer, for the
    // whole run of the program; above 5 the window ends after each further one.
    int16_t FailedSignUps = 0;
};

WelcomeGlobals& welcomeGlobals();
// Back to the state at start (tests).
void resetWelcomeGlobals();

class WelcomeWindow : public QWidget
{
    Q_OBJECT

public:
    // `owner` is the frame window (may be nullptr); the window is never in the task bar.
    explicit WelcomeWindow(QWidget* owner = nullptr);
    ~WelcomeWindow() override;

    // The movie frames the program moves the sign-up movie to.
    static constexpr int kFrameSignUpFailed = 70;
    static constexpr int kFrameRegistering = 75;
    static constexpr int kFrameTourOffer = 78;

    void StartSignUp();
    void StartTour();
    void StartPortTest();
    // True when the registration succeeded and the credentials were stored.
    bool SubmitSignUp();
    // The movie's command event; a command that arrives while one is handled is ignored.
    void HandleMovieCommand(const QString& command, const QString& argument);
    // Before the window unloads: no port test any more, the movie stopped and hidden.
    void WelcomeWindowClosing();
    // The window was closed (by its caller, or by the window manager as Alt+F4 does).
    bool closed() const { return closed_; }

    // The computer's name; nullopt when it cannot be read.
    static std::optional<QString> GetComputerNameText();

    // The movie control's operations the window uses.
    void LoadMovie(int layer, const QString& address);
    bool FrameLoaded(int frame) const;

    FlashMovie* ShockwaveFlash1 = nullptr;
    QFrame* fraMovie = nullptr;
    QToolButton* cmdClose = nullptr;

    // Where the tour and the port test are loaded from (built in; tests point them
    // elsewhere).
    QString tourMovie;
    QString portTestMovie;
    // Seconds the tour and the port test wait for their movie, and the port test's pause
    // before it lets the user go on.
    int loadWaitSeconds = 10;
    int enableNextSeconds = 2;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void handleCommand(const QString& command, const QString& argument);
    void signUpPressed();
    void portTestPassed();
    void sendPortTestDetails();
    void placeMovie(int left, int top);
    void showPage();

    bool HandlingCommand = false;
    bool closed_ = false;
    WelcomePage* page_ = nullptr;
};

// The window's outer size in pixels.
inline constexpr int kWelcomeWidth = 606;
inline constexpr int kWelcomeHeight = 406;
// The width of its fixed dialog border, which it draws itself.
inline constexpr int kWelcomeBorder = 3;
