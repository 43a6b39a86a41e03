#pragma once

// How the welcome window is run by its three callers: the frame window is disabled, the
// window shown over it (owned by it, focused), one start operation called, and events
// pumped while WelcomeRunning holds; then the window closes and unloads and the frame window
// is enabled and focused again.

#include <functional>

class WelcomeWindow;

// The run protocol around one start operation. `setRunning` sets WelcomeRunning after the
// start (the sign-up's start leaves it to its caller).
void RunWelcomeWindow(const std::function<void(WelcomeWindow&)>& start, bool setRunning);

// Going online without stored credentials: the sign-up.
void RunWelcomeSignUp();
// Help>"Quick Tour of Bazvin".
void RunWelcomeTour();
// The firewall test's interactive port test (its caller has disabled the frame window).
void RunWelcomePortTest();

// Installs the sign-up into the server link's neighbours and the tour into the main window's
// hooks. Called once at start.
void InstallWelcomeWindow();
