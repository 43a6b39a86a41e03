/*
 * Puts an invitation on the clipboard and opens a mail link, on a direct call or from a banner
 * event. BannerCommand filters the event and decides whether the last ad is mentioned;
 * RecommendToFriend gathers the user name and ad texts, has InvitationText compose them, and then
 * turns to the windows and the mail link. The guard that keeps banner commands from nesting is
 * shared by the whole process.
 */
#include "shell/RecommendToFriend.h"

#include "foundation/TextUtils.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/ShellServices.h"
#include "platform/ShellOpen.h"
#include "server/ServerGlobals.h"
#include "shell/CornerPopup.h"
#include "shell/ShellLiterals.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>
#include <QWidget>

namespace {

bool g_bannerGuard = false;

} // namespace

QString RecommendMailLink()
{
    // The subject is written already percent-encoded: each %20 becomes a space.
    return TextUtils::PlainText(ShellLiterals::MailScheme) +
           QStringLiteral("?SUBJECT=Check%20out%20BAZVIN!");
}

QString InvitationText(const QString& siteAddress, const QString& ownUserName, bool withAd,
                       const QString& lastAdTitle, const QString& lastAdShortDescription)
{
    QString text =
        QStringLiteral("Hi! \r\n\r\nI thought you might be interested in a new program I just "
                       "installed.  It's a peer-to-peer application called Bazvin that you can "
                       "use to buy or sell virtually anything.  Bazvin is easy and fun, and best "
                       "of all it's absolutely free!\r\n\r\nCheck it out at ") +
        siteAddress;
    text +=
        QStringLiteral("\r\n\r\nMy username on BAZVIN is '") + ownUserName + QStringLiteral("'.");
    // The ad's title and description are used only here, so without withAd their values do not
    // matter.
    if (withAd)
        text += QStringLiteral("\r\nI just placed an ad: '") + lastAdTitle +
                QStringLiteral("' - ") + lastAdShortDescription;
    return text;
}

void RecommendToFriend(bool withAd)
{
    const OwnAdsServices& ads = ownAdsServices();
    const QString text = InvitationText(TextUtils::PlainText(ShellLiterals::SiteAddress),
                                        serverGlobals().OwnUserName, withAd, ads.LastAdTitle(),
                                        ads.LastAdShortDescription());
    // The clipboard is filled before the mail link is opened, so the text is ready to paste. If
    // there is no clipboard, the remaining steps still run.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
    if (QWidget* frame = shellServices().FrameWindow())
        frame->showMinimized();
    ShellOpen::open(QUrl(RecommendMailLink()));
    cornerPopup()->show();
}

void BannerCommand(const QString& command, const QString& arguments)
{
    if (g_bannerGuard)
        return;
    g_bannerGuard = true;
    // The destructor lowers the guard on every way out, including the early return below;
    // otherwise one ignored event would block all later commands.
    struct Clear
    {
        ~Clear() { g_bannerGuard = false; }
    } clear;
    if (arguments != QLatin1String("up"))
        return;
    if (command == QLatin1String("btnRecommend"))
        RecommendToFriend(false);
    else if (command == QLatin1String("btnRecommend2"))
        RecommendToFriend(true);
}
