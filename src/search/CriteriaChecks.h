#pragma once

// The checks of the Search tab's criteria boxes, as plain functions on their texts.

#include <optional>
#include <QChar>
#include <QString>

namespace CriteriaChecks {

// The highest price a price box accepts.
inline constexpr double kMaxPrice = 99999999.0;
inline constexpr char kPriceMessage[] = "Please enter a numeric value between 0 and 99,999,999";

// The text with every double quote removed.
QString StripQuotes(const QString& text);

// A character typed into a price box passes: control characters, "." and the digits.
bool IsPriceKey(QChar c);

// The price pattern (C locale, no grouping), the form the price columns show too.
QString PriceFormat(double value);

// A price box's text after its check, when the focus leaves it: empty stays empty, a number
// from 0 to 99,999,999 (read in the C locale) becomes its PriceFormat form; nullopt when
// the text is refused.
std::optional<QString> CheckPrice(const QString& text);

// The user name box's text when the focus leaves it: a name of letters A-Z and a-z, digits,
// "-" and "_" in lower case; anything else with every other character made "_" and trimmed.
QString CheckUserName(const QString& text);

// The seller type of the options: "Commercial", "Private" or empty for both.
QString SellerTypeOf(bool commercial, bool both);

} // namespace CriteriaChecks
