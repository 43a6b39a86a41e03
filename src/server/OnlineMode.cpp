/*
 * Switches the program between online and offline, keeping the listener, the request queue, the
 * server link and the window's texts in step. ToggleOnline first ends a running HTTP transfer,
 * then either asks through ConfirmGoOffline and calls GoOffline, or calls GoOnline. GoOffline may
 * have to log in just to withdraw the ads, and an abandoned login can itself call GoOffline;
 * g_goingOffline and ConnectAborted keep the two from starting each other over and over.
 */
#include "server/OnlineMode.h"

#include "foundation/CustomMsgBox.h"
#include "foundation/ShowStatus.h"
#include "platform/Questions.h"
#include "platform/Wait.h"
#include "server/Deadline.h"
#include "server/Http.h"
#include "server/Login.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"
#include "server/ServerLink.h"
#include "server/ServerNeighbours.h"
#include "server/ServerRequests.h"
#include "server/ServerSettings.h"

#include <QTcpSocket>

namespace {

// LoginToServer reads this through GoingOffline, so that a cancelled retry box does not start a
// second run inside the first.
bool g_goingOffline = false;

void showMode(bool online)
{
    auto& n = serverNeighbours();
    n.OnlinePanelTip =
        online ? QStringLiteral("Working Online") : QStringLiteral("Working Offline");
    n.GoOfflineCaption = online ? QStringLiteral("Go Offline") : QStringLiteral("Go Online");
    n.ShowOnlineMode(online);
}

bool credentialsMissing()
{
    const auto& g = serverGlobals();
    return g.OwnUserName.isEmpty() || g.OwnPassword.isEmpty();
}

} // namespace

bool GoingOffline()
{
    return g_goingOffline;
}

void ToggleOnline()
{
    auto& g = serverGlobals();
    // Raised before the wait, to give a running transfer the chance to end by itself; a socket
    // still connected afterwards is aborted.
    g.HttpCancelled = true;
    auto httpConnected = [] {
        const auto& socket = http::httpState().sckhttp;
        return socket && socket->state() == QAbstractSocket::ConnectedState;
    };
    Wait::pumpUntil([&] { return !httpConnected(); }, DeadlineTimer(20));
    if (httpConnected())
        http::httpState().sckhttp->abort();

    if (g.WorkingOnline) {
        if (ConfirmGoOffline())
            return;
        GoOffline(true, false);
        ShowStatus(QStringLiteral("Working Offline."));
    } else {
        GoOnline();
        // GoOnline can return without having gone online, so the flag decides whether there is
        // anything to announce.
        if (g.WorkingOnline)
            ShowStatus(QStringLiteral("Working Online."));
    }
}

void GoOnline()
{
    auto& g = serverGlobals();
    auto& n = serverNeighbours();
    n.RestartListener();
    if (credentialsMissing()) {
        n.RunSignUp();
        // The new account reaches OwnUserName and OwnPassword through the store; the check is then
        // made again on what was loaded.
        LoadCredentials();
    }
    // A sign-up left without an account ends here, with WorkingOnline and the window's texts as
    // they were.
    if (credentialsMissing())
        return;
    // Without active ads the reachability check is not made at all. Its failure only keeps the ads
    // from being queued; the program still goes online.
    if (n.ActiveAdCount() > 0 && n.EnsureReachable()) {
        RequestQueue::QueueRemoveAll();
        RequestQueue::QueuePostAllActive();
    }
    g.WorkingOnline = true;
    showMode(true);
}

void GoOffline(bool withdrawAds, bool keepListener)
{
    auto& g = serverGlobals();
    auto& n = serverNeighbours();
    // A nested run leaves the flag alone. Were it to clear it, GoingOffline would turn false while
    // the outer run is still at work.
    const bool outer = !g_goingOffline;
    g_goingOffline = true;

    showMode(false);
    RequestQueue::ClearRequestQueue();
    RequestQueue::StopTimerQueue();
    // ConnectAborted is set when the user gave up a login or the server ended the program: there
    // is then no session to withdraw the ads through, and no new one may be started.
    if (withdrawAds && !g.ConnectAborted) {
        if (n.ActiveAdCount() > 0) {
            if (g.LoggedIn) {
                // An earlier request may still be waiting for its reply. If the link does not
                // return to StateReady in time, it is closed and a fresh login takes its place.
                WaitForServer([&g] { return g.ServerState == StateReady; });
                if (g.ServerState != StateReady) {
                    DisconnectFromServer();
                    LoginToServer();
                }
            } else {
                LoginToServer();
            }
            // A login the user abandoned leaves nothing to withdraw from.
            if (!g.ConnectAborted) {
                protocol::RemoveListings(QString());
                protocol::SayGoodbye();
            }
        }
        DisconnectFromServer();
    }
    if (!keepListener)
        n.ReleaseListener();
    n.CancelAllTransfers();
    n.ClearSearchResults();
    // Cleared only now: connecting is refused while offline, and the withdrawal above may need a
    // login. LoggedIn is likewise read up there.
    g.WorkingOnline = false;
    g.LoggedIn = false;
    // The login that withdrew the ads may have queued their re-announcement: drop it too.
    RequestQueue::ClearRequestQueue();
    RequestQueue::StopTimerQueue();
    CloseServerSocket();
    ShowStatus(QStringLiteral("Working Offline"));
    if (outer)
        g_goingOffline = false;
}

bool ConfirmGoOffline()
{
    const auto& g = serverGlobals();
    auto& n = serverNeighbours();
    if (g.WorkingOnline && n.ActiveAdCount() > 0 && n.PortTestPassed()) {
        const int note = CustomMsgBox(n.FrameWindow(),
                                      QStringLiteral("NOTE: Your ads will no longer be visible."),
                                      QStringLiteral("OK"), QStringLiteral("Cancel"), QString(),
                                      QString(), 0, ServerSettings::AdsInvisibleKey());
        // Anything but the first button keeps the program online.
        if (note != 1)
            return true;
        if (!ServerSettings::AutostartOfferSuppressed()) {
            const int autostart = CustomMsgBox(
                n.FrameWindow(),
                QStringLiteral(
                    "In order for your ad(s) to be visible, Bazvin will automatically run in the "
                    "background when you log in to your desktop.  IF YOU HAVE A DIAL-UP CONNECTION "
                    "TO THE INTERNET, or wish to start Bazvin manually, please select "
                    "'Don't Autostart', otherwise select 'Okay'. You can modify this option "
                    "later in 'Settings'."),
                QStringLiteral("Okay"), QStringLiteral("Don't Autostart"), QString(), QString(), 0,
                ServerSettings::AutostartOfferKey());
            // Saved at once, so the choice stands even if the user cancels at the question about
            // transfers below.
            ServerSettings::SaveAutostart(autostart == 1);
        }
    }
    if (n.CountActiveTransfers() > 0) {
        const int answer = Questions::MsgBox(
            QStringLiteral(
                "You currently have active transfers. Going offline will terminate them. "
                "Proceed?"),
            Questions::Buttons::OkCancel);
        if (answer != Questions::Ok)
            return true;
    }
    return false;
}

void CloseServerSocket()
{
    // The state is changed only when there was a link to close; the chat session is ended in
    // either case.
    if (ServerSocketConnected()) {
        DisconnectFromServer();
        serverGlobals().ServerState = StateOffline;
    }
    serverNeighbours().SetChatSessionActive(false);
}
