/*
 * Keeps the grids and pickers of the main window in step with the user's custom categories. Each
 * grid function takes the column of the first category level and reads three adjacent cells as one
 * path, then asks the custom category code which levels are missing or what to caption them.
 * Marking works through the grid's current cell, so the refresh of the listing grids saves and
 * restores the current row around it. The hooks installed at the end are how a change to the
 * custom categories reaches the main window.
 */
#include "ads/CustomCategoryMarks.h"

#include "ads/CustomCategories.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridConventions.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/Pickers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>

namespace {

struct RowCategories
{
    QString names[3];
};

// With `firstColumn` 4 the names come from columns 4, 5 and 6 of the row.
RowCategories rowCategories(const FlexGrid* grid, int row, int firstColumn)
{
    RowCategories categories;
    for (int level = 0; level < 3; ++level)
        categories.names[level] = grid->TextMatrix(row, firstColumn + level);
    return categories;
}

} // namespace

void MarkCustomCategories(FlexGrid* grid, int row, bool clear, int firstColumn)
{
    if (!grid)
        return;
    // In a grid holding just its header row, -1 becomes row 0, which the next check turns away.
    if (row == -1)
        row = grid->Rows() - 1;
    if (row < 1 || row >= grid->Rows())
        return;
    const RowCategories c = rowCategories(grid, row, firstColumn);
    const std::array<bool, 3> missing = MissingCustomLevels(c.names[0], c.names[1], c.names[2]);
    // Without `clear`, only missing levels are touched; with it, all three cells are written, so a
    // level that has become known loses its italics.
    for (int level = 0; level < 3; ++level) {
        if (!missing[level] && !clear)
            continue;
        grid->setRow(row);
        grid->setCol(firstColumn + level);
        grid->setCellFontItalic(missing[level]);
    }
}

// Leaves the current cell on the last data row, so a caller that cares about the selection must
// save it first.
void MarkAllCustomCategories(FlexGrid* grid, int firstColumn)
{
    if (!grid)
        return;
    for (int row = 1; row < grid->Rows(); ++row)
        MarkCustomCategories(grid, row, true, firstColumn);
}

void PrepareCategoryPopup(FlexGrid* grid, int row, QAction* separator, QAction* item1,
                          QAction* item2, QAction* item3, int firstColumn)
{
    QAction* items[3] = {item1, item2, item3};
    // Hiding comes before the row check, so a click on the header or outside the rows shows no
    // items left from an earlier pop-up.
    for (QAction* action : {separator, item1, item2, item3}) {
        if (action)
            action->setVisible(false);
    }
    if (!grid || row < 1 || row >= grid->Rows())
        return;
    const RowCategories c = rowCategories(grid, row, firstColumn);
    const std::array<QString, 3> captions =
        CategoryPopupCaptions(c.names[0], c.names[1], c.names[2]);
    for (int level = 0; level < 3; ++level) {
        if (captions[level].isEmpty() || !items[level])
            continue;
        if (separator)
            separator->setVisible(true);
        items[level]->setText(captions[level]);
        items[level]->setVisible(true);
    }
}

void AdoptCategoryOfCurrentRow(FlexGrid* grid, int level, int firstColumn)
{
    if (!grid || grid->Row() < 1)
        return;
    const RowCategories c = rowCategories(grid, grid->Row(), firstColumn);
    AdoptRowCategory(level, c.names[0], c.names[1], c.names[2]);
}

void RefreshCategoryColumns(MainForm& form)
{
    // The category columns start at 4 in three of these grids but at 3 in `listsrchhist`.
    const std::pair<FlexGrid*, int> grids[] = {
        {form.listResults, 4},
        {form.listDownloaded, 4},
        {form.listSavedAds, 4},
        {form.listsrchhist, 3},
    };
    for (const auto& [grid, firstColumn] : grids) {
        if (!grid)
            continue;
        const int row = grid->Row();
        MarkAllCustomCategories(grid, firstColumn);
        grid->setRow(row);
        GridConventions::SelectGridRow(*grid);
    }
    RefreshSellCategoryColumns(form);
}

void RefreshSellCategoryColumns(MainForm& form)
{
    MarkAllCustomCategories(form.listActiveAds, 2);
    MarkAllCustomCategories(form.listInactiveAds, 2);
}

void RefillCategoryPickers(MainForm& form)
{
    if (form.cboAdCategory1 && form.cboAdCategory2 && form.cboAdCategory3) {
        Pickers::FillCategoryCombo(*form.cboAdCategory1, *form.cboAdCategory2, *form.cboAdCategory3,
                                   false, QString());
    }
    if (form.cboCategory1 && form.cboCategory2 && form.cboCategory3) {
        Pickers::FillCategoryCombo(*form.cboCategory1, *form.cboCategory2, *form.cboCategory3, true,
                                   QStringLiteral("ALL"));
    }
}

MainForm* FindMainForm()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* form = qobject_cast<MainForm*>(widget))
            return form;
    }
    return nullptr;
}

void InstallCustomCategoryHooks()
{
    CustomCategoryHooks& hooks = customCategoryHooks();
    // The main window is looked up when the hook runs, not captured here, so the hooks can be
    // installed before it exists and do nothing until then.
    hooks.RefillCategoryPickers = [] {
        if (MainForm* form = FindMainForm())
            RefillCategoryPickers(*form);
    };
    hooks.RefreshCategoryColumns = [] {
        if (MainForm* form = FindMainForm())
            RefreshCategoryColumns(*form);
    };
}
