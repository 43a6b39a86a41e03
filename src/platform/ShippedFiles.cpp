/*
 * Finds the shipped resources and fills the gaps in the program folder from them. The relative
 * paths below the source are collected and sorted first, then the files whose destination is free
 * are copied. A file that fails is logged and passed over, so the rest still get their turn and
 * the returned list holds only what was written.
 */
#include "platform/ShippedFiles.h"

#include "platform/AtomicFile.h"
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
    // An empty path makes QDir mean the current folder, which exists, so it is ruled out
    // separately.
    if (from.isEmpty() || !source.exists())
        return copied;
    const QDir target(ProgramFolder::path());
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    QStringList relativePaths;
    while (it.hasNext())
        relativePaths << source.relativeFilePath(it.next());
    // QDirIterator promises no order; sorting makes the result repeatable.
    relativePaths.sort();
    for (const QString& relative : relativePaths) {
        const QString destination = target.filePath(relative);
        // exists() follows links and is false for a dangling one, so the link itself is asked
        // about too.
        if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
            continue;
        QDir().mkpath(QFileInfo(destination).path());
        // The program folder's copy is a new file of the usual mode: writable there, however
        // read-only the installed one is.
        QFile installed(source.filePath(relative));
        if (installed.open(QIODevice::ReadOnly) &&
            AtomicFile::write(destination, installed.readAll())) {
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
