/*
 * Builds the login answer by XORing the challenge with two keys cut from the key table.
 * AnswerChallenge draws the four selector bytes and passes them to AnswerChallengeWith, which
 * calls FetchKey once for each page and start. FetchKey joins three decoded entries into one
 * hexadecimal string and reads the key bytes out of it.
 */
#include "server/ChallengeAnswer.h"

#include "foundation/KeyTable.h"
#include "foundation/TextUtils.h"
#include "server/protocol.h"

#include <QRandomGenerator>

namespace {

// A pair that is not hexadecimal or lies past the end counts as 0, so a short entry yields zero
// bytes.
int hexPair(const QByteArray& text, int at)
{
    bool ok = false;
    const int value = text.mid(at, 2).toInt(&ok, 16);
    return ok ? value : 0;
}

} // namespace

QByteArray DecodeKeyString(uint8_t pageByte, const QByteArray& text)
{
    QByteArray decoded;
    decoded.reserve(text.size());
    for (int i = 0; i + 1 < text.size(); i += 2) {
        // Adding 256 keeps the difference from going negative: pair 05 under page byte 16 gives 5
        // - 16 + 256 = 245, written F5.
        const int value = (hexPair(text, i) - pageByte + 256) % 256;
        decoded += QByteArray::number(value, 16).toUpper().rightJustified(2, '0');
    }
    return decoded;
}

QByteArray FetchKey(int page, int selector)
{
    // Selector 77 gives element 2 and offset 13.
    int element = selector / 32;
    const int offset = selector % 32;
    QByteArray joined;
    for (int entry = 0; entry < 3; ++entry) {
        uint8_t pageByte = 0;
        const QByteArray stored =
            GetKeyPage(static_cast<int16_t>(page), static_cast<int16_t>(element), pageByte);
        joined += DecodeKeyString(pageByte, TextUtils::Unscramble(stored));
        if (++element > 7) {
            element = 0;
            page = page >= 255 ? 0 : page + 1;
        }
    }
    QByteArray key(protocol::ChallengeLength, '\0');
    for (int i = 0; i < protocol::ChallengeLength; ++i)
        key[i] = static_cast<char>(hexPair(joined, (offset + i) * 2));
    return key;
}

QByteArray AnswerChallengeWith(const QByteArray& challenge, uint8_t a, uint8_t b, uint8_t c,
                               uint8_t d)
{
    // This comes before the keys are fetched and c is written into the answer, so the server reads
    // the page really used. The same page and start twice would cancel out in the XOR.
    if (c == a)
        c = a == 255 ? 0 : a + 1;
    const QByteArray key1 = FetchKey(a, b);
    const QByteArray key2 = FetchKey(c, d);
    QByteArray answer(protocol::ChallengeLength, '\0');
    for (int i = 0; i < protocol::ChallengeLength; ++i) {
        // A short challenge is filled up with zero bytes; a longer one is cut.
        const char ch = i < challenge.size() ? challenge[i] : '\0';
        answer[i] = static_cast<char>(ch ^ key1[i] ^ key2[i]);
    }
    // Positions 2, 3, 31 and 32 (counting from 1) carry the selector bytes instead.
    answer[1] = static_cast<char>(a);
    answer[2] = static_cast<char>(b);
    answer[30] = static_cast<char>(c);
    answer[31] = static_cast<char>(d);
    return answer;
}

QByteArray AnswerChallenge(const QByteArray& challenge)
{
    auto draw = [] { return static_cast<uint8_t>(QRandomGenerator::global()->bounded(256)); };
    const uint8_t a = draw();
    const uint8_t b = draw();
    const uint8_t c = draw();
    const uint8_t d = draw();
    return AnswerChallengeWith(challenge, a, b, c, d);
}
