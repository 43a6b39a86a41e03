#pragma once

// The request texts of the HTTP client, byte for byte. Some web servers the client meets
// answer a request without protocol version with the bare body, so the file requests carry
// none; the text requests are HTTP/1.0.

#include <QByteArray>

namespace http {

enum class RequestForm
{
    FileDirect,
    FileProxy,
    FileRetry, // second attempt after a 407 answer
    TextDirect,
    TextProxy,
    TextRetry,
};

// `host` is the trimmed web server name, `connectHost` the host the socket connects to
// (the proxy when one is used), `path` the trimmed folder and file name.
QByteArray BuildRequest(RequestForm form, const QByteArray& host, const QByteArray& connectHost,
                        const QByteArray& path);

// Refuses what could end a request line early or smuggle a header: CR, LF and NUL.
bool IsSafeRequestText(const QByteArray& text);

// The status number of a response: the three characters after the first blank of
// `chunk`, when they form a number; else 0.
int HttpStatusCode(const QByteArray& chunk);

} // namespace http
