#include "ads/ImageSize.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

namespace {

QByteArray gifHeader(int width, int height)
{
    QByteArray gif("GIF89a");
    gif += char(width & 0xFF);
    gif += char(width >> 8);
    gif += char(height & 0xFF);
    gif += char(height >> 8);
    gif += QByteArray("\xF7\x00\x00", 3);
    return gif;
}

// A segment: FF, the code, and (for codes that have one) the length and the bytes.
QByteArray segment(quint8 code, const QByteArray& body)
{
    const int length = body.size() + 2;
    return QByteArray("\xFF") + char(code) + char(length >> 8) + char(length & 0xFF) + body;
}

QByteArray startOfFrame(quint8 code, int width, int height)
{
    QByteArray body;
    body += char(8);
    body += char(height >> 8);
    body += char(height & 0xFF);
    body += char(width >> 8);
    body += char(width & 0xFF);
    body += QByteArray("\x01\x01\x11\x00", 4);
    return segment(code, body);
}

const QByteArray kStart("\xFF\xD8", 2);
const QByteArray kApp0 = segment(0xE0, QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
const QByteArray kScan = segment(0xDA, QByteArray(10, '\0'));

} // namespace

TEST(ImageSize, GifReadsTheLogicalScreenSize)
{
    QTemporaryDir dir;
    const struct
    {
        QByteArray bytes;
        ImageSize expected;
    } cases[] = {
        {gifHeader(320, 240), {320, 240}},
        {QByteArray("GIF89a\x40\x01\xF0\x00", 10), {320, 240}}, // width bytes 40 01
        {gifHeader(320, 240).left(9), {0, 0}},                  // cut off before the height
        {QByteArray("GIF"), {0, 0}},
        {QByteArray("PNG89a\x40\x01\xF0\x00", 10), {0, 0}},
        {gifHeader(40000, 10), {0, 0}}, // does not fit 16 bits
        {QByteArray(), {0, 0}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("p%1.gif").arg(n++));
        TestFiles::write(path, c.bytes);
        EXPECT_EQ(GifSize(path), c.expected) << n;
    }
    EXPECT_EQ(GifSize(dir.filePath("missing.gif")), (ImageSize{0, 0}));
}

TEST(ImageSize, JpegWalksSegmentsForwardToTheFrame)
{
    QTemporaryDir dir;
    const struct
    {
        QByteArray bytes;
        ImageSize expected;
    } cases[] = {
        {kStart + kApp0 + startOfFrame(0xC0, 320, 240) + kScan, {320, 240}},
        {kStart + startOfFrame(0xC2, 17, 9) + kScan, {17, 9}}, // progressive
        // A frame kind the reader does not know is skipped; the scan then ends the search.
        {kStart + startOfFrame(0xC5, 320, 240) + kScan + startOfFrame(0xC0, 1, 1), {0, 0}},
        // A segment length of 0 or 1 would step backwards or stand still.
        {kStart + QByteArray("\xFF\xE0\x00\x00", 4) + startOfFrame(0xC0, 5, 5), {0, 0}},
        {kStart + QByteArray("\xFF\xE0\x00\x01", 4) + startOfFrame(0xC0, 5, 5), {0, 0}},
        // A length running past the end, a file cut off inside the frame header.
        {kStart + QByteArray("\xFF\xE0\x7F\xFF", 4), {0, 0}},
        {kStart + kApp0 + startOfFrame(0xC0, 320, 240).left(7), {0, 0}},
        {kStart + kApp0, {0, 0}},
        {kStart + startOfFrame(0xC0, 40000, 240), {0, 0}},
        {QByteArray("\xFF\xD9", 2) + startOfFrame(0xC0, 5, 5), {0, 0}}, // not a JPEG start
        // Fill bytes before a marker.
        {kStart + QByteArray("\xFF\xFF\xFF", 3) + startOfFrame(0xC0, 320, 240).mid(1), {320, 240}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(n++));
        TestFiles::write(path, c.bytes);
        EXPECT_EQ(JpegSize(path), c.expected) << n;
    }
}

TEST(ImageSize, JpegOfARealPicture)
{
    if (!QImageWriter::supportedImageFormats().contains("jpeg"))
        GTEST_SKIP() << "no JPEG writer";
    QTemporaryDir dir;
    QImage picture(123, 45, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = dir.filePath("real.jpg");
    ASSERT_TRUE(picture.save(path, "JPEG"));
    EXPECT_EQ(JpegSize(path), (ImageSize{123, 45}));
    EXPECT_EQ(GifSize(path), (ImageSize{0, 0}));
}
