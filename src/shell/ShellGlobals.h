#pragma once

// The application shell's shared state: one struct, one accessor, so tests can reset it.
// What the shell calls of the main window goes through the hooks beside it, which the main
// window's wiring installs (nothing happens before it exists).

#include <cstdint>
#include <functional>
#include <QString>

struct ShellGlobals
{
    // Started with "/systray": no splash, the activation starts hidden.
    bool StartInTray = false;
    // The code of this start's command line.
    int16_t LaunchCommand = 0;
    // A fresh instance is started once this one has ended.
    bool RestartRequested = false;
    // Set at every activation of the main window once the search location is restored.
    bool MainFormReady = false;
    // Incoming chat requests are offered to the user.
    bool ChatEnabled = true;
};

ShellGlobals& shellGlobals();

// What the shell asks of the main window.
struct MainWindowHooks
{
    // Shows tab 0 Search, 1 Saved, 2 Sell, 3 Traffic.
    std::function<void(int tab)> ShowTab;
    // Shows a highlighted menu item's hint in the hint bar.
    std::function<void(const QString& menuText)> ShowMenuHint;
};

MainWindowHooks& mainWindowHooks();

// Back to a fresh start (tests).
void resetShellGlobals();
