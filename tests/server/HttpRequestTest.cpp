/*
 * Checks the text side of the HTTP client with no socket involved: the bytes of each request form,
 * the status code found in an answer's first chunk, the refusal of request texts with line breaks
 * or NUL, and the parsing of an answer that arrives in pieces. The answer tests mostly go through
 * split(), which feeds a new ResponseHead piece by piece, then calls finish(), and returns the
 * collected body with the head's final state. Running the same answer with several piece sizes
 * shows that the result does not depend on where the network cuts it.
 */
#include "server/HttpRequest.h"

#include "server/HttpResponse.h"

#include <gtest/gtest.h>

using http::RequestForm;

TEST(HttpRequest, EveryFormByteForByte)
{
    struct Case
    {
        RequestForm form;
        const char* expected;
    };
    // The File forms carry no HTTP version and no closing empty line, while the Text forms have
    // both. Host does not follow one pattern either: FileProxy names the site there, but TextProxy
    // names the proxy.
    const Case cases[] = {
        {RequestForm::FileDirect, "GET http://www.site.test/cats/a.dat\r\nHost: www.site.test\r\n"},
        {RequestForm::FileProxy, "GET http://www.site.test/cats/a.dat\r\nHost: www.site.test\r\n"
                                 "From: guest@bazvin.example\r\nUser-Agent: Mozilla/4.5\r\n"},
        {RequestForm::FileRetry, "GET /cats/a.dat\r\nHost: proxy.lan\r\n"},
        {RequestForm::TextDirect, "GET /cats/a.dat HTTP/1.0\r\nHost: www.site.test\r\n"
                                  "Accept: text/*\r\n\r\n"},
        {RequestForm::TextProxy, "GET http://www.site.test/cats/a.dat HTTP/1.0\r\n"
                                 "Host: proxy.lan\r\nAccept: text/*\r\n"
                                 "From: guest@bazvin.example\r\nUser-Agent: Mozilla/4.5\r\n\r\n"},
        {RequestForm::TextRetry, "GET /cats/a.dat HTTP/1.0\r\nHost: proxy.lan\r\n"
                                 "Accept: text/*\r\n\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(http::BuildRequest(c.form, "www.site.test", "proxy.lan", "/cats/a.dat"),
                  QByteArray(c.expected))
            << int(c.form);
    }
}

TEST(HttpRequest, StatusCodeFromTheFirstChunk)
{
    // A code counts only when it is complete and follows the first blank: "HTTP/1.0 20" is one
    // digit short, and in the last row 404 comes after the second blank.
    const std::pair<const char*, int> cases[] = {
        {"HTTP/1.0 407 Proxy Authentication Required\r\n", 407},
        {"HTTP/1.1 200 OK", 200},
        {"HTTP/1.0 20", 0},
        {"HTTP/1.0 abc", 0},
        {"no-blank-here", 0},
        {"", 0},
        {"body text 404 here", 0},
    };
    for (const auto& [chunk, code] : cases)
        EXPECT_EQ(http::HttpStatusCode(chunk), code) << chunk;
}

TEST(HttpRequest, TextThatCouldForgeARequestIsRefused)
{
    EXPECT_TRUE(http::IsSafeRequestText("/cats/a.dat?Ip=1.2.3.4&Port=12000"));
    EXPECT_FALSE(http::IsSafeRequestText("/a\r\nHost: elsewhere"));
    EXPECT_FALSE(http::IsSafeRequestText("/a\nb"));
    // The explicit length keeps the NUL and the b. Built from the literal alone, the array would
    // end at "/a" and the NUL would never be tested.
    EXPECT_FALSE(http::IsSafeRequestText(QByteArray("/a\0b", 4)));
}

namespace {

// Feeds `response` to a ResponseHead in pieces of `piece` bytes.
std::pair<QByteArray, http::ResponseHead> split(const QByteArray& response, int piece)
{
    http::ResponseHead head;
    QByteArray body;
    // The last piece may be shorter than the others, as mid() stops at the end. An empty response
    // skips the loop, so only finish() runs.
    for (qsizetype at = 0; at < response.size(); at += piece)
        body += head.feed(response.mid(at, piece));
    // feed() has to hold back bytes that may still begin a status line, such as "HT". Only the end
    // of the answer shows that they were body, and finish() hands them over.
    body += head.finish();
    return {body, head};
}

} // namespace

TEST(HttpResponse, HeaderDroppedWhateverTheChunking)
{
    // The padding makes this header 654 bytes long, so it spans three pieces even at 256 bytes,
    // while 4096 delivers header and body in one call.
    const QByteArray header =
        "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nX-Long: " + QByteArray(600, 'x') +
        "\r\n\r\n";
    for (int piece : {1, 2, 5, 7, 256, 4096}) {
        const auto [body, head] = split(header + "line1\r\n\r\nline2", piece);
        EXPECT_EQ(body, "line1\r\n\r\nline2") << piece;
        EXPECT_TRUE(head.hasStatusLine());
        EXPECT_TRUE(head.headerDone());
        EXPECT_EQ(head.statusCode(), 200);
    }
}

TEST(HttpResponse, BareBodiesPassWhole)
{
    // "HT" ends while it could still become a status line, and "HTTX" departs from it only at the
    // fourth byte; in both cases the bytes held so far must come out again.
    for (const QByteArray& bare : {QByteArray("HT"), QByteArray("HTTX/1.0 200"),
                                   QByteArray("[CLIENT]\r\nip=1.2.3.4"), QByteArray()}) {
        for (int piece : {1, 3, 256}) {
            const auto [body, head] = split(bare, piece);
            EXPECT_EQ(body, bare) << bare.constData() << piece;
            EXPECT_FALSE(head.hasStatusLine());
            EXPECT_EQ(head.statusCode(), 0);
        }
    }
}

TEST(HttpResponse, AnswerEndingInsideItsHeaderHasNoBody)
{
    // The status line is complete but the empty line never comes, so finish() must not pass the
    // held header text off as a body.
    const auto [body, head] = split("HTTP/1.0 407 Proxy Authentication Required\r\nX: 1", 4);
    EXPECT_TRUE(body.isEmpty());
    EXPECT_FALSE(head.headerDone());
    EXPECT_EQ(head.statusCode(), 407);
}

TEST(HttpResponse, HeaderIsBounded)
{
    const QByteArray start = "HTTP/1.0 200 OK\r\nX-Pad: ";
    // The closing "\r\n\r\n" counts towards the limit, hence the 4: the header is exactly
    // http::kMaxHeaderBytes long.
    const QByteArray fits = start + QByteArray(http::kMaxHeaderBytes - start.size() - 4, 'x');
    for (int piece : {1, 256}) {
        const auto [body, head] = split(fits + "\r\n\r\nbody", piece);
        EXPECT_EQ(head.fault(), http::ResponseHead::Fault::None) << piece;
        EXPECT_EQ(body, "body") << piece;
    }
    // One byte more, or a header that never ends: the answer is refused, and what was
    // held of it is let go.
    for (const QByteArray& tooLong :
         {start + QByteArray(http::kMaxHeaderBytes - start.size() - 3, 'x') + "\r\n\r\nbody",
          start + QByteArray(3 * http::kMaxHeaderBytes, 'x')}) {
        const auto [body, head] = split(tooLong, 256);
        EXPECT_EQ(head.fault(), http::ResponseHead::Fault::HeaderTooLong);
        EXPECT_TRUE(body.isEmpty());
    }
}

TEST(HttpResponse, FramingItCannotReadIsAFault)
{
    // A length of -1 means that none was announced. Repeated lengths are accepted if they agree.
    // The three bytes "abc" match none of the announced lengths, yet no fault is expected:
    // comparing the two is left to the transfer.
    const std::pair<QByteArray, qint64> readable[] = {
        {"Content-Length: 12", 12},
        {"content-length:   7  ", 7},
        {"Content-Length: 0", 0},
        {"Content-Length: 5\r\nContent-Length: 5", 5},
        {"Transfer-Encoding: identity", -1},
        {"X-Other: chunked", -1},
    };
    for (const auto& [field, length] : readable) {
        const auto [body, head] = split("HTTP/1.0 200 OK\r\n" + field + "\r\n\r\nabc", 5);
        EXPECT_EQ(head.fault(), http::ResponseHead::Fault::None) << field.constData();
        EXPECT_EQ(head.contentLength(), length) << field.constData();
    }
    // Besides plain nonsense this covers signs, an empty value, a number too large for qint64 and
    // two lengths that contradict each other.
    const QByteArray unreadable[] = {
        "Transfer-Encoding: chunked",
        "transfer-encoding: gzip, chunked",
        "Content-Length: abc",
        "Content-Length: -5",
        "Content-Length: +5",
        "Content-Length: ",
        "Content-Length: 5 6",
        "Content-Length: 99999999999999999999999",
        "Content-Length: 5\r\nContent-Length: 6",
    };
    for (const QByteArray& field : unreadable) {
        // The body is in chunked form, so passing it through would mix chunk sizes into the data.
        const auto [body, head] =
            split("HTTP/1.0 200 OK\r\n" + field + "\r\n\r\n3\r\nabc\r\n0\r\n", 7);
        EXPECT_EQ(head.fault(), http::ResponseHead::Fault::Framing) << field.constData();
        EXPECT_TRUE(body.isEmpty()) << field.constData();
    }
}

TEST(HttpResponse, StripAtTheFirstEmptyLineOnly)
{
    // No status line is needed here, as the "H" row shows, and a text without an empty line comes
    // back unchanged.
    EXPECT_EQ(http::StripResponseHeader("HTTP/1.0 200 OK\r\nA: b\r\n\r\n2"), "2");
    EXPECT_EQ(http::StripResponseHeader("H\r\n\r\nbody\r\n\r\nmore"), "body\r\n\r\nmore");
    EXPECT_EQ(http::StripResponseHeader("no empty line"), "no empty line");
}
