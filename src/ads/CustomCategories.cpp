/*
 * Keeps the custom categories in one table in memory, looks up category paths across that table
 * and the server's, and reads and writes the custom-category file. The leading "*" of a name alone
 * decides which of the two tables is searched. Adopting a path walks it from the top, reuses the
 * levels it finds, appends the others and saves; a successful save refills the pickers through a
 * hook. Functions here that change the table keep a nameless entry at its end, which marks the end
 * for scans elsewhere.
 */
#include "ads/CustomCategories.h"

#include "foundation/DataFileReports.h"
#include "foundation/DataLineCodec.h"
#include "foundation/Literals.h"
#include "foundation/RecordFile.h"
#include "foundation/TextUtils.h"
#include "platform/CodePage.h"
#include "platform/ProgramFolder.h"

#include <limits>
#include <QRandomGenerator>

namespace {

using DataLineCodec::Field;

// Starts with the nameless end entry, so even the empty table has one entry.
QList<CategoryEntry> g_custom{CategoryEntry{}};
CustomCategoryHooks g_hooks;

QString categoriesFile()
{
    return ProgramFolder::file(TextUtils::PlainText(Literals::CustomCategoriesFile));
}

const QList<CategoryEntry>& tableOf(const QString& name)
{
    return IsCustomCategory(name) ? g_custom : referenceTables().ServerCategories;
}

// The first entry of the name's table with that name (and, unless `anyParent`, that parent).
// The whole table is searched: an entry without a name is no end, only the last one is.
const CategoryEntry* findCategory(const QString& name, bool anyParent, int32_t parent)
{
    if (name.isEmpty())
        return nullptr;
    for (const CategoryEntry& entry : tableOf(name)) {
        if (entry.Name == name && (anyParent || entry.ParentID == parent))
            return &entry;
    }
    return nullptr;
}

// Both tables are checked because a custom category can hang under a server one: children find
// their parent by number alone. Nameless entries do not count as users of their identifier.
bool idInUse(int32_t id)
{
    for (const auto* table : {&g_custom, &referenceTables().ServerCategories}) {
        for (const CategoryEntry& entry : *table) {
            if (!entry.Name.isEmpty() && entry.ID == id)
                return true;
        }
    }
    return false;
}

// Turns the end entry into the new category, adds a fresh end entry and returns the new
// identifier, which the caller uses as the parent of the next level.
int32_t appendCategory(const QString& name, int32_t parent)
{
    int32_t id = NewCategoryID();
    while (idInUse(id))
        id = NewCategoryID();
    // Callers can change the table through the reference they get, so the end entry is checked
    // first. Without one, the assignment below would overwrite a real category.
    if (g_custom.isEmpty() || !g_custom.last().Name.isEmpty())
        g_custom.append(CategoryEntry{});
    g_custom.last() = CategoryEntry{id, name, parent};
    g_custom.append(CategoryEntry{});
    return id;
}

} // namespace

QList<CategoryEntry>& CustomCategories()
{
    return g_custom;
}

CustomCategoryHooks& customCategoryHooks()
{
    return g_hooks;
}

void ResetCustomCategories()
{
    g_custom = {CategoryEntry{}};
    g_hooks = CustomCategoryHooks();
}

bool IsCustomCategory(const QString& name)
{
    return name.startsWith(QLatin1Char('*'));
}

// Each level is searched under the identifier found for the level above, so the same subcategory
// name may exist under several parents. An empty name is never found, which makes a path with a
// gap unknown.
bool CategoryPathExists(int levels, const QString& name1, const QString& name2,
                        const QString& name3)
{
    const CategoryEntry* level1 = findCategory(name1, true, 0);
    if (!level1)
        return false;
    if (levels <= 1)
        return true;
    const CategoryEntry* level2 = findCategory(name2, false, level1->ID);
    if (!level2)
        return false;
    if (levels == 2)
        return true;
    return findCategory(name3, false, level2->ID) != nullptr;
}

int32_t NewCategoryID()
{
    // The draw gives 0 to 2,000,000,000 and the 1 moves it to 1 to 2,000,000,001, which still fits
    // 32 bits. 0 must not come out, since as a parent it means top level.
    return static_cast<int32_t>(QRandomGenerator::global()->bounded(2000000001)) + 1;
}

void AddCustomCategoryPath(int levels, const QString& name1, const QString& name2,
                           const QString& name3)
{
    const QString names[3] = {name1, name2, name3};
    int32_t parent = 0;
    for (int level = 0; level < qBound(1, levels, 3); ++level) {
        // No category is stored without a name: a path ends at its first empty level.
        if (names[level].isEmpty())
            break;
        // Level 1 matches by name under any parent, deeper levels only under the one just found or
        // added. For "Cars" and "*Vintage", with "Cars" known to the server, only "*Vintage" is
        // appended, with the server's identifier as its parent.
        const CategoryEntry* found = findCategory(names[level], level == 0, parent);
        parent = found ? found->ID : appendCategory(names[level], parent);
    }
    SaveCustomCategories();
}

QByteArray CustomCategoryLine(const CategoryEntry& entry)
{
    return DataLineCodec::encodeLine({Field::fromInteger(entry.ID),
                                      Field::fromText(CodePage::fromUnicode(entry.Name)),
                                      Field::fromInteger(entry.ParentID)});
}

namespace {

// An identifier as the file holds it: a whole number written plainly, within 32 bits.
std::optional<int32_t> identifierItem(const Field& field)
{
    if (field.kind != Field::Kind::Number)
        return std::nullopt;
    const auto value = field.toInteger();
    // Comparing with the number as read refuses fractions such as 12.5, and the limits are tested
    // before the cast so that a large value cannot wrap into another category's identifier.
    if (!value || double(*value) != field.number || *value < std::numeric_limits<int32_t>::min() ||
        *value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*value);
}

} // namespace

std::optional<CategoryEntry> CustomCategoryFromItems(const QList<Field>& items)
{
    // The count is tested before any item is indexed.
    if (items.size() != 3 || items[1].kind != Field::Kind::Text)
        return std::nullopt;
    const auto id = identifierItem(items[0]);
    const QString name = CodePage::toUnicode(items[1].toText());
    const auto parent = identifierItem(items[2]);
    if (!id || !parent || name.isEmpty())
        return std::nullopt;
    return CategoryEntry{*id, name, *parent};
}

// The nameless end entry is not written; loading supplies it again. A failed write returns false
// without undoing the change to the table in memory.
bool SaveCustomCategories()
{
    QList<QByteArray> lines;
    for (const CategoryEntry& entry : g_custom) {
        if (!entry.Name.isEmpty())
            lines << CustomCategoryLine(entry);
    }
    if (!DataFileReports::SaveLines(categoriesFile(), lines, SaveCustomCategories))
        return false;
    if (g_hooks.RefillCategoryPickers)
        g_hooks.RefillCategoryPickers();
    return true;
}

void LoadCustomCategories()
{
    // Emptied before reading, so loading again replaces the entries instead of doubling them.
    g_custom = {CategoryEntry{}};
    const RecordFileContents<CategoryEntry> contents = ReadRecordFile<CategoryEntry>(
        categoriesFile(), QStringLiteral("a custom category (identifier, name, parent)"),
        CustomCategoryFromItems, DataLineCodec::kCategoryFileLimits);
    for (const CategoryEntry& entry : contents.records)
        g_custom.insert(g_custom.size() - 1, entry);
    DataFileReports::ReportDamage(RecordFileReport(
        contents.problems, QStringLiteral("loading custom categories"), contents.keptCopy));
}

std::array<bool, 3> MissingCustomLevels(const QString& cat1, const QString& cat2,
                                        const QString& cat3)
{
    const QString names[3] = {cat1, cat2, cat3};
    std::array<bool, 3> missing{};
    for (int level = 1; level <= 3; ++level) {
        // Each level is tested with the whole path above it. For "Cars" (known), "*Vintage"
        // (unknown) and "*Parts", levels 2 and 3 are both missing, because "*Parts" cannot be
        // found under a parent that is not there.
        missing[level - 1] =
            IsCustomCategory(names[level - 1]) && !CategoryPathExists(level, cat1, cat2, cat3);
    }
    return missing;
}

std::array<QString, 3> CategoryPopupCaptions(const QString& cat1, const QString& cat2,
                                             const QString& cat3)
{
    const QString names[3] = {cat1, cat2, cat3};
    const std::array<bool, 3> missing = MissingCustomLevels(cat1, cat2, cat3);
    std::array<QString, 3> captions;
    for (int level = 0; level < 3; ++level) {
        if (missing[level]) {
            captions[level] = (level == 0 ? QStringLiteral("Add Category: ")
                                          : QStringLiteral("Add Subcategory: ")) +
                              names[level];
        }
    }
    return captions;
}

void AdoptRowCategory(int level, const QString& cat1, const QString& cat2, const QString& cat3)
{
    // Names below the chosen level are blanked, so choosing level 2 never adopts the row's third
    // category.
    AddCustomCategoryPath(level, cat1, level >= 2 ? cat2 : QString(),
                          level >= 3 ? cat3 : QString());
    // Runs whether or not the save succeeded, since the table in memory has already changed.
    if (g_hooks.RefreshCategoryColumns)
        g_hooks.RefreshCategoryColumns();
}
