/*
 * Filters a text box's events to check its text on FocusOut and, after a refusal caused by a mouse
 * press, filters the whole application until that click is over. The object is a child of the box
 * and is destroyed with it.
 */
#include "search/LeaveCheck.h"

#include "platform/Questions.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

LeaveCheck::LeaveCheck(QLineEdit* box, Check check, const QString& message)
    : QObject(box), m_box(box), m_check(std::move(check)), m_message(message)
{
    box->installEventFilter(this);
}

bool LeaveCheck::run()
{
    // The message box below takes the focus itself, which could start a second check while the
    // first is still open.
    if (m_running)
        return true;
    m_running = true;
    const std::optional<QString> checked = m_check(m_box->text());
    if (checked) {
        // setText moves the cursor and drops the undo history, so an unchanged text is left alone.
        if (*checked != m_box->text())
            m_box->setText(*checked);
        m_running = false;
        return true;
    }
    Questions::MsgBox(m_message, Questions::Buttons::Ok, QString(), Questions::Icon::None,
                      m_box->window());
    m_box->clear();
    m_box->setFocus(Qt::OtherFocusReason);
    m_running = false;
    return false;
}

void LeaveCheck::swallowClick(bool on)
{
    // Keeps installing and removing the application filter in step with m_swallowing.
    if (on == m_swallowing)
        return;
    m_swallowing = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool LeaveCheck::eventFilter(QObject* watched, QEvent* event)
{
    if (m_swallowing && watched != m_box) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonRelease:
            // The release ends the click, so the filter is lifted here and the next click works
            // normally.
            swallowClick(false);
            return true;
        default:
            break;
        }
    }
    if (watched == m_box && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || m_running)
            return false;
        // A press on another control moved the focus: the press and its release go nowhere
        // when the text is refused.
        if (!run() && reason == Qt::MouseFocusReason)
            swallowClick(true);
    }
    return false;
}
