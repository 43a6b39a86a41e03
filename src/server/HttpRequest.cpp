/*
 * Composes the GET requests of the HTTP client and holds two small helpers for its text: a check
 * for characters that must not enter a request, and a reader for the status number of an answer.
 * BuildRequest inserts its arguments unchanged, so the caller has to check host and path first.
 */
#include "server/HttpRequest.h"

#include "server/WebLiterals.h"

namespace http {

namespace {
const QByteArray kCrLf("\r\n");
} // namespace

QByteArray BuildRequest(RequestForm form, const QByteArray& host, const QByteArray& connectHost,
                        const QByteArray& path)
{
    const QByteArray absolute = WebLiterals::scheme() + host + path;
    const QByteArray from = "From: " + WebLiterals::mailbox() + kCrLf;
    const QByteArray agent = "User-Agent: Mozilla/4.5" + kCrLf;
    const QByteArray accept = "Accept: text/*" + kCrLf;
    switch (form) {
    case RequestForm::FileDirect:
        return "GET " + absolute + kCrLf + "Host: " + host + kCrLf;
    case RequestForm::FileProxy:
        return "GET " + absolute + kCrLf + "Host: " + host + kCrLf + from + agent;
    case RequestForm::FileRetry:
        return "GET " + path + kCrLf + "Host: " + connectHost + kCrLf;
    case RequestForm::TextDirect:
        return "GET " + path + " HTTP/1.0" + kCrLf + "Host: " + host + kCrLf + accept + kCrLf;
    case RequestForm::TextProxy:
        return "GET " + absolute + " HTTP/1.0" + kCrLf + "Host: " + connectHost + kCrLf + accept +
               from + agent + kCrLf;
    // The retry forms send the bare path and name the connected host, which is the proxy when one
    // is used.
    case RequestForm::TextRetry:
        return "GET " + path + " HTTP/1.0" + kCrLf + "Host: " + connectHost + kCrLf + accept +
               kCrLf;
    }
    return {};
}

bool IsSafeRequestText(const QByteArray& text)
{
    // Blanks and empty text pass; Transfer::resolve tests host names for those itself.
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

int HttpStatusCode(const QByteArray& chunk)
{
    const qsizetype blank = chunk.indexOf(' ');
    if (blank < 0)
        return 0;
    // "HTTP/1.0 407 Denied" gives 407. The digit check below also refuses a sign, which toInt
    // would accept.
    const QByteArray digits = chunk.mid(blank + 1, 3);
    if (digits.size() != 3)
        return 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return 0;
    }
    return digits.toInt();
}

} // namespace http
