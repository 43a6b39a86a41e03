#include "platform/FileHead.h"

#include <algorithm>
#include <QFile>

namespace FileHead {

namespace {

// The bytes up to the end of the `lines`-th non-blank line (all when there are fewer);
// `cut` set when lines were left out.
qsizetype endOfLines(const QByteArray& bytes, int lines, bool* cut)
{
    int counted = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        bool blank = true;
        for (qsizetype i = start; i < end && blank; ++i)
            blank = bytes[i] == ' ' || (bytes[i] >= '\t' && bytes[i] <= '\r'); // as trimmed()
        if (!blank && ++counted > lines) {
            *cut = true;
            return start;
        }
        start = end;
    }
    return bytes.size();
}

} // namespace

Head read(const QString& path, const Limits& limits)
{
    Head head;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return head;
    head.opened = true;
    // Asked for no more than the file holds: a read sets aside as much memory as it is asked
    // for, and most files are far below the ceiling.
    const qint64 size = file.size();
    head.bytes = file.read(std::min(limits.bytes, size));
    if (size > limits.bytes) {
        head.cut = true;
        head.bytes.truncate(head.bytes.lastIndexOf('\n') + 1);
    }
    head.bytes.truncate(endOfLines(head.bytes, limits.lines, &head.cut));
    return head;
}

} // namespace FileHead
