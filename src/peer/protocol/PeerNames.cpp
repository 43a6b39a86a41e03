/*
 * Accepts or refuses a peer's name byte by byte, and cuts one trailing backslash from listing
 * names.
 */
#include "peer/protocol/PeerNames.h"

namespace PeerNames {

bool isPlainName(const QByteArray& name)
{
    if (name.isEmpty() || name.startsWith('.'))
        return false;
    for (char c : name) {
        // Where char is signed, bytes from 0x80 up are negative and would be refused as control
        // bytes; unsigned, 0xE9 passes as 233.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '\\' || c == '/' || c == ':')
            return false;
    }
    return true;
}

std::optional<QByteArray> listingFolderName(const QByteArray& listing)
{
    QByteArray folder = listing;
    if (folder.endsWith('\\'))
        folder.chop(1);
    if (!isPlainName(folder))
        return std::nullopt;
    return folder;
}

} // namespace PeerNames
