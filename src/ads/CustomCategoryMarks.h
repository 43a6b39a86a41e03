#pragma once

// The grid side of the custom categories: the listing grids show a custom category this
// user does not have in italics, and their pop-up menus offer to adopt it.

class FlexGrid;
class MainForm;
class QAction;

// Marks the row's category cells (levels 1 to 3 from `firstColumn`) that hold a custom
// category whose path is not known here; with `clear` the other two lose their mark. Row -1
// is the grid's last row. Marking makes the cell the grid's current cell.
void MarkCustomCategories(FlexGrid* grid, int row, bool clear, int firstColumn);

// MarkCustomCategories with clear for every data row.
void MarkAllCustomCategories(FlexGrid* grid, int firstColumn);

// Hides the separator and the three "Add Category" items of a grid's pop-up menu, then shows
// the separator and the item of each level of the row that holds an unknown custom category,
// captioned with its name.
void PrepareCategoryPopup(FlexGrid* grid, int row, QAction* separator, QAction* item1,
                          QAction* item2, QAction* item3, int firstColumn);

// The command of item `level` (1 to 3) of a grid's pop-up: adopts the current row's path down
// to that level, saves, and has every listing grid re-marked.
void AdoptCategoryOfCurrentRow(FlexGrid* grid, int level, int firstColumn);

// Re-marks the category cells of the search results, downloaded ads, saved ads and saved
// searches (each keeping its selected row), then of the two Sell grids.
void RefreshCategoryColumns(MainForm& form);
void RefreshSellCategoryColumns(MainForm& form);

// Fills the main window's first-level category pickers again after the custom categories
// changed: the Sell editor's without a first entry, the Search tab's with "ALL"; their
// lower levels are emptied.
void RefillCategoryPickers(MainForm& form);

// The main window, wherever it was created (nullptr before).
MainForm* FindMainForm();

// Installs the two hooks of the custom categories so they act on the main window.
void InstallCustomCategoryHooks();
