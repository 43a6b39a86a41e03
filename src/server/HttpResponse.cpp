#include "server/HttpResponse.h"

#include "server/HttpRequest.h"

#include <QList>

namespace http {

namespace {
const QByteArray kStatusPrefix("HTTP/");
const QByteArray kEndOfHeader("\r\n\r\n");
} // namespace

QByteArray ResponseHead::feed(const QByteArray& chunk)
{
    if (m_state == State::Body)
        return chunk;
    m_held += chunk;
    if (m_state == State::Sniffing) {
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
    const qsizetype lineEnd = m_held.indexOf("\r\n");
    if (lineEnd >= 0)
        m_status = HttpStatusCode(m_held.left(lineEnd));
    const qsizetype end = m_held.indexOf(kEndOfHeader);
    if (end < 0)
        return {};
    m_state = State::Body;
    for (const QByteArray& line : m_held.left(end).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 &&
            line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 length = line.mid(colon + 1).trimmed().toLongLong(&ok);
            if (ok && length >= 0)
                m_contentLength = length;
        }
    }
    QByteArray body = m_held.mid(end + kEndOfHeader.size());
    m_held.clear();
    return body;
}

QByteArray ResponseHead::finish()
{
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
    const qsizetype end = response.indexOf(kEndOfHeader);
    return end < 0 ? response : response.mid(end + kEndOfHeader.size());
}

} // namespace http
