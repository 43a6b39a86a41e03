#include "mainwindow/TransferServices.h"
#include "mainwindow/WelcomePages.h"
#include "mainwindow/WelcomeRun.h"
#include "mainwindow/WelcomeWindow.h"
#include "platform/Questions.h"
#include "support/FakeWebServer.h"
#include "support/Screenshot.h"
#include "TransferBusFixture.h"
#include "transfers/ReachabilityTest.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// The firewall test's interactive port test: the welcome window's port-test page asks the
// local marketplace's web form to connect back to the seller's real listener.
class WelcomePortTest : public TransferBusTest
{
protected:
    void SetUp() override
    {
        TransferBusTest::SetUp();
        resetWelcomeGlobals();
        resetTransferServices();
        serverGlobals().OwnAddress = QStringLiteral("127.0.0.1");
        test = std::make_unique<ReachabilityTest>(*seller);
        test->hooks().RunPortTest = [] { RunWelcomePortTest(); };
        TransferServices& s = transferServices();
        s.RestartListener = [this] { seller->RestartListener(); };
        s.AskTestServer = [this] { return test->AskTestServer(); };
        s.PortTestState = [this] { return seller->PortTestState; };
        s.SetPortTestState = [this](int16_t state) { seller->PortTestState = state; };
        s.SetPortTestPassed = [this](bool passed) { test->PortTestPassed = passed; };
        s.ListenPortText = [] { return serverGlobals().ListenPortText; };
        ASSERT_TRUE(web.start());
        qputenv("BAZVIN_WEB_HOST", "127.0.0.1");
        qputenv("BAZVIN_WEB_PORT", QByteArray::number(web.port()));
    }
    void TearDown() override
    {
        qunsetenv("BAZVIN_WEB_HOST");
        qunsetenv("BAZVIN_WEB_PORT");
        test.reset();
        resetTransferServices();
        resetWelcomeGlobals();
        TransferBusTest::TearDown();
    }

    // Plays the user: waits for "Next", runs the test, keeps what the page said, closes.
    void driveThePage(const QString& picture)
    {
        // Polls, so that nothing waits inside the window's own waits.
        auto* poll = new QTimer(&web);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, picture] {
            PortTestPage* page = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<WelcomeWindow*>(w))
                    page = window->findChild<PortTestPage*>();
            if (!page || !page->btnNext->isEnabled())
                return;
            poll->stop();
            page->btnNext->click();
            shownResult = page->lblResult->text();
            Screenshot::save(*page->window(), picture);
            page->btnClose->click();
            poll->deleteLater();
        });
        poll->start(50);
    }

    FakeWebServer web;
    std::unique_ptr<ReachabilityTest> test;
    QString shownResult;
};

TEST_F(WelcomePortTest, PassesWhenTheTestServerReachesTheListener)
{
    web.serveMarketplace("127.0.0.1", 1);
    driveThePage(QStringLiteral("welcome-porttest-passed"));
    Questions::ScriptedAnswers answers({});
    EXPECT_TRUE(test->ShowFirewallTest());
    EXPECT_TRUE(answers.asked().isEmpty());
    EXPECT_TRUE(test->PortTestPassed);
    EXPECT_TRUE(shownResult.startsWith(QStringLiteral("Success!"))) << shownResult.toStdString();
    EXPECT_EQ(seller->PortTestState, 0); // the window's close ends the test
    ASSERT_FALSE(web.requests().isEmpty());
    // Only the address and the port reach the web form: no computer name.
    const QByteArray request = web.requests().last();
    EXPECT_TRUE(request.contains("?Ip=127.0.0.1&Port=" + serverGlobals().ListenPortText.toLatin1() +
                                 "&Rnd="))
        << request.constData();
    EXPECT_FALSE(request.contains(QSysInfo::machineHostName().toLatin1()));
    // The test server's connection keeps its row, without the "Connecting..." it started
    // with: it never introduced a user.
    ASSERT_TRUE(waitFor([&] { return seller->UploadTable().Count() == 0; }));
    ASSERT_EQ(sellerUploads.Rows(), 2);
    EXPECT_FALSE(sellerUploads.TextMatrix(1, ColStarted).isEmpty());
    EXPECT_EQ(sellerUploads.TextMatrix(1, ColUser), QString());
}

TEST_F(WelcomePortTest, FailsWhenTheFormRefusesAndOffersToExit)
{
    web.setFile("/firewall/porttest.html", "0");
    driveThePage(QStringLiteral("welcome-porttest-failed"));
    Questions::ScriptedAnswers answers({Questions::No});
    EXPECT_FALSE(test->ShowFirewallTest());
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(answers.asked().first().text, QStringLiteral("Exit Bazvin?"));
    EXPECT_FALSE(test->PortTestPassed);
    EXPECT_TRUE(shownResult.startsWith(QStringLiteral("Other users cannot reach Bazvin")))
        << shownResult.toStdString();
}

} // namespace
