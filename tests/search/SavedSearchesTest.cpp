/*
 * Works the saved-search grid through loading, saving, its buttons, menu items and the Delete key,
 * then checks cells, row data and the request queue. One search is one row: its texts fill the
 * cells and its automation flag sits in the row data, -1 for on and 0 for off, with a picture in
 * column 0 to match. Row 0 is the header and an empty list still has one blank row, so the grid
 * never falls below two rows. Commands act on the current row or the selected rows, so the tests
 * place the cursor before each one.
 */
#include "search/SavedSearches.h"

#include "mainwindow/GridValues.h"
#include "search/SavedSearchFile.h"
#include "SearchTestSupport.h"
#include "support/RowInserts.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

class SavedSearchesTest : public SearchTabTest
{
protected:
    // Categories, user name, state and country stay empty, as in a search where they were not
    // filled in. The flag defaults to 0, not automated.
    SearchCriteria search(const char* keywords, int16_t flag = 0)
    {
        SearchCriteria c;
        c.SearchDate = QDateTime(QDate(2026, 3, 4), QTime(9, 15));
        c.Keywords = QString::fromLatin1(keywords);
        c.MinPrice = QStringLiteral("10");
        c.MaxPrice = QStringLiteral("100");
        c.City = QStringLiteral("toronto");
        c.SellerType = QStringLiteral("Commercial");
        c.Automated = flag;
        return c;
    }

    // The extra bytes go in before the second record, so a bad line lies between good ones. With
    // fewer than two searches they are not written at all.
    void writeHistory(const QList<SearchCriteria>& searches, const QByteArray& extra = {})
    {
        QFile file(programPath("srchhist.dat"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < searches.size(); ++i) {
            if (i == 1)
                file.write(extra);
            file.write(SavedSearchFile::EncodeLine(searches[i]));
        }
    }

    FlexGrid& grid() { return *form->listsrchhist; }

    // The column selection is set last, to stretch from column 0 over the whole row.
    void selectRow(int row)
    {
        grid().setRow(row);
        grid().setCol(0);
        grid().setColSel(grid().Cols() - 1);
    }
};

TEST_F(SavedSearchesTest, LoadingKeepsFlagsShowsThemOffAndNeverDuplicates)
{
    writeHistory({search("bike", -1), search("lamp"), search("a \"quoted\", text")},
                 "\"bad\",\"line\"\r\n");
    SavedSearches::LoadSearchHistory(grid(), form->imgAutoOff);
    // The second load must replace the rows, not add to them: three searches and the header make 4
    // rows, where appending would give 7.
    SavedSearches::LoadSearchHistory(grid(), form->imgAutoOff);
    ASSERT_EQ(grid().Rows(), 4);
    EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("bike"));
    EXPECT_EQ(grid().TextMatrix(3, 1), QStringLiteral("a \"quoted\", text"));
    EXPECT_EQ(grid().TextMatrix(1, 6), QStringLiteral("100"));
    EXPECT_EQ(grid().TextMatrix(1, 7), QStringLiteral("10"));
    EXPECT_NE(grid().RowData(1), 0);
    EXPECT_EQ(grid().RowData(2), 0);
    // Loading leaves the cursor on the last row. CellPicture looks at the current cell, so the
    // test moves to row 1, column 0 before asking for the picture.
    EXPECT_EQ(grid().Row(), 3);
    grid().setRow(1);
    grid().setCol(0);
    EXPECT_FALSE(grid().CellPicture().isNull());
    // The bad line is reported in the status bar even though the good searches loaded.
    EXPECT_TRUE(StatusPanelText(1).contains(QStringLiteral("loading search history")));
    EXPECT_TRUE(QFile::exists(programPath("srchhist.dat")));

    // Written back, read again: the same rows and flags, prices in the file's order.
    ASSERT_TRUE(SavedSearches::SaveSearchHistory(grid()));
    const SavedSearchFile::Contents read = SavedSearchFile::Read(programPath("srchhist.dat"));
    ASSERT_EQ(read.records.size(), 3);
    // The bad line never became a row, so the file written from the grid has no problems left.
    EXPECT_TRUE(read.problems.isEmpty());
    EXPECT_EQ(read.records[0].Automated, -1);
    EXPECT_EQ(read.records[0].MinPrice, QStringLiteral("10"));
    EXPECT_EQ(read.records[0].SearchDate, QDateTime(QDate(2026, 3, 4), QTime(9, 15)));
    EXPECT_EQ(read.records[2].Keywords, QStringLiteral("a \"quoted\", text"));
}

TEST_F(SavedSearchesTest, LoadingAddsTheSearchesAtOnceWithTheDaysTheirDatesShow)
{
    SearchCriteria evening = search("evening");
    evening.SearchDate = QDateTime(QDate(2026, 3, 4), QTime(21, 40));
    SearchCriteria winter = search("winter");
    winter.SearchDate = QDateTime(QDate(2025, 12, 31), QTime(0, 0));
    writeHistory({search("morning"), evening, winter});
    // Attached before the load, so that it sees the inserts of both steps.
    RowInserts inserts(grid().model());
    SavedSearches::LoadSearchHistory(grid(), form->imgAutoOff);
    ASSERT_EQ(grid().Rows(), 4);
    // The blank row of the emptied grid, then the three searches in one insert.
    EXPECT_EQ(inserts.counts(), (QList<int>{1, 3}));
    for (int row = 1; row < grid().Rows(); ++row) {
        SCOPED_TRACE(row);
        // The value behind a date cell decides its sort order. Rows added in bulk must carry the
        // same value that their shown text gives, or the sort below would go wrong.
        EXPECT_EQ(grid().CellValue(row, 0), GridValues::DateValue(grid().TextMatrix(row, 0)));
    }
    grid().setCol(0);
    // Sort works on the current column, so column 0 is chosen first. Passing false puts the
    // smallest value on top, here the day in 2025.
    grid().Sort(FlexGrid::SortCustom, false);
    EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("winter"));
    EXPECT_EQ(grid().TextMatrix(2, 1), QStringLiteral("morning")); // same day: order kept
}

TEST_F(SavedSearchesTest, TheBlankRowIsNeverASavedSearch)
{
    SavedSearches::LoadSearchHistory(grid(), form->imgAutoOff); // no file: the blank row stays
    EXPECT_EQ(grid().Rows(), 2);
    EXPECT_TRUE(StatusPanelText(1).isEmpty());
    // Each command is tried on the blank row: automating leaves its flag at 0, the popup menu
    // declines to open and Delete keeps the row.
    selectRow(1);
    form->btnAutomate->click();
    EXPECT_EQ(grid().RowData(1), 0);
    EXPECT_FALSE(tab->prepareSavedSearchPopup());
    QTest::keyClick(&grid(), Qt::Key_Delete);
    EXPECT_EQ(grid().Rows(), 2);
    // Saving an empty list succeeds and leaves an empty file. A line for the blank row would come
    // back as a search without a date.
    ASSERT_TRUE(SavedSearches::SaveSearchHistory(grid()));
    QFile file(programPath("srchhist.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().isEmpty());
}

TEST_F(SavedSearchesTest, AutomateTogglesTheFlagAndItsPicture)
{
    // The first search takes over the blank row, so "bike" is row 1 and "lamp" row 2.
    SavedSearches::AddSavedSearchRow(search("bike"), grid());
    SavedSearches::AddSavedSearchRow(search("lamp"), grid());
    selectRow(1);
    form->btnAutomate->click();
    EXPECT_EQ(grid().RowData(1), -1);
    grid().setRow(1);
    grid().setCol(0);
    EXPECT_FALSE(grid().CellPicture().isNull());
    form->btnAutomate->click();
    EXPECT_EQ(grid().RowData(1), 0);
    grid().setCol(0);
    EXPECT_TRUE(grid().CellPicture().isNull());
    // The menu item unmarks a row whose flag its check mark showed.
    selectRow(2);
    form->btnAutomate->click();
    EXPECT_EQ(grid().RowData(2), -1);
    // No popup menu is opened here, so the test sets the check mark itself before triggering the
    // item.
    tab->menuAutomate->setChecked(true);
    tab->menuAutomate->trigger();
    EXPECT_EQ(grid().RowData(2), 0);
}

TEST_F(SavedSearchesTest, DeletingEveryRowLeavesAnUnflaggedBlankRow)
{
    SavedSearches::AddSavedSearchRow(search("a"), grid());
    SavedSearches::AddSavedSearchRow(search("b"), grid());
    SavedSearches::AddSavedSearchRow(search("c"), grid());
    // Row 1 is flagged so that its later deletion has a flag to clear; a blank row left at -1
    // would count as automated.
    grid().setRowData(1, -1);
    grid().setRow(2);
    // Row and RowSel together select rows 2 and 3, and one command must delete both.
    grid().setRowSel(3);
    tab->menuDeleteSavedSearch->trigger();
    ASSERT_EQ(grid().Rows(), 2);
    EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("a"));
    grid().setRow(1);
    tab->menuDeleteSavedSearch->trigger();
    // The last remaining row is emptied instead of removed, and the header keeps its text.
    EXPECT_EQ(grid().Rows(), 2);
    EXPECT_TRUE(grid().TextMatrix(1, 0).isEmpty());
    EXPECT_EQ(grid().RowData(1), 0);
    EXPECT_EQ(grid().TextMatrix(0, 1), QStringLiteral("    Keyword(s)"));
}

TEST_F(SavedSearchesTest, RunCopiesTheRowIntoTheCriteriaAndSearches)
{
    // Offline, the search would stop to ask a question first.
    serverGlobals().WorkingOnline = true;
    SavedSearches::AddSavedSearchRow(search("bike"), grid());
    form->cboCountry->addItem(QStringLiteral("Canada")); // a location chosen before
    form->cboCountry->setCurrentIndex(0);
    form->ShowTab(1);
    selectRow(1);
    tab->menuRunSavedSearch->trigger();
    EXPECT_EQ(form->txtKeywords->text(), QStringLiteral("bike"));
    EXPECT_EQ(form->txtMaxPrice->text(), QStringLiteral("100"));
    EXPECT_EQ(form->txtMinPrice->text(), QStringLiteral("10"));
    EXPECT_EQ(form->txtCity->text(), QStringLiteral("toronto"));
    EXPECT_TRUE(form->optCommercial->isChecked());
    EXPECT_EQ(form->CurrentTab, 0);
    // The box keeps "toronto" as saved; only the criteria for the request are in capitals.
    EXPECT_EQ(RequestQueue::queueState().CurrentSearch.City, QStringLiteral("TORONTO"));
    EXPECT_EQ(queuedOperations(), QList<int16_t>{RequestQueue::OpSearch});
}

TEST_F(SavedSearchesTest, SortingByDateIgnoresTheTimeAndPricesSortAsNumbers)
{
    // The later time is added first and both fall on one day, so equal values show that the time
    // is left out of the sort.
    SearchCriteria late = search("late");
    late.SearchDate = QDateTime(QDate(2026, 3, 4), QTime(18, 0));
    SearchCriteria early = search("early");
    early.SearchDate = QDateTime(QDate(2026, 3, 4), QTime(8, 0));
    SearchCriteria before = search("before");
    before.SearchDate = QDateTime(QDate(2025, 12, 31), QTime(23, 0));
    // As text "9" would come after "100"; as a number it comes before. The row with "n/a" counts
    // as 0 and goes ahead of both.
    before.MaxPrice = QStringLiteral("9");
    SavedSearches::AddSavedSearchRow(late, grid());
    SavedSearches::AddSavedSearchRow(early, grid());
    SavedSearches::AddSavedSearchRow(before, grid());
    SearchCriteria odd = search("odd price");
    odd.MaxPrice = QStringLiteral("n/a");
    SavedSearches::AddSavedSearchRow(odd, grid());
    grid().setCol(0);
    grid().Sort(FlexGrid::SortCustom, false);
    EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("before"));
    EXPECT_TRUE(grid().CellValue(2, 0).has_value());
    EXPECT_EQ(grid().CellValue(2, 0), grid().CellValue(3, 0)); // one day: equal
    grid().setCol(6);
    grid().Sort(FlexGrid::SortCustom, false);
    EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("odd price")); // no number: 0
    EXPECT_EQ(grid().TextMatrix(2, 1), QStringLiteral("before"));    // 9 before 100
}
