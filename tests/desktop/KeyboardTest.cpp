// The keyboard on a real desktop: question boxes answer Return and Escape; a refused value
// gives the focus back to its box and the keys back to the box's window; access keys and
// quick clicks do not act on a refused value; Tab leaves a grid.

#include "DesktopProbe.h"
#include "foundation/CustomMsgBox.h"
#include "foundation/Literals.h"
#include "foundation/MsgBoxForm.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "mainwindow/FlashMovie.h"
#include "mainwindow/WelcomePages.h"
#include "mainwindow/WelcomeWindow.h"
#include "OwnerOnDesktop.h"
#include "SearchTabOnDesktop.h"
#include "shell/SettingsDialog.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUuid>

using namespace DesktopProbe;

namespace {

// Presses `keys` once a top-level window of type T is shown in front, from a timer: the
// question that shows it waits for its answer inside the code under test. A window that
// stays after its key is closed with `fallback` (a test then sees an answer no key gives).
template <class T>
class AnswerInFront
{
public:
    // The polling starts with the construction, so a test creates this before the key or call that
    // raises the box. A box that waits in its own event loop still lets the timer fire, and that
    // is how the keys get pressed.
    explicit AnswerInFront(QString keys, std::function<void(T*)> fallback = {})
        : m_keys(std::move(keys)), m_fallback(std::move(fallback))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start(20);
    }

    // Counts windows, not keys. A test that still reads 1 at its end knows that no second box was
    // answered.
    int answered() const { return m_answered; }
    // What had the focus in the window when the keys went to it.
    QString focusAtAnswer() const { return m_focus; }

private:
    // One tick deals with one visible window of type T at most and leaves the rest to later ticks.
    // Tests wait on the result; nothing here blocks.
    void poll()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<T*>(widget);
            if (!window || !window->isVisible())
                continue;
            // The keys go to a window once. Later ticks only watch how long it stays, and without
            // a fallback they leave it open.
            if (m_pressedFor == window) {
                if (m_clock.elapsed() > 3000 && m_fallback) {
                    m_fallback(window);
                    // Forgetting the window lets the next box be answered afresh. It also means
                    // that a window the fallback failed to close would get the keys again and be
                    // counted twice.
                    m_pressedFor = nullptr;
                }
                return;
            }
            // In front for the window manager, and active for the program too.
            if (!isShownInFront(window->winId()) || QApplication::activeWindow() != window)
                return;
            // Read before the keys go out, because they may close the window and move the focus.
            // Stays empty if nothing has the focus or the focused widget has no object name.
            m_focus =
                QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            // Noted before the press, so a tick that comes while the keys are being sent finds the
            // window already handled.
            m_pressedFor = window;
            m_clock.start();
            ++m_answered;
            pressKeys(m_keys);
            return;
        }
    }

    QString m_keys;
    std::function<void(T*)> m_fallback;
    QTimer m_poll;
    // Becomes null when the window is deleted, so a later box that happens to get the same address
    // is not taken for the one already answered.
    QPointer<T> m_pressedFor;
    QElapsedTimer m_clock;
    QString m_focus;
    int m_answered = 0;
};

class QuestionBoxKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(available()) << "not on the test desktop";
        ResetCustomMsgBoxGlobals();
    }
    void TearDown() override { ResetCustomMsgBoxGlobals(); }

    ScopedXdgHome xdg;
};

TEST_F(QuestionBoxKeysTest, ReturnTakesTheRightButtonAndEscapeCancelOrNoElseTheClose)
{
    Owner owner;
    // Results count the buttons from 1. Escape gives 2 only where the second button reads
    // "Cancel"; beside "Don't Autostart" it gives 1, the same as Return.
    const struct
    {
        const char* button2;
        const char* key;
        int result;
    } cases[] = {
        // The autostart question: Return and Escape both answer "Okay".
        {"Don't Autostart", "Return", 1},
        {"Don't Autostart", "Escape", 1},
        {"Cancel", "Escape", 2},
        {"Cancel", "Return", 1},
    };
    for (const auto& c : cases) {
        // A new helper for each case, so its count starts at 0 and must end at exactly 1.
        AnswerInFront<MsgBoxForm> answer(QString::fromLatin1(c.key),
                                         [](MsgBoxForm* box) { box->btn3->click(); });
        // A key used by no other case, so nothing kept under it can carry over from one box to the
        // next.
        const QString key =
            QStringLiteral("dontshow-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        EXPECT_EQ(CustomMsgBox(&owner, QStringLiteral("Proceed?"), QStringLiteral("Okay"),
                               QString::fromLatin1(c.button2), QString(), QString(), 0, key),
                  c.result)
            << c.button2 << " " << c.key;
        EXPECT_EQ(answer.answered(), 1);
        // The first button has the focus in every case, so the Escape that gives 2 does not owe
        // its answer to the focused button.
        EXPECT_EQ(answer.focusAtAnswer(), QStringLiteral("btn1"));
    }
}

class SettingsKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(available()) << "not on the test desktop";
        resetServerGlobals();
        resetServerNeighbours();
        resetTransferServices();
        // A known starting value: a refused port must leave 12000 in the settings, and an accepted
        // one must replace it.
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingListenPort),
                             QStringLiteral("12000"));
    }
    void TearDown() override
    {
        // A failed test may leave the dialog open. It goes before the resets, so it never lives on
        // over state that has been cleared under it.
        if (SettingsDialog* dialog = OpenedSettingsDialog())
            delete dialog;
        resetTransferServices();
        resetServerNeighbours();
        resetServerGlobals();
    }

    // The Settings dialog on its Traffic page, in front, the port box holding `port` typed
    // by the user.
    SettingsDialog& openWithPort(const QString& port)
    {
        SettingsDialog* dialog = OpenSettingsDialog(&owner, 3);
        EXPECT_TRUE(waitUntil([&] { return isReadyForInput(dialog); }))
            << describe(dialog->winId()).toStdString();
        // The window manager may still be moving the dialog. The click is aimed at a screen
        // position, so the program and the desktop must first agree on where the window stands.
        EXPECT_TRUE(waitUntil(
            [&] { return dialog->mapToGlobal(QPoint()) == geometry(dialog->winId()).topLeft(); }));
        click(dialog->txt_ListenPort);
        EXPECT_TRUE(waitUntil([&] { return focusWidget() == dialog->txt_ListenPort; }));
        pressKeys(QStringLiteral("End"));
        // Five presses clear a port such as 12000; the sixth finds the box empty and does nothing.
        for (int i = 0; i < 6; ++i)
            pressKeys(QStringLiteral("BackSpace"));
        typeText(port);
        EXPECT_TRUE(waitUntil([&] { return dialog->txt_ListenPort->text() == port; }));
        return *dialog;
    }

    // The box has the focus again, its window is the active one and typing reaches the box.
    static void expectKeysBackInBox(QLineEdit* box)
    {
        const WId window = box->window()->winId();
        // Both halves matter: the desktop sends keys to the active window, and the program passes
        // them to its focus widget.
        EXPECT_TRUE(waitUntil([&] { return focusWidget() == box && activeWindow() == window; }))
            << describe(window).toStdString()
            << " focus: " << (focusWidget() ? focusWidget()->objectName().toStdString() : "none");
        typeText(QStringLiteral("12"));
        // An exact match, so it also proves that the refused text was gone. The box is left
        // holding "12", which a caller can type on from.
        EXPECT_TRUE(waitUntil([&] { return box->text() == QStringLiteral("12"); }))
            << box->text().toStdString();
    }

    static QString storedPort()
    {
        return Reg::GetTextSetting(TextUtils::PlainText(Literals::SettingListenPort));
    }

    // Made before SetUp stores the port, and destroyed after the owner window, because members go
    // in reverse order.
    ScopedXdgHome xdg;
    ScopedProgramFolder folder;
    Owner owner;
};

TEST_F(SettingsKeysTest, ARefusedValueGivesTheKeysBackToItsBox)
{
    SettingsDialog& dialog = openWithPort(QStringLiteral("11999"));
    AnswerInFront<QMessageBox> answer(QStringLiteral("Return"));
    // Leaving the box is what gets its value checked; the Return from the helper then dismisses
    // the message.
    pressKeys(QStringLiteral("Tab"));
    ASSERT_TRUE(waitUntil([&] { return answer.answered() == 1; }));
    EXPECT_TRUE(waitUntil([&] { return dialog.txt_ListenPort->text().isEmpty(); }));
    expectKeysBackInBox(dialog.txt_ListenPort);
}

TEST_F(SettingsKeysTest, AltSDoesNotSaveARefusedPort)
{
    SettingsDialog& dialog = openWithPort(QStringLiteral("11999"));
    AnswerInFront<QMessageBox> answer(QStringLiteral("Return"));
    pressKeys(QStringLiteral("Alt+s"));
    ASSERT_TRUE(waitUntil([&] { return answer.answered() == 1; }));
    expectKeysBackInBox(dialog.txt_ListenPort);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(storedPort(), QStringLiteral("12000"));

    // A port the box takes: Alt+S saves it and closes the dialog.
    typeText(QStringLiteral("500"));
    // Closing may delete the dialog or only hide it, and the guarded pointer covers both. The
    // reference must not be used from here on.
    QPointer<SettingsDialog> open(&dialog);
    pressKeys(QStringLiteral("Alt+s"));
    EXPECT_TRUE(waitUntil([&] { return !open || !open->isVisible(); }));
    // The "12" left by the focus check plus the typed "500".
    EXPECT_EQ(storedPort(), QStringLiteral("12500"));
    EXPECT_EQ(answer.answered(), 1);
}

class SearchTabKeysTest : public SearchTabOnDesktop
{
protected:
    void SetUp() override
    {
        SearchTabOnDesktop::SetUp();
        // Set after the base class has done its own set-up, so nothing there can undo it.
        serverGlobals().WorkingOnline = true;
    }
};

TEST_F(SearchTabKeysTest, AltEDoesNotSearchWithARefusedPrice)
{
    form->txtMaxPrice->setFocus();
    ASSERT_TRUE(waitUntil([&] { return focusWidget() == form->txtMaxPrice; }));
    typeText(QStringLiteral("100000000"));
    ASSERT_TRUE(waitUntil([&] { return form->txtMaxPrice->text() == "100000000"; }));
    AnswerInFront<QMessageBox> answer(QStringLiteral("Return"));
    pressKeys(QStringLiteral("Alt+e"));
    ASSERT_TRUE(waitUntil([&] { return answer.answered() == 1; }));
    EXPECT_TRUE(waitUntil([&] {
        return focusWidget() == form->txtMaxPrice && activeWindow() == form->winId();
    })) << describe(form->winId()).toStdString();
    EXPECT_TRUE(form->txtMaxPrice->text().isEmpty());
    // An absence cannot be waited for, so a search queued late gets time to show up before the
    // check.
    QTest::qWait(300);
    EXPECT_TRUE(queuedOperations().isEmpty());

    // A price the box takes: Alt+E searches with it.
    typeText(QStringLiteral("250"));
    pressKeys(QStringLiteral("Alt+e"));
    EXPECT_TRUE(waitUntil([&] { return !queuedOperations().isEmpty(); }));
    // Compared with the box and not with "250", since the box may rewrite the price when it is
    // left. The next check keeps two empty texts from passing as equal.
    EXPECT_EQ(RequestQueue::queueState().CurrentSearch.MaxPrice, form->txtMaxPrice->text());
    EXPECT_FALSE(form->txtMaxPrice->text().isEmpty());
    EXPECT_EQ(answer.answered(), 1);
}

TEST_F(SearchTabKeysTest, TabLeavesAGridAndTheArrowsMoveInIt)
{
    FlexGrid& grid = *form->listResults;
    for (int row = 0; row < 40; ++row)
        showHit(hit(QStringLiteral("Hit %1").arg(row), QStringLiteral("anna")));
    // Model rows count from 0 and Row() from 1, so the cell at index 1 is row 2, and Down then
    // leads to row 3.
    const QRect cell = grid.visualRect(grid.model()->index(1, 1));
    click(grid.viewport()->mapToGlobal(cell.center()));
    ASSERT_TRUE(waitUntil([&] { return focusWidget() == &grid && grid.Row() == 2; }));

    pressKeys(QStringLiteral("Down"));
    EXPECT_TRUE(waitUntil([&] { return grid.Row() == 3; }));
    pressKeys(QStringLiteral("Tab"));
    EXPECT_TRUE(waitUntil([&] { return focusWidget() == form->listDownloaded; }));
    pressKeys(QStringLiteral("Shift+Tab"));
    EXPECT_TRUE(waitUntil([&] { return focusWidget() == &grid; }));
    // The first Shift+Tab only undid the Tab; this one must leave the grid backwards, to the
    // control before it.
    pressKeys(QStringLiteral("Shift+Tab"));
    EXPECT_TRUE(waitUntil([&] { return focusWidget() == form->btnClearCriteria; }));
}

class WelcomeKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(available()) << "not on the test desktop";
        resetWelcomeGlobals();
    }
    void TearDown() override { resetWelcomeGlobals(); }

    ScopedXdgHome xdg;
    ScopedProgramFolder folder;
};

TEST_F(WelcomeKeysTest, TheTourOfferTakesReturn)
{
    // Declared before the window that is given its address, so it is destroyed after it.
    Owner owner;
    WelcomeWindow window(&owner);
    window.StartSignUp();
    // Jumps straight to the offer, without filling in the sign-up steps on the way.
    window.ShockwaveFlash1->GotoFrame(WelcomeWindow::kFrameTourOffer);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return isReadyForInput(&window); }))
        << describe(window.winId()).toStdString();
    SignUpPage* page = window.findChild<SignUpPage*>();
    ASSERT_NE(page, nullptr);
    // The test never sets this focus: the page must do so itself, or Return would not reach the
    // button.
    ASSERT_TRUE(waitUntil([&] { return focusWidget() == page->btnTour; }));
    pressKeys(QStringLiteral("Return"));
    EXPECT_TRUE(waitUntil([&] { return window.findChild<TourPage*>() != nullptr; }));
    // Taking the tour moves the welcome on to another page and does not end it.
    EXPECT_TRUE(welcomeGlobals().WelcomeRunning);
}

} // namespace
