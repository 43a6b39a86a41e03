/*
 * Normalises the texts of the search criteria boxes without touching a control, so each function
 * depends on its arguments alone. CheckPrice tells a refused text (nullopt) from an accepted empty
 * one.
 */
#include "search/CriteriaChecks.h"

#include "foundation/SettingConversions.h"
#include "foundation/TextUtils.h"
#include "mainwindow/GridValues.h"
#include "platform/CodePage.h"

namespace CriteriaChecks {

QString StripQuotes(const QString& text)
{
    QString result = text;
    result.remove(QLatin1Char('"'));
    return result;
}

bool IsPriceKey(QChar c)
{
    // Codes below 32 include Backspace and Enter, which must keep working in a box that filters
    // its keys.
    return c.unicode() < 32 || c == QLatin1Char('.') ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

QString PriceFormat(double value)
{
    // The grids' price text without its unit.
    QString text = GridValues::PriceText(value, QString());
    // Exactly one character is cut, so this relies on PriceText ending in one character after the
    // number even when the unit is empty.
    text.chop(1);
    return text;
}

std::optional<QString> CheckPrice(const QString& text)
{
    if (text.isEmpty())
        return QString();
    const auto value = SettingConversions::ReadNumber(text);
    if (!value || *value < 0 || *value > kMaxPrice)
        return std::nullopt;
    return PriceFormat(*value);
}

QString CheckUserName(const QString& text)
{
    bool plain = true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                             (u >= '0' && u <= '9') || u == '-' || u == '_';
        if (!allowed) {
            plain = false;
            break;
        }
    }
    // An empty name has no refused character and comes back empty.
    if (plain)
        return text.toLower();
    // Lower-casing is not applied on this path; the name goes through the code page because
    // SafeFileName works on bytes.
    return CodePage::toUnicode(TextUtils::SafeFileName(CodePage::fromUnicode(text))).trimmed();
}

QString SellerTypeOf(bool commercial, bool both)
{
    // "Both" wins over the commercial option, whatever that holds.
    if (both)
        return QString();
    return commercial ? QStringLiteral("Commercial") : QStringLiteral("Private");
}

} // namespace CriteriaChecks
