#pragma once

// The desktop's stand-ins for the program's URL-scheme registration and its autostart
// entry: freedesktop desktop entries in the user's data and config folders.
//   $XDG_DATA_HOME/applications/bazvin-url.desktop    handler of "bazvin:" links
//   $XDG_CONFIG_HOME/autostart/bazvin.desktop         starts the program at log-in

#include <QString>

namespace DesktopEntries {

QString urlHandlerPath();
QString autostartPath();

// An Exec argument quoted as the desktop entry format wants it: in double quotes, with
// '"', '`', '$' and '\' escaped, '%' doubled, and the whole escaped again as an entry text.
QString quotedExecArgument(const QString& argument);

// Writes the URL handler entry. A new entry gets its name, description, icon and the
// scheme's MIME type, and is made the scheme's default handler with `xdg-mime` (skipped when
// that tool is missing); an existing entry only has its Exec line rewritten, so that it
// keeps pointing at the program where it now is. Exec: the quoted program path and "%u".
// False when the entry cannot be written.
bool writeUrlHandler(const QString& programPath, const QString& description,
                     const QString& iconName);

// Writes the autostart entry (creating its folder): Exec is the quoted program path and
// " /systray". False when it cannot be written.
bool writeAutostart(const QString& name, const QString& programPath);
// Deletes the autostart entry; true when none is left.
bool removeAutostart();

} // namespace DesktopEntries
