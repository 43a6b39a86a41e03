#pragma once

// Reading a file the program does not write itself only as far as it can be real: a ceiling
// of bytes and a cap of lines above anything the program's own limits can fill, so that a
// damaged or planted file can neither stall the program nor take its memory.

#include <QByteArray>
#include <QString>

namespace FileHead {

// The head of a file is its first `bytes` up to the last whole line, and of those the first
// `lines` lines that are not blank.
struct Limits
{
    qint64 bytes = 32 * 1024 * 1024;
    int lines = 32767;
};

struct Head
{
    bool opened = false;
    QByteArray bytes; // whole lines only when cut; the whole file otherwise
    bool cut = false; // the file passed a limit: it holds more than `bytes`
};

Head read(const QString& path, const Limits& limits);

} // namespace FileHead
