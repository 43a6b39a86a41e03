#pragma once

// Puts the own-ads side's functions into the services the main window, the shell and the
// server link call: the own listings store, the viewing pages and the custom categories.
// Called once at start, before the main window loads.
void InstallOwnAdsServices();
