/*
 * Checks the byte-level text helpers against tables of worked values and by round trips. Where two
 * helpers undo each other, the output of one is fed to the other and has to give the input back,
 * with allBytesFrom1 supplying the bytes 1 to 255. Inputs that hold a zero byte are built with an
 * explicit length, since a plain literal would end at the zero.
 */
#include "foundation/TextUtils.h"

#include <gtest/gtest.h>
#include <QSet>

using namespace TextUtils;

namespace {

// Byte 0 is left out because Unscramble drops zero bytes, so it could not survive that round trip.
QByteArray allBytesFrom1()
{
    QByteArray bytes;
    for (int b = 1; b < 256; ++b)
        bytes.append(static_cast<char>(b));
    return bytes;
}

} // namespace

TEST(TextUtils, SwapNibblesExchangesHalves)
{
    EXPECT_EQ(SwapNibbles(QByteArray("\x12\xAB\x0F\x00", 4)), QByteArray("\x21\xBA\xF0\x00", 4));
}

// In the zero-byte case the only set bit is bit 18, the lowest of the fourth group. It falls on
// bit 2 of byte 2, giving 0x04, which swaps to 0x40; bytes 0 and 1 are zero and vanish.
TEST(TextUtils, UnscrambleFollowsTheBitLayout)
{
    // Hand-worked: the six-bit groups 0x01 and 0x3F fill bits 0-11: byte 0 = 0xC1
    // (0b11000001), the four bits left over form 0x0F; swapped: 0x1C, 0xF0.
    EXPECT_EQ(Unscramble(QByteArray("\x01\x3F", 2)), QByteArray("\x1C\xF0", 2));
    // Only the lowest six bits of a character count: "A" (0x41) carries 0x01.
    EXPECT_EQ(Unscramble("A\x7F"), Unscramble(QByteArray("\x01\x3F", 2)));
    // Zero bytes are left out wherever they stand.
    EXPECT_EQ(Unscramble(QByteArray("\x00\x00\x00\x01", 4)), QByteArray(1, '\x40'));
    EXPECT_EQ(Unscramble(QByteArray()), QByteArray());
}

// One, two and three bytes make 8, 16 and 24 bits, so the last six-bit group is part filled in the
// first two cases and full in the third. The 64 characters from '0' to 'o' all differ in their
// lowest six bits, which is all that Unscramble reads.
TEST(TextUtils, ScrambleRoundTripsEveryByte)
{
    const QByteArray cases[] = {
        "", "a", "ab", "abc", "Bazvin", "user/my_ads/", "caf\xE9 \x80\x9F\xFF", allBytesFrom1()};
    for (const QByteArray& plain : cases) {
        const QByteArray scrambled = Scramble(plain);
        for (char c : scrambled)
            EXPECT_TRUE(c >= '0' && c <= 'o') << plain.toHex().constData();
        EXPECT_EQ(Unscramble(scrambled), plain) << plain.toHex().constData();
    }
}

TEST(TextUtils, UrlEncodeTable)
{
    struct Case
    {
        QByteArray text;
        bool plus;
        QByteArray encoded;
    };
    const Case cases[] = {
        {"a b", true, "a+b"},
        {"a b", false, "a%20b"},
        {"x=1&y", false, "x%3D1%26y"},
        {"line\nfeed/", true, "line%0Afeed%2F"},
        {"caf\xE9", true, "caf%E9"},
        {"\x80\xFF-._~", false, "%80%FF%2D%2E%5F%7E"},
        {QByteArray("\x00", 1), false, "%00"},
        {"", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlEncode(c.text, c.plus), c.encoded) << c.text.constData();
}

TEST(TextUtils, UrlDecodeTable)
{
    struct Case
    {
        QByteArray text;
        QByteArray decoded;
    };
    // A percent sign takes up to two characters after it, and one that is no hex digit adds
    // nothing: "100%" ends in byte 0, and "%zz1" gives byte 0 and then "1". That last literal is
    // split because "\x001" would be read as one escape.
    const Case cases[] = {
        {"a+b%41", "a bA"},
        {"100%", QByteArray("100\x00", 4)},
        {"%4", "\x04"},
        {"%e9%E9", "\xE9\xE9"},
        {"%4G!", "\x04!"}, // "G" is no digit but is consumed with the "4"
        {"%zz1", QByteArray("\x00"
                            "1",
                            2)},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlDecode(c.text), c.decoded) << c.text.constData();
}

TEST(TextUtils, UrlDecodeUndoesUrlEncode)
{
    const QByteArray all = allBytesFrom1();
    // A literal plus sign has to be escaped here, or it would come back as a space.
    EXPECT_EQ(UrlDecode(UrlEncode(all, true)), all);
    EXPECT_EQ(UrlDecode(UrlEncode(all, false)), all);
}

TEST(TextUtils, SafeFileNameKeepsLength)
{
    EXPECT_EQ(SafeFileName("My ad: caf\xE9.jpg"), QByteArray("My_ad__caf_.jpg"));
    EXPECT_EQ(SafeFileName("../a\\b/c\x01-Z_9"), QByteArray(".._a_b_c_-Z_9"));
    EXPECT_EQ(SafeFileName(""), QByteArray(""));
}

TEST(TextUtils, Base64Table)
{
    struct Case
    {
        QByteArray bytes;
        QByteArray encoded;
    };
    const Case cases[] = {
        {"", ""},        {"a", "YQ"},        {"ab", "YWI"},
        {"abc", "YWJj"}, {"abcd", "YWJjZA"}, {QByteArray("\x00\xFF\xE9\x80", 4), "AP/pgA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Base64Encode(c.bytes), c.encoded) << c.bytes.toHex().constData();
        EXPECT_EQ(Base64Decode(c.encoded), c.bytes) << c.encoded.constData();
    }
}

TEST(TextUtils, Base64DecodeAcceptsPaddingAndMatchesStandardDecoding)
{
    EXPECT_EQ(Base64Decode("YQ=="), QByteArray("a"));
    EXPECT_EQ(Base64Decode("YQ"), QByteArray("a"));
    EXPECT_EQ(Base64Decode("YWI="), QByteArray("ab"));
    const QByteArray all = allBytesFrom1() + QByteArray(3, '\0');
    // Steps of 37 meet all three remainders modulo 3, so each kind of ending is covered: 37 leaves
    // 1, 74 leaves 2, 111 leaves 0.
    for (qsizetype n = 0; n < all.size(); n += 37) {
        const QByteArray bytes = all.left(n);
        EXPECT_EQ(Base64Decode(bytes.toBase64()), bytes) << n;
        EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes) << n;
    }
}

TEST(TextUtils, IsDottedQuadTable)
{
    struct Case
    {
        QByteArray text;
        bool expected;
    };
    // The first number passes at 239 and fails at 240, the last fails at 256, and a number too
    // long for an integer fails rather than wrapping.
    const Case cases[] = {
        {"239.255.255.255", true},
        {"240.0.0.1", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"1..2.3", false},
        {"a.b.c.d", false},
        {"-1.0.0.0", true},
        {"127.0.0.1", true},
        {"1.2.3.256", false},
        {"1.2.3.4x", false},
        {"", false},
        {"1234", false},
        {"0.0.0.99999999999999999999", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDottedQuad(c.text), c.expected) << c.text.constData();
}

TEST(TextUtils, NewUniqueIdHasGuidShapeAndDoesNotRepeat)
{
    QSet<QByteArray> seen;
    for (int i = 0; i < 1000; ++i) {
        const QByteArray id = NewUniqueId();
        // Stops the test on a wrong length, so the indexing below stays in range.
        ASSERT_EQ(id.size(), 38);
        for (qsizetype k = 0; k < id.size(); ++k) {
            const char c = id[k];
            if (k == 0)
                EXPECT_EQ(c, '{');
            else if (k == 37)
                EXPECT_EQ(c, '}');
            else if (k == 9 || k == 14 || k == 19 || k == 24)
                EXPECT_EQ(c, '-');
            else
                EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << id.constData();
        }
        seen.insert(id);
    }
    // Drawn back to back within one clock tick, yet all different.
    EXPECT_EQ(seen.size(), 1000);
}

TEST(TextUtils, BlankMeansSpacesAndTabsOnly)
{
    const struct
    {
        const char* text;
        bool blank;
    } cases[] = {{"", true},    {" ", true},     {"\t \t", true}, {" a ", false},
                 {"\n", false}, {" \r ", false}, {"0", false},    {"\xA0", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsBlank(QString::fromLatin1(c.text)), c.blank) << c.text;
        EXPECT_EQ(IsBlank(QByteArrayView(c.text)), c.blank) << c.text;
    }
    EXPECT_EQ(TrimBlanks(u"\t 7 \t"), u"7");
    EXPECT_EQ(TrimBlanks(u" \n "), u"\n");
}

// Only a pointer is passed, so the length comes from the terminating zero; scrambled text holds no
// zero byte that could end it early.
TEST(TextUtils, PlainTextReadsTheUnscrambledBytesInTheCodePage)
{
    // 0x80 is the euro sign in the code page, not U+0080.
    EXPECT_EQ(PlainText(Scramble("caf\xE9 \x80").constData()), QString::fromUtf8("café €"));
}
