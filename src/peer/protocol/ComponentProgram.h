#pragma once

// What the two component programs share around their objects: self-registration for D-Bus
// activation, and the main loop of a program that serves its objects until the host ends.

#include "peer/protocol/ComponentHost.h"

#include <QString>
#include <QStringList>

namespace ComponentProgram {

// $XDG_DATA_HOME/dbus-1/services/<busName>.service, where the session bus looks for the
// programs it may start.
QString ActivationFilePath(const QString& busName);

// Writes the activation file: the bus name and the absolute `executable` to start for it.
bool RegisterActivation(const QString& busName, const QString& executable);
// Removes the activation file; true when it is gone.
bool UnregisterActivation(const QString& busName);

// The program's main after QCoreApplication exists: "--regserver" and "--unregserver" do
// their work and answer at once; otherwise the program serves on the session bus until the
// host has finished. Returns the exit code.
int Run(const QStringList& arguments, ComponentDescription description);

} // namespace ComponentProgram
