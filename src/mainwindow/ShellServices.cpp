#include "mainwindow/ShellServices.h"

namespace {

// The restart request the shell owns; kept here only until it installs its functions.
bool g_restartRequested = false;

ShellServices makeDefaults()
{
    // The flag lives outside the struct, so a reset has to clear it separately.
    g_restartRequested = false;
    ShellServices s;
    s.FrameWindow = []() -> QWidget* { return nullptr; };
    s.RestoreFrame = [] {};
    s.MaximizeFrame = [] {};
    s.TrayMenuVisible = [] { return false; };
    s.SetTrayIcon = [](const QIcon&) {};
    s.RestoreTrayIcon = [] {};
    s.MainFormReady = [] { return false; };
    s.ExitProgram = [] {};
    s.SetRestartRequested = [](bool requested) { g_restartRequested = requested; };
    s.RestartRequested = [] { return g_restartRequested; };
    return s;
}

ShellServices g_services = makeDefaults();

} // namespace

ShellServices& shellServices()
{
    return g_services;
}

void resetShellServices()
{
    g_services = makeDefaults();
}
