#pragma once

// Checks a text box when the focus leaves it for another control. The check gives the text
// the box is to hold, or nothing to refuse what was typed: then the message shows, the box
// is emptied and takes the focus back, and the mouse click that moved the focus away has
// no further effect (the button under it is not pressed). Switching to another window or
// opening a menu is no leaving.

#include <functional>
#include <optional>
#include <QObject>
#include <QString>

class QLineEdit;

class LeaveCheck : public QObject
{
public:
    using Check = std::function<std::optional<QString>(const QString& text)>;

    LeaveCheck(QLineEdit* box, Check check, const QString& message);

    // Runs the check as the focus leaving does; true when the text passed.
    bool run();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void swallowClick(bool on);

    QLineEdit* m_box;
    Check m_check;
    QString m_message;
    bool m_running = false;
    bool m_swallowing = false;
};
