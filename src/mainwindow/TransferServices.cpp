/*
 * Holds the one set of transfer and chat functions, reached by reference through
 * transferServices(), so a function installed there serves every later caller. The defaults start
 * no transfer, test or chat; their setters and getters share g_state, so a value set can be read
 * back before the real functions are installed. A reset replaces the functions and that state
 * together.
 */
#include "mainwindow/TransferServices.h"

namespace {

// The values the transfers side owns; kept here only until it installs its functions.
struct DefaultState
{
    bool PortTestPassed = false;
    int16_t PortTestState = 0;
    bool ExpectTestConnection = false;
    bool ChatSessionActive = false;
    bool ChatEnabled = true;
    QString ListenPortText;
} g_state;

TransferServices makeDefaults()
{
    // Clears what earlier default setters stored; chat goes back to enabled, the other flags to
    // false. g_state must stay declared above g_services, whose initialiser runs this function at
    // program start.
    g_state = {};
    TransferServices s;
    s.DownloadListing = [](const ResultContact&, bool, const ResultRow&, int16_t) {};
    s.CancelAllTransfers = [] {};
    s.CountActiveTransfers = [] { return int16_t{0}; };
    s.CountActiveUploads = [] { return int16_t{0}; };
    s.MonitorTransfers = [] {};
    s.RestartListener = [] {};
    s.ReleaseListener = [] {};
    s.ListenPortText = [] { return g_state.ListenPortText; };
    s.SetListenPortText = [](const QString& port) { g_state.ListenPortText = port; };
    s.InitTestSocket = [] {};
    // No test is run by default: the answer is whatever SetPortTestPassed last stored, false at
    // first.
    s.EnsureReachable = [] { return g_state.PortTestPassed; };
    s.ShowFirewallTest = [] { return g_state.PortTestPassed; };
    s.AskTestServer = [] { return false; };
    s.PortTestPassed = [] { return g_state.PortTestPassed; };
    s.SetPortTestPassed = [](bool passed) { g_state.PortTestPassed = passed; };
    s.PortTestState = [] { return g_state.PortTestState; };
    s.SetPortTestState = [](int16_t state) { g_state.PortTestState = state; };
    s.ExpectTestConnection = [] { return g_state.ExpectTestConnection; };
    s.SetExpectTestConnection = [](bool expect) { g_state.ExpectTestConnection = expect; };
    s.RequestChat = [](const ResultContact&) {};
    s.ChatSessionActive = [] { return g_state.ChatSessionActive; };
    s.SetChatSessionActive = [](bool active) { g_state.ChatSessionActive = active; };
    s.ChatEnabled = [] { return g_state.ChatEnabled; };
    s.SetChatEnabled = [](bool enabled) { g_state.ChatEnabled = enabled; };
    s.ChatWindow = []() -> QWidget* { return nullptr; };
    s.ToggleChatWindow = [] {};
    s.PlaceChatWindow = [] {};
    s.PlaceChatWindowAfterLayout = [] {};
    return s;
}

TransferServices g_services = makeDefaults();

} // namespace

TransferServices& transferServices()
{
    return g_services;
}

void resetTransferServices()
{
    g_services = makeDefaults();
}
