#pragma once

// The reachability test of the listening port: buyers fetch ads straight from the seller's
// machine, so ads are announced only when other machines can reach the listener. The direct
// test connects the test socket to the own public address and port as a buyer would; the
// web test asks the marketplace's test server to connect back. Either passes only when the
// own listener saw the connection arrive. A failure shows the interactive firewall test.

#include <functional>
#include <memory>
#include <QByteArray>
#include <QString>

class QTcpSocket;
class QWidget;
class TransferManager;

class ReachabilityTest
{
public:
    struct Hooks
    {
        // Runs the welcome window's interactive port test and returns when it has closed.
        std::function<void()> RunPortTest;
        // The frame window, disabled while the interactive test runs.
        std::function<QWidget*()> FrameWindow;
        // The program's Exit command (with its own questions).
        std::function<void()> ExitProgram;
    };

    explicit ReachabilityTest(TransferManager& manager);
    ~ReachabilityTest();

    Hooks& hooks() { return hooks_; }

    // The listening port was found reachable from outside.
    bool PortTestPassed = false;
    // The next check uses the web test (the start-up configuration asks for it once).
    std::function<bool&()> UseWebSelfTest;

    void InitTestSocket();
    // Drops the test socket (the program's end).
    void Shutdown();
    bool EnsureReachable();
    bool ShowFirewallTest();
    bool TestConnection();
    bool TestConnectionWeb();
    // The web form alone: the test server connects to the own address and listening port;
    // true when it reports that it could (the listener's news is then awaited a little).
    bool AskTestServer();

    // The web form's request target for an address and a port.
    static QString WebTestTarget(const QString& ownAddress, const QString& port, int random);
    // How long the direct test waits for its answer (tests shorten it).
    int directTimeoutMs = 10000;
    // How long the web test waits, after the server's "2", for the listener's news.
    int connectionNewsTimeoutMs = 5000;

private:
    void TestSocketRead();
    void TestSocketDisconnect();

    TransferManager& manager_;
    Hooks hooks_;
    std::unique_ptr<QTcpSocket> scktest_;
    bool connectFailed_ = false;
};
