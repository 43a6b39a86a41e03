/*
 * Creates the chat session and connects it to the main window, the transfer services and the
 * server link by filling in their function slots. The slots capture a plain pointer to the
 * session, so UninstallChatServices must put neutral functions back before it destroys the
 * session. That happens at aboutToQuit, and main calls it once more after the run, when it finds
 * nothing left to do. The main form becomes known only through the Built hook, so the functions
 * that use it must cope with its absence.
 */
#include "chat/ChatInstall.h"

#include "chat/ChatSession.h"
#include "chat/ChatWindow.h"
#include "chat/ChatWindowKeeper.h"
#include "mainwindow/Hints.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHooks.h"
#include "mainwindow/TransferServices.h"
#include "mainwindow/WebPages.h"
#include "server/ServerNeighbours.h"

#include <memory>
#include <QAction>
#include <QCoreApplication>
#include <QPointer>

namespace {

std::unique_ptr<ChatSession> g_chat;
// Turns null by itself when the form is destroyed. Before the form is built and after it is gone,
// the menu reads as unchecked and tab changes do nothing.
QPointer<MainForm> g_form;

// The chat window's neighbours in the main window: Window>"&Chat" with its check mark, the
// tabs, the Settings dialog, the hint bar and the web site's pages.
void useMainWindow(ChatHost& host)
{
    host.MenuChecked = [] { return g_form && g_form->menuWindowChat->isChecked(); };
    host.SetMenuChecked = [](bool checked) {
        if (g_form)
            g_form->menuWindowChat->setChecked(checked);
    };
    host.ShowTab = [](int tab) {
        if (g_form)
            g_form->ShowTab(tab);
    };
    host.OpenChatSettings = [] {
        // The dialog is opened before its tab is chosen; either hook may be unset and is then
        // skipped.
        if (auto& open = mainFormHooks().OpenSettings)
            open();
        if (auto& select = mainFormHooks().SelectSettingsTab)
            select(3);
    };
    host.ShowHint = [](const QString& section, const QString& key) {
        Hints::ShowHint(section, key);
    };
    host.OpenWebPage = [](const QString& page, bool minimise) {
        WebPages::OpenWebPage(page, minimise);
    };
}

} // namespace

ChatSession* chatSession()
{
    // The session stays owned here; a caller must not keep the pointer past UninstallChatServices.
    return g_chat.get();
}

void InstallChatServices(TransferManager& transfers)
{
    g_chat = std::make_unique<ChatSession>(transfers);
    ChatSession* chat = g_chat.get();
    // The session and its window go while the application still runs.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { UninstallChatServices(); });
    // Replaces only part of the host's functions; the question box, the message box and the frame
    // functions keep the defaults set in ChatSession.
    useMainWindow(chat->Host());
    MainFormHooks& hooks = mainFormHooks();
    // Wraps the handler that was there before and runs it first; plain assignment would lose
    // another installer's work. The wrapper holds no session pointer, so it may stay in place
    // after the session is gone.
    hooks.Built = [built = hooks.Built](MainForm& form) {
        if (built)
            built(form);
        g_form = &form;
    };

    TransferServices& services = transferServices();
    services.RequestChat = [chat](const ResultContact& contact) { chat->RequestChat(contact); };
    services.ChatSessionActive = [chat] { return chat->ChatSessionActive(); };
    services.SetChatSessionActive = [chat](bool active) { chat->SetChatSessionActive(active); };
    services.ChatEnabled = [chat] { return chat->ChatEnabled(); };
    services.SetChatEnabled = [chat](bool enabled) { chat->SetChatEnabled(enabled); };
    services.ChatWindow = [chat]() -> QWidget* { return chat->Window().Window(); };
    services.ToggleChatWindow = [chat] { chat->Window().ToggleChatWindow(); };
    services.PlaceChatWindow = [chat] { chat->Window().PlaceChatWindow(); };
    services.PlaceChatWindowAfterLayout = [chat] { chat->Window().PlaceChatWindowAfterLayout(); };

    // The server link gets the same two functions as the transfer services, so both sides read and
    // set one flag.
    ServerNeighbours& neighbours = serverNeighbours();
    neighbours.ChatSessionActive = [chat] { return chat->ChatSessionActive(); };
    neighbours.SetChatSessionActive = [chat](bool active) { chat->SetChatSessionActive(active); };
}

void UninstallChatServices()
{
    // Makes a second call harmless, which the aboutToQuit handler followed by main relies on.
    if (!g_chat)
        return;
    // Only the chat's own functions go; what the other sides installed stays.
    TransferServices& services = transferServices();
    services.RequestChat = [](const ResultContact&) {};
    services.ChatSessionActive = [] { return false; };
    services.SetChatSessionActive = [](bool) {};
    // Without a session, chat counts as enabled although no session is active.
    services.ChatEnabled = [] { return true; };
    services.SetChatEnabled = [](bool) {};
    services.ChatWindow = []() -> QWidget* { return nullptr; };
    services.ToggleChatWindow = [] {};
    services.PlaceChatWindow = [] {};
    services.PlaceChatWindowAfterLayout = [] {};
    ServerNeighbours& neighbours = serverNeighbours();
    neighbours.ChatSessionActive = [] { return false; };
    neighbours.SetChatSessionActive = [](bool) {};
    // Comes last: from here on the captured pointers would dangle. The session's destructor clears
    // its own hooks in the transfer manager.
    g_chat.reset();
}
