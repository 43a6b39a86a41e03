/*
 * Opens a session with the server for a login or a registration, and checks the sign-up's input.
 * LoginToServer and RegisterUser take the same first steps: connect, wait for the challenge, send
 * the hello, wait for its acceptance, then send their own request. The replies move the shared
 * ServerState, and each wait watches it. A successful login leaves the link open and reports
 * through the shared flags, while a registration closes the link and returns a result code.
 */
#include "server/Login.h"

#include "foundation/Credentials.h"
#include "foundation/CustomMsgBox.h"
#include "foundation/ShowStatus.h"
#include "platform/CodePage.h"
#include "platform/Questions.h"
#include "server/ChallengeAnswer.h"
#include "server/Deadline.h"
#include "server/OnlineMode.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"
#include "server/ServerLink.h"
#include "server/ServerNeighbours.h"
#include "server/ServerSettings.h"

namespace {

const QString kBlank = QStringLiteral(" ");

// Waits of the login end only when the state is reached or the time is up; a disconnect in
// between does not end them.
bool waitForState(int16_t state)
{
    return WaitForServer([state] { return serverGlobals().ServerState == state; });
}

void sendHello()
{
    // Needs the ServerChallenge of this connection, so it may run only once StateChallengeReceived
    // has been reached.
    SendToServer(protocol::BuildHello(AnswerChallenge(serverGlobals().ServerChallenge)));
}

// True for an empty text as well; the callers test for that themselves.
bool onlyLettersAndDigits(const QString& text)
{
    for (QChar c : text) {
        const auto code = static_cast<unsigned char>(CodePage::fromUnicode(c));
        const bool plain = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
                           (code >= 'a' && code <= 'z');
        // The character itself is checked besides its code page byte, so one outside ASCII cannot
        // pass by being converted to a plain letter.
        if (!plain || c.unicode() > 0x7F)
            return false;
    }
    return true;
}

void refuse(const QString& message)
{
    Questions::MsgBox(message);
}

} // namespace

void LoadCredentials()
{
    auto& g = serverGlobals();
    // A value the store cannot give keeps what was loaded before: an unreadable moment must
    // not make the user look signed out (and lead to a sign-up over the stored account).
    const Reg::LoadedCredentials stored = Reg::LoadCredentials({g.OwnUserName, g.OwnPassword});
    g.OwnUserName = stored.userName;
    g.OwnPassword = stored.password;
}

// One call makes one attempt. FailedLogins carries the outcome to the next call, where an attended
// login asks the user before it tries again; an unattended one goes straight on.
void LoginToServer()
{
    auto& g = serverGlobals();
    const bool attended = !g.UnattendedLogin;
    g.IdleMinutes = 0;

    if (attended && g.FailedLogins > 0) {
        if (AskRetryConnect() == 2) {
            RequestQueue::ClearRequestQueue();
            DisconnectFromServer();
            // Set before GoOffline is called: it makes that run skip the withdrawal of the ads,
            // which would otherwise start another login.
            g.ConnectAborted = true;
            g.FailedLogins = 0;
            // When going offline started this login, that run carries on by itself.
            if (!GoingOffline())
                GoOffline(true, false);
            return;
        }
        ShowStatus(QStringLiteral("Retry..."));
    }

    auto fail = [&g] {
        DisconnectFromServer();
        g.FailedLogins += 1;
    };
    if (!ConnectToServer() || !waitForState(StateChallengeReceived)) {
        fail();
        return;
    }
    sendHello();
    if (!waitForState(StateHelloAccepted)) {
        fail();
        return;
    }
    LoadCredentials();
    SendToServer(protocol::BuildLogin(g.OwnUserName, g.OwnPassword));
    // Either answer ends the wait. After a time-out the state is neither of the two, and the
    // attempt is counted as failed at the end.
    WaitForServer(
        [&g] { return g.ServerState == StateReady || g.ServerState == StateLoginRefused; });

    if (g.ServerState == StateReady) {
        ShowStatus(kBlank);
        g.LoggedIn = true;
        // AddressChanged comes from the hello reply of this same login. The test has to stand
        // before FailedLogins is set back to 0, or an unattended login would forget its earlier
        // failures and not post the ads again.
        if ((g.UnattendedLogin && g.FailedLogins > 0) || g.AddressChanged != 0) {
            ShowStatus(QStringLiteral(
                "IP changed or previous attempt(s) to login failed. Re-posting Ads."));
            RequestQueue::QueueRemoveAll();
            RequestQueue::QueuePostAllActive();
            g.AddressChanged = 0;
        }
        g.FailedLogins = 0;
        return;
    }
    if (g.ServerState == StateLoginRefused) {
        const int answer = Questions::MsgBox(QStringLiteral("Invalid username or password."),
                                             Questions::Buttons::RetryCancel);
        // Retry does not log in again from here: it leaves a failure on the count, and the next
        // call starts by asking. Cancel also empties the queue and forgets the failures.
        if (answer == Questions::Retry) {
            g.FailedLogins += 1;
        } else {
            RequestQueue::ClearRequestQueue();
            ShowStatus(QStringLiteral("Login cancelled."));
            g.FailedLogins = 0;
        }
        DisconnectFromServer();
        return;
    }
    fail();
}

int RegisterUser(const protocol::UserProfile& profile)
{
    auto& g = serverGlobals();
    // The connect is refused while offline; registering runs before going online.
    const bool wasOnline = g.WorkingOnline;
    // Switched on for the connect alone and put back on both ways out of the loop. The loop has no
    // limit of its own; it goes on until the connect succeeds or the user cancels.
    g.WorkingOnline = true;
    while (!ConnectToServer()) {
        if (AskRetryConnect() == 2) {
            g.WorkingOnline = wasOnline;
            return RegisterCancelled;
        }
    }
    g.WorkingOnline = wasOnline;
    ShowStatus(kBlank);

    if (!waitForState(StateChallengeReceived)) {
        DisconnectFromServer();
        return RegisterNoAnswer;
    }
    sendHello();
    if (!waitForState(StateHelloAccepted)) {
        DisconnectFromServer();
        return RegisterNoAnswer;
    }
    SendToServer(protocol::BuildRegister(profile, protocol::MessageClock::now()));
    // Whatever moves the state ends this wait. A plain refusal arrives as StateLoginRefused,
    // matches neither named case below and so stays RegisterFailed.
    const bool answered = WaitForServer([&g] { return g.ServerState != StateHelloAccepted; });
    int result = RegisterFailed;
    if (!answered)
        result = RegisterNoAnswer;
    else if (g.ServerState == StateNameTaken)
        result = RegisterNameTaken;
    else if (g.ServerState == StateReady)
        result = RegisterAccepted;
    // The result is settled before the link is closed, so nothing that closing does to ServerState
    // can alter it.
    DisconnectFromServer();
    return result;
}

int AskRetryConnect()
{
    const int answer = CustomMsgBox(
        serverNeighbours().FrameWindow(),
        QStringLiteral("Unable to connect to the server.\r\n\r\nPlease check your internet "
                       "connection and try again or press F1 for help."),
        QStringLiteral("Retry"), QStringLiteral("Cancel"), QString(), QString(), 10, QString(),
        ServerSettings::ConnectionHelpPage(), 0, false);
    // All answers but Cancel are folded into 1, so callers need to compare with 2 only.
    return answer == 2 ? 2 : 1;
}

bool ValidUserName(const QString& text)
{
    if (text.isEmpty()) {
        refuse(QStringLiteral("You must provide a valid username."));
        return false;
    }
    if (!onlyLettersAndDigits(text)) {
        refuse(QStringLiteral("Your username contains illegal characters. Please choose another"));
        return false;
    }
    return true;
}

bool ValidPassword(const QString& password, const QString& confirmation)
{
    // Compared first: two differing entries get this message even when one of them is empty or
    // holds illegal characters.
    if (password != confirmation) {
        refuse(QStringLiteral("Your password was not confirmed, please try again."));
        return false;
    }
    if (password.isEmpty()) {
        refuse(QStringLiteral("You must provide a valid password."));
        return false;
    }
    if (!onlyLettersAndDigits(password)) {
        refuse(QStringLiteral("Your password contains illegal characters. Please choose another"));
        return false;
    }
    return true;
}

bool ValidEmail(const QString& text)
{
    // Positions count from 1, as the rule is written.
    const int length = static_cast<int>(text.size());
    const int at = static_cast<int>(text.indexOf(QLatin1Char('@'))) + 1;
    const int dot = length >= 2 ? static_cast<int>(text.indexOf(QLatin1Char('.'), 1)) + 1 : 0;
    const bool valid = at >= 2 && at != length && text.indexOf(QLatin1Char('@'), at) < 0 &&
                       dot >= 3 && dot != length && dot != at + 1 && dot != at - 1;
    if (!valid)
        refuse(QStringLiteral("You must provide a valid email address."));
    return valid;
}
