#pragma once

// What the main window and the shell need of the transfers and chat side (downloads, the
// upload listener, the reachability test of the listening port, chat). The transfers side
// installs its functions at start; until then the defaults below do the least the windows
// rely on, so the windows run and are tested without it. Data the transfers side keeps are
// read and written through functions: nothing here holds a copy.

#include "server/OwnListing.h"

#include <cstdint>
#include <functional>
#include <QString>

class QWidget;

// The 13 texts of one results-type grid row (search results, Current Ads, saved ads).
struct ResultRow
{
    QString Title;
    QString Description;
    QString User;
    QString Price;
    QString Category1;
    QString Category2;
    QString Category3;
    QString SellerType;
    QString City;
    QString State;
    QString Country;
    QString Negotiable;
    QString Date;
};

struct TransferServices
{
    // --- Downloads ---
    // Starts or queues the download of one listing; `recordIndex` -1 makes a new transfer
    // record. With `view` the ad's viewing page opens when the download completes.
    std::function<void(const ResultContact& contact, bool view, const ResultRow& row,
                       int16_t recordIndex)>
        DownloadListing;
    // Cancels every upload and every download that is neither finished nor queued locally.
    std::function<void()> CancelAllTransfers;
    // Running uploads (not the listener) plus downloads neither finished nor queued locally.
    std::function<int16_t()> CountActiveTransfers;
    // Upload records with a key that are neither finished nor queued locally.
    std::function<int16_t()> CountActiveUploads;
    // The one-second monitor that the main window's TimerTraffic runs.
    std::function<void()> MonitorTransfers;

    // --- The upload listener ---
    // Drops and re-creates the listener (and the incoming-chat object) on the set port.
    std::function<void()> RestartListener;
    // Lets go of the listening object `oListener1`.
    std::function<void()> ReleaseListener;
    // The listening port in use as decimal text.
    std::function<QString()> ListenPortText;
    std::function<void(const QString& port)> SetListenPortText;

    // --- Reachability test ---
    // Sets up the port-test socket (the main window's load).
    std::function<void()> InitTestSocket;
    // True when the listening port is reachable; runs one test unless one passed before.
    std::function<bool()> EnsureReachable;
    // Runs the firewall test over a disabled frame window; true when reachable.
    std::function<bool()> ShowFirewallTest;
    // Asks the marketplace's test server to connect back to the listening port and waits a
    // little for the listener's news of it; true when the server reports that it connected
    // (the welcome window's port-test page).
    std::function<bool()> AskTestServer;
    std::function<bool()> PortTestPassed;
    std::function<void(bool passed)> SetPortTestPassed;
    // 0 no test, 1 a port test runs, 2 the own listener accepted a connection meanwhile.
    std::function<int16_t()> PortTestState;
    std::function<void(int16_t state)> SetPortTestState;
    // The next upload that ends at once is the test's own connection.
    std::function<bool()> ExpectTestConnection;
    std::function<void(bool expect)> SetExpectTestConnection;

    // --- Chat ---
    // Asks the contact's seller for a chat (or says one is already active).
    std::function<void(const ResultContact& contact)> RequestChat;
    std::function<bool()> ChatSessionActive;
    std::function<void(bool active)> SetChatSessionActive;
    // Incoming chat requests are put to the user (the chat-accepted setting, loaded at the
    // main window's activation and stored when it unloads).
    std::function<bool()> ChatEnabled;
    std::function<void(bool enabled)> SetChatEnabled;
    // The chat window, or nullptr while it does not exist.
    std::function<QWidget*()> ChatWindow;
    // Closes the chat window when Window>"&Chat" is checked, else opens it; flips the check.
    std::function<void()> ToggleChatWindow;
    // Moves the chat window to its place at the frame window's top right (a drop on the
    // frame window).
    std::function<void()> PlaceChatWindow;
    // The main window was laid out: the chat window goes to its place when the frame window
    // has a new size.
    std::function<void()> PlaceChatWindowAfterLayout;
};

TransferServices& transferServices();

// Back to the defaults (tests).
void resetTransferServices();
