/*
 * Shows a message box, waits for the answer and returns it as a button number. CustomMsgBox fills
 * a MsgBoxForm, then takes the answer from one of three places: the preset 1 when the stored flag
 * suppresses the message, the question layer's script, or the shown box. These paths meet in one
 * clean-up, which stores the check box and deletes the form. The countdown and the help functions
 * read their settings from customMsgBoxGlobals.
 */
#include "foundation/CustomMsgBox.h"

#include "foundation/Literals.h"
#include "foundation/MsgBoxForm.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "foundation/WindowHelpers.h"
#include "platform/Questions.h"
#include "platform/ShellOpen.h"
#include "platform/Wait.h"

#include <QApplication>
#include <QPointer>

CustomMsgBoxGlobals& customMsgBoxGlobals()
{
    static CustomMsgBoxGlobals globals;
    return globals;
}

void ResetCustomMsgBoxGlobals()
{
    customMsgBoxGlobals() = CustomMsgBoxGlobals{};
}

bool DontShowFlag(const QString& key)
{
    return Reg::GetBoolSetting(key, false);
}

void StoreDontShowFlag(const QString& key, bool dontShow)
{
    Reg::SaveIntSetting(key, dontShow ? 1 : 0);
}

QUrl HelpPageAddress(const QString& page)
{
    const QUrl given(page);
    // Relative means without a scheme here. "help/a.htm" gets its missing slash and becomes
    // "/help/a.htm" on the web host; an empty page gives the host's root.
    if (!given.isRelative())
        return given;
    // A site-relative page lies on the program's web host, as the web page opener builds it.
    QString path = page;
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return QUrl(TextUtils::PlainText(Literals::WebScheme) +
                TextUtils::PlainText(Literals::WebHost) + path);
}

void OpenHelpPage(const QString& page)
{
    if (customMsgBoxGlobals().openHelpPage)
        customMsgBoxGlobals().openHelpPage(page);
    else
        ShellOpen::open(HelpPageAddress(page));
}

qint16 CustomMsgBox(QWidget* pfrm, const QString& Message, const QString& Button1Caption,
                    const QString& Button2Caption, const QString& Button3Caption,
                    const QString& Title, qint16 Seconds, const QString& DontShowKey,
                    const QString& HelpFile, qint16 DontShowDefault, bool OnTop)
{
    // A top-most box has no owner: it blocks nothing and outlives nothing. The owner may go
    // away while the box waits, so the box is reached through a guarded pointer.
    auto* form = new MsgBoxForm(OnTop ? nullptr : pfrm);
    const QPointer<MsgBoxForm> box(form);
    form->setHelpPage(HelpFile);
    form->setMessage(Message, Button1Caption);
    form->setExtraButtons(Button2Caption, Button3Caption);

    QString title = Title;
    if (title.isEmpty())
        title = pfrm ? pfrm->windowTitle() : QGuiApplication::applicationDisplayName();
    form->setTitle(title);

    if (Seconds > 0)
        form->startCountdown(Seconds, customMsgBoxGlobals().countdownTickMs);

    bool suppressed = false;
    if (!DontShowKey.isEmpty()) {
        form->setDontShowKey(DontShowKey);
        suppressed = DontShowFlag(DontShowKey);
    }

    // Stays 1 when the message is suppressed or the box is destroyed before it can answer.
    qint16 result = 1;
    if (!suppressed) {
        // A suppressed message skips this: the default could clear its ticked box, and the
        // clean-up would then store "0".
        form->setDontShowChecked(DontShowDefault != 0);
        QStringList buttons{Button1Caption};
        if (!Button2Caption.isEmpty())
            buttons.append(Button2Caption);
        if (!Button3Caption.isEmpty())
            buttons.append(Button3Caption);
        if (const auto answer = Questions::scriptedAnswer(
                {QStringLiteral("CustomMsgBox"), Message, title, buttons})) {
            result = static_cast<qint16>(*answer);
        } else {
            QApplication::beep();
            // The call waits below in both cases; the modality only decides whether the program's
            // other windows take input meanwhile.
            if (OnTop) {
                form->setWindowModality(Qt::NonModal);
                form->show();
                MakeTopmost(form);
            } else {
                form->setWindowModality(Qt::ApplicationModal);
                form->show();
            }
            // Events keep running here, so the owner can be destroyed and take the box with it;
            // the null check ends the wait in that case.
            Wait::pumpUntil([&box] { return !box || !box->isVisible(); },
                            QDeadlineTimer(QDeadlineTimer::Forever));
            if (box)
                result = static_cast<qint16>(box->result());
        }
    }

    // Closing stores the check box under the don't-show key; a suppressed message stores its
    // ticked box, so the flag stays "1".
    if (box) {
        box->storeDontShowFlag();
        box->close();
        // A form without an owner has nothing else to free it.
        delete box.data();
    }
    return result;
}
