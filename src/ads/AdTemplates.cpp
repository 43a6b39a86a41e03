/*
 * Finds the ad templates on disk: TemplateNames lists them without their extension, and the two
 * lookups turn such a name back into the real path of its page or preview through one shared
 * search of the folder.
 */
#include "ads/AdTemplates.h"

#include "foundation/FileHelpers.h"
#include "foundation/GuardedPath.h"
#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The file `name` + `extension` in the templates folder, extension in any letter case.
QString fileWithExtension(const QString& name, const QString& extension)
{
    if (!GuardedPath::isAcceptableName(name + extension))
        return QString();
    const QString folder = TemplatesFolder();
    const QString wanted = name + extension;
    for (const QString& entry :
         QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase)) {
        // Equal length plus a matching start and end leaves no room for other characters. The name
        // must match in letter case, the extension need not: "Lamp" finds "Lamp.HTM" but neither
        // "lamp.htm" nor "Lamp.html".
        if (entry.size() == wanted.size() && entry.startsWith(name) &&
            entry.endsWith(extension, Qt::CaseInsensitive))
            return folder + entry;
    }
    return QString();
}

} // namespace

QString TemplatesFolder()
{
    return ProgramFolder::file(TextUtils::PlainText(Literals::TemplatesFolder));
}

QStringList TemplateNames()
{
    QStringList names;
    for (const QString& entry : FileHelpers::ListFiles(
             TemplatesFolder(), FileHelpers::ATTR_NORMAL | FileHelpers::ATTR_READONLY |
                                    FileHelpers::ATTR_HIDDEN | FileHelpers::ATTR_SYSTEM |
                                    FileHelpers::ATTR_ARCHIVE)) {
        // More than four characters, so a file called just ".htm" does not become a template with
        // an empty name.
        if (entry.size() > 4 &&
            entry.right(4).compare(QLatin1String(".htm"), Qt::CaseInsensitive) == 0)
            names << entry.left(entry.size() - 4);
    }
    return names;
}

QString TemplateFile(const QString& name)
{
    return fileWithExtension(name, QStringLiteral(".htm"));
}

QString TemplatePreviewFile(const QString& name)
{
    return fileWithExtension(name, QStringLiteral(".gif"));
}
