#pragma once

// MDIForm1: the program's frame window. It holds the main window's workspace and, along its
// bottom edge, the hint bar `HintBar` (hidden at start) above the status bar `StatusBar1`.
// StatusBar1's panel 1 shows the status texts of ShowStatus, panel 2 the progress picture of
// the running transfer, and panel 4 is the online button.

#include <QMainWindow>

class QLabel;
class QMdiArea;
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

signals:
    // The mouse button was released right of panel 4's left edge (the online button).
    void onlineButtonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool rightOfOnlinePanel(const QPoint& statusBarPos) const;

    QMdiArea* m_workspace = nullptr;
    QStatusBar* m_hintBar = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QList<QLabel*> m_panels;
};
