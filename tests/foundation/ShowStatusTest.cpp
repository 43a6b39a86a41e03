#include "foundation/ShowStatus.h"

#include <gtest/gtest.h>
#include <QList>
#include <QPair>
#include <QTimer>

namespace {

struct RecordingWriter
{
    QList<QPair<int, QString>> writes;
    RecordingWriter()
    {
        ClearStatusPanelTexts();
        SetStatusPanelWriter([this](int panel, const QString& text) {
            writes.append({panel, text});
        });
    }
    ~RecordingWriter() { SetStatusPanelWriter(nullptr); }
};

} // namespace

TEST(ShowStatus, FollowUpWaitsPastTheRoundedSecondPlusOne)
{
    struct Case
    {
        int clockMs;
        int delayMs;
    };
    const Case cases[] = {
        {100'500, 501},     // 100.5 rounds to the even 100: deadline 101
        {101'500, 1501},    // 101.5 rounds to the even 102: deadline 103
        {100'499, 502},     // rounds down
        {100'501, 1500},    // rounds up
        {0, 1001},          // midnight itself
        {86'399'700, 1301}, // deadline wraps to second 1 of the next day: still a full wait
        {86'399'500, 1501}, // 86399.5 rounds to 86400; the deadline wraps past midnight
    };
    for (const Case& c : cases)
        EXPECT_EQ(FollowUpDelayMs(c.clockMs), c.delayMs) << "clock " << c.clockMs;
}

TEST(ShowStatus, ShowsTextsInTheirPanels)
{
    RecordingWriter writer;
    ShowStatus("1");
    ShowStatus("Exiting...", 3);
    ShowStatus("not shown", 2, QString(), false);
    const QList<QPair<int, QString>> expected{{1, "*1*"}, {3, "Exiting..."}};
    EXPECT_EQ(writer.writes, expected);
    EXPECT_EQ(StatusPanelText(0), "*1*");
    EXPECT_EQ(StatusPanelText(2), "");
}

TEST(ShowStatus, FollowUpReplacesTheTextWhileEventsRun)
{
    RecordingWriter writer;
    // Events keep running during the wait, other status texts included.
    QTimer::singleShot(0, [] { ShowStatus("during the wait", 2); });
    ShowStatus("1", 0, "done");
    const QList<QPair<int, QString>> expected{{1, "*1*"}, {2, "during the wait"}, {1, "done"}};
    EXPECT_EQ(writer.writes, expected);

    writer.writes.clear();
    ShowStatus("skipped", 1, "only the follow-up", false);
    const QList<QPair<int, QString>> followUpOnly{{1, "only the follow-up"}};
    EXPECT_EQ(writer.writes, followUpOnly);
}
