#pragma once

// The question layer: every question and message box of the program passes through here,
// so that tests can answer from a script instead of a person.
//
// Plain boxes (`MsgBox`) give the classic results (1 OK, 2 Cancel, 3 Abort, 4 Retry,
// 5 Ignore, 6 Yes, 7 No). The program's own message box (CustomMsgBox) offers each question
// to `scriptedAnswer` too, with its own results (1, 2, 3 for its right, middle and left button).

#include <functional>
#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace Questions {

enum Result : int
{
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
};

enum class Buttons
{
    Ok,
    OkCancel,
    AbortRetryIgnore,
    YesNoCancel,
    YesNo,
    RetryCancel
};
enum class Icon
{
    None,
    Critical,
    Question,
    Exclamation,
    Information
};

// A plain message box, modal over `owner` (or the active window).
int MsgBox(const QString& text, Buttons buttons = Buttons::Ok, const QString& title = QString(),
           Icon icon = Icon::None, QWidget* owner = nullptr);

// What a question looked like when it was asked (kept while a script is installed).
struct Asked
{
    QString kind; // "MsgBox", "CustomMsgBox" or "Notice"
    QString text;
    QString title;
    QStringList buttons;
};

// Answers the question `asked` when a script is installed; nullopt lets the real box show.
std::optional<int> scriptedAnswer(const Asked& asked);

// A message that asks nothing (it needs no answer): recorded, and true, while a script is
// installed; false lets the real message show.
bool scriptedNotice(const Asked& notice);

// Installs a script: the following questions are answered in order from `answers`; a
// question beyond the end of the list is answered with `fallback`. Every question asked
// while the script is installed is recorded.
void installScript(const QList<int>& answers, int fallback = 1);
void removeScript();
bool scriptInstalled();
const QList<Asked>& askedQuestions();

// Scoped form for tests.
class ScriptedAnswers
{
public:
    explicit ScriptedAnswers(const QList<int>& answers, int fallback = 1)
    {
        installScript(answers, fallback);
    }
    ~ScriptedAnswers() { removeScript(); }
    ScriptedAnswers(const ScriptedAnswers&) = delete;
    ScriptedAnswers& operator=(const ScriptedAnswers&) = delete;
    const QList<Asked>& asked() const { return askedQuestions(); }
};

} // namespace Questions
