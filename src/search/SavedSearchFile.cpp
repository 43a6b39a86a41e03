/*
 * Converts a saved search between its record, its grid cells and its line in the file. Loading
 * goes from Read to RowCells, saving from CriteriaOfCells to EncodeLine. The two layouts order the
 * prices differently, so each pair of functions must be changed together.
 */
#include "search/SavedSearchFile.h"

#include "foundation/DataLineCodec.h"
#include "foundation/TextPool.h"
#include "platform/CodePage.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

using DataLineCodec::Field;

// The date, eleven texts and the flag.
constexpr int kItems = 13;

// The system's short date form with the year always in four digits.
QString shortDatePattern()
{
    // A system form of "M/d/yy" becomes "M/d/yyyy". The test matters: replacing "yy" inside "yyyy"
    // would double it to eight letters.
    QString pattern = QLocale::system().dateFormat(QLocale::ShortFormat);
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return pattern;
}

Field textField(const QString& text)
{
    return Field::fromText(CodePage::fromUnicode(text));
}

// An empty field reads as an empty text and a number as its digits, so an unquoted price is
// accepted; other kinds give nullopt and make Read drop the line.
std::optional<QString> textOf(const Field& field)
{
    if (field.kind == Field::Kind::Empty)
        return QString();
    if (field.kind != Field::Kind::Text && field.kind != Field::Kind::Number)
        return std::nullopt;
    return CodePage::toUnicode(field.toText());
}

} // namespace

namespace SavedSearchFile {

QString DateText(const QDateTime& date)
{
    // The C locale keeps month names and AM/PM the same in any system language, but the order of
    // the date parts follows the system setting.
    return QLocale::c().toString(date.date(), shortDatePattern()) + QLatin1Char(' ') +
           QLocale::c().toString(date.time(), QStringLiteral("h:mm AP"));
}

std::optional<QDateTime> ReadDateText(const QString& text)
{
    // Group 1 is the date part and must end in a non-blank; the blank before AM or PM is optional.
    // A text that does not match is tried as a date alone.
    static const QRegularExpression timePart(
        QStringLiteral("^(.*\\S)\\s+(\\d{1,2}):(\\d{2})\\s*([AaPp][Mm])$"));
    const QRegularExpressionMatch m = timePart.match(text.trimmed());
    const QString datePart = m.hasMatch() ? m.captured(1) : text.trimmed();
    QDate date;
    // The system's form goes first, then the ISO form, which reads the same on any system.
    for (const QString& pattern : {shortDatePattern(), QStringLiteral("yyyy-MM-dd")}) {
        date = QLocale::c().toDate(datePart, pattern);
        if (date.isValid())
            break;
    }
    if (!date.isValid())
        return std::nullopt;
    // A date without a time means midnight.
    QTime time(0, 0);
    if (m.hasMatch()) {
        int hour = m.captured(2).toInt();
        const int minute = m.captured(3).toInt();
        const bool pm = m.captured(4).toUpper() == QLatin1String("PM");
        if (hour < 1 || hour > 12 || minute > 59)
            return std::nullopt;
        // 12 wraps to 0 before the afternoon is added: 12:30 AM gives 0:30, 12:30 PM gives 12:30
        // and 3:05 PM gives 15:05.
        hour = hour % 12 + (pm ? 12 : 0);
        time = QTime(hour, minute);
    }
    return QDateTime(date, time);
}

QStringList RowCells(const SearchCriteria& c)
{
    // This order is the grid's column order. The automation flag is not a cell; it travels as the
    // row's data.
    return {DateText(c.SearchDate),
            c.Keywords,
            c.UserName,
            c.Category1,
            c.Category2,
            c.Category3,
            c.MaxPrice,
            c.MinPrice,
            c.City,
            c.State,
            c.Country,
            c.SellerType};
}

SearchCriteria CriteriaOfCells(const QStringList& cells, int32_t flag)
{
    SearchCriteria c;
    // value() gives an empty text past the end, so a short list does no harm. An unreadable date
    // leaves SearchDate invalid, and the caller has to deal with that.
    c.SearchDate = ReadDateText(cells.value(0)).value_or(QDateTime());
    c.Keywords = cells.value(1);
    c.UserName = cells.value(2);
    c.Category1 = cells.value(3);
    c.Category2 = cells.value(4);
    c.Category3 = cells.value(5);
    c.MaxPrice = cells.value(6);
    c.MinPrice = cells.value(7);
    c.City = cells.value(8);
    c.State = cells.value(9);
    c.Country = cells.value(10);
    c.SellerType = cells.value(11);
    c.Automated = flag != 0 ? int16_t(-1) : int16_t(0);
    return c;
}

QByteArray EncodeLine(const SearchCriteria& c)
{
    // MinPrice comes before MaxPrice here, unlike in the grid; Read expects this order.
    return DataLineCodec::encodeLine(
        {Field::fromDate(c.SearchDate), textField(c.Keywords), textField(c.UserName),
         textField(c.Category1), textField(c.Category2), textField(c.Category3),
         textField(c.MinPrice), textField(c.MaxPrice), textField(c.City), textField(c.State),
         textField(c.Country), textField(c.SellerType), Field::fromInteger(c.Automated)});
}

Contents Read(const QString& path)
{
    TextPool pool;
    return ReadRecordFile<SearchCriteria>(
        path, QStringLiteral("a saved search of 13 items"),
        [&pool](const QList<Field>& f) -> std::optional<SearchCriteria> {
            if (f.size() != kItems)
                return std::nullopt;
            const std::optional<QDateTime> date = f.at(0).toDate();
            const std::optional<qint64> flag = f.at(12).toInteger();
            // The flag must fit 16 bits: a line with 40000 is refused, as is one without a valid
            // date.
            if (!date || !date->isValid() || !flag || *flag < -32768 || *flag > 32767)
                return std::nullopt;
            QStringList texts;
            // Item 0 is the date, so item i lands in texts[i - 1]: MinPrice is item 6 and
            // texts[5].
            for (int i = 1; i <= 11; ++i) {
                const std::optional<QString> text = textOf(f.at(i));
                if (!text)
                    return std::nullopt;
                texts.append(pool.shared(*text));
            }
            SearchCriteria c;
            c.SearchDate = *date;
            c.Keywords = texts[0];
            c.UserName = texts[1];
            c.Category1 = texts[2];
            c.Category2 = texts[3];
            c.Category3 = texts[4];
            c.MinPrice = texts[5];
            c.MaxPrice = texts[6];
            c.City = texts[7];
            c.State = texts[8];
            c.Country = texts[9];
            c.SellerType = texts[10];
            // Any flag other than 0 is brought to -1, the value the grid uses for a marked row.
            c.Automated = *flag != 0 ? int16_t(-1) : int16_t(0);
            return c;
        });
}

} // namespace SavedSearchFile
