#include "search/SavedAdsFile.h"

#include "foundation/DataLineCodec.h"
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
    Contents contents;
    const DataLineCodec::ReadResult read = DataLineCodec::readFile(path);
    contents.exists = read.opened;
    contents.keptCopy = read.keptCopy;
    for (const DataLineCodec::Line& bad : read.badLines)
        contents.problems.append(QStringLiteral("Line %1: %2").arg(bad.number).arg(bad.error));
    bool wrongKinds = false;
    for (const DataLineCodec::Line& line : read.lines) {
        QStringList cells;
        bool ok = line.fields.size() == kItems;
        for (const Field& field : line.fields) {
            if (field.kind == Field::Kind::Boolean || field.kind == Field::Kind::Date) {
                ok = false;
                break;
            }
            cells.append(CodePage::toUnicode(field.toText()));
        }
        if (!ok) {
            contents.problems.append(
                QStringLiteral("Line %1: not a saved ad of 13 texts").arg(line.number));
            wrongKinds = true;
            continue;
        }
        contents.rows.append(ResultRows::FromCells(cells));
    }
    if (wrongKinds && contents.keptCopy.isEmpty())
        contents.keptCopy = DataLineCodec::keepCopyOf(path);
    return contents;
}

} // namespace SavedAdsFile
