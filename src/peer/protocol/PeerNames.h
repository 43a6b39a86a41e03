#pragma once

// The names that arrive from a peer and become paths: the listing name of a folder request
// and the file name of a file header. Each must be one plain name: never empty, never "."
// or "..", no separator of any system ("\", "/", ":"), no NUL or other control byte, and no
// leading "." (which also keeps hidden files out of reach).

#include <optional>
#include <QByteArray>

namespace PeerNames {

// Whether `name` is one plain name by the rules above.
bool isPlainName(const QByteArray& name);

// The folder name of a listing name as it travels ("Title\"): one trailing "\" cut off, then
// the rest must be a plain name. Nothing when the listing name is refused.
std::optional<QByteArray> listingFolderName(const QByteArray& listing);

// Whether a file name from a file header may be written inside the listing folder.
inline bool isAcceptableFileName(const QByteArray& name)
{
    return isPlainName(name);
}

} // namespace PeerNames
