/*
 * Builds messages as bytes and takes arrivals apart at fixed positions. The building side refuses
 * numbers outside their fields, while the reading side refuses nothing: missing digits count as 0
 * and missing text as empty, so a caller has to judge the values.
 */
#include "peer/protocol/PeerProtocol.h"

#include <limits>

namespace PeerProtocol {

namespace {

// Pads but never cuts: 42 at width 4 gives "0042", while a longer number would widen the field and
// shift what follows. That is why folderSummary and fileHeader check their ranges first.
QByteArray padded(qint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, '0');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

QByteArray codeText(Code code)
{
    return padded(static_cast<int>(code), 3);
}

QByteArray message(Code code, const QByteArray& payload)
{
    return codeText(code) + payload;
}

std::optional<QByteArray> folderSummary(qint64 totalLength)
{
    if (totalLength < 0 || totalLength > MaxFolderLength)
        return std::nullopt;
    return message(Code::FolderSummary, padded(totalLength, FolderLengthDigits));
}

std::optional<QByteArray> fileHeader(qint64 fileLength, int fileCount, const QByteArray& name)
{
    if (fileLength < 0 || fileLength > MaxFileLength || fileCount < 0 || fileCount > MaxFileCount)
        return std::nullopt;
    return message(Code::FileHeader, padded(fileLength, FileLengthDigits) +
                                         padded(fileCount, FileCountDigits) + name);
}

QByteArray chatLine(const QByteArray& text)
{
    return message(Code::ChatLine, text + ChatEndByte);
}

Arrival readArrival(const QByteArray& arrival)
{
    return {static_cast<int>(leadingNumber(arrival.left(3))), arrival.mid(3)};
}

qint64 leadingNumber(const QByteArray& field)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (char c : field) {
        if (!isDigit(c))
            break;
        const int digit = c - '0';
        // Tested before multiplying, since signed overflow is undefined. For 9223372036854775807
        // the last step compares 922337203685477580 with an equal limit and passes; a last digit
        // of 8 lowers the limit by one, and max is returned.
        if (value > (max - digit) / 10)
            return max;
        value = value * 10 + digit;
    }
    return value;
}

FileHeaderFields readFileHeader(const QByteArray& payload)
{
    // Payload "0000012340007a.txt" gives length 1234, count 7 and name "a.txt".
    FileHeaderFields fields;
    fields.length = leadingNumber(payload.left(FileLengthDigits));
    fields.count = static_cast<int>(leadingNumber(payload.mid(FileLengthDigits, FileCountDigits)));
    fields.name = payload.mid(FileLengthDigits + FileCountDigits);
    return fields;
}

qint64 readFolderSummary(const QByteArray& payload)
{
    // The digits are not cut at ten, so the result can exceed MaxFolderLength.
    return leadingNumber(payload);
}

QByteArray readFolderSummaryText(const QByteArray& payload)
{
    return payload.mid(FileLengthDigits + FileCountDigits);
}

QByteArray readChatText(const QByteArray& payload)
{
    const qsizetype end = payload.indexOf(ChatEndByte);
    if (end <= 0)
        return payload;
    return payload.left(end);
}

} // namespace PeerProtocol
