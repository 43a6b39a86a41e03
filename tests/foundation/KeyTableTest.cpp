#include "foundation/KeyTable.h"

#include "foundation/TextUtils.h"

#include <gtest/gtest.h>

namespace {

bool allPrintable(const QByteArray& text)
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return false;
    }
    return true;
}

TEST(KeyTable, FirstAndLastPagesGiveFullTexts)
{
    for (int16_t page : {0, 1, 509, 510}) {
        for (int16_t element : {0, 7}) {
            uint8_t pageByte = 0;
            const QByteArray text = GetKeyPage(page, element, pageByte);
            EXPECT_EQ(text.size(), 86) << page << "/" << element;
            EXPECT_TRUE(allPrintable(text)) << page << "/" << element;
        }
    }
}

TEST(KeyTable, PageOutOfRangeGivesEmptyTextAndKeepsPageByte)
{
    for (int16_t page : {int16_t(-1), int16_t(511), int16_t(-32768), int16_t(32767)}) {
        uint8_t pageByte = 0xA5;
        EXPECT_TRUE(GetKeyPage(page, 0, pageByte).isEmpty()) << page;
        EXPECT_EQ(pageByte, 0xA5) << page;
    }
    uint8_t pageByte = 0xA5;
    EXPECT_TRUE(GetKeyPage(3, 8, pageByte).isEmpty());
    EXPECT_TRUE(GetKeyPage(3, -1, pageByte).isEmpty());
    EXPECT_EQ(pageByte, 0xA5);
}

TEST(KeyTable, EveryElementOfOnePageSharesItsPageByte)
{
    uint8_t first = 0;
    GetKeyPage(200, 0, first);
    for (int16_t element = 1; element < 8; ++element) {
        uint8_t pageByte = static_cast<uint8_t>(first + 1);
        GetKeyPage(200, element, pageByte);
        EXPECT_EQ(pageByte, first);
    }
}

// The stored password is masked with one element against the same element of the page
// before; where the two agree the mask would leave a password character as it was.
TEST(KeyTable, NeighbouringPagesDifferAtEveryPosition)
{
    for (int16_t page = 1; page <= 510; ++page) {
        for (int16_t element = 0; element < 8; ++element) {
            uint8_t pageByte = 0;
            const QByteArray upper = GetKeyPage(page, element, pageByte);
            const QByteArray lower = GetKeyPage(page - 1, element, pageByte);
            for (int i = 0; i < upper.size(); ++i)
                ASSERT_NE(upper[i], lower[i]) << page << "/" << element << " at " << i;
        }
    }
}

// The challenge answer unscrambles each text into hexadecimal digit pairs and takes the page
// byte off each pair: every text must give an even number of digits, 32 key bytes (three
// texts in a row then hold the 93 an answer may need), and no key byte of zero.
TEST(KeyTable, EveryTextUnscramblesToNonZeroKeyBytes)
{
    for (int16_t page = 0; page <= 510; ++page) {
        for (int16_t element = 0; element < 8; ++element) {
            uint8_t pageByte = 0;
            const QByteArray hex = TextUtils::Unscramble(GetKeyPage(page, element, pageByte));
            ASSERT_EQ(hex.size(), 64) << page << "/" << element;
            for (int i = 0; i < hex.size(); i += 2) {
                bool ok = false;
                const int stored = hex.mid(i, 2).toInt(&ok, 16);
                ASSERT_TRUE(ok && hex.mid(i, 2) == hex.mid(i, 2).toUpper())
                    << page << "/" << element << ": " << hex.constData();
                ASSERT_NE((stored - pageByte + 256) % 256, 0) << page << "/" << element;
            }
        }
    }
}

} // namespace
