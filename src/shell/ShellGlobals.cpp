#include "shell/ShellGlobals.h"

#include "platform/CodePage.h"
#include "platform/ShellOpen.h"
#include "server/WebLiterals.h"

#include <QUrl>

namespace {

ShellGlobals g_globals;
MainWindowHooks g_hooks;

MainWindowHooks defaultHooks()
{
    MainWindowHooks hooks;
    hooks.ShowTab = [](int) {};
    hooks.ShowMenuHint = [](const QString&) {};
    // Until the main window's viewing pages are installed the address opens directly.
    hooks.OpenWebPage = [](const QString& page, bool) {
        ShellOpen::open(
            QUrl(CodePage::toUnicode(WebLiterals::scheme()) + WebLiterals::webHost() + page));
    };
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
