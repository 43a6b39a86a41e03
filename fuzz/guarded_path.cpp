// The guarded path builder that turns outside names into paths: the first byte picks the
// root, the rest is up to four names separated by line feeds. Inside the download root a
// symbolic link leads out of the program folder. A path the builder gives must lie strictly
// inside its root, with no part that is ".", ".." or empty and no existing part that leads
// out; the same bytes as a path may be deleted only when they lie inside a root.

#include "foundation/GuardedPath.h"
#include "FuzzSupport.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using GuardedPath::Root;

void makeRoots()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    for (const Root root : {Root::Download, Root::Saved, Root::OwnAds})
        QDir().mkpath(GuardedPath::rootPath(root) + QStringLiteral("/Lamp"));
    const QString outside = fuzz::scratchFolder() + QStringLiteral("/data/outside");
    QDir().mkpath(outside);
    QFile::link(outside, GuardedPath::rootPath(Root::Download) + QStringLiteral("/link"));
}

// Every existing part of `path` below `root` stays inside the root when its links are
// followed.
bool staysInside(const QString& path, const QString& root)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QStringList parts = path.mid(root.size() + 1).split(QLatin1Char('/'));
    QString at = root;
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
        at += QLatin1Char('/') + part;
        const QFileInfo info(at);
        if (!info.exists() && !info.isSymLink())
            return true;
        if (!info.canonicalFilePath().startsWith(canonicalRoot + QLatin1Char('/')))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::beginRun();
    makeRoots();
    fuzz::Input input(data, size);
    const Root root = Root(input.byte() % 3);
    const QByteArray rest = input.rest();
    const QList<QByteArray> names = rest.split('\n').mid(0, 4);
    const QString rootPath = GuardedPath::rootPath(root);

    for (const QByteArray& name : names)
        GuardedPath::isAcceptableName(CodePage::toUnicode(name));
    if (const auto built = GuardedPath::build(root, names)) {
        FUZZ_CHECK(built->startsWith(rootPath + QLatin1Char('/')));
        FUZZ_CHECK(staysInside(*built, rootPath));
        FUZZ_CHECK(GuardedPath::isStrictlyInside(*built, rootPath));
    }
    QStringList texts;
    for (const QByteArray& name : names)
        texts.append(QString::fromUtf8(name));
    if (const auto built = GuardedPath::buildFromNames(root, texts))
        FUZZ_CHECK(staysInside(*built, rootPath));

    // The bytes as a path of their own, relative to the root or absolute.
    const QString path = QString::fromUtf8(rest);
    for (const QString& candidate : {path, rootPath + QLatin1Char('/') + path}) {
        if (!GuardedPath::isDeletable(candidate))
            continue;
        // Judged where the path lies: its parent folder must lie inside a root.
        const QString cleaned = QDir::cleanPath(candidate);
        const QString parent = QFileInfo(cleaned).absolutePath();
        bool inRoot = false;
        for (const Root each : {Root::Download, Root::Saved, Root::OwnAds}) {
            const QString eachRoot = GuardedPath::rootPath(each);
            inRoot = inRoot || cleaned == eachRoot ||
                     (cleaned.startsWith(eachRoot + QLatin1Char('/')) &&
                      (parent == eachRoot || staysInside(parent, eachRoot)));
        }
        FUZZ_CHECK(inRoot);
    }
    return 0;
}
