/*
 * Turns the bytes of a reference file into typed records. The codec splits them into lines of
 * fields, a parser per table checks the item count and converts each field, and readRecords sorts
 * the outcomes into records and bad line numbers. Reading leaves the shared tables alone: the
 * caller stores the result and appends the empty end element.
 */
#include "server/ReferenceData.h"

#include "foundation/DataLineCodec.h"
#include "platform/CodePage.h"

#include <limits>

namespace {

using DataLineCodec::Field;

std::optional<QString> textItem(const Field& field)
{
    // An empty field counts as empty text, not as a failure, so it does not reject its line.
    if (field.kind == Field::Kind::Empty)
        return QString();
    return CodePage::toUnicode(field.toText());
}

template <typename Int>
std::optional<Int> numberItem(const Field& field)
{
    const std::optional<qint64> value = field.toInteger();
    // Checked before the cast narrows: 40000 as an int16_t would wrap to -25536, so the line is
    // rejected instead.
    if (!value || *value < std::numeric_limits<Int>::min() ||
        *value > std::numeric_limits<Int>::max())
        return std::nullopt;
    return Int(*value);
}

std::optional<CategoryEntry> category(const QList<Field>& items)
{
    if (items.size() != 3)
        return std::nullopt;
    const auto id = numberItem<int32_t>(items[0]);
    const auto name = textItem(items[1]);
    const auto parent = numberItem<int32_t>(items[2]);
    // Tests whether each item was read, not its value, so a ParentID of 0 passes.
    if (!id || !name || !parent)
        return std::nullopt;
    return CategoryEntry{*id, *name, *parent};
}

std::optional<RegionEntry> region(const QList<Field>& items)
{
    if (items.size() != 3)
        return std::nullopt;
    const auto name = textItem(items[0]);
    const auto country = numberItem<int16_t>(items[1]);
    const auto code = textItem(items[2]);
    if (!name || !country || !code)
        return std::nullopt;
    return RegionEntry{*name, *country, *code};
}

std::optional<CountryEntry> country(const QList<Field>& items)
{
    if (items.size() != 2)
        return std::nullopt;
    const auto name = textItem(items[0]);
    const auto number = numberItem<int16_t>(items[1]);
    if (!name || !number)
        return std::nullopt;
    return CountryEntry{*name, *number};
}

template <typename Entry, typename Parse>
ReferenceRecords<Entry> readRecords(const QByteArray& bytes, Parse parse)
{
    ReferenceRecords<Entry> result;
    for (const DataLineCodec::Line& line : DataLineCodec::parseLines(bytes)) {
        // A line the codec rejects never reaches the parser; both failures end in badLines.
        const std::optional<Entry> entry = line.ok() ? parse(line.fields) : std::optional<Entry>();
        if (entry)
            result.records.append(*entry);
        else
            result.badLines.append(line.number);
    }
    return result;
}

} // namespace

ReferenceTables& referenceTables()
{
    static ReferenceTables tables;
    return tables;
}

void resetReferenceTables()
{
    // Assigns in place, so references to the tables stay valid, but those to their elements do
    // not.
    referenceTables() = ReferenceTables{};
}

ReferenceRecords<CategoryEntry> ReadCategoryRecords(const QByteArray& bytes)
{
    return readRecords<CategoryEntry>(bytes, category);
}

ReferenceRecords<RegionEntry> ReadRegionRecords(const QByteArray& bytes)
{
    return readRecords<RegionEntry>(bytes, region);
}

ReferenceRecords<CountryEntry> ReadCountryRecords(const QByteArray& bytes)
{
    return readRecords<CountryEntry>(bytes, country);
}

QString ReferenceDateText(const QDate& date)
{
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // 5 March 2024 gives "05-MAR-2024". The date must be valid, since an invalid QDate has month 0
    // and would index before the table.
    return QStringLiteral("%1-%2-%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(kMonths[date.month() - 1]))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}
