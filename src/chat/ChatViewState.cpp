/*
 * Supplies the wording and text changes behind the chat window; `AppendLine` puts CR LF before the
 * line, so a transcript that starts empty opens with a blank line.
 */
#include "chat/ChatViewState.h"

QString ChatViewState::InputPrompt()
{
    return QStringLiteral("Type message here and hit \u2018Enter\u2019 key to send");
}

QString ChatViewState::EnabledButtonCaption() const
{
    return ChatEnabled ? QStringLiteral("Enabl&ed") : QStringLiteral("Disabl&ed");
}

int ChatViewState::EnabledButtonImage() const
{
    return ChatEnabled ? 1 : 4;
}

void ChatViewState::PromptForInput()
{
    Input = InputPrompt();
    InputSelected = true;
}

void ChatViewState::AppendLine(const QString& line)
{
    Transcript += QStringLiteral("\r\n") + line;
}
