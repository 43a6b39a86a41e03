/*
 * Pins down a comma-separated line format in both directions, and the file reading and writing
 * built on it. Fields pass through encodeLine to bytes ending in CR LF and come back through
 * parseLine, which is given the line without that ending. readFile and readHead leave the original
 * bytes in a copy beside the file when they meet a bad line or stop at their limits, and the tests
 * compare that copy byte for byte. Each file test has its own temporary folder, but the
 * second-names switch in KeptAside is shared by the whole process, so the test that turns it off
 * must turn it on again.
 */
#include "foundation/DataLineCodec.h"

#include "platform/KeptAside.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

using namespace DataLineCodec;

TEST(DataLineCodec, WritesEveryKindOfItem)
{
    const QDateTime noon(QDate(2003, 7, 4), QTime(12, 30, 5));
    const QDateTime midnight(QDate(2003, 12, 31), QTime(0, 0));
    // Quotes inside text are doubled, truth values and dates stand between # signs, a time of
    // exactly midnight is left out, and an empty field leaves nothing between its commas. CR and
    // LF each become one blank, so a text can't split its line in two.
    const QByteArray line = encodeLine(
        {Field::fromText("Say \"hi\", then go"), Field::fromNumber(1234.5), Field::fromInteger(-1),
         Field::fromBool(true), Field::fromBool(false), Field::fromDate(noon),
         Field::fromDate(midnight), Field(), Field::fromText("two\r\nlines \xE9")});
    EXPECT_EQ(line, QByteArray("\"Say \"\"hi\"\", then go\",1234.5,-1,#TRUE#,#FALSE#,"
                               "#2003-07-04 12:30:05#,#2003-12-31#,,\"two  lines \xE9\"\r\n"));
}

TEST(DataLineCodec, RoundTripsQuotesCommasNumbersAndDates)
{
    // The numbers are compared exactly further down, so the encoder must write enough digits to
    // restore the same double, even for 0.1, which has no exact binary form. An empty text and an
    // empty field stand side by side because they must stay different kinds.
    const QList<Field> fields = {
        Field::fromText("a, \"b\" ,c"),
        Field::fromText(""),
        Field::fromNumber(0.1),
        Field::fromNumber(-2.5e-7),
        Field::fromNumber(1e21),
        Field::fromBool(true),
        Field::fromDate(QDateTime(QDate(1999, 1, 2), QTime(23, 59, 59))),
        Field::fromDate(QDateTime(QDate(2024, 2, 29), QTime(0, 0))),
        Field(),
    };
    QByteArray line = encodeLine(fields);
    // Drops the CR LF that encodeLine appends.
    line.chop(2);
    QString error;
    const auto parsed = parseLine(line, &error);
    ASSERT_TRUE(parsed) << error.toStdString();
    ASSERT_EQ(parsed->size(), fields.size());
    for (qsizetype k = 0; k < fields.size(); ++k) {
        const Field& want = fields[k];
        const Field& got = (*parsed)[k];
        // The kind is compared as well as the values, since an empty text and an empty field both
        // give an empty toText.
        EXPECT_EQ(got.kind, want.kind) << k;
        EXPECT_EQ(got.toText(), want.toText()) << k;
        EXPECT_EQ(got.toNumber(), want.toNumber()) << k;
        EXPECT_EQ(got.toDate(), want.toDate()) << k;
    }
}

TEST(DataLineCodec, ReadsLooseButValidLines)
{
    struct Case
    {
        QByteArray line;
        QList<QByteArray> texts;
    };
    // Reading is more lenient than writing: #true# is taken in lower case and gives the text True,
    // a time without seconds gets :00, and #NULL# reads as an empty item.
    const Case cases[] = {
        {" \"x\" , 12 ,#true#", {"x", "12", "True"}}, // blanks around items, any case
        {"3,\"Cars\",0", {"3", "Cars", "0"}},         // a categories line
        {"\"a\",", {"a", ""}},                        // a trailing comma: one more, empty
        {"plain words,.5", {"plain words", ".5"}},    // unquoted text as itself
        {"#2001-02-03 04:05#,#NULL#", {"2001-02-03 04:05:00", ""}},
    };
    for (const Case& c : cases) {
        QString error;
        const auto fields = parseLine(c.line, &error);
        ASSERT_TRUE(fields) << c.line.constData() << ": " << error.toStdString();
        QList<QByteArray> texts;
        for (const Field& f : *fields)
            texts.append(f.toText());
        EXPECT_EQ(texts, c.texts) << c.line.constData();
    }
}

TEST(DataLineCodec, RefusesBrokenLines)
{
    // In order: a quote never closed, text right after a closing quote, month 13, an unknown word
    // between # signs, a # item never closed, and a quote opening in the middle of an unquoted
    // item.
    const QByteArray bad[] = {"\"open", "\"a\"b", "#2001-13-01#", "#MAYBE#", "1,#TRUE", "1 \"x\""};
    for (const QByteArray& line : bad) {
        QString error;
        EXPECT_FALSE(parseLine(line, &error)) << line.constData();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(DataLineCodec, ConversionsOfFields)
{
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where rounding half up would
    // give 3 and 4.
    EXPECT_EQ(Field::fromText("2.5").toInteger(), 2);
    EXPECT_EQ(Field::fromText("3.5").toInteger(), 4);
    EXPECT_EQ(Field::fromText("abc").toNumber(), std::nullopt);
    EXPECT_EQ(Field::fromText("1,5").toNumber(), std::nullopt); // no locale's comma
    EXPECT_EQ(Field::fromText("FALSE").toBool(), false);
    // True is -1 as a number, and -1 reads back as true.
    EXPECT_EQ(Field::fromInteger(-1).toBool(), true);
    EXPECT_EQ(Field::fromBool(true).toNumber(), -1.0);
    // Text that is no truth value gives no answer at all, which callers must tell apart from
    // false.
    EXPECT_EQ(Field::fromText("x").toBool(), std::nullopt);
}

TEST(DataLineCodec, BadLineInTheMiddleIsSkippedAndTheFileKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sa.dat");
    const QByteArray bytes = "\"first\",1,#TRUE#\r\n"
                             "\"broken,2\r\n"
                             "\r\n"
                             "\"third\",3,#FALSE#\r\n";
    {
        // The block closes the file, and so flushes it, before readFile opens it by its path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const ReadResult result = readFile(path);
    EXPECT_TRUE(result.opened);
    ASSERT_EQ(result.lines.size(), 2);
    EXPECT_EQ(result.lines[0].fields[0].toText(), QByteArray("first"));
    EXPECT_EQ(result.lines[1].fields[0].toText(), QByteArray("third"));
    EXPECT_EQ(result.lines[1].number, 4);
    ASSERT_EQ(result.badLines.size(), 1);
    EXPECT_EQ(result.badLines[0].number, 2);
    // Reading leaves the damaged file as it was; the copy holds all of it, good lines included.
    EXPECT_EQ(TestFiles::read(path), bytes);
    EXPECT_EQ(TestFiles::read(result.keptCopy), bytes);

    EXPECT_FALSE(readFile(dir.filePath("missing.dat")).opened);
}

TEST(DataLineCodec, KeptCopyNeverReplacesAnEarlierOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("listings.dat");
    const QByteArray first = "\"a\",1\r\n\"broken\r\n";
    const QByteArray second = "\"b\",2\r\n\"broken again\r\n";
    TestFiles::write(path, first);
    const QString firstCopy = readFile(path).keptCopy;
    EXPECT_EQ(firstCopy, path + ".bad");
    // The same file read again needs no second copy.
    EXPECT_EQ(readFile(path).keptCopy, firstCopy);

    TestFiles::write(path, second);
    const QString secondCopy = readFile(path).keptCopy;
    // The first .bad name already holds other bytes, so the second damaged file must get a name of
    // its own.
    EXPECT_NE(secondCopy, firstCopy);
    EXPECT_FALSE(secondCopy.isEmpty());
    EXPECT_EQ(TestFiles::read(firstCopy), first);
    EXPECT_EQ(TestFiles::read(secondCopy), second);
}

TEST(DataLineCodec, WriteFileReplacesTheWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("srchhist.dat");
    ASSERT_TRUE(writeFile(path, {encodeLine({Field::fromText("old")})}));
    ASSERT_TRUE(
        writeFile(path, {encodeLine({Field::fromText("a")}), encodeLine({Field::fromInteger(2)})}));
    // The old line must be gone, not followed by the new ones.
    EXPECT_EQ(TestFiles::read(path), QByteArray("\"a\"\r\n2\r\n"));
    const ReadResult result = readFile(path);
    EXPECT_TRUE(result.badLines.isEmpty());
    EXPECT_TRUE(result.keptCopy.isEmpty());
    EXPECT_FALSE(QFile::exists(path + ".bad"));
}

TEST(DataLineCodec, AFilePastTheLimitsIsReadToThemAndKeptAsideWhole)
{
    // Limits are bytes first, then lines that aren't blank. Each short quoted line takes 5 bytes,
    // so a limit of 12 holds two lines (10 bytes) and drops the 2 bytes begun of the third. Blank
    // lines use up bytes but not the line count, and those after the last counted line still
    // belong to the head. A single line longer than the byte limit leaves an empty head.
    const struct
    {
        QByteArray file;
        Limits limits;
        QByteArray head;
        bool cut;
    } cases[] = {
        {"\"a\"\r\n\"b\"\r\n", {100, 5}, "\"a\"\r\n\"b\"\r\n", false},
        {"\"a\"\r\n\"b\"", {100, 5}, "\"a\"\r\n\"b\"", false}, // no last line end: still whole
        {"\"a\"\r\n\"b\"\r\n\"c\"\r\n", {12, 5}, "\"a\"\r\n\"b\"\r\n", true}, // whole lines only
        {"\"a\"\r\n\r\n  \r\n\"b\"\r\n\"c\"\r\n", {100, 2}, "\"a\"\r\n\r\n  \r\n\"b\"\r\n", true},
        {"\"a long line without an end\"", {8, 5}, "", true},
        {"\"a\"\r\n\f\t\r\n\"b\"\r\n", {100, 1}, "\"a\"\r\n\f\t\r\n", true}, // blank as read
        {"\"a\"\r\n\"b\"\r\n", {10, 2}, "\"a\"\r\n\"b\"\r\n", false}, // exactly at both limits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        QTemporaryDir dir;
        const QString path = dir.filePath("sa.dat");
        TestFiles::write(path, c.file);
        const Head head = readHead(path, c.limits);
        EXPECT_TRUE(head.opened);
        EXPECT_EQ(head.bytes, c.head);
        EXPECT_EQ(head.cut, c.cut);
        // A file read whole gets no copy, so the remaining checks apply to cut files only.
        if (!c.cut) {
            EXPECT_TRUE(head.keptCopy.isEmpty());
            continue;
        }
        EXPECT_EQ(head.keptCopy, path + ".bad");
        EXPECT_EQ(TestFiles::read(head.keptCopy), c.file);
        // Saving the file again leaves the kept copy as it was; reading the same file again
        // finds it kept already.
        ASSERT_TRUE(writeFile(path, {"\"new\"\r\n"}));
        // Where the copy is a second name for the same file, writing in place would change both;
        // writeFile has to leave the kept bytes alone.
        EXPECT_EQ(TestFiles::read(head.keptCopy), c.file);
        // The old content plus one more item is still past the limits but differs from what .bad
        // holds.
        ASSERT_TRUE(writeFile(path, {c.file, "\"more\"\r\n"}));
        EXPECT_EQ(readHead(path, c.limits).keptCopy, path + ".bad2"); // another file: a new copy
        EXPECT_EQ(readHead(path, c.limits).keptCopy, path + ".bad2"); // the same: kept already
        EXPECT_EQ(TestFiles::read(head.keptCopy), c.file);
    }
}

TEST(DataLineCodec, ReadFileReportsACutFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("srchhist.dat");
    TestFiles::write(path, "\"a\"\r\n\"b\"\r\nbroken\r\n\"d\"\r\n");
    const ReadResult result = readFile(path, {100, 2});
    EXPECT_TRUE(result.cut);
    EXPECT_EQ(result.lines.size(), 2);
    EXPECT_TRUE(result.badLines.isEmpty()); // the bad line lies past the limits
    EXPECT_EQ(result.keptCopy, path + ".bad");
    // The report gives both file names without their folder.
    EXPECT_EQ(cutReport(path, result.keptCopy),
              "srchhist.dat is larger than the program reads; only its first part was read. "
              "The whole file was kept as srchhist.dat.bad.");
}

// Where the file system has no second names, a file past the limits is copied aside once,
// not again at every read while it stays as it is.
TEST(DataLineCodec, AFileKeptAsideIsNotCopiedAgainAtTheNextRead)
{
    // Turns second names off for the whole process, which forces a real copy.
    KeptAside::setSecondNamesForTests(false);
    QTemporaryDir dir;
    const QString path = dir.filePath("listings.dat");
    TestFiles::write(path, "\"a\"\r\n\"b\"\r\n\"c\"\r\n");
    for (int read = 0; read < 3; ++read)
        EXPECT_EQ(readHead(path, {100, 2}).keptCopy, path + ".bad");
    // Later tests would run without second names if this were skipped. The loop above uses EXPECT,
    // which doesn't leave the test on failure, so control still gets here.
    KeptAside::setSecondNamesForTests(true);
    EXPECT_FALSE(QFile::exists(path + ".bad2"));
}
