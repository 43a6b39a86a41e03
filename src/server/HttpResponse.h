#pragma once

// Splits an HTTP response, as its chunks arrive, into the status line and header (when it
// starts with one) and the body. A response without "HTTP/" at its start is a bare body.
// The header may span any number of chunks; it is searched for its end once, as it grows,
// and is bounded: a longer one is refused. A header whose framing the client cannot read
// (a transfer coding, a length that is no plain number) is refused too, so framing bytes
// never pass for the body.

#include <QByteArray>

namespace http {

// The longest header the client takes, status line and empty line included.
constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

class ResponseHead
{
public:
    enum class Fault
    {
        None,
        HeaderTooLong,
        Framing, // a transfer coding or an unreadable Content-Length
    };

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
    // Why the response cannot be used; once set, nothing more is taken as body.
    Fault fault() const { return m_fault; }

private:
    enum class State
    {
        Sniffing,
        Header,
        Body,
        Refused,
    };
    void readFields(const QByteArray& header);
    QByteArray refuse(Fault fault);

    State m_state = State::Sniffing;
    QByteArray m_held;
    // How much of m_held has been searched for the status line's end and the header's end.
    qsizetype m_lineScanned = 0;
    qsizetype m_headerScanned = 0;
    bool m_statusLineRead = false;
    bool m_hasStatusLine = false;
    int m_status = 0;
    qint64 m_contentLength = -1;
    Fault m_fault = Fault::None;
};

// What follows the first empty line (CR LF CR LF) of `response`; the whole text when it has
// none.
QByteArray StripResponseHeader(const QByteArray& response);

} // namespace http
