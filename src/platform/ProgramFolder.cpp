/*
 * Works out the program folder afresh on each call and tries to create it, even when only a file's
 * path is asked for.
 */
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace ProgramFolder {

QString path()
{
    QString folder = qEnvironmentVariable("BAZVIN_HOME");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QStringLiteral("/bazvin");
    // cleanPath drops a trailing "/", so file() can add its own separator.
    folder = QDir::cleanPath(folder);
    QDir().mkpath(folder);
    return folder;
}

QString file(const QString& relative)
{
    return path() + QLatin1Char('/') + relative;
}

} // namespace ProgramFolder
