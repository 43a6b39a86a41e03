/*
 * Finds out whether other machines can reach the listening port and keeps a pass in
 * PortTestPassed. EnsureReachable runs the direct or the web test and, on failure, the interactive
 * one. Both automatic tests set the manager's PortTestState to 1 and pass only after it has become
 * 2, which happens outside this class. They wait by pumping events, so socket handlers run while
 * the test call is still on the stack.
 */
#include "transfers/ReachabilityTest.h"

#include "foundation/Literals.h"
#include "foundation/ShowStatus.h"
#include "foundation/TextUtils.h"
#include "platform/Questions.h"
#include "platform/Wait.h"
#include "server/Http.h"
#include "server/ServerGlobals.h"
#include "transfers/TransferManager.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>
#include <QWidget>

namespace {

const QString kTesting = QStringLiteral("Testing Internet Configuration");

void showOutcome(bool passed)
{
    ShowStatus(passed ? QStringLiteral("Connection Test Passed.")
                      : QStringLiteral("Connection Test Failed."));
}

// The test server: the program's web host and port when they are overridden (a local
// marketplace serves the form), else the built-in test server on port 80.
QString testHost()
{
    const QString host = qEnvironmentVariable("BAZVIN_WEB_HOST");
    return host.isEmpty() ? TextUtils::PlainText(Literals::WebTestHost) : host;
}

QString testPort()
{
    const QString port = qEnvironmentVariable("BAZVIN_WEB_PORT");
    return port.isEmpty() ? QStringLiteral("80") : port;
}

bool isDottedQuad(const QString& text)
{
    static const QRegularExpression quad(QStringLiteral(
        "^(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)(\\.(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)){3}$"));
    return quad.match(text).hasMatch();
}

} // namespace

ReachabilityTest::ReachabilityTest(TransferManager& manager) : manager_(manager)
{
    // Empty defaults let the hooks be called before an owner has set them. UseWebSelfTest yields a
    // reference, because EnsureReachable also clears the flag.
    hooks_.RunPortTest = [] {};
    hooks_.FrameWindow = []() -> QWidget* { return nullptr; };
    hooks_.ExitProgram = [] {};
    UseWebSelfTest = []() -> bool& { return serverGlobals().UseWebSelfTest; };
}

// Defined here, where QTcpSocket is a complete type, as the unique_ptr needs to delete it.
ReachabilityTest::~ReachabilityTest() = default;

void ReachabilityTest::InitTestSocket()
{
    scktest_ = std::make_unique<QTcpSocket>();
    scktest_->setReadBufferSize(2048);
    QObject::connect(scktest_.get(), &QTcpSocket::readyRead, scktest_.get(),
                     [this] { TestSocketRead(); });
    QObject::connect(scktest_.get(), &QTcpSocket::disconnected, scktest_.get(),
                     [this] { TestSocketDisconnect(); });
    QObject::connect(scktest_.get(), &QTcpSocket::errorOccurred, scktest_.get(),
                     [this](QAbstractSocket::SocketError error) {
                         // The other end closing the connection is no failure to connect, so it
                         // does not cut the direct test's wait short.
                         if (error != QAbstractSocket::RemoteHostClosedError)
                             connectFailed_ = true;
                     });
}

void ReachabilityTest::Shutdown()
{
    scktest_.reset();
}

QString ReachabilityTest::WebTestTarget(const QString& ownAddress, const QString& port, int random)
{
    // Only an address is sent: anything else would change what the request asks.
    const QString address = ownAddress.trimmed();
    const QString ip =
        isDottedQuad(address) ? QString::fromLatin1(QUrl::toPercentEncoding(address)) : QString();
    // The port is printed anew from its parsed value, so only digits reach the query: " 6000 "
    // becomes 6000, while 70000 leaves the field empty.
    bool portOk = false;
    const uint portNumber = port.trimmed().toUInt(&portOk);
    const QString portText =
        portOk && portNumber <= 65535 ? QString::number(portNumber) : QString();
    return TextUtils::PlainText(Literals::WebTestPage) + QStringLiteral("?Ip=") + ip +
           QStringLiteral("&Port=") + portText + QStringLiteral("&Rnd=") + QString::number(random);
}

bool ReachabilityTest::TestConnection()
{
    if (!scktest_)
        InitTestSocket();
    ShowStatus(kTesting);
    manager_.PortTestRunning = true;
    manager_.PortTestState = 1;
    connectFailed_ = false;
    // The socket is reused between tests; a connection left from an earlier one must go before
    // connectToHost can start another.
    scktest_->abort();
    // QHostAddress parses numeric addresses only and looks nothing up, so a host name gives a null
    // address and fails at once.
    const QHostAddress address(serverGlobals().OwnAddress.trimmed());
    bool portOk = false;
    const uint port = manager_.ListenPortText().trimmed().toUInt(&portOk);
    if (address.isNull() || !portOk || port == 0 || port > 65535) {
        showOutcome(false);
        return false;
    }
    scktest_->connectToHost(address, quint16(port));
    // TestSocketRead sets PortTestPassed during this wait. EnsureReachable comes here only while
    // it is false; an old pass would end the wait immediately.
    Wait::pumpUntil([this] { return PortTestPassed || connectFailed_; },
                    QDeadlineTimer(directTimeoutMs));
    showOutcome(PortTestPassed);
    return PortTestPassed;
}

void ReachabilityTest::TestSocketRead()
{
    const QByteArray text = scktest_->readAll();
    // Gives pending events a turn, so that the listener's side of this same connection can be
    // noted before PortTestState is read.
    Wait::pumpOnce();
    if (text == "500") {
        scktest_->write("108", 3);
        scktest_->flush();
        // The expected text alone is not enough: another program could answer on that port, so the
        // own listener must have seen the connection too.
        if (manager_.PortTestState == 2)
            PortTestPassed = true;
        manager_.PortTestState = 0;
    }
    scktest_->disconnectFromHost();
}

void ReachabilityTest::TestSocketDisconnect()
{
    manager_.TestConnectionGone();
}

bool ReachabilityTest::TestConnectionWeb()
{
    ShowStatus(kTesting + QLatin1Char('*'));
    manager_.PortTestRunning = true;
    manager_.PortTestState = 1;
    // AskTestServer has to come first, since it waits for the state that the second condition
    // reads.
    const bool passed = AskTestServer() && manager_.PortTestState == 2;
    showOutcome(passed);
    return passed;
}

bool ReachabilityTest::AskTestServer()
{
    // generateDouble stays below 1, so the number runs from 1 to 2000.
    const int random = int(QRandomGenerator::global()->generateDouble() * 2000 + 1);
    const QString target =
        WebTestTarget(serverGlobals().OwnAddress, manager_.ListenPortText(), random);
    QByteArray body;
    const bool fetched = http::HttpGetText(
        target, body, testHost(), TextUtils::PlainText(Literals::WebTestFolder), testPort(), false);
    // The server answers as soon as it is connected; the listener's news of that
    // connection may trail the answer a little.
    const bool answered = fetched && body == "2";
    // Running out of time here does not change the result, which tells only what the server
    // answered; TestConnectionWeb checks the state itself.
    if (answered)
        Wait::pumpUntil([this] { return manager_.PortTestState == 2; },
                        QDeadlineTimer(connectionNewsTimeoutMs));
    return answered;
}

bool ReachabilityTest::EnsureReachable()
{
    if (PortTestPassed)
        return true;
    bool& useWeb = UseWebSelfTest();
    const bool passed = useWeb ? TestConnectionWeb() : TestConnection();
    // Cleared whatever the outcome, so the web test serves one check and later ones go direct.
    useWeb = false;
    if (passed) {
        PortTestPassed = true;
        return true;
    }
    return ShowFirewallTest();
}

bool ReachabilityTest::ShowFirewallTest()
{
    // Cleared first, so that a true value after RunPortTest can only come from the interactive
    // test; the hook itself returns nothing.
    PortTestPassed = false;
    QWidget* frame = hooks_.FrameWindow();
    if (frame)
        frame->setEnabled(false);
    hooks_.RunPortTest();
    if (frame) {
        frame->setEnabled(true);
        frame->setFocus();
    }
    if (PortTestPassed)
        return true;
    // The answer does not alter the result: the port counts as unreachable even when the user
    // stays in the program.
    if (Questions::MsgBox(QStringLiteral("Exit Bazvin?"), Questions::Buttons::YesNo, QString(),
                          Questions::Icon::None, frame) == Questions::Yes)
        hooks_.ExitProgram();
    return false;
}
