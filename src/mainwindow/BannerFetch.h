#pragma once

// Fetches a banner's bytes from the web without holding anything up: the request goes out
// and the answer is taken in as it comes, while the program carries on. It is handed on
// only when it has come whole, with a success status, within a size cap and a time limit;
// any other end (no answer, an error page, a cut or oversized answer) hands on nothing and
// says nothing: a banner is decoration, its failure is no news for the user. A banner goes
// directly to its server, or through the proxy of the settings.

#include "server/HttpResponse.h"

#include <functional>
#include <memory>
#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;

class BannerFetch : public QObject
{
public:
    // The whole body, or empty bytes when the banner could not be had.
    using Done = std::function<void(const QByteArray& body)>;

    explicit BannerFetch(QObject* parent = nullptr);
    ~BannerFetch() override;

    // Fetches the absolute web address `address`; `done` is called once, later, from the event
    // loop. A fetch still under way is dropped (its `done` is never called).
    void Start(const QString& address, Done done);
    // Drops the fetch under way.
    void Stop();
    bool Running() const { return done_ != nullptr; }

    // The largest banner taken; a longer answer is dropped.
    static constexpr qsizetype kMaxBytes = 512 * 1024;
    // How long one fetch may take in all, from the request to the last byte.
    static constexpr int kTimeLimitMs = 60 * 1000;
    void SetTimeLimit(int ms) { limit_.setInterval(ms); }

private:
    void onConnected();
    void onBytes();
    void onClosed();
    // Ends the fetch: hands on the body when `whole`, else empty bytes.
    void finish(bool whole);
    bool take(const QByteArray& bytes);

    std::unique_ptr<QTcpSocket> socket_;
    // The socket of the fetch that ended last.
    std::unique_ptr<QTcpSocket> retired_;
    QByteArray request_;
    http::ResponseHead head_;
    QByteArray body_;
    Done done_;
    QTimer limit_;
    // Counts the fetches started, so that the end of an earlier one is told from the last.
    quint64 fetches_ = 0;
};
