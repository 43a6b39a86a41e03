/*
 * Carries out launch codes in the running instance and shows hints for highlighted menu items.
 * Both depend on g_hook: until HookMainWindow sets it, and again after UnhookMainWindow,
 * OnLaunchCommand and showHintOf do nothing. RunLaunchCommand itself does not look at the hook; it
 * sends tab codes to the main window hooks and tool codes through SystemToolFor to
 * StartSystemTool.
 */
#include "shell/LaunchCommands.h"

#include "foundation/TextUtils.h"
#include "mainwindow/TransferServices.h"
#include "shell/CommandLine.h"
#include "shell/PendingSearch.h"
#include "shell/ShellGlobals.h"
#include "shell/ShellLiterals.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr int kMenuTextLength = 127;

struct HookState
{
    QPointer<QWidget> hookedWindow;
    bool hooked = false;
    // Kept because showHintOf is a plain function: there is no receiver object by which
    // UnhookMainWindow could find these connections.
    QList<QMetaObject::Connection> connections;
} g_hook;

ProgramStarter g_starter;

bool startDetached(const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(path, arguments);
}

QStringList argumentList(const char* scrambled)
{
    // Splitting at blanks means that no single argument can contain one; a double blank adds no
    // empty argument.
    return TextUtils::PlainText(scrambled).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void showHintOf(QAction* action)
{
    if (!g_hook.hooked || !action)
        return;
    const QString text = MenuHintText(action->text());
    if (!text.isEmpty())
        mainWindowHooks().ShowMenuHint(text);
}

void connectMenus(QWidget* window)
{
    // The search covers the whole tree below the window, but only as it is now: a bar or menu
    // added later is not connected.
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        g_hook.connections.append(QObject::connect(bar, &QMenuBar::hovered, showHintOf));
    for (QMenu* menu : window->findChildren<QMenu*>())
        g_hook.connections.append(QObject::connect(menu, &QMenu::hovered, showHintOf));
}

} // namespace

QString MenuHintText(const QString& itemText)
{
    // Cutting at the NUL comes before the length limit, so "Copy", NUL, "Ctrl+C" gives "Copy".
    const int nul = itemText.indexOf(QChar(0));
    return (nul < 0 ? itemText : itemText.left(nul)).left(kMenuTextLength);
}

void HookMainWindow(QWidget* frame)
{
    if (g_hook.hooked || !frame)
        return;
    // Set even when the window has no menus, since launch commands depend on it too.
    g_hook.hooked = true;
    g_hook.hookedWindow = frame;
    connectMenus(frame);
}

void UnhookMainWindow()
{
    if (!g_hook.hooked)
        return;
    for (const QMetaObject::Connection& connection : g_hook.connections)
        QObject::disconnect(connection);
    // Clears `hooked` as well, so a later HookMainWindow connects afresh.
    g_hook = {};
}

bool MainWindowHooked()
{
    return g_hook.hooked;
}

void OnLaunchCommand(int code)
{
    if (g_hook.hooked)
        RunLaunchCommand(code);
}

SystemTool SystemToolFor(int code)
{
    using namespace ShellLiterals;
    switch (code) {
    case LaunchIpInfoNT:
        return {TextUtils::PlainText(IpInfoProgram), argumentList(IpInfoNTArguments)};
    case LaunchIpInfo9x:
        return {TextUtils::PlainText(IpInfo9xProgram), {}};
    case LaunchNetPropNT:
        return {TextUtils::PlainText(NetPropertiesProgram), argumentList(NetPropertiesNTArguments)};
    case LaunchNetProp9x:
        return {TextUtils::PlainText(NetPropertiesProgram), argumentList(NetProperties9xArguments)};
    default:
        // The empty program makes StartSystemTool return false.
        return {};
    }
}

bool StartSystemTool(const SystemTool& tool)
{
    if (tool.program.isEmpty())
        return false;
    return g_starter ? g_starter(tool.program, tool.arguments)
                     : startDetached(tool.program, tool.arguments);
}

void SetProgramStarter(ProgramStarter starter)
{
    g_starter = std::move(starter);
}

void RunLaunchCommand(int code)
{
    switch (code) {
    case LaunchSearchWin:
    case LaunchSavedWin:
    case LaunchSellWin:
    case LaunchTrafficWin:
        // Tabs count from 0 and their codes from 1: LaunchSellWin, 3, shows tab 2.
        mainWindowHooks().ShowTab(code - 1);
        break;
    case LaunchSearch:
        RunPendingSearch();
        break;
    case LaunchIpInfoNT:
    case LaunchIpInfo9x:
    case LaunchNetPropNT:
    case LaunchNetProp9x:
        StartSystemTool(SystemToolFor(code));
        break;
    case LaunchResetUpload:
        transferServices().RestartListener();
        break;
    default:
        break;
    }
}
