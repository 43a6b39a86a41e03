/*
 * Turns peer texts into single lines and keeps a newest-first list of them within a fixed length.
 * The byte and Unicode forms of PrependEntry share one template, which picks the fitting OneLine
 * and lineEndOf by the entry's type.
 */
#include "peer/protocol/PeerText.h"

#include "peer/protocol/PeerProtocol.h"
#include "platform/CodePage.h"

namespace PeerText {

namespace {

// The argument's value is ignored; its type alone selects the overload and so the result's type.
QByteArray lineEndOf(const QByteArray&)
{
    return QByteArray(PeerProtocol::LineEnd);
}

QString lineEndOf(const QString&)
{
    return QString::fromLatin1(PeerProtocol::LineEnd);
}

template <typename Text>
void prependEntry(Text& list, const Text& entry)
{
    const Text lineEnd = lineEndOf(entry);
    Text line = OneLine(entry);
    // Room is kept for the line end, so the newest entry fits whole: at most 65534 characters plus
    // CR LF make 65536. The backward search below therefore finds at least this entry's line end.
    if (line.size() > MaxFileListLength - lineEnd.size())
        line.truncate(MaxFileListLength - lineEnd.size());
    list.prepend(line + lineEnd);
    if (list.size() <= MaxFileListLength)
        return;
    // Whole entries only: the list ends after the last line end that fits.
    const qsizetype lastEnd = list.lastIndexOf(lineEnd, MaxFileListLength - lineEnd.size());
    list.truncate(lastEnd + lineEnd.size());
}

} // namespace

QByteArray OneLine(const QByteArray& text)
{
    QByteArray line = text;
    for (char& c : line) {
        if (c == '\0' || c == '\r' || c == '\n')
            c = ' ';
    }
    return line;
}

QString OneLine(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        if (c == u'\0' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return line;
}

QString ForBus(const QByteArray& text)
{
    return CodePage::toUnicode(OneLine(text));
}

void PrependEntry(QByteArray& list, const QByteArray& entry)
{
    prependEntry(list, entry);
}

void PrependEntry(QString& list, const QString& entry)
{
    prependEntry(list, entry);
}

} // namespace PeerText
