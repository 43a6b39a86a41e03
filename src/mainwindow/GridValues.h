#pragma once

// The texts of the grids' price and date cells and the values they are sorted by. A price
// cell reads number, blank, unit (C locale); a date cell reads the short date form with a
// four-digit year, followed by the time only when it is not midnight.

#include <optional>
#include <QDateTime>
#include <QString>

namespace GridValues {

// The price in the program's price pattern, a blank and the unit ("12.50 each").
QString PriceText(double price, const QString& unit);
// The value a price's cell sorts by, from the price itself: the number its text shows (the
// price rounded as the pattern rounds it), exactly what PriceValue reads from that text.
std::optional<double> PriceSortValue(double price);
// The number before the first blank of a price cell (the whole cell when it has no blank);
// nullopt when that does not read as a number.
std::optional<double> PriceValue(const QString& cell);

// The date as a cell shows it.
QString DateText(const QDateTime& date);
// The value a date's cell sorts by, from the date itself: its day number (nullopt for no
// date), what DateValue reads from its text.
std::optional<double> DaySortValue(const QDateTime& date);
// The day of a date cell as a day number (the time of day ignored); nullopt when the cell
// reads as no date.
std::optional<double> DateValue(const QString& cell);
// The number of a saved search's price cell: "0" followed by the text, so an empty cell is
// 0; a text that reads as no number is 0 too.
std::optional<double> ZeroPrefixedValue(const QString& cell);

} // namespace GridValues
