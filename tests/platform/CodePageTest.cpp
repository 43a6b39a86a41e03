/*
 * Checks the one-byte code page against Unicode in both directions, then its upper-casing. The
 * tables follow Windows-1252, where bytes 0x80 to 0x9F hold printable characters that Latin-1
 * lacks.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, EveryByteRoundTrips)
{
    // The counter is an int because a one-byte counter could not reach 256 and the loop would not
    // end.
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        EXPECT_EQ(CodePage::fromUnicode(CodePage::toUnicode(byte)), byte) << b;
    }
}

TEST(CodePage, HighControlsAreTheWindowsCharacters)
{
    struct Case
    {
        unsigned char byte;
        char16_t unicode;
    };
    // From 0xA0 up, byte and code point are equal. 0x81 has no character in Windows-1252 and maps
    // to the control code of the same number, which keeps the round trip whole.
    const Case cases[] = {{0x80, 0x20AC}, {0x85, 0x2026}, {0x92, 0x2019}, {0x9F, 0x0178},
                          {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFE, 0x00FE}, {0x81, 0x0081}};
    for (const Case& c : cases) {
        EXPECT_EQ(CodePage::toUnicode(static_cast<char>(c.byte)).unicode(), c.unicode);
        EXPECT_EQ(static_cast<unsigned char>(CodePage::fromUnicode(QChar(c.unicode))), c.byte);
    }
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks)
{
    // The emoji takes two UTF-16 units but must give a single question mark.
    EXPECT_EQ(CodePage::fromUnicode(QStringLiteral("a\u4e2db\U0001F600c")), QByteArray("a?b?c"));
}

TEST(CodePage, UpperCaseKeepsOneByteOneByte)
{
    QByteArray lower, expected;
    for (int b = 0; b < 256; ++b)
        lower += static_cast<char>(b);
    expected = lower;
    for (int b = 'a'; b <= 'z'; ++b)
        expected[b] = static_cast<char>(b - 0x20);
    // 0xF7 is the division sign, which has no upper case. 0xFF lies outside this range because its
    // capital is at 0x9F, not 0x20 lower.
    for (int b = 0xE0; b <= 0xFE; ++b)
        if (b != 0xF7)
            expected[b] = static_cast<char>(b - 0x20);
    expected[0x9A] = '\x8A';
    expected[0x9C] = '\x8C';
    expected[0x9E] = '\x8E';
    expected[0xFF] = '\x9F';
    QByteArray upper;
    for (char byte : lower)
        upper += CodePage::toUpper(byte);
    EXPECT_EQ(upper, expected);

    // Texts: "ß" and "µ" stay (Unicode would make "SS" and a Greek capital), and a
    // character outside the code page is left alone rather than turned into "?".
    EXPECT_EQ(CodePage::toUpper(QStringLiteral("straße µm ÿœ 中x")),
              QStringLiteral("STRAßE µM ŸŒ 中X"));
}
