#pragma once

// Starts the bazvin-test-market program on a port the system chooses and reads back the port
// it announces ("market port N"), for end-to-end tests against the local marketplace.

#include "platform/Wait.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace MarketProgram {

// The market's port; 0 when the program did not start or announce it within 10 seconds.
inline quint16 start(QProcess& market, const QString& program, const QStringList& users)
{
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0")};
    for (const QString& user : users)
        arguments << QStringLiteral("--user") << user;
    market.start(program, arguments);
    if (!market.waitForStarted(10000))
        return 0;
    QByteArray output;
    const QRegularExpression announced(QStringLiteral("market port (\\d+)\n"));
    QRegularExpressionMatch match;
    Wait::pumpUntil(
        [&] {
            market.waitForReadyRead(50);
            output += market.readAllStandardOutput();
            match = announced.match(QString::fromLatin1(output));
            return match.hasMatch();
        },
        QDeadlineTimer(10000));
    return match.hasMatch() ? match.captured(1).toUShort() : 0;
}

} // namespace MarketProgram
