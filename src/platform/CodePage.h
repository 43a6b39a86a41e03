#pragma once

// The system's code page: Windows-1252, one byte per character.
// Wire messages, data files and HTML pages are bytes (QByteArray); text crosses into
// QString only at the user interface, through these two functions.

#include <QByteArray>
#include <QString>

namespace CodePage {

// Every character the code page cannot hold becomes "?".
QByteArray fromUnicode(const QString& text);
QString toUnicode(const QByteArray& bytes);

// One character of the code page, or '?' when it has none.
char fromUnicode(QChar c);
QChar toUnicode(char byte);

// Upper case as the code page has it, one byte to one byte: a-z, the accented small letters
// 0xE0-0xFE (not the division sign 0xF7), and the small letters 0x9A, 0x9C, 0x9E and 0xFF,
// whose capitals lie in 0x80-0x9F. Letters without a capital in the code page (0xDF sharp s,
// 0xB5 micro sign) stay.
char toUpper(char byte);
// The same for each character of a text the code page holds; other characters stay as they
// are. The text keeps its length.
QString toUpper(const QString& text);

} // namespace CodePage
