/*
 * Holds the shell's single shared state and its main window hooks, which get do-nothing defaults
 * on access while ShowTab is empty, so early calls are harmless.
 */
#include "shell/ShellGlobals.h"

namespace {

ShellGlobals g_globals;
MainWindowHooks g_hooks;

MainWindowHooks defaultHooks()
{
    MainWindowHooks hooks;
    hooks.ShowTab = [](int) {};
    hooks.ShowMenuHint = [](const QString&) {};
    return hooks;
}

} // namespace

ShellGlobals& shellGlobals()
{
    return g_globals;
}

MainWindowHooks& mainWindowHooks()
{
    if (!g_hooks.ShowTab)
        g_hooks = defaultHooks();
    return g_hooks;
}

void resetShellGlobals()
{
    g_globals = {};
    g_hooks = defaultHooks();
}
