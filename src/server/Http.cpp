#include "server/Http.h"

#include "foundation/Reg.h"
#include "foundation/ShowStatus.h"
#include "platform/CodePage.h"
#include "platform/Wait.h"
#include "server/HttpRequest.h"
#include "server/HttpResponse.h"
#include "server/ServerGlobals.h"

#include <netdb.h>
#include <optional>
#include <QFile>
#include <QGuiApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>

namespace http {

namespace {

constexpr qint64 kChunkSize = 256;
constexpr quint16 kDefaultPort = 80;

// Socket error numbers as the program reports them: the classic socket library's codes.
constexpr int kErrHostNotFound = 11001;
constexpr int kErrConnectionRefused = 10061;
constexpr int kErrTimedOut = 10060;
constexpr int kErrNetworkUnreachable = 10051;
constexpr int kErrAccess = 10013;
constexpr int kErrNoBuffers = 10055;
constexpr int kErrConnectionReset = 10054;
constexpr int kErrConnectionAborted = 10053;

int errorNumber(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return kErrHostNotFound;
    case QAbstractSocket::ConnectionRefusedError:
        return kErrConnectionRefused;
    case QAbstractSocket::SocketTimeoutError:
        return kErrTimedOut;
    case QAbstractSocket::NetworkError:
        return kErrNetworkUnreachable;
    case QAbstractSocket::SocketAccessError:
        return kErrAccess;
    case QAbstractSocket::SocketResourceError:
        return kErrNoBuffers;
    case QAbstractSocket::RemoteHostClosedError:
        return kErrConnectionReset;
    default:
        return kErrConnectionAborted;
    }
}

// Errors of the local socket itself, as opposed to an attempt that reached the network.
bool isLocalFailure(QAbstractSocket::SocketError error)
{
    return error == QAbstractSocket::SocketAccessError ||
           error == QAbstractSocket::SocketResourceError ||
           error == QAbstractSocket::UnsupportedSocketOperationError ||
           error == QAbstractSocket::UnknownSocketError;
}

struct ProxySettings
{
    bool use = false;
    QString host;
    QString port;
};

ProxySettings readProxySettings()
{
    return {Reg::GetUseProxy(), Reg::GetProxyHost(), Reg::GetProxyPort()};
}

bool abandonRequested()
{
    const ServerGlobals& g = serverGlobals();
    return g.HttpCancelled || g.ServerState != 0;
}

// Where the body of one transfer goes.
class BodySink
{
public:
    virtual ~BodySink() = default;
    virtual bool begin() = 0;
    virtual bool write(const QByteArray& bytes) = 0;
    virtual void end(bool success) = 0;
};

class FileSink : public BodySink
{
public:
    explicit FileSink(const QString& path) : m_file(path) {}
    bool begin() override { return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    bool write(const QByteArray& bytes) override { return m_file.write(bytes) == bytes.size(); }
    void end(bool success) override
    {
        if (m_file.isOpen())
            m_file.close();
        if (!success)
            m_file.remove();
    }

private:
    QFile m_file;
};

class TextSink : public BodySink
{
public:
    explicit TextSink(QByteArray& text) : m_text(text), m_start(text.size()) {}
    bool begin() override
    {
        m_text.truncate(m_start);
        return true;
    }
    bool write(const QByteArray& bytes) override
    {
        m_text += bytes;
        return true;
    }
    void end(bool) override {}

private:
    QByteArray& m_text;
    qsizetype m_start;
};

enum class Outcome
{
    Done,
    Failed,
};

class Transfer
{
public:
    Transfer(bool isFile, BodySink& sink, const QString& fileName, const QString& host,
             const QString& folder, const QString& port, bool recordAddress)
        : m_isFile(isFile), m_sink(sink), m_host(CodePage::fromUnicode(host.trimmed())),
          m_path(CodePage::fromUnicode((folder + fileName).trimmed())), m_port(port),
          m_recordAddress(recordAddress)
    {
    }

    bool run();

private:
    enum class Step
    {
        Completed,
        Failed,
    };

    Step attempt(bool secondAttempt);
    bool resolve(const QString& host, QHostAddress& address, int& error);
    std::optional<quint16> portNumber(const QString& text) const;
    void fail(QTcpSocket& socket);
    Step abandon(QTcpSocket& socket);

    bool m_isFile;
    BodySink& m_sink;
    QByteArray m_host;
    QByteArray m_path;
    QString m_port;
    bool m_recordAddress;
    bool m_retry = false;
    QAbstractSocket::SocketError m_lastError = QAbstractSocket::UnknownSocketError;
    bool m_errorSeen = false;
};

bool Transfer::resolve(const QString& host, QHostAddress& address, int& error)
{
    error = kErrHostNotFound;
    const QByteArray bytes = CodePage::fromUnicode(host);
    if (host.isEmpty() || !IsSafeRequestText(bytes) || bytes.contains(' '))
        return false;
    if (address.setAddress(host))
        return address.protocol() == QAbstractSocket::IPv4Protocol;
    std::optional<QHostInfo> answer;
    QObject context;
    QHostInfo::lookupHost(host, &context, [&](const QHostInfo& info) { answer = info; });
    if (!Wait::pumpUntil([&] { return answer.has_value(); },
                         QDeadlineTimer(httpState().connectTimeoutMs))) {
        error = kErrTimedOut;
        return false;
    }
    for (const QHostAddress& candidate : answer->addresses()) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
            address = candidate;
            return true;
        }
    }
    return false;
}

std::optional<quint16> Transfer::portNumber(const QString& text) const
{
    bool isNumber = false;
    const uint number = text.toUInt(&isNumber);
    if (isNumber)
        return number >= 1 && number <= 65535 ? std::optional<quint16>(quint16(number))
                                              : std::nullopt;
    const QByteArray name = text.toLatin1();
    if (!IsSafeRequestText(name))
        return std::nullopt;
    if (const servent* service = getservbyname(name.constData(), "tcp"))
        return quint16(ntohs(quint16(service->s_port)));
    return std::nullopt;
}

void Transfer::fail(QTcpSocket& socket)
{
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.abort();
}

Transfer::Step Transfer::abandon(QTcpSocket& socket)
{
    fail(socket);
    m_sink.end(false);
    return Step::Failed;
}

Transfer::Step Transfer::attempt(bool secondAttempt)
{
    InitHttpSocket();
    QTcpSocket& socket = *httpState().sckhttp;
    ServerGlobals& g = serverGlobals();

    // 1-2: a fresh connection; the proxy settings as they are now.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.abort();
    const ProxySettings proxy = readProxySettings();
    g.HttpCancelled = false;

    QObject context;
    m_errorSeen = false;
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &context,
                     [this](QAbstractSocket::SocketError error) {
                         m_lastError = error;
                         m_errorSeen = true;
                     });

    // 3: the host the socket connects to. The web server's name goes into the request
    // even when a proxy is asked, so a line break in it is refused in either case.
    const QString connectHost = proxy.use ? proxy.host.trimmed() : CodePage::toUnicode(m_host);
    QHostAddress address;
    int error = kErrHostNotFound;
    if (!IsSafeRequestText(m_host) || !resolve(connectHost, address, error)) {
        ShowStatus(QStringLiteral("The specified host is unknown %1 %2").arg(error).arg(error));
        fail(socket);
        return Step::Failed;
    }

    // 4: the port, a number or a service name; blank is 80.
    const QString portText = (proxy.use ? proxy.port : m_port).trimmed();
    quint16 port = kDefaultPort;
    if (!portText.isEmpty()) {
        const std::optional<quint16> number = portNumber(portText);
        if (!number) {
            ShowStatus(QStringLiteral("The specified service name is invalid"));
            fail(socket);
            return Step::Failed;
        }
        port = *number;
    }

    // 5-6: connect.
    socket.connectToHost(address, port);
    Wait::pumpUntil(
        [&] { return socket.state() == QAbstractSocket::ConnectedState || m_errorSeen; },
        QDeadlineTimer(httpState().connectTimeoutMs));
    if (socket.state() != QAbstractSocket::ConnectedState) {
        if (m_errorSeen && isLocalFailure(m_lastError)) {
            ShowStatus(QStringLiteral("Error %1 connecting to server. Exiting...")
                           .arg(errorNumber(m_lastError)));
        } else {
            if (QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
            const int number = m_errorSeen ? errorNumber(m_lastError) : kErrTimedOut;
            ShowStatus(QStringLiteral("Unable to connect to remote server, error %1").arg(number));
            // Only a caller that asked for the address learns that there is none.
            if (m_recordAddress)
                g.OwnAddress = QStringLiteral("0.0.0.0");
        }
        fail(socket);
        return Step::Failed;
    }

    // 7: the address the web server sees us come from, as far as this side can tell.
    if (m_recordAddress)
        g.OwnAddress = socket.localAddress().toString();

    // 8: the whole request in one write. CR or LF in the path could forge a request of
    // its own, so such a path is never sent.
    const QByteArray connectHostBytes = CodePage::fromUnicode(connectHost);
    if (!IsSafeRequestText(m_path)) {
        fail(socket);
        return Step::Failed;
    }
    RequestForm form;
    if (m_isFile)
        form = secondAttempt ? RequestForm::FileRetry
                             : (proxy.use ? RequestForm::FileProxy : RequestForm::FileDirect);
    else
        form = secondAttempt ? RequestForm::TextRetry
                             : (proxy.use ? RequestForm::TextProxy : RequestForm::TextDirect);
    if (socket.write(BuildRequest(form, m_host, connectHostBytes, m_path)) < 0) {
        ShowStatus(QStringLiteral("Error %1 during write.").arg(errorNumber(socket.error())));
        fail(socket);
        return Step::Failed;
    }
    // The request leaves now, as a plain write would send it, even when the transfer is
    // abandoned before the event loop runs again.
    socket.flush();

    // 9: a new local file.
    if (!m_sink.begin()) {
        fail(socket);
        return Step::Failed;
    }

    // 10: receive until the server closes the connection.
    ResponseHead head;
    bool statusSeen = false;
    qint64 bodyBytes = 0;
    for (;;) {
        if (socket.bytesAvailable() == 0) {
            if (socket.state() != QAbstractSocket::ConnectedState) {
                if (m_errorSeen && m_lastError != QAbstractSocket::RemoteHostClosedError) {
                    ShowStatus(QStringLiteral("Error %1 reading from server. Exiting...")
                                   .arg(errorNumber(m_lastError)));
                    return abandon(socket);
                }
                break; // the body is complete
            }
            // A cancel or a server exchange that starts while the web server is silent
            // ends the transfer as well: it does not wait for the next chunk.
            const bool woke = Wait::pumpUntil(
                [&] {
                    return socket.bytesAvailable() > 0 ||
                           socket.state() != QAbstractSocket::ConnectedState || abandonRequested();
                },
                QDeadlineTimer(httpState().readTimeoutMs));
            if (abandonRequested())
                return abandon(socket);
            if (!woke) {
                ShowStatus(
                    QStringLiteral("Error %1 reading from server. Exiting...").arg(kErrTimedOut));
                return abandon(socket);
            }
            continue;
        }

        const QByteArray chunk = socket.read(kChunkSize);
        QByteArray body = head.feed(chunk);
        if (!statusSeen && (head.headerDone() || head.statusCode() != 0)) {
            // A 407 asks for one more attempt; a second 407 in a row ends the retries.
            statusSeen = true;
            m_retry = head.statusCode() == 407 ? !m_retry : false;
        }
        if (m_isFile && head.hasStatusLine() && head.headerDone() && !m_retry) {
            // Only a success status brings a file; an error page never lands in one.
            const int status = head.statusCode();
            if (status < 200 || status > 299)
                return abandon(socket);
        }
        if (m_isFile) {
            if (!m_retry && !m_sink.write(body))
                return abandon(socket);
            bodyBytes += body.size();
        } else if (!m_sink.write(chunk)) {
            return abandon(socket);
        }

        Wait::pumpOnce();
        if (abandonRequested())
            return abandon(socket);
    }

    // 11: completion.
    const QByteArray rest = head.finish();
    if (!statusSeen) {
        statusSeen = true;
        m_retry = head.statusCode() == 407 ? !m_retry : false;
    }
    if (m_isFile && head.hasStatusLine() && !m_retry) {
        const int status = head.statusCode();
        if (!head.headerDone() || status < 200 || status > 299)
            return abandon(socket);
    }
    if (m_isFile && !m_retry) {
        if (!m_sink.write(rest))
            return abandon(socket);
        // A connection broken before the announced length is not a whole file.
        if (head.contentLength() >= 0 && bodyBytes + rest.size() < head.contentLength()) {
            ShowStatus(QStringLiteral("Error %1 reading from server. Exiting...")
                           .arg(kErrConnectionReset));
            return abandon(socket);
        }
    }
    fail(socket);
    m_sink.end(!m_retry || !m_isFile);
    return Step::Completed;
}

bool Transfer::run()
{
    bool secondAttempt = false;
    for (;;) {
        if (attempt(secondAttempt) == Step::Failed)
            return false;
        if (!m_retry)
            return true;
        secondAttempt = true;
    }
}

// One transfer at a time on the one socket; a call made while one runs (from a handler
// that ran inside its waits) fails at once.
bool runGuarded(Transfer& transfer)
{
    HttpState& state = httpState();
    if (state.busy)
        return false;
    state.busy = true;
    const bool ok = transfer.run();
    state.busy = false;
    return ok;
}

} // namespace

HttpState& httpState()
{
    static HttpState state;
    return state;
}

void InitHttpSocket()
{
    HttpState& state = httpState();
    if (!state.sckhttp) {
        state.sckhttp = std::make_unique<QTcpSocket>();
        state.sckhttp->setReadBufferSize(0);
    }
}

void ReleaseHttpSocket()
{
    HttpState& state = httpState();
    serverGlobals().HttpCancelled = true;
    if (state.sckhttp && !state.busy)
        state.sckhttp.reset();
}

bool HttpGetFile(const QString& fileName, const QString& localPath, const QString& host,
                 const QString& folder, const QString& port, bool recordAddress)
{
    FileSink sink(localPath);
    Transfer transfer(true, sink, fileName, host, folder, port, recordAddress);
    return runGuarded(transfer);
}

bool HttpGetText(const QString& fileName, QByteArray& text, const QString& host,
                 const QString& folder, const QString& port, bool recordAddress)
{
    TextSink sink(text);
    Transfer transfer(false, sink, fileName, host, folder, port, recordAddress);
    const qsizetype start = text.size();
    if (!runGuarded(transfer))
        return false;
    // The header goes once, at the first empty line, whichever way the answer came.
    text = text.left(start) + StripResponseHeader(text.mid(start));
    return true;
}

} // namespace http
