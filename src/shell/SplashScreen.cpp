/*
 * Shows a fixed-size, frameless window with the painted picture, the version and the information
 * lines, centred on the primary screen. A key press only closes it; closeEvent is the one place
 * that shows the frame window, so every way of closing leads there. The window deletes itself on
 * closing.
 */
#include "shell/SplashScreen.h"

#include "foundation/TextUtils.h"
#include "foundation/WindowHelpers.h"
#include "server/StartupConfig.h"
#include "shell/ShellLiterals.h"
#include "shell/ShellPictures.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// A twip is 1/1440 inch, so at 96 dpi there are 15 to a pixel and the window measures 398 by 256.
constexpr int kWidthTwips = 5970;
constexpr int kHeightTwips = 3840;

QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Keeps Qt from guessing rich text, so the stored lines appear character for character.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

QString SplashScreen::VersionText()
{
    return TextUtils::PlainText(ShellLiterals::SplashVersionPrefix) + OwnVersionText();
}

QString SplashScreen::InfoText()
{
    return TextUtils::PlainText(ShellLiterals::SplashLine1) + QStringLiteral("\r\n") +
           TextUtils::PlainText(ShellLiterals::SplashLine2) + QStringLiteral("\r\n") +
           TextUtils::PlainText(ShellLiterals::SplashLine3);
}

// The frame is only remembered, not made the parent: it must outlive the splash or be null.
// Because of WA_DeleteOnClose the splash has to be created with new and not used after it closes.
SplashScreen::SplashScreen(QWidget* frame)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), m_frame(frame)
{
    setObjectName(QStringLiteral("SplashScreen"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    setFixedSize(TwipsToPixelsX(kWidthTwips), TwipsToPixelsY(kHeightTwips));

    auto* layout = new QVBoxLayout(this);
    // Five parts of the spare height go above the labels and one below, which pushes them down,
    // away from the picture's coloured band.
    layout->addStretch(5);
    lblVersion = makeLabel(this, "lblVersion");
    lblVersion->setText(VersionText());
    QFont bold = lblVersion->font();
    bold.setBold(true);
    lblVersion->setFont(bold);
    layout->addWidget(lblVersion);
    lblInfo = makeLabel(this, "lblInfo");
    lblInfo->setText(InfoText());
    layout->addWidget(lblInfo);
    layout->addStretch(1);

    // The available geometry leaves out panels and docks. Without a screen the window system
    // chooses the place.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect centred(QPoint(), size());
        centred.moveCenter(screen->availableGeometry().center());
        move(centred.topLeft());
    }
}

void SplashScreen::keyPressEvent(QKeyEvent*)
{
    close();
}

void SplashScreen::closeEvent(QCloseEvent* event)
{
    // The frame appears before the splash is gone, so the program is not left without a visible
    // window in between.
    if (m_frame)
        m_frame->show();
    QWidget::closeEvent(event);
}

void SplashScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The picture is painted anew at each paint event; the labels are child widgets and appear on
    // top of it.
    painter.drawPixmap(0, 0, SplashPicture(size()));
}
