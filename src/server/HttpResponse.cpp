/*
 * Separates the header of a web server's answer from its body while the bytes arrive in chunks of
 * any size. feed holds bytes back until it can tell whether a status line opens the answer, then
 * until the header is complete, and from there on passes chunks straight through. finish settles
 * what is still held when the connection closes. A refused header stays refused, and later chunks
 * yield nothing.
 */
#include "server/HttpResponse.h"

#include "server/HttpRequest.h"

#include <QList>

namespace http {

namespace {

const QByteArray kStatusPrefix("HTTP/");
const QByteArray kLineEnd("\r\n");
const QByteArray kEndOfHeader("\r\n\r\n");
// More digits than any length the client would take.
constexpr qsizetype kMostLengthDigits = 15;

// A Content-Length value: decimal digits only.
qint64 lengthValue(const QByteArray& text)
{
    // -1 marks an unreadable length. The digit limit also keeps toLongLong from overflowing.
    if (text.isEmpty() || text.size() > kMostLengthDigits)
        return -1;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
    }
    return text.toLongLong();
}

} // namespace

QByteArray ResponseHead::refuse(Fault fault)
{
    m_fault = fault;
    m_state = State::Refused;
    m_held.clear();
    return {};
}

void ResponseHead::readFields(const QByteArray& header)
{
    const QList<QByteArray> lines = header.split('\n');
    // The first line is the status line.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Splitting at the line feed leaves a carriage return at the end, which trimmed() takes
        // off the value.
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            const qint64 length = lengthValue(value);
            // A repeated length is accepted when it agrees with the first; two different ones
            // leave the end of the body undecided.
            if (length < 0 || (m_contentLength >= 0 && length != m_contentLength)) {
                refuse(Fault::Framing);
                return;
            }
            m_contentLength = length;
        } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0 &&
                   value.compare("identity", Qt::CaseInsensitive) != 0) {
            // The requests are HTTP/1.0: chunks or any other coding are not read.
            refuse(Fault::Framing);
            return;
        }
    }
}

QByteArray ResponseHead::feed(const QByteArray& chunk)
{
    switch (m_state) {
    case State::Body:
        return chunk;
    case State::Refused:
        return {};
    case State::Sniffing:
    case State::Header:
        break;
    }
    m_held += chunk;
    if (m_state == State::Sniffing) {
        // Only the bytes present are compared: "HT" still fits and waits for more, while "<h"
        // makes everything held so far body.
        const qsizetype known = qMin(m_held.size(), kStatusPrefix.size());
        if (m_held.left(known) != kStatusPrefix.left(known)) {
            m_state = State::Body;
            return std::exchange(m_held, {});
        }
        if (known < kStatusPrefix.size())
            return {};
        m_state = State::Header;
        m_hasStatusLine = true;
    }
    // Each search starts where the last one ended (less what could be the start of the
    // mark), so every byte is looked at a bounded number of times.
    if (!m_statusLineRead) {
        const qsizetype from = qMax<qsizetype>(0, m_lineScanned - (kLineEnd.size() - 1));
        const qsizetype lineEnd = m_held.indexOf(kLineEnd, from);
        m_lineScanned = m_held.size();
        if (lineEnd >= 0) {
            m_status = HttpStatusCode(m_held.left(lineEnd));
            m_statusLineRead = true;
        }
    }
    // With 100 bytes searched, the next search starts at 97, so a mark split between two chunks is
    // still found.
    const qsizetype from = qMax<qsizetype>(0, m_headerScanned - (kEndOfHeader.size() - 1));
    const qsizetype end = m_held.indexOf(kEndOfHeader, from);
    m_headerScanned = m_held.size();
    if (end < 0) {
        if (m_held.size() >= kMaxHeaderBytes)
            return refuse(Fault::HeaderTooLong);
        return {};
    }
    const qsizetype headerSize = end + kEndOfHeader.size();
    // The end mark can arrive in the same chunk that crosses the limit, so the header's own size
    // is checked too.
    if (headerSize > kMaxHeaderBytes)
        return refuse(Fault::HeaderTooLong);
    // Set before readFields, because refuse() may change the state to Refused and that must stand.
    m_state = State::Body;
    readFields(m_held.left(end));
    if (m_fault != Fault::None)
        return {};
    QByteArray body = m_held.mid(headerSize);
    m_held.clear();
    return body;
}

QByteArray ResponseHead::finish()
{
    // An answer shorter than the prefix, such as "HT", never left sniffing and is all body.
    if (m_state == State::Sniffing) {
        m_state = State::Body;
        return std::exchange(m_held, {});
    }
    if (m_state == State::Header && !m_held.contains("\r\n")) {
        // The response ended inside its status line: no body.
        m_status = HttpStatusCode(m_held);
    }
    return {};
}

QByteArray StripResponseHeader(const QByteArray& response)
{
    // Without an empty line the response comes back unchanged.
    const qsizetype end = response.indexOf(kEndOfHeader);
    return end < 0 ? response : response.mid(end + kEndOfHeader.size());
}

} // namespace http
