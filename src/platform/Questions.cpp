/*
 * Answers message boxes from an installed script or, without one, from a real QMessageBox. The
 * script's state is one shared object: installScript fills it, scriptedAnswer and scriptedNotice
 * consult it and record what was asked, and removeScript resets it. MsgBox tries the script first
 * and builds a window only when none is installed, then turns the pressed button into the classic
 * result number.
 */
#include "platform/Questions.h"

#include <QApplication>
#include <QMessageBox>

namespace Questions {

namespace {

struct Script
{
    bool installed = false;
    QList<int> answers;
    int fallback = 1;
    QList<Asked> asked;
};

// Created on first use. Callers must hold it by reference: changes made to a copy, such as a
// used-up answer, would be lost.
Script& script()
{
    static Script s;
    return s;
}

QStringList buttonNames(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return {QStringLiteral("OK")};
    case Buttons::OkCancel:
        return {QStringLiteral("OK"), QStringLiteral("Cancel")};
    case Buttons::AbortRetryIgnore:
        return {QStringLiteral("Abort"), QStringLiteral("Retry"), QStringLiteral("Ignore")};
    case Buttons::YesNoCancel:
        return {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")};
    case Buttons::YesNo:
        return {QStringLiteral("Yes"), QStringLiteral("No")};
    case Buttons::RetryCancel:
        return {QStringLiteral("Retry"), QStringLiteral("Cancel")};
    }
    return {};
}

} // namespace

std::optional<int> scriptedAnswer(const Asked& asked)
{
    Script& s = script();
    if (!s.installed)
        return std::nullopt;
    // Recorded before an answer is chosen, so questions that get the fallback are listed too. With
    // answers {6, 7} and fallback 1, three questions in a row get 6, 7 and 1.
    s.asked.append(asked);
    if (s.answers.isEmpty())
        return s.fallback;
    return s.answers.takeFirst();
}

bool scriptedNotice(const Asked& notice)
{
    Script& s = script();
    if (!s.installed)
        return false;
    // No scripted answer is used up, so a notice between two questions does not shift the answers.
    s.asked.append(notice);
    return true;
}

void installScript(const QList<int>& answers, int fallback)
{
    Script& s = script();
    s.installed = true;
    s.answers = answers;
    s.fallback = fallback;
    s.asked.clear();
}

// Clears the records as well, so askedQuestions must be read before this is called.
void removeScript()
{
    script() = Script{};
}

bool scriptInstalled()
{
    return script().installed;
}

const QList<Asked>& askedQuestions()
{
    return script().asked;
}

int MsgBox(const QString& text, Buttons buttons, const QString& title, Icon icon, QWidget* owner)
{
    const QString shownTitle = title.isEmpty() ? QStringLiteral("Bazvin") : title;
    // The test is whether an answer is present, not its value, so a scripted 0 still counts as an
    // answer.
    if (const auto answer =
            scriptedAnswer({QStringLiteral("MsgBox"), text, shownTitle, buttonNames(buttons)}))
        return *answer;

    QMessageBox box(owner ? owner : QApplication::activeWindow());
    box.setWindowTitle(shownTitle);
    box.setText(text);
    // Without this Qt guesses the format, and text that looks like markup would be rendered
    // instead of shown as it stands.
    box.setTextFormat(Qt::PlainText);
    switch (icon) {
    case Icon::None:
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    struct Choice
    {
        QMessageBox::StandardButton button;
        int result;
    };
    // The order matters: the first entry becomes the default button.
    QList<Choice> choices;
    switch (buttons) {
    case Buttons::Ok:
        choices = {{QMessageBox::Ok, Ok}};
        break;
    case Buttons::OkCancel:
        choices = {{QMessageBox::Ok, Ok}, {QMessageBox::Cancel, Cancel}};
        break;
    case Buttons::AbortRetryIgnore:
        choices = {{QMessageBox::Abort, Abort},
                   {QMessageBox::Retry, Retry},
                   {QMessageBox::Ignore, Ignore}};
        break;
    case Buttons::YesNoCancel:
        choices = {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}, {QMessageBox::Cancel, Cancel}};
        break;
    case Buttons::YesNo:
        choices = {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}};
        break;
    case Buttons::RetryCancel:
        choices = {{QMessageBox::Retry, Retry}, {QMessageBox::Cancel, Cancel}};
        break;
    }
    QMessageBox::StandardButtons standard;
    for (const Choice& c : choices)
        standard |= c.button;
    box.setStandardButtons(standard);
    box.setDefaultButton(choices.first().button);
    const int pressed = box.exec();
    // exec returns Qt's own button code, so it is mapped back: pressing Retry gives 4.
    for (const Choice& c : choices)
        if (c.button == pressed)
            return c.result;
    // Closed without a button: the box's cancel answer, or its only answer.
    return choices.size() > 1 ? choices.last().result : choices.first().result;
}

} // namespace Questions
