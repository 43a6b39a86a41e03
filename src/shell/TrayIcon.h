#pragma once

// The program's icon in the notification area. A double click (or the single left click
// that a bus-based notification area reports) shows the frame window maximised; a right
// click pops up the frame's menu `menuFile`. While one icon event is
// handled (the menu is open, or a command started from it runs) the next is ignored. While
// the frame window is disabled (the tour or the firewall test runs over it) the icon does
// not respond.

#include <functional>
#include <QIcon>
#include <QObject>
#include <QPoint>

class MDIForm1;
class QMenu;
class QSystemTrayIcon;

class TrayIcon : public QObject
{
    Q_OBJECT

public:
    // The mouse messages the icon reports.
    static constexpr int kLeftDoubleClick = 515;
    static constexpr int kRightButtonUp = 517;

    explicit TrayIcon(MDIForm1& frame, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Adds the icon with the program's icon and the tip "Bazvin"; removes it.
    void AddTrayIcon();
    void RemoveTrayIcon();
    bool shown() const;

    // A running download shows its own icon; the program's comes back afterwards.
    void SetIcon(const QIcon& icon);
    void RestoreIcon();
    QIcon icon() const;
    QString tip() const;

    // One mouse event over the icon.
    void onMouseMessage(int message, const QPoint& at);
    bool guardSet() const { return m_guard; }
    bool menuVisible() const;

    // How the menu pops up and waits (tests replace it).
    std::function<void(QMenu* menu, const QPoint& at)> popUpMenu;

private:
    MDIForm1& m_frame;
    QSystemTrayIcon* m_icon;
    QIcon m_programIcon;
    bool m_guard = false;
};
