#pragma once

// Two users chatting: the transfer managers of a seller (listening) and a buyer on a bus of
// the test's own, where the bus starts the real component programs, each with a chat session
// of its own. The seller's question is answered by the test.

#include "chat/ChatSession.h"
#include "chat/ChatWindow.h"
#include "chat/ChatWindowKeeper.h"
#include "platform/Questions.h"
#include "transfers/TransferBusFixture.h"

#include <QPlainTextEdit>

class ChatBusTest : public TransferBusTest
{
protected:
    void SetUp() override
    {
        TransferBusTest::SetUp();
        sellerChat = std::make_unique<ChatSession>(*seller);
        buyerChat = std::make_unique<ChatSession>(*buyer);
        for (ChatSession* chat : {sellerChat.get(), buyerChat.get()}) {
            chat->Host().FlashTaskBarButton = [this, chat](QWidget*, int count) {
                flashes[chat] += count;
            };
            chat->Host().Message = [this](const QString& text) { messages << text; };
        }
        // The real question waits up to fifteen seconds for a person: the tests answer it
        // themselves, but for the one that puts it as a person meets it.
        realQuestion = sellerChat->Host().AskToAccept;
        sellerChat->Host().AskToAccept = [this](QWidget*, const QString& title) {
            questions << title;
            if (whileAsked)
                whileAsked();
            return answer;
        };
        seller->RestartListener();
        ASSERT_FALSE(serverGlobals().ListenPortText.isEmpty());
    }

    void TearDown() override
    {
        buyerChat.reset();
        sellerChat.reset();
        TransferBusTest::TearDown();
    }

    // The buyer asks about "Red bike" and the seller says yes; both chats are open.
    void openChat()
    {
        buyerChat->RequestChat(contact(QStringLiteral("Red bike")));
        ASSERT_TRUE(waitFor([&] { return buyerChat->DownloadChatActive(); }));
        ASSERT_TRUE(waitFor([&] { return sellerChat->UploadChatActive(); }));
    }

    static ChatViewState& view(ChatSession& chat) { return chat.Window().State(); }
    static QString shownTranscript(ChatSession& chat)
    {
        ChatWindow* window = chat.Window().Window();
        return window ? window->txtChatTranscript->toPlainText() : QString();
    }

    std::unique_ptr<ChatSession> sellerChat;
    std::unique_ptr<ChatSession> buyerChat;
    std::function<int(QWidget*, const QString&)> realQuestion;
    int answer = 2; // "Yes"
    std::function<void()> whileAsked;
    QStringList questions;
    QStringList messages;
    std::map<ChatSession*, int> flashes;
};
