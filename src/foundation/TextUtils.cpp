/*
 * Converts byte texts between plain and encoded forms, tests them for blankness or a dotted-quad
 * shape, and draws random identifiers. The functions keep no state of their own; the shared pieces
 * are the small helpers at the top, which classify characters and map digits to values. PlainText
 * chains Unscramble and the code page, while Scramble runs the same bit stream in the opposite
 * direction, so the bit order and the nibble swap must change in both together. The Base64 and URL
 * pairs depend on each other in the same way.
 */
#include "foundation/TextUtils.h"

#include "platform/CodePage.h"

#include <QList>
#include <QRandomGenerator>

namespace TextUtils {

namespace {

// A character's place is its six-bit value, so this order must agree with the ranges in
// base64Index.
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kHexDigits[] = "0123456789ABCDEF";

// The index of `c` in the Base64 alphabet, or -1 when it is not in it.
int base64Index(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Takes both letter cases, although UrlEncode writes only upper case; -1 tells UrlDecode where the
// digits stop.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Compares plain ranges instead of asking the locale, so accented letters of the code page count
// as other bytes and get encoded or replaced.
bool isAsciiAlnum(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A printable character ("0" to "o") whose code modulo 64 is `bits`.
char printableSixBits(unsigned int bits)
{
    // Values 0 to 47 move up to 0x40-0x6F and 48 to 63 stay at 0x30-0x3F: 20 gives 0x54 "T", 48
    // gives "0". Adding 0x40 leaves the low six bits alone, and those are all Unscramble reads.
    return static_cast<char>(bits < 48 ? 0x40 + bits : bits);
}

char byteModulo256(int value)
{
    // C++ remainders keep the sign, hence the second step: -1 gives -1, then 255.
    return static_cast<char>(((value % 256) + 256) % 256);
}

} // namespace

bool IsBlank(QStringView text)
{
    return TrimBlanks(text).isEmpty();
}

bool IsBlank(QByteArrayView text)
{
    // The cast keeps a byte above 127 from being sign-extended where char is signed.
    for (char c : text)
        if (!IsBlank(char16_t(static_cast<unsigned char>(c))))
            return false;
    return true;
}

// The result is a view into the caller's characters and is valid only as long as they are. In a
// text of blanks only, the first loop takes `begin` up to `end`, the second does not run, and the
// view is empty.
QStringView TrimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin].unicode()))
        ++begin;
    while (end > begin && IsBlank(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

QString PlainText(const char* scrambled)
{
    return CodePage::toUnicode(Unscramble(QByteArray(scrambled)));
}

QByteArray SwapNibbles(const QByteArray& text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out[i] = static_cast<char>(((c & 0x0F) << 4) | (c >> 4));
    }
    return out;
}

// For example "T@" carries the six-bit values 0x14 and 0; the first eight bits make 0x14, the four
// left over are zero and dropped, and the swap turns 0x14 into 0x41, "A".
QByteArray Unscramble(const QByteArray& scrambled)
{
    QByteArray bytes;
    bytes.reserve(scrambled.size() * 6 / 8 + 1);
    unsigned int stream = 0; // pending bits, lowest first
    int pending = 0;
    for (char c : scrambled) {
        stream |= (static_cast<unsigned char>(c) & 0x3Fu) << pending;
        pending += 6;
        // At most six bits are pending before a character adds six, so one byte per pass is
        // enough.
        if (pending >= 8) {
            if (const char byte = static_cast<char>(stream & 0xFFu))
                bytes.append(byte);
            stream >>= 8;
            pending -= 8;
        }
    }
    // A last byte filled only in part keeps the bits it has.
    if (pending > 0 && (stream & 0xFFu) != 0)
        bytes.append(static_cast<char>(stream & 0xFFu));
    return SwapNibbles(bytes);
}

QByteArray Scramble(const QByteArray& plain)
{
    const QByteArray bytes = SwapNibbles(plain);
    QByteArray out;
    out.reserve(bytes.size() * 8 / 6 + 1);
    unsigned int stream = 0;
    int pending = 0;
    for (char c : bytes) {
        stream |= static_cast<unsigned int>(static_cast<unsigned char>(c)) << pending;
        pending += 8;
        // Up to four bits wait from the byte before, so twelve can be pending and two characters
        // may come out of one byte.
        while (pending >= 6) {
            out.append(printableSixBits(stream & 0x3Fu));
            stream >>= 6;
            pending -= 6;
        }
    }
    // The rest is padded with zero bits, which Unscramble drops as a zero byte.
    if (pending > 0)
        out.append(printableSixBits(stream & 0x3Fu));
    return out;
}

QByteArray UrlEncode(const QByteArray& text, bool spaceAsPlus)
{
    QByteArray out;
    // Room for the longest result, in which every byte becomes three characters.
    out.reserve(text.size() * 3);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isAsciiAlnum(c)) {
            out.append(ch);
        } else if (c == ' ' && spaceAsPlus) {
            out.append('+');
        } else {
            // A literal "+" also comes here and becomes "%2B", so UrlDecode can tell it from an
            // encoded blank.
            out.append('%');
            out.append(kHexDigits[c >> 4]);
            out.append(kHexDigits[c & 0x0F]);
        }
    }
    return out;
}

QByteArray UrlDecode(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.append(' ');
        } else if (c == '%') {
            // As far as the (up to) two characters are hexadecimal digits.
            int value = 0;
            // "%41" gives 4 * 16 + 1 = 65, "A"; "%4G" stops at the G and gives 4. A "%" at the
            // very end gives a zero byte.
            for (qsizetype k = i + 1; k < i + 3 && k < text.size(); ++k) {
                const int digit = hexValue(text[k]);
                if (digit < 0)
                    break;
                value = value * 16 + digit;
            }
            out.append(static_cast<char>(value));
            // Skips both characters even if they were no digits; the loop's own step passes the
            // "%".
            i += 2;
        } else {
            out.append(c);
        }
    }
    return out;
}

// Replacement is one for one, so different texts can give the same name: "a b" and "a/b" both
// become "a_b".
QByteArray SafeFileName(const QByteArray& text)
{
    QByteArray out = text;
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if (!isAsciiAlnum(c) && c != '-' && c != '.' && c != '_')
            ch = '_';
    }
    return out;
}

QByteArray Base64Encode(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        const qsizetype n = qMin<qsizetype>(3, bytes.size() - i);
        // Up to three bytes fill 24 bits from the top, with missing ones left zero. A lone "M"
        // (0x4D) gives the indexes 19 and 16, "TQ"; n bytes always yield n + 1 characters.
        unsigned int group = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1)
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (n > 2)
            group |= static_cast<unsigned char>(bytes[i + 2]);
        out.append(kBase64Alphabet[(group >> 18) & 0x3F]);
        out.append(kBase64Alphabet[(group >> 12) & 0x3F]);
        if (n > 1)
            out.append(kBase64Alphabet[(group >> 6) & 0x3F]);
        if (n > 2)
            out.append(kBase64Alphabet[group & 0x3F]);
    }
    return out;
}

QByteArray Base64Decode(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size() / 4 * 3 + 3);
    // A character outside the alphabet still takes up its place in the group, so it does not shift
    // those after it.
    for (qsizetype i = 0; i < text.size(); i += 4) {
        int idx[4];
        for (int k = 0; k < 4; ++k)
            idx[k] = (i + k < text.size()) ? base64Index(text[i + k]) : -1;
        const auto [a, b, c, d] = idx;
        // An absent index counts as -1 in the formulas; bytes wrap to 0..255.
        if (b >= 0)
            out.append(byteModulo256(4 * a + b / 16));
        if (c >= 0)
            out.append(byteModulo256(16 * b + c / 4));
        if (d >= 0)
            out.append(byteModulo256(64 * c + d));
    }
    return out;
}

QByteArray NewUniqueId()
{
    // One generator for the whole run, seeded once by the system: ids drawn within one
    // clock tick differ (a generator re-seeded from the clock at every call repeats them).
    QRandomGenerator* random = QRandomGenerator::global();
    QByteArray id;
    // 32 digits, four hyphens and two braces.
    id.reserve(38);
    id.append('{');
    const int groups[] = {8, 4, 4, 4, 12};
    for (int g = 0; g < 5; ++g) {
        if (g > 0)
            id.append('-');
        for (int k = 0; k < groups[g]; ++k) {
            if (random->bounded(2) == 0)
                id.append(static_cast<char>('0' + random->bounded(10)));
            else
                id.append(static_cast<char>('A' + random->bounded(6)));
        }
    }
    id.append('}');
    return id;
}

bool IsDottedQuad(const QByteArray& text)
{
    if (!text.contains('.'))
        return false;
    // Splitting keeps empty parts, so "1..2.3" has four parts and fails below for having no digits
    // in one.
    const QList<QByteArray> parts = text.split('.');
    if (parts.size() != 4)
        return false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // A number: blanks around it allowed, an optional sign, decimal digits.
        const QByteArray part = parts[i].trimmed();
        qsizetype pos = 0;
        bool negative = false;
        if (pos < part.size() && (part[pos] == '-' || part[pos] == '+'))
            negative = part[pos++] == '-';
        if (pos == part.size())
            return false;
        long long value = 0;
        for (; pos < part.size(); ++pos) {
            if (part[pos] < '0' || part[pos] > '9')
                return false;
            // Stops growing at four significant digits, so a long number cannot overflow yet still
            // exceeds the limit; the loop goes on to check the remaining characters.
            if (value < 1000)
                value = value * 10 + (part[pos] - '0');
        }
        if (negative)
            continue; // no lower bound
        if (value > (i == 0 ? 239 : 255))
            return false;
    }
    return true;
}

} // namespace TextUtils
