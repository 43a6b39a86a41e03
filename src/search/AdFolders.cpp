/*
 * Turns seller and title names into paths under the download and saved roots. GuardedPath decides
 * which names are allowed, and a refused one comes back as nullopt.
 */
#include "search/AdFolders.h"

#include <QDir>
#include <QFileInfo>

namespace AdFolders {

std::optional<QString> DownloadFolder(const QString& seller, const QString& title)
{
    return GuardedPath::buildFromNames(GuardedPath::Root::Download, {seller, title});
}

std::optional<QString> SavedFolder(const QString& seller, const QString& title)
{
    return GuardedPath::buildFromNames(GuardedPath::Root::Saved, {seller, title});
}

std::optional<QString> SavedSellerFolder(const QString& seller)
{
    return GuardedPath::buildFromNames(GuardedPath::Root::Saved, {seller});
}

bool NamesAnAdFolder(const QString& seller, const QString& title)
{
    return DownloadFolder(seller, title) && SavedFolder(seller, title);
}

std::optional<QString> FindIgnoringCase(const QString& parent, const QString& name)
{
    const QDir dir(parent);
    if (!dir.exists())
        return std::nullopt;
    // The exact name wins where several folders differ only in case: with "Bob" and "bob" present,
    // "bob" gives "bob".
    if (QFileInfo(dir.filePath(name)).isDir())
        return name;
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        // Otherwise the first match in QDir's order is taken, hidden folders included.
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

} // namespace AdFolders
