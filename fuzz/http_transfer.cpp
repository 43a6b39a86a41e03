// The HTTP client's whole transfer over loopback: a small server in this process answers each
// connection with the next answer of the input and closes (or resets) it. The first byte picks
// a file or a text and how the last connection ends; then come up to two answers, the first
// a chunk whose length is scaled by the second byte, the second the rest (a 407 asks for it).
// A failed file fetch leaves no file; a whole one holds the body and no more than announced.

#include "FuzzSupport.h"
#include "server/Http.h"
#include "server/HttpRequest.h"
#include "server/ServerGlobals.h"

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <QDir>
#include <QFile>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

class LoopbackServer
{
public:
    LoopbackServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_listener, 8) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            fuzz::fail("a loopback listener", __FILE__, __LINE__);
        m_port = ntohs(address.sin_port);
        std::thread([this] { serve(); }).detach();
    }

    quint16 port() const { return m_port; }

    void script(const QList<QByteArray>& answers, bool resetLast)
    {
        std::lock_guard lock(m_mutex);
        m_answers = answers;
        m_resetLast = resetLast;
    }

private:
    void serve()
    {
        for (;;) {
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            timeval wait{2, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            // The request first: the client writes it whole, and a file's request ends with
            // its Host line (no empty line).
            QByteArray request;
            char buffer[1024];
            while (!(request.contains("\r\nHost: ") && request.endsWith("\r\n")) &&
                   request.size() < 65536) {
                const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, got);
            }
            QByteArray answer;
            bool reset = false;
            {
                std::lock_guard lock(m_mutex);
                if (!m_answers.isEmpty())
                    answer = m_answers.takeFirst();
                reset = m_resetLast && m_answers.isEmpty();
            }
            for (qsizetype sent = 0; sent < answer.size();) {
                const ssize_t put = ::send(connection, answer.constData() + sent,
                                           size_t(answer.size() - sent), MSG_NOSIGNAL);
                if (put <= 0)
                    break;
                sent += put;
            }
            if (reset) {
                linger hard{1, 0};
                ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            } else {
                ::shutdown(connection, SHUT_WR);
                // Until the client has read everything and closed its end.
                while (::recv(connection, buffer, sizeof buffer, 0) > 0) {
                }
            }
            ::close(connection);
        }
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::mutex m_mutex;
    QList<QByteArray> m_answers;
    bool m_resetLast = false;
};

LoopbackServer& server()
{
    static LoopbackServer* s = new LoopbackServer;
    return *s;
}

// What the answer's header announces as the body's length; -1 for nothing readable.
qint64 announcedLength(const QByteArray& answer)
{
    const qsizetype end = answer.indexOf("\r\n\r\n");
    if (!answer.startsWith("HTTP/") || end < 0)
        return -1;
    qint64 length = -1;
    for (const QByteArray& line : answer.left(end).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 &&
            line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    return length;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::beginRun();
    resetServerGlobals();
    http::HttpState& state = http::httpState();
    state.connectTimeoutMs = 2000;
    state.readTimeoutMs = 2000;

    fuzz::Input input(data, size);
    const uint8_t mode = input.byte();
    const QByteArray first = input.chunk(input.byte() % 5);
    const QByteArray second = input.rest();
    server().script({first, second}, mode & 2);
    const QString port = QString::number(server().port());

    if (mode & 1) {
        QByteArray text;
        const bool ok = http::HttpGetText(QStringLiteral("config.txt"), text,
                                          QStringLiteral("127.0.0.1"), QStringLiteral("/"), port);
        if (ok)
            FUZZ_CHECK(text.size() <= first.size() + second.size());
    } else {
        const QString work = fuzz::scratchFolder() + QStringLiteral("/work");
        const QString root = work + QStringLiteral("/fetched");
        fuzz::emptyFolder(work);
        QDir().mkpath(root);
        const QString path = root + QStringLiteral("/file.dat");
        const bool ok = http::HttpGetFile(QStringLiteral("file.dat"), path,
                                          QStringLiteral("127.0.0.1"), QStringLiteral("/"), port);
        FUZZ_CHECK(ok == QFile::exists(path));
        if (ok) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QByteArray body = file.readAll();
            // The body of the answer that counted (the second after a 407): what follows its
            // header, cut at the length the header announced; a bare answer is all body.
            const qsizetype lineEnd = first.indexOf("\r\n");
            const bool retried =
                first.startsWith("HTTP/") &&
                http::HttpStatusCode(lineEnd < 0 ? first : first.left(lineEnd)) == 407;
            const QByteArray& answer = retried ? second : first;
            const qsizetype headerEnd = answer.indexOf("\r\n\r\n");
            if (!answer.startsWith("HTTP/")) {
                FUZZ_CHECK(body == answer);
            } else {
                FUZZ_CHECK(headerEnd >= 0);
                const QByteArray after = answer.mid(headerEnd + 4);
                const qint64 announced = announcedLength(answer);
                FUZZ_CHECK(body == (announced < 0 ? after : after.left(announced)));
            }
        }
        FUZZ_CHECK(fuzz::onlyInside(root));
    }
    return 0;
}
