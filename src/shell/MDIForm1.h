#pragma once

// MDIForm1: the program's frame window. It holds the main window's workspace and, along its
// bottom edge, the hint bar `HintBar` (hidden at start) above the status bar `StatusBar1`.
// StatusBar1's panel 1 shows the status texts of ShowStatus, panel 2 the progress picture of
// the running transfer, and panel 4 is the online button.

#include "shell/FrameClose.h"

#include <functional>
#include <QMainWindow>

class QLabel;
class QMdiArea;
class QMenu;
class QStatusBar;

class MDIForm1 : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int kPanelCount = 4;
    static constexpr int kOnlinePanel = 4;

    explicit MDIForm1(QWidget* parent = nullptr);
    ~MDIForm1() override;

    QMdiArea* workspace() const { return m_workspace; }
    QStatusBar* HintBar() const { return m_hintBar; }
    QStatusBar* StatusBar1() const { return m_statusBar; }
    // Panel `panel` of StatusBar1, counting from 1; nullptr outside 1 to 4.
    QLabel* statusPanel(int panel) const;

    // Writes a status text into a panel of StatusBar1 (0 means panel 1).
    void setPanelText(int panel, const QString& text);

    // The notification-area menu (the frame's own, hidden File menu) and its items.
    QMenu* menuFile = nullptr;
    QAction* menuFileWebSite = nullptr;
    QAction* menuFileHelp = nullptr;
    QAction* menuFileRestore = nullptr;
    QAction* menuFileMaximize = nullptr;
    QAction* menuFileMinimize = nullptr;
    QAction* menuFileExit = nullptr;

    void menuFileRestore_Click();
    void menuFileMaximize_Click();
    void menuFileMinimize_Click();

    // Minimises and hides the window to the notification area; where there is none it only
    // minimises, so the window stays within reach.
    void HideToTray();

    // Closes the frame window for `reason`; the close decision table says what happens.
    void closeFor(CloseReason reason);
    // Whether a notification area exists (tests may say there is none).
    std::function<bool()> trayAvailable;
    // True while the program is online (the server link's flag).
    std::function<bool()> workingOnline;
    // Goes offline on the way out of the session (withdraws the ads, keeps the listener).
    std::function<void()> goOfflineForSessionEnd;

signals:
    // The mouse button was released right of panel 4's left edge (the online button).
    void onlineButtonClicked();
    // The frame was resized while not minimised: the main window lays itself out.
    void layoutNeeded();
    // The close goes on: the main window closes and unloads, then the program ends.
    void closing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool rightOfOnlinePanel(const QPoint& statusBarPos) const;
    void buildMenuFile();

    CloseReason m_closeReason = CloseReason::User;
    bool m_closeReasonSet = false;

    QMdiArea* m_workspace = nullptr;
    QStatusBar* m_hintBar = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QList<QLabel*> m_panels;
};
