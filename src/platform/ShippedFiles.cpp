#include "platform/ShippedFiles.h"

#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLoggingCategory>

namespace ShippedFiles {

namespace {

Q_LOGGING_CATEGORY(lcShipped, "bazvin.shipped")

} // namespace

QString folder()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {programDir + QStringLiteral("/resources"),
                                     programDir + QStringLiteral("/../share/bazvin")}) {
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    }
    return QString();
}

QStringList copyMissing(const QString& from)
{
    QStringList copied;
    const QDir source(from);
    if (from.isEmpty() || !source.exists())
        return copied;
    const QDir target(ProgramFolder::path());
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    QStringList relativePaths;
    while (it.hasNext())
        relativePaths << source.relativeFilePath(it.next());
    relativePaths.sort();
    for (const QString& relative : relativePaths) {
        const QString destination = target.filePath(relative);
        if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
            continue;
        QDir().mkpath(QFileInfo(destination).path());
        if (QFile::copy(source.filePath(relative), destination)) {
            // The installed copy is read-only; the program folder's copy must be writable.
            QFile::setPermissions(destination, QFile::permissions(destination) |
                                                   QFileDevice::WriteOwner |
                                                   QFileDevice::ReadOwner);
            copied << relative;
        } else {
            qCWarning(lcShipped, "cannot copy %s into the program folder", qPrintable(relative));
        }
    }
    return copied;
}

QStringList copyMissingIntoProgramFolder()
{
    const QString from = folder();
    return from.isEmpty() ? QStringList() : copyMissing(from);
}

} // namespace ShippedFiles
