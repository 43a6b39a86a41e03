/*
 * Unscrambles the stored literals: three against known plain texts, then each table entry, which
 * must be non-empty, scramble back to the same bytes and have a name of its own.
 */
#include "foundation/Literals.h"

#include "foundation/TextUtils.h"

#include <gtest/gtest.h>
#include <QSet>

TEST(Literals, EveryLiteralUnscramblesToItsPlainText)
{
    EXPECT_EQ(TextUtils::Unscramble(Literals::SettingsAppName), QByteArray("Bazvin"));
    EXPECT_EQ(TextUtils::Unscramble(Literals::OwnAdsFolder), QByteArray("user/my_ads"));
    EXPECT_EQ(TextUtils::Unscramble(Literals::DefaultFileExclusions).left(5), QByteArray(".exe\\"));
    QSet<QByteArray> names;
    for (const Literals::Entry& entry : Literals::All) {
        const QByteArray plain = TextUtils::Unscramble(entry.scrambled);
        EXPECT_FALSE(plain.isEmpty()) << entry.name;
        // Re-scrambling gives the stored form back: the header was written by the tool.
        EXPECT_EQ(TextUtils::Scramble(plain), QByteArray(entry.scrambled)) << entry.name;
        // The set holds the names met so far, so the second of two equal names fails.
        EXPECT_FALSE(names.contains(entry.name)) << entry.name;
        names.insert(entry.name);
    }
}
