// The HTTP client through the proxy of the settings, against the fake web server as proxy.

#include "foundation/Literals.h"
#include "foundation/SettingStore.h"
#include "foundation/TextUtils.h"
#include "ScopedSettingsFolder.h"
#include "server/Http.h"
#include "server/ServerGlobals.h"
#include "support/FakeWebServer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Writes to the same store the client reads. Application and section have to be chosen before the
// value is set, and the key is unscrambled on the way.
void storeSetting(const char* key, const QString& value)
{
    SettingStore store;
    store.setAppName(TextUtils::PlainText(Literals::SettingsAppName));
    store.setSection(TextUtils::PlainText(Literals::SettingsSection));
    store.setNamedSetting(TextUtils::PlainText(key), value);
}

class HttpProxy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetServerGlobals();
        // The limits are global and one test lowers them, so each test starts again from the
        // defaults.
        http::httpState().fileLimits = http::kFileLimits;
        ASSERT_TRUE(proxy.start());
        proxy.setProxyMode(true);
        // The body has an empty line of its own, which shows whether the header is cut at the
        // first empty line only.
        proxy.setFile("/cats/a.dat", "the body\r\n\r\nline 3");
        storeSetting(Literals::SettingUseProxy, "1");
        // The blanks around the address are deliberate: the client has to cope with them to
        // connect at all.
        storeSetting(Literals::SettingProxyHost, " 127.0.0.1 ");
        // Stored after start(), when the port the proxy listens on is known.
        storeSetting(Literals::SettingProxyPort, QString::number(proxy.port()));
    }
    void TearDown() override { storeSetting(Literals::SettingUseProxy, "0"); }

    QString local(const QString& name) const { return dir.filePath(name); }

    // In place before SetUp runs, so the settings stored there go into this folder.
    ScopedSettingsFolder settings;
    QTemporaryDir dir;
    FakeWebServer proxy;
};

} // namespace

TEST_F(HttpProxy, FileThroughTheProxyLosesTheHeader)
{
    // The web server's own name is never looked up: the proxy does that.
    EXPECT_TRUE(http::HttpGetFile("a.dat", local("a"), "www.site.test", "/cats/", "81"));
    EXPECT_EQ(TestFiles::read(local("a")), "the body\r\n\r\nline 3");
    ASSERT_EQ(proxy.requests().size(), 1);
    // Through a proxy the request line carries the full address of the site. A file request names
    // no HTTP version, and the port 81 passed above does not appear in it.
    EXPECT_EQ(proxy.requests()[0], "GET http://www.site.test/cats/a.dat\r\nHost: www.site.test\r\n"
                                   "From: guest@bazvin.example\r\nUser-Agent: Mozilla/4.5\r\n");
}

TEST_F(HttpProxy, AFetchedFileReplacesALinkNeverItsTarget)
{
    QTemporaryDir outside;
    const QString target = outside.filePath("precious.txt");
    TestFiles::write(target, "the user's own file");
    // The destination is now a link to the user's file. Writing through it would change that file,
    // so the link itself has to give way to the new one.
    ASSERT_TRUE(QFile::link(target, local("a")));
    EXPECT_TRUE(http::HttpGetFile("a.dat", local("a"), "www.site.test", "/cats/", "81"));
    EXPECT_EQ(TestFiles::read(target), "the user's own file");
    EXPECT_EQ(TestFiles::read(local("a")), "the body\r\n\r\nline 3");
}

TEST_F(HttpProxy, OneRetryAfter407InTheShortForm)
{
    // The proxy refuses one request with this body and then serves the file.
    proxy.setProxyMode(true, 1, "log in first");
    EXPECT_TRUE(http::HttpGetFile("a.dat", local("a"), "www.site.test", "/cats/", ""));
    EXPECT_EQ(TestFiles::read(local("a")), "the body\r\n\r\nline 3");
    ASSERT_EQ(proxy.requests().size(), 2);
    // The retry asks for the bare path, names the proxy's address as Host and leaves out the From
    // and User-Agent lines.
    EXPECT_EQ(proxy.requests()[1], "GET /cats/a.dat\r\nHost: 127.0.0.1\r\n");
}

TEST_F(HttpProxy, RefusalBodyIsBoundedToo)
{
    // The body of an answer that is asked for again is not kept, yet it counts.
    http::httpState().fileLimits.bodyBytes = 100;
    // One byte more than the limit of 100 set above.
    proxy.setProxyMode(true, 1, QByteArray(101, 'x'));
    EXPECT_FALSE(http::HttpGetFile("a.dat", local("a"), "www.site.test", "/cats/", ""));
    EXPECT_FALSE(QFile::exists(local("a")));
    // The fetch ends with the oversized refusal; the retry that would normally follow is not sent.
    EXPECT_EQ(proxy.requests().size(), 1);
}

TEST_F(HttpProxy, SecondRefusalEndsTheRetries)
{
    // More refusals are on offer than the client will use up: it gives up after the second
    // request.
    proxy.setProxyMode(true, 5, "still no");
    QByteArray text;
    // A text fetch reports success even so and hands over the body of the last refusal, unlike the
    // file fetch below.
    EXPECT_TRUE(http::HttpGetText("a.dat", text, "www.site.test", "/cats/", "80"));
    EXPECT_EQ(text, "still no");
    ASSERT_EQ(proxy.requests().size(), 2);
    // Text requests differ from file requests: they name HTTP/1.0, send an Accept line, and give
    // the proxy's address as Host even the first time.
    EXPECT_EQ(proxy.requests()[0],
              "GET http://www.site.test/cats/a.dat HTTP/1.0\r\nHost: 127.0.0.1\r\n"
              "Accept: text/*\r\nFrom: guest@bazvin.example\r\nUser-Agent: Mozilla/4.5\r\n\r\n");
    EXPECT_EQ(proxy.requests()[1],
              "GET /cats/a.dat HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: text/*\r\n\r\n");

    // A file never holds a refusal page.
    proxy.clearRequests();
    // Two refusals cover both the request and its retry, so the file is never served.
    proxy.setProxyMode(true, 2, "still no");
    EXPECT_FALSE(http::HttpGetFile("a.dat", local("a"), "www.site.test", "/cats/", ""));
    EXPECT_FALSE(QFile::exists(local("a")));
    EXPECT_EQ(proxy.requests().size(), 2);
}

TEST_F(HttpProxy, TextBodyKeepsItsOwnEmptyLines)
{
    QByteArray text;
    EXPECT_TRUE(http::HttpGetText("a.dat", text, "www.site.test", "/cats/", "80"));
    // Only the first empty line, the one that ends the header, is taken as a separator.
    EXPECT_EQ(text, "the body\r\n\r\nline 3");
}

TEST_F(HttpProxy, LineBreakInTheWebHostNeverReachesTheProxy)
{
    // Only the proxy is connected to, but the web server's name is part of the request.
    EXPECT_FALSE(
        http::HttpGetFile("a.dat", local("a"), "www.site.test\r\nX-Forged: 1", "/cats/", ""));
    QByteArray text;
    // A lone line feed is refused just like the full line break above, and by the text fetch as
    // well as the file fetch.
    EXPECT_FALSE(http::HttpGetText("a.dat", text, "www.site.test\nX-Forged: 1", "/cats/", ""));
    // The check comes before anything is sent, so the proxy has not even seen a partial request.
    EXPECT_TRUE(proxy.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(local("a")));
}
