/*
 * Checks typed settings and maps two values for display: a refused text comes back with a message
 * and a replacement, an accepted one with the default verdict. No state is kept between calls.
 */
#include "shell/SettingsChecks.h"

#include "foundation/SettingConversions.h"

#include <cmath>

namespace SettingsChecks {

namespace {

bool digitsOnly(const QString& text)
{
    // Empty text passes, as the loop finds nothing to reject.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

Verdict refuse(const char* message, const char* replacement)
{
    return {false, QString::fromLatin1(message), QString::fromLatin1(replacement)};
}

} // namespace

Verdict CheckListenPort(const QString& text)
{
    if (text.isEmpty())
        return {};
    bool ok = false;
    const uint port = text.toUInt(&ok);
    // toUInt alone would accept surrounding spaces or a plus sign, which digitsOnly rules out; ok
    // is false for numbers too large for uint.
    if (digitsOnly(text) && ok && port >= 12000 && port <= 13000)
        return {};
    return refuse("Please enter a numeric value between 12000 and 13000", "");
}

Verdict CheckMaxFileMB(const QString& text)
{
    if (SettingConversions::ReadNumber(text))
        return {};
    return refuse("Please enter a numeric value between 0 and 99,999,999", "2");
}

Verdict CheckMaxTransfers(const QString& text)
{
    if (digitsOnly(text))
        return {};
    return refuse("Please enter an integer value.", "5");
}

int SnapMinutes(int minutes)
{
    // Ties go to the even multiple: 45 gives 1.5, so 60, and 75 gives 2.5, so also 60.
    return int(SettingConversions::RoundHalfEven(minutes / 30.0)) * 30;
}

int InitialPage(int mainWindowTab)
{
    switch (mainWindowTab) {
    case 1:
        return 1;
    case 3:
        return 3;
    default:
        return 0;
    }
}

} // namespace SettingsChecks
