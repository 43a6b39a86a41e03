#include "mainwindow/ValidateOnLeave.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

const QString kFilterName = QStringLiteral("ValidateOnLeave");

class LeaveFilter : public QObject
{
public:
    LeaveFilter(QWidget* box, std::function<bool()> check)
        : QObject(box), m_box(box), m_check(std::move(check))
    {
        setObjectName(kFilterName);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::FocusOut && !m_checking) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                m_pending = true;
                QTimer::singleShot(0, this, [this] {
                    if (m_pending)
                        runCheck();
                });
            }
        }
        return false;
    }

    bool pending() const { return m_pending; }

    // Runs the check now; false when it refuses (also while a check of this box is still
    // asking, whose outcome is not known yet).
    bool runCheck()
    {
        m_pending = false;
        if (m_checking)
            return false;
        if (!m_box || !m_box->isEnabled())
            return true;
        m_checking = true;
        // A button pressed to leave the box does not go on to its click when the box refuses.
        QPointer<QAbstractButton> pressed =
            qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        if (pressed && !pressed->isDown())
            pressed = nullptr;
        // The check's message pumps events: the box, and this filter with it, may go meanwhile.
        const QPointer<LeaveFilter> alive(this);
        const bool accepted = m_check();
        if (!alive)
            return false;
        if (!accepted) {
            if (pressed)
                pressed->setDown(false);
            if (m_box && m_box->isVisible())
                returnToBox();
        }
        m_checking = false;
        return accepted;
    }

private:
    // The message that refused the value was a window of its own: when it closed, the window
    // manager may have activated another window, and typing would go there.
    void returnToBox()
    {
        m_box->window()->activateWindow();
        m_box->setFocus(Qt::OtherFocusReason);
    }

    QPointer<QWidget> m_box;
    std::function<bool()> m_check;
    bool m_checking = false;
    bool m_pending = false;
};

LeaveFilter* filterOf(QWidget* box)
{
    if (!box)
        return nullptr;
    for (QObject* child : box->children()) {
        if (child->objectName() == kFilterName)
            if (auto* filter = dynamic_cast<LeaveFilter*>(child))
                return filter;
    }
    return nullptr;
}

} // namespace

void ValidateOnLeave(QWidget* box, std::function<bool()> check)
{
    if (!box || !check)
        return;
    box->installEventFilter(new LeaveFilter(box, std::move(check)));
}

bool CheckFocusedBox(QWidget* scope)
{
    if (!scope)
        return true;
    // Every box the focus has left and whose check has not run yet, then the focused one.
    // A check's message pumps events, so the filters are held by guarded pointers.
    QList<QPointer<QObject>> filters;
    for (QObject* object : scope->findChildren<QObject*>(kFilterName))
        filters.append(object);
    for (const QPointer<QObject>& object : filters) {
        auto* filter = dynamic_cast<LeaveFilter*>(object.data());
        if (filter && filter->pending() && !filter->runCheck())
            return false;
    }
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !scope->isAncestorOf(focus))
        focus = scope->focusWidget();
    if (LeaveFilter* filter = filterOf(focus))
        return filter->runCheck();
    return true;
}
