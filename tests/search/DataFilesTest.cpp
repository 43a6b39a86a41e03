/*
 * Checks the saved-search and saved-ad files by encoding records, writing the bytes into a scratch
 * program folder and reading them back through the real readers. The expectation throughout is
 * that a bad line costs only itself: it becomes an entry in the problems, the good records around
 * it still load and the file is copied aside. Broken lines are spliced in by hand between encoded
 * ones, which is why the files are written as raw bytes.
 */
#include "search/SavedAdsFile.h"
#include "search/SavedSearchFile.h"
#include "support/ScopedProgramFolder.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace {

// ASSERT_TRUE leaves only this helper on failure, so a calling test runs on and fails at its own
// checks. The file closes when the function returns, so the reader that follows sees all the
// bytes.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Only the keywords and the flag vary. The city holds a comma so that each encoded line needs its
// quotes, and the two prices differ so that a mix-up of minimum and maximum shows.
SearchCriteria sample(const char* keywords, int16_t flag)
{
    SearchCriteria c;
    c.SearchDate = QDateTime(QDate(2026, 3, 4), QTime(15, 7));
    c.Keywords = QString::fromLatin1(keywords);
    c.UserName = QStringLiteral("anna");
    c.Category1 = QStringLiteral("Sports");
    c.Category2 = QStringLiteral("ALL");
    c.MinPrice = QStringLiteral("10.00");
    c.MaxPrice = QStringLiteral("100.00");
    c.City = QStringLiteral("toronto, east");
    c.State = QStringLiteral("ON");
    c.Country = QStringLiteral("Canada");
    c.SellerType = QStringLiteral("Commercial");
    c.Automated = flag;
    return c;
}

} // namespace

TEST(SavedSearchFile, TheDateCellReadsBackToTheMinute)
{
    // The 42 seconds are there to be lost: the cell holds minutes, so 00:05:42 comes back as
    // 00:05:00. The hour after midnight also tests the AM side of a 12-hour clock.
    const QDateTime when(QDate(2026, 12, 31), QTime(0, 5, 42));
    const auto read = SavedSearchFile::ReadDateText(SavedSearchFile::DateText(when));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, QDateTime(QDate(2026, 12, 31), QTime(0, 5)));
    const QDateTime noon(QDate(2026, 1, 2), QTime(12, 30));
    EXPECT_EQ(SavedSearchFile::ReadDateText(SavedSearchFile::DateText(noon)), noon);
    EXPECT_TRUE(SavedSearchFile::DateText(noon).endsWith(QLatin1String("12:30 PM")));
    // Text that is no date, and a null string, both give an empty result instead of an invalid
    // date.
    EXPECT_FALSE(SavedSearchFile::ReadDateText(QStringLiteral("yesterday")));
    EXPECT_FALSE(SavedSearchFile::ReadDateText(QString()));
}

TEST(SavedSearchFile, PricesSwapPlacesBetweenTheGridAndTheFile)
{
    const SearchCriteria c = sample("bike", 0);
    const QStringList cells = SavedSearchFile::RowCells(c);
    // The automation flag is not among the twelve cells. In the file it follows them as a
    // thirteenth field.
    ASSERT_EQ(cells.size(), 12);
    EXPECT_EQ(cells[6], QStringLiteral("100.00")); // Price Max
    EXPECT_EQ(cells[7], QStringLiteral("10.00"));  // Price Min
    const QByteArray line = SavedSearchFile::EncodeLine(c);
    // The file puts the minimum before the maximum, the reverse of cells 6 and 7, so a row cannot
    // be written out in grid order.
    EXPECT_TRUE(line.contains("\"10.00\",\"100.00\",\"toronto, east\",\"ON\",\"Canada\""))
        << line.constData();
    EXPECT_TRUE(line.endsWith(",0\r\n"));
}

TEST(SavedSearchFile, RoundTripKeepsQuotesCommasAndFlagsAndSkipsABadLine)
{
    ScopedProgramFolder folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("srchhist.dat"));
    const SearchCriteria first = sample("a \"red\", fast bike", -1);
    const SearchCriteria third = sample("lamp", 0);
    // The two bad lines fail differently. The first has too few fields; the second has all
    // thirteen, but its first is no date.
    writeBytes(path, SavedSearchFile::EncodeLine(first) + "#not a date#,\"x\"\r\n" +
                         "\"no date\",\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\"j\","
                         "\"k\",0\r\n" +
                         SavedSearchFile::EncodeLine(third));
    const SavedSearchFile::Contents read = SavedSearchFile::Read(path);
    ASSERT_EQ(read.records.size(), 2);
    EXPECT_EQ(read.records[0].Keywords, first.Keywords);
    EXPECT_EQ(read.records[0].City, first.City);
    EXPECT_EQ(read.records[0].MinPrice, QStringLiteral("10.00"));
    EXPECT_EQ(read.records[0].MaxPrice, QStringLiteral("100.00"));
    EXPECT_EQ(read.records[0].Automated, -1);
    EXPECT_EQ(read.records[0].SearchDate, first.SearchDate);
    EXPECT_EQ(read.records[1].Keywords, QStringLiteral("lamp"));
    EXPECT_EQ(read.records[1].Automated, 0);
    EXPECT_EQ(read.problems.size(), 2);
    // The user's file stays, and a copy is kept beside it.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(read.keptCopy.isEmpty());
    EXPECT_TRUE(QFile::exists(read.keptCopy));
}

TEST(RecordFile, TheReportNamesTheFirstBadLineAndCountsTheRest)
{
    EXPECT_EQ(RecordFileReport({}, QStringLiteral("loading saved ads"), QString()), QString());
    // The first problem is quoted and the others are counted: two problems less the quoted one
    // leave 1.
    EXPECT_EQ(RecordFileReport({QStringLiteral("Line 2: cut off"), QStringLiteral("Line 9: x")},
                               QStringLiteral("loading saved ads"),
                               QStringLiteral("/p/sa.dat.bad")),
              QStringLiteral("Line 2: cut off (and 1 more lines) loading saved ads. The file was "
                             "kept as /p/sa.dat.bad"));
}

TEST(SavedSearchFile, NoFileIsNoProblem)
{
    ScopedProgramFolder folder;
    const auto read = SavedSearchFile::Read(QDir(folder.path()).filePath("srchhist.dat"));
    EXPECT_FALSE(read.exists);
    EXPECT_TRUE(read.problems.isEmpty());
}

TEST(SavedAdsFile, RoundTripKeepsEveryCellAndSkipsABadLine)
{
    ScopedProgramFolder folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("sa.dat"));
    ResultRow row;
    row.Title = QStringLiteral("Say \"hi\", world");
    row.Description = QStringLiteral("a,b\tc");
    row.User = QStringLiteral("anna");
    row.Price = QStringLiteral("75.50 each");
    row.Negotiable = QStringLiteral("True");
    row.Date = QStringLiteral("2026-03-04");
    ResultRow other = row;
    other.Title = QStringLiteral("Lamp");
    // The first bad line never closes its quote and the second has two fields. The open quote must
    // not swallow what follows, or "Lamp" would be lost too.
    writeBytes(path, SavedAdsFile::EncodeLine(row) + "\"cut off\r\n\"only\",\"two\"\r\n" +
                         SavedAdsFile::EncodeLine(other));
    const SavedAdsFile::Contents read = SavedAdsFile::Read(path);
    ASSERT_EQ(read.records.size(), 2);
    EXPECT_EQ(read.records[0].Title, row.Title);
    EXPECT_EQ(read.records[0].Description, row.Description);
    EXPECT_EQ(read.records[0].Price, row.Price);
    EXPECT_EQ(read.records[0].Negotiable, QStringLiteral("True"));
    EXPECT_EQ(read.records[1].Title, QStringLiteral("Lamp"));
    EXPECT_EQ(read.problems.size(), 2);
    EXPECT_TRUE(QFile::exists(read.keptCopy));
}

TEST(SavedAdsFile, AFileOfMoreThan32767AdsLoadsTheFirstAndIsKeptAside)
{
    ScopedProgramFolder folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("sa.dat"));
    QByteArray bytes;
    for (int n = 1; n <= 40000; ++n) {
        ResultRow row;
        row.Title = QStringLiteral("Ad %1").arg(n);
        bytes += SavedAdsFile::EncodeLine(row);
    }
    writeBytes(path, bytes);
    const SavedAdsFile::Contents read = SavedAdsFile::Read(path);
    // Of 40000 ads the last 7233 are left out. Titles are numbered from 1, so the last title
    // proves that the kept ones are the first ones.
    ASSERT_EQ(read.records.size(), 32767);
    EXPECT_EQ(read.records.last().Title, QStringLiteral("Ad 32767"));
    // The cut is one problem for the whole file, not one for each ad left out.
    EXPECT_EQ(read.problems,
              QStringList{QStringLiteral("File too large (only its first part read)")});
    // The copy must hold the whole file, because the ads that were not loaded exist nowhere in the
    // records.
    QFile kept(read.keptCopy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
}
