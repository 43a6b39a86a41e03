#pragma once

// The line format of the program's local data files (listings, saved ads, saved searches,
// the pending search, custom categories, the reference files): one record a line, items
// separated by commas, lines ending in CR LF. Items:
//   text     "in double quotes", a quote inside written doubled (""); CR and LF become blanks
//   number   C-locale decimal text: "." as decimal mark, no grouping ("12.5", "-1")
//   Boolean  #TRUE# or #FALSE#
//   date     #yyyy-mm-dd hh:mm:ss#, or #yyyy-mm-dd# at midnight
//   empty    nothing between two commas
// A line that does not parse is reported and skipped; the lines after it are still read.

#include "platform/AtomicFile.h"
#include "platform/FileHead.h"

#include <functional>
#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace DataLineCodec {

struct Field
{
    enum class Kind
    {
        Empty,
        Text,
        Number,
        Boolean,
        Date,
    };
    Kind kind = Kind::Empty;
    QByteArray text; // Text: the text; Number: the number as written
    double number = 0;
    bool boolean = false;
    QDateTime date;

    static Field fromText(const QByteArray& text);
    static Field fromNumber(double value);
    static Field fromInteger(qint64 value);
    static Field fromBool(bool value);
    static Field fromDate(const QDateTime& value); // an invalid date is written empty

    // Conversions as a reader asks for a type: each kind gives its own value, and the
    // others convert where the text allows (a quoted "12" reads as a number, a number as
    // its text, #TRUE# as "True"). nullopt when it does not convert.
    QByteArray toText() const;
    std::optional<double> toNumber() const;
    std::optional<qint64> toInteger() const; // rounded, a half to the even neighbour
    std::optional<bool> toBool() const;      // also "True"/"False" and numbers (0 is false)
    std::optional<QDateTime> toDate() const;
};

// One line of a file as read: its fields, or why it did not parse.
struct Line
{
    int number = 0; // counted from 1 in the file
    QList<Field> fields;
    QString error; // empty when the line parsed
    bool ok() const { return error.isEmpty(); }
};

// The fields of one line (without its line end); nullopt with `error` set when it does not
// parse.
std::optional<QList<Field>> parseLine(const QByteArray& line, QString* error = nullptr);

// Every non-blank line of `bytes`, in file order, good and bad alike.
QList<Line> parseLines(const QByteArray& bytes);

// The same lines handed over one at a time, so that a large file is never held as fields
// all at once.
void forEachLine(const QByteArray& bytes, const std::function<void(Line&)>& each);

// One line with its CR LF.
QByteArray encodeLine(const QList<Field>& fields);

// How much of a data file the program reads (FileHead): a ceiling above what the program's
// own limits can fill. A larger file, or one with more lines, is kept aside unchanged and
// only its head is read.
using Limits = FileHead::Limits;
// listings.dat, sa.dat, srchhist.dat: 32,767 records at their fields' limits stay well below.
inline constexpr Limits kRecordFileLimits{};
// The custom categories: a few hundred short lines.
inline constexpr Limits kCategoryFileLimits{1024 * 1024, 32767};
// The reference files: the marketplace's category tree, regions and countries, a few
// thousand short lines at most.
inline constexpr Limits kReferenceFileLimits{8 * 1024 * 1024, 32767};
// The pending search: one line of a link's criteria, a few kilobytes at most.
inline constexpr Limits kPendingSearchLimits{64 * 1024, 32767};

// The head of a file within the limits.
struct Head
{
    bool opened = false;
    QByteArray bytes; // whole lines only
    bool cut = false; // the file passed a limit: it holds more than `bytes`
    QString keptCopy; // where the whole file was kept aside because it was cut
};

// Reads the head of the file at `path`. A file cut to the limits is kept aside unchanged as
// "<file>.bad" (or the next free "<file>.badN"): a second name of the same file where the
// file system allows it, else a copy. Nothing of the program writes a file in place, so the
// kept file stays as it was whatever is saved later.
Head readHead(const QString& path, const Limits& limits);

// The status text for a file cut to the limits: its name, that only its first part was
// read and where the whole file was kept (or that it could not be kept).
QString cutReport(const QString& path, const QString& keptCopy);

struct ReadResult
{
    bool opened = false;
    QList<Line> lines;    // the lines that parsed, in file order
    QList<Line> badLines; // the lines that did not
    QString keptCopy;     // where the file was copied because of a bad line, if it was
    bool cut = false;     // the file passed the limits: only its head was read (kept aside)
};

// Reads a data file within the limits. Bad lines are reported (logged with the file and
// line number) and left out; the file itself is kept as it is and copied beside it as
// "<file>.bad" (an earlier copy that holds other bytes is never replaced: the next free
// "<file>.badN"), so a reader that later writes the file back loses nothing of the user's.
ReadResult readFile(const QString& path, const Limits& limits = kRecordFileLimits);

// Keeps a copy of the file beside it as readFile does for a bad line (for a reader that
// finds a line whose items are not of their kinds); the copy's path, empty when none.
QString keepCopyOf(const QString& path);

// Writes the lines (each from encodeLine) as the whole file, replacing it only once every
// byte is written; false with the reason in `failure` (when given) otherwise.
bool writeFile(const QString& path, const QList<QByteArray>& lines,
               AtomicFile::Failure* failure = nullptr);

} // namespace DataLineCodec
