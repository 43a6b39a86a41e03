#pragma once

// A small marketplace server on loopback, for tests and for a local marketplace: it speaks
// the server's side of the client protocol (fields ended by the byte 0xFE). It greets with
// a 62-byte challenge, checks the hello's answer against the program's key table, keeps
// users and listings in memory, answers login, registration, search (header and hit
// records), post, removals, user update and goodbye, and misbehaves on request.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

class FakeMarketServer : public QObject
{
public:
    // One message from a client: its code and its fields (the code first).
    struct Message
    {
        int code = -1;
        QList<QByteArray> fields;
    };

    // One listing as posted (the post message's fields 1-18, in wire form).
    struct Listing
    {
        QList<QByteArray> fields; // index 1..18 as in the post; index 0 unused
        QByteArray user() const { return fields.value(14); }
        QByteArray title() const { return fields.value(1); }
    };

    // Scripted misbehaviour.
    struct Script
    {
        bool silentGreeting = false; // the greeting never comes
        bool rejectHello = false;    // the hello is answered 9 (refused)
        bool stopOnHello = false;    // the hello is answered with a text of 5 separators
        int closeOnCode = -1;        // a message of this code is answered 7 (close)
        int silentOnCode = -1;       // a message of this code gets no answer
        bool dropOnCode = false;     // with closeOnCode: also drop the connection
        int splitChunk = 0;          // above 0: every reply goes out in pieces of this size
        int floodOnCode = -1;        // a message of this code is answered with 8 MiB of text
    };

    explicit FakeMarketServer(QObject* parent = nullptr);
    ~FakeMarketServer() override;

    // Listens on 127.0.0.1 (port 0: one the system chooses). False when it cannot.
    bool start(quint16 port = 0);
    // Stops listening and drops every connection: connections are then refused.
    void stop();
    quint16 port() const { return m_port; }

    Script& script() { return m_script; }

    void addUser(const QString& name, const QString& password, const QString& email = {});
    bool hasUser(const QString& name) const;
    // The address the hello reply reports as the client's own.
    void setReportedAddress(const QByteArray& address) { m_reportedAddress = address; }
    // The next greetings use this challenge (62 bytes) instead of a random one.
    void setChallenge(const QByteArray& challenge) { m_fixedChallenge = challenge; }

    // Listings on the server, in posting order; `addListing` seeds one (post fields 1-18).
    const QList<Listing>& listings() const { return m_listings; }
    void addListing(const QList<QByteArray>& postFields);

    // What clients sent, in order, and how the last hello fared.
    const QList<Message>& received() const { return m_received; }
    QList<int> receivedCodes() const;
    bool lastHelloValid() const { return m_lastHelloValid; }
    int helloCount() const { return m_helloCount; }
    // The last user update's fields.
    QList<QByteArray> lastProfile() const { return m_lastProfile; }
    int connectionCount() const { return m_connectionCount; }

    // The hello answer check, open for tests: true when `answer` answers `challenge`.
    static bool AnswerValid(const QByteArray& challenge, const QByteArray& answer);
    // Turns a sent protocol date (05MAR2003) into the received form (05-MAR-03).
    static QByteArray ReceivedDate(const QByteArray& sentDate);

private:
    struct Connection
    {
        QByteArray buffer;
        QByteArray challenge;
        QString user;
        bool helloDone = false;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    bool takeMessage(Connection& connection, Message& message);
    void handle(QTcpSocket* socket, Connection& connection, const Message& message);
    void reply(QTcpSocket* socket, const QByteArray& bytes);
    QByteArray searchReply(const Message& search) const;

    QTcpServer m_server;
    quint16 m_port = 0;
    Script m_script;
    QHash<QTcpSocket*, Connection> m_connections;
    QHash<QString, QString> m_passwords;
    QList<Listing> m_listings;
    QList<Message> m_received;
    QList<QByteArray> m_lastProfile;
    QByteArray m_reportedAddress = "127.0.0.1";
    QByteArray m_fixedChallenge;
    bool m_lastHelloValid = false;
    int m_helloCount = 0;
    int m_connectionCount = 0;
};
