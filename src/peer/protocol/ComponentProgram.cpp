/*
 * Writes or deletes the file through which the session bus can start the program, or serves on
 * that bus until the host finishes. Run picks one of these from the arguments and looks at the two
 * switches first, so neither needs a running bus. Both switches get their path from
 * ActivationFilePath, so removal hits the file that registration wrote.
 */
#include "peer/protocol/ComponentProgram.h"

#include "platform/AtomicFile.h"

#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace ComponentProgram {

namespace {

// The bus reads Exec with shell-like quoting; a path with other characters is quoted.
QString execArgument(const QString& path)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
    if (plain.match(path).hasMatch())
        return path;
    QString quoted = path;
    // Within single quotes only the quote itself needs care: it closes the text, adds an escaped
    // quote and opens the text again. So /opt/it's becomes '/opt/it'\''s', while /opt/app goes out
    // unquoted.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

QString ActivationFilePath(const QString& busName)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/dbus-1/services/") + busName + QStringLiteral(".service");
}

// Both texts enter the template in one arg call, so a "%1" inside the executable's path is not
// replaced in turn.
bool RegisterActivation(const QString& busName, const QString& executable)
{
    const QString path = ActivationFilePath(busName);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // Written whole or not at all: the bus may read the folder at any moment.
    const QString text = QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n")
                             .arg(busName, execArgument(QFileInfo(executable).absoluteFilePath()));
    return AtomicFile::write(path, text.toUtf8());
}

bool UnregisterActivation(const QString& busName)
{
    // A file that is not there counts as success, so a repeated call also answers true.
    const QString path = ActivationFilePath(busName);
    return !QFileInfo::exists(path) || QFile::remove(path);
}

int Run(const QStringList& arguments, ComponentDescription description)
{
    if (arguments.contains(QStringLiteral("--regserver")))
        return RegisterActivation(description.busName, QCoreApplication::applicationFilePath()) ? 0
                                                                                                : 1;
    if (arguments.contains(QStringLiteral("--unregserver")))
        return UnregisterActivation(description.busName) ? 0 : 1;

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "%s: no session bus\n", qPrintable(description.busName));
        return 1;
    }
    ComponentHost host(std::move(description), bus);
    // Queued, because quit has no effect before exec runs: a Finished raised during Start waits in
    // the event queue and then ends the loop.
    QObject::connect(&host, &ComponentHost::Finished, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    if (!host.Start())
        return 1;
    return QCoreApplication::exec();
}

} // namespace ComponentProgram
