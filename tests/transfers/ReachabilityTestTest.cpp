/*
 * Checks how a seller finds out whether its listen port can be reached, using the real listener of
 * TransferBusTest. EnsureReachable returns at once if PortTestPassed is set; otherwise it runs a
 * web test or a direct one, as the shared flag serverGlobals().UseWebSelfTest says. A failed check
 * calls the RunPortTest hook and asks whether to exit. Results are read from the status panel,
 * PortTestPassed and the seller's upload table. The web tests use a local server, named by
 * environment variables that must be set before the check.
 */
#include "transfers/ReachabilityTest.h"

#include "foundation/Reg.h"
#include "foundation/ShowStatus.h"
#include "platform/Questions.h"
#include "support/FakeWebServer.h"
#include "TransferBusFixture.h"

namespace {

TEST(ReachabilityWebTarget, CarriesOnlyADottedQuadAndAPort)
{
    struct Case
    {
        const char* address;
        const char* port;
        const char* target;
    };
    const Case cases[] = {
        {" 10.0.0.7 ", "12000", "porttest.html?Ip=10.0.0.7&Port=12000&Rnd=17"},
        {"1.2.3.4&Port=1", "12000", "porttest.html?Ip=&Port=12000&Rnd=17"},
        {"host.example", "12000", "porttest.html?Ip=&Port=12000&Rnd=17"},
        {"256.1.1.1", "80", "porttest.html?Ip=&Port=80&Rnd=17"},
        {"10.0.0.7", "1&x=2", "porttest.html?Ip=10.0.0.7&Port=&Rnd=17"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReachabilityTest::WebTestTarget(QString::fromLatin1(c.address),
                                                  QString::fromLatin1(c.port), 17),
                  QString::fromLatin1(c.target));
}

class ReachabilityBusTest : public TransferBusTest
{
protected:
    void SetUp() override
    {
        TransferBusTest::SetUp();
        serverGlobals().OwnAddress = QStringLiteral("127.0.0.1");
        test = std::make_unique<ReachabilityTest>(*seller);
        // Counts the calls in place of the interactive test, so a failed check can be seen without
        // a window.
        test->hooks().RunPortTest = [this] { ++interactiveRuns; };
    }
    void TearDown() override
    {
        // The test was built on *seller, so it goes before the base fixture is taken down.
        test.reset();
        TransferBusTest::TearDown();
    }

    std::unique_ptr<ReachabilityTest> test;
    int interactiveRuns = 0;
};

TEST_F(ReachabilityBusTest, PassedBeforeMeansNoTest)
{
    // No listener has been restarted here, so the true result and the empty status text show that
    // the flag alone decided.
    test->PortTestPassed = true;
    ClearStatusPanelTexts();
    EXPECT_TRUE(test->EnsureReachable());
    EXPECT_TRUE(StatusPanelText(1).isEmpty());
}

TEST_F(ReachabilityBusTest, DirectTestPassesAndItsConnectionLeavesNoTrace)
{
    seller->RestartListener();
    EXPECT_TRUE(test->EnsureReachable());
    EXPECT_EQ(StatusPanelText(1), QStringLiteral("Connection Test Passed."));
    EXPECT_TRUE(test->PortTestPassed);
    EXPECT_EQ(interactiveRuns, 0);
    // The test connection's row goes, and its record once the connection has ended.
    ASSERT_TRUE(waitFor([&] { return seller->UploadTable().Count() == 0; }));
    // Two rows are the heading and the one blank row of an empty grid.
    EXPECT_EQ(sellerUploads.Rows(), 2);
    EXPECT_TRUE(sellerUploads.TextMatrix(1, ColStarted).isEmpty());
    EXPECT_EQ(seller->CountActiveUploads(), 0);
    EXPECT_FALSE(seller->PortTestRunning);
}

TEST_F(ReachabilityBusTest, WebTestPassesOnceThenTheDirectTestRuns)
{
    FakeWebServer web;
    ASSERT_TRUE(web.start());
    web.serveMarketplace("127.0.0.1", 1);
    qputenv("BAZVIN_WEB_HOST", "127.0.0.1");
    qputenv("BAZVIN_WEB_PORT", QByteArray::number(web.port()));
    serverGlobals().UseWebSelfTest = true;
    seller->RestartListener();
    const bool passed = test->EnsureReachable();
    // Unset before the ASSERT below, which would leave the function on failure and let the
    // variables reach later tests.
    qunsetenv("BAZVIN_WEB_HOST");
    qunsetenv("BAZVIN_WEB_PORT");
    EXPECT_TRUE(passed);
    // The check itself clears the flag, which is why the second call below tests directly.
    EXPECT_FALSE(serverGlobals().UseWebSelfTest);
    ASSERT_EQ(web.requests().size(), 1);
    const QByteArray request = web.requests().first();
    EXPECT_TRUE(request.contains("GET /firewall/porttest.html?Ip=127.0.0.1&Port=" +
                                 serverGlobals().ListenPortText.toLatin1() + "&Rnd="))
        << request.constData();
    // The server's connection is the test's own: its row is blanked, not cancelled.
    ASSERT_TRUE(waitFor([&] { return seller->UploadTable().Count() == 0; }));
    for (int row = 1; row < sellerUploads.Rows(); ++row)
        EXPECT_NE(sellerUploads.TextMatrix(row, ColProgress),
                  QStringLiteral("Remotely Cancelled."));

    // The next check tests directly, once the new listener listens.
    ASSERT_TRUE(waitFor([&] { return !seller->ListenPending(); }));
    // Without this reset EnsureReachable would return early and the direct test would not run. The
    // request count staying at 1 then shows that the web server was not asked again.
    test->PortTestPassed = false;
    EXPECT_TRUE(test->EnsureReachable());
    EXPECT_EQ(web.requests().size(), 1);
}

TEST_F(ReachabilityBusTest, FailureShowsTheFirewallTestAndAsksToExit)
{
    // The single scripted answer is No, so the exit question is asked once and the ExitProgram
    // hook must stay uncalled.
    Questions::ScriptedAnswers answers({Questions::No});
    bool exited = false;
    test->hooks().ExitProgram = [&] { exited = true; };
    // No listener: nothing answers on the port.
    useFreeListenPort();
    // Keeps the port text in step with the newly chosen port.
    serverGlobals().ListenPortText = QString::number(Reg::GetListenPort());
    EXPECT_FALSE(test->EnsureReachable());
    EXPECT_EQ(interactiveRuns, 1);
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(answers.asked()[0].text, QStringLiteral("Exit Bazvin?"));
    EXPECT_FALSE(exited);
    EXPECT_FALSE(test->PortTestPassed);

    // The web form's "2" without a connection seen by the own listener fails too.
    FakeWebServer web;
    ASSERT_TRUE(web.start());
    // A fixed page answers "2" without connecting to the seller, so the reply alone must not count
    // as a pass.
    web.setFile("/firewall/porttest.html", "2");
    qputenv("BAZVIN_WEB_HOST", "127.0.0.1");
    qputenv("BAZVIN_WEB_PORT", QByteArray::number(web.port()));
    EXPECT_FALSE(test->TestConnectionWeb());
    qunsetenv("BAZVIN_WEB_HOST");
    qunsetenv("BAZVIN_WEB_PORT");
    EXPECT_EQ(StatusPanelText(1), QStringLiteral("Connection Test Failed."));
}

} // namespace
