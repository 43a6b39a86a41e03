#include "platform/CodePage.h"

namespace {

// 0x80-0x9F differ from Latin-1; 0 marks the five bytes Windows-1252 leaves undefined,
// which map to the C1 control of the same value as the Windows converter does.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

namespace CodePage {

QChar toUnicode(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    if (b >= 0x80 && b <= 0x9F) {
        const char16_t mapped = kHighControls[b - 0x80];
        return QChar(mapped ? mapped : char16_t(b));
    }
    return QChar(char16_t(b));
}

char fromUnicode(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    for (int i = 0; i < 32; ++i) {
        const char16_t mapped = kHighControls[i];
        if (mapped == u || (mapped == 0 && u == 0x80 + i))
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

QByteArray fromUnicode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one character the code page cannot hold: one "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        out.append(fromUnicode(c));
    }
    return out;
}

QString toUnicode(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out.append(toUnicode(b));
    return out;
}

char toUpper(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
        return static_cast<char>(b - 0x20);
    switch (b) {
    case 0x9A: // small s with caron
    case 0x9C: // small oe
    case 0x9E: // small z with caron
        return static_cast<char>(b - 0x10);
    case 0xFF: // small y with diaeresis
        return static_cast<char>(0x9F);
    default:
        return byte;
    }
}

QString toUpper(const QString& text)
{
    QString upper = text;
    for (QChar& c : upper) {
        const char byte = fromUnicode(c);
        if (byte != '?')
            c = toUnicode(toUpper(byte));
    }
    return upper;
}

} // namespace CodePage
