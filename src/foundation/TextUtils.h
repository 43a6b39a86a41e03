#pragma once

// Text and identifier utilities shared by the whole program. Texts are bytes of the code
// page (one byte per character, platform/CodePage.h), never UTF-8: every function works on
// character codes 0 to 255.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace TextUtils {

// A blank is a space or a tab; a blank text is empty or made of blanks only. Every test for
// blankness in the program asks these, so a value means the same everywhere.
constexpr bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}
bool IsBlank(QStringView text);
bool IsBlank(QByteArrayView text);
// The text without its leading and trailing blanks.
QStringView TrimBlanks(QStringView text);

// The plain text of a built-in scrambled name (foundation/Literals.h: settings keys, file
// and folder names, web paths), read in the code page.
QString PlainText(const char* scrambled);

// Turns a built-in scrambled text (foundation/Literals.h) into plain text: the lowest six
// bits of every input byte are laid end to end (lowest bit first), cut into bytes, zero
// bytes dropped, and the nibbles of every byte swapped.
QByteArray Unscramble(const QByteArray& scrambled);

// Exchanges the upper and lower four bits of every byte.
QByteArray SwapNibbles(const QByteArray& text);

// The inverse of Unscramble, for the literal tool and tests: printable bytes ("0" to "o")
// that Unscramble turns back into `plain`. A zero byte of `plain` cannot be carried.
QByteArray Scramble(const QByteArray& plain);

// Form-style encoding: letters and digits stay, a blank becomes "+" (spaceAsPlus) or "%20",
// every other byte "%XX" in upper-case hexadecimal.
QByteArray UrlEncode(const QByteArray& text, bool spaceAsPlus);

// "+" becomes a blank; "%" takes the next two characters as hexadecimal as far as they are
// hexadecimal digits (none gives 0) and consumes both; everything else is copied.
QByteArray UrlDecode(const QByteArray& text);

// Every byte other than A-Z, a-z, 0-9, "-", "." and "_" becomes "_"; the length stays.
QByteArray SafeFileName(const QByteArray& text);

// Standard Base64 alphabet, no "=" padding, no line breaks.
QByteArray Base64Encode(const QByteArray& bytes);

// Decodes groups of four characters by position; characters outside the alphabet ("="
// included) and missing ones count as absent, so padded and unpadded text both decode.
QByteArray Base64Decode(const QByteArray& text);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" of random upper-case hexadecimal digits (a digit
// or a letter at even odds, then uniform within its kind), drawn from the program's one
// generator, seeded once.
QByteArray NewUniqueId();

// Four "."-separated numbers, the first at most 239 and the others at most 255 (no lower
// bound).
bool IsDottedQuad(const QByteArray& text);

} // namespace TextUtils
