#pragma once

// Connects the frame window and its notification-area icon to the rest of the program: the
// services the own-ads and transfers side call, the notification-area menu's commands, the
// close decision's view of the online mode, and the way out of a session.

#include <QString>

class MDIForm1;
class TrayIcon;

void InstallShell(MDIForm1& frame, TrayIcon& tray);

// The program's version as the menus and the start page show it: major.minor.revision.
QString VersionText();

// SIGTERM and the session's end take the frame window's going-offline close.
void InstallSessionEnd(MDIForm1& frame);
