#pragma once

// The country, state and category pickers: drop-down lists filled from the reference tables
// and the user's custom categories, each entry carrying its item data (the country number,
// the region's position in Regions, the category's ID; -1 for the catch-all entry), and
// widened to their longest entry when their list opens.

#include "server/ReferenceData.h"

#include <QList>
#include <QString>

class QComboBox;

namespace Pickers {

// Tables read up to their terminating entry, and at most this many entries of a category
// table.
inline constexpr int kMaxCategoryEntries = 513;

// The item data of the chosen entry; none when nothing is chosen.
std::optional<int> ChosenItemData(const QComboBox& picker);

void FillCountryCombo(QComboBox& country, QComboBox& state, const QString& catchAll,
                      const QList<CountryEntry>& countries);
void FillStateCombo(QComboBox& state, const QComboBox& country, const QString& catchAll,
                    const QList<RegionEntry>& regions);
void FillCategoryCombo(QComboBox& level1, QComboBox& level2, QComboBox& level3, bool withCatchAll,
                       const QString& catchAll, const QList<CategoryEntry>& serverCategories,
                       const QList<CategoryEntry>& customCategories);
void FillSubCategoryCombo(QComboBox& child, const QComboBox& parent, QComboBox& lower,
                          const QString& catchAll, const QList<CategoryEntry>& serverCategories,
                          const QList<CategoryEntry>& customCategories);

// The same over the program's reference tables and custom categories.
void FillCountryCombo(QComboBox& country, QComboBox& state, const QString& catchAll);
void FillStateCombo(QComboBox& state, const QComboBox& country, const QString& catchAll);
void FillCategoryCombo(QComboBox& level1, QComboBox& level2, QComboBox& level3, bool withCatchAll,
                       const QString& catchAll);
void FillSubCategoryCombo(QComboBox& child, const QComboBox& parent, QComboBox& lower,
                          const QString& catchAll);

// The width in twips that the longest entry asks for: 90 twips a character.
int WidthForEntries(const QComboBox& picker);
// Widens the picker to its longest entry; never narrows it.
void FitComboWidth(QComboBox& picker);
// Sets a picker back to its layout width in twips (when an entry is chosen or it loses
// the focus).
void ResetComboWidth(QComboBox& picker, int twips);

} // namespace Pickers
