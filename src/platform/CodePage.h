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

} // namespace CodePage
