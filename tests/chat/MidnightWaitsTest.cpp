// The transfer waits across midnight: a download, an outgoing chat request and a locally queued
// download started just before midnight each end the stated seconds after they began.

#include "ChatBusFixture.h"

#include <cmath>

namespace {

constexpr double kDay = 86400.0;

TEST_F(ChatBusTest, TransferWaitsLastTheirSecondsAcrossMidnight)
{
    // The transfer limit lets one download run beside the chat request; a second waits.
    setSetting(Literals::SettingMaxTransfers, QStringLiteral("1"));
    int64_t clockMs = 0;
    double startOfCase = 0;
    int64_t msAtStartOfCase = 0;
    buyer->SetClock([&] { return clockMs; });
    buyer->SetMidnightClock(
        [&] { return std::fmod(startOfCase + double(clockMs - msAtStartOfCase) / 1000.0, kDay); });
    auto secondsLater = [&](int seconds) {
        clockMs = msAtStartOfCase + int64_t(seconds) * 1000;
        Wait::pumpFor(1500);
    };

    struct Case
    {
        const char* clock;
        double secondsSinceMidnight;
    };
    const Case cases[] = {
        {"23:58:50", 86330},
        {"23:59:00", 86340},
        {"23:59:59", 86399},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        startOfCase = c.secondsSinceMidnight;
        msAtStartOfCase = clockMs;
        const TransferTable& table = buyer->DownloadTable();
        const int download = table.Count();
        buyer->DownloadListing(silentContact(QStringLiteral("Red bike")), false,
                               hit(QStringLiteral("Red bike")), -1);
        buyerChat->RequestChat(silentContact(QStringLiteral("Red bike")));
        const int chat = download + 1;
        buyer->DownloadListing(silentContact(QStringLiteral("Lamp")), false,
                               hit(QStringLiteral("Lamp")), -1);
        const int queued = download + 2;
        ASSERT_EQ(table.Count(), queued + 1);
        ASSERT_TRUE(table.At(queued).Queued);
        EXPECT_EQ(buyerDownloads.TextMatrix(table.At(queued).Row, ColProgress),
                  QStringLiteral("Locally Queued"));

        secondsLater(0);
        secondsLater(59);
        EXPECT_FALSE(table.At(download).Finished);
        EXPECT_TRUE(buyerChat->ChatSessionActive());
        EXPECT_TRUE(table.At(queued).Queued);

        // The download's minute is up: it ends, and the queued one starts at the next tick.
        secondsLater(61);
        ASSERT_TRUE(waitFor([&] { return table.At(download).Finished; }, 10000));
        EXPECT_EQ(buyerDownloads.TextMatrix(table.At(download).Row, ColProgress),
                  QStringLiteral("User Unavailable."));
        ASSERT_TRUE(waitFor([&] { return !table.At(queued).Key.isEmpty(); }, 10000));
        EXPECT_FALSE(table.At(queued).Queued);

        secondsLater(69);
        EXPECT_TRUE(buyerChat->ChatSessionActive());
        secondsLater(71);
        ASSERT_TRUE(waitFor([&] { return table.At(chat).Finished; }, 10000));
        EXPECT_FALSE(buyerChat->ChatSessionActive());
        EXPECT_EQ(buyerDownloads.TextMatrix(table.At(chat).Row, ColProgress),
                  QStringLiteral("User Unavailable."));

        // The queued download waits its own minute from its start, after midnight.
        secondsLater(119);
        EXPECT_FALSE(table.At(queued).Finished);
        secondsLater(122);
        ASSERT_TRUE(waitFor([&] { return table.At(queued).Finished; }, 10000));
        EXPECT_EQ(buyerDownloads.TextMatrix(table.At(queued).Row, ColProgress),
                  QStringLiteral("User Unavailable."));
    }
}

} // namespace
