/*
 * Converts saved ads between ResultRow records and lines of 13 text fields. Both directions use
 * the cell order of ResultRows, so Cells and FromCells must agree on it.
 */
#include "search/SavedAdsFile.h"

#include "foundation/DataLineCodec.h"
#include "foundation/TextPool.h"
#include "mainwindow/ResultRows.h"
#include "platform/CodePage.h"

namespace SavedAdsFile {

using DataLineCodec::Field;

namespace {
constexpr int kItems = 13;
}

QByteArray EncodeLine(const ResultRow& row)
{
    QList<Field> fields;
    for (const QString& cell : ResultRows::Cells(row))
        fields.append(Field::fromText(CodePage::fromUnicode(cell)));
    return DataLineCodec::encodeLine(fields);
}

Contents Read(const QString& path)
{
    // One pool serves the whole read, so texts that recur from ad to ad, such as categories, can
    // be shared.
    TextPool texts;
    return ReadRecordFile<ResultRow>(
        path, QStringLiteral("a saved ad of 13 texts"),
        [&texts](const QList<Field>& fields) -> std::optional<ResultRow> {
            if (fields.size() != kItems)
                return std::nullopt;
            QStringList cells;
            for (const Field& field : fields) {
                // A boolean or a date refuses the whole line. A number is accepted and taken as
                // its text.
                if (field.kind == Field::Kind::Boolean || field.kind == Field::Kind::Date)
                    return std::nullopt;
                cells.append(texts.shared(CodePage::toUnicode(field.toText())));
            }
            return ResultRows::FromCells(cells);
        });
}

} // namespace SavedAdsFile
