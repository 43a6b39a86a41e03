// The upload session's answers to each peer message and host call, over a scripted link.

#include "peer/protocol/PeerProtocol.h"
#include "peer/upload/BazvinUpload.h"
#include "peer/upload/CUpLoad.h"
#include "support/TestFiles.h"
#include "UploadScriptedLink.h"

#include <gtest/gtest.h>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Feeds the upload session single messages and host calls through a scripted link and checks what
// it sends, its status and its signals. Session only attaches the link and does not greet, so a
// test decides whether the exchange has begun. The table tests build a new session for each case,
// because the end status and the stage of the exchange carry over. Time plays a part only in the
// introduction test, which shortens the limit. The last test goes through BazvinUpload to see the
// peer's texts as the host gets them.
struct Session
{
    CUpLoad upload;
    UploadScriptedLink* link = new UploadScriptedLink;

    Session() { upload.attachLink(link); }
    QByteArray lastSent() const { return link->sent.isEmpty() ? QByteArray() : link->sent.last(); }
};

} // namespace

TEST(UploadSession, GreetsReadyOrBusy)
{
    Session s;
    ASSERT_TRUE(s.upload.Upload());
    EXPECT_EQ(s.lastSent(), QByteArray("500"));
    EXPECT_EQ(s.upload.FileNumber(), 1);
    // Before a listing is known both lengths are 1 and the progress is 0, so a host that divides
    // progress by length gets 0 and no division by zero.
    EXPECT_EQ(s.upload.FileLengthBytes, 1);
    EXPECT_EQ(s.upload.FolderLengthBytes, 1);
    EXPECT_EQ(s.upload.FileProgressBytes, 0);
    s.link->arrive("106alice");
    EXPECT_EQ(s.link->sent, (QList<QByteArray>{"500", "206"}));
    EXPECT_EQ(s.upload.UserName, QByteArray("alice"));

    Session busy;
    busy.upload.ReadyToClose = EndStatusBusy; // what Queue does
    ASSERT_TRUE(busy.upload.Upload());
    EXPECT_EQ(busy.link->sent, QList<QByteArray>{"501"});
    // Busy survives the peer's close, where a running session would become "peer closed".
    busy.link->peerCloses();
    EXPECT_EQ(busy.upload.ReadyToClose, EndStatusBusy);

    Session gone;
    // With no connection the greeting cannot be sent, and Upload reports that by returning false.
    gone.link->connected = false;
    EXPECT_FALSE(gone.upload.Upload());
}

TEST(UploadSession, OpeningMessagesAreTakenOnlyWhereTheExchangeExpectsThem)
{
    QTemporaryDir root;
    // "light" has five bytes, hence the total 0000000005 and the header size 000000005 in the
    // table.
    TestFiles::write(root.path() + "/Lamp/lamp.txt", "light");
    enum Greeting
    {
        // None means that Upload is not called at all, so the session has not greeted anyone.
        None,
        Ready,
        Busy
    };
    struct Case
    {
        const char* what;
        Greeting greeting;
        QList<QByteArray> arrivals;
        QList<QByteArray> answers; // what the session sends after its greeting
        QByteArray userName;
        int chatAsks;
    };
    // The expected order is hello, query, request, each taken once. A chat request or a probe is
    // an alternative to that path and not a step in it. Anything early or repeated is dropped
    // without an answer. In "second query", the hello gives 206, the first 111 gives 202 with the
    // total, and the second 111 gives nothing.
    const Case cases[] = {
        {"hello before the greeting", None, {"106bob"}, {}, {}, 0},
        {"hello after ServerBusy", Busy, {"106bob"}, {}, {}, 0},
        {"second hello", Ready, {"106bob", "106eve"}, {"206"}, "bob", 0},
        {"query before hello", Ready, {"111Lamp\\"}, {}, {}, 0},
        {"request before the query", Ready, {"106bob", "100Lamp\\"}, {"206"}, "bob", 0},
        {"second query",
         Ready,
         {"106bob", "111Lamp\\", "111Lamp\\"},
         {"206", "2020000000005"},
         "bob",
         0},
        {"second request",
         Ready,
         {"106bob", "111Lamp\\", "100Lamp\\", "100Lamp\\"},
         {"206", "2020000000005", "2000000000050001lamp.txt"},
         "bob",
         0},
        {"chat before hello", Ready, {"800Lamp\\"}, {}, {}, 0},
        {"chat during a download",
         Ready,
         {"106bob", "111Lamp\\", "800Lamp\\"},
         {"206", "2020000000005"},
         "bob",
         0},
        {"second chat request", Ready, {"106bob", "800Lamp\\", "800Lamp\\"}, {"206"}, "bob", 1},
        {"probe after hello", Ready, {"106bob", "108"}, {"206"}, "bob", 0},
        {"hello after a probe", Ready, {"108", "106eve"}, {"208"}, "Listening...", 0},
        {"query after a probe", Ready, {"108", "111Lamp\\"}, {"208"}, "Listening...", 0},
    };
    for (const Case& c : cases) {
        Session s;
        s.upload.LocalPath = root.path() + "/";
        QSignalSpy asking(&s.upload, &CUpLoad::AskingToChat);
        if (c.greeting == Busy)
            s.upload.ReadyToClose = EndStatusBusy;
        if (c.greeting != None) {
            ASSERT_TRUE(s.upload.Upload());
            // The greeting is removed, so the list holds only answers to the arrivals.
            s.link->sent.removeFirst();
        }
        for (const QByteArray& arrival : c.arrivals)
            s.link->arrive(arrival);
        EXPECT_EQ(s.link->sent, c.answers) << c.what;
        EXPECT_EQ(s.upload.UserName, c.userName) << c.what;
        EXPECT_EQ(asking.count(), c.chatAsks) << c.what;
        // An untimely message is ignored and not punished: the connection stays open and the
        // status is unchanged.
        EXPECT_EQ(s.link->ownCloses, 0) << c.what;
        EXPECT_EQ(s.upload.ReadyToClose, c.greeting == Busy ? EndStatusBusy : EndStatusRunning)
            << c.what;
    }
}

TEST(UploadSession, PeerClosingSetsTheStatusByTheTable)
{
    struct Case
    {
        qint16 before;
        bool transferDone;
        qint16 after;
    };
    // A completed transfer decides first and gives done, even from busy. Otherwise busy stays, and
    // any other status in the table becomes "peer closed". That includes done without a transfer,
    // which is what a refused probe leaves behind.
    const Case cases[] = {
        {EndStatusRunning, false, EndStatusPeerClosed},
        {EndStatusAborted, false, EndStatusPeerClosed},
        {EndStatusDone, false, EndStatusPeerClosed},
        {EndStatusBusy, false, EndStatusBusy},
        {EndStatusRunning, true, EndStatusDone},
        {EndStatusBusy, true, EndStatusDone},
    };
    for (const Case& c : cases) {
        Session s;
        s.upload.ReadyToClose = c.before;
        s.upload.TransferDone = c.transferDone;
        s.link->peerCloses();
        EXPECT_EQ(s.upload.ReadyToClose, c.after) << c.before << " " << c.transferDone;
        EXPECT_EQ(s.upload.StreamActive, 0);
    }
}

TEST(UploadSession, ListenProbePassesOnlyFromTheSameAddress)
{
    Session same;
    ASSERT_TRUE(same.upload.Upload());
    same.link->sent.clear();
    same.link->arrive("108");
    EXPECT_EQ(same.lastSent(), QByteArray("208"));
    EXPECT_TRUE(same.upload.ListenTest);
    EXPECT_EQ(same.upload.UserName, QByteArray("Listening..."));
    EXPECT_EQ(same.upload.ReadyToClose, EndStatusRunning);
    same.link->peerCloses();
    // Passing the probe is not a transfer, so the close that follows counts as early.
    EXPECT_EQ(same.upload.ReadyToClose, EndStatusPeerClosed);

    Session other;
    other.link->peer = QStringLiteral("127.0.0.2");
    ASSERT_TRUE(other.upload.Upload());
    other.link->sent.clear();
    other.link->arrive("108");
    EXPECT_TRUE(other.link->sent.isEmpty());
    EXPECT_FALSE(other.upload.ListenTest);
    EXPECT_EQ(other.upload.ReadyToClose, EndStatusDone);
}

TEST(UploadSession, ChatWhileBusyIsRefusedWithoutAskingTheHost)
{
    Session s;
    // Set before the peer arrives, as when the host is already in another chat. The session then
    // refuses by itself, with 902 and a close.
    s.upload.ChatInProgress = true;
    QSignalSpy asking(&s.upload, &CUpLoad::AskingToChat);
    ASSERT_TRUE(s.upload.Upload());
    s.link->arrive("106bob");
    s.link->arrive("800Red bike\\");
    EXPECT_EQ(s.lastSent(), QByteArray("902User is busy. Please try again later."));
    EXPECT_EQ(s.upload.CurrentFile, QStringLiteral("Chat Declined"));
    EXPECT_EQ(s.upload.ReadyToClose, EndStatusAborted);
    EXPECT_EQ(s.link->ownCloses, 1);
    EXPECT_EQ(asking.count(), 0);
}

TEST(UploadSession, ChatRelaysThePeersMessages)
{
    Session s;
    QSignalSpy asking(&s.upload, &CUpLoad::AskingToChat);
    QSignalSpy lines(&s.upload, &CUpLoad::ChatMessage);
    QSignalSpy typing(&s.upload, &CUpLoad::Typing);
    QSignalSpy rescinded(&s.upload, &CUpLoad::RescindedTyping);
    QSignalSpy ended(&s.upload, &CUpLoad::ChatDisconnected);

    ASSERT_TRUE(s.upload.Upload());
    // Chat messages before a chat request are not the peer's to send.
    s.link->arrive("901early\xFE");
    s.link->arrive("906");
    EXPECT_EQ(lines.count() + typing.count(), 0);

    s.link->arrive("106bob");
    s.link->arrive("800Red bike\\");
    ASSERT_EQ(asking.count(), 1);
    EXPECT_EQ(asking.at(0).at(0).toByteArray(), QByteArray("Red bike\\"));
    EXPECT_EQ(asking.at(0).at(1).toByteArray(), QByteArray("bob"));
    // A chat has no files, so the number drops from the 1 it had after the greeting to 0.
    EXPECT_EQ(s.upload.FileNumber(), 0);
    EXPECT_EQ(s.upload.listing, QByteArray("Red bike\\"));

    s.upload.SendChatApproval();
    EXPECT_EQ(s.lastSent(), QByteArray("900"));
    EXPECT_EQ(s.upload.CurrentFile, QStringLiteral("Chat Session"));

    // The literal is split because 901 would otherwise be read as more digits of the hex escape.
    // Both lines come in one arrival, and only the text up to the first end mark is delivered, so
    // "lost" does not reach the host.
    s.link->arrive("901hello\xFE"
                   "901lost\xFE");
    // A line that consists of the mark alone is passed on as the mark and not as an empty text.
    s.link->arrive("901\xFE");
    s.link->arrive("906");
    s.link->arrive("907");
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(lines.at(0).at(0).toByteArray(), QByteArray("hello"));
    EXPECT_EQ(lines.at(1).at(0).toByteArray(), QByteArray("\xFE"));
    EXPECT_EQ(typing.count(), 1);
    EXPECT_EQ(rescinded.count(), 1);

    // When the peer ends the chat, the host is told once, the session closes its side and the
    // status is done.
    s.link->arrive("903");
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(s.link->ownCloses, 1);
    EXPECT_EQ(s.upload.ReadyToClose, EndStatusDone);
}

TEST(UploadSession, ChatSendsAndTheirFailures)
{
    struct Case
    {
        const char* name;
        std::function<void(CUpLoad&)> call;
        QByteArray sent;
        QString currentFile;
        qint16 status;
        bool closes;
    };
    // The session adds the end mark to a line and leaves an FE inside the host's text as it is.
    // Rejecting and ending also close the connection, and the status is then aborted.
    const Case cases[] = {
        {"line",
         [](CUpLoad& u) { u.SendChatString("hi \xFE there"); },
         "901hi \xFE there\xFE",
         {},
         EndStatusRunning,
         false},
        {"approval", [](CUpLoad& u) { u.SendChatApproval(); }, "900", "Chat Session",
         EndStatusRunning, false},
        {"rejection", [](CUpLoad& u) { u.SendChatRejection("Not now"); }, "902Not now",
         "Chat Declined", EndStatusAborted, true},
        {"typed", [](CUpLoad& u) { u.Typed(); }, "906", {}, EndStatusRunning, false},
        {"rescinded", [](CUpLoad& u) { u.RescindTyped(); }, "907", {}, EndStatusRunning, false},
        {"end", [](CUpLoad& u) { EXPECT_TRUE(u.ChatDisconnect()); }, "903", "Chat Disconnected",
         EndStatusAborted, true},
    };
    for (const Case& c : cases) {
        Session s;
        QSignalSpy ended(&s.upload, &CUpLoad::ChatDisconnected);
        // No greeting or chat request comes first, so these calls do not depend on the stage of
        // the exchange.
        c.call(s.upload);
        EXPECT_EQ(s.link->sent, QList<QByteArray>{c.sent}) << c.name;
        EXPECT_EQ(s.upload.CurrentFile, c.currentFile) << c.name;
        EXPECT_EQ(s.upload.ReadyToClose, c.status) << c.name;
        EXPECT_EQ(s.link->ownCloses, c.closes ? 1 : 0) << c.name;
        // ChatDisconnected tells the host of an end it did not cause, so its own successful calls
        // do not raise it.
        EXPECT_EQ(ended.count(), 0) << c.name;

        // A send that fails ends the chat, except the host's own ChatDisconnect, whose
        // failure goes back to the host and changes nothing.
        Session failing;
        // After the peer's close each send fails, and the status starts as "peer closed".
        failing.link->peerCloses();
        QSignalSpy failedEnd(&failing.upload, &CUpLoad::ChatDisconnected);
        if (QByteArray(c.name) == "end") {
            EXPECT_FALSE(failing.upload.ChatDisconnect());
            EXPECT_EQ(failing.upload.ReadyToClose, EndStatusPeerClosed);
            EXPECT_EQ(failedEnd.count(), 0);
            EXPECT_TRUE(failing.upload.CurrentFile.isEmpty());
            continue;
        }
        c.call(failing.upload);
        // The failed send replaces "peer closed" with aborted and raises the signal once.
        EXPECT_EQ(failing.upload.ReadyToClose, EndStatusAborted) << c.name;
        EXPECT_EQ(failedEnd.count(), 1) << c.name;
    }
}

TEST(UploadSession, IgnoresUnknownAndUntimelyMessages)
{
    Session s;
    ASSERT_TRUE(s.upload.Upload());
    // A mix of an unknown code, arrivals too short to hold a code, file messages with no listing
    // open, and codes that only the session sends. The empty and the one-character arrival must
    // not make it read past their end.
    const QList<QByteArray> untimely = {"999", "",    "5",   "105",
                                        "102", "104", "203", "200000000010001x"};
    for (const QByteArray& arrival : untimely)
        s.link->arrive(arrival);
    EXPECT_EQ(s.link->sent, QList<QByteArray>{"500"});
    EXPECT_EQ(s.upload.ReadyToClose, EndStatusRunning);
    EXPECT_EQ(s.upload.SkipCount, 0);
    EXPECT_TRUE(s.upload.FileList.isEmpty());
    EXPECT_TRUE(s.link->pieces.isEmpty());
}

TEST(UploadSession, DisconnectAndOverlongArrivalsEndTheSession)
{
    Session s;
    s.upload.Disconnect();
    EXPECT_EQ(s.upload.ReadyToClose, EndStatusAborted);
    EXPECT_EQ(s.link->ownCloses, 1);

    Session hostile;
    // The link reports a message over the limit by this signal, and the session closes just as it
    // does for the host's Disconnect.
    emit hostile.link->overlong();
    EXPECT_EQ(hostile.upload.ReadyToClose, EndStatusAborted);
    EXPECT_EQ(hostile.link->ownCloses, 1);
}

TEST(UploadSession, PeerThatDoesNotIntroduceItselfInTimeIsClosed)
{
    struct Case
    {
        const char* name;
        QList<QByteArray> arrivals;
        qint16 end;
    };
    // Only an accepted hello or probe stops the clock. Half a message, an unknown code or a query
    // before the hello does not, so a peer cannot hold the connection by sending just anything.
    const Case cases[] = {
        {"silent", {}, EndStatusTimedOut},
        {"half a message", {"10"}, EndStatusTimedOut},
        {"something else", {"999", "111Lamp\\"}, EndStatusTimedOut},
        {"user name", {"106alice"}, EndStatusRunning},
        {"listener probe", {"108"}, EndStatusRunning},
    };
    for (const Case& c : cases) {
        CUpLoad upload;
        // Shortened before Upload starts the exchange, so the test need not wait for the real
        // limit.
        upload.introductionLimitMs = 100;
        auto* link = new UploadScriptedLink;
        upload.attachLink(link);
        ASSERT_TRUE(upload.Upload());
        for (const QByteArray& arrival : c.arrivals)
            link->arrive(arrival);
        // Halfway through the limit of 100 ms nothing may have happened yet. The second wait
        // brings the total to 200 ms, well past it.
        QTest::qWait(50);
        EXPECT_EQ(upload.ReadyToClose, EndStatusRunning) << c.name;
        EXPECT_TRUE(link->connected) << c.name;
        QTest::qWait(150);
        EXPECT_EQ(upload.ReadyToClose, c.end) << c.name;
        EXPECT_EQ(link->connected, c.end == EndStatusRunning) << c.name;
    }

    // The limit is a minute.
    CUpLoad upload;
    EXPECT_EQ(upload.introductionLimitMs, 60 * 1000);
}

TEST(UploadSession, PeerTextsReachTheHostAsOneLine)
{
    BazvinUpload object;
    auto* link = new UploadScriptedLink;
    object.session().attachLink(link);
    QSignalSpy asking(&object, &BazvinUpload::AskingToChat);
    QSignalSpy lines(&object, &BazvinUpload::ChatMessage);
    object.Upload();
    // The length is given because the text contains a zero byte: 3 for the code, 3 for "bob", 2
    // for the line break, 5 for "alice" and 1 for the zero. Each of the three control bytes
    // becomes one space, so two stand between the names and one at the end.
    link->arrive(QByteArray("106bob\r\nalice\0", 14));
    EXPECT_EQ(object.userName(), QStringLiteral("bob  alice "));
    link->arrive(QByteArray("800Lamp\n\0\\", 10));
    EXPECT_EQ(object.listing(), QStringLiteral("Lamp  \\"));
    ASSERT_EQ(asking.count(), 1);
    // The signal carries the same cleaned text as the property, so a host may show either on one
    // line.
    EXPECT_EQ(asking.at(0).at(0).toString(), QStringLiteral("Lamp  \\"));
    EXPECT_EQ(asking.at(0).at(1).toString(), QStringLiteral("bob  alice "));
    object.SendChatApproval();
    link->arrive(QByteArray("901hi\nthere\0x\xFE", 15));
    ASSERT_EQ(lines.count(), 1);
    // The line break and the zero byte turn into spaces, and the end mark is cut off.
    EXPECT_EQ(lines.at(0).at(0).toString(), QStringLiteral("hi there x"));
}
