#include "transfers/ProgressPicture.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressPicture, PercentAndText)
{
    EXPECT_EQ(ProgressPercent(0, 0), 0);
    EXPECT_EQ(ProgressPercent(5, 0), 0);
    EXPECT_EQ(ProgressPercent(1, 3), 33);
    EXPECT_EQ(ProgressPercent(int64_t(3) << 40, int64_t(4) << 40), 75); // beyond 32 bits
    EXPECT_EQ(ProgressText(0), QStringLiteral("%"));
    EXPECT_EQ(ProgressText(42), QStringLiteral("42%"));
    EXPECT_EQ(ProgressText(7, QStringLiteral("Red bike")), QStringLiteral("Red bike: 7%"));
}

TEST(ProgressPicture, BarsShowDoneAndTheCurrentFilesEnd)
{
    // Half done; the current file, once complete, brings it to 75 %.
    const QImage picture = DrawProgress(500, 1000, 0, 250, 200);
    ASSERT_EQ(picture.width(), 200);
    EXPECT_EQ(picture.pixelColor(10, 1), QColor(0, 0, 255));      // done: blue
    EXPECT_EQ(picture.pixelColor(140, 1), QColor(255, 255, 0));   // to the file's end: yellow
    EXPECT_EQ(picture.pixelColor(190, 1), QColor(255, 255, 255)); // the rest: back colour

    // Nothing arrived yet: no yellow bar; a total of 0 draws nothing at all.
    const QImage waiting = DrawProgress(0, 1000, 0, 250, 200);
    EXPECT_EQ(waiting.pixelColor(20, 1), QColor(255, 255, 255));
    const QImage empty = DrawProgress(10, 0, 0, 0, 50);
    EXPECT_EQ(empty.pixelColor(25, 7), QColor(255, 255, 255));
}

} // namespace
