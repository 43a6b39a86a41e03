#pragma once

// The program's entries outside its settings: the handler of its "bazvin:" links, the
// autostart entry, and the browser zone values it sets while it runs.

#include <QString>

namespace Reg {

// Registers the program as the handler of "bazvin:" links (platform/DesktopEntries.h).
// Run at every start: the entry is set up once, and its command rewritten every time so
// that it points at the program where it now is.
void RegisterUrlScheme();

// on: the program starts hidden at log-in ("/systray"); off: it does not.
void SetAutostart(bool on);

// set: remembers the zone values "1001", "1004" and "1201" (at the first set of a run only,
// so that the values are the user's, not the program's own) and writes the program's
// policies 1, 3 and 3. Not set: writes the remembered values back; a value that did not
// exist before is deleted again. Nothing happens while the zone key is missing.
void SetBrowserZoneValues(bool set);

// The program's path as the entries name it.
QString ProgramPath();

} // namespace Reg
