#pragma once

// Starts the bazvin-test-market program on ports the system chooses and reads back the ports
// it announces ("market port N", "web port M"), for end-to-end tests against the local
// marketplace; and the steps those tests share around it.

#include "foundation/Credentials.h"
#include "platform/Wait.h"
#include "server/Login.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"
#include "server/ServerNeighbours.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace MarketProgram {

struct Ports
{
    quint16 market = 0;
    quint16 web = 0;
};

// Both ports; zeros when the program did not start or announce them within 10 seconds.
inline Ports startWithPorts(QProcess& market, const QString& program, const QStringList& users)
{
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0")};
    for (const QString& user : users)
        arguments << QStringLiteral("--user") << user;
    market.start(program, arguments);
    if (!market.waitForStarted(10000))
        return {};
    QByteArray output;
    const QRegularExpression announced(QStringLiteral("market port (\\d+)\nweb port (\\d+)\n"));
    QRegularExpressionMatch match;
    Wait::pumpUntil(
        [&] {
            market.waitForReadyRead(50);
            output += market.readAllStandardOutput();
            match = announced.match(QString::fromLatin1(output));
            return match.hasMatch();
        },
        QDeadlineTimer(10000));
    if (!match.hasMatch())
        return {};
    return {match.captured(1).toUShort(), match.captured(2).toUShort()};
}

// The market's port; 0 when the program did not start or announce it within 10 seconds.
inline quint16 start(QProcess& market, const QString& program, const QStringList& users)
{
    return startWithPorts(market, program, users).market;
}

inline void stop(QProcess& market)
{
    if (market.state() == QProcess::NotRunning)
        return;
    market.kill();
    market.waitForFinished(5000);
}

// Points the server link at the market on this machine.
inline void useMarket(quint16 port)
{
    ServerGlobals& g = serverGlobals();
    g.ServerHost = QStringLiteral("127.0.0.1");
    g.ServerPort = port;
}

// Stores the user's credentials (e-mail "user@example.org") as the next login uses them.
inline void signIn(const QString& user, const QString& password)
{
    Reg::SaveCredentials(user, password, user + QStringLiteral("@example.org"));
    LoadCredentials();
}

// This client as a seller whose listening port is known to be reachable, so that going
// online announces its ads without testing the port.
inline void actAsReachableSeller()
{
    ServerGlobals& g = serverGlobals();
    g.OwnAddress = QStringLiteral("127.0.0.1");
    g.ListenPortText = QStringLiteral("12345");
    serverNeighbours().SetPortTestPassed(true);
}

// Runs the request queue until it has drained and the session has ended.
inline bool runQueue()
{
    RequestQueue::StartTimerQueue();
    return Wait::pumpUntil(
        [] {
            const auto& q = RequestQueue::queueState();
            return q.RequestQueueEntries.isEmpty() && q.RunningId == 0 && !serverGlobals().LoggedIn;
        },
        QDeadlineTimer(30000));
}

} // namespace MarketProgram
