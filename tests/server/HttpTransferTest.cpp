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
        http::httpState().readTimeoutMs = 60000;
        ASSERT_TRUE(web.start());
        port = QString::number(web.port());
    }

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
    TestFiles::write(local("a.dat"), "an earlier, longer file of the same name ..................");
    EXPECT_TRUE(http::HttpGetFile("a.dat", local("a.dat"), " 127.0.0.1 ", "/cats/", port));
    EXPECT_EQ(TestFiles::read(local("a.dat")), binaryBody());
    ASSERT_EQ(web.requests().size(), 1);
    EXPECT_EQ(web.requests()[0], "GET http://127.0.0.1/cats/a.dat\r\nHost: 127.0.0.1\r\n");
}

TEST_F(HttpTransfer, DirectFileWithStatusLineKeepsOnlyTheBody)
{
    // A server that answers even a version-less request with a full response.
    web.setProxyMode(true);
    web.setSlowPace(7, 0);
    web.setBehaviour(FakeWebServer::Behaviour::Slow);
    web.setFile("/a.dat", binaryBody());
    EXPECT_TRUE(http::HttpGetFile("a.dat", local("a.dat"), "127.0.0.1", "/", port));
    EXPECT_EQ(TestFiles::read(local("a.dat")), binaryBody());
}

TEST_F(HttpTransfer, ErrorStatusLeavesNoFile)
{
    EXPECT_FALSE(http::HttpGetFile("missing.dat", local("m.dat"), "127.0.0.1", "/", port));
    EXPECT_FALSE(QFile::exists(local("m.dat")));
}

TEST_F(HttpTransfer, TextLosesTheHeaderAtItsFirstEmptyLine)
{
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
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    web.setReachabilityPage("/porttest.asp");
    QByteArray text;
    const QString query =
        QStringLiteral("porttest.asp?Ip=127.0.0.1&Port=%1&Rnd=7").arg(listener.serverPort());
    EXPECT_TRUE(http::HttpGetText(query, text, "127.0.0.1", "/", port));
    EXPECT_EQ(text, "2");
    EXPECT_TRUE(listener.hasPendingConnections() || listener.waitForNewConnection(1000));
}

TEST_F(HttpTransfer, RecordAddressOnlyWhenAsked)
{
    web.setFile("/a", "x");
    serverGlobals().OwnAddress = "9.9.9.9";
    EXPECT_TRUE(http::HttpGetFile("a", local("a"), "127.0.0.1", "/", port, false));
    EXPECT_EQ(serverGlobals().OwnAddress, "9.9.9.9");
    EXPECT_TRUE(http::HttpGetFile("a", local("a"), "127.0.0.1", "/", port, true));
    EXPECT_EQ(serverGlobals().OwnAddress, "127.0.0.1");
}

TEST_F(HttpTransfer, RefusedConnection)
{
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
        {"", port, "The specified host is unknown 11001 11001"},
        {"127.0.0.1", "no-such-service-name", "The specified service name is invalid"},
        {"127.0.0.1", "70000", "The specified service name is invalid"},
    };
    for (const Case& c : cases) {
        ClearStatusPanelTexts();
        EXPECT_FALSE(http::HttpGetFile("a", local("a"), c.host, "/", c.port))
            << c.host.toStdString();
        EXPECT_EQ(StatusPanelText(1), c.status) << c.host.toStdString();
    }
    EXPECT_TRUE(web.requests().isEmpty());
}

TEST_F(HttpTransfer, LineBreakInThePathNeverReachesTheServer)
{
    web.setFile("/a", "x");
    EXPECT_FALSE(http::HttpGetFile("a\r\nHost: elsewhere", local("a"), "127.0.0.1", "/", port));
    QByteArray text;
    EXPECT_FALSE(http::HttpGetText("a\nb", text, "127.0.0.1", "/", port));
    EXPECT_TRUE(web.requests().isEmpty());
}

TEST_F(HttpTransfer, CancelDuringTheTransfer)
{
    web.setFile("/big", binaryBody());
    web.setBehaviour(FakeWebServer::Behaviour::Slow);
    web.setSlowPace(100, 30);
    web.setPieceSentHook([](int piece) {
        if (piece == 2)
            serverGlobals().HttpCancelled = true;
    });
    ClearStatusPanelTexts();
    EXPECT_FALSE(http::HttpGetFile("big", local("big"), "127.0.0.1", "/", port));
    EXPECT_FALSE(QFile::exists(local("big")));
    EXPECT_TRUE(StatusPanelText(1).isEmpty());
}

TEST_F(HttpTransfer, GivesWayToTheServerLink)
{
    web.setFile("/a", "body");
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
    QTimer::singleShot(50, [] { serverGlobals().ServerState = 8; });
    QDeadlineTimer wait(10000);
    EXPECT_FALSE(http::HttpGetFile("a", local("a"), "127.0.0.1", "/", port));
    EXPECT_FALSE(wait.hasExpired());
    EXPECT_FALSE(QFile::exists(local("a")));
    EXPECT_TRUE(StatusPanelText(1).isEmpty());
}

TEST_F(HttpTransfer, BrokenConnectionIsAReadError)
{
    web.setProxyMode(true); // a header that announces the length
    web.setFile("/big", binaryBody());
    web.setBehaviour(FakeWebServer::Behaviour::CutOff);
    EXPECT_FALSE(http::HttpGetFile("big", local("big"), "127.0.0.1", "/", port));
    EXPECT_FALSE(QFile::exists(local("big")));
    EXPECT_EQ(StatusPanelText(1), "Error 10054 reading from server. Exiting...");
}

TEST_F(HttpTransfer, SilentServerIsAReadErrorAfterTheReadTimeOut)
{
    http::httpState().readTimeoutMs = 200;
    web.setBehaviour(FakeWebServer::Behaviour::Silent);
    EXPECT_FALSE(http::HttpGetFile("a", local("a"), "127.0.0.1", "/", port));
    EXPECT_FALSE(QFile::exists(local("a")));
    EXPECT_EQ(StatusPanelText(1), "Error 10060 reading from server. Exiting...");
}
