#pragma once

// What the main window asks of the parts of the program above it (the shell, the search
// tab): its load, activation and closing procedures, and the commands it cannot run itself.
// The shell installs them before it shows the window; until then each does nothing.

#include <functional>

class MainForm;

struct MainFormHooks
{
    // The window has been built: the parts that own a tab's commands connect them.
    std::function<void(MainForm&)> Built;
    // The window's load (once, before it is first shown).
    std::function<void(MainForm&)> Load;
    // Every activation of the window.
    std::function<void(MainForm&)> Activate;
    // The window is asked to close; true cancels the close.
    std::function<bool(MainForm&)> QueryUnload;
    // The window closes.
    std::function<void(MainForm&)> Unload;

    // The Search tab's saved location into its pickers (opening the Search tab with no
    // country chosen).
    std::function<void()> LoadSearchLocation;
    // The Settings dialog, shown without blocking and owned by the frame window.
    std::function<void()> OpenSettings;
    // Selects tab 1 to 4 of the open Settings dialog (the chat window opens it on Chat).
    std::function<void(int tab)> SelectSettingsTab;
    // Runs the welcome window's tour over a disabled frame window; returns when it closed.
    std::function<void()> RunQuickTour;
};

MainFormHooks& mainFormHooks();
void resetMainFormHooks();
