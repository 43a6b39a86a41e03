#include "mainwindow/BannerFetch.h"

#include "foundation/Reg.h"
#include "platform/CodePage.h"
#include "server/HttpRequest.h"
#include "server/WebLiterals.h"

#include <optional>
#include <QTcpSocket>
#include <QUrl>

namespace {

constexpr quint16 kDefaultPort = 80;

// A port of the settings or of an address: a number from 1 to 65535; blank is the web's own.
std::optional<quint16> portNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return kDefaultPort;
    bool isNumber = false;
    const uint number = trimmed.toUInt(&isNumber);
    if (!isNumber || number < 1 || number > 65535)
        return std::nullopt;
    return quint16(number);
}

} // namespace

BannerFetch::BannerFetch(QObject* parent) : QObject(parent)
{
    limit_.setSingleShot(true);
    limit_.setInterval(kTimeLimitMs);
    connect(&limit_, &QTimer::timeout, this, [this] { finish(false); });
}

BannerFetch::~BannerFetch()
{
    limit_.stop();
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
}

void BannerFetch::Stop()
{
    limit_.stop();
    done_ = nullptr;
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
        // The socket may be the sender of the signal that is being handled: it goes with the
        // next fetch, or with this one.
        retired_ = std::move(socket_);
    }
}

void BannerFetch::Start(const QString& address, Done done)
{
    Stop();
    ++fetches_;
    done_ = std::move(done);
    head_ = http::ResponseHead();
    body_.clear();

    const QUrl url(address);
    const QByteArray host = CodePage::fromUnicode(url.host());
    const QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    const bool viaProxy = Reg::GetUseProxy();
    const QString connectHost = viaProxy ? Reg::GetProxyHost().trimmed() : url.host();
    const std::optional<quint16> port =
        viaProxy
            ? portNumber(Reg::GetProxyPort())
            : portNumber(url.port() > 0 ? QString::number(url.port()) : WebLiterals::webPort());
    // A line break in the host or the path could forge a request of its own.
    if (!url.isValid() || host.isEmpty() || path.isEmpty() || connectHost.isEmpty() || !port ||
        !http::IsSafeRequestText(host) || !http::IsSafeRequestText(path)) {
        // Handed on from the event loop, as every other end is.
        QTimer::singleShot(0, this, [this, fetch = fetches_] {
            if (fetch == fetches_)
                finish(false);
        });
        return;
    }
    request_ =
        http::BuildRequest(viaProxy ? http::RequestForm::TextProxy : http::RequestForm::TextDirect,
                           host, CodePage::fromUnicode(connectHost), path);

    socket_ = std::make_unique<QTcpSocket>();
    QTcpSocket* socket = socket_.get();
    connect(socket, &QTcpSocket::connected, this, &BannerFetch::onConnected);
    connect(socket, &QTcpSocket::readyRead, this, &BannerFetch::onBytes);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            onClosed();
        else
            finish(false);
    });
    limit_.start();
    socket->connectToHost(connectHost, *port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
}

void BannerFetch::onConnected()
{
    socket_->write(request_);
}

bool BannerFetch::take(const QByteArray& bytes)
{
    QByteArray body = bytes;
    // Bytes past the announced length are no part of the body.
    if (head_.contentLength() >= 0)
        body.truncate(qMax<qint64>(0, head_.contentLength() - body_.size()));
    if (body_.size() + body.size() > kMaxBytes || head_.contentLength() > kMaxBytes)
        return false;
    body_ += body;
    return true;
}

void BannerFetch::onBytes()
{
    if (!socket_)
        return;
    const QByteArray body = head_.feed(socket_->readAll());
    if (head_.fault() != http::ResponseHead::Fault::None || !take(body)) {
        finish(false);
        return;
    }
    // Only a success brings a banner; an error page is no picture.
    if (head_.headerDone() && head_.hasStatusLine() &&
        (head_.statusCode() < 200 || head_.statusCode() > 299)) {
        finish(false);
        return;
    }
    if (head_.headerDone() && head_.contentLength() >= 0 && body_.size() >= head_.contentLength())
        finish(true);
}

void BannerFetch::onClosed()
{
    if (!socket_)
        return;
    onBytes();
    if (!socket_)
        return;
    const QByteArray rest = head_.finish();
    // An answer that ends inside its header, or before its announced length, was cut off.
    const bool whole =
        take(rest) && (!head_.hasStatusLine() || head_.headerDone()) &&
        (head_.contentLength() < 0 || body_.size() >= head_.contentLength()) &&
        (!head_.hasStatusLine() || (head_.statusCode() >= 200 && head_.statusCode() <= 299));
    finish(whole);
}

void BannerFetch::finish(bool whole)
{
    Done done = std::move(done_);
    const QByteArray body = whole ? body_ : QByteArray();
    Stop();
    body_.clear();
    if (done)
        done(body);
}
