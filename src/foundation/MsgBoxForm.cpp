#include "foundation/MsgBoxForm.h"

#include "foundation/CustomMsgBox.h"
#include "foundation/TextFit.h"
#include "foundation/WindowHelpers.h"

#include <cmath>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

// The design, in twips: left, top, width, height.
struct TwipsRect
{
    int left, top, width, height;
};
constexpr int kFormWidth = 5070;
constexpr int kFormHeight = 1335;
constexpr TwipsRect kMessage{150, 120, 4785, 225};
constexpr TwipsRect kCheckBox{180, 330, 4185, 285};
constexpr TwipsRect kCountdown{180, 600, 4785, 285};
constexpr TwipsRect kButton3{1140, 900, 1245, 375};
constexpr TwipsRect kButton2{2445, 900, 1245, 375};
constexpr TwipsRect kButton1{3750, 900, 1245, 375};

QRect toPixels(const TwipsRect& r, int down = 0)
{
    return QRect(TwipsToPixelsX(r.left), TwipsToPixelsY(r.top) + down, TwipsToPixelsX(r.width),
                 TwipsToPixelsY(r.height));
}

QString countdownText(int secondsLeft)
{
    return QStringLiteral("(Dialog will be automatically dismissed in ") +
           QString::number(secondsLeft) + QStringLiteral(" secs.)");
}

} // namespace

int MessageLineCount(const QString& message, double widthRatio)
{
    int lines = 0;
    const auto pairs = message.count(QLatin1String("\r\n"));
    if (pairs > 0)
        lines = static_cast<int>(pairs) + 1;
    return lines + static_cast<int>(std::nearbyint(widthRatio)) + 1;
}

int EscapeButton(const QStringList& captions)
{
    for (int i = 0; i < captions.size(); ++i) {
        const QString caption = QString(captions.at(i)).remove(QLatin1Char('&')).trimmed();
        if (caption.compare(QLatin1String("Cancel"), Qt::CaseInsensitive) == 0 ||
            caption.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 1;
}

MsgBoxForm::MsgBoxForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("MsgBoxForm"));
    setWindowIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    chkDontShow = new QCheckBox(QStringLiteral("Do not show this message again."), this);
    chkDontShow->setObjectName(QStringLiteral("chkDontShow"));
    chkDontShow->setChecked(true);
    chkDontShow->hide();

    lblCountdown = new QLabel(this);
    lblCountdown->setObjectName(QStringLiteral("lblCountdown"));
    lblCountdown->setTextFormat(Qt::PlainText);
    lblCountdown->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblCountdown->hide();

    btn3 = new QPushButton(this);
    btn3->setObjectName(QStringLiteral("btn3"));
    btn3->hide();
    btn2 = new QPushButton(this);
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->hide();
    btn1 = new QPushButton(this);
    btn1->setObjectName(QStringLiteral("btn1"));
    // Return answers with the right button, and the box opens with the focus on it.
    btn1->setDefault(true);
    btn1->setFocus(Qt::OtherFocusReason);

    TimerCountdown = new QTimer(this);
    TimerCountdown->setObjectName(QStringLiteral("TimerCountdown"));

    connect(btn1, &QPushButton::clicked, this, [this] { press(1); });
    connect(btn2, &QPushButton::clicked, this, [this] { press(2); });
    connect(btn3, &QPushButton::clicked, this, [this] { press(3); });
    connect(TimerCountdown, &QTimer::timeout, this, &MsgBoxForm::countdownTick);

    lblMessage->setGeometry(toPixels(kMessage));
    chkDontShow->setGeometry(toPixels(kCheckBox));
    lblCountdown->setGeometry(toPixels(kCountdown));
    btn3->setGeometry(toPixels(kButton3));
    btn2->setGeometry(toPixels(kButton2));
    btn1->setGeometry(toPixels(kButton1));
    setFixedSize(TwipsToPixelsX(kFormWidth), TwipsToPixelsY(kFormHeight));
}

void MsgBoxForm::setMessage(const QString& message, const QString& button1Caption)
{
    QString shown = message;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lblMessage->setText(shown);
    btn1->setText(button1Caption);

    // The label wraps the message; the window grows by the lines it needs. Its width is that
    // of its widest line.
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& line : shown.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int labelWidth = TwipsToPixelsX(kMessage.width);
    const double ratio = labelWidth > 0 ? double(widest) / labelWidth : 0.0;
    const int lineHeight = metrics.height();
    m_grownBy = MessageLineCount(message, ratio) * lineHeight;

    QRect label = toPixels(kMessage);
    label.setHeight(m_grownBy);
    lblMessage->setGeometry(label);
    chkDontShow->setGeometry(toPixels(kCheckBox, m_grownBy));
    lblCountdown->setGeometry(toPixels(kCountdown, m_grownBy));
    btn3->setGeometry(toPixels(kButton3, m_grownBy));
    btn2->setGeometry(toPixels(kButton2, m_grownBy));
    btn1->setGeometry(toPixels(kButton1, m_grownBy));
    setFixedSize(TwipsToPixelsX(kFormWidth), TwipsToPixelsY(kFormHeight) + m_grownBy);
    centreOnScreen();
    fitButtons();
}

void MsgBoxForm::centreOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect centred(QPoint(), size());
        centred.moveCenter(screen->availableGeometry().center());
        move(centred.topLeft());
    }
}

void MsgBoxForm::setTitle(const QString& title)
{
    setWindowTitle(title);
    // Title bars draw in a bold face, often a size larger than the program's own (a quarter
    // more is allowed for); beside the text they hold the icon and up to three buttons,
    // about a line height each with their margins.
    QFont titleFont = font();
    titleFont.setBold(true);
    const QFontMetrics metrics(titleFont);
    int needed = metrics.horizontalAdvance(title) * 5 / 4 + 6 * metrics.height();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        needed = std::min(needed, screen->availableGeometry().width());
    widenBy(needed - width());
}

void MsgBoxForm::widenBy(int extra)
{
    if (extra <= 0)
        return;
    // The texts grow to the right; the buttons keep their places at the right edge.
    for (QWidget* text : {static_cast<QWidget*>(lblMessage), static_cast<QWidget*>(chkDontShow),
                          static_cast<QWidget*>(lblCountdown)})
        text->resize(text->width() + extra, text->height());
    for (QPushButton* button : {btn1, btn2, btn3})
        button->move(button->x() + extra, button->y());
    setFixedSize(width() + extra, height());
    centreOnScreen();
}

void MsgBoxForm::fitButtons()
{
    // A caption that needs more than the design's width gets it; the row keeps its right
    // edge and its gaps, and a row that no longer fits inside the left margin widens the box.
    const int gap = TwipsToPixelsX(kButton1.left - kButton2.left - kButton2.width);
    int right = btn1->geometry().right() + 1;
    int rowLeft = right;
    for (QPushButton* button : {btn1, btn2, btn3}) {
        const int width =
            std::max(TwipsToPixelsX(kButton1.width), TextFit::TextRoom(*button).width());
        button->setGeometry(right - width, button->y(), width, button->height());
        if (!button->isHidden())
            rowLeft = right - width;
        right -= width + gap;
    }
    widenBy(TwipsToPixelsX(kMessage.left) - rowLeft);
}

void MsgBoxForm::setExtraButtons(const QString& button2Caption, const QString& button3Caption)
{
    if (!button2Caption.isEmpty()) {
        btn2->setText(button2Caption);
        btn2->show();
    }
    if (!button3Caption.isEmpty()) {
        btn3->setText(button3Caption);
        btn3->show();
    }
    fitButtons();
}

void MsgBoxForm::startCountdown(int seconds, int tickIntervalMs)
{
    m_seconds = seconds;
    m_elapsed = 0;
    showCountdown(seconds);
    lblCountdown->show();
    TimerCountdown->start(tickIntervalMs);
}

void MsgBoxForm::setDontShowKey(const QString& key)
{
    m_dontShowKey = key;
    chkDontShow->show();
}

void MsgBoxForm::setDontShowChecked(bool checked)
{
    chkDontShow->setChecked(checked);
}

void MsgBoxForm::setHelpPage(const QString& page)
{
    m_helpPage = page;
}

void MsgBoxForm::countdownTick()
{
    ++m_elapsed;
    showCountdown(m_seconds - m_elapsed);
    if (m_elapsed >= m_seconds)
        press(1);
}

void MsgBoxForm::storeDontShowFlag()
{
    if (m_flagStored || m_dontShowKey.isEmpty())
        return;
    m_flagStored = true;
    StoreDontShowFlag(m_dontShowKey, chkDontShow->isChecked());
}

void MsgBoxForm::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F1:
        if (!m_helpPage.isEmpty())
            OpenHelpPage(m_helpPage);
        event->accept();
        return;
    case Qt::Key_Escape: {
        const QStringList captions{btn1->text(), btn2->isVisibleTo(this) ? btn2->text() : QString(),
                                   btn3->isVisibleTo(this) ? btn3->text() : QString()};
        press(EscapeButton(captions));
        event->accept();
        return;
    }
    default:
        QDialog::keyPressEvent(event);
    }
}

void MsgBoxForm::closeEvent(QCloseEvent* event)
{
    // The close box answers as the right button does; the result stays as it is.
    storeDontShowFlag();
    TimerCountdown->stop();
    QDialog::closeEvent(event);
}

void MsgBoxForm::press(int result)
{
    m_result = result;
    TimerCountdown->stop();
    hide();
}

void MsgBoxForm::showCountdown(int secondsLeft)
{
    lblCountdown->setText(countdownText(secondsLeft));
}
