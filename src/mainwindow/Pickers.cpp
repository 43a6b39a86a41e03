/*
 * Fills combo boxes from the reference tables and reads the chosen entry back, with a number
 * stored beside each name as its item data. That number links the lists: the one chosen in a
 * country or parent category list selects the entries of the list below it. Each fill that runs
 * leaves nothing chosen, and filling a higher list empties the lists below, so an old choice
 * cannot outlive its parent. The overloads without tables pass the program's own tables to the
 * full versions. The width functions work in twips and convert to pixels only when resizing.
 */
#include "mainwindow/Pickers.h"

#include "foundation/WindowHelpers.h"
#include "mainwindow/OwnAdsServices.h"

#include <QComboBox>

namespace {

constexpr int kTwipsPerCharacter = 90;

// Appends the entries whose parent is `parentId`, looking at the first kMaxCategoryEntries of
// the table; an entry without a name is skipped, not taken for the table's end.
void appendCategories(QComboBox& picker, const QList<CategoryEntry>& table, int parentId)
{
    // The limit counts entries looked at, not entries added: of a table of 600, indexes 0 to 512
    // are read, and nameless ones among them use up their place.
    const int end = std::min<int>(table.size(), Pickers::kMaxCategoryEntries);
    for (int i = 0; i < end; ++i) {
        const CategoryEntry& entry = table.at(i);
        if (!entry.Name.isEmpty() && entry.ParentID == parentId)
            picker.addItem(entry.Name, entry.ID);
    }
}

} // namespace

namespace Pickers {

std::optional<int> ChosenItemData(const QComboBox& picker)
{
    // Without this test an empty choice would read as 0, since an invalid QVariant converts to 0,
    // and 0 is valid item data: it is the position of the first region.
    if (picker.currentIndex() < 0)
        return std::nullopt;
    return picker.currentData().toInt();
}

void FillCountryCombo(QComboBox& country, QComboBox& state, const QString& catchAll,
                      const QList<CountryEntry>& countries)
{
    country.clear();
    for (const CountryEntry& entry : countries) {
        // Here a nameless entry ends the table, unlike in appendCategories, so nothing behind it
        // is listed.
        if (entry.Name.isEmpty())
            break;
        country.addItem(entry.Name, int(entry.CountryNo));
    }
    country.addItem(catchAll, -1);
    // Qt makes the first entry added to an empty combo current; this undoes that, so that the user
    // has to choose.
    country.setCurrentIndex(-1);
    state.clear();
}

void FillStateCombo(QComboBox& state, const QComboBox& country, const QString& catchAll,
                    const QList<RegionEntry>& regions)
{
    // With no country chosen the state list stays as it is; it is not emptied.
    if (country.currentText().isEmpty())
        return;
    state.clear();
    const std::optional<int> countryNo = ChosenItemData(country);
    // The item data is the position in the whole table, not in the list shown. With regions of
    // countries 1, 2, 1 and country 1 chosen, the two entries carry 0 and 2.
    for (int i = 0; i < regions.size(); ++i) {
        const RegionEntry& entry = regions.at(i);
        if (entry.Name.isEmpty())
            break;
        if (countryNo && entry.CountryNo == *countryNo)
            state.addItem(entry.Name, i);
    }
    state.addItem(catchAll, -1);
    state.setCurrentIndex(-1);
}

void FillCategoryCombo(QComboBox& level1, QComboBox& level2, QComboBox& level3, bool withCatchAll,
                       const QString& catchAll, const QList<CategoryEntry>& serverCategories,
                       const QList<CategoryEntry>& customCategories)
{
    level1.clear();
    if (withCatchAll)
        level1.addItem(catchAll, -1);
    // Parent 0 marks a top-level category. Server categories come before the custom ones.
    appendCategories(level1, serverCategories, 0);
    appendCategories(level1, customCategories, 0);
    level1.setCurrentIndex(-1);
    level2.clear();
    level3.clear();
}

void FillSubCategoryCombo(QComboBox& child, const QComboBox& parent, QComboBox& lower,
                          const QString& catchAll, const QList<CategoryEntry>& serverCategories,
                          const QList<CategoryEntry>& customCategories)
{
    // An empty parent leaves both lower lists untouched; any other choice refills `child` and
    // empties `lower`.
    if (parent.currentText().isEmpty())
        return;
    const std::optional<int> parentId = ChosenItemData(parent);
    child.clear();
    lower.clear();
    child.addItem(catchAll, -1);
    // The catch-all (-1) is no category's parent, so it leaves the catch-all alone.
    if (parentId && *parentId != -1) {
        appendCategories(child, serverCategories, *parentId);
        appendCategories(child, customCategories, *parentId);
    }
    child.setCurrentIndex(-1);
}

void FillCountryCombo(QComboBox& country, QComboBox& state, const QString& catchAll)
{
    FillCountryCombo(country, state, catchAll, referenceTables().Countries);
}

void FillStateCombo(QComboBox& state, const QComboBox& country, const QString& catchAll)
{
    FillStateCombo(state, country, catchAll, referenceTables().Regions);
}

namespace {
// When no function is installed, one default entry stands in for the custom categories.
QList<CategoryEntry> customCategories()
{
    const auto& read = ownAdsServices().CustomCategories;
    return read ? read() : QList<CategoryEntry>{CategoryEntry{}};
}
} // namespace

void FillCategoryCombo(QComboBox& level1, QComboBox& level2, QComboBox& level3, bool withCatchAll,
                       const QString& catchAll)
{
    FillCategoryCombo(level1, level2, level3, withCatchAll, catchAll,
                      referenceTables().ServerCategories, customCategories());
}

void FillSubCategoryCombo(QComboBox& child, const QComboBox& parent, QComboBox& lower,
                          const QString& catchAll)
{
    FillSubCategoryCombo(child, parent, lower, catchAll, referenceTables().ServerCategories,
                         customCategories());
}

int WidthForEntries(const QComboBox& picker)
{
    qsizetype longest = 0;
    for (int i = 0; i < picker.count(); ++i)
        longest = std::max(longest, picker.itemText(i).size());
    // An estimate by character count, not by font: a longest entry of 20 characters gives 20 * 90
    // = 1800 twips, and an empty picker gives 0.
    return int(longest) * kTwipsPerCharacter;
}

void FitComboWidth(QComboBox& picker)
{
    const int wanted = WidthForEntries(picker);
    // The comparison is made in twips, so the pixel width is scaled up first.
    if (wanted > picker.width() * TwipsPerPixelX())
        picker.resize(TwipsToPixelsX(wanted), picker.height());
}

void ResetComboWidth(QComboBox& picker, int twips)
{
    // Sets the width whatever it was, so it can also narrow what FitComboWidth widened.
    picker.resize(TwipsToPixelsX(twips), picker.height());
}

} // namespace Pickers
