/*
 * Builds the text of two desktop entries and puts them on disk through AtomicFile::write, so a
 * reader finds the old entry or the new one. Both share one Exec builder, which quotes the program
 * path and then appends fixed arguments. For the link handler, an entry already there is kept
 * apart from its Exec line; a fresh one is written whole and then registered through xdg-mime. The
 * autostart entry is written anew on each call.
 */
#include "platform/DesktopEntries.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace DesktopEntries {

namespace {

const QString kUrlHandlerName = QStringLiteral("bazvin-url.desktop");
const QString kSchemeMimeType = QStringLiteral("x-scheme-handler/bazvin");

// A text value of a desktop entry: backslash and line breaks escaped.
QString entryText(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// The folder has to come first, because AtomicFile::write puts its temporary file beside the
// target. mkpath also succeeds when the folder is already there.
bool writeFile(const QString& path, const QString& text)
{
    return QDir().mkpath(QFileInfo(path).absolutePath()) && AtomicFile::write(path, text.toUtf8());
}

// Makes the new entry the scheme's handler; an argument list, never a shell.
void setDefaultHandler()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(tool, {QStringLiteral("default"), kUrlHandlerName, kSchemeMimeType});
    // The caller waits here, up to five seconds for the tool and one more after a kill. The
    // outcome is not reported, since the entry itself is already on disk by then.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
    }
}

// `arguments` goes in unquoted, so it brings its own leading space. A field code such as %u keeps
// its meaning that way; the quoting would double its percent sign.
QString execLine(const QString& programPath, const QString& arguments)
{
    return QStringLiteral("Exec=") + quotedExecArgument(programPath) + arguments;
}

} // namespace

QString urlHandlerPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications/") + kUrlHandlerName;
}

QString autostartPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/bazvin.desktop");
}

QString quotedExecArgument(const QString& argument)
{
    QString quoted;
    for (QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        } else if (c == QLatin1Char('%')) {
            quoted += QLatin1Char('%');
        }
        quoted += c;
    }
    // The entry escaping comes last because a reader undoes that layer first and the Exec quoting
    // second. The path /opt/a$b becomes "/opt/a\$b" in the loop and "/opt/a\\$b" in the file; one
    // backslash in a path ends up as four.
    return entryText(QLatin1Char('"') + quoted + QLatin1Char('"'));
}

bool writeUrlHandler(const QString& programPath, const QString& description,
                     const QString& iconName)
{
    const QString path = urlHandlerPath();
    const QString exec = execLine(programPath, QStringLiteral(" %u"));
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray before = existing.readAll();
        QStringList lines = QString::fromUtf8(before).split(QLatin1Char('\n'));
        existing.close();
        bool replaced = false;
        // The first Exec line alone is changed; those of later groups stay as they are.
        for (QString& line : lines) {
            if (line.startsWith(QStringLiteral("Exec="))) {
                line = exec;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            // A key belongs to the group header above it, so a missing Exec line goes right below
            // the main header, or to the end when there is no such header.
            const qsizetype header = lines.indexOf(QStringLiteral("[Desktop Entry]"));
            lines.insert(header < 0 ? lines.size() : header + 1, exec);
        }
        // Splitting and joining on the same character keeps the other lines and a final line
        // break, so a valid UTF-8 entry that is up to date compares equal to its old bytes.
        const QString text = lines.join(QLatin1Char('\n'));
        // Left alone when nothing changed: this runs at every start.
        return text.toUtf8() == before || writeFile(path, text);
    }

    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Bazvin\n") +
                         QStringLiteral("Comment=") + entryText(description) +
                         QStringLiteral("\nIcon=") + entryText(iconName) + QLatin1Char('\n') +
                         exec + QLatin1Char('\n') + QStringLiteral("MimeType=") + kSchemeMimeType +
                         QStringLiteral(";\nNoDisplay=true\nTerminal=false\n");
    if (!writeFile(path, text))
        return false;
    // Reached for a new entry only: while the entry exists, a different default chosen by the user
    // is not overridden at the next start.
    setDefaultHandler();
    return true;
}

bool writeAutostart(const QString& name, const QString& programPath)
{
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") +
                         entryText(name) + QLatin1Char('\n') +
                         execLine(programPath, QStringLiteral(" /systray")) +
                         QStringLiteral("\nTerminal=false\n");
    return writeFile(autostartPath(), text);
}

bool removeAutostart()
{
    const QString path = autostartPath();
    // An entry that is already missing counts as success, so this can be called again without
    // harm.
    return !QFileInfo::exists(path) || QFile::remove(path);
}

} // namespace DesktopEntries
