#pragma once

// The answer to the server's login challenge: the 62-byte challenge combined (XOR) with two
// 62-byte keys from the program's key table, which the server holds as well. The four bytes
// that choose the keys travel inside the answer at positions 2, 3, 31 and 32, so the server
// can take the same keys and undo the combination.

#include <cstdint>
#include <QByteArray>

// The answer for a challenge, with freshly drawn selector bytes.
QByteArray AnswerChallenge(const QByteArray& challenge);
// The answer with given selector bytes (a and c choose pages, b and d a start in them).
// When c equals a it is moved to the next page, so the two keys come from different pages.
QByteArray AnswerChallengeWith(const QByteArray& challenge, uint8_t a, uint8_t b, uint8_t c,
                               uint8_t d);
// The 62 key bytes that start at byte (selector mod 32) of the three table entries from
// (page, selector / 32) on; after element 7 comes element 0 of the next page, after page
// 255 page 0.
QByteArray FetchKey(int page, int selector);
// Every hexadecimal pair of `text` less the page byte (modulo 256), as two upper-case
// hexadecimal digits.
QByteArray DecodeKeyString(uint8_t pageByte, const QByteArray& text);
