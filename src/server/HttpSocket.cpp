/*
 * Runs one IPv4 TCP connection on a non-blocking descriptor while Qt events keep flowing.
 * connectTo opens the descriptor and its two notifiers; writeAll and read then use it, and
 * connecting and sending fall back on wait when the system would block. A wait spins a nested
 * event loop, so other code, abort included, can run inside it. An m_fd below zero marks the
 * connection as gone. Failures come back as errno values, which ReportedErrorNumber translates.
 */
#include "server/HttpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <sys/socket.h>
#include <unistd.h>

namespace http {

namespace {

// Conditions of a wait are checked at least this often.
constexpr int kPollMs = 10;

// Failures of this side's socket rather than of the way to the server.
bool isLocalError(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case ENOBUFS:
    case ENOMEM:
    case EMFILE:
    case ENFILE:
    case EADDRNOTAVAIL:
    case EAFNOSUPPORT:
        return true;
    default:
        return false;
    }
}

} // namespace

int ReportedErrorNumber(int systemError)
{
    // Several errors share a number, so the mapping cannot be turned back. Whatever has no case of
    // its own becomes 10053, and so would 0: call this for a real failure only.
    switch (systemError) {
    case ECONNREFUSED:
        return 10061;
    case ETIMEDOUT:
        return 10060;
    case ENETUNREACH:
        return 10051;
    case ENETDOWN:
        return 10050;
    case EHOSTUNREACH:
        return 10065;
    case EACCES:
    case EPERM:
        return 10013;
    case ENOBUFS:
    case ENOMEM:
        return 10055;
    case EMFILE:
    case ENFILE:
        return 10024;
    case EADDRNOTAVAIL:
        return 10049;
    case EMSGSIZE:
        return 10040;
    case EPROTONOSUPPORT:
        return 10043;
    case ECONNRESET:
    case EPIPE:
        return 10054;
    default:
        return 10053; // connection aborted
    }
}

HttpSocket::~HttpSocket()
{
    abort();
}

// May be called at any time, also on a socket that was never opened: the -1 left in m_fd keeps a
// second call from closing a descriptor twice, and makes a wait further up the stack give up at
// its next poll.
void HttpSocket::abort()
{
    // The notifiers go before the descriptor they watch.
    m_readNotifier.reset();
    m_writeNotifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_state = QAbstractSocket::UnconnectedState;
}

HttpSocket::ConnectResult HttpSocket::connectTo(const QHostAddress& address, quint16 port,
                                                QDeadlineTimer deadline)
{
    abort();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_fd < 0)
        return {errno, true};
    m_readNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    // A new notifier starts enabled. An idle connection is nearly always writable, so a notifier
    // left on would fire in every event loop; wait switches on just the one it needs.
    m_readNotifier->setEnabled(false);
    m_writeNotifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
    m_writeNotifier->setEnabled(false);
    m_state = QAbstractSocket::ConnectingState;

    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(address.toIPv4Address());
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
        // Kept before abort, whose close may overwrite errno.
        const int error = errno;
        if (error != EINPROGRESS) {
            abort();
            return {error, isLocalError(error)};
        }
        // The handshake goes on in the background, and the descriptor turns writable when it ends,
        // well or badly. A socket dropped during the wait is reported as a time-out too.
        if (!wait(Direction::Write, deadline, {})) {
            abort();
            return {ETIMEDOUT, false};
        }
        // Writable does not yet mean connected: SO_ERROR holds the outcome, for example
        // ECONNREFUSED when the server's port is closed.
        int result = 0;
        socklen_t length = sizeof result;
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &result, &length) != 0)
            result = errno;
        if (result != 0) {
            abort();
            return {result, isLocalError(result)};
        }
    }
    m_state = QAbstractSocket::ConnectedState;
    return {};
}

QHostAddress HttpSocket::localAddress() const
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return QHostAddress();
    return QHostAddress(ntohl(local.sin_addr.s_addr));
}

int HttpSocket::writeAll(const QByteArray& bytes, QDeadlineTimer deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        if (m_fd < 0)
            return ENOTCONN;
        // The system may take a part only: of 1000 bytes it accepts 600, and the next round sends
        // 400 from offset 600. MSG_NOSIGNAL turns a write to a closed connection into EPIPE
        // instead of a signal that would end the process.
        const ssize_t n =
            ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n >= 0) {
            sent += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return errno;
        if (!wait(Direction::Write, deadline, {}))
            return ETIMEDOUT;
    }
    return 0;
}

HttpSocket::ReadResult HttpSocket::read(qint64 maxBytes)
{
    ReadResult result;
    if (m_fd < 0) {
        result.error = ENOTCONN;
        return result;
    }
    QByteArray buffer(qsizetype(maxBytes), Qt::Uninitialized);
    // Does not wait. A result of 0 is read as the server's end, so maxBytes must be above zero;
    // with nothing to read yet, all fields of the result stay at their defaults.
    const ssize_t n = ::recv(m_fd, buffer.data(), size_t(maxBytes), 0);
    if (n > 0) {
        buffer.truncate(n);
        result.bytes = std::move(buffer);
    } else if (n == 0) {
        result.closed = true;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        result.error = errno;
    }
    return result;
}

bool HttpSocket::waitReadable(QDeadlineTimer deadline, const std::function<bool()>& stop)
{
    return wait(Direction::Read, deadline, stop);
}

bool HttpSocket::wait(Direction direction, QDeadlineTimer deadline,
                      const std::function<bool()>& stop)
{
    // Looked up afresh at each use, since abort may have destroyed the notifier in the meantime.
    auto notifier = [this, direction] {
        return direction == Direction::Read ? m_readNotifier.get() : m_writeNotifier.get();
    };
    if (!notifier() || deadline.hasExpired() || (stop && stop()))
        return false;

    QEventLoop loop;
    bool ready = false;
    // A handler that runs inside this wait may drop the socket, and its notifiers with it.
    QObject::connect(notifier(), &QSocketNotifier::activated, &loop, [&] {
        ready = true;
        loop.quit();
    });
    QTimer poll;
    poll.setInterval(kPollMs);
    // The poll notices what no notifier reports: a dropped socket, the deadline, the stop
    // condition.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (m_fd < 0 || deadline.hasExpired() || (stop && stop()))
            loop.quit();
    });
    notifier()->setEnabled(true);
    poll.start();
    loop.exec();
    if (QSocketNotifier* still = notifier())
        still->setEnabled(false);
    // The socket can become ready and still be dropped before the loop returns.
    return ready && m_fd >= 0;
}

} // namespace http
