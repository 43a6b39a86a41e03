#include "mainwindow/ValidateOnLeave.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

class LeaveFilter : public QObject
{
public:
    LeaveFilter(QWidget* box, std::function<bool()> check)
        : QObject(box), m_box(box), m_check(std::move(check))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::FocusOut && !m_checking) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                QTimer::singleShot(0, this, [this] { runCheck(); });
        }
        return false;
    }

private:
    void runCheck()
    {
        if (m_checking || !m_box || !m_box->isEnabled())
            return;
        m_checking = true;
        // A button pressed to leave the box does not go on to its click when the box refuses.
        QPointer<QAbstractButton> pressed =
            qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        if (pressed && !pressed->isDown())
            pressed = nullptr;
        const bool accepted = m_check();
        if (!accepted) {
            if (pressed)
                pressed->setDown(false);
            if (m_box && m_box->isVisible())
                m_box->setFocus(Qt::OtherFocusReason);
        }
        m_checking = false;
    }

    QPointer<QWidget> m_box;
    std::function<bool()> m_check;
    bool m_checking = false;
};

} // namespace

void ValidateOnLeave(QWidget* box, std::function<bool()> check)
{
    if (!box || !check)
        return;
    box->installEventFilter(new LeaveFilter(box, std::move(check)));
}
