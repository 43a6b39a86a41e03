#pragma once

// The web client's one TCP socket (`sckhttp`), a plain non-blocking socket of the system.
// It reads exactly what the client asks for, 256 bytes at a time, and tells an orderly end
// of the answer (the server closed) from a broken connection (a reset): a body cut short
// by a reset must never pass for a whole one. Its waits pump events, so the program stays
// alive and a transfer can be cancelled while the server is silent.

#include <functional>
#include <memory>
#include <QAbstractSocket>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QSocketNotifier>

namespace http {

class HttpSocket
{
public:
    HttpSocket() = default;
    ~HttpSocket();
    HttpSocket(const HttpSocket&) = delete;
    HttpSocket& operator=(const HttpSocket&) = delete;

    // Connecting, connected or not.
    QAbstractSocket::SocketState state() const { return m_state; }
    // Drops the connection at once.
    void abort();

    // How a connect ended: `error` is the system's error number (0: connected); `local`
    // tells a failure of this side's socket itself from one on the way to the server.
    struct ConnectResult
    {
        int error = 0;
        bool local = false;
    };
    ConnectResult connectTo(const QHostAddress& address, quint16 port, QDeadlineTimer deadline);

    // The address of this end of the connection.
    QHostAddress localAddress() const;

    // Writes all of `bytes`; the system's error number on failure, else 0.
    int writeAll(const QByteArray& bytes, QDeadlineTimer deadline);

    // One read of at most `maxBytes`. `closed` is the server's orderly end; `error` a
    // broken connection (the system's error number); neither with no bytes: nothing yet.
    struct ReadResult
    {
        QByteArray bytes;
        bool closed = false;
        int error = 0;
    };
    ReadResult read(qint64 maxBytes);

    // Pumps events until there is something to read (true), `stop` holds or `deadline`
    // passes (false).
    bool waitReadable(QDeadlineTimer deadline, const std::function<bool()>& stop);

private:
    enum class Direction
    {
        Read,
        Write,
    };
    bool wait(Direction direction, QDeadlineTimer deadline, const std::function<bool()>& stop);

    int m_fd = -1;
    QAbstractSocket::SocketState m_state = QAbstractSocket::UnconnectedState;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
};

// The error numbers as the program reports them: the classic socket library's codes.
int ReportedErrorNumber(int systemError);

} // namespace http
