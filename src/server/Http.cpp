#include "server/Http.h"

#include "foundation/Reg.h"
#include "foundation/ShowStatus.h"
#include "platform/CodePage.h"
#include "platform/Wait.h"
#include "server/HttpRequest.h"
#include "server/HttpResponse.h"
#include "server/ServerGlobals.h"

#include <cerrno>
#include <netdb.h>
#include <optional>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QTimer>

namespace http {

namespace {

constexpr qint64 kChunkSize = 256;
constexpr quint16 kDefaultPort = 80;
// How often a running transfer looks for a cancel while it cannot look itself.
constexpr int kWatchMs = 10;

// The host name look-up's own error number, as the program reports it.
constexpr int kErrHostNotFound = 11001;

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
    bool begin() override
    {
        // A link in the file's place is replaced, never written through.
        const QString path = m_file.fileName();
        if (QFileInfo(path).isSymLink() && !QFile::remove(path))
            return false;
        // Unbuffered, so that a write the disk cannot take fails where it happens.
        return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    }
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

void reportReadError(int systemError)
{
    ShowStatus(QStringLiteral("Error %1 reading from server. Exiting...")
                   .arg(ReportedErrorNumber(systemError)));
}

class Transfer
{
public:
    Transfer(bool isFile, BodySink& sink, const QString& fileName, const QString& host,
             const QString& folder, const QString& port, bool recordAddress,
             const TransferLimits& limits)
        : m_isFile(isFile), m_sink(sink), m_host(CodePage::fromUnicode(host.trimmed())),
          m_path(CodePage::fromUnicode((folder + fileName).trimmed())), m_port(port),
          m_recordAddress(recordAddress), m_limits(limits)
    {
    }

    bool run();
    // The answer came without a status line and header.
    bool bareBody() const { return m_bareBody; }

private:
    enum class Step
    {
        Completed,
        Failed,
    };

    Step attempt(bool secondAttempt);
    Step receive(HttpSocket& socket);
    bool resolve(const QString& host, QHostAddress& address, int& error);
    std::optional<quint16> portNumber(const QString& text) const;
    // Takes body bytes as they come: up to the announced length, within the size limit.
    // The body of an answer that is asked for again is only counted, not kept.
    bool store(QByteArray body, const ResponseHead& head);
    void fail(HttpSocket& socket);
    Step abandon(HttpSocket& socket);
    Step readError(HttpSocket& socket, int systemError);

    bool m_isFile;
    BodySink& m_sink;
    QByteArray m_host;
    QByteArray m_path;
    QString m_port;
    bool m_recordAddress;
    TransferLimits m_limits;
    QDeadlineTimer m_overall;
    bool m_retry = false;
    bool m_bareBody = false;
    qint64 m_bodyBytes = 0;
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
        error = ReportedErrorNumber(ETIMEDOUT);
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

void Transfer::fail(HttpSocket& socket)
{
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.abort();
}

Transfer::Step Transfer::abandon(HttpSocket& socket)
{
    fail(socket);
    m_sink.end(false);
    return Step::Failed;
}

Transfer::Step Transfer::readError(HttpSocket& socket, int systemError)
{
    reportReadError(systemError);
    return abandon(socket);
}

bool Transfer::store(QByteArray body, const ResponseHead& head)
{
    // Bytes past the announced length are no part of the body.
    if (head.contentLength() >= 0)
        body.truncate(qMax<qint64>(0, head.contentLength() - m_bodyBytes));
    if (m_bodyBytes + body.size() > m_limits.bodyBytes)
        return false;
    m_bodyBytes += body.size();
    return body.isEmpty() || m_retry || m_sink.write(body);
}

Transfer::Step Transfer::attempt(bool secondAttempt)
{
    InitHttpSocket();
    HttpSocket& socket = *httpState().sckhttp;
    ServerGlobals& g = serverGlobals();

    // 1-2: a fresh connection; the proxy settings as they are now.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.abort();
    const ProxySettings proxy = readProxySettings();
    g.HttpCancelled = false;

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
    const HttpSocket::ConnectResult connected =
        socket.connectTo(address, port, QDeadlineTimer(httpState().connectTimeoutMs));
    if (connected.error != 0) {
        const int number = ReportedErrorNumber(connected.error);
        if (connected.local) {
            ShowStatus(QStringLiteral("Error %1 connecting to server. Exiting...").arg(number));
        } else {
            if (QGuiApplication::overrideCursor())
                QGuiApplication::restoreOverrideCursor();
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
    const int written = socket.writeAll(BuildRequest(form, m_host, connectHostBytes, m_path),
                                        QDeadlineTimer(httpState().connectTimeoutMs));
    if (written != 0) {
        ShowStatus(QStringLiteral("Error %1 during write.").arg(ReportedErrorNumber(written)));
        fail(socket);
        return Step::Failed;
    }

    // 9: a new local file.
    m_bodyBytes = 0;
    if (!m_sink.begin()) {
        fail(socket);
        return Step::Failed;
    }
    return receive(socket);
}

Transfer::Step Transfer::receive(HttpSocket& socket)
{
    // 10: receive until the server closes the connection.
    ResponseHead head;
    bool statusSeen = false;
    auto noteStatus = [&] {
        // A 407 asks for one more attempt; a second 407 in a row ends the retries.
        statusSeen = true;
        m_retry = head.statusCode() == 407 ? !m_retry : false;
    };
    // Only a success status brings a file; an error page never lands in one.
    auto refusedStatus = [&] {
        const int status = head.statusCode();
        return m_isFile && head.hasStatusLine() && !m_retry && (status < 200 || status > 299);
    };
    auto headFault = [&] {
        return head.fault() == ResponseHead::Fault::HeaderTooLong ? EMSGSIZE : EPROTONOSUPPORT;
    };

    // A cancel or a server exchange drops the connection at once, even while a handler that
    // runs inside this transfer's waits keeps them from returning (going offline waits there
    // for the socket to close).
    QTimer watch;
    watch.setInterval(kWatchMs);
    QObject::connect(&watch, &QTimer::timeout, [&socket] {
        if (abandonRequested())
            socket.abort();
    });
    watch.start();

    for (;;) {
        if (m_overall.hasExpired())
            return readError(socket, ETIMEDOUT);
        const HttpSocket::ReadResult read = socket.read(kChunkSize);
        if (read.error != 0)
            return readError(socket, read.error);
        if (read.closed)
            break; // the body is complete, as far as the connection tells
        if (read.bytes.isEmpty()) {
            // Nothing yet. A cancel or a server exchange that starts while the web server
            // is silent ends the transfer as well: it does not wait for the next chunk.
            const QDeadlineTimer silence(httpState().readTimeoutMs);
            const bool readable =
                socket.waitReadable(qMin(silence, m_overall), [] { return abandonRequested(); });
            if (abandonRequested() || socket.state() != QAbstractSocket::ConnectedState)
                return abandon(socket);
            if (!readable)
                return readError(socket, ETIMEDOUT);
            continue;
        }

        const QByteArray body = head.feed(read.bytes);
        if (head.fault() != ResponseHead::Fault::None)
            return readError(socket, headFault());
        if (!statusSeen && (head.headerDone() || head.statusCode() != 0))
            noteStatus();
        if (head.headerDone() && refusedStatus())
            return abandon(socket);
        // A body announced longer than the bound is refused before it comes.
        if (!store(body, head) || head.contentLength() > m_limits.bodyBytes)
            return readError(socket, EMSGSIZE);

        Wait::pumpOnce();
        if (abandonRequested() || socket.state() != QAbstractSocket::ConnectedState)
            return abandon(socket);
    }

    // 11: completion.
    const QByteArray rest = head.finish();
    if (!statusSeen)
        noteStatus();
    // An answer that ends inside its header was cut off.
    if (head.hasStatusLine() && !head.headerDone() && !m_retry)
        return readError(socket, ECONNRESET);
    if (refusedStatus())
        return abandon(socket);
    if (!m_retry) {
        if (!store(rest, head))
            return readError(socket, EMSGSIZE);
        // A connection closed before the announced length is not a whole body.
        if (head.contentLength() >= 0 && m_bodyBytes < head.contentLength())
            return readError(socket, ECONNRESET);
    }
    m_bareBody = !head.hasStatusLine();
    fail(socket);
    m_sink.end(!m_retry || !m_isFile);
    return Step::Completed;
}

bool Transfer::run()
{
    m_overall = QDeadlineTimer(m_limits.totalMs);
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
        state.sckhttp = std::make_unique<HttpSocket>();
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
                 const QString& folder, const QString& port, bool recordAddress, BodyKind kind)
{
    // The system takes a file name only up to a NUL: such a name would write elsewhere.
    if (localPath.contains(QChar(0)))
        return false;
    FileSink sink(localPath);
    const HttpState& state = httpState();
    Transfer transfer(true, sink, fileName, host, folder, port, recordAddress,
                      kind == BodyKind::File ? state.fileLimits : state.textLimits);
    return runGuarded(transfer);
}

bool HttpGetText(const QString& fileName, QByteArray& text, const QString& host,
                 const QString& folder, const QString& port, bool recordAddress)
{
    TextSink sink(text);
    Transfer transfer(false, sink, fileName, host, folder, port, recordAddress,
                      httpState().textLimits);
    const qsizetype start = text.size();
    if (!runGuarded(transfer))
        return false;
    // An answer without a status line still loses everything up to its first empty line.
    if (transfer.bareBody())
        text = text.left(start) + StripResponseHeader(text.mid(start));
    return true;
}

} // namespace http
