#pragma once

// Reading a data file of records, one a line, through the shared line codec: a line that
// does not parse, or whose items are not of their kinds, is left out and reported, and the
// file is kept aside once; the other lines load. A file past the codec's limits is kept
// aside and reported, and its head loads.

#include "foundation/DataLineCodec.h"

#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

template <typename Record>
struct RecordFileContents
{
    bool exists = false;
    QList<Record> records; // in file order
    QStringList problems;  // one text per line left out
    QString keptCopy;      // where the file was kept aside because of a bad line
};

// The status text for the lines left out: the first of them and how many more, what was
// being loaded ("loading saved ads") and where the file was kept; empty when none was.
inline QString RecordFileReport(const QStringList& problems, const QString& loading,
                                const QString& keptCopy)
{
    if (problems.isEmpty())
        return QString();
    QString text = problems.first();
    if (problems.size() > 1)
        text += QStringLiteral(" (and %1 more lines)").arg(problems.size() - 1);
    text += QLatin1Char(' ') + loading + QLatin1Char('.');
    if (!keptCopy.isEmpty())
        text += QStringLiteral(" The file was kept as ") + keptCopy;
    return text;
}

// `take` gives the record of a parsed line's fields, nullopt when they are not its items;
// `what` names such a line in the report.
template <typename Record, typename Take>
RecordFileContents<Record>
ReadRecordFile(const QString& path, const QString& what, Take take,
               const DataLineCodec::Limits& limits = DataLineCodec::kRecordFileLimits)
{
    RecordFileContents<Record> contents;
    const DataLineCodec::ReadResult read = DataLineCodec::readFile(path, limits);
    contents.exists = read.opened;
    contents.keptCopy = read.keptCopy;
    if (read.cut)
        contents.problems.append(QStringLiteral("File too large (only its first part read)"));
    for (const DataLineCodec::Line& bad : read.badLines)
        contents.problems.append(QStringLiteral("Line %1: %2").arg(bad.number).arg(bad.error));
    bool wrongKinds = false;
    for (const DataLineCodec::Line& line : read.lines) {
        std::optional<Record> record = take(line.fields);
        if (!record) {
            contents.problems.append(QStringLiteral("Line %1: not %2").arg(line.number).arg(what));
            wrongKinds = true;
            continue;
        }
        contents.records.append(std::move(*record));
    }
    if (wrongKinds && contents.keptCopy.isEmpty())
        contents.keptCopy = DataLineCodec::keepCopyOf(path);
    return contents;
}
