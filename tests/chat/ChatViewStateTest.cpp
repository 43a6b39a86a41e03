#include "chat/ChatViewState.h"

#include <gtest/gtest.h>

namespace {

TEST(ChatViewState, WhatWorksInEachPhase)
{
    struct Case
    {
        ChatPhase phase;
        bool input;
        bool disconnect;
    };
    const Case cases[] = {
        {ChatPhase::Idle, false, false},
        // A request waiting for the peer can be withdrawn, but there is no one to type to.
        {ChatPhase::Requested, false, true},
        // While a peer's request is put to the user, the question decides.
        {ChatPhase::Asked, false, false},
        {ChatPhase::Open, true, true},
    };
    for (const Case& c : cases) {
        ChatViewState view;
        view.SetPhase(c.phase);
        EXPECT_EQ(view.InputEnabled(), c.input) << int(c.phase);
        EXPECT_EQ(view.DisconnectEnabled(), c.disconnect) << int(c.phase);
        EXPECT_EQ(view.TranscriptEnabled(), c.phase == ChatPhase::Open) << int(c.phase);
    }
}

TEST(ChatViewState, DesignValuesPromptAndTranscript)
{
    ChatViewState view = ChatViewState::Design();
    EXPECT_EQ(view.Caption, QStringLiteral("Chat"));
    EXPECT_TRUE(view.Transcript.isEmpty());
    EXPECT_TRUE(view.Input.isEmpty());
    EXPECT_FALSE(view.InputEnabled());

    view.PromptForInput();
    EXPECT_EQ(view.Input,
              QStringLiteral("Type message here and hit \u2018Enter\u2019 key to send"));
    EXPECT_TRUE(view.InputSelected);

    // A line written into an unloaded window starts after CR LF; an ended chat stays readable.
    view.AppendLine(QStringLiteral("*sam > hi"));
    EXPECT_EQ(view.Transcript, QStringLiteral("\r\n*sam > hi"));
    EXPECT_TRUE(view.TranscriptEnabled());
    view.SetTranscript(QStringLiteral("..."));
    EXPECT_EQ(view.Transcript, QStringLiteral("..."));
}

TEST(ChatViewState, EnabledButtonShowsWhetherRequestsAreTaken)
{
    ChatViewState view;
    EXPECT_EQ(view.EnabledButtonCaption(), QStringLiteral("Enabl&ed"));
    EXPECT_EQ(view.EnabledButtonImage(), 1);
    view.ChatEnabled = false;
    EXPECT_EQ(view.EnabledButtonCaption(), QStringLiteral("Disabl&ed"));
    EXPECT_EQ(view.EnabledButtonImage(), 4);
}

} // namespace
