// The HTTP client against the fake web server on loopback.

#include "foundation/ShowStatus.h"
#include "platform/Wait.h"
#include "ScopedSettingsFolder.h"
#include "server/Http.h"
#include "server/ServerGlobals.h"
#include "support/FakeWebServer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A body longer than several chunks, with every byte value.
QByteArray binaryBody()
{
    // 3000 bytes are 11 full runs of 0 to 255 and 184 bytes more. A transfer that stopped at a NUL
    // or translated line ends would not reproduce them.
    QByteArray body;
    for (int i = 0; i < 3000; ++i)
        body += char(i % 256);
    return body;
}

class HttpTransfer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetServerGlobals();
        ClearStatusPanelTexts();
        // This state is shared by the whole process and several tests shrink its limits, so the
        // normal values are put back before each test. The read time-out of 60 seconds is long
        // enough that it does not decide the outcome of tests about something else.
        http::HttpState& state = http::httpState();
        state.readTimeoutMs = 60000;
        state.fileLimits = http::kFileLimits;
        state.textLimits = http::kTextLimits;
        ASSERT_TRUE(web.start());
        // The port is read after start(), once the server is listening. If start() fails, the
        // assertion keeps the test body from running.
        port = QString::number(web.port());
    }

    // Gives a path inside the temporary folder, which is deleted together with the fixture.
    QString local(const QString& name) const { return dir.filePath(name); }

    ScopedSettingsFolder settings;
    QTemporaryDir dir;
    FakeWebServer web;
    QString port;
};

} // namespace

TEST_F(HttpTransfer, DirectFileHoldsExactlyTheBareBody)
{
    web.setFile("/cats/a.dat", binaryBody());
    // A file already in place shows that the download replaces the content instead of adding to
    // it.
    TestFiles::write(local("a.dat"), "an earlier, longer file of the same name ..................");
    // The blanks around the host are deliberate: the request checked below carries the address
    // without them. It also shows the remote folder and file name joined to "/cats/a.dat".
    EXPECT_TRUE(http::HttpGetFile("a.dat", local("a.dat"), " 127.0.0.1 ", "/cats/", port));
    EXPECT_EQ(TestFiles::read(local("a.dat")), binaryBody());
    ASSERT_EQ(web.requests().size(), 1);
    EXPECT_EQ(web.requests()[0], "GET http://127.0.0.1/cats/a.dat\r\nHost: 127.0.0.1\r\n");
}

TEST_F(HttpTransfer, DirectFileWithStatusLineKeepsOnlyTheBody)
{
    // A server that answers even a version-less request with a full response.
    web.setProxyMode(true);
    // Small pieces cut the status line and the header in several places, so the client has to
    // recognise both across reads.
    web.setSlowPace(7, 0);
    web.setBehaviour(FakeWebServer::Behaviour::Slow);
    web.setFile("/a.dat", binaryBody());
    EXPECT_TRUE(http::HttpGetFile("a.dat", local("a.dat"), "127.0.0.1", "/", port));
    EXPECT_EQ(TestFiles::read(local("a.dat")), binaryBody());
}

TEST_F(HttpTransfer, ErrorStatusLeavesNoFile)
{
    // Nothing was set for this path, so the server answers with an error. The text of that answer
    // must not end up on disk, where it would look like a finished download.
    EXPECT_FALSE(http::HttpGetFile("missing.dat", local("m.dat"), "127.0.0.1", "/", port));
    EXPECT_FALSE(QFile::exists(local("m.dat")));
}

TEST_F(HttpTransfer, TextLosesTheHeaderAtItsFirstEmptyLine)
{
    // The body has an empty line of its own. Only the first one in the answer ends the header, so
    // this one has to survive.
    web.setFile("/test.asp", "2\r\n\r\nkept");
    QByteArray text;
    EXPECT_TRUE(http::HttpGetText("test.asp?Ip=1.2.3.4", text, "127.0.0.1", "/", port));
    EXPECT_EQ(text, "2\r\n\r\nkept");
    ASSERT_EQ(web.requests().size(), 1);
    EXPECT_EQ(web.requests()[0], "GET /test.asp?Ip=1.2.3.4 HTTP/1.0\r\nHost: 127.0.0.1\r\n"
                                 "Accept: text/*\r\n\r\n");
}

TEST_F(HttpTransfer, ReachabilityFormConnectsBack)
{
    QTcpServer listener;
    // With no port given, the system picks a free one, which is then passed on in the query.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    web.setReachabilityPage("/porttest.asp");
    QByteArray text;
    const QString query =
        QStringLiteral("porttest.asp?Ip=127.0.0.1&Port=%1&Rnd=7").arg(listener.serverPort());
    EXPECT_TRUE(http::HttpGetText(query, text, "127.0.0.1", "/", port));
    EXPECT_EQ(text, "2");
    // The transfer runs the event loop, so the connection may already have been accepted. Waiting
    // alone would then look for a second one and fail, hence the check for pending connections
    // first.
    EXPECT_TRUE(listener.hasPendingConnections() || listener.waitForNewConnection(1000));
}

TEST_F(HttpTransfer, RecordAddressOnlyWhenAsked)
{
    web.setFile("/a", "x");
    // A marker value that the transfer cannot produce by itself, so an untouched field can be told
    // from a rewritten one.
    serverGlobals().OwnAddress = "9.9.9.9";
    EXPECT_TRUE(http::HttpGetFile("a", local("a"), "127.0.0.1", "/", port, false));
    EXPECT_EQ(serverGlobals().OwnAddress, "9.9.9.9");
    EXPECT_TRUE(http::HttpGetFile("a", local("a"), "127.0.0.1", "/", port, true));
    EXPECT_EQ(serverGlobals().OwnAddress, "127.0.0.1");
}

TEST_F(HttpTransfer, RefusedConnection)
{
    // The port text still names the stopped server, so nobody listens there and the connection is
    // refused.
    web.stop();
    for (const bool record : {false, true}) {
        serverGlobals().OwnAddress = "9.9.9.9";
        ClearStatusPanelTexts();
        EXPECT_FALSE(http::HttpGetFile("a", local("a"), "127.0.0.1", "/", port, record));
        EXPECT_EQ(StatusPanelText(1), "Unable to connect to remote server, error 10061");
        EXPECT_EQ(serverGlobals().OwnAddress, record ? "0.0.0.0" : "9.9.9.9");
        EXPECT_FALSE(QFile::exists(local("a")));
    }
}

TEST_F(HttpTransfer, BadHostAndPortTexts)
{
    struct Case
    {
        QString host;
        QString port;
        QString status;
    };
    const Case cases[] = {
        {"no such host", port, "The specified host is unknown 11001 11001"},
        {"127.0.0.1\r\nX: y", port, "The specified host is unknown 11001 11001"},
        {QStringLiteral("127.0.0.1\0.evil"), port, "The specified host is unknown 11001 11001"},
        {"", port, "The specified host is unknown 11001 11001"},
        {"127.0.0.1", "no-such-service-name", "The specified service name is invalid"},
        {"127.0.0.1", "70000", "The specified service name is invalid"},
    };
    for (const Case& c : cases) {
        // Several rows expect the same text, so a message left from the previous row would let the
        // next one pass.
        ClearStatusPanelTexts();
        EXPECT_FALSE(http::HttpGetFile("a", local("a"), c.host, "/", c.port))
            << c.host.toStdString();
        EXPECT_EQ(StatusPanelText(1), c.status) << c.host.toStdString();
    }
    EXPECT_TRUE(web.requests().isEmpty());
}

TEST_F(HttpTransfer, LineBreakOrNulInThePathNeverReachesTheServer)
{
    // The path "/a" exists on purpose: a client that cut the name at the line break or NUL would
    // find it and succeed.
    web.setFile("/a", "x");
    EXPECT_FALSE(http::HttpGetFile("a\r\nHost: elsewhere", local("a"), "127.0.0.1", "/", port));
    QByteArray text;
    EXPECT_FALSE(http::HttpGetText("a\nb", text, "127.0.0.1", "/", port));
    EXPECT_FALSE(http::HttpGetText(QStringLiteral("a\0b"), text, "127.0.0.1", "/", port));
    EXPECT_TRUE(web.requests().isEmpty());
}

TEST_F(HttpTransfer, NulInTheLocalNameWritesNothing)
{
    // The system would take the name only up to the NUL: "a" instead of "a\0b".
    web.setFile("/a", "x");
    EXPECT_FALSE(http::HttpGetFile("a", local(QStringLiteral("a\0b")), "127.0.0.1", "/", port));
    EXPECT_FALSE(QFile::exists(local("a")));
    EXPECT_TRUE(web.requests().isEmpty());
}

TEST_F(HttpTransfer, CancelDuringTheTransfer)
{
    web.setFile("/big", binaryBody());
    web.setBehaviour(FakeWebServer::Behaviour::Slow);
    web.setSlowPace(100, 30);
    // The flag is set from the server's side while the body is under way, so the cancel meets a
    // connection that is open and a file that is incomplete. The empty status text afterwards
    // shows that a cancel is not reported as a read error.
    web.setPieceSentHook([](int piece) {
        if (piece == 2)
            serverGlobals().HttpCancelled = true;
    });
    ClearStatusPanelTexts();
    EXPECT_FALSE(http::HttpGetFile("big", local("big"), "127.0.0.1", "/", port));
    EXPECT_FALSE(QFile::exists(local("big")));
    EXPECT_TRUE(StatusPanelText(1).isEmpty());
}

TEST_F(HttpTransfer, CancelDropsTheConnectionForAHandlerThatWaitsForIt)
{
    // Going offline cancels the transfer, then waits, inside the transfer's own waits,
    // until the socket is closed.
    web.setFile("/big", binaryBody());
    web.setBehaviour(FakeWebServer::Behaviour::Slow);
    web.setSlowPace(100, 30);
    // Starts as false, so the test also fails if the hook never gets to its wait.
    bool closedInTime = false;
    web.setPieceSentHook([&](int piece) {
        // The other pieces must return at once, or each would set the flag and start another
        // nested wait.
        if (piece != 2)
            return;
        serverGlobals().HttpCancelled = true;
        // HttpGetFile() cannot continue while this loop runs inside its own wait. The socket
        // therefore has to be closed from within the event loop; a cancel check made only after
        // the wait returns would come too late, and this would run into its 5 seconds.
        closedInTime = Wait::pumpUntil(
            [] { return http::httpState().sckhttp->state() == QAbstractSocket::UnconnectedState; },
            QDeadlineTimer(5000));
    });
    EXPECT_FALSE(http::HttpGetFile("big", local("big"), "127.0.0.1", "/", port));
    EXPECT_TRUE(closedInTime);
    EXPECT_FALSE(QFile::exists(local("big")));
}

TEST_F(HttpTransfer, GivesWayToTheServerLink)
{
    web.setFile("/a", "body");
    // The state is set before either call and nothing is cancelled, so the server link alone makes
    // both transfers fail.
    serverGlobals().ServerState = 7;
    QByteArray text;
    EXPECT_FALSE(http::HttpGetText("a", text, "127.0.0.1", "/", port));
    EXPECT_FALSE(http::HttpGetFile("a", local("a"), "127.0.0.1", "/", port));
    EXPECT_FALSE(QFile::exists(local("a")));
    // The requests did go out: the transfer fails once it has read.
    EXPECT_TRUE(Wait::pumpUntil([&] { return web.requests().size() == 2; }, QDeadlineTimer(5000)));
}

TEST_F(HttpTransfer, GivesWayToTheServerLinkWhileTheServerIsSilent)
{
    // A silent web server must not hold the transfer until the read time-out once a server
    // exchange is under way, nor report a read error for it.
    http::httpState().readTimeoutMs = 30000;
    web.setBehaviour(FakeWebServer::Behaviour::Silent);
    // The timer fires inside the transfer's wait, when the request is already waiting for its
    // answer.
    QTimer::singleShot(50, [] { serverGlobals().ServerState = 8; });
    // 10 seconds is well below the read time-out of 30 seconds, so finishing within it proves that
    // the state change ended the wait, not the time-out.
    QDeadlineTimer wait(10000);
    EXPECT_FALSE(http::HttpGetFile("a", local("a"), "127.0.0.1", "/", port));
    EXPECT_FALSE(wait.hasExpired());
    EXPECT_FALSE(QFile::exists(local("a")));
    EXPECT_TRUE(StatusPanelText(1).isEmpty());
}

TEST_F(HttpTransfer, ResetOrShortCloseIsAReadError)
{
    struct Case
    {
        bool withHeader; // a header that announces the length
        FakeWebServer::Behaviour behaviour;
    };
    // A bare body has no announced length, so its normal end is the closing of the connection and
    // only the reset tells that bytes are lost. With a header, an orderly close also counts as an
    // error if it comes too early.
    const Case cases[] = {
        {false, FakeWebServer::Behaviour::CutOff}, // a bare body cut by a reset
        {true, FakeWebServer::Behaviour::CutOff},
        {true, FakeWebServer::Behaviour::ShortClose}, // closed before the announced length
    };
    web.setFile("/big", binaryBody());
    for (const Case& c : cases) {
        const std::string label =
            std::to_string(c.withHeader) + "/" + std::to_string(int(c.behaviour));
        // In this mode the server puts a status line and header before the body even for a request
        // without a version.
        web.setProxyMode(c.withHeader);
        web.setBehaviour(c.behaviour);
        ClearStatusPanelTexts();
        EXPECT_FALSE(http::HttpGetFile("big", local("big"), "127.0.0.1", "/", port)) << label;
        EXPECT_FALSE(QFile::exists(local("big"))) << label;
        EXPECT_EQ(StatusPanelText(1), "Error 10054 reading from server. Exiting...") << label;
        QByteArray text;
        EXPECT_FALSE(http::HttpGetText("big", text, "127.0.0.1", "/", port)) << label;
    }
}

TEST_F(HttpTransfer, OverlongHeaderIsRefused)
{
    // 70 * 1024 is 71680 bytes of padding, which takes the header past http::kMaxHeaderBytes. If
    // that bound is ever raised above this size, the padding has to grow with it.
    web.setRawAnswer("/a",
                     "HTTP/1.0 200 OK\r\nX-Pad: " + QByteArray(70 * 1024, 'x') + "\r\n\r\nbody");
    EXPECT_FALSE(http::HttpGetFile("a", local("a"), "127.0.0.1", "/", port));
    EXPECT_FALSE(QFile::exists(local("a")));
    EXPECT_EQ(StatusPanelText(1), "Error 10040 reading from server. Exiting...");
    QByteArray text;
    EXPECT_FALSE(http::HttpGetText("a", text, "127.0.0.1", "/", port));
}

TEST_F(HttpTransfer, BodiesAreBounded)
{
    // The body of 3000 bytes fits the file bound exactly and is one byte too long for a text, so
    // the same path tests both sides of the limit.
    http::httpState().fileLimits.bodyBytes = 3000;
    http::httpState().textLimits.bodyBytes = 2999;
    web.setFile("/exact", binaryBody());
    web.setFile("/over", binaryBody() + 'x');
    EXPECT_TRUE(http::HttpGetFile("exact", local("f"), "127.0.0.1", "/", port));
    EXPECT_EQ(TestFiles::read(local("f")), binaryBody());
    ClearStatusPanelTexts();
    EXPECT_FALSE(http::HttpGetFile("over", local("f"), "127.0.0.1", "/", port));
    // The successful download before had left a file of this name. The failed one does not leave
    // that older content behind either.
    EXPECT_FALSE(QFile::exists(local("f")));
    EXPECT_EQ(StatusPanelText(1), "Error 10040 reading from server. Exiting...");
    // A file that is read whole into memory has the bound of a text.
    EXPECT_FALSE(http::HttpGetFile("exact", local("f"), "127.0.0.1", "/", port, false,
                                   http::BodyKind::Text));
    EXPECT_FALSE(QFile::exists(local("f")));
    QByteArray text;
    EXPECT_FALSE(http::HttpGetText("exact", text, "127.0.0.1", "/", port));
    // A failed text transfer may leave part of the answer in the buffer, but no more than the
    // bound.
    EXPECT_LE(text.size(), 2999);
    // A length announced beyond the bound fails at the header, with no byte kept.
    web.setRawAnswer("/huge", "HTTP/1.0 200 OK\r\nContent-Length: 9999999999\r\n\r\nabc");
    // 9999999999 is a readable number, so it is refused for its size against the bound of 3000 and
    // not as bad framing.
    EXPECT_FALSE(http::HttpGetFile("huge", local("f"), "127.0.0.1", "/", port));
    EXPECT_FALSE(QFile::exists(local("f")));
}

TEST_F(HttpTransfer, TricklingTransferHasAnOverallLimit)
{
    // Never silent for long, yet never done.
    web.setFile("/slow", binaryBody());
    web.setBehaviour(FakeWebServer::Behaviour::Slow);
    // 3000 bytes in pieces of 8 make 375 pieces, so with a pause after each the body cannot be
    // complete within 400 ms. The read time-out is still 60 seconds and each piece ends a silence,
    // so only the overall limit can stop the transfer.
    web.setSlowPace(8, 20);
    http::httpState().fileLimits.totalMs = 400;
    http::httpState().textLimits.totalMs = 400;
    // Covers both transfers, which should take little more than 400 ms each.
    QDeadlineTimer wait(5000);
    EXPECT_FALSE(http::HttpGetFile("slow", local("s"), "127.0.0.1", "/", port));
    EXPECT_FALSE(QFile::exists(local("s")));
    EXPECT_EQ(StatusPanelText(1), "Error 10060 reading from server. Exiting...");
    QByteArray text;
    EXPECT_FALSE(http::HttpGetText("slow", text, "127.0.0.1", "/", port));
    EXPECT_FALSE(wait.hasExpired());
}

TEST_F(HttpTransfer, ChunkedOrUnreadableLengthFails)
{
    // In each of these answers the end of the body cannot be told reliably, so the transfer fails
    // instead of saving a guess. In the last one the lengths 5 and 7 contradict each other,
    // although "hello" would fit the first.
    const QByteArray answers[] = {
        "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
        "HTTP/1.0 200 OK\r\nContent-Length: five\r\n\r\nhello",
        "HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 7\r\n\r\nhello",
    };
    for (const QByteArray& answer : answers) {
        web.setRawAnswer("/a", answer);
        EXPECT_FALSE(http::HttpGetFile("a", local("a"), "127.0.0.1", "/", port))
            << answer.constData();
        EXPECT_FALSE(QFile::exists(local("a"))) << answer.constData();
        QByteArray text;
        EXPECT_FALSE(http::HttpGetText("a", text, "127.0.0.1", "/", port)) << answer.constData();
    }
    // Bytes past the announced length are no part of the body.
    web.setRawAnswer("/a", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello, and more");
    EXPECT_TRUE(http::HttpGetFile("a", local("a"), "127.0.0.1", "/", port));
    EXPECT_EQ(TestFiles::read(local("a")), "hello");
}

TEST_F(HttpTransfer, SilentServerIsAReadErrorAfterTheReadTimeOut)
{
    // Shortened so that the test does not wait for the 60 seconds set by the fixture. Unlike a
    // transfer that gives way to the server link, this one must leave an error in the status
    // panel.
    http::httpState().readTimeoutMs = 200;
    web.setBehaviour(FakeWebServer::Behaviour::Silent);
    EXPECT_FALSE(http::HttpGetFile("a", local("a"), "127.0.0.1", "/", port));
    EXPECT_FALSE(QFile::exists(local("a")));
    EXPECT_EQ(StatusPanelText(1), "Error 10060 reading from server. Exiting...");
}
