#pragma once

// Texts that a peer sends and that reach the host over the bus: names, chat lines, the
// listing name, and the file list built from names. A bus text cannot carry NUL, and the
// host reads the file list line by line, so a peer's text never brings either: each NUL,
// CR and LF in it becomes a blank. The file list keeps only its newest entries, up to
// `MaxFileListLength` characters.

#include <QByteArray>
#include <QString>

namespace PeerText {

inline constexpr qsizetype MaxFileListLength = 64 * 1024;

// `text` with every NUL, CR and LF replaced by a blank.
QByteArray OneLine(const QByteArray& text);
QString OneLine(const QString& text);

// A text from the peer as the host gets it: one line, from the wire's code page to Unicode.
QString ForBus(const QByteArray& text);

// Puts `entry` (made one line) and CR LF in front of `list`, then drops the oldest entries
// beyond MaxFileListLength; an entry longer than that on its own is cut.
void PrependEntry(QByteArray& list, const QByteArray& entry);
void PrependEntry(QString& list, const QString& entry);

} // namespace PeerText
