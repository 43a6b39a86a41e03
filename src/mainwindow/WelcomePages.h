#pragma once

// The welcome window's three movies, written for this program as native pages inside the
// movie control: the sign-up form, the quick tour and the port test. Each keeps the movie's
// vocabulary: it raises the movie's commands, writes the variables the program reads and
// follows the frames and variables the program sets. No page runs downloaded code.

#include <QString>
#include <QWidget>

class FlashMovie;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class WelcomePage : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomePage(FlashMovie& movie);
    // How many frames of the movie are loaded (all of them: the pages are built in).
    virtual int FrameCount() const = 0;

protected:
    // The movie's command event.
    void raise(const QString& command, const QString& argument);
    FlashMovie& movie() { return movie_; }
    virtual void frameChanged(int frame) { (void)frame; }
    virtual void variableChanged(const QString& name, const QString& value)
    {
        (void)name;
        (void)value;
    }

private:
    FlashMovie& movie_;
};

// The page of a movie address, or nullptr for an address no page is written for.
WelcomePage* CreateWelcomePage(const QString& address, FlashMovie& movie);

// The built-in addresses of the three movies.
QString SignUpMoviePath();
QString TourMovieAddress();
QString PortTestMovieAddress();

// The sign-up form. Frame 1 (and 70 after a failed registration): the form; 75: the
// registration runs; 78: the offer of the tour. Each input box defines its variable while it
// holds text and leaves it undefined while empty.
class SignUpPage : public WelcomePage
{
    Q_OBJECT

public:
    explicit SignUpPage(FlashMovie& movie);
    int FrameCount() const override { return 78; }

    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPassword = nullptr;
    QLineEdit* txtPassword2 = nullptr;
    QLineEdit* txtEmail = nullptr;
    QPushButton* btnSub = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnTour = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* lblNote = nullptr;
    QLabel* lblTourMessage = nullptr;

protected:
    void frameChanged(int frame) override;
    void variableChanged(const QString& name, const QString& value) override;

private:
    QStackedWidget* stack_ = nullptr;
    QWidget* form_ = nullptr;
    QWidget* registering_ = nullptr;
    QWidget* offer_ = nullptr;
};

// The quick tour: one frame per page, "hasEnded" after the last.
class TourPage : public WelcomePage
{
    Q_OBJECT

public:
    explicit TourPage(FlashMovie& movie);
    int FrameCount() const override;
    int CurrentStep() const { return step_; }

    QLabel* lblTitle = nullptr;
    QLabel* lblText = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;

protected:
    void frameChanged(int frame) override;

private:
    void showStep(int step);
    int step_ = 0;
};

// The port test. Frame 1: what the test does, "Next" enabled once the program sets
// "myObject.varEnableNext"; frame 2: the test's outcome. The page asks for "load", has the
// marketplace's test server connect to the listening port (through the transfers side) and
// reports "pass" or "fail"; "Close" raises "close".
class PortTestPage : public WelcomePage
{
    Q_OBJECT

public:
    explicit PortTestPage(FlashMovie& movie);
    int FrameCount() const override { return 2; }

    // Runs the test as the "Next" button does.
    void RunTest();

    QLabel* lblIntro = nullptr;
    QLabel* lblDetails = nullptr;
    QLabel* lblResult = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnAgain = nullptr;
    QPushButton* btnDataSheet = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void frameChanged(int frame) override;
    void variableChanged(const QString& name, const QString& value) override;

private:
    QStackedWidget* stack_ = nullptr;
    bool running_ = false;
};
