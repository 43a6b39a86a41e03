#pragma once

// The folders of downloaded and saved ads: "download/<seller>/<title>" and
// "saved/<seller>/<title>" in the program folder. The seller's name and the title each
// stand for exactly one folder: a name that the guarded path builder refuses (empty, ".",
// "..", a slash, a backslash, NUL or a control character) names no folder, and no command
// touches a folder for it.

#include "foundation/GuardedPath.h"

#include <optional>
#include <QString>

namespace AdFolders {

std::optional<QString> DownloadFolder(const QString& seller, const QString& title);
std::optional<QString> SavedFolder(const QString& seller, const QString& title);
std::optional<QString> SavedSellerFolder(const QString& seller);

// True when the folder names both names can stand for (downloads and saves are possible).
bool NamesAnAdFolder(const QString& seller, const QString& title);

// The name of the entry of `parent` that equals `name` ignoring case (the exact name first);
// nullopt when there is none.
std::optional<QString> FindIgnoringCase(const QString& parent, const QString& name);

} // namespace AdFolders
