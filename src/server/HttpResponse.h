#pragma once

// Splits an HTTP response, as its chunks arrive, into the status line and header (when it
// starts with one) and the body. A response without "HTTP/" at its start is a bare body.
// The header may span any number of chunks.

#include <QByteArray>

namespace http {

class ResponseHead
{
public:
    // Takes the next chunk; returns the bytes of it that are now known to be body.
    QByteArray feed(const QByteArray& chunk);
    // The response has ended: returns what was held back as body (a short bare body).
    QByteArray finish();

    // The response starts with a status line.
    bool hasStatusLine() const { return m_hasStatusLine; }
    // The header has been read whole, or the response has none.
    bool headerDone() const { return m_state == State::Body; }
    // The status code of the status line once known; 0 for a bare body.
    int statusCode() const { return m_status; }
    // The length the header announces for the body; -1 when it announces none.
    qint64 contentLength() const { return m_contentLength; }

private:
    enum class State
    {
        Sniffing,
        Header,
        Body,
    };
    State m_state = State::Sniffing;
    QByteArray m_held;
    bool m_hasStatusLine = false;
    int m_status = 0;
    qint64 m_contentLength = -1;
};

// What follows the first empty line (CR LF CR LF) of `response`; the whole text when it has
// none.
QByteArray StripResponseHeader(const QByteArray& response);

} // namespace http
