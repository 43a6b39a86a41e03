#pragma once

// How setting texts read as typed values, and how typed values are written as texts.
// Numbers use the C locale ("." decimal mark), as every stored number of the program does.

#include <cstdint>
#include <optional>
#include <QString>
#include <QStringView>

namespace SettingConversions {

// A text that reads as a number: blanks around it allowed, an optional sign, decimal digits
// with an optional fraction and an optional exponent ("-1", " 2.5 ", ".5", "1e3").
std::optional<double> ReadNumber(QStringView text);

// Rounds to the nearest whole number, a half going to the even neighbour (2.5 -> 2,
// 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double value);

// "True" or "False" in any letter case, or any number (0 false, any other true).
std::optional<bool> ReadBoolean(QStringView text);

// Any number, rounded half to even; nullopt outside -32768 to 32767.
std::optional<int16_t> ReadWholeNumber(QStringView text);

// The same within the 32-bit range.
std::optional<int32_t> ReadLongNumber(QStringView text);

// A program flag: "True" or "False".
QString FlagText(bool value);

// A check-box state: "1" or "0".
QString CheckText(bool value);

// Decimal text without a leading blank: "-1", "12000".
QString WholeNumberText(int value);

} // namespace SettingConversions
