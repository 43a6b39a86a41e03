#include "shell/MDIForm1.h"

#include "foundation/ShowStatus.h"
#include "foundation/WindowHelpers.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// The design, in twips.
constexpr int kFrameWidth = 9180;
constexpr int kFrameHeight = 6765;
constexpr int kMinimumWidth = 9720;
constexpr int kMinimumHeight = 7000;
constexpr int kBarHeight = 300;
constexpr int kOnlinePanelWidth = 300;

} // namespace

MDIForm1::MDIForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Bazvin"));

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_workspace = new QMdiArea(body);
    m_workspace->setObjectName(QStringLiteral("workspace"));
    layout->addWidget(m_workspace, 1);

    m_hintBar = new QStatusBar(body);
    m_hintBar->setObjectName(QStringLiteral("HintBar"));
    m_hintBar->setSizeGripEnabled(false);
    m_hintBar->setFixedHeight(TwipsToPixelsY(kBarHeight));
    m_hintBar->hide();
    layout->addWidget(m_hintBar);

    m_statusBar = new QStatusBar(body);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setFixedHeight(TwipsToPixelsY(kBarHeight));
    for (int panel = 1; panel <= kPanelCount; ++panel) {
        auto* label = new QLabel(m_statusBar);
        label->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(panel));
        label->setTextFormat(Qt::PlainText);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        m_statusBar->addWidget(label, panel == 1 ? 1 : 0);
        label->installEventFilter(this);
        m_panels.append(label);
    }
    QLabel* online = statusPanel(kOnlinePanel);
    online->setFixedWidth(TwipsToPixelsX(kOnlinePanelWidth));
    online->setAlignment(Qt::AlignCenter);
    online->setFrameShadow(QFrame::Raised);
    online->setToolTip(QStringLiteral("Working Offline"));
    m_statusBar->installEventFilter(this);
    layout->addWidget(m_statusBar);

    setCentralWidget(body);
    setMinimumSize(TwipsToPixelsX(kMinimumWidth), TwipsToPixelsY(kMinimumHeight));
    resize(TwipsToPixelsX(kFrameWidth), TwipsToPixelsY(kFrameHeight));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect centred(QPoint(), size());
        centred.moveCenter(screen->availableGeometry().center());
        move(centred.topLeft());
    }

    SetStatusPanelWriter([this](int panel, const QString& text) { setPanelText(panel, text); });
}

MDIForm1::~MDIForm1()
{
    SetStatusPanelWriter(nullptr);
}

QLabel* MDIForm1::statusPanel(int panel) const
{
    return panel >= 1 && panel <= m_panels.size() ? m_panels.at(panel - 1) : nullptr;
}

void MDIForm1::setPanelText(int panel, const QString& text)
{
    if (QLabel* label = statusPanel(panel == 0 ? 1 : panel))
        label->setText(text);
}

bool MDIForm1::rightOfOnlinePanel(const QPoint& statusBarPos) const
{
    const QLabel* online = statusPanel(kOnlinePanel);
    return statusBarPos.x() > online->geometry().left();
}

bool MDIForm1::eventFilter(QObject* watched, QEvent* event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if ((press || release) &&
        (watched == m_statusBar || m_panels.contains(qobject_cast<QLabel*>(watched)))) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        const QPoint pos = widget->mapTo(m_statusBar, mouse->position().toPoint());
        if (!rightOfOnlinePanel(pos))
            return false;
        QLabel* online = statusPanel(kOnlinePanel);
        if (press) {
            online->setFrameShadow(QFrame::Sunken);
        } else {
            emit onlineButtonClicked();
            online->setFrameShadow(QFrame::Raised);
        }
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
