/*
 * Builds the sign-up form, the quick tour and the port test as Qt widgets that sit inside a movie
 * control. CreateWelcomePage picks the page for an address and makes it a child of the movie. What
 * the user does goes out through raise as a command with an argument, or as a movie variable. What
 * the program answers comes back through the movie's frameChanged and variableChanged signals,
 * which the base class passes to the page's virtual methods. The port test needs a raised command
 * to be handled before raise returns, as it reads the answers from the movie's variables straight
 * afterwards.
 */
#include "mainwindow/WelcomePages.h"

#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "mainwindow/FlashMovie.h"
#include "mainwindow/TransferServices.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The welcome window spells out both names again when it writes these variables, so a change to
// either must be made there too. kEnableNext is empty while a test starts, "TRUE" to release the
// Next button and "MULTI" when another computer answered the test.
const QString kEnableNext = QStringLiteral("myObject.varEnableNext");
const QString kTestResult = QStringLiteral("movMain.varTestResult");

// The parent widget owns the button, so the pages hold plain pointers and do not delete them. The
// object name stays fixed even where the caption changes, as it does on the tour's "Next >"
// button.
QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Wrapping keeps long texts within the page, whose width the movie control dictates. Without a
// text the label starts empty and is filled later, as lblNote and lblResult are.
QLabel* label(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    // Texts the program hands in (a typed user name, addresses) are never read as mark-up.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

// The size is scaled from the label's own font, so a heading keeps its proportion to the text
// around it: 10 points become 16.
QLabel* heading(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont font = l->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    l->setFont(font);
    return l;
}

// The leading stretch takes up the spare width and so pushes the buttons to the right, in the
// order given. The row is returned without a parent; the caller's addLayout takes ownership of it.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

// Both texts are converted with fromUtf8 when a step is shown, so the literals must be UTF-8.
struct TourStep
{
    const char* title;
    const char* text;
};

// The quick tour, one step a frame.
constexpr TourStep kTourSteps[] = {
    {"Welcome to Bazvin",
     "Bazvin is a marketplace where buyers reach sellers directly. Your ads stay on your own "
     "computer, and buyers fetch them straight from you while Bazvin is online.\n\n"
     "This short tour shows the four tabs of the main window."},
    {"Search",
     "On the Search tab you choose a category, a location, a price range and words to look "
     "for, then press Search. Each hit shows its seller; Download fetches the ad from the "
     "seller's computer, and Chat with user talks to the seller directly."},
    {"Saved",
     "Searches you save are kept on the Saved tab together with the ads you kept. Mark a "
     "saved search for automation and Bazvin runs it on a schedule and fetches its new hits "
     "for you (set the schedule in Tools>Settings)."},
    {"Sell",
     "New Ad on the Sell tab takes you through eight steps to build an ad page with pictures "
     "and attachments. Active ads are announced to the marketplace whenever you are online; "
     "inactive ones wait on your disk."},
    {"Traffic",
     "The Traffic tab lists what you download and what buyers fetch from you. Buyers can only "
     "reach your ads when your listening port is open: Help>Firewall Test checks it."},
    {"That's it",
     "You can take this tour again at any time from Help>Quick Tour of Bazvin. Enjoy Bazvin!"},
};
// Taken from the table itself, so that adding or removing a step also moves the tour's last page,
// its frame count and the limit in showStep. With the six steps above, the valid indexes are 0 to
// 5.
constexpr int kTourStepCount = int(std::size(kTourSteps));

// The slash keeps a longer file name from matching by its tail: for "a.swf", both "a.swf" and
// "C:/x/a.swf" match, but "ba.swf" does not. Only a forward slash counts as the separator, and
// case matters.
bool endsWithMovie(const QString& address, const QString& relative)
{
    return address == relative || address.endsWith(QLatin1Char('/') + relative);
}

} // namespace

// This address is a path built from the program folder, while the other two are used just as the
// literals give them. That is why CreateWelcomePage matches this one by its end and the others as
// a whole.
QString SignUpMoviePath()
{
    return ProgramFolder::file(TextUtils::PlainText(Literals::SignUpMovie));
}

QString TourMovieAddress()
{
    return TextUtils::PlainText(Literals::TourMovie);
}

QString PortTestMovieAddress()
{
    return TextUtils::PlainText(Literals::PortTestMovie);
}

// The new page is a child of the movie, which therefore deletes it unless the caller does so
// earlier. A null result is an ordinary outcome: the welcome window then reports no frame as
// loaded.
WelcomePage* CreateWelcomePage(const QString& address, FlashMovie& movie)
{
    if (endsWithMovie(address, TextUtils::PlainText(Literals::SignUpMovie)))
        return new SignUpPage(movie);
    if (address == TourMovieAddress())
        return new TourPage(movie);
    if (address == PortTestMovieAddress())
        return new PortTestPage(movie);
    return nullptr;
}

// --- WelcomePage ---------------------------------------------------------------------------

WelcomePage::WelcomePage(FlashMovie& movie) : QWidget(&movie), movie_(movie)
{
    // The page paints its own face, not the highlight colour of the frame around the movie.
    QPalette face = palette();
    // The colour is read from the application's palette because the widget's own palette inherits
    // from the frame, where the Window colour has been replaced.
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    setPalette(face);
    setAutoFillBackground(true);
    // This page is the context of both connections, so they end when it is destroyed and a movie
    // that outlives its page does not call into it. The lambdas call virtual methods, so a signal
    // reaches the derived page's override.
    connect(&movie, &FlashMovie::frameChanged, this, [this](int frame) { frameChanged(frame); });
    connect(&movie, &FlashMovie::variableChanged, this,
            [this](const QString& name, const QString& value) { variableChanged(name, value); });
}

// Within one thread the signal calls its receivers directly, so the window has dealt with the
// command by the time this returns. RunTest depends on that. The name hides QWidget::raise, which
// takes no arguments and changes the stacking order.
void WelcomePage::raise(const QString& command, const QString& argument)
{
    emit movie_.FSCommand(command, argument);
}

// --- SignUpPage ----------------------------------------------------------------------------

SignUpPage::SignUpPage(FlashMovie& movie) : WelcomePage(movie)
{
    setObjectName(QStringLiteral("SignUpPage"));
    // The three states of the sign-up share one stack, and frameChanged picks the visible one. The
    // form is kept while the others show, so after a failed attempt the typed entries are still
    // there.
    stack_ = new QStackedWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 18, 24, 18);
    outer->addWidget(stack_);

    form_ = new QWidget(stack_);
    auto* formLayout = new QVBoxLayout(form_);
    formLayout->addWidget(heading(form_, QStringLiteral("Welcome to Bazvin")));
    formLayout->addWidget(label(form_, "lblIntro",
                                QStringLiteral("Sign up with the marketplace to search, sell and "
                                               "chat. Choose a user name and a password of "
                                               "letters and digits.")));
    auto* fields = new QFormLayout;
    // Builds one input row and ties its box to the movie variable of the same name. The box is
    // passed as a reference to the member pointer, so the member is set here; the name has to
    // match what the window's SubmitSignUp asks for.
    auto field = [&](QLineEdit*& box, const char* name, const QString& caption, bool secret) {
        box = new QLineEdit(form_);
        box->setObjectName(QLatin1String(name));
        if (secret)
            box->setEchoMode(QLineEdit::Password); // never shown, never copied
        fields->addRow(caption, box);
        const QString variable = QLatin1String(name);
        // The variable follows each change of the text. Typing "a" defines it and deleting the "a"
        // removes it again, and SubmitSignUp takes a missing variable as a field not filled in. A
        // single space counts as text.
        connect(box, &QLineEdit::textChanged, this, [this, variable](const QString& text) {
            if (text.isEmpty())
                this->movie().UnsetVariable(variable);
            else
                this->movie().SetVariable(variable, text);
        });
    };
    field(txtUser, "txtUser", QStringLiteral("User name:"), false);
    field(txtPassword, "txtPassword", QStringLiteral("Password:"), true);
    field(txtPassword2, "txtPassword2", QStringLiteral("Confirm password:"), true);
    field(txtEmail, "txtEmail", QStringLiteral("E-mail address:"), false);
    formLayout->addLayout(fields);
    lblNote = label(form_, "lblNote");
    formLayout->addWidget(lblNote);
    formLayout->addStretch();
    btnSub = button(form_, "btnSub", QStringLiteral("Sign Up"));
    btnSub->setDefault(true);
    btnCancel = button(form_, "btnCancel", QStringLiteral("Cancel"));
    formLayout->addLayout(buttonRow({btnSub, btnCancel}));
    // The button does no checking itself: the window answers this command by reading the
    // variables, registering and then setting the frame that shows the result.
    connect(btnSub, &QPushButton::clicked, this,
            [this] { raise(QStringLiteral("btnSub"), QStringLiteral("up")); });
    // Enter in any box submits, as the form's default button.
    for (QLineEdit* box : {txtUser, txtPassword, txtPassword2, txtEmail})
        connect(box, &QLineEdit::returnPressed, btnSub, &QPushButton::click);
    connect(btnCancel, &QPushButton::clicked, this,
            [this] { raise(QStringLiteral("btnCancel"), QStringLiteral("up")); });
    stack_->addWidget(form_);

    // This view has no buttons or boxes, so the details cannot be edited or submitted again while
    // the registration runs.
    registering_ = new QWidget(stack_);
    auto* registeringLayout = new QVBoxLayout(registering_);
    registeringLayout->addStretch();
    registeringLayout->addWidget(heading(registering_, QStringLiteral("Signing you up...")));
    registeringLayout->addWidget(label(registering_, "lblRegistering",
                                       QStringLiteral("Bazvin is contacting the marketplace. "
                                                      "This takes a few seconds.")));
    registeringLayout->addStretch();
    stack_->addWidget(registering_);

    offer_ = new QWidget(stack_);
    auto* offerLayout = new QVBoxLayout(offer_);
    offerLayout->addStretch();
    // Left empty here; the window sets txtTourMessage, and variableChanged copies it into this
    // label, before the frame with the offer is shown.
    lblTourMessage = label(offer_, "lblTourMessage");
    QFont font = lblTourMessage->font();
    font.setPointSizeF(font.pointSizeF() * 1.4);
    lblTourMessage->setFont(font);
    offerLayout->addWidget(lblTourMessage);
    offerLayout->addStretch();
    btnTour = button(offer_, "btnTour", QStringLiteral("Take the Tour"));
    btnClose = button(offer_, "btnClose", QStringLiteral("No, Thanks"));
    offerLayout->addLayout(buttonRow({btnTour, btnClose}));
    // Return presses the button that has the focus, and the offer opens with it on the tour.
    btnTour->setAutoDefault(true);
    btnClose->setAutoDefault(true);
    connect(btnTour, &QPushButton::clicked, this,
            [this] { raise(QStringLiteral("btnTour"), QStringLiteral("up")); });
    connect(btnClose, &QPushButton::clicked, this,
            [this] { raise(QStringLiteral("btnClose"), QStringLiteral("up")); });
    stack_->addWidget(offer_);
}

// Maps the movie's frame to one of the three views by range: 78 and above show the offer, 75 to 77
// the waiting view, and any lower frame the form. A failed attempt goes from 75 to 70, which
// brings the form back with the note.
void SignUpPage::frameChanged(int frame)
{
    // Every other frame clears the note, so the message of a failed attempt is gone as soon as the
    // next one starts.
    lblNote->setText(frame == 70 ? QStringLiteral("Your sign-up did not go through. Please "
                                                  "check the details and try again.")
                                 : QString());
    if (frame >= 78) {
        // The offer is made current before its button gets the focus, since a widget on a hidden
        // page of the stack cannot take it yet.
        stack_->setCurrentWidget(offer_);
        btnTour->setFocus(Qt::OtherFocusReason);
    } else if (frame >= 75)
        stack_->setCurrentWidget(registering_);
    else
        stack_->setCurrentWidget(form_);
}

// Other variables, among them those the page's own boxes write, change nothing here.
void SignUpPage::variableChanged(const QString& name, const QString& value)
{
    if (name == QLatin1String("txtTourMessage"))
        lblTourMessage->setText(value);
}

// --- TourPage ------------------------------------------------------------------------------

TourPage::TourPage(FlashMovie& movie) : WelcomePage(movie)
{
    setObjectName(QStringLiteral("TourPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    lblTitle = heading(this, QString());
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    layout->addWidget(lblTitle);
    lblText = label(this, "lblText");
    // The stretch factor of 1 gives this label the spare height, so the buttons keep their place
    // at the bottom whether a step's text is short or long.
    layout->addWidget(lblText, 1, Qt::AlignTop);
    btnBack = button(this, "btnBack", QStringLiteral("< Back"));
    btnNext = button(this, "btnNext", QStringLiteral("Next >"));
    layout->addLayout(buttonRow({btnBack, btnNext}));
    connect(btnBack, &QPushButton::clicked, this, [this] { showStep(step_ - 1); });
    // The same button moves forward and ends the tour. On step 4 the test is 5 < 6 and step 5 is
    // shown; on step 5 it is 6 < 6, so the end is reported to the window instead.
    connect(btnNext, &QPushButton::clicked, this, [this] {
        if (step_ + 1 < kTourStepCount)
            showStep(step_ + 1);
        else
            raise(QStringLiteral("ourTour"), QStringLiteral("hasEnded"));
    });
    // Called last because showStep writes to both labels and both buttons, which must exist by
    // then.
    showStep(0);
}

int TourPage::FrameCount() const
{
    return kTourStepCount;
}

// Frames count from 1 and steps from 0, so frame 1 shows step 0. A frame outside the tour ends up
// on the first or last step through the limit in showStep.
void TourPage::frameChanged(int frame)
{
    showStep(frame - 1);
}

// Both the buttons and the movie's frames come through here. The buttons change only step_ and
// leave the movie's frame where it was, so step_ is what tells which page is showing.
void TourPage::showStep(int step)
{
    // The limit keeps the index inside the table for the two reads below: -1 becomes 0 and 6
    // becomes 5.
    step_ = std::clamp(step, 0, kTourStepCount - 1);
    lblTitle->setText(QString::fromUtf8(kTourSteps[step_].title));
    lblText->setText(QString::fromUtf8(kTourSteps[step_].text));
    btnBack->setEnabled(step_ > 0);
    btnNext->setText(step_ + 1 < kTourStepCount ? QStringLiteral("Next >")
                                                : QStringLiteral("Finish"));
}

// --- PortTestPage --------------------------------------------------------------------------

PortTestPage::PortTestPage(FlashMovie& movie) : WelcomePage(movie)
{
    setObjectName(QStringLiteral("PortTestPage"));
    stack_ = new QStackedWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 18, 24, 18);
    outer->addWidget(stack_);

    // The order in which the two views are added matters: frameChanged selects them by index, the
    // introduction as 0 and the outcome as 1.
    auto* intro = new QWidget(stack_);
    auto* introLayout = new QVBoxLayout(intro);
    introLayout->addWidget(heading(intro, QStringLiteral("Firewall Test")));
    lblIntro = label(intro, "lblIntro",
                     QStringLiteral("Buyers fetch your ads straight from your computer, so "
                                    "Bazvin must be reachable from the Internet on its "
                                    "listening port.\n\nPress Next: the marketplace's test "
                                    "server will try to connect to your computer. Only your "
                                    "public address and the port are sent."));
    introLayout->addWidget(lblIntro);
    introLayout->addStretch();
    btnNext = button(intro, "btnNext", QStringLiteral("Next >"));
    // Next stays disabled until the window sets kEnableNext, which it does after restarting the
    // listener and waiting a while.
    btnNext->setEnabled(false);
    auto* introClose = button(intro, "btnIntroClose", QStringLiteral("Close"));
    introLayout->addLayout(buttonRow({btnNext, introClose}));
    connect(btnNext, &QPushButton::clicked, this, [this] { RunTest(); });
    connect(introClose, &QPushButton::clicked, this,
            [this] { raise(QStringLiteral("portTest"), QStringLiteral("close")); });
    stack_->addWidget(intro);

    auto* outcome = new QWidget(stack_);
    auto* outcomeLayout = new QVBoxLayout(outcome);
    outcomeLayout->addWidget(heading(outcome, QStringLiteral("Firewall Test")));
    lblResult = label(outcome, "lblResult");
    outcomeLayout->addWidget(lblResult);
    lblDetails = label(outcome, "lblDetails");
    lblDetails->setVisible(false);
    outcomeLayout->addWidget(lblDetails);
    outcomeLayout->addStretch();
    btnDataSheet = button(outcome, "btnDataSheet", QStringLiteral("Details"));
    btnAgain = button(outcome, "btnAgain", QStringLiteral("Test Again"));
    btnClose = button(outcome, "btnClose", QStringLiteral("Close"));
    outcomeLayout->addLayout(buttonRow({btnDataSheet, btnAgain, btnClose}));
    connect(btnDataSheet, &QPushButton::clicked, this, [this] {
        raise(QStringLiteral("portTest"), QStringLiteral("dataSheet"));
        // The button switches the details on and off. Their text was put together by RunTest, so
        // showing them asks for nothing new.
        lblDetails->setVisible(!lblDetails->isVisible());
    });
    // The window answers "resetUpload" by restarting the listener, and that has to come before the
    // test server is asked to connect again.
    connect(btnAgain, &QPushButton::clicked, this, [this] {
        raise(QStringLiteral("portTest"), QStringLiteral("resetUpload"));
        RunTest();
    });
    connect(btnClose, &QPushButton::clicked, this,
            [this] { raise(QStringLiteral("portTest"), QStringLiteral("close")); });
    stack_->addWidget(outcome);
}

void PortTestPage::frameChanged(int frame)
{
    stack_->setCurrentIndex(frame >= 2 ? 1 : 0);
}

// Any value that is not empty enables the button, so "MULTI" does so as well as "TRUE"; an empty
// one disables it.
void PortTestPage::variableChanged(const QString& name, const QString& value)
{
    if (name == kEnableNext)
        btnNext->setEnabled(!value.isEmpty());
}

// One run goes through fixed steps: fetch the details, clear the last result, show the outcome
// view, arm the connection state, ask the test server, report the answer and show the text for it.
// The running_ flag makes a call during a run return at once.
void PortTestPage::RunTest()
{
    if (running_)
        return;
    running_ = true;
    // The window fills varIP, varPORT and the other details while this command is handled, so they
    // can be read right below. The port is kept because the result texts name it.
    raise(QStringLiteral("portTest"), QStringLiteral("load"));
    const QString port = movie().GetVariable(QStringLiteral("varPORT"));
    lblDetails->setText(
        QStringLiteral("Public address: ") + movie().GetVariable(QStringLiteral("varIP")) +
        QStringLiteral("\nLocal address: ") + movie().GetVariable(QStringLiteral("varIntIP")) +
        QStringLiteral("\nListening port: ") + port + QStringLiteral("\nComputer: ") +
        movie().GetVariable(QStringLiteral("varName")) + QStringLiteral("\nBazvin version: ") +
        movie().GetVariable(QStringLiteral("varVersion")));
    // Clears a "MULTI" left by an earlier run, which would otherwise be taken for the result of
    // this one.
    movie().SetVariable(kEnableNext, QString());
    lblResult->setText(QStringLiteral("Testing..."));
    btnAgain->setEnabled(false);
    movie().GotoFrame(2);

    // A new run: only a connection that arrives from now on counts as this computer's.
    if (const auto& setState = transferServices().SetPortTestState)
        setState(1);
    // Without an installed test service, reached is false and the run ends as a failure.
    const auto& ask = transferServices().AskTestServer;
    const bool reached = ask && ask();
    // The report comes before the result text is chosen. On "pass" the window compares the
    // connection state and, if the connection did not arrive here, sets kEnableNext to "MULTI" and
    // writes the explanation into kTestResult. So a reached port can still end with that
    // explanation instead of the success text.
    raise(QStringLiteral("portTest"), reached ? QStringLiteral("pass") : QStringLiteral("fail"));
    if (!reached)
        lblResult->setText(QStringLiteral("Other users cannot reach Bazvin on port ") + port +
                           QStringLiteral(".\n\nYour ads will not be visible until they can. "
                                          "Allow Bazvin through your firewall and, behind a "
                                          "router, forward this port to your computer; then "
                                          "press Test Again. You can change the port in "
                                          "Tools>Settings."));
    else if (movie().GetVariable(kEnableNext) == QLatin1String("MULTI"))
        lblResult->setText(movie().GetVariable(kTestResult));
    else
        lblResult->setText(QStringLiteral("Success! Other users can reach Bazvin on port ") + port +
                           QStringLiteral(". Your ads are visible to buyers."));
    btnAgain->setEnabled(true);
    running_ = false;
}
