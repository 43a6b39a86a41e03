#pragma once

// The served side of a listing: the folder that a peer's listing name names below the
// shared root, the files of it that may be announced, and opening one of them for reading.
// Nothing outside the root is reached: the listing name must be one plain name, and no
// symbolic link is followed, neither for the folder nor for its files.

#include <memory>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>

class QFile;

namespace ListingFolder {

struct Entry
{
    QString name; // as found on disk
    qint64 length = 0;
};

// The folder of `listing` (a folder name and its trailing "\") directly below `root` (which
// may end with "/" or "\"), or
// nothing when the name is refused or no such folder exists. Names compare ignoring case
// when no folder of exactly that name exists; the name found on disk is used.
std::optional<QString> resolve(const QString& root, const QByteArray& listing);

// The files that a listing announces, in the file system's order: plain, non-hidden files
// of at least one byte whose names are plain names and whose length fits a file header.
// Sub-folders and symbolic links are left out. Nothing when the folder cannot be read.
std::optional<QList<Entry>> listNonEmptyFiles(const QString& folder);

// The file `name` inside `folder`, opened for reading without following a link; nothing
// when it is not a plain file or cannot be opened.
std::unique_ptr<QFile> openForReading(const QString& folder, const QString& name);

} // namespace ListingFolder
