// The question put to the user when a peer asks to chat: who asks and about what stands in
// the box above the question as well as in its title, and the box is wide enough for the
// whole title.

#include "chat/ChatSession.h"
#include "foundation/MsgBoxForm.h"
#include "platform/Questions.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

const QString kTitle = QStringLiteral(
    "User: demo is asking to chat about: Red bicycle with a basket, new tyres and a bell");

} // namespace

TEST(ChatQuestion, NamesTheAskerAboveTheQuestion)
{
    Questions::ScriptedAnswers script({2});
    EXPECT_EQ(AskToAcceptChat(nullptr, kTitle), 2);
    ASSERT_EQ(Questions::askedQuestions().size(), 1);
    const Questions::Asked& asked = Questions::askedQuestions().first();
    EXPECT_EQ(asked.title, kTitle);
    EXPECT_EQ(asked.text, kTitle + QStringLiteral("\r\nAccept the Connection?"));
    EXPECT_EQ(asked.buttons, (QStringList{"No", "Yes"}));
}

TEST(ChatQuestion, BoxIsWideEnoughForItsTitle)
{
    MsgBoxForm* seen = nullptr;
    QString shownText;
    int width = 0;
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<MsgBoxForm*>(widget);
            if (!box || !box->isVisible())
                continue;
            poll->stop();
            poll->deleteLater();
            seen = box;
            shownText = box->lblMessage->text();
            width = box->width();
            box->btn1->click();
            return;
        }
    });
    poll->start(5);
    EXPECT_EQ(AskToAcceptChat(nullptr, kTitle), 1);
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(shownText.startsWith(kTitle)) << shownText.toStdString();
    EXPECT_TRUE(shownText.endsWith(QStringLiteral("Accept the Connection?")));
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GT(width, QFontMetrics(bold).horizontalAdvance(kTitle));
}
