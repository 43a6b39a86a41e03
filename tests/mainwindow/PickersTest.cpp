/*
 * Checks how the country, state and category pickers are filled from small tables, and how wide a
 * picker must be for its entries. Each fill takes the picker above as its filter and empties the
 * one below, so the tests fill from the top down and choose an entry between steps. Stale items
 * put in beforehand show that the emptying happens.
 */
#include "mainwindow/Pickers.h"

#include <gtest/gtest.h>
#include <QComboBox>

namespace {

// Writes each entry as "text=data", so that the stored number is checked along with the caption.
QStringList entries(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts.append(combo.itemText(i) + QLatin1Char('=') + combo.itemData(i).toString());
    return texts;
}

const QList<CountryEntry> kCountries{
    {QStringLiteral("Canada"), 2}, {QStringLiteral("United States"), 1}, {}};
const QList<RegionEntry> kRegions{{QStringLiteral("Ontario"), 2, QStringLiteral("ON")},
                                  {QStringLiteral("Ohio"), 1, QStringLiteral("OH")},
                                  {QStringLiteral("Texas"), 1, QStringLiteral("TX")},
                                  {}};
// A category's last field is its parent's number, 0 for the top level. The custom table may hang
// entries under a server category: Campers belongs to 10, Cars.
const QList<CategoryEntry> kServer{{10, QStringLiteral("Cars"), 0},
                                   {11, QStringLiteral("Vans"), 10},
                                   {12, QStringLiteral("Homes"), 0},
                                   {13, QStringLiteral("Trucks"), 10},
                                   {}};
const QList<CategoryEntry> kCustom{
    {500, QStringLiteral("*Boats"), 0}, {501, QStringLiteral("*Campers"), 10}, {}};

} // namespace

TEST(Pickers, CountriesThenStatesOfTheChosenCountry)
{
    QComboBox country;
    QComboBox state;
    state.addItem(QStringLiteral("stale"));
    Pickers::FillCountryCombo(country, state, QStringLiteral("ALL"), kCountries);
    EXPECT_EQ(entries(country), (QStringList{"Canada=2", "United States=1", "ALL=-1"}));
    EXPECT_EQ(state.count(), 0);

    Pickers::FillStateCombo(state, country, QStringLiteral("ALL"), kRegions); // nothing chosen
    EXPECT_EQ(state.count(), 0);
    country.setCurrentIndex(1);
    Pickers::FillStateCombo(state, country, QStringLiteral("ALL"), kRegions);
    // A state's data is its position in the region table, not its country's number: Texas is at
    // index 2 although its country is 1.
    EXPECT_EQ(entries(state), (QStringList{"Ohio=1", "Texas=2", "ALL=-1"}));
    // QComboBox selects the first item added to an empty box, so the fill has to clear that
    // choice.
    EXPECT_EQ(state.currentIndex(), -1);
    // The catch-all's -1 matches no region's country, so only the catch-all is offered.
    country.setCurrentIndex(2);
    Pickers::FillStateCombo(state, country, QStringLiteral("ALL"), kRegions);
    EXPECT_EQ(entries(state), (QStringList{"ALL=-1"}));
}

TEST(Pickers, CategoryLevelsWithAndWithoutTheCatchAll)
{
    QComboBox level1, level2, level3;
    level3.addItem(QStringLiteral("stale"));
    Pickers::FillCategoryCombo(level1, level2, level3, true, QStringLiteral("ALL"), kServer,
                               kCustom);
    EXPECT_EQ(entries(level1), (QStringList{"ALL=-1", "Cars=10", "Homes=12", "*Boats=500"}));
    EXPECT_EQ(level3.count(), 0);
    Pickers::FillCategoryCombo(level1, level2, level3, false, QStringLiteral(" "), kServer,
                               kCustom);
    // Cars coming first also shows that a second fill replaces the old entries instead of adding
    // to them.
    EXPECT_EQ(entries(level1).first(), QStringLiteral("Cars=10"));

    level1.setCurrentIndex(0); // Cars
    level3.addItem(QStringLiteral("stale"));
    Pickers::FillSubCategoryCombo(level2, level1, level3, QStringLiteral(" "), kServer, kCustom);
    EXPECT_EQ(entries(level2), (QStringList{" =-1", "Vans=11", "Trucks=13", "*Campers=501"}));
    EXPECT_EQ(level3.count(), 0);
    level2.setCurrentIndex(0); // the catch-all has no children
    // The same picker is both the one to fill and the one to empty, so the emptying must come
    // first or the new entry would be lost.
    Pickers::FillSubCategoryCombo(level3, level2, level3, QStringLiteral(" "), kServer, kCustom);
    EXPECT_EQ(entries(level3), (QStringList{" =-1"}));
}

// The limit covers indexes 0 to 512, so c512 is the last entry taken. The catch-all is off and
// does not add to the count.
TEST(Pickers, ACategoryTableIsReadUpTo513EntriesAndStopsWithoutItsEnd)
{
    QList<CategoryEntry> many;
    for (int i = 0; i < 600; ++i)
        many.append({i + 1, QStringLiteral("c%1").arg(i), 0}); // no terminating entry
    QComboBox level1, level2, level3;
    Pickers::FillCategoryCombo(level1, level2, level3, false, QString(), many, {});
    EXPECT_EQ(level1.count(), 513);
    EXPECT_EQ(level1.itemText(512), QStringLiteral("c512"));
}

TEST(Pickers, FitComboWidthWidensToNinetyTwipsACharacterAndNeverNarrows)
{
    QComboBox combo;
    combo.addItem(QString(25, QLatin1Char('x')));
    // The longest entry decides: 25 characters at 90 twips give 2250, and 15 give 1350.
    EXPECT_EQ(Pickers::WidthForEntries(combo), 2250);
    combo.clear();
    combo.addItem(QString(15, QLatin1Char('x')));
    EXPECT_EQ(Pickers::WidthForEntries(combo), 1350);
    // 1750 lies between the two needs, so the fit leaves the width alone for 1350 and widens it
    // for 2250.
    Pickers::ResetComboWidth(combo, 1750);
    const int before = combo.width();
    Pickers::FitComboWidth(combo);
    EXPECT_EQ(combo.width(), before);
    combo.addItem(QString(25, QLatin1Char('x')));
    Pickers::FitComboWidth(combo);
    EXPECT_GT(combo.width(), before);
}
