/*
 * Plays the market server on a local port, so that a client can be tested against real sockets. A
 * new connection gets a 62-byte challenge; incoming bytes collect in a buffer per connection, are
 * cut into messages, recorded, and answered from users and listings held in memory. Login and
 * registration need a valid hello first, and searching, posting and removing need a logged-in
 * user. A script can make the server stay silent, flood, close, refuse or split its answers. All
 * work runs in the event loop of the object's thread.
 */
#include "FakeMarketServer.h"

#include "foundation/KeyTable.h"
#include "foundation/TextUtils.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr char kSep = '\xFE';
constexpr int kChallengeLength = 62;

// The separator ends each field, the last one included: the fields 8 and 1 become four bytes, with
// a separator after each digit.
QByteArray message(std::initializer_list<QByteArray> fields)
{
    QByteArray bytes;
    for (const QByteArray& field : fields)
        bytes += field + kSep;
    return bytes;
}

// Fields of each client message by its code (the hello is read apart: its answer may hold
// the separator byte).
int fieldCountOf(int code)
{
    // The counts include the code itself, so a login is its code, a name and a password. A wrong
    // count would shift every message that follows in the buffer.
    switch (code) {
    case 0:
        return 20; // search
    case 1:
        return 3; // login
    case 2:
    case 11:
        return 25; // registration, user update
    case 3:
        return 19; // post
    case 15:
        return 2; // remove one
    default:
        return 1; // goodbye, remove all, anything unknown
    }
}

// The server's side of the key derivation: 62 bytes from three table entries.
QByteArray serverKey(int page, int selector)
{
    int element = selector / 32;
    QByteArray bytes;
    for (int entry = 0; entry < 3; ++entry) {
        uint8_t pageByte = 0;
        const QByteArray hex = TextUtils::Unscramble(
            GetKeyPage(static_cast<int16_t>(page), static_cast<int16_t>(element), pageByte));
        // Each pair of hex digits is one byte, shifted down by the page's own byte modulo 256: 05
        // with a page byte of 10 gives 251.
        for (int i = 0; i + 1 < hex.size(); i += 2)
            bytes += static_cast<char>((hex.mid(i, 2).toInt(nullptr, 16) - pageByte) & 0xFF);
        element = (element + 1) % 8;
        if (element == 0)
            page = (page + 1) % 256;
    }
    // The result is shorter than 62 bytes when the entries hold too little after the offset, so
    // callers check its size.
    return bytes.mid(selector % 32, kChallengeLength);
}

bool containsText(const QByteArray& haystack, const QByteArray& needle)
{
    return haystack.toLower().contains(needle.toLower());
}

} // namespace

FakeMarketServer::FakeMarketServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] { onNewConnection(); });
}

FakeMarketServer::~FakeMarketServer()
{
    stop();
}

bool FakeMarketServer::start(quint16 port)
{
    // With port 0 the system picks a free port, which is why the port is read back from the socket
    // afterwards.
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

void FakeMarketServer::stop()
{
    m_server.close();
    // Aborting a socket emits its disconnected signal at once, and that handler removes the entry
    // from the map. Looping over a copy of the keys, with the map already emptied, keeps the loop
    // valid.
    const auto sockets = m_connections.keys();
    m_connections.clear();
    for (QTcpSocket* socket : sockets) {
        socket->abort();
        socket->deleteLater();
    }
}

void FakeMarketServer::addUser(const QString& name, const QString& password, const QString&)
{
    // Names are stored in lower case, so lookups ignore case; adding a known name replaces its
    // password.
    m_passwords.insert(name.toLower(), password);
}

bool FakeMarketServer::hasUser(const QString& name) const
{
    return m_passwords.contains(name.toLower());
}

void FakeMarketServer::addListing(const QList<QByteArray>& postFields)
{
    Listing listing;
    // The code is put in front so that a listing added by a test has the same field positions as
    // one received in a post message.
    listing.fields = QList<QByteArray>{QByteArray("3")} + postFields;
    m_listings.append(listing);
}

QList<int> FakeMarketServer::receivedCodes() const
{
    QList<int> codes;
    for (const Message& m : m_received)
        codes.append(m.code);
    return codes;
}

bool FakeMarketServer::AnswerValid(const QByteArray& challenge, const QByteArray& answer)
{
    if (challenge.size() != kChallengeLength || answer.size() != kChallengeLength)
        return false;
    // The answer carries its own key choice: bytes 1 and 2 select the first key, bytes 30 and 31
    // the second.
    const auto a = static_cast<uint8_t>(answer[1]);
    const auto b = static_cast<uint8_t>(answer[2]);
    const auto c = static_cast<uint8_t>(answer[30]);
    const auto d = static_cast<uint8_t>(answer[31]);
    // Both keys must come from different pages. With equal pages and equal selectors the keys
    // would be identical and cancel each other in the XOR below.
    if (a == c)
        return false;
    const QByteArray key1 = serverKey(a, b);
    const QByteArray key2 = serverKey(c, d);
    if (key1.size() != kChallengeLength || key2.size() != kChallengeLength)
        return false;
    for (int i = 0; i < kChallengeLength; ++i) {
        // These four positions hold the key choice instead of challenge data, so they cannot be
        // compared.
        if (i == 1 || i == 2 || i == 30 || i == 31)
            continue;
        // XOR undoes itself: applying both keys to the answer again must give back the challenge
        // byte.
        if (static_cast<char>(answer[i] ^ key1[i] ^ key2[i]) != challenge[i])
            return false;
    }
    return true;
}

QByteArray FakeMarketServer::ReceivedDate(const QByteArray& sent)
{
    // A nine-character date such as 05JAN2024 becomes 05-JAN-24; any other length gives the fixed
    // date.
    if (sent.size() != 9)
        return "01-JAN-00";
    return sent.left(2) + '-' + sent.mid(2, 3) + '-' + sent.right(2);
}

void FakeMarketServer::onNewConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_connectionCount;
        Connection& connection = m_connections[socket];
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
        // The connection is still tracked and read; it merely gets no challenge.
        if (m_script.silentGreeting)
            continue;
        // A fixed challenge of any other length is ignored and a random one is used.
        if (m_fixedChallenge.size() == kChallengeLength) {
            connection.challenge = m_fixedChallenge;
        } else {
            connection.challenge.resize(kChallengeLength);
            // Any byte value can occur, the separator included, so the reader has to count 62
            // bytes and cannot search for the end.
            for (char& c : connection.challenge)
                c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        }
        reply(socket, connection.challenge + kSep);
    }
}

void FakeMarketServer::onReadyRead(QTcpSocket* socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // A message may arrive in pieces and one read may hold several, so bytes are gathered first
    // and then every complete message is taken.
    it->buffer += socket->readAll();
    Message m;
    while (takeMessage(*it, m)) {
        m_received.append(m);
        handle(socket, *it, m);
        // Handling a message can end the connection and remove its entry, which would leave the
        // old iterator dangling; it is looked up again before the next round.
        it = m_connections.find(socket);
        if (it == m_connections.end())
            return;
    }
}

// Removes bytes from the buffer only once a message is complete. On false the buffer is unchanged
// and the next arrival starts again from the code.
bool FakeMarketServer::takeMessage(Connection& connection, Message& m)
{
    QByteArray& buffer = connection.buffer;
    const int codeEnd = buffer.indexOf(kSep);
    if (codeEnd < 0)
        return false;
    m = Message{};
    m.code = buffer.left(codeEnd).toInt();
    if (m.code == 5 && codeEnd == 1) {
        // With the code at position 0 and its separator at 1, the answer fills positions 2 to 63
        // and its separator stands at 64. The version is searched from 65 on, past any separator
        // byte inside the answer.
        const int answerEnd = codeEnd + 1 + kChallengeLength;
        if (buffer.size() <= answerEnd)
            return false;
        const int versionEnd = buffer.indexOf(kSep, answerEnd + 1);
        if (versionEnd < 0)
            return false;
        m.fields = {buffer.left(codeEnd), buffer.mid(codeEnd + 1, kChallengeLength),
                    buffer.mid(answerEnd + 1, versionEnd - answerEnd - 1)};
        buffer.remove(0, versionEnd + 1);
        return true;
    }
    const int count = fieldCountOf(m.code);
    // Counting the separators first makes sure that each search in the loop below finds one.
    if (buffer.count(kSep) < count)
        return false;
    int start = 0;
    for (int i = 0; i < count; ++i) {
        const int end = buffer.indexOf(kSep, start);
        m.fields.append(buffer.mid(start, end - start));
        start = end + 1;
    }
    buffer.remove(0, start);
    return true;
}

void FakeMarketServer::handle(QTcpSocket* socket, Connection& connection, const Message& m)
{
    const QByteArray ok = message({"8"});
    const QByteArray fail = message({"9"});
    // The scripted behaviours come before the normal answers, so they override them for the chosen
    // code; the message has already been recorded by then.
    if (m.code == m_script.silentOnCode)
        return;
    if (m.code == m_script.floodOnCode) {
        // Eight megabytes without a separator: the client receives data but never the end of a
        // field.
        socket->write(QByteArray(8 * 1024 * 1024, 'f'));
        return;
    }
    if (m.code == m_script.closeOnCode) {
        reply(socket, message({"7", "Closed by the server."}));
        // Without this flag the closing message is sent but the connection stays open.
        if (m_script.dropOnCode)
            socket->disconnectFromHost();
        return;
    }
    switch (m.code) {
    case 5: {
        // Counted before the checks, so refused hellos are included.
        ++m_helloCount;
        m_lastHelloValid = AnswerValid(connection.challenge, m.fields.value(1));
        // This answer has one field more than the normal one and leaves helloDone unset, so a
        // login on this connection would be refused.
        if (m_script.stopOnHello)
            reply(socket, message({"8", "1", "0", "x", m_reportedAddress}));
        else if (m_script.rejectHello || !m_lastHelloValid)
            reply(socket, fail);
        else {
            connection.helloDone = true;
            reply(socket, message({"8", "1", "0", m_reportedAddress}));
        }
        break;
    }
    case 1: {
        const QString name = QString::fromLatin1(m.fields.value(1)).toLower();
        const bool good = connection.helloDone && m_passwords.contains(name) &&
                          m_passwords.value(name) == QString::fromLatin1(m.fields.value(2));
        // A failed login leaves an earlier user of the connection in place.
        if (good)
            connection.user = name;
        reply(socket, good ? ok : fail);
        break;
    }
    case 2: {
        const QString name = QString::fromLatin1(m.fields.value(1));
        if (!connection.helloDone || name.isEmpty()) {
            reply(socket, fail);
        } else if (hasUser(name)) {
            // A taken name gets its own code, 11, apart from the general refusal 9. The name test
            // ignores case.
            reply(socket, message({"11"}));
        } else {
            addUser(name, QString::fromLatin1(m.fields.value(2)));
            connection.user = name.toLower();
            reply(socket, ok);
        }
        break;
    }
    case 0:
        reply(socket, connection.user.isEmpty() ? fail : searchReply(m));
        break;
    case 3: {
        if (connection.user.isEmpty()) {
            reply(socket, fail);
            break;
        }
        Listing listing;
        listing.fields = m.fields;
        // A new post replaces the same user's listing with the same title, so posting twice leaves
        // one entry.
        m_listings.removeIf([&](const Listing& l) {
            return l.user() == listing.user() && l.title() == listing.title();
        });
        m_listings.append(listing);
        reply(socket, ok);
        break;
    }
    case 15:
    case 14: {
        const QByteArray user = connection.user.toLatin1();
        if (user.isEmpty()) {
            reply(socket, fail);
            break;
        }
        // Code 14 removes all of the user's listings, code 15 just the one whose title matches
        // exactly.
        m_listings.removeIf([&](const Listing& l) {
            return l.user() == user && (m.code == 14 || l.title() == m.fields.value(1));
        });
        reply(socket, ok);
        break;
    }
    case 11:
        // Stored before the login is tested, so a test can read what was sent even when the answer
        // is a refusal.
        m_lastProfile = m.fields;
        reply(socket, connection.user.isEmpty() ? fail : ok);
        break;
    case 12:
        // The hello stays valid, so another login can follow on the same connection.
        connection.user.clear();
        reply(socket, ok);
        break;
    default:
        break;
    }
}

QByteArray FakeMarketServer::searchReply(const Message& search) const
{
    auto field = [&](int i) { return search.fields.value(i); };
    QList<const Listing*> hits;
    for (const Listing& l : m_listings) {
        // An empty search field matches everything. Search fields 5 and 6 are the lower and upper
        // bound, both inclusive, for listing field 5; this extra field puts the later search
        // fields one position ahead, so search field 8 is compared with listing field 7.
        const bool match =
            (field(1).isEmpty() || l.title() == field(1)) &&
            (field(2).isEmpty() || l.fields.value(2) == field(2)) &&
            (field(3).isEmpty() || l.fields.value(3) == field(3)) &&
            (field(4).isEmpty() || l.fields.value(4) == field(4)) &&
            (field(5).isEmpty() || l.fields.value(5).toDouble() >= field(5).toDouble()) &&
            (field(6).isEmpty() || l.fields.value(5).toDouble() <= field(6).toDouble()) &&
            (field(8).isEmpty() || l.fields.value(7) == field(8)) &&
            (field(11).isEmpty() || l.fields.value(10) == field(11)) &&
            (field(12).isEmpty() || l.fields.value(11) == field(12)) &&
            (field(13).isEmpty() || l.fields.value(12) == field(13)) &&
            (field(15).isEmpty() || l.user() == field(15).toLower());
        bool words = true;
        // Every word must occur in the title or in field 9, in any order and case, also as part of
        // a longer word. Repeated blanks give empty words, which are skipped.
        for (const QByteArray& word : field(10).split(' '))
            if (!word.isEmpty() && !containsText(l.title() + ' ' + l.fields.value(9), word))
                words = false;
        if (match && words)
            hits.append(&l);
    }
    // No hits gives the same bytes as a refused search.
    if (hits.isEmpty())
        return message({"9"});
    // The count tells the reader how many groups of 17 fields follow.
    QByteArray bytes = message({"8", QByteArray::number(hits.size())});
    for (const Listing* l : hits) {
        auto value = [&](int i) {
            const QByteArray v = l->fields.value(i);
            // An empty value is sent as one blank, so no field in the reply has zero length.
            return v.isEmpty() ? QByteArray(" ") : v;
        };
        bytes += message({value(1), value(2), value(3), value(4), value(5), value(6), value(7),
                          value(8), value(9), value(10), value(11), value(12), "0", value(14),
                          ReceivedDate(l->fields.value(16)), value(17), value(18)});
    }
    return bytes;
}

void FakeMarketServer::reply(QTcpSocket* socket, const QByteArray& bytes)
{
    if (m_script.splitChunk <= 0) {
        socket->write(bytes);
        return;
    }
    // Each piece a separate arrival: pieces leave some time apart.
    QPointer<QTcpSocket> guarded(socket);
    // With pieces of 20 bytes, the 63-byte greeting leaves as 20, 20, 20 and 3 bytes after 0, 60,
    // 120 and 180 milliseconds.
    int delay = 0;
    for (int at = 0; at < bytes.size(); at += m_script.splitChunk, delay += 60) {
        const QByteArray piece = bytes.mid(at, m_script.splitChunk);
        // The socket may be deleted before a late piece is due; the guarded pointer is then null
        // and the piece is dropped. The timers also end with the server object.
        QTimer::singleShot(delay, this, [guarded, piece] {
            if (guarded)
                guarded->write(piece);
        });
    }
}
