#include "platform/Questions.h"
#include "server/Login.h"

#include <gtest/gtest.h>

namespace {

// Runs a check with the question layer scripted; gives the check's result and the text of
// the box it showed (empty when none).
template <typename Check>
std::pair<bool, QString> checked(Check check)
{
    Questions::ScriptedAnswers answers({});
    const bool ok = check();
    return {ok, answers.asked().isEmpty() ? QString() : answers.asked().first().text};
}

} // namespace

TEST(SignUpChecks, UserName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ann2", ""},
        {"", "You must provide a valid username."},
        {"ann b", "Your username contains illegal characters. Please choose another"},
        {"ann_b", "Your username contains illegal characters. Please choose another"},
        {"ann\xC3\xA9", "Your username contains illegal characters. Please choose another"},
    };
    for (const auto& [name, message] : cases) {
        const auto [ok, shown] = checked([&] { return ValidUserName(QString::fromUtf8(name)); });
        EXPECT_EQ(ok, *message == '\0') << name;
        EXPECT_EQ(shown, QString::fromLatin1(message)) << name;
    }
}

TEST(SignUpChecks, Password)
{
    struct Case
    {
        const char* password;
        const char* confirmation;
        const char* message;
    };
    const Case cases[] = {
        {"abc123", "abc123", ""},
        {"abc123", "ABC123", "Your password was not confirmed, please try again."},
        {"", "", "You must provide a valid password."},
        {"abc 123", "abc 123", "Your password contains illegal characters. Please choose another"},
        {"caf\xC3\xA9", "caf\xC3\xA9",
         "Your password contains illegal characters. Please choose another"},
    };
    for (const Case& c : cases) {
        const auto [ok, shown] = checked([&] {
            return ValidPassword(QString::fromUtf8(c.password), QString::fromUtf8(c.confirmation));
        });
        EXPECT_EQ(ok, *c.message == '\0') << c.password;
        EXPECT_EQ(shown, QString::fromLatin1(c.message)) << c.password;
    }
}

TEST(SignUpChecks, Email)
{
    const std::pair<const char*, bool> cases[] = {
        {"ann@example.org", true},
        {"ab.c@example.org", true}, // a full stop in the name part counts as the first one
        {"a@b.c", true},
        {"a.@example.org", false},   // the first full stop right before the "@"
        {"ab@.example.org", false},  // right after it
        {"x.y@example.org", false},  // the second character is a full stop
        {"annexample.org", false},   // no "@"
        {"@example.org", false},     // "@" first
        {"ann@", false},             // "@" last
        {"ann@ex@ample.org", false}, // two "@"
        {"ann@example", false},      // no full stop
        {"ann@example.", false},     // full stop last
        {"", false},
    };
    for (const auto& [text, valid] : cases) {
        const auto [ok, shown] = checked([&] { return ValidEmail(QString::fromLatin1(text)); });
        EXPECT_EQ(ok, valid) << text;
        EXPECT_EQ(shown,
                  valid ? QString() : QStringLiteral("You must provide a valid email address."))
            << text;
    }
}
