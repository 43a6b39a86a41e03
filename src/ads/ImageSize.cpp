/*
 * Reads picture dimensions straight from the header bytes of GIF and JPEG files. Both readers
 * check the signature, pick out the two sizes and pass them through one range check, and every
 * failure returns a default `ImageSize`.
 */
#include "ads/ImageSize.h"

#include <QFile>

namespace {

// A 16-bit size as the page keeps it; larger values are unknown.
ImageSize fitting(int width, int height)
{
    // One dimension out of range discards both: 40000 x 10 gives 0 x 0.
    if (width < 0 || width > 32767 || height < 0 || height > 32767)
        return {};
    return {width, height};
}

// Reads one byte; false at the end of the file or on an error.
bool readByte(QFile& file, quint8& byte)
{
    char c = 0;
    if (!file.getChar(&c))
        return false;
    byte = static_cast<quint8>(c);
    return true;
}

// High byte first: 01 2C gives 1 * 256 + 44 = 300. `value` is left alone when either byte is
// missing.
bool readBigEndian16(QFile& file, int& value)
{
    quint8 high = 0;
    quint8 low = 0;
    if (!readByte(file, high) || !readByte(file, low))
        return false;
    value = high * 256 + low;
    return true;
}

} // namespace

ImageSize GifSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(10);
    if (head.size() < 10 || !head.startsWith("GIF"))
        return {};
    // The cast keeps bytes from 0x80 up positive where `char` is signed. Low byte first: 40 01
    // gives 64 + 256 = 320.
    const auto byte = [&head](int i) { return static_cast<quint8>(head[i]); };
    return fitting(byte(6) + 256 * byte(7), byte(8) + 256 * byte(9));
}

ImageSize JpegSize(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (file.read(2) != QByteArray("\xFF\xD8", 2))
        return {};
    for (;;) {
        quint8 byte = 0;
        // Moves on to the next FF, passing over any other bytes between segments.
        do {
            if (!readByte(file, byte))
                return {};
        } while (byte != 0xFF);
        quint8 code = 0;
        if (!readByte(file, code))
            return {};
        // Fill bytes: a marker may be preceded by any number of FF.
        while (code == 0xFF) {
            if (!readByte(file, code))
                return {};
        }
        if (code >= 0xC0 && code <= 0xC3) {
            int length = 0;
            quint8 precision = 0;
            int height = 0;
            int width = 0;
            // The height is stored before the width, hence the swapped order in the call below.
            if (!readBigEndian16(file, length) || !readByte(file, precision) ||
                !readBigEndian16(file, height) || !readBigEndian16(file, width))
                return {};
            return fitting(width, height);
        }
        if (code == 0xDA)
            return {};
        // The length counts its own two bytes, already read: a length of 16 leaves 14 to skip.
        int length = 0;
        if (!readBigEndian16(file, length) || length < 2)
            return {};
        if (length > 2 && !file.skip(length - 2))
            return {};
        if (file.atEnd())
            return {};
    }
}
