#pragma once

// A small web server on loopback for tests and for a local marketplace: serves the start-up
// configuration page in its HTML wrapper, the reference files and any other file, answers
// the web form of the reachability test by connecting back, acts as a proxy that may demand
// authentication (407), and misbehaves on request (refusal, 404, slow, cut off, silent).
//
// Like the marketplace's own servers, it answers a request without protocol version with
// the bare body, and a request with one (or any request in proxy mode) with a status line
// and header. Every answer ends by closing the connection.

#include <functional>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

class FakeWebServer : public QObject
{
public:
    enum class Behaviour
    {
        Normal,
        NotFound,   // 404 with a small error page, also for a request without version
        Slow,       // the answer in small pieces, some time apart
        CutOff,     // half the answer, then the connection is reset
        ShortClose, // half the answer, then an orderly close
        Silent,     // the request is read and never answered
    };

    explicit FakeWebServer(QObject* parent = nullptr);
    ~FakeWebServer() override;

    // Listens on 127.0.0.1 (port 0: one the system chooses). False when it cannot.
    bool start(quint16 port = 0);
    // Stops listening: connections are then refused.
    void stop();
    quint16 port() const { return m_port; }

    // Serves `body` for the request path `path` (e.g. "/cats/regions.dat"; the query of
    // a request is not part of the path).
    void setFile(const QByteArray& path, const QByteArray& body);
    void removeFile(const QByteArray& path);
    // Answers every request for `path` with exactly `answer`, status line and header (or
    // none) included, whatever the request's form.
    void setRawAnswer(const QByteArray& path, const QByteArray& answer);
    // Serves the configuration page: `iniText` inside the HTML wrapper. "{client-ip}" in it
    // becomes the address the request came from, as the web server sees it.
    void setStartupConfig(const QByteArray& path, const QByteArray& iniText);
    static QByteArray wrapStartupConfig(const QByteArray& iniText);

    // The whole web side of a local marketplace: the configuration page where the client
    // looks for it, naming the marketplace server at `serverHost`:`serverPort` and today as
    // the date of the reference files, and a small set of the three reference files.
    void serveMarketplace(const QByteArray& serverHost, quint16 serverPort);

    // How the requests for `path` (or, with an empty path, for every path; with a path that
    // ends with "/", for every path below that folder) are answered; with `times` above 0,
    // only that many requests, then normally again.
    void setBehaviour(Behaviour behaviour, const QByteArray& path = {}, int times = 0);
    // Piece size and pause of the slow answer.
    void setSlowPace(int pieceBytes, int pauseMs);
    // Called after each piece of a slow answer has been sent (tests cancel from here).
    void setPieceSentHook(std::function<void(int piece)> hook) { m_pieceHook = std::move(hook); }

    // Proxy mode: every answer carries a status line and header, and the first
    // `authFailures` requests are answered 407 with `authBody`.
    void setProxyMode(bool on, int authFailures = 0, const QByteArray& authBody = {});

    // The path of the reachability test's web form: a request for it with "Ip" and "Port" in
    // its query makes the server connect to that address and answer "2" when it could.
    void setReachabilityPage(const QByteArray& path) { m_reachabilityPage = path; }

    // Every request as it arrived, in order.
    const QList<QByteArray>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

private:
    struct Answer
    {
        int status = 200;
        QByteArray body;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const QByteArray& request);
    Answer answerFor(const QByteArray& path, const QByteArray& query);
    void send(QTcpSocket* socket, const QByteArray& bytes, Behaviour behaviour);
    void sendSlowly(QTcpSocket* socket, const QByteArray& bytes, int piece);
    Behaviour takeBehaviour(const QByteArray& path);

    QTcpServer m_server;
    quint16 m_port = 0;
    QHash<QByteArray, QByteArray> m_files;
    QHash<QByteArray, QByteArray> m_rawAnswers;
    QByteArray m_configPath;
    QHash<QByteArray, Behaviour> m_behaviours;
    QHash<QByteArray, int> m_behaviourTimes;
    Behaviour m_defaultBehaviour = Behaviour::Normal;
    int m_pieceBytes = 64;
    int m_pauseMs = 20;
    std::function<void(int)> m_pieceHook;
    bool m_proxy = false;
    int m_authFailures = 0;
    QByteArray m_authBody;
    QByteArray m_reachabilityPage;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QList<QByteArray> m_requests;
};
