/*
 * Checks that scripted answers stand in for the user: they are handed out in order, and each
 * question's text, title and buttons can be read back.
 */
#include "platform/Questions.h"

#include <gtest/gtest.h>

TEST(Questions, ScriptAnswersInOrderAndRecordsTheQuestions)
{
    Questions::ScriptedAnswers script({Questions::No, Questions::Retry}, Questions::Cancel);
    EXPECT_EQ(Questions::MsgBox("Proceed?", Questions::Buttons::YesNo), Questions::No);
    EXPECT_EQ(Questions::MsgBox("Again?", Questions::Buttons::RetryCancel, "T"), Questions::Retry);
    // Both listed answers are used up, so the fallback Cancel is given.
    EXPECT_EQ(Questions::MsgBox("More?", Questions::Buttons::OkCancel), Questions::Cancel);
    ASSERT_EQ(script.asked().size(), 3);
    EXPECT_EQ(script.asked()[0].text, "Proceed?");
    EXPECT_EQ(script.asked()[0].title, "Bazvin");
    EXPECT_EQ(script.asked()[1].title, "T");
    EXPECT_EQ(script.asked()[2].buttons, QStringList({"OK", "Cancel"}));
}
