#pragma once

// The one way to turn outside names (titles, seller names, file names from the server, from
// peers, from bazvin: links and from data files) into paths: every name is checked, and the
// result must lie strictly inside its root folder, symbolic links on the way resolved.

#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>

namespace GuardedPath {

// The folders of the program folder that outside names may reach into.
enum class Root
{
    Download, // download/
    Saved,    // saved/
    OwnAds,   // user/my_ads/
};

// The root's path in the program folder (no trailing "/"); it need not exist yet.
QString rootPath(Root root);

// False for "", ".", "..", and for a name holding "/", "\", NUL or a control character.
bool isAcceptableName(const QString& name);

// The root followed by one folder or file per name; nullopt when a name is refused, is
// longer than one folder entry may be, or the path would not lie strictly inside the root.
// Byte names are of the code page.
std::optional<QString> build(Root root, const QList<QByteArray>& names);
std::optional<QString> buildFromNames(Root root, const QStringList& names);

// Why names that are fine as names give no path all the same, in words for the user: the
// folder on the way that is a link out of the root ("the folder ... is a link that leads out
// of ..."). Empty when buildFromNames gives a path, or refuses a name itself.
QString outsideReason(Root root, const QStringList& names);

// True when `path` lies strictly inside `root` (not the root itself), judged on the real
// location: the deepest part of each that exists has its symbolic links resolved.
bool isStrictlyInside(const QString& path, const QString& root);

// What DeleteFolderTree and the shell's delete may remove: an absolute path strictly inside
// one of the roots, and the download and saved folders themselves (the program clears them
// whole). A symbolic link is judged where it lies: deleting it leaves its target alone.
bool isDeletable(const QString& path);

} // namespace GuardedPath
