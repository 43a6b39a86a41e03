#pragma once

// The notification area of the test desktop as its host sees it: the items registered with
// the StatusNotifierWatcher on the session bus, and the calls a click on an item makes.

#include <QString>
#include <QStringList>

namespace DesktopProbe {

// The registered items ("bus name" or "bus name/object path").
QStringList trayItems();

// Calls the item's Activate (a left click), SecondaryActivate (a middle click) or
// ContextMenu (a right click) as a host does, through the bus, without waiting for its
// answer; false when the call could not be sent.
bool clickTrayItem(const QString& item, const QString& method);

} // namespace DesktopProbe
