#pragma once

// The reference tables: the category tree, the states or provinces and the countries, read
// from the reference files at every start. Each table holds one element per record in file
// order and one empty element at the end; readers stop at the first empty `Name`.

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

struct CategoryEntry
{
    int32_t ID = 0;
    QString Name;
    int32_t ParentID = 0; // 0 for a top-level category
};

struct RegionEntry
{
    QString Name;
    int16_t CountryNo = 0;
    QString Code; // the short form a listing carries as its state
};

struct CountryEntry
{
    QString Name;
    int16_t CountryNo = 0;
};

struct ReferenceTables
{
    QList<CategoryEntry> ServerCategories{CategoryEntry{}};
    QList<RegionEntry> Regions{RegionEntry{}};
    QList<CountryEntry> Countries{CountryEntry{}};
};

ReferenceTables& referenceTables();
void resetReferenceTables();

// The records of a reference file's bytes, in file order. A line that does not give its
// items (a line that does not parse, a missing or extra item, a number that is none or does
// not fit its field) is skipped, and the lines after it are still read.
template <typename Entry>
struct ReferenceRecords
{
    QList<Entry> records;
    QList<int> badLines; // the numbers (from 1) of the lines skipped
};

ReferenceRecords<CategoryEntry> ReadCategoryRecords(const QByteArray& bytes);
ReferenceRecords<RegionEntry> ReadRegionRecords(const QByteArray& bytes);
ReferenceRecords<CountryEntry> ReadCountryRecords(const QByteArray& bytes);

// The download date as it is stored: "DD-MMM-YYYY", English upper-case month whatever the
// locale.
QString ReferenceDateText(const QDate& date);
