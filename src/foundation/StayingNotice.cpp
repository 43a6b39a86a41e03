#include "foundation/StayingNotice.h"

#include "foundation/MsgBoxForm.h"
#include "foundation/WindowHelpers.h"
#include "platform/Questions.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

QPointer<MsgBoxForm> g_notice;
QString g_message;

// The box is gone once it is hidden, however that came about (its button, Escape, the
// window manager's close).
class DeleteWhenHidden : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            watched->deleteLater();
        return false;
    }
};

void showNew(const QString& message, const QString& title)
{
    auto* box = new MsgBoxForm();
    box->installEventFilter(new DeleteWhenHidden(box));
    box->setMessage(message, QStringLiteral("OK"));
    box->setTitle(title);
    box->setWindowModality(Qt::NonModal);
    MakeTopmost(box);
    QApplication::beep();
    box->show();
    g_notice = box;
    g_message = message;
}

// Adds `message` to the open box; it keeps the place the user may have moved it to.
void addTo(MsgBoxForm& box, const QString& message, const QString& title)
{
    g_message += kLineBreak + kLineBreak + message;
    const QPoint place = box.pos();
    box.setMessage(g_message, QStringLiteral("OK"));
    box.setTitle(title);
    box.move(place);
}

} // namespace

void ShowStayingNotice(const QString& message, const QString& title)
{
    if (Questions::scriptedNotice(
            {QStringLiteral("Notice"), message, title, {QStringLiteral("OK")}}))
        return;
    // A program without windows (a command-line tool that writes settings) has its log only.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (g_notice && g_notice->isVisible())
        addTo(*g_notice, message, title);
    else
        showNew(message, title);
}

MsgBoxForm* OpenStayingNotice()
{
    return g_notice && g_notice->isVisible() ? g_notice.data() : nullptr;
}

void CloseStayingNotice()
{
    if (g_notice)
        delete g_notice.data();
}
