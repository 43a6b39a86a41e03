/*
 * Tests the message box both through the blocking CustomMsgBox call and on a MsgBoxForm directly.
 * Because the call returns only once the box is answered, a test first arranges the answer, by a
 * polling timer or a script, and then makes the call. Results number the buttons from the right: 1
 * for btn1, 2 for btn2, 3 for btn3. What a timer callback sees is copied into locals and checked
 * after the call. The help opener and the countdown tick are shared globals, which the fixture
 * resets around each test.
 */
#include "foundation/CustomMsgBox.h"

#include "foundation/Literals.h"
#include "foundation/MsgBoxForm.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "foundation/WindowHelpers.h"
#include "platform/Questions.h"
#include "platform/ShellOpen.h"

#include <functional>
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace {

// A don't-show key of its own for each test, so that no stored flag leaks between tests.
QString freshKey()
{
    return QStringLiteral("test-dontshow-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A box with an owner is still a window of its own, so the top-level list holds it too. Boxes that
// are hidden but not yet destroyed are passed over; null means that none is on screen.
MsgBoxForm* shownBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<MsgBoxForm*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// Runs `act` on the message box once it shows (the call under test pumps events meanwhile).
void whenBoxShows(std::function<void(MsgBoxForm*)> act)
{
    // Has to be called before CustomMsgBox, whose event loop is what lets this timer fire. The
    // callback is copied into the timer's lambda, so it outlives this function, but locals it
    // captures by reference must live until the box is answered.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (MsgBoxForm* box = shownBox()) {
            // Stopped before the callback runs, so that events handled inside it cannot start it a
            // second time. The timer is deleted later because this code runs inside its own
            // signal.
            poll->stop();
            poll->deleteLater();
            act(box);
        }
    });
    poll->start(5);
}

class CustomMsgBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetCustomMsgBoxGlobals();
        customMsgBoxGlobals().openHelpPage = [this](const QString& page) { helpOpened << page; };
    }
    // The opener set above captures this fixture, so it must not stay in the globals once the
    // fixture is gone.
    void TearDown() override { ResetCustomMsgBoxGlobals(); }

    QStringList helpOpened;
};

} // namespace

TEST_F(CustomMsgBoxTest, StoredFlagSuppressesTheBoxWithoutAsking)
{
    // Either stored form of a true flag suppresses the box; "1" is stored again.
    for (const char* stored : {"1", "True"}) {
        const QString key = freshKey();
        Reg::SaveTextSetting(key, stored);
        // The script holds a 3 in readiness, so the result 1 can only come from the stored flag
        // and not from a question that was put after all.
        Questions::ScriptedAnswers script({3});
        EXPECT_EQ(CustomMsgBox(nullptr, "NOTE: Your ads will no longer be visible.", "OK", "Cancel",
                               QString(), QString(), 0, key, QString(), 0),
                  1);
        EXPECT_TRUE(script.asked().isEmpty());
        EXPECT_EQ(shownBox(), nullptr);
        EXPECT_EQ(Reg::GetTextSetting(key), "1") << stored;
    }
}

TEST_F(CustomMsgBoxTest, ScriptedAnswerStoresTheDefaultState)
{
    QWidget owner;
    owner.setWindowTitle("Owner title");
    // Nobody can tick the check box when a script answers, so the default given to the call is
    // what gets stored, and 0 is written as "0" rather than left out. The empty title falls back
    // to the owner's, and the two empty captions do not appear among the buttons.
    for (const qint16 dontShowDefault : {0, 1}) {
        const QString key = freshKey();
        Questions::ScriptedAnswers script({2});
        EXPECT_EQ(CustomMsgBox(&owner, "Line one\r\nLine two", "Yes", "No", QString(), QString(), 0,
                               key, QString(), dontShowDefault),
                  2);
        ASSERT_EQ(script.asked().size(), 1);
        const Questions::Asked& asked = script.asked().first();
        EXPECT_EQ(asked.kind, "CustomMsgBox");
        EXPECT_EQ(asked.text, "Line one\r\nLine two");
        EXPECT_EQ(asked.title, "Owner title");
        EXPECT_EQ(asked.buttons, QStringList({"Yes", "No"}));
        EXPECT_EQ(Reg::GetTextSetting(key), dontShowDefault == 1 ? "1" : "0");
    }
}

TEST_F(CustomMsgBoxTest, ButtonsGiveTheirResultsAndTheCheckBoxIsStored)
{
    struct Case
    {
        const char* press; // object name of the button, or "close" for the close box
        bool tick;
        int result;
    };
    // The close box answers 1, as the right button does, since no caption here is Cancel or No.
    // The tick is stored whichever way the box is left, so even "close" saves a true flag.
    const Case cases[] = {
        {"btn1", true, 1},
        {"btn2", false, 2},
        {"btn3", true, 3},
        {"close", true, 1},
    };
    for (const Case& c : cases) {
        const QString key = freshKey();
        bool checkBoxShown = false;
        whenBoxShows([&](MsgBoxForm* box) {
            // The call below passes a key but no default, so the check box must be there and start
            // without a tick; it is read before the test sets it.
            checkBoxShown = box->chkDontShow->isVisible() && !box->chkDontShow->isChecked();
            box->chkDontShow->setChecked(c.tick);
            if (QString(c.press) == "close")
                box->close();
            else
                box->findChild<QPushButton*>(c.press)->click();
        });
        EXPECT_EQ(CustomMsgBox(nullptr, "Proceed?", "Right", "Middle", "Left", "Title", 0, key),
                  c.result)
            << c.press;
        EXPECT_TRUE(checkBoxShown) << c.press;
        EXPECT_EQ(DontShowFlag(key), c.tick) << c.press;
        EXPECT_EQ(shownBox(), nullptr);
    }
}

TEST_F(CustomMsgBoxTest, CountdownPressesTheRightButton)
{
    // One countdown second is shortened to a millisecond here; the program uses 1000 ms.
    EXPECT_EQ(customMsgBoxGlobals().countdownTickMs, 1000);
    // Set before the call, which starts the countdown. Nothing presses a button here: ten ticks of
    // 1 ms have to end the call.
    customMsgBoxGlobals().countdownTickMs = 1;
    QString firstCountdownText;
    bool countdownShown = false;
    whenBoxShows([&](MsgBoxForm* box) {
        countdownShown = box->lblCountdown->isVisible();
        firstCountdownText = box->lblCountdown->text();
    });
    EXPECT_EQ(CustomMsgBox(nullptr, "Going offline", "OK", "Cancel", QString(), QString(), 10), 1);
    EXPECT_TRUE(countdownShown);
    // Only the start of the text is compared, because some ticks may have passed before the 5 ms
    // poll finds the box.
    EXPECT_TRUE(firstCountdownText.startsWith("(Dialog will be automatically dismissed in "));
}

TEST_F(CustomMsgBoxTest, CountdownCountsEverySecondDown)
{
    MsgBoxForm form;
    form.setMessage("Going offline", "OK");
    form.show();
    form.startCountdown(10, 1000);
    EXPECT_EQ(form.TimerCountdown->interval(), 1000);
    EXPECT_EQ(form.lblCountdown->text(), "(Dialog will be automatically dismissed in 10 secs.)");
    // The ticks are made by hand and no event loop runs in between, so the one-second timer adds
    // none of its own. From 10, nine ticks show 9 down to 1 with the box still open.
    for (int left = 9; left >= 1; --left) {
        form.countdownTick();
        EXPECT_EQ(form.lblCountdown->text(),
                  QStringLiteral("(Dialog will be automatically dismissed in %1 secs.)").arg(left));
        EXPECT_TRUE(form.isVisible());
    }
    // The tenth tick closes the box with the right button's result and stops the timer, so no "0
    // secs." is left on view.
    form.countdownTick();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.TimerCountdown->isActive());
    EXPECT_EQ(form.result(), 1);
}

TEST_F(CustomMsgBoxTest, F1OpensTheHelpPage)
{
    // An empty page means that there is no help to offer: F1 then opens nothing, and in both cases
    // it leaves the question unanswered.
    for (const QString& page : {QString("help/offline.html"), QString()}) {
        helpOpened.clear();
        bool stillShownAfterF1 = false;
        whenBoxShows([&](MsgBoxForm* box) {
            QTest::keyClick(box->btn1, Qt::Key_F1);
            stillShownAfterF1 = box->isVisible();
            // F1 does not end the call, so a button has to. The middle one is used because its 2
            // cannot be mistaken for the right button's default answer.
            box->btn2->click();
        });
        EXPECT_EQ(
            CustomMsgBox(nullptr, "Help?", "OK", "More", QString(), QString(), 0, QString(), page),
            2);
        EXPECT_TRUE(stillShownAfterF1);
        EXPECT_EQ(helpOpened, page.isEmpty() ? QStringList() : QStringList{page});
    }
}

// Captions go in button order and the answer counts from 1, as the box's results do. "&Cancel"
// matches in spite of its access key mark. The rows that give 2 and 3 show that the caption
// decides, wherever the button stands; with neither word present the answer falls back to 1.
TEST(MsgBoxFormKeys, EscapeTakesCancelOrNoElseTheCloseBoxAnswer)
{
    const struct
    {
        QStringList captions; // btn1, btn2, btn3
        int escape;
    } cases[] = {
        {{"Okay", "Don't Autostart", ""}, 1}, // the autostart question: no way out but "Okay"
        {{"OK", "Cancel", ""}, 2},
        {{"Retry", "&Cancel", ""}, 2},
        {{"No", "Yes", ""}, 1}, // the chat question
        {{"Restart", "Later", ""}, 1},
        {{"OK", "", ""}, 1},
        {{"Right", "Middle", "No"}, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeButton(c.captions), c.escape) << c.captions.join('|').toStdString();
}

TEST_F(CustomMsgBoxTest, ReturnAndEscapeAnswerWithTheirButtons)
{
    const struct
    {
        const char* button2;
        Qt::Key key;
        bool fromCheckBox;
        int result;
    } cases[] = {
        {"Don't Autostart", Qt::Key_Return, false, 1}, {"Don't Autostart", Qt::Key_Return, true, 1},
        {"Don't Autostart", Qt::Key_Escape, false, 1}, {"Cancel", Qt::Key_Escape, true, 2},
        {"Cancel", Qt::Key_Enter, false, 1},
    };
    for (const auto& c : cases) {
        bool focusOnRightButton = false;
        whenBoxShows([&](MsgBoxForm* box) {
            // The box opens with the focus on its default button, not on the check box.
            focusOnRightButton = box->focusWidget() == box->btn1;
            // Return must answer the question from here as well, and not be used up by the check
            // box.
            if (c.fromCheckBox)
                box->chkDontShow->setFocus();
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, c.key);
            // Without this a key that has no effect would leave the call waiting for ever. No row
            // expects 3, so such a key shows up as a wrong result instead.
            if (box->isVisible())
                box->btn3->click(); // the key did nothing: an answer no key gives
        });
        // The fresh key is what gives the box its check box, which the rows with fromCheckBox need
        // in order to move the focus there.
        EXPECT_EQ(CustomMsgBox(nullptr, "Proceed?", "Okay", c.button2, QString(), QString(), 0,
                               freshKey()),
                  c.result)
            << c.button2 << " " << c.key;
        EXPECT_TRUE(focusOnRightButton);
        EXPECT_EQ(shownBox(), nullptr);
    }
}

// Does not use the fixture, whose opener would take the page before it reached the shell. The
// reset leaves no opener set.
TEST(CustomMsgBoxHelp, WithoutAnOpenerThePageGoesToTheShell)
{
    ResetCustomMsgBoxGlobals();
    // A site-relative page is put on the program's web host; a full address stays as it is.
    const QString site =
        TextUtils::PlainText(Literals::WebScheme) + TextUtils::PlainText(Literals::WebHost);
    // A relative page gives the same result with or without its leading slash: one is put in where
    // it is missing and not doubled where it is there.
    const struct
    {
        QString page;
        QUrl expected;
    } cases[] = {
        {"http://localhost/help/index.html", QUrl("http://localhost/help/index.html")},
        {"/help/connection.html", QUrl(site + "/help/connection.html")},
        {"help/connection.html", QUrl(site + "/help/connection.html")},
    };
    for (const auto& c : cases) {
        // A new recorder for each page, so that exactly one opened address is expected every time.
        ShellOpen::Recorder shell;
        OpenHelpPage(c.page);
        ASSERT_EQ(shell.opened().size(), 1) << c.page.toStdString();
        EXPECT_EQ(shell.opened().first(), c.expected) << c.page.toStdString();
        EXPECT_FALSE(shell.opened().first().isRelative()) << c.page.toStdString();
    }
}

TEST_F(CustomMsgBoxTest, ModalOrOnTop)
{
    for (const bool onTop : {false, true}) {
        QWidget owner;
        owner.setWindowTitle("Bazvin");
        owner.show();
        // Filled in while the box is open, as the test has no box to ask once the call has
        // returned.
        Qt::WindowModality modality = Qt::NonModal;
        bool topmost = false;
        QWidget* parent = nullptr;
        QString title;
        whenBoxShows([&](MsgBoxForm* box) {
            modality = box->windowModality();
            topmost = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            parent = box->parentWidget();
            title = box->windowTitle();
            box->btn1->click();
        });
        EXPECT_EQ(CustomMsgBox(&owner, "Chat request", "OK", QString(), QString(), QString(), 0,
                               QString(), QString(), 0, onTop),
                  1);
        // On top, the box blocks no other window and has no parent, yet the call still waits for
        // its answer and the title is still taken from the owner.
        EXPECT_EQ(modality, onTop ? Qt::NonModal : Qt::ApplicationModal);
        EXPECT_EQ(topmost, onTop);
        EXPECT_EQ(parent, onTop ? nullptr : &owner);
        EXPECT_EQ(title, "Bazvin");
    }
}

TEST(MsgBoxFormFit, LinesForTheMessage)
{
    struct Case
    {
        const char* message;
        // Width of the message over that of the label. A ratio halfway between two numbers goes to
        // the even one: 0.5 becomes 0 and 2.5 becomes 2, where rounding halves up would give 1 and
        // 3 and so one line too many.
        double widthRatio;
        int lines;
    };
    const Case cases[] = {
        {"short", 0.3, 1},       // under half a label width: one line
        {"short", 0.5, 1},       // a half goes to the even neighbour 0
        {"longer", 0.51, 2},     // between a half and one and a half: two
        {"longer", 1.5, 3},      // 1.5 goes to 2
        {"longest", 2.5, 3},     // 2.5 goes to 2
        {"a\r\nb\r\nc", 0.2, 4}, // two CR LF pairs: 3, plus 0, plus 1
        {"a\r\nb\r\nc", 0.8, 5}, // 3, plus 1, plus 1
        {"a\nb", 0.2, 1},        // a bare line feed is no CR LF pair
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageLineCount(c.message, c.widthRatio), c.lines)
            << c.message << " at " << c.widthRatio;
}

TEST(MsgBoxFormFit, WindowGrowsAndControlsMoveDown)
{
    MsgBoxForm form;
    const int baseHeight = TwipsToPixelsY(1335);
    // The design size and position are checked before setMessage, which makes the window taller
    // and moves the controls.
    EXPECT_EQ(form.width(), TwipsToPixelsX(5070));
    EXPECT_EQ(form.btn1->geometry(), QRect(TwipsToPixelsX(3750), TwipsToPixelsY(900),
                                           TwipsToPixelsX(1245), TwipsToPixelsY(375)));
    form.setMessage("Short message.", "OK");
    // Taken from the form's own font, so the expected positions hold whatever font the machine
    // has.
    const int line = form.fontMetrics().height();
    // A short message needs one line, and that one height is added everywhere: to the window, and
    // to the top of each control below the message. If one of them missed the shift, the text
    // would run into it.
    EXPECT_EQ(form.grownBy(), line);
    EXPECT_EQ(form.height(), baseHeight + line);
    EXPECT_EQ(form.lblMessage->height(), line);
    EXPECT_EQ(form.btn1->y(), TwipsToPixelsY(900) + line);
    EXPECT_EQ(form.chkDontShow->y(), TwipsToPixelsY(330) + line);
    EXPECT_EQ(form.lblCountdown->y(), TwipsToPixelsY(600) + line);
    // Only the right button shows when only its caption is given.
    form.setExtraButtons(QString(), QString());
    form.show();
    EXPECT_TRUE(form.btn1->isVisible());
    EXPECT_FALSE(form.btn2->isVisible());
    EXPECT_FALSE(form.btn3->isVisible());
    // The hidden middle button keeps its place, so a lone right button stays at the right edge and
    // does not move over.
    EXPECT_GT(form.btn1->x(), form.btn2->x());
}

// A title longer than the box is wide widens the box (the window manager would cut it): the
// texts grow and the buttons keep their distance from the right edge. A short title leaves
// the design width.
TEST(MsgBoxFormFit, BoxWidensForALongTitle)
{
    MsgBoxForm form;
    form.setMessage("Short message.", "OK");
    form.setTitle(QStringLiteral("Bazvin"));
    EXPECT_EQ(form.width(), TwipsToPixelsX(5070));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Bazvin"));

    const QString title(QStringLiteral("A title that names somebody and a listing at length"));
    // Measured while the box still has its design width, to be compared after the long title has
    // widened it.
    const int rightGap = form.width() - form.btn1->geometry().right();
    const int labelWidth = form.lblMessage->width();
    form.setTitle(title);
    // The title is measured in bold, so the box must be wider than the bold text and not just
    // wider than the form's normal font would need.
    QFont bold = form.font();
    bold.setBold(true);
    const int extra = form.width() - TwipsToPixelsX(5070);
    EXPECT_GT(form.width(), QFontMetrics(bold).horizontalAdvance(title));
    EXPECT_GT(extra, 0);
    EXPECT_EQ(form.width() - form.btn1->geometry().right(), rightGap);
    // The label takes up the whole of the added width, while the button moves right by the same
    // amount and keeps its size of gap.
    EXPECT_EQ(form.lblMessage->width(), labelWidth + extra);
    EXPECT_EQ(form.windowTitle(), title);

    // No wider than the screen, however long the title.
    form.setTitle(QString(2000, QLatin1Char('W')));
    EXPECT_LE(form.width(), QGuiApplication::primaryScreen()->availableGeometry().width());
}
