#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ProgramFolder {

QString path()
{
    QString folder = qEnvironmentVariable("BAZVIN_HOME");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                 QStringLiteral("/bazvin");
    folder = QDir::cleanPath(folder);
    QDir().mkpath(folder);
    return folder;
}

QString file(const QString& relative)
{
    return path() + QLatin1Char('/') + relative;
}

namespace {

bool within(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

bool namesInside(const QString& path)
{
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return cleaned.startsWith(ProgramFolder::path() + QLatin1Char('/'));
}

bool resolvesInside(const QString& path)
{
    const QString home = QFileInfo(ProgramFolder::path()).canonicalFilePath();
    QString folder = QFileInfo(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).path();
    while (!QFileInfo(folder).exists() && folder != QFileInfo(folder).path())
        folder = QFileInfo(folder).path();
    const QString real = QFileInfo(folder).canonicalFilePath();
    return !home.isEmpty() && !real.isEmpty() && within(real, home);
}

} // namespace ProgramFolder
