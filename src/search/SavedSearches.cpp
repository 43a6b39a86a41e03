/*
 * Keeps the saved searches in the grid itself: the cells hold the criteria and the row data holds
 * the automation flag, with no separate list behind them. Loading turns file records into rows,
 * and saving reads the rows back into records. The grid keeps at least one row under its header,
 * so an empty list is shown as a blank placeholder that IsSavedSearch rejects. Pictures are set on
 * the current cell, so the code that draws them moves it and then puts the selection right.
 */
#include "search/SavedSearches.h"

#include "foundation/DataFileReports.h"
#include "foundation/DataLineCodec.h"
#include "foundation/ShowStatus.h"
#include "foundation/TextUtils.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridConventions.h"
#include "mainwindow/GridValues.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/OwnAdsServices.h"
#include "platform/ProgramFolder.h"
#include "search/SavedSearchFile.h"
#include "search/SearchCommands.h"
#include "search/SearchGlobals.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

namespace SavedSearches {

namespace {

constexpr int kDateColumn = 0;
constexpr int kFirstCategoryColumn = 3;

void markCustomCategories(FlexGrid& grid, int row)
{
    // The hook may be unset; the rows then stay without the category marks.
    if (const auto& mark = ownAdsServices().MarkCustomCategories)
        mark(&grid, row, false, kFirstCategoryColumn);
}

QStringList rowCells(const FlexGrid& grid, int row)
{
    QStringList cells;
    for (int col = 0; col < grid.Cols(); ++col)
        cells.append(grid.TextMatrix(row, col));
    return cells;
}

void dropPlaceholder(FlexGrid& grid)
{
    // More than two rows means the header, the blank row and at least one other, so removing row 1
    // still leaves a data row.
    if (grid.Rows() > 2 && TextUtils::IsBlank(grid.TextMatrix(1, 0)))
        grid.RemoveItem(1);
}

} // namespace

QString FilePath()
{
    return ProgramFolder::file(QStringLiteral("srchhist.dat"));
}

bool IsSavedSearch(const FlexGrid& grid, int row)
{
    return row >= 1 && row < grid.Rows() && !TextUtils::IsBlank(grid.TextMatrix(row, 0));
}

void AddSavedSearchRow(const SearchCriteria& criteria, FlexGrid& grid)
{
    // Added before the placeholder is dropped, because dropPlaceholder leaves a grid's only data
    // row alone.
    grid.AddItem(SavedSearchFile::RowCells(criteria));
    dropPlaceholder(grid);
    // Taken after the drop, which may have moved the new row up by one.
    const int last = grid.Rows() - 1;
    grid.setRowData(last, 0);
    grid.setRow(last);
    grid.setCol(0);
    grid.setColSel(grid.Cols() - 1);
    // The model has no header row, so grid row n is model row n - 1.
    grid.scrollTo(grid.model()->index(last - 1, 0), QAbstractItemView::PositionAtTop);
}

bool LoadSearchHistory(FlexGrid& grid, const QIcon& flagPicture)
{
    GridConventions::ClearGrid(grid);
    // The blank row left by clearing may still carry a flag; 0 keeps DrawFlagPictures from marking
    // it.
    grid.setRowData(1, 0);
    const SavedSearchFile::Contents contents = SavedSearchFile::Read(FilePath());
    if (!contents.exists)
        return true;
    FlexGridRows rows(grid);
    for (const SearchCriteria& search : contents.records) {
        rows.append(SavedSearchFile::RowCells(search), search.Automated);
        // The date's value comes from the search itself, never from reading its text back.
        rows.setValue(kDateColumn, GridValues::DaySortValue(search.SearchDate));
    }
    // Counted before the rows are moved into the grid.
    const int added = rows.size();
    grid.AddRows(std::move(rows));
    dropPlaceholder(grid);
    // The loaded rows are the last ones. With three of them and the placeholder gone, Rows() is 4
    // and the loop covers rows 1 to 3.
    for (int row = grid.Rows() - added; row < grid.Rows(); ++row)
        markCustomCategories(grid, row);
    DrawFlagPictures(grid, flagPicture);
    grid.setRow(grid.Rows() - 1);
    // Reported last, when the readable searches are already in the grid.
    if (!contents.problems.isEmpty())
        DataFileReports::ReportDamage(RecordFileReport(
            contents.problems, QStringLiteral("loading search history"), contents.keptCopy));
    return true;
}

bool SaveSearchHistory(const FlexGrid& grid)
{
    ShowStatus(QStringLiteral("Saving search history ...."));
    QList<QByteArray> lines;
    for (int row = 1; row < grid.Rows(); ++row) {
        if (!IsSavedSearch(grid, row))
            continue;
        SearchCriteria search =
            SavedSearchFile::CriteriaOfCells(rowCells(grid, row), grid.RowData(row));
        // A date cell this program did not write (another date form) keeps the row all the
        // same, dated now.
        if (!search.SearchDate.isValid())
            search.SearchDate = QDateTime::currentDateTime();
        lines.append(SavedSearchFile::EncodeLine(search));
    }
    // The callable repeats the whole save from the grid's contents at that time. The QPointer
    // turns null if the grid is destroyed first, and the callable then returns false.
    return DataFileReports::SaveLines(FilePath(), lines, [kept = QPointer<const FlexGrid>(&grid)] {
        return kept && SaveSearchHistory(*kept);
    });
}

void RunSavedSearch(MainForm& f)
{
    FlexGrid& grid = *f.listsrchhist;
    // Without a selected data row the search runs with the criteria controls as they stand.
    if (grid.RowSel() > 0) {
        const int row = grid.Row();
        const QStringList c = rowCells(grid, row);
        f.txtKeywords->setText(c.value(1));
        f.txtUserName->setText(c.value(2));
        // The order counts: choosing a category refills the pickers below it, so a lower category
        // set earlier would be lost. An empty cell leaves its picker as it is.
        if (!c.value(3).isEmpty())
            SearchCommands::ChooseCategory1(f, c.value(3));
        if (!c.value(4).isEmpty())
            SearchCommands::ChooseCategory2(f, c.value(4));
        if (!c.value(5).isEmpty())
            SearchCommands::ChoosePickerText(*f.cboCategory3, c.value(5));
        f.txtMaxPrice->setText(c.value(6));
        f.txtMinPrice->setText(c.value(7));
        // Must come before the state, whose list is refilled for the chosen country. An empty
        // country is looked up as a single blank.
        SearchCommands::ChooseCountry(f, c.value(10).isEmpty() ? QStringLiteral(" ") : c.value(10));
        if (!c.value(9).isEmpty())
            SearchCommands::ChoosePickerText(*f.cboState, c.value(9));
        f.txtCity->setText(c.value(8));
        // A text other than these leaves the three options unchanged.
        const QString sellerType = c.value(11);
        if (sellerType == QLatin1String("Commercial"))
            f.optCommercial->setChecked(true);
        else if (sellerType == QLatin1String("Private"))
            f.optPrivate->setChecked(true);
        else if (sellerType.isEmpty())
            f.optBoth->setChecked(true);
        f.ShowTab(0);
    }
    SearchCommands::btnSearch_Click(f);
}

void AutomateCurrentRow(MainForm& f, bool checked)
{
    FlexGrid& grid = *f.listsrchhist;
    const int row = grid.Row();
    if (!IsSavedSearch(grid, row))
        return;
    // CellPicture and setCellPicture work on the current cell, and the flag's picture sits in
    // column 0.
    grid.setCol(0);
    // `checked` is the state before the command, so an unchecked item means the row is now to be
    // marked.
    if (!checked) {
        grid.setRowData(row, -1);
        if (grid.CellPicture().isNull())
            grid.setCellPicture(searchState().AutomationOn ? f.imgAutoOn : f.imgAutoOff);
    } else {
        grid.setRowData(row, 0);
        grid.setCellPicture(QIcon());
    }
    // Moving to column 0 disturbed the selection, so the whole row is selected again.
    GridConventions::SelectGridRow(grid);
}

void btnAutomate_Click(MainForm& f, QAction* menuAutomate)
{
    const bool marked = f.listsrchhist->RowData(f.listsrchhist->Row()) != 0;
    if (menuAutomate)
        menuAutomate->setChecked(marked);
    AutomateCurrentRow(f, marked);
}

void DeleteSelectedSearches(FlexGrid& grid)
{
    // A selection made upwards has RowSel above Row, so the two ends are put in order first.
    const int top = std::min(grid.Row(), grid.RowSel());
    const int bottom = std::max(grid.Row(), grid.RowSel());
    if (top < 1 || !IsSavedSearch(grid, top))
        return;
    // True when the selection covers all data rows: with a header and three searches, rows 1 to 3
    // give 4 - 2 = 2. Row 1 is then blanked instead of removed, to stay as the placeholder.
    if (grid.Rows() - (bottom - top) == 2) {
        for (int row = bottom; row >= 2; --row)
            grid.RemoveItem(row);
        grid.Clear();
        GridConventions::SetSearchGridHeaders(grid);
        // The blank row left behind is no saved search: it carries no flag.
        grid.setRowData(1, 0);
        return;
    }
    // From the bottom up, so that a removal does not shift the rows still to be removed.
    for (int row = bottom; row >= top; --row)
        grid.RemoveItem(row);
}

void DrawFlagPictures(FlexGrid& grid, const QIcon& picture)
{
    // The loop moves the current cell to each marked row, so the user's position and selection are
    // noted first.
    const int row = grid.Row();
    const int col = grid.Col();
    const int rowSel = grid.RowSel();
    const int colSel = grid.ColSel();
    for (int r = 1; r < grid.Rows(); ++r) {
        if (grid.RowData(r) == 0)
            continue;
        grid.setRow(r);
        grid.setCol(0);
        grid.setCellPicture(picture);
    }
    // The current cell and the selection as they were.
    grid.setRow(row);
    grid.setCol(col);
    // The selection's far corner is set after the current cell, because moving that cell resets
    // the selection.
    grid.setRowSel(rowSel);
    grid.setColSel(colSel);
}

} // namespace SavedSearches
