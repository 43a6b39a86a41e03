#pragma once

// Online and offline. Online: the upload listener runs, the user's active ads are announced
// on the server and the request queue may run. Offline: the ads are withdrawn, transfers
// cancelled, the search results cleared and the server link closed.

// The user's command (File menu, the status bar's online panel, commands that need the
// program online).
void ToggleOnline();
void GoOnline();
void GoOffline(bool withdrawAds, bool keepListener);
// Asks before going offline; true when the user cancelled.
bool ConfirmGoOffline();
// Closes the server socket when it is connected; the chat session ends with it.
void CloseServerSocket();
// True while GoOffline runs.
bool GoingOffline();
