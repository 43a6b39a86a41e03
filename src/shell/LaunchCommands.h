#pragma once

// The frame window's hook: once the main window has been activated, a launch command handed
// over by a second start is carried out, and a highlighted menu item shows its hint. Before
// the hook is installed (the start is still running) both are ignored.

#include <functional>
#include <QString>
#include <QStringList>

class QWidget;

// Installs the hook on `frame` (its menus and those of its children) once; later calls do
// nothing.
void HookMainWindow(QWidget* frame);
void UnhookMainWindow();
bool MainWindowHooked();

// A launch command as the running instance receives it: carried out only while hooked.
void OnLaunchCommand(int code);

// Carries out one launch command: 1-4 show a tab, 5 the pending search, 6-9 a network tool
// of the desktop, 10 a new upload listener; any other code nothing.
void RunLaunchCommand(int code);

// The network tool of codes 6 to 9: a program and its fixed argument list.
struct SystemTool
{
    QString program;
    QStringList arguments;
};
SystemTool SystemToolFor(int code);

// Starts a program directly (no shell) when it is installed; false when it is not.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
bool StartSystemTool(const SystemTool& tool);
// Tests record instead of starting; an empty function restores the real starter.
void SetProgramStarter(ProgramStarter starter);

// The text of a menu item as the hint bar looks it up: cut at its first NUL, at most 127
// characters.
QString MenuHintText(const QString& itemText);
