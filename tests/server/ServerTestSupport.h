#pragma once

// Shared helpers of the server-link tests.

#include "foundation/ScopedXdgHome.h"
#include "foundation/ShowStatus.h"
#include "platform/Questions.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"
#include "server/ServerLink.h"
#include "server/ServerNeighbours.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QStringList>

// Wire text written readably: every "~" stands for the separator byte 0xFE.
inline QByteArray W(const char* text)
{
    QByteArray bytes(text);
    bytes.replace('~', '\xFE');
    return bytes;
}

// Stands in for the own-ads code: the listings the server link reads, and (unless given) the
// number of them marked active.
inline void setOwnListings(const QList<OwnListing>& listings)
{
    serverNeighbours().OwnListings = [listings] { return listings; };
}
inline void setActiveAdCount(int16_t count)
{
    serverNeighbours().ActiveAdCount = [count] { return count; };
}

// Every test starts from a fresh program state, with settings of its own, and leaves none
// behind.
class ServerLinkTest : public ::testing::Test
{
protected:
    ScopedXdgHome xdg;

    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }

    static void resetAll()
    {
        ResetServerLink();
        RequestQueue::ResetRequestQueue();
        resetServerGlobals();
        resetServerNeighbours();
        ClearStatusPanelTexts();
    }
};

// The same, keeping every text written to the main status panel.
class StatusRecordingTest : public ServerLinkTest
{
protected:
    void SetUp() override
    {
        ServerLinkTest::SetUp();
        SetStatusPanelWriter([this](int panel, const QString& text) {
            if (panel == 1)
                statuses.append(text);
        });
    }
    void TearDown() override
    {
        SetStatusPanelWriter(nullptr);
        ServerLinkTest::TearDown();
    }

    QStringList statuses;
};
