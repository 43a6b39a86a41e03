/*
 * Checks the readers that turn the bytes of the three reference files into records, and the text
 * form of the reference date. Each reader returns two lists, the records it could read and the
 * numbers of the lines it could not, so a damaged line costs only itself. The shared tables are a
 * separate step with a reset of their own.
 */
#include "server/ReferenceData.h"

#include <gtest/gtest.h>
#include <QLocale>

TEST(ReferenceData, CategoriesInFileOrder)
{
    // A comma inside quotes belongs to the name, and a doubled quote stands for one. The byte 0xE9
    // is é in Latin-1 but is not valid UTF-8 here, so the match with the UTF-8 literal below shows
    // which encoding is read.
    const auto read = ReadCategoryRecords("1,\"Vehicles\",0\r\n2,\"Cars, vans\",1\r\n"
                                          "3,\"The \"\"best\"\" caf\xe9\",1\r\n");
    EXPECT_TRUE(read.badLines.isEmpty());
    ASSERT_EQ(read.records.size(), 3);
    EXPECT_EQ(read.records[1].ID, 2);
    EXPECT_EQ(read.records[1].Name, "Cars, vans");
    EXPECT_EQ(read.records[1].ParentID, 1);
    EXPECT_EQ(read.records[2].Name, QString::fromUtf8("The \"best\" café"));
}

TEST(ReferenceData, RegionsAndCountries)
{
    const auto regions = ReadRegionRecords("\"Ontario\",2,\"ON\"\r\n\"Texas\",1,\"TX\"\r\n");
    ASSERT_TRUE(regions.badLines.isEmpty());
    ASSERT_EQ(regions.records.size(), 2);
    EXPECT_EQ(regions.records[0].Name, "Ontario");
    EXPECT_EQ(regions.records[0].CountryNo, 2);
    EXPECT_EQ(regions.records[0].Code, "ON");
    const auto countries = ReadCountryRecords("\"United States\",1\r\n\"Canada\",2\r\n");
    ASSERT_TRUE(countries.badLines.isEmpty());
    ASSERT_EQ(countries.records.size(), 2);
    EXPECT_EQ(countries.records[1].Name, "Canada");
    EXPECT_EQ(countries.records[1].CountryNo, 2);
}

TEST(ReferenceData, BadLineIsSkippedTheRestReads)
{
    const QByteArray good = "1,\"A\",0\r\n2,\"B\",1\r\n";
    const QByteArray bad[] = {
        "x3,\"C\",1\r\n",          // a letter in the ID
        "3,\"C\"\r\n",             // an item missing
        "3,\"C\",1,9\r\n",         // an item too many
        "3,\"C\",99999999999\r\n", // does not fit 32 bits
        "3,\"C,1\r\n",             // an unclosed quote
    };
    for (const QByteArray& line : bad) {
        const auto read = ReadCategoryRecords(good + line + "4,\"D\",0\r\n");
        EXPECT_EQ(read.badLines, QList<int>{3}) << line.constData();
        ASSERT_EQ(read.records.size(), 3) << line.constData();
        EXPECT_EQ(read.records[2].Name, "D") << line.constData();
    }
    // 40000 is above 32767, the largest signed 16-bit number.
    const auto big = ReadCountryRecords("\"Big\",40000\r\n\"Small\",4\r\n"); // not 16 bits
    EXPECT_EQ(big.badLines, QList<int>{1});
    ASSERT_EQ(big.records.size(), 1);
    EXPECT_EQ(big.records[0].Name, "Small");
}

TEST(ReferenceData, EmptyFileGivesNoRecords)
{
    const auto read = ReadRegionRecords("");
    EXPECT_TRUE(read.badLines.isEmpty());
    EXPECT_TRUE(read.records.isEmpty());
    resetReferenceTables();
    // A reset table is not empty: it holds one entry with a blank name.
    EXPECT_EQ(referenceTables().Regions.size(), 1);
    EXPECT_TRUE(referenceTables().Regions[0].Name.isEmpty());
}

TEST(ReferenceDate, EnglishMonthsWhateverTheLocale)
{
    const QLocale previous;
    // In German the December abbreviation starts with "Dez", so a format that followed the default
    // locale would fail here. The default is process-wide and has to be put back for later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ReferenceDateText(QDate(2024, 3, 5)), "05-MAR-2024");
    EXPECT_EQ(ReferenceDateText(QDate(2023, 12, 31)), "31-DEC-2023");
    QLocale::setDefault(previous);
}
