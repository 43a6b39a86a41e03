/*
 * Builds the frame window and decides what its events do. The constructor stacks the workspace,
 * hint bar and status bar in one central widget and routes status texts to setPanelText. Mouse and
 * drop events of the child widgets arrive in eventFilter, which turns them into
 * onlineButtonClicked or a call to the transfer services. A close ends in closeEvent, where
 * DecideFrameClose picks the action from the reason, the window state and the answers of
 * workingOnline and trayAvailable.
 */
#include "shell/MDIForm1.h"

#include "foundation/AccessibleNames.h"
#include "foundation/ShowInFront.h"
#include "foundation/ShowStatus.h"
#include "foundation/WindowHelpers.h"
#include "mainwindow/TransferServices.h"
#include "shell/CornerPopup.h"
#include "shell/ShellPictures.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace {

// The design, in twips.
constexpr int kFrameWidth = 9180;
constexpr int kFrameHeight = 6765;
// Both minimums exceed the design size above, so they win: the constructor's resize to 9180 x 6765
// ends at 9720 x 7000 twips.
constexpr int kMinimumWidth = 9720;
constexpr int kMinimumHeight = 7000;
constexpr int kBarHeight = 300;
constexpr int kOnlinePanelWidth = 300;

} // namespace

MDIForm1::MDIForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("Bazvin"));
    setWindowIcon(ProgramIcon());
    trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    // Calling an empty std::function throws, so closeEvent needs these defaults until real ones
    // are set. With false here, a session end decides for Quit and the offline step is not called.
    workingOnline = [] { return false; };
    goOfflineForSessionEnd = [] {};

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_workspace = new QMdiArea(body);
    m_workspace->setObjectName(QStringLiteral("workspace"));
    layout->addWidget(m_workspace, 1);
    // Drops land on the workspace's empty area.
    m_workspace->viewport()->setAcceptDrops(true);
    // In a scroll area such as QMdiArea the viewport receives the mouse and drop events, so the
    // filter belongs there and not on the area itself.
    m_workspace->viewport()->installEventFilter(this);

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
        // Only panel 1 stretches; it takes the width the other panels leave.
        m_statusBar->addWidget(label, panel == 1 ? 1 : 0);
        // A click on a panel reaches the label before the bar, so each label needs the filter too.
        label->installEventFilter(this);
        m_panels.append(label);
    }
    QLabel* online = statusPanel(kOnlinePanel);
    online->setFixedWidth(TwipsToPixelsX(kOnlinePanelWidth));
    online->setAlignment(Qt::AlignCenter);
    online->setFrameShadow(QFrame::Raised);
    online->setToolTip(QStringLiteral("Working Offline"));
    // Heard as a button named by its state, whose press does what the click does.
    AccessibleNames::ActAsButton(online, [this] { emit onlineButtonClicked(); });
    m_statusBar->installEventFilter(this);
    layout->addWidget(m_statusBar);

    setCentralWidget(body);
    setMinimumSize(TwipsToPixelsX(kMinimumWidth), TwipsToPixelsY(kMinimumHeight));
    resize(TwipsToPixelsX(kFrameWidth), TwipsToPixelsY(kFrameHeight));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // size() is read after the resize, so it already includes the larger minimum.
        QRect centred(QPoint(), size());
        centred.moveCenter(screen->availableGeometry().center());
        move(centred.topLeft());
    }

    buildMenuFile();
    SetStatusPanelWriter([this](int panel, const QString& text) { setPanelText(panel, text); });
}

void MDIForm1::buildMenuFile()
{
    // Not in the menu bar: it serves only as the notification area's menu.
    menuFile = new QMenu(QStringLiteral("&File"), this);
    menuFile->setObjectName(QStringLiteral("menuFile"));
    auto add = [this](const char* name, const QString& caption) {
        QAction* action = menuFile->addAction(caption);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    menuFileWebSite = add("menuFileWebSite", QString());
    menuFileHelp = add("menuFileHelp", QStringLiteral("&Help"));
    menuFile->addSeparator();
    menuFileRestore = add("menuFileRestore", QStringLiteral("&Restore"));
    menuFileMaximize = add("menuFileMaximize", QStringLiteral("&Maximize"));
    menuFileMinimize = add("menuFileMinimize", QStringLiteral("M&inimize"));
    menuFile->addSeparator();
    menuFileExit = add("menuFileExit", QStringLiteral("E&xit Bazvin"));
    // Only these three items get a handler in this class; the others are reached through their
    // public pointers.
    connect(menuFileRestore, &QAction::triggered, this, &MDIForm1::menuFileRestore_Click);
    connect(menuFileMaximize, &QAction::triggered, this, &MDIForm1::menuFileMaximize_Click);
    connect(menuFileMinimize, &QAction::triggered, this, &MDIForm1::menuFileMinimize_Click);
}

void MDIForm1::menuFileRestore_Click()
{
    ShowInFront(*this, Qt::WindowNoState);
}

void MDIForm1::menuFileMaximize_Click()
{
    ShowInFront(*this, Qt::WindowMaximized);
}

void MDIForm1::menuFileMinimize_Click()
{
    StopShowInFront(*this);
    show();
    showMinimized();
}

void MDIForm1::HideToTray()
{
    StopShowInFront(*this);
    showMinimized();
    if (trayAvailable())
        hide();
}

void MDIForm1::closeFor(CloseReason reason)
{
    // close() takes no argument, so the reason travels in members that closeEvent reads. The event
    // is delivered before close() returns, so the flag can be cleared right after it, and a later
    // click on the close box counts as User again.
    m_closeReason = reason;
    m_closeReasonSet = true;
    close();
    m_closeReasonSet = false;
}

void MDIForm1::closeEvent(QCloseEvent* event)
{
    const CloseReason reason = m_closeReasonSet ? m_closeReason : CloseReason::User;
    // With a notification area, a User close of a normal window gives HideToTray, while the same
    // close of a minimised window gives Quit.
    switch (DecideFrameClose(reason, isMinimized(), workingOnline(), trayAvailable())) {
    case CloseAction::HideToTray:
        event->ignore();
        HideToTray();
        return;
    case CloseAction::MinimiseOnly:
        event->ignore();
        // Minimised on purpose: a way back just taken must not show the window again.
        StopShowInFront(*this);
        showMinimized();
        return;
    case CloseAction::GoOfflineThenQuit:
        goOfflineForSessionEnd();
        break;
    case CloseAction::Quit:
        break;
    }
    // Reached only when the close goes on; the two cancelled cases have returned above, so
    // `closing` is not emitted for them.
    event->accept();
    emit closing();
}

void MDIForm1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Done for a minimised frame too; only the layout signal below is held back then.
    HideCornerPopup();
    // The minimum size keeps a normal window at 9720 x 7000 twips or more.
    if (!isMinimized())
        emit layoutNeeded();
}

MDIForm1::~MDIForm1()
{
    // The writer set in the constructor captures `this`; left in place, a later status text would
    // reach a destroyed window.
    SetStatusPanelWriter(nullptr);
}

QLabel* MDIForm1::statusPanel(int panel) const
{
    // Panel 4 is entry 3 of the list. The range check comes first because QList::at must not be
    // given an index outside the list.
    return panel >= 1 && panel <= m_panels.size() ? m_panels.at(panel - 1) : nullptr;
}

void MDIForm1::setPanelText(int panel, const QString& text)
{
    // A number outside 0 to 4 finds no label, and the text is dropped.
    if (QLabel* label = statusPanel(panel == 0 ? 1 : panel))
        label->setText(text);
}

bool MDIForm1::rightOfOnlinePanel(const QPoint& statusBarPos) const
{
    const QLabel* online = statusPanel(kOnlinePanel);
    // Only the left edge counts, so the space between the panel and the bar's right end also acts
    // as the button. With the edge at 600, x = 601 is a hit and x = 600 is not.
    return statusBarPos.x() > online->geometry().left();
}

bool MDIForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_workspace->viewport()) {
        if (event->type() == QEvent::DragEnter) {
            // Qt delivers a Drop only to a widget whose DragEnter was accepted.
            static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            // The dropped data is not read; whatever is dropped leads to the same call.
            transferServices().PlaceChatWindow();
            return true;
        }
        return QMainWindow::eventFilter(watched, event);
    }
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    // For an object that is not a label the cast gives nullptr, which m_panels does not contain,
    // so other watched objects fall through to the base class.
    if ((press || release) &&
        (watched == m_statusBar || m_panels.contains(qobject_cast<QLabel*>(watched)))) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        // Positions are relative to the widget that got the event: x = 5 in a label whose left
        // edge is at 600 becomes 605 in the status bar.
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
        // Stops the event here. A label passes a click it does not handle up to the status bar,
        // where this filter would run again and emit onlineButtonClicked twice for one release.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
