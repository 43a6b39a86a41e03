#pragma once

// The user's custom categories: names beginning with "*" that extend the marketplace's
// category tree at any level, kept in the table `CustomCategories` (ending with an entry of
// empty name, like the reference tables) and in the custom-category file of the program
// folder, one "ID,"Name",ParentID" line each. A post carries a listing's custom category
// names in its description, so other users' results can show custom categories this user
// lacks; the grids mark those cells and offer to adopt them.

#include "foundation/DataLineCodec.h"
#include "server/ReferenceData.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QString>

// The table, ending with its empty-name entry.
QList<CategoryEntry>& CustomCategories();

// The name begins with "*".
bool IsCustomCategory(const QString& name);

// Whether the path of that many levels (1 to 3) is known: level 1 by name anywhere in its
// table (custom names in the custom table, others among the server's), each deeper level by
// name under the level above. Names compare with their case.
bool CategoryPathExists(int levels, const QString& name1, const QString& name2 = QString(),
                        const QString& name3 = QString());

// A random identifier from 1 to 2,000,000,001 drawn from the program's one generator.
int32_t NewCategoryID();

// Appends the levels of the path that are missing, each under the level above, with new
// identifiers that no category (server or custom) uses yet; then saves.
void AddCustomCategoryPath(int levels, const QString& name1, const QString& name2 = QString(),
                           const QString& name3 = QString());

// Writes the file (replacing it only once written whole) and then has the category pickers
// refilled. False when the file could not be written (the pickers are then left alone).
bool SaveCustomCategories();

// Reads the file into the table. A missing file gives the empty table; a line that does not
// read is left out (and the file copied beside it), the others are read.
void LoadCustomCategories();

// One line of the file, with CR LF.
QByteArray CustomCategoryLine(const CategoryEntry& entry);
// One entry from a line's items; nullopt when they do not fit (or the name is empty).
std::optional<CategoryEntry> CustomCategoryFromItems(const QList<DataLineCodec::Field>& items);

// For a row's three category texts: which levels hold a custom category whose path is not
// known here (the cells to mark).
std::array<bool, 3> MissingCustomLevels(const QString& cat1, const QString& cat2,
                                        const QString& cat3);

// The captions of a grid pop-up's three "Add Category" items for a row: "Add Category: " and
// the name for level 1, "Add Subcategory: " and the name for levels 2 and 3; an empty caption
// for a level whose item stays hidden.
std::array<QString, 3> CategoryPopupCaptions(const QString& cat1, const QString& cat2,
                                             const QString& cat3);

// The command of a pop-up's item `level` (1 to 3): adopts the row's path down to that level,
// saves, and has every listing grid re-marked.
void AdoptRowCategory(int level, const QString& cat1, const QString& cat2, const QString& cat3);

// What the windows install: refilling the three-level category pickers after a save, and
// re-marking the category cells of every listing grid after an adoption.
struct CustomCategoryHooks
{
    std::function<void()> RefillCategoryPickers;
    std::function<void()> RefreshCategoryColumns;
};
CustomCategoryHooks& customCategoryHooks();

// Back to the empty table and no hooks (tests).
void ResetCustomCategories();
