/*
 * Answers one request per connection. A socket's bytes gather in m_pending until its request is
 * complete; onReadyRead then hands it to respond, which chooses the bytes and passes them with a
 * behaviour to send, to be written whole, halved or in pieces. Everything runs on signals and
 * timers, so the owning thread has to process events for an answer to appear. The files, raw
 * answers and behaviours are looked up when a request is complete, so tests can change them
 * between requests without a restart.
 */
#include "FakeWebServer.h"

#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "server/ReferenceData.h"
#include "server/WebLiterals.h"

#include <QDate>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <sys/socket.h>

namespace {

// Bounds the wait when the connection back neither succeeds nor fails, for instance because
// packets are dropped.
constexpr int kReachabilityTimeoutMs = 5000;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    default:
        return "Status";
    }
}

// Content-Length gives the full body size even if send later cuts the answer: with a 100-byte body
// cut short, the header still says 100, which lets a client notice the loss.
QByteArray withHeader(int status, const QByteArray& body)
{
    QByteArray header =
        "HTTP/1.0 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
        "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\n";
    if (status == 407)
        header += "Proxy-Authenticate: Basic realm=\"loopback\"\r\n";
    return header + "\r\n" + body;
}

// Closes with a reset rather than an orderly end, as a broken connection does.
void resetConnection(QTcpSocket* socket)
{
    const qintptr fd = socket->socketDescriptor();
    if (fd >= 0) {
        // Lingering switched on with a time of zero makes the close discard unsent data and send a
        // reset. It has to be set before abort(), which closes the descriptor.
        const linger hardClose{1, 0};
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &hardClose, sizeof hardClose);
    }
    socket->abort();
}

} // namespace

FakeWebServer::FakeWebServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeWebServer::onNewConnection);
}

FakeWebServer::~FakeWebServer() = default;

bool FakeWebServer::start(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    // With port 0 the real number is known only after listening, so it is read back from the
    // server.
    m_port = m_server.serverPort();
    return true;
}

// Closes the listening socket only; connections already accepted stay open and their answers run
// on.
void FakeWebServer::stop()
{
    m_server.close();
}

void FakeWebServer::setFile(const QByteArray& path, const QByteArray& body)
{
    m_files.insert(path, body);
}

void FakeWebServer::removeFile(const QByteArray& path)
{
    m_files.remove(path);
}

// A raw answer wins over the reachability page and over a file of the same path, but silence and a
// pending 407 come before it.
void FakeWebServer::setRawAnswer(const QByteArray& path, const QByteArray& answer)
{
    m_rawAnswers.insert(path, answer);
}

QByteArray FakeWebServer::wrapStartupConfig(const QByteArray& iniText)
{
    return "<Html><body>\r\n" + iniText + "\r\n</body></html>\r\n";
}

// Only one path at a time gets the address filled in: after a call with another path, the earlier
// page is still served, with its placeholder left as text.
void FakeWebServer::setStartupConfig(const QByteArray& path, const QByteArray& iniText)
{
    m_configPath = path;
    setFile(path, wrapStartupConfig(iniText));
}

void FakeWebServer::serveMarketplace(const QByteArray& serverHost, quint16 serverPort)
{
    const QByteArray today = ReferenceDateText(QDate::currentDate()).toLatin1();
    // The placeholder stays in the stored text because the client's address is known only once a
    // request arrives.
    setStartupConfig((WebLiterals::configFolder() + WebLiterals::configFile()).toLatin1(),
                     "[CLIENT]\r\nip={client-ip}\r\nversion=\r\nfirewall=False\r\n"
                     "bSvr=\r\nbPath=\r\nbNum=0\r\ncategories=" +
                         today + "\r\n[SERVER]\r\nip=" + serverHost +
                         "\r\nport=" + QByteArray::number(serverPort) + "\r\nidle=59\r\n");
    const QByteArray folder = WebLiterals::categoryFolder().toLatin1();
    // The last number of a row is the first number of its parent, 0 at the top: Laptops (9) lies
    // under Computers (8), which lies under Electronics (7).
    setFile(folder + WebLiterals::categoriesFile().toLatin1(),
            "1,\"Vehicles\",0\r\n2,\"Cars\",1\r\n3,\"Motorcycles\",1\r\n"
            "4,\"Home & Garden\",0\r\n5,\"Furniture\",4\r\n6,\"Tools\",4\r\n"
            "7,\"Electronics\",0\r\n8,\"Computers\",7\r\n9,\"Laptops\",8\r\n");
    // The number in each row refers to the countries below: 1 for United States, 2 for Canada.
    setFile(folder + WebLiterals::regionsFile().toLatin1(),
            "\"California\",1,\"CA\"\r\n\"New York\",1,\"NY\"\r\n\"Texas\",1,\"TX\"\r\n"
            "\"Ontario\",2,\"ON\"\r\n\"Quebec\",2,\"QC\"\r\n");
    setFile(folder + WebLiterals::countriesFile().toLatin1(),
            "\"United States\",1\r\n\"Canada\",2\r\n");
    // The web form of the reachability test, where the client asks for it.
    setReachabilityPage((TextUtils::PlainText(Literals::WebTestFolder) +
                         TextUtils::PlainText(Literals::WebTestPage))
                            .toLatin1());
}

void FakeWebServer::setBehaviour(Behaviour behaviour, const QByteArray& path, int times)
{
    // The default has no count, so `times` has no effect with an empty path.
    if (path.isEmpty()) {
        m_defaultBehaviour = behaviour;
        return;
    }
    m_behaviours.insert(path, behaviour);
    // Without the removal, a count left from an earlier call would end a behaviour meant to last.
    if (times > 0)
        m_behaviourTimes.insert(path, times);
    else
        m_behaviourTimes.remove(path);
}

void FakeWebServer::setSlowPace(int pieceBytes, int pauseMs)
{
    // A piece size of 0 would never advance sendSlowly through the answer, hence the minimum of 1.
    m_pieceBytes = qMax(1, pieceBytes);
    m_pauseMs = qMax(0, pauseMs);
}

void FakeWebServer::setProxyMode(bool on, int authFailures, const QByteArray& authBody)
{
    m_proxy = on;
    m_authFailures = authFailures;
    m_authBody = authBody;
}

// Looking a behaviour up also uses up one of its counted requests, so this must run exactly once
// per request.
FakeWebServer::Behaviour FakeWebServer::takeBehaviour(const QByteArray& requested)
{
    // A folder's behaviour (its path ends with "/") holds for every path below it.
    QByteArray path = requested;
    // An entry for the exact path takes precedence over its folder's.
    if (!m_behaviours.contains(path)) {
        for (auto it = m_behaviours.cbegin(); it != m_behaviours.cend(); ++it) {
            if (it.key().endsWith('/') && requested.startsWith(it.key()))
                path = it.key();
        }
    }
    const Behaviour behaviour = m_behaviours.value(path, m_defaultBehaviour);
    const auto times = m_behaviourTimes.find(path);
    // The behaviour was copied above, so the last counted request still gets it. With `times` 2,
    // the first request leaves 1, the second reaches 0 and removes both entries, and the third
    // finds a folder's entry or the default.
    if (times != m_behaviourTimes.end() && --*times == 0) {
        m_behaviourTimes.erase(times);
        m_behaviours.remove(path);
    }
    return behaviour;
}

void FakeWebServer::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Dropping the entry keeps a later socket at the same memory address from inheriting
            // old bytes. Deletion is deferred because the socket is still emitting this signal.
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeWebServer::onReadyRead(QTcpSocket* socket)
{
    // An answered socket has no pending entry, just like a new one; the property tells them apart.
    // Its further bytes are read and discarded, so they are neither recorded nor answered.
    if (!m_pending.contains(socket) && socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray& buffer = m_pending[socket];
    buffer += socket->readAll();
    const qsizetype lineEnd = buffer.indexOf("\r\n");
    if (lineEnd < 0)
        return;
    const QByteArray requestLine = buffer.left(lineEnd);
    // "GET /a" is complete at its line end, while "GET /a HTTP/1.0" waits for the empty line after
    // its header fields.
    const bool versioned = requestLine.contains(" HTTP/");
    // A request with a version ends at its empty line; one without is written in one piece.
    if (versioned ? !buffer.contains("\r\n\r\n") : !buffer.endsWith("\r\n"))
        return;
    // The request is taken out and the socket marked before respond runs, because a slow answer's
    // hook may process events and bring more bytes here.
    const QByteArray request = m_pending.take(socket);
    socket->setProperty("answered", true);
    m_requests.append(request);
    respond(socket, request);
}

void FakeWebServer::respond(QTcpSocket* socket, const QByteArray& request)
{
    const QByteArray requestLine = request.left(request.indexOf("\r\n"));
    const QList<QByteArray> words = requestLine.split(' ');
    const bool versioned = words.size() >= 3 && words.last().startsWith("HTTP/");
    QByteArray target = words.value(1);
    if (target.startsWith("http://")) {
        const qsizetype slash = target.indexOf('/', 7);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    const qsizetype mark = target.indexOf('?');
    const QByteArray path = mark < 0 ? target : target.left(mark);
    const QByteArray query = mark < 0 ? QByteArray() : target.mid(mark + 1);
    // Taken before the checks below, so a request answered 407 also uses up a counted behaviour.
    const Behaviour behaviour = takeBehaviour(path);

    // The connection stays open without an answer until the client closes it.
    if (behaviour == Behaviour::Silent)
        return;
    if (m_proxy && m_authFailures > 0) {
        --m_authFailures;
        send(socket, withHeader(407, m_authBody), Behaviour::Normal);
        return;
    }
    if (const auto raw = m_rawAnswers.constFind(path); raw != m_rawAnswers.constEnd()) {
        send(socket, *raw, behaviour);
        return;
    }
    if (!m_reachabilityPage.isEmpty() && path == m_reachabilityPage) {
        const QUrlQuery fields(QString::fromLatin1(query));
        const QString address = fields.queryItemValue(QStringLiteral("Ip"));
        const quint16 port = fields.queryItemValue(QStringLiteral("Port")).toUShort();
        auto* probe = new QTcpSocket(this);
        QPointer<QTcpSocket> client(socket);
        // Connection, error and timeout compete for one answer. The flag is shared by the copies
        // of the lambda and set before abort(), so whichever comes first wins and later calls do
        // nothing.
        auto answered = std::make_shared<bool>(false);
        auto answer = [this, client, probe, answered, versioned](const QByteArray& body) {
            if (*answered)
                return;
            *answered = true;
            probe->abort();
            probe->deleteLater();
            // The client may have left while the probe was running.
            if (client)
                send(client, versioned || m_proxy ? withHeader(200, body) : body,
                     Behaviour::Normal);
        };
        connect(probe, &QTcpSocket::connected, this, [answer] { answer("2"); });
        connect(probe, &QTcpSocket::errorOccurred, this, [answer] { answer("0"); });
        // The probe is the timer's context, so deleting it also cancels the timeout.
        QTimer::singleShot(kReachabilityTimeoutMs, probe, [answer] { answer("0"); });
        probe->connectToHost(QHostAddress(address), port);
        return;
    }

    const auto file = m_files.constFind(path);
    // A missing file keeps its behaviour, so even the 404 page can arrive slowly or cut off.
    if (behaviour == Behaviour::NotFound || file == m_files.constEnd()) {
        send(socket, withHeader(404, "<html><body>Not Found</body></html>"), behaviour);
        return;
    }
    // Only this copy is changed; the stored page keeps its placeholder for the next client.
    QByteArray body = *file;
    if (path == m_configPath)
        body.replace("{client-ip}", socket->peerAddress().toString().toLatin1());
    send(socket, versioned || m_proxy ? withHeader(200, body) : body, behaviour);
}

void FakeWebServer::send(QTcpSocket* socket, const QByteArray& bytes, Behaviour behaviour)
{
    switch (behaviour) {
    case Behaviour::Slow:
        sendSlowly(socket, bytes, 0);
        return;
    case Behaviour::CutOff:
        socket->write(bytes.left(bytes.size() / 2));
        // The flush and the 50 ms pause give the first half time to leave, since the reset throws
        // away what is still unsent.
        socket->flush();
        QTimer::singleShot(50, socket, [socket] { resetConnection(socket); });
        return;
    case Behaviour::ShortClose:
        socket->write(bytes.left(bytes.size() / 2));
        // Closes only after the written half has gone out, unlike the reset above.
        socket->disconnectFromHost();
        return;
    default:
        socket->write(bytes);
        socket->disconnectFromHost();
        return;
    }
}

void FakeWebServer::sendSlowly(QTcpSocket* socket, const QByteArray& bytes, int piece)
{
    // With 64-byte pieces, 150 bytes go out from offsets 0, 64 and 128, the last piece holding 22;
    // piece 3 would start at 192, past the end, so the connection closes.
    const qsizetype from = qsizetype(piece) * m_pieceBytes;
    if (from >= bytes.size()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(bytes.mid(from, m_pieceBytes));
    socket->flush();
    // The hook may pump events, and the client's close may delete the socket meanwhile.
    QPointer<QTcpSocket> guard(socket);
    if (m_pieceHook)
        m_pieceHook(piece);
    if (!guard)
        return;
    // The lambda holds its own copy of the bytes, as the caller's may be gone when the timer
    // fires. A client that has left by then ends the sequence.
    QTimer::singleShot(m_pauseMs, this, [this, guard, bytes, piece] {
        if (guard && guard->state() == QAbstractSocket::ConnectedState)
            sendSlowly(guard, bytes, piece + 1);
    });
}
