#pragma once

// The buyer "ann" online against a local marketplace on loopback, and the request queue run
// until it has drained.

#include "foundation/Credentials.h"
#include "foundation/Reg.h"
#include "platform/Wait.h"
#include "server/Login.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"
#include "server/ServerLink.h"
#include "support/FakeMarketServer.h"

#include <gtest/gtest.h>

inline void GoOnlineAsAnn(FakeMarketServer& market)
{
    ASSERT_TRUE(market.start());
    market.addUser(QStringLiteral("ann"), QStringLiteral("secret1"));
    ServerGlobals& g = serverGlobals();
    g.ServerHost = QStringLiteral("127.0.0.1");
    g.ServerPort = market.port();
    Reg::SaveCredentials(QStringLiteral("ann"), QStringLiteral("secret1"),
                         QStringLiteral("ann@example.org"));
    LoadCredentials();
    InitServerSocket();
    g.WorkingOnline = true;
}

// Runs the queue until it has drained and the session has ended.
inline bool RunQueueToTheEnd(int milliseconds = 30000)
{
    RequestQueue::StartTimerQueue();
    return Wait::pumpUntil(
        [] {
            return RequestQueue::queueState().RequestQueueEntries.isEmpty() &&
                   !serverGlobals().LoggedIn && RequestQueue::queueState().RunningId == 0;
        },
        QDeadlineTimer(milliseconds));
}
