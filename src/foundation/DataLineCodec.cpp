/*
 * Turns typed fields into comma-separated text lines and back, and reads and replaces whole files
 * of such lines. Reading runs from readFile through readHead, which bounds how much is taken in,
 * to forEachLine, which splits the bytes and hands each line to parseLine; a line that fails there
 * is set aside with its reason and the rest is still read. Writing goes the other way: the caller
 * builds each line with encodeLine, and writeFile joins them as they are. parseLine accepts more
 * forms than encodeLine writes, such as unquoted text.
 */
#include "foundation/DataLineCodec.h"

#include "foundation/TextUtils.h"
#include "platform/AtomicFile.h"
#include "platform/KeptAside.h"

#include <algorithm>
#include <cmath>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>

namespace DataLineCodec {

namespace {

Q_LOGGING_CATEGORY(lcDataFile, "bazvin.datafile")

// C-locale decimal number: optional sign, digits with an optional "." part, optional
// exponent. No grouping, no blanks inside.
std::optional<double> parseNumber(const QByteArray& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!pattern.match(QLatin1String(text)).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // "1e999" fits the pattern but overflows a double; it gives nullopt here, and parseLine then
    // keeps such an item as text.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QDateTime> parseDate(const QByteArray& text)
{
    // Month, day and hour may have one digit, and the seconds may be missing: "2024-3-5 7:05"
    // reads as 5 March 2024, 07:05:00.
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ ]+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = pattern.match(QLatin1String(text.trimmed()));
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time = m.capturedLength(4) > 0
                           ? QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                                   m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0)
                           : QTime(0, 0);
    // The pattern only counts digits; the ranges are tested here, so month 13 or hour 24 is
    // refused.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

QByteArray formatDate(const QDateTime& value)
{
    const QByteArray day = value.date().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    // parseDate reads a day without a time as midnight, so leaving the time out loses nothing.
    if (value.time() == QTime(0, 0))
        return day;
    return day + ' ' + value.time().toString(QStringLiteral("HH:mm:ss")).toLatin1();
}

// A "#...#" item: a Boolean or a date.
std::optional<Field> parseHashItem(const QByteArray& inner)
{
    const QByteArray upper = inner.trimmed().toUpper();
    if (upper == "TRUE")
        return Field::fromBool(true);
    if (upper == "FALSE")
        return Field::fromBool(false);
    if (upper == "NULL")
        return Field();
    if (const auto date = parseDate(inner))
        return Field::fromDate(*date);
    return std::nullopt;
}

} // namespace

Field Field::fromText(const QByteArray& text)
{
    Field f;
    f.kind = Kind::Text;
    f.text = text;
    return f;
}

Field Field::fromNumber(double value)
{
    Field f;
    f.kind = Kind::Number;
    // parseNumber could not read a NaN or an infinity back, so 0 takes its place, in `number` and
    // `text` alike.
    f.number = std::isfinite(value) ? value : 0;
    f.text = QByteArray::number(f.number, 'g', QLocale::FloatingPointShortest);
    return f;
}

Field Field::fromInteger(qint64 value)
{
    Field f;
    f.kind = Kind::Number;
    f.number = static_cast<double>(value);
    // encodeLine writes this text, so all digits reach the file even beyond 2^53, where the double
    // above may be rounded.
    f.text = QByteArray::number(value);
    return f;
}

Field Field::fromBool(bool value)
{
    Field f;
    f.kind = Kind::Boolean;
    f.boolean = value;
    return f;
}

Field Field::fromDate(const QDateTime& value)
{
    Field f;
    if (!value.isValid())
        return f;
    f.kind = Kind::Date;
    f.date = value;
    return f;
}

QByteArray Field::toText() const
{
    switch (kind) {
    case Kind::Text:
    case Kind::Number:
        return text;
    case Kind::Boolean:
        return boolean ? "True" : "False";
    case Kind::Date:
        return formatDate(date);
    case Kind::Empty:
        break;
    }
    return QByteArray();
}

std::optional<double> Field::toNumber() const
{
    switch (kind) {
    case Kind::Number:
        return number;
    case Kind::Text:
        return parseNumber(text.trimmed());
    case Kind::Boolean:
        return boolean ? -1.0 : 0.0;
    case Kind::Empty:
        return 0.0;
    case Kind::Date:
        break;
    }
    return std::nullopt;
}

std::optional<qint64> Field::toInteger() const
{
    const auto value = toNumber();
    // The bound lies below the qint64 maximum of about 9.22e18, so the cast stays defined. 2.5
    // gives 2 and 3.5 gives 4.
    if (!value || std::fabs(*value) > 9.0e18)
        return std::nullopt;
    return static_cast<qint64>(std::nearbyint(*value)); // the default rounding: half to even
}

std::optional<bool> Field::toBool() const
{
    if (kind == Kind::Boolean)
        return boolean;
    if (kind == Kind::Text) {
        const QByteArray t = text.trimmed().toLower();
        if (t == "true")
            return true;
        if (t == "false")
            return false;
    }
    // Text "0" is false and "-1" true; "yes" does not convert. An Empty field gives nullopt here,
    // although toNumber gives 0 for it.
    if (kind == Kind::Number || kind == Kind::Text) {
        if (const auto value = toNumber())
            return *value != 0;
    }
    return std::nullopt;
}

std::optional<QDateTime> Field::toDate() const
{
    if (kind == Kind::Date)
        return date;
    if (kind == Kind::Text)
        return parseDate(text);
    return std::nullopt;
}

std::optional<QList<Field>> parseLine(const QByteArray& line, QString* error)
{
    auto fail = [error](qsizetype at, const char* what) -> std::optional<QList<Field>> {
        if (error)
            *error = QStringLiteral("%1 at column %2").arg(QLatin1String(what)).arg(at + 1);
        return std::nullopt;
    };
    QList<Field> fields;
    qsizetype i = 0;
    const qsizetype n = line.size();
    // Each pass reads one item and stops at a comma or the line's end. A comma always starts
    // another item, so "1," gives a number and an Empty field, and an empty line gives one Empty
    // field.
    for (;;) {
        while (i < n && TextUtils::IsBlank(char16_t(line[i])))
            ++i;
        const qsizetype start = i;
        if (i < n && line[i] == '"') {
            QByteArray text;
            ++i;
            for (;;) {
                if (i >= n)
                    return fail(start, "text without its closing quote");
                if (line[i] == '"') {
                    // Two quotes in a row are one quote of the text, a single one ends it: "a""b"
                    // reads as a"b. Commas and blanks in between belong to the text.
                    if (i + 1 < n && line[i + 1] == '"') {
                        text.append('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text.append(line[i++]);
            }
            fields.append(Field::fromText(text));
        } else if (i < n && line[i] == '#') {
            const qsizetype close = line.indexOf('#', i + 1);
            if (close < 0)
                return fail(start, "\"#\" item without its closing \"#\"");
            const auto item = parseHashItem(line.mid(i + 1, close - i - 1));
            if (!item)
                return fail(start, "unknown \"#\" item");
            fields.append(*item);
            i = close + 1;
        } else {
            qsizetype end = line.indexOf(',', i);
            if (end < 0)
                end = n;
            const QByteArray bare = line.mid(i, end - i).trimmed();
            // A quote or "#" inside a bare item, as in 12"x", can come from a lost comma or
            // opening quote; the whole line is refused rather than split at a guess.
            if (bare.contains('"') || bare.contains('#'))
                return fail(start, "stray quote or \"#\"");
            if (bare.isEmpty()) {
                fields.append(Field());
            } else if (const auto number = parseNumber(bare)) {
                Field f;
                f.kind = Field::Kind::Number;
                f.number = *number;
                // The digits as written, so encodeLine gives "1.50" back unchanged where
                // fromNumber would write "1.5".
                f.text = bare;
                fields.append(f);
            } else {
                fields.append(Field::fromText(bare)); // an unquoted text reads as itself
            }
            i = end;
        }
        while (i < n && TextUtils::IsBlank(char16_t(line[i])))
            ++i;
        if (i >= n)
            return fields;
        // Only quoted and "#" items can meet something else here, since a bare one runs up to the
        // comma. The line "a" b fails at column 5.
        if (line[i] != ',')
            return fail(i, "text after an item");
        ++i;
    }
}

void forEachLine(const QByteArray& bytes, const std::function<void(Line&)>& each)
{
    int number = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // Counted before the blank lines are skipped, so that the number in the log is the line's
        // place in the file.
        ++number;
        qsizetype length = end - start;
        if (length > 0 && bytes[start + length - 1] == '\r')
            --length;
        const QByteArray text = bytes.mid(start, length);
        start = end + 1;
        if (text.trimmed().isEmpty())
            continue;
        Line line;
        line.number = number;
        if (auto fields = parseLine(text, &line.error))
            line.fields = std::move(*fields);
        each(line);
    }
}

QList<Line> parseLines(const QByteArray& bytes)
{
    QList<Line> lines;
    forEachLine(bytes, [&lines](Line& line) { lines.append(std::move(line)); });
    return lines;
}

QByteArray encodeLine(const QList<Field>& fields)
{
    QByteArray out;
    for (qsizetype k = 0; k < fields.size(); ++k) {
        if (k > 0)
            out.append(',');
        const Field& f = fields[k];
        switch (f.kind) {
        case Field::Kind::Empty:
            break;
        case Field::Kind::Text: {
            QByteArray text = f.text;
            text.replace('"', "\"\"");
            // The reader splits at each LF, even between quotes, so a line end left in the text
            // would break the record in two.
            text.replace('\r', ' ');
            text.replace('\n', ' ');
            out += '"' + text + '"';
            break;
        }
        case Field::Kind::Number:
            // A Number field needs its `text` set: with none, the item would read back as Empty.
            out += f.text;
            break;
        case Field::Kind::Boolean:
            out += f.boolean ? "#TRUE#" : "#FALSE#";
            break;
        case Field::Kind::Date:
            out += '#' + formatDate(f.date) + '#';
            break;
        }
    }
    out += "\r\n";
    return out;
}

QString keepCopyOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return KeptAside::copyOf(path, file.readAll());
}

Head readHead(const QString& path, const Limits& limits)
{
    const FileHead::Head read = FileHead::read(path, limits);
    Head head{read.opened, read.bytes, read.cut, QString()};
    if (head.cut) {
        // The keeping comes before the head is handed on, since a caller may later write the file
        // back from the head alone. An empty path means it failed, and cutReport then says so.
        head.keptCopy = KeptAside::wholeFile(path);
        qCWarning(lcDataFile,
                  "%s passes the limits (%lld bytes, %d lines): only its head read, "
                  "kept as %s",
                  qPrintable(path), limits.bytes, limits.lines, qPrintable(head.keptCopy));
    }
    return head;
}

QString cutReport(const QString& path, const QString& keptCopy)
{
    const QString name = QFileInfo(path).fileName();
    QString text =
        name + QStringLiteral(" is larger than the program reads; only its first part was read.");
    if (keptCopy.isEmpty())
        return text + QStringLiteral(" The file could not be kept aside.");
    return text + QStringLiteral(" The whole file was kept as ") + QFileInfo(keptCopy).fileName() +
           QLatin1Char('.');
}

ReadResult readFile(const QString& path, const Limits& limits)
{
    ReadResult result;
    const Head head = readHead(path, limits);
    if (!head.opened)
        return result;
    result.opened = true;
    result.cut = head.cut;
    forEachLine(head.bytes, [&](Line& line) {
        if (line.ok()) {
            result.lines.append(std::move(line));
        } else {
            qCWarning(lcDataFile, "%s, line %d skipped: %s", qPrintable(path), line.number,
                      qPrintable(line.error));
            result.badLines.append(std::move(line));
        }
    });
    // A cut file has already been through the keeping in readHead, so its bad lines ask for no
    // second copy. An uncut one was read in full, and the copy is made of the very bytes that were
    // parsed.
    if (head.cut)
        result.keptCopy = head.keptCopy;
    else if (!result.badLines.isEmpty())
        result.keptCopy = KeptAside::copyOf(path, head.bytes);
    return result;
}

bool writeFile(const QString& path, const QList<QByteArray>& lines, AtomicFile::Failure* failure)
{
    // The lines are joined without a separator, as encodeLine has ended each with CR LF; an empty
    // list makes an empty file.
    return AtomicFile::write(path, lines.join(), AtomicFile::Access::Shared, failure);
}

} // namespace DataLineCodec
