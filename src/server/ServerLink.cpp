#include "server/ServerLink.h"

#include "foundation/ShowStatus.h"
#include "platform/Wait.h"
#include "server/Deadline.h"
#include "server/ReceiveStateMachine.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Far above any real reply (a full search reply is a few hundred kilobytes). A server that
// sends more is broken or hostile; holding all of it would only exhaust memory.
constexpr qsizetype kMaxHeldBytes = 4 * 1024 * 1024;

class ServerLinkObject : public QObject
{
public:
    explicit ServerLinkObject(QObject* parent) : QObject(parent)
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, this, [] { DrainServerData(); });
        QObject::connect(&socket, &QTcpSocket::connected, this, [this] { onConnect(); });
        QObject::connect(&socket, &QTcpSocket::readyRead, this,
                         [this] { BufferServerData(socket.readAll()); });
        // Qt reports a close by the server as an error and our own close as disconnected().
        QObject::connect(&socket, &QTcpSocket::errorOccurred, this,
                         [this](QAbstractSocket::SocketError error) {
                             if (error == QAbstractSocket::RemoteHostClosedError)
                                 onPeerClosed();
                         });
        QObject::connect(&socket, &QTcpSocket::disconnected, this, [this] { onPeerClosed(); });
    }

    ~ServerLinkObject() override
    {
        QObject::disconnect(&socket, nullptr, this, nullptr);
        socket.abort();
    }

    void onConnect()
    {
        auto& g = serverGlobals();
        g.ServerState = StateConnected;
        g.ServerState = StateAwaitingChallenge;
        ShowStatus(QStringLiteral("Connected. Waiting for response from server."));
        StartTimerProtocol();
    }

    // The drain timer is on from the first connect for the rest of the run, but a tick with
    // nothing received and nothing left to interpret does nothing: the timer only wakes the
    // program while there is text to drain, and an arrival wakes it again.
    void armDrain()
    {
        const auto& g = serverGlobals();
        const bool pending = !g.ServerReceiveBufferA.isEmpty() ||
                             !g.ServerReceiveBufferB.isEmpty() || !g.ServerWorkBuffer.isEmpty();
        if (!drainOn || !pending)
            timer.stop();
        else if (!timer.isActive())
            timer.start();
    }

    void onPeerClosed()
    {
        if (closing)
            return;
        DisconnectFromServer();
    }

    QTcpSocket socket;
    QTimer timer;
    bool drainOn = false; // the drain timer as the link sees it: on, or stopped for a drain
    bool closing = false;
};

// Owned by the application, so it ends with it.
QPointer<ServerLinkObject>& linkObject()
{
    static QPointer<ServerLinkObject> object;
    return object;
}

ServerLinkObject& link()
{
    auto& object = linkObject();
    if (!object)
        object = new ServerLinkObject(QCoreApplication::instance());
    return *object;
}

} // namespace

void InitServerSocket()
{
    QTcpSocket& socket = link().socket;
    // Every arrival is taken whole at once; the socket never holds more than the link would.
    socket.setReadBufferSize(kMaxHeldBytes);
}

bool ConnectToServer()
{
    auto& g = serverGlobals();
    if (!g.WorkingOnline)
        return false;
    RequestQueue::StopTimerQueue();
    QTcpSocket& socket = link().socket;
    if (socket.state() != QAbstractSocket::UnconnectedState)
        DisconnectFromServer();
    g.ServerState = 1;
    ShowStatus(QStringLiteral("Attempting connection to server..."));
    g.ConnectAborted = false;
    if (!g.ServerHost.isEmpty() && g.ServerPort != 0)
        socket.connectToHost(g.ServerHost, g.ServerPort, QIODevice::ReadWrite,
                             QAbstractSocket::IPv4Protocol);
    if (socket.state() != QAbstractSocket::UnconnectedState)
        return true;
    const int error = g.ServerHost.isEmpty() ? QAbstractSocket::HostNotFoundError
                      : g.ServerPort == 0    ? QAbstractSocket::NetworkError
                                             : socket.error();
    ShowStatus(QStringLiteral("Unable to connect to the server. %1  socket state:%2")
                   .arg(error)
                   .arg(int(socket.state())));
    return false;
}

void DisconnectFromServer()
{
    auto& g = serverGlobals();
    g.ServerState = 0;
    ServerLinkObject& l = link();
    QTcpSocket& socket = l.socket;
    if (socket.state() != QAbstractSocket::UnconnectedState && !l.closing) {
        l.closing = true;
        if (socket.state() == QAbstractSocket::ConnectedState) {
            socket.disconnectFromHost();
            Wait::pumpUntil(
                [&socket] { return socket.state() == QAbstractSocket::UnconnectedState; },
                DeadlineTimer(20));
        }
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.abort();
        l.closing = false;
    }
    g.ServerBufferSelector = 0;
    g.ServerReceiveBufferA.clear();
    g.ServerReceiveBufferB.clear();
    g.ServerWorkBuffer.clear();
    g.LoggedIn = false;
}

void SendToServer(const QByteArray& message)
{
    QTcpSocket& socket = link().socket;
    if (socket.state() == QAbstractSocket::ConnectedState)
        socket.write(message);
}

bool ServerSocketConnected()
{
    return linkObject() && linkObject()->socket.state() == QAbstractSocket::ConnectedState;
}

void BufferServerData(const QByteArray& text)
{
    auto& g = serverGlobals();
    // Counted with what the state machine still waits on, so a server cannot grow the work
    // buffer either; checked on arrival, so it holds while a drain waits in a question box.
    const qsizetype held =
        g.ServerReceiveBufferA.size() + g.ServerReceiveBufferB.size() + g.ServerWorkBuffer.size();
    if (text.size() > kMaxHeldBytes - held) {
        if (linkObject())
            linkObject()->socket.abort(); // no goodbye to a flood
        DisconnectFromServer();
        ShowStatus(QStringLiteral(
            "The server sent more than any reply can hold; the connection was closed."));
        return;
    }
    (g.ServerBufferSelector == 0 ? g.ServerReceiveBufferA : g.ServerReceiveBufferB) += text;
    if (linkObject())
        linkObject()->armDrain();
}

void DrainServerData()
{
    StopTimerProtocol();
    auto& g = serverGlobals();
    QByteArray& taken =
        g.ServerBufferSelector == 0 ? g.ServerReceiveBufferA : g.ServerReceiveBufferB;
    g.ServerBufferSelector = g.ServerBufferSelector == 0 ? 1 : 0;
    g.ServerWorkBuffer += taken;
    taken.clear();
    if (!g.ServerWorkBuffer.isEmpty())
        ProcessServerData();
    StartTimerProtocol();
}

void StartTimerProtocol()
{
    ServerLinkObject& l = link();
    l.drainOn = true;
    l.armDrain();
}

void StopTimerProtocol()
{
    if (linkObject()) {
        linkObject()->drainOn = false;
        linkObject()->timer.stop();
    }
}

bool TimerProtocolActive()
{
    return linkObject() && linkObject()->drainOn;
}

bool DrainTimerWaking()
{
    return linkObject() && linkObject()->timer.isActive();
}

QTcpSocket* ServerSocket()
{
    return &link().socket;
}

void ResetServerLink()
{
    delete linkObject().data();
}
