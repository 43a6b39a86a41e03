/*
 * Turns setting texts into typed values and back. Every numeric reader goes through ReadNumber,
 * which trims, checks the shape by hand and then converts in the C locale; the integer readers add
 * rounding and a range check. Text that does not read gives nullopt, so the caller chooses the
 * fallback.
 */
#include "foundation/SettingConversions.h"

#include "foundation/TextUtils.h"

#include <cmath>
#include <limits>
#include <QLocale>

namespace SettingConversions {

namespace {

// Takes ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Checks the shape by hand: QLocale alone would also take "inf", "nan" and the like.
bool hasNumberShape(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "-"
    // fail.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            ++i;
        qsizetype exponentDigits = 0;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return i == n;
}

template <typename Int>
std::optional<Int> readRounded(QStringView text)
{
    const std::optional<double> number = ReadNumber(text);
    if (!number)
        return std::nullopt;
    const double rounded = RoundHalfEven(*number);
    // Checked after rounding and before the cast, which is undefined for a value out of range. For
    // int16_t, "32767.4" gives 32767, but "32767.5" rounds to 32768 and is refused.
    if (rounded < std::numeric_limits<Int>::min() || rounded > std::numeric_limits<Int>::max())
        return std::nullopt;
    return static_cast<Int>(rounded);
}

} // namespace

std::optional<double> ReadNumber(QStringView text)
{
    const QStringView trimmed = TextUtils::TrimBlanks(text);
    if (!hasNumberShape(trimmed))
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    // A text such as "1e999" has a valid shape but overflows a double.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double RoundHalfEven(double value)
{
    const double floor = std::floor(value);
    const double fraction = value - floor;
    if (fraction < 0.5)
        return floor;
    if (fraction > 0.5)
        return floor + 1;
    // The floor of -2.5 is -3, which is odd, so the result is -2; fmod gives -1 there, hence the
    // comparison with 0 and not with 1.
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

std::optional<bool> ReadBoolean(QStringView text)
{
    const QStringView trimmed = TextUtils::TrimBlanks(text);
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // The number is not rounded first, so "0.4" is true.
    if (const std::optional<double> number = ReadNumber(trimmed))
        return *number != 0;
    return std::nullopt;
}

std::optional<int16_t> ReadWholeNumber(QStringView text)
{
    return readRounded<int16_t>(text);
}

std::optional<int32_t> ReadLongNumber(QStringView text)
{
    return readRounded<int32_t>(text);
}

QString FlagText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString CheckText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString WholeNumberText(int value)
{
    return QString::number(value);
}

} // namespace SettingConversions
