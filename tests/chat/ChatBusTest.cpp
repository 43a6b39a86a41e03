#include "ChatBusFixture.h"
#include "foundation/CustomMsgBox.h"
#include "foundation/MsgBoxForm.h"
#include "foundation/ShowStatus.h"
#include "support/Screenshot.h"

#include <csignal>
#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

TEST_F(ChatBusTest, ChatCarriedBothWaysWithTypingNoticesAndAskedPolitely)
{
    buyerChat->RequestChat(contact(QStringLiteral("Red bike")));
    EXPECT_EQ(StatusPanelText(1), QStringLiteral("Attempting Chat - User: sam Listing: Red bike"));
    ASSERT_EQ(buyer->DownloadTable().Count(), 1);
    EXPECT_TRUE(buyer->DownloadTable().At(0).IsChat);
    EXPECT_TRUE(buyerChat->ChatSessionActive());
    // The request opened the window: it can be withdrawn, not typed into.
    ASSERT_TRUE(buyerChat->Window().IsVisible());
    EXPECT_EQ(buyerChat->Phase(), ChatPhase::Requested);
    EXPECT_TRUE(buyerChat->Window().Window()->btnDisconnect->isEnabled());
    EXPECT_FALSE(buyerChat->Window().Window()->txtChatInput->isEnabled());

    ASSERT_TRUE(waitFor([&] { return buyerChat->DownloadChatActive(); }));
    ASSERT_TRUE(waitFor([&] { return sellerChat->UploadChatActive(); }));
    EXPECT_EQ(questions,
              QStringList{QStringLiteral("User: zoe is asking to chat about: Red bike")});
    EXPECT_EQ(view(*buyerChat).Caption, QStringLiteral("Connected - sam"));
    EXPECT_EQ(view(*sellerChat).Caption, QStringLiteral("Connected - zoe : Red bike"));
    EXPECT_EQ(view(*buyerChat).Transcript, QStringLiteral("..."));
    EXPECT_EQ(view(*buyerChat).Input, ChatViewState::InputPrompt());
    EXPECT_TRUE(sellerChat->ChatSessionActive());
    // An accepted request never times out.
    EXPECT_EQ(buyer->DownloadTable().At(0).Deadline, kNoDeadline);
    // The seller's record of the chat is no plain upload that a new one could push out.
    ASSERT_EQ(seller->UploadTable().Count(), 1);
    EXPECT_EQ(seller->UploadTable().At(0).Deadline, kNoDeadline);
    EXPECT_GE(flashes[sellerChat.get()], 3);

    // The buyer types: the seller sees the notice, then the line, and the notice goes.
    // Typed into the window's input box, over the prompt, and sent with Enter.
    QPlainTextEdit* input = buyerChat->Window().Window()->txtChatInput;
    EXPECT_EQ(input->textCursor().selectedText(), ChatViewState::InputPrompt());
    // Enter on the untouched prompt sends nothing: it is an instruction, not a line.
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(view(*buyerChat).Transcript, QStringLiteral("..."));
    QTest::keyClicks(input, QStringLiteral("Is it red?"));
    ASSERT_TRUE(waitFor([&] { return view(*sellerChat).Status == "zoe is typing a message..."; }));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_TRUE(input->toPlainText().isEmpty());
    EXPECT_EQ(view(*buyerChat).Transcript, QStringLiteral("...\r\nzoe > Is it red?"));
    EXPECT_TRUE(view(*buyerChat).Input.isEmpty());
    ASSERT_TRUE(
        waitFor([&] { return view(*sellerChat).Transcript.endsWith("*zoe > Is it red?"); }));
    EXPECT_TRUE(view(*sellerChat).Status.isEmpty());
    EXPECT_EQ(shownTranscript(*sellerChat), QStringLiteral("...\n*zoe > Is it red?"));
    // A character typed and taken back: the notice comes and goes.
    QTest::keyClick(input, Qt::Key_X);
    ASSERT_TRUE(waitFor([&] { return !view(*sellerChat).Status.isEmpty(); }));
    QTest::keyClick(input, Qt::Key_Backspace);
    ASSERT_TRUE(waitFor([&] { return view(*sellerChat).Status.isEmpty(); }));

    // The seller answers with mark-up and control bytes: shown as they are, on one line.
    serverGlobals().OwnUserName = QStringLiteral("sam");
    const QString hostile = QStringLiteral("<b>Yes</b> <img src=x>") + QChar(0) +
                            QStringLiteral("\r\nsecond &amp; line");
    sellerChat->InputChanged(hostile);
    sellerChat->SendLine();
    ASSERT_TRUE(waitFor([&] { return view(*buyerChat).Transcript.contains("*sam > <b>Yes"); }));
    const QString shown = shownTranscript(*buyerChat);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("*sam > <b>Yes</b> <img src=x>   second &amp; line")))
        << shown.toStdString();
    EXPECT_EQ(buyerChat->Window().Window()->txtChatTranscript->document()->blockCount(), 3);

    // Hidden with Window>"&Chat" (unloaded), the next line brings it back afresh.
    buyerChat->Window().ToggleChatWindow();
    EXPECT_FALSE(buyerChat->Window().IsVisible());
    sellerChat->InputChanged(QStringLiteral("Come and see"));
    sellerChat->SendLine();
    ASSERT_TRUE(waitFor([&] { return buyerChat->Window().IsVisible(); }))
        << view(*buyerChat).Transcript.toStdString() << " | "
        << view(*sellerChat).Transcript.toStdString();
    EXPECT_EQ(view(*buyerChat).Caption, QStringLiteral("Chat"));
    EXPECT_EQ(view(*buyerChat).Transcript, QStringLiteral("\r\n*sam > Come and see"));
    EXPECT_TRUE(buyerChat->Window().Window()->txtChatInput->isEnabled());

    if (qEnvironmentVariableIsEmpty("BAZVIN_SCREENSHOT_DIR"))
        qputenv("BAZVIN_SCREENSHOT_DIR", CHAT_SCREENSHOT_DIR);
    EXPECT_FALSE(Screenshot::save(*sellerChat->Window().Window(), "chat-window").isEmpty());
}

// Either side ends the chat; both windows say so and a new chat can start.
TEST_F(ChatBusTest, EitherSideEndsTheChatCleanly)
{
    QStringList statusTexts;
    SetStatusPanelWriter([&](int panel, const QString& text) {
        if (panel == 1)
            statusTexts << text;
    });
    for (bool buyerEnds : {true, false}) {
        SCOPED_TRACE(buyerEnds ? "buyer ends" : "seller ends");
        openChat();
        ChatSession& ender = buyerEnds ? *buyerChat : *sellerChat;
        ChatSession& other = buyerEnds ? *sellerChat : *buyerChat;
        ender.DisconnectChat();
        EXPECT_FALSE(ender.ChatSessionActive());
        EXPECT_EQ(ender.Phase(), ChatPhase::Idle);
        ASSERT_TRUE(waitFor([&] { return !other.ChatSessionActive(); }));
        EXPECT_EQ(view(other).Caption, QStringLiteral("Chat"));
        EXPECT_TRUE(view(other).Transcript.endsWith(QStringLiteral("\r\nDisconnected...")));
        EXPECT_FALSE(other.Window().Window()->txtChatInput->isEnabled());
        // The request's row ends as completed.
        const int last = buyer->DownloadTable().Count() - 1;
        ASSERT_TRUE(waitFor([&] { return buyer->DownloadTable().At(last).Finished; }));
        EXPECT_EQ(buyerDownloads.TextMatrix(buyer->DownloadTable().At(last).Row, ColProgress),
                  QStringLiteral("Completed."));
        EXPECT_EQ(CountActiveDownloads(buyer->DownloadTable()), 0);
    }
    EXPECT_TRUE(messages.isEmpty());
    // The seller who ended the chat cancelled its connection.
    ASSERT_TRUE(waitFor([&] { return seller->CountActiveUploads() == 0; }));
    const int row = seller->UploadTable().At(seller->UploadTable().Count() - 1).Row;
    EXPECT_EQ(sellerUploads.TextMatrix(row, ColProgress), QStringLiteral("Cancelled."));
    EXPECT_TRUE(
        statusTexts.contains(QStringLiteral("Upload Cancelled. User: zoe Listing: Red bike\\")))
        << statusTexts.join(QStringLiteral(" | ")).toStdString();
    SetStatusPanelWriter(nullptr);
}

// Cancelling the chat's row on the Traffic tab ends the chat on both sides.
TEST_F(ChatBusTest, TrafficTabCancelEndsTheChatOnBothSides)
{
    for (bool buyerCancels : {true, false}) {
        SCOPED_TRACE(buyerCancels ? "buyer cancels" : "seller cancels");
        openChat();
        if (buyerCancels) {
            int index = buyer->DownloadTable().Count() - 1;
            buyer->CancelDownload(index);
        } else {
            int index = seller->UploadTable().Count() - 1;
            seller->CancelUpload(index);
        }
        ASSERT_TRUE(waitFor(
            [&] { return !buyerChat->ChatSessionActive() && !sellerChat->ChatSessionActive(); }));
        EXPECT_EQ(buyerChat->Phase(), ChatPhase::Idle);
        EXPECT_EQ(sellerChat->Phase(), ChatPhase::Idle);
        EXPECT_TRUE(view(buyerCancels ? *sellerChat : *buyerChat)
                        .Transcript.endsWith(QStringLiteral("Disconnected...")));
        const int last = buyer->DownloadTable().Count() - 1;
        ASSERT_TRUE(waitFor([&] { return buyer->DownloadTable().At(last).Finished; }));
    }
    EXPECT_EQ(CountActiveDownloads(buyer->DownloadTable()), 0);
}

TEST_F(ChatBusTest, OwnLineIsEchoedOnlyWhenItWasSent)
{
    openChat();
    // The buyer's download program dies: the line cannot go out.
    const QDBusReply<uint> pid =
        bus.Connection().interface()->servicePid(QStringLiteral("net.bazvin.BazvinDL"));
    ASSERT_TRUE(pid.isValid());
    ASSERT_EQ(::kill(pid_t(pid.value()), SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return !bus.NameOwned(QStringLiteral("net.bazvin.BazvinDL")); }));
    buyerChat->InputChanged(QStringLiteral("lost line"));
    buyerChat->SendLine();
    EXPECT_EQ(view(*buyerChat).Transcript, QStringLiteral("..."));
    // The text stays in the box, to be sent again or copied.
    EXPECT_EQ(view(*buyerChat).Input, QStringLiteral("lost line"));
}

// A peer that speaks the protocol by hand, with mark-up and control bytes in every text.
TEST_F(ChatBusTest, HostilePeerTextIsShownAsPlainText)
{
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, serverGlobals().ListenPortText.toUShort());
    QByteArray arrived;
    QObject::connect(&peer, &QTcpSocket::readyRead, [&] { arrived += peer.readAll(); });
    const auto expect = [&](const QByteArray& message) {
        const bool ok = waitFor([&] { return arrived.startsWith(message); });
        arrived.clear();
        return ok;
    };
    ASSERT_TRUE(expect("500"));
    peer.write("106<b>mal</b>\x01lory");
    ASSERT_TRUE(expect("206"));
    peer.write("800Red <i>bike</i>\\");
    ASSERT_TRUE(expect("900"));
    EXPECT_EQ(questions,
              QStringList{QStringLiteral("User: <b>mal</b>\u0001lory is asking to chat about: "
                                         "Red <i>bike</i>")});
    EXPECT_EQ(sellerChat->Window().Window()->windowTitle(),
              QStringLiteral("Connected - <b>mal</b>\u0001lory : Red <i>bike</i>"));

    peer.write("906");
    ASSERT_TRUE(waitFor([&] { return !view(*sellerChat).Status.isEmpty(); }));
    EXPECT_EQ(sellerChat->Window().Window()->ChatStatusPanel->text(),
              QStringLiteral("<b>mal</b>\u0001lory is typing a message..."));
    peer.write(QByteArray("901<img src=x><a href='y'>z</a>\0\r\nnext\xFEhidden", 45));
    ASSERT_TRUE(waitFor([&] { return view(*sellerChat).Transcript.contains("next"); }));
    const QString shown = shownTranscript(*sellerChat);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("*<b>mal</b>\u0001lory > <img src=x><a "
                                              "href='y'>z</a>   next")))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("hidden")));
    // The peer leaves without a word: the chat is over.
    peer.abort();
    ASSERT_TRUE(waitFor([&] { return !sellerChat->ChatSessionActive(); }));
    EXPECT_TRUE(view(*sellerChat).Transcript.endsWith(QStringLiteral("Disconnected...")));
}

TEST_F(ChatBusTest, RefusalsWithTheRepliesOfTheSettings)
{
    // "No" (or the countdown) sends the busy reply; blanks in the setting give its default.
    answer = 1;
    setSetting(Literals::SettingBusyReply, QStringLiteral("   "));
    buyerChat->RequestChat(contact(QStringLiteral("Red bike")));
    ASSERT_TRUE(waitFor([&] { return !buyerChat->ChatSessionActive(); }));
    EXPECT_EQ(view(*buyerChat).Caption, QStringLiteral("Connection rejected by sam"));
    EXPECT_EQ(view(*buyerChat).Transcript,
              QStringLiteral("*sam > Sorry, I'm currently unavailable. Please try again later."));
    ASSERT_TRUE(waitFor([&] { return buyer->DownloadTable().At(0).Finished; }));
    EXPECT_EQ(buyerDownloads.TextMatrix(1, ColProgress), QStringLiteral("Cancelled."));
    EXPECT_FALSE(sellerChat->ChatSessionActive());

    // With incoming requests switched off, nobody is asked and the no-chat reply goes out.
    sellerChat->ChatEnableClick();
    EXPECT_EQ(view(*sellerChat).EnabledButtonCaption(), QStringLiteral("Disabl&ed"));
    const QString peerBefore = sellerChat->ChatPeer();
    setSetting(Literals::SettingNoChatReply, QStringLiteral("Not <i>today</i>"));
    buyerChat->RequestChat(contact(QStringLiteral("Red bike")));
    ASSERT_TRUE(waitFor([&] { return !buyerChat->ChatSessionActive(); }));
    EXPECT_EQ(view(*buyerChat).Transcript, QStringLiteral("*sam > Not <i>today</i>"));
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(sellerChat->ChatPeer(), peerBefore);
    EXPECT_FALSE(Reg::GetChatAccepted());
}

TEST_F(ChatBusTest, SecondBuyerConnectingDuringTheQuestionDoesNotTakeTheAnswer)
{
    MemoryTransferGrid secondDownloads;
    MemoryTransferGrid secondUploads;
    TransferManager second(bus.Connection(), secondDownloads, secondUploads);
    ChatSession secondChat(second);
    whileAsked = [&] {
        whileAsked = nullptr;
        secondChat.RequestChat(contact(QStringLiteral("Blue car")));
        // The second connection is taken while the question is open.
        ASSERT_TRUE(waitFor([&] { return seller->UploadTable().Count() == 2; }));
    };
    buyerChat->RequestChat(contact(QStringLiteral("Red bike")));
    ASSERT_TRUE(waitFor([&] { return buyerChat->DownloadChatActive(); }));
    ASSERT_TRUE(waitFor([&] { return sellerChat->UploadChatActive(); }));
    EXPECT_EQ(view(*sellerChat).Caption, QStringLiteral("Connected - zoe : Red bike"));
    EXPECT_EQ(questions.size(), 1);
    EXPECT_FALSE(secondChat.DownloadChatActive());

    // The line goes to the buyer who asked, not to the second connection.
    sellerChat->InputChanged(QStringLiteral("hello first"));
    sellerChat->SendLine();
    ASSERT_TRUE(waitFor([&] { return view(*buyerChat).Transcript.endsWith("hello first"); }));
    EXPECT_FALSE(view(secondChat).Transcript.contains(QStringLiteral("hello first")));

    // Withdrawn, and asked again while the seller chats (once the seller listens again):
    // refused as busy at once.
    secondChat.DisconnectChat();
    EXPECT_FALSE(secondChat.ChatSessionActive());
    ASSERT_TRUE(waitFor([&] { return second.DownloadTable().At(0).Finished; }));
    ASSERT_TRUE(waitFor([&] { return !seller->ListenPending(); }));
    secondChat.RequestChat(contact(QStringLiteral("Blue car")));
    ASSERT_EQ(second.DownloadTable().Count(), 2) << "the request was not made";
    ASSERT_TRUE(waitFor([&] { return !secondChat.ChatSessionActive(); }));
    EXPECT_EQ(view(secondChat).Transcript,
              QStringLiteral("*sam > User is busy. Please try again later."))
        << secondDownloads.TextMatrix(2, ColProgress).toStdString();
    EXPECT_EQ(questions.size(), 1) << questions.join('|').toStdString();
    EXPECT_TRUE(sellerChat->UploadChatActive());
}

TEST_F(ChatBusTest, PendingRequestEndsByTimeOutOrCancelAndANewOneCanStart)
{
    // A peer that takes the connection and never speaks.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const ResultContact quiet{QStringLiteral("sam"), QStringLiteral("Red bike"),
                              QStringLiteral("127.0.0.1"), QString::number(silent.serverPort())};
    int64_t clock = 0;
    buyer->SetClock([&clock] { return clock; });

    buyerChat->RequestChat(quiet);
    ASSERT_TRUE(buyerChat->ChatSessionActive());
    EXPECT_EQ(view(*buyerChat).Status,
              QStringLiteral("Attempting Chat - User: sam Listing: Red bike"));
    if (qEnvironmentVariableIsEmpty("BAZVIN_SCREENSHOT_DIR"))
        qputenv("BAZVIN_SCREENSHOT_DIR", CHAT_SCREENSHOT_DIR);
    Screenshot::save(*buyerChat->Window().Window(), "chat-window-request");
    // A second request while one is pending is refused and creates nothing.
    buyerChat->RequestChat(quiet);
    EXPECT_EQ(messages, QStringList{QStringLiteral("You already have an active chat session.")});
    EXPECT_EQ(buyer->DownloadTable().Count(), 1);

    // Seventy seconds: still waiting a second before, over a second after.
    clock = 69 * 1000;
    Wait::pumpFor(2500);
    EXPECT_TRUE(buyerChat->ChatSessionActive());
    EXPECT_EQ(buyerDownloads.TextMatrix(1, ColProgress), QString());
    clock = 71 * 1000;
    ASSERT_TRUE(waitFor([&] { return !buyerChat->ChatSessionActive(); }));
    EXPECT_EQ(view(*buyerChat).Caption, QStringLiteral("Connection request timed out."));
    EXPECT_EQ(view(*buyerChat).Transcript,
              QStringLiteral("sam's machine is not responding to your chat request."));
    ASSERT_TRUE(waitFor([&] { return buyer->DownloadTable().At(0).Finished; }));
    EXPECT_EQ(buyerDownloads.TextMatrix(1, ColProgress), QStringLiteral("User Unavailable."));

    // Cancelled from the Traffic tab before the peer answers: the session is free again.
    buyerChat->RequestChat(quiet);
    ASSERT_TRUE(buyerChat->ChatSessionActive());
    int index = 1;
    buyer->CancelDownload(index);
    ASSERT_TRUE(waitFor([&] { return !buyerChat->ChatSessionActive(); }));
    EXPECT_EQ(buyerDownloads.TextMatrix(2, ColProgress), QStringLiteral("Cancelled."));
    EXPECT_EQ(CountActiveDownloads(buyer->DownloadTable()), 0);
    EXPECT_EQ(buyerChat->Phase(), ChatPhase::Idle);

    // Withdrawn with the window's "Disconnect": the same.
    buyerChat->RequestChat(quiet);
    ASSERT_TRUE(buyerChat->ChatSessionActive());
    buyerChat->DisconnectChat();
    EXPECT_FALSE(buyerChat->ChatSessionActive());
    ASSERT_TRUE(waitFor([&] { return buyer->DownloadTable().At(2).Finished; }));
    EXPECT_EQ(messages.size(), 1);
}

// Calls `shown` once for each message box that comes up while it is installed. A box waits
// in an event loop of its own, so it is watched from a timer, not from the test's waits.
class QuestionWatch
{
public:
    explicit QuestionWatch(std::function<void(MsgBoxForm&)> shown) : shown_(std::move(shown))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<MsgBoxForm*>(window);
                if (box && box->isVisible() && !seen_.contains(box)) {
                    seen_.append(box);
                    shown_(*box);
                }
            }
        });
        timer_.start();
    }

private:
    std::function<void(MsgBoxForm&)> shown_;
    QTimer timer_;
    QList<QPointer<MsgBoxForm>> seen_;
};

TEST_F(ChatBusTest, TheSellerIsAskedForFifteenSecondsAndAnswersWithAKey)
{
    sellerChat->Host().AskToAccept = realQuestion;
    Questions::removeScript(); // a person answers here
    // One second of the countdown lasts 50 ms in this test.
    customMsgBoxGlobals().countdownTickMs = 50;

    // Nobody answers: the question counts fifteen seconds down, then says no.
    QStringList shown;
    int ticks = 0;
    int ticksWhileOpen = 0;
    {
        QuestionWatch watch([&](MsgBoxForm& box) {
            shown << box.windowTitle() << box.lblMessage->text() << box.lblCountdown->text();
            QObject::connect(box.TimerCountdown, &QTimer::timeout, &box,
                             [&ticks, &ticksWhileOpen, &box] {
                                 ++ticks;
                                 if (box.isVisible())
                                     ++ticksWhileOpen;
                             });
        });
        buyerChat->RequestChat(contact(QStringLiteral("Red bike")));
        ASSERT_TRUE(waitFor([&] { return !buyerChat->ChatSessionActive(); }));
    }
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], QStringLiteral("User: zoe is asking to chat about: Red bike"));
    EXPECT_TRUE(shown[1].endsWith(QStringLiteral("Accept the Connection?")));
    EXPECT_EQ(shown[2], QStringLiteral("(Dialog will be automatically dismissed in 15 secs.)"));
    EXPECT_EQ(ticks, 15);
    EXPECT_EQ(ticksWhileOpen, 14);
    EXPECT_EQ(view(*buyerChat).Transcript,
              QStringLiteral("*sam > Sorry, I'm currently unavailable. Please try again later."));

    // Asked again, the seller presses the "Yes" button's key at once.
    customMsgBoxGlobals().countdownTickMs = 1000;
    ASSERT_TRUE(waitFor([&] { return !seller->ListenPending(); }));
    QuestionWatch watch([](MsgBoxForm& box) {
        ASSERT_EQ(box.btn2->text(), QStringLiteral("Yes"));
        QTest::keyClick(box.btn2, Qt::Key_Space);
    });
    openChat();
    EXPECT_EQ(view(*sellerChat).Caption, QStringLiteral("Connected - zoe : Red bike"));
    ResetCustomMsgBoxGlobals();
}

TEST(ChatRequest, AComponentThatCannotBeMadeLeavesNothingActive)
{
    ScopedSettingsFolder settings;
    ScopedProgramFolder programFolder;
    EndToEndBus emptyBus; // no component program registered
    ASSERT_TRUE(emptyBus.Start());
    MemoryTransferGrid downloads;
    MemoryTransferGrid uploads;
    TransferManager transfers(emptyBus.Connection(), downloads, uploads);
    ChatSession chat(transfers);
    QStringList messages;
    chat.Host().Message = [&](const QString& text) { messages << text; };
    chat.RequestChat(ResultContact{QStringLiteral("sam"), QStringLiteral("Red bike"),
                                   QStringLiteral("127.0.0.1"), QStringLiteral("1")});
    EXPECT_FALSE(chat.ChatSessionActive());
    EXPECT_EQ(transfers.DownloadTable().Count(), 0);
    EXPECT_EQ(transfers.CountActiveTransfers(), 0);
    chat.RequestChat(ResultContact{});
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
