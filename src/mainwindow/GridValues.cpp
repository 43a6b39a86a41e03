#include "mainwindow/GridValues.h"

#include "foundation/Literals.h"
#include "foundation/SettingConversions.h"
#include "foundation/TextUtils.h"

#include <cmath>
#include <QLocale>
#include <QRegularExpression>

namespace {

// The short date pattern of the system with the year always in four digits, so a date
// written and read back never changes its century.
QString makeShortDatePattern()
{
    QString pattern = QLocale::system().dateFormat(QLocale::ShortFormat);
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return pattern;
}

const QString& shortDatePattern()
{
    static const QString pattern = makeShortDatePattern();
    return pattern;
}

int decimalsOfPattern(const QString& pattern)
{
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(pattern.size() - point - 1);
}

int priceDecimals()
{
    static const int decimals = decimalsOfPattern(TextUtils::PlainText(Literals::PriceFormat));
    return decimals;
}

} // namespace

namespace GridValues {

QString PriceText(double price, const QString& unit)
{
    return QString::number(price, 'f', priceDecimals()) + QLatin1Char(' ') + unit;
}

std::optional<double> PriceSortValue(double price)
{
    if (!std::isfinite(price))
        return std::nullopt; // its text reads as no number
    const double scale = std::pow(10.0, priceDecimals());
    const double scaled = price * scale;
    // Past 2^52 the product no longer tells halves apart: read the text as a cell would.
    if (!(std::abs(scaled) < 0x1p52))
        return PriceValue(PriceText(price, QString()));
    // The text rounds the price's exact value to the nearest, halves away from zero. The
    // product is itself rounded, so where it lands on a half, its rounding error (exact by
    // fma) tells on which side of the half the exact product lies.
    double whole = std::round(scaled);
    if (std::abs(scaled - std::trunc(scaled)) == 0.5) {
        const double error = std::fma(price, scale, -scaled);
        if (error > 0)
            whole = std::ceil(scaled);
        else if (error < 0)
            whole = std::floor(scaled);
    }
    // The nearest number to the text's decimal, as reading the text gives it.
    return whole / scale;
}

std::optional<double> PriceValue(const QString& cell)
{
    const qsizetype blank = cell.indexOf(QLatin1Char(' '));
    return SettingConversions::ReadNumber(blank < 0 ? QStringView(cell)
                                                    : QStringView(cell).left(blank));
}

QString DateText(const QDateTime& date)
{
    if (!date.isValid())
        return QString();
    QString text = QLocale::c().toString(date.date(), shortDatePattern());
    if (date.time() != QTime(0, 0))
        text += QLatin1Char(' ') + QLocale::c().toString(date.time(), QStringLiteral("HH:mm:ss"));
    return text;
}

std::optional<double> DaySortValue(const QDateTime& date)
{
    return date.isValid() ? std::optional<double>(double(date.date().toJulianDay())) : std::nullopt;
}

std::optional<double> DateValue(const QString& cell)
{
    // The date alone, or the date, a blank and a time of day (the date form may hold blanks
    // itself, so the time is cut only when the last part reads as one).
    QString datePart = cell.trimmed();
    // A saved search's date ends in a 12-hour time ("9:15 AM").
    static const QRegularExpression twelveHourTime(
        QStringLiteral("\\s+\\d{1,2}:\\d{2}(:\\d{2})?\\s*[AaPp][Mm]$"));
    datePart.remove(twelveHourTime);
    const qsizetype blank = datePart.lastIndexOf(QLatin1Char(' '));
    if (blank > 0 && datePart.indexOf(QLatin1Char(':'), blank) > blank)
        datePart = datePart.left(blank).trimmed();
    for (const QString& pattern : {shortDatePattern(), QStringLiteral("yyyy-MM-dd")}) {
        const QDate date = QLocale::c().toDate(datePart, pattern);
        if (date.isValid())
            return double(date.toJulianDay());
    }
    return std::nullopt;
}

std::optional<double> ZeroPrefixedValue(const QString& cell)
{
    // A text that reads as no number counts as 0, like an empty cell.
    return SettingConversions::ReadNumber(QString(QLatin1Char('0') + cell.trimmed())).value_or(0.0);
}

} // namespace GridValues
