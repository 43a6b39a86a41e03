/*
 * Checks how a 62-byte challenge is answered with two keys from the key table. A page and a
 * selector byte choose where each key starts; the answer is the challenge XORed with both keys,
 * except for four bytes that carry the choices themselves. The tests build up from decoding one
 * table entry, through cutting out a key, to complete answers that the fake server checks.
 */
#include "server/ChallengeAnswer.h"

#include "foundation/KeyTable.h"
#include "foundation/TextUtils.h"
#include "support/FakeMarketServer.h"

#include <gtest/gtest.h>

namespace {

// The key bytes of one table entry.
QByteArray entryBytes(int page, int element)
{
    // GetKeyPage fills this in along with the stored text, and the decoding needs it, so the
    // lookup must come first. The decoded text is hex and becomes bytes last.
    uint8_t pageByte = 0;
    const QByteArray stored = GetKeyPage(int16_t(page), int16_t(element), pageByte);
    return QByteArray::fromHex(DecodeKeyString(pageByte, TextUtils::Unscramble(stored)));
}

// Puts the special bytes at positions 0, 7, 14 and so on: {0x00, 0xFE} sets bytes 0 and 7. Nine
// fit, the last at 56; a tenth would land at 63, past the end.
QByteArray challengeWith(std::initializer_list<uint8_t> special)
{
    QByteArray challenge(62, '\0');
    for (int i = 0; i < 62; ++i)
        challenge[i] = static_cast<char>(i * 37 + 11);
    int at = 0;
    for (uint8_t byte : special)
        challenge[at++ * 7] = static_cast<char>(byte);
    return challenge;
}

} // namespace

TEST(ChallengeAnswer, DecodeKeyStringSubtractsThePageByte)
{
    // Each hex pair is reduced modulo 256: 05 - 10 gives F5 and 1a - 10 gives 0A. Lower-case
    // digits are accepted, and the result is in upper case.
    EXPECT_EQ(DecodeKeyString(0x10, "05FF1a10"), QByteArray("F5EF0A00"));
    EXPECT_EQ(DecodeKeyString(0, "0A"), QByteArray("0A"));
    EXPECT_EQ(DecodeKeyString(0xFF, "00"), QByteArray("01"));
}

TEST(ChallengeAnswer, FetchKeyStartsInsideTheJoinedEntries)
{
    const QByteArray joined = entryBytes(9, 1) + entryBytes(9, 2) + entryBytes(9, 3);
    // The later of the two keys ends at byte 93; with less, mid() would return a shortened value
    // to compare with.
    ASSERT_GE(joined.size(), 31 + 62);
    EXPECT_EQ(FetchKey(9, 37), joined.mid(5, 62)); // element 1, offset 5
    // The selector divided by 32 gives the element and the remainder the offset: 63 is element 1,
    // offset 31, the last start within that element.
    EXPECT_EQ(FetchKey(9, 63), joined.mid(31, 62));
    // After element 7 of page 255 come elements 0 and 1 of page 0.
    const QByteArray wrapped = entryBytes(255, 7) + entryBytes(0, 0) + entryBytes(0, 1);
    EXPECT_EQ(FetchKey(255, 7 * 32 + 2), wrapped.mid(2, 62));
}

TEST(ChallengeAnswer, SelectorsTravelInsideTheAnswer)
{
    const QByteArray challenge = challengeWith({0x00, 0xFE});
    const QByteArray answer = AnswerChallengeWith(challenge, 12, 200, 99, 31);
    ASSERT_EQ(answer.size(), 62);
    EXPECT_EQ(uint8_t(answer[1]), 12);
    EXPECT_EQ(uint8_t(answer[2]), 200);
    EXPECT_EQ(uint8_t(answer[30]), 99);
    EXPECT_EQ(uint8_t(answer[31]), 31);
    const QByteArray key1 = FetchKey(12, 200);
    const QByteArray key2 = FetchKey(99, 31);
    for (int i = 0; i < 62; ++i) {
        // These four positions hold the selectors in place of challenge bytes.
        if (i == 1 || i == 2 || i == 30 || i == 31)
            continue;
        // XOR with the same keys again undoes the first, which gives back the challenge byte.
        EXPECT_EQ(char(answer[i] ^ key1[i] ^ key2[i]), challenge[i]) << i;
    }
    // Equal pages move the second key to the next page; after 255 comes 0.
    EXPECT_EQ(uint8_t(AnswerChallengeWith(challenge, 7, 0, 7, 0)[30]), 8);
    // With equal pages and equal offsets both keys would be the same, and XORing with both would
    // leave the challenge unchanged.
    EXPECT_EQ(uint8_t(AnswerChallengeWith(challenge, 255, 0, 255, 0)[30]), 0);
}

TEST(ChallengeAnswer, TheServerAcceptsEveryAnswer)
{
    const QByteArray challenges[] = {challengeWith({}), challengeWith({0x00, 0xFE, 0xFE, 0x00}),
                                     QByteArray(62, '\xFE'), QByteArray(62, '\0')};
    for (const QByteArray& challenge : challenges) {
        // AnswerChallenge takes no selectors from the caller, so repeated rounds let it come up
        // with different ones.
        for (int round = 0; round < 50; ++round) {
            const QByteArray answer = AnswerChallenge(challenge);
            ASSERT_EQ(answer.size(), 62);
            EXPECT_NE(answer[1], answer[30]);
            EXPECT_TRUE(FakeMarketServer::AnswerValid(challenge, answer));
        }
        // The highest values together: the second page wraps to 0, and selector 255 is element 7,
        // offset 31, so the keys run on into the following page.
        EXPECT_TRUE(FakeMarketServer::AnswerValid(
            challenge, AnswerChallengeWith(challenge, 255, 255, 255, 255)));
    }
    // An answer for another challenge is refused.
    EXPECT_FALSE(
        FakeMarketServer::AnswerValid(challengeWith({1}), AnswerChallenge(challengeWith({2}))));
}
