#include "chat/ChatInstall.h"

#include "chat/ChatSession.h"
#include "chat/ChatWindow.h"
#include "chat/ChatWindowKeeper.h"
#include "mainwindow/TransferServices.h"
#include "server/ServerNeighbours.h"

#include <memory>

namespace {

std::unique_ptr<ChatSession> g_chat;

} // namespace

ChatSession* chatSession()
{
    return g_chat.get();
}

void InstallChatServices(TransferManager& transfers)
{
    g_chat = std::make_unique<ChatSession>(transfers);
    ChatSession* chat = g_chat.get();

    TransferServices& services = transferServices();
    services.RequestChat = [chat](const ResultContact& contact) { chat->RequestChat(contact); };
    services.ChatSessionActive = [chat] { return chat->ChatSessionActive(); };
    services.SetChatSessionActive = [chat](bool active) { chat->SetChatSessionActive(active); };
    services.ChatEnabled = [chat] { return chat->ChatEnabled(); };
    services.SetChatEnabled = [chat](bool enabled) { chat->SetChatEnabled(enabled); };
    services.ChatWindow = [chat]() -> QWidget* { return chat->Window().Window(); };
    services.ToggleChatWindow = [chat] { chat->Window().ToggleChatWindow(); };
    services.PlaceChatWindow = [chat] { chat->Window().PlaceChatWindow(); };

    ServerNeighbours& neighbours = serverNeighbours();
    neighbours.ChatSessionActive = [chat] { return chat->ChatSessionActive(); };
    neighbours.SetChatSessionActive = [chat](bool active) { chat->SetChatSessionActive(active); };
}

void UninstallChatServices()
{
    if (!g_chat)
        return;
    // Only the chat's own functions go; what the other sides installed stays.
    TransferServices& services = transferServices();
    services.RequestChat = [](const ResultContact&) {};
    services.ChatSessionActive = [] { return false; };
    services.SetChatSessionActive = [](bool) {};
    services.ChatEnabled = [] { return true; };
    services.SetChatEnabled = [](bool) {};
    services.ChatWindow = []() -> QWidget* { return nullptr; };
    services.ToggleChatWindow = [] {};
    services.PlaceChatWindow = [] {};
    ServerNeighbours& neighbours = serverNeighbours();
    neighbours.ChatSessionActive = [] { return false; };
    neighbours.SetChatSessionActive = [](bool) {};
    g_chat.reset();
}
