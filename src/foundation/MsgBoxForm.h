#pragma once

// MsgBoxForm: the window of the program's own message box, made anew for each CustomMsgBox
// call. It holds the design (sizes in twips, converted at the screen's resolution), the
// buttons, the countdown and the F1 key; the call's steps live in CustomMsgBox.

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

// How many line heights the message needs: the CR LF pairs plus one when there are any,
// plus the message's width over the label's width rounded half to even, plus one.
int MessageLineCount(const QString& message, double widthRatio);

// The button Escape presses, given the captions of `btn1`, `btn2` and `btn3` (empty for a
// hidden one): the first that reads "Cancel" or "No", else 1, the answer of the close box.
int EscapeButton(const QStringList& captions);

class MsgBoxForm : public QDialog
{
    Q_OBJECT

public:
    explicit MsgBoxForm(QWidget* owner = nullptr);

    // Shows the message and the first button's caption and fits the window to the message.
    void setMessage(const QString& message, const QString& button1Caption);
    // Sets the title and widens the box (up to the screen's width) until the window manager
    // has room for the whole title beside its buttons: it cuts a longer title short.
    void setTitle(const QString& title);
    // Shows the middle and left buttons with these captions when they are not empty.
    void setExtraButtons(const QString& button2Caption, const QString& button3Caption);
    // Shows the countdown label and starts counting down `seconds`, one tick per
    // `tickIntervalMs`; the last tick presses the right button.
    void startCountdown(int seconds, int tickIntervalMs);
    // Shows the check box and remembers the key under which closing stores its state.
    void setDontShowKey(const QString& key);
    void setDontShowChecked(bool checked);
    void setHelpPage(const QString& page);

    // 1 for the right button (also the close box and the countdown), 2 middle, 3 left.
    int result() const { return m_result; }
    // Runs one countdown tick (the countdown timer calls it every interval).
    void countdownTick();
    // Pixels by which the window grew to fit the message.
    int grownBy() const { return m_grownBy; }
    // Stores the check box's state under the don't-show key, once; closing the window does it.
    void storeDontShowFlag();

    QLabel* lblMessage;
    QCheckBox* chkDontShow;
    QLabel* lblCountdown;
    QPushButton* btn1;
    QPushButton* btn2;
    QPushButton* btn3;
    QTimer* TimerCountdown;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void press(int result);
    void showCountdown(int secondsLeft);
    void centreOnScreen();
    // Widens the box by `extra` pixels (nothing when it is not above 0).
    void widenBy(int extra);
    // Grows the buttons to their captions' room.
    void fitButtons();

    int m_result = 1;
    int m_seconds = 0;
    int m_elapsed = 0;
    int m_grownBy = 0;
    bool m_flagStored = false;
    QString m_dontShowKey;
    QString m_helpPage;
};
