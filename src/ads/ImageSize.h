#pragma once

// The pixel size of a picture file, read from its header without decoding the picture.
// Both readers never fail: what cannot be read gives 0 x 0.

#include <cstdint>
#include <QString>

struct ImageSize
{
    int32_t Width = 0;
    int32_t Height = 0;
    bool operator==(const ImageSize&) const = default;
};

// The logical screen size of a GIF: "GIF", three version bytes, then width and height as
// little-endian 16-bit numbers. A file shorter than those ten bytes, or a dimension of
// 32768 or more, gives 0 x 0.
ImageSize GifSize(const QString& path);

// The size in the first start-of-frame segment (markers C0 to C3) of a JPEG. Segments are
// skipped forward by their length; a start of scan, a segment length under 2, a dimension of
// 32768 or more, or the end of the file first gives 0 x 0.
ImageSize JpegSize(const QString& path);
