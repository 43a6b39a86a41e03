#pragma once

// What the main window and the shell need of the own-ads side (the own listings store, the
// ad pages and viewing pages, custom categories, the ad wizard and the category editor).
// The own-ads side installs its functions at start; until then the defaults below do the
// least the windows rely on, so the windows run and are tested without it. Data the own-ads
// side keeps are read through functions: nothing here holds a copy.
//
// Grids are the main window's grid adapters (FlexGrid).

#include "server/OwnListing.h"
#include "server/ReferenceData.h"

#include <cstdint>
#include <functional>
#include <QList>
#include <QString>

class QAction;
class FlexGrid;

// What a viewing page shows in its content frame.
enum class FramePageKind : int
{
    Downloaded = 0, // "download/" seller "/" title "/index.html"
    OwnAd = 1,      // "user/my_ads/" title "/index.html"
    SavedAd = 2,    // "saved/" seller "/" title "/index.html"
    WebAddress = 3, // the given address
};

struct OwnAdsServices
{
    // --- Own listings ---
    // The user's own listings in their stored order (the spare last element left out).
    std::function<QList<OwnListing>()> OwnListings;
    // The number of own listings marked active.
    std::function<int16_t()> ActiveAdCount;
    // Reads the own-listings file, keeping listings whose ad folder exists and adding
    // folders without a line as inactive listings.
    std::function<void()> LoadOwnListings;
    // Copies the own-listings file to its backup; a failure is ignored.
    std::function<void()> BackupListings;
    // Refills the Sell tab's active and inactive grids, sets the active count and shows it.
    std::function<void(FlexGrid* activeGrid, FlexGrid* inactiveGrid)> FillSellGrids;
    // Writes every own listing to the own-listings file.
    std::function<void()> SaveListings;
    // The Sell grids' own comparison of two data rows by a price or date column
    // (negative, 0, positive).
    std::function<int(FlexGrid* grid, int row1, int row2, int column)> CompareSellRows;

    // --- Viewing pages ---
    // Writes a new two-frame viewing page in the program folder and makes it the current
    // page; opens nothing.
    std::function<void(const QString& text, const QString& seller, FramePageKind kind)>
        WriteFramePage;
    // The path of the viewing page written last (empty before the first).
    std::function<QString()> CurrentPageFile;
    // Writes the viewing pages' toolbar page at `path` in the given "#rrggbb" colours: the
    // button face, the face lightened, the light and dark border and the text colour.
    std::function<void(const QString& path, const QString& background, const QString& lightened,
                       const QString& borderLight, const QString& borderDark, const QString& text)>
        WriteToolbarHtml;

    // --- Custom categories ---
    // The user's own categories in their kept order, ended by an entry with an empty name.
    std::function<QList<CategoryEntry>()> CustomCategories;
    // Reads the custom-category file; errors end the reading silently.
    std::function<void()> LoadCustomCategories;
    // Writes the custom-category file and fills the category pickers again.
    std::function<void()> SaveCustomCategories;
    // Marks the row's unknown custom categories (row -1 is the last row) from `firstColumn`.
    std::function<void(FlexGrid* grid, int row, bool clear, int firstColumn)> MarkCustomCategories;
    // Shows the separator and the "Add Category" items of a grid's pop-up menu for the
    // row's unknown custom categories; hides them otherwise.
    std::function<void(FlexGrid* grid, int row, QAction* separator, QAction* item1, QAction* item2,
                       QAction* item3, int firstColumn)>
        PrepareCategoryPopup;
    // The command of "Add Category" item `level` (1 to 3) of a grid's pop-up: adopts the
    // current row's category path down to that level.
    std::function<void(FlexGrid* grid, int level, int firstColumn)> AdoptCategoryOfCurrentRow;

    // --- The ad placed last in this run (empty before) ---
    std::function<QString()> LastAdTitle;
    std::function<QString()> LastAdShortDescription;

    // --- Windows of the own-ads side ---
    // Tools>"New Ad": the ad wizard, without blocking, owned by the frame window.
    std::function<void()> NewAd;
    // Tools>"Delete Ad": deletes the one selected inactive ad as the Sell tab does.
    std::function<void()> DeleteAd;
    // Tools>"Custom Categories": the category editor, without blocking, focused.
    std::function<void()> ShowCustomCategoryEditor;
};

OwnAdsServices& ownAdsServices();

// Back to the defaults (tests).
void resetOwnAdsServices();
