/*
 * Interprets what the server sends and moves ServerState on, which is what the waits in the login
 * and in GoOffline look at. The bytes gather in ServerWorkBuffer, and ProcessServerData reads them
 * according to the current state; a reply that is not yet complete stays there until more has
 * come. A search takes several calls: first a header with the number of hits, then the records,
 * each cut off the buffer and handed on for display. ExpectedResults and ReceivedResults carry its
 * progress from one call to the next.
 */
#include "server/ReceiveStateMachine.h"

#include "foundation/ShowStatus.h"
#include "platform/CodePage.h"
#include "server/protocol.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"
#include "server/ServerLink.h"
#include "server/ServerNeighbours.h"

#include <algorithm>

using protocol::FieldCount;
using protocol::FieldEnd;
using protocol::MessageCode;

namespace {

const QString kBlank = QStringLiteral(" ");
const QString kNoMatching = QStringLiteral("No matching listings found.");

// The work buffer holds exactly the reply code/separators.
bool isReply(const QByteArray& work, int code, qsizetype separators)
{
    // The separator count matters as much as the code: it keeps a reply that has arrived only in
    // part from being acted on.
    return MessageCode(work) == code && FieldCount(work) == separators;
}

void statusBlankedLater(const QString& text)
{
    ShowStatus(text, 0, kBlank);
}

// "Close": the server ends the link with a reason nobody is shown.
bool closeOnReply(const QByteArray& work)
{
    if (!isReply(work, protocol::ReplyClose, 2))
        return false;
    DisconnectFromServer();
    return true;
}

// The server told this client to stop: leave through the normal exit path, which saves
// the local files, and say nothing more to the server on the way out.
void endProgramAtServersRequest()
{
    auto& g = serverGlobals();
    RequestQueue::ClearRequestQueue();
    RequestQueue::StopTimerQueue();
    // With this off, ConfirmGoOffline does not raise its note about the ads, should it be asked on
    // the way out.
    g.WorkingOnline = false;
    DisconnectFromServer();
    // The exit path goes offline; as after an abandoned login it must not log in again to
    // withdraw the ads (which could only wait out its time-outs on a link that stays shut).
    g.ConnectAborted = true;
    serverNeighbours().EndProgram();
}

void onHelloReply(QByteArray& work)
{
    auto& g = serverGlobals();
    // The last field is this computer's address as the server sees it.
    const QString seen = CodePage::toUnicode(protocol::LastField(work));
    if (seen != g.OwnAddress) {
        // Makes LoginToServer post the ads again once the login is through. The idle interval is
        // adjusted in unattended logins only: shorter after a change, longer while the address
        // stays the same.
        g.AddressChanged = 1;
        if (g.UnattendedLogin)
            AdjustIdleInterval(false);
        g.OwnAddress = seen;
    } else {
        g.AddressChanged = 0;
        if (g.UnattendedLogin)
            AdjustIdleInterval(true);
    }
    g.ServerState = StateHelloAccepted;
    // `work` refers to the shared ServerWorkBuffer, so this empties the buffer itself for the next
    // reply.
    work.clear();
}

void onSearchReply(QByteArray& work)
{
    auto& g = serverGlobals();
    const bool automated = g.ServerState == StateAutoSearching;
    // Ends the search without hits. An automated one shows its outcome in the status line only and
    // leaves the result list alone.
    auto nothingFound = [&](const QString& cell) {
        statusBlankedLater(kNoMatching);
        if (!automated)
            serverNeighbours().SetResultsMessage(cell);
        g.ServerState = StateReady;
        g.ServerWorkBuffer.clear();
    };

    // An ExpectedResults of 0 means that the header is still to come, so a search has to begin
    // with this counter at zero.
    if (FieldCount(work) >= 2 && g.ExpectedResults == 0) {
        const int16_t code = MessageCode(work);
        if (code == protocol::ReplyFail) {
            nothingFound(QStringLiteral("No listings found."));
            return;
        }
        if (code == protocol::ReplyClose) {
            DisconnectFromServer();
            work.clear();
            return;
        }
        if (code == protocol::ReplyOk) {
            // Only the header is cut off; hits that arrived in the same chunk stay in the buffer
            // for a later call.
            const qsizetype end = FieldEnd(work, 2);
            ReadResultHeader(work.left(end));
            work.remove(0, end);
        }
        // Still 0 when the header announced no hits or a number out of range, or when the reply
        // code is none of those above.
        if (g.ExpectedResults == 0)
            nothingFound(QStringLiteral("No listings found."));
        return;
    }

    if (FieldCount(work) >= protocol::HitFieldCount) {
        // A call takes one record at most. It is copied and removed before being shown, so the
        // buffer is already in order if the link closes meanwhile.
        const qsizetype end = FieldEnd(work, protocol::HitFieldCount);
        const QByteArray record = work.left(end);
        work.remove(0, end);
        ReadListingRecord(record, automated);
        if (g.ServerState == StateOffline) // the link closed while the hit was shown
            return;
        // With 3 hits announced, the third counted record ends the search, and whatever follows it
        // is dropped.
        if (g.ReceivedResults == g.ExpectedResults) {
            g.ServerState = StateReady;
            g.ServerWorkBuffer.clear();
        }
    }
    if (g.ServerState == StateSearching && g.ReceivedResults >= g.ExpectedResults &&
        isReply(work, protocol::ReplyFail, 1)) {
        nothingFound(kNoMatching);
    } else if (g.ServerState == StateAutoSearching && isReply(work, protocol::ReplyFail, 1)) {
        nothingFound(kNoMatching);
    }
    // Looked at again because the steps above may already have ended the search.
    if (g.ServerState == StateSearching || g.ServerState == StateAutoSearching)
        closeOnReply(work);
}

} // namespace

void ProcessServerData()
{
    auto& g = serverGlobals();
    QByteArray& work = g.ServerWorkBuffer;
    switch (g.ServerState) {
    case StateAwaitingChallenge:
        // The challenge is taken only when it is there in full and closed by its separator; a
        // shorter piece waits for the rest.
        if (work.size() == protocol::ChallengeLength + 1 && work.endsWith(protocol::FieldSep)) {
            g.ServerChallenge = work.left(protocol::ChallengeLength);
            g.ServerState = StateChallengeReceived;
            work.clear();
        }
        break;

    case StateChallengeReceived:
        // Five separators mean the order to stop, whatever the code says, so this is tested before
        // the replies with fewer fields.
        if (FieldCount(work) == 5)
            endProgramAtServersRequest();
        else if (isReply(work, protocol::ReplyOk, 4))
            onHelloReply(work);
        else if (isReply(work, protocol::ReplyFail, 1))
            DisconnectFromServer();
        else
            closeOnReply(work);
        break;

    // Serves login and registration alike: both wait in this state after sending their request,
    // and each reads the resulting state in its own way. A refusal and a taken name leave the link
    // open, as the waiting procedure closes it.
    case StateHelloAccepted:
        if (isReply(work, protocol::ReplyOk, 1)) {
            g.ServerState = StateReady;
            StartTimerProtocol();
            work.clear();
        } else if (isReply(work, protocol::ReplyFail, 1)) {
            g.ServerState = StateLoginRefused;
        } else if (closeOnReply(work)) {
        } else if (isReply(work, protocol::ReplyNameTaken, 1)) {
            g.ServerState = StateNameTaken;
        }
        break;

    case StateReady:
        // No reply is due here. Except for a close, two or more bytes are thrown away so that they
        // cannot stand in front of the next reply.
        if (!closeOnReply(work) && work.size() >= 2)
            work.clear();
        break;

    case StatePosting:
    case StateRemoving:
    case StateSayingGoodbye:
    case StateUpdatingUser:
        if (isReply(work, protocol::ReplyOk, 1)) {
            ShowStatus(kBlank);
            g.ServerState = StateReady;
            work.clear();
        } else if (isReply(work, protocol::ReplyFail, 1)) {
            // Noted before the state is overwritten. Only a failed posting is told to the user;
            // the other requests just clear the status line.
            const bool posting = g.ServerState == StatePosting;
            g.ServerState = StateReady;
            work.clear();
            if (posting)
                statusBlankedLater(QStringLiteral("Posting Action Failed."));
            else
                ShowStatus(kBlank);
        } else {
            closeOnReply(work);
        }
        break;

    case StateSearching:
    case StateAutoSearching:
        onSearchReply(work);
        break;

    default: // no link, connecting, name taken, login refused: the waiting procedure decides
        break;
    }
}

void ReadResultHeader(const QByteArray& text)
{
    auto& g = serverGlobals();
    const QList<QByteArray> fields = text.split(protocol::FieldSep);
    // Only the second field counts, and an empty first field ends the loop before it is reached. A
    // second field of "25" gives 25 expected hits and the text "25 listings found."
    for (int i = 0; i < fields.size() && !fields[i].isEmpty(); ++i) {
        if (i != 1)
            continue;
        const double count = protocol::RoundHalfEven(protocol::LeadingNumber(fields[i]));
        // A count the protocol cannot carry is taken as no hits.
        const int16_t announced = count >= 0 && count <= 32767 ? static_cast<int16_t>(count) : 0;
        // Once a hit has been counted, a further header can no longer move the target.
        if (g.ReceivedResults == 0)
            g.ExpectedResults = announced;
        ShowStatus(QString::number(count, 'g', 15) + QStringLiteral(" listings found."));
    }
}

void ReadListingRecord(const QByteArray& text, bool automated)
{
    auto& g = serverGlobals();
    const protocol::Hit hit = protocol::ReadHitRecord(text);
    // An incomplete record is dropped without being counted.
    if (!hit.Complete)
        return;
    auto& n = serverNeighbours();
    if (automated) {
        n.AddAutoResult(hit.Listing, hit.Contact);
    } else {
        // Row and contact are added as a pair, so that the two lists stay in step.
        n.AddSearchResultRow(hit.Listing);
        n.AddResultContact(hit.Contact);
    }
    if (g.ServerState == StateOffline)
        return;
    g.ReceivedResults += 1;
    ShowStatus(QStringLiteral("%1 of %2 listings received.")
                   .arg(g.ReceivedResults)
                   .arg(g.ExpectedResults));
}

void AdjustIdleInterval(bool unchanged)
{
    auto& g = serverGlobals();
    if (unchanged) {
        // Growth comes on one unchanged check in six: the first raises the interval and sets the
        // counter to 1, four more bring it to 5, the next sets it back to 0, and the one after
        // that raises the interval again. An interval of 10 becomes 15, unless the cap is lower.
        if (g.UnchangedChecks == 0) {
            const double grown = protocol::RoundHalfEven(g.IdleInterval * 1.5);
            // Limited while still a double, so that a large product is cut to the cap before it is
            // narrowed to 16 bits.
            g.IdleInterval = static_cast<int16_t>(std::min<double>(grown, g.IdleIntervalCap));
            g.UnchangedChecks = 1;
        } else if (g.UnchangedChecks >= 5) {
            g.UnchangedChecks = 0;
        } else {
            g.UnchangedChecks += 1;
        }
    } else {
        // Starting from 0 lets the very next unchanged check raise the interval again.
        g.UnchangedChecks = 0;
        const double shrunk = protocol::RoundHalfEven(g.IdleInterval * 0.5);
        // Never below 3: from 10 the interval falls to 5, and the next halving, 2.5, ends at 3.
        g.IdleInterval = static_cast<int16_t>(std::max<double>(shrunk, 3));
    }
}
