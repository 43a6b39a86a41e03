/*
 * Settles in one pass whether an announced file is taken: the name is checked first, then its
 * extension against the exclusion list, then its size.
 */
#include "peer/download/FileAllowed.h"

#include "peer/protocol/PeerNames.h"
#include "platform/CodePage.h"

namespace DownloadRules {

QByteArray FileExtension(const QByteArray& name)
{
    // "a.b.c" has five characters, so the search starts at 0 and the result is ".b.c", not ".c".
    const qsizetype from = name.size() >= 5 ? name.size() - 5 : 0;
    const qsizetype dot = name.indexOf('.', from);
    return dot < 0 ? QByteArray() : name.mid(dot);
}

bool FileAllowed(const QByteArray& name, qint64 length, const QString& exclusions,
                 double megaByteMax)
{
    if (!PeerNames::isAcceptableFileName(name))
        return false;

    const QByteArray extension = FileExtension(name);
    if (!extension.isEmpty()) {
        const QString upper = CodePage::toUnicode(extension).toUpper();
        const QStringList entries = exclusions.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        for (const QString& entry : entries) {
            // An entry matches only with its dot: "exe" does not exclude ".exe".
            if (entry.toUpper() == upper)
                return false;
        }
    }
    return double(length) <= megaByteMax * 1048576.0;
}

} // namespace DownloadRules
