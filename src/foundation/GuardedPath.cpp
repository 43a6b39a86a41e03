#include "foundation/GuardedPath.h"

#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "platform/CodePage.h"
#include "platform/ProgramFolder.h"

#include <climits>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace GuardedPath {

namespace {

// The absolute, clean form of `path` with the symbolic links of its deepest existing
// ancestor resolved; the parts below that ancestor are kept as written. Empty when a part
// is a symbolic link that leads nowhere (writing through it could land anywhere).
QString resolvedPath(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    for (;;) {
        const QFileInfo info(existing);
        // A path the system cannot resolve (a part longer than a folder entry may be, a loop
        // of links, a folder it may not search) comes back as written, links unresolved:
        // only a path that exists counts as resolved.
        const QString canonical = info.exists() ? info.canonicalFilePath() : QString();
        if (!canonical.isEmpty()) {
            rest.prepend(canonical);
            return QDir::cleanPath(rest.join(QLatin1Char('/')));
        }
        if (info.isSymLink())
            return QString();
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0 || existing == QLatin1String("/"))
            return QString();
        rest.prepend(existing.mid(slash + 1));
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
}

// The longest name one folder entry may have, in bytes of the file system's encoding.
constexpr qsizetype MaxEntryNameBytes = NAME_MAX;

bool fitsOneEntry(const QString& name)
{
    return QFile::encodeName(name).size() <= MaxEntryNameBytes;
}

enum class Relation
{
    Outside,
    Same,
    Inside,
};

// Where the entry itself stands: its folder with links resolved, its own name as it is, so
// a symbolic link is judged where it lies, not where it points.
QString entryLocation(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return clean;
    const QString folder = resolvedPath(clean.left(slash));
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder + clean.mid(slash));
}

Relation relationOf(const QString& p, const QString& r)
{
    if (p.isEmpty() || r.isEmpty())
        return Relation::Outside;
    if (p == r)
        return Relation::Same;
    return p.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/'))
               ? Relation::Inside
               : Relation::Outside;
}

Relation relation(const QString& path, const QString& root)
{
    return relationOf(resolvedPath(path), resolvedPath(root));
}

} // namespace

QString rootPath(Root root)
{
    const char* scrambled = Literals::DownloadFolder;
    switch (root) {
    case Root::Download:
        scrambled = Literals::DownloadFolder;
        break;
    case Root::Saved:
        scrambled = Literals::SavedFolder;
        break;
    case Root::OwnAds:
        scrambled = Literals::OwnAdsFolder;
        break;
    }
    return ProgramFolder::file(TextUtils::PlainText(scrambled));
}

bool isAcceptableName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0 ||
            c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

std::optional<QString> buildFromNames(Root root, const QStringList& names)
{
    if (names.isEmpty())
        return std::nullopt;
    const QString base = rootPath(root);
    QString path = base;
    for (const QString& name : names) {
        if (!isAcceptableName(name) || !fitsOneEntry(name))
            return std::nullopt;
        path += QLatin1Char('/') + name;
    }
    if (!isStrictlyInside(path, base))
        return std::nullopt;
    return path;
}

QString outsideReason(Root root, const QStringList& names)
{
    const QString base = rootPath(root);
    QString path = base;
    for (const QString& name : names) {
        if (!isAcceptableName(name) || !fitsOneEntry(name))
            return QString();
        path += QLatin1Char('/') + name;
        // The first link on the way that leads out of the root is the one to name.
        if (QFileInfo(path).isSymLink() && !isStrictlyInside(path, base))
            return QStringLiteral("the folder %1 is a link that leads out of %2")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(base));
    }
    if (names.isEmpty() || isStrictlyInside(path, base))
        return QString();
    return QStringLiteral("the folder %1 does not lie inside %2")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(base));
}

std::optional<QString> build(Root root, const QList<QByteArray>& names)
{
    QStringList converted;
    for (const QByteArray& name : names) {
        // A NUL would be lost in the conversion; refuse it here.
        if (name.contains('\0'))
            return std::nullopt;
        converted.append(CodePage::toUnicode(name));
    }
    return buildFromNames(root, converted);
}

bool isStrictlyInside(const QString& path, const QString& root)
{
    return relation(path, root) == Relation::Inside;
}

bool isDeletable(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return false;
    const QString location = entryLocation(path);
    for (Root root : {Root::Download, Root::Saved, Root::OwnAds}) {
        switch (relationOf(location, resolvedPath(rootPath(root)))) {
        case Relation::Inside:
            return true;
        case Relation::Same:
            if (root != Root::OwnAds)
                return true;
            break;
        case Relation::Outside:
            break;
        }
    }
    return false;
}

} // namespace GuardedPath
