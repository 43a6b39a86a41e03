#pragma once

// Whether the download takes a file that a FileHeader announces, or refuses it with
// SkipFile: by its name, its extension and its size.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace DownloadRules {

// The extension that the exclusion list is matched against: from the first "." at or after
// the fifth-last character of the name (from the first "." at all in a shorter name) to the
// end, dot included; empty when there is no such ".". So up to four characters after the
// dot count: "x.js" gives ".js", "photo.jpeg" ".jpeg", "archive.tar.gz" ".gz", and
// "data.backup" none.
QByteArray FileExtension(const QByteArray& name);

// False when the file is refused: the name is not one plain file name (PeerNames), its
// extension equals one of the "\"-separated entries of `exclusions` ignoring case, or
// `length` is more than `megaByteMax` megabytes (a file of exactly that size is taken).
bool FileAllowed(const QByteArray& name, qint64 length, const QString& exclusions,
                 double megaByteMax);

} // namespace DownloadRules
