/*
 * Checks what happens to category names that the server's list lacks: they are set in italics,
 * offered for adding in the popup menu and, once adopted, stored as custom categories. Marking,
 * popup and adoption all read the path from the grid row, so the caller passes the column where
 * its first level stands. Adoption works on the grid's current row, takes the marks off both grids
 * and adds new top-level names to the category pickers.
 */
#include "ads/CustomCategoryMarks.h"

#include "ads/OwnAdsInstall.h"
#include "AdsTestSupport.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/OwnAdsServices.h"
#include "server/ServerNeighbours.h"

#include <QAction>
#include <QComboBox>

namespace {

class CustomCategoryMarksTest : public AdsTest
{
protected:
    // The services and neighbours outlive a single test, so they are reset here, before the base
    // class tears down what it set up first.
    void TearDown() override
    {
        resetOwnAdsServices();
        resetServerNeighbours();
        AdsTest::TearDown();
    }
    void SetUp() override
    {
        AdsTest::SetUp();
        // Each row is ID, name and parent ID, with 0 for the top level, so "Bikes" lies under
        // "Vehicles". An empty row ends the table.
        referenceTables().ServerCategories = {{1, "Vehicles", 0}, {2, "Bikes", 1}, {}};
    }

    // Italic is the mark of an unknown custom category.
    static bool marked(FlexGrid* grid, int row, int col)
    {
        // The italic flag is read from the current cell, so this check moves the grid's current
        // row and column.
        grid->setRow(row);
        grid->setCol(col);
        return grid->CellFontItalic();
    }

    // A results row: title, description, user, price, then the three category levels.
    static void addResult(FlexGrid* grid, const QString& c1, const QString& c2, const QString& c3)
    {
        grid->AddItem({"Bike", "Fast", "ann", "10", c1, c2, c3});
    }
};

} // namespace

TEST_F(CustomCategoryMarksTest, UnknownCustomLevelsAreMarkedOfferedAndAdopted)
{
    MainForm form;
    FlexGrid* results = form.listResults;
    addResult(results, "Vehicles", "*Tandem", "");
    addResult(results, "Vehicles", "Bikes", "");
    // Counted from the end, so header rows don't matter: of the two rows just added, the first is
    // at Rows() - 2.
    const int tandem = results->Rows() - 2;
    MarkCustomCategories(results, tandem, false, 4);
    MarkCustomCategories(results, -1, false, 4);
    EXPECT_FALSE(marked(results, tandem, 4));
    EXPECT_TRUE(marked(results, tandem, 5));
    EXPECT_FALSE(marked(results, tandem + 1, 5));

    QAction separator, item1, item2, item3;
    PrepareCategoryPopup(results, tandem, &separator, &item1, &item2, &item3, 4);
    EXPECT_TRUE(separator.isVisible());
    EXPECT_FALSE(item1.isVisible());
    EXPECT_TRUE(item2.isVisible());
    EXPECT_EQ(item2.text(), "Add Subcategory: *Tandem");
    EXPECT_FALSE(item3.isVisible());
    // The same actions are used again, so this call has to hide what the previous one showed.
    PrepareCategoryPopup(results, tandem + 1, &separator, &item1, &item2, &item3, 4);
    EXPECT_FALSE(separator.isVisible());
    EXPECT_FALSE(item2.isVisible());

    // The saved searches hold the same path from column 3 and lose their mark as well.
    form.listsrchhist->AddItem({"x", "y", "z", "Vehicles", "*Tandem", ""});
    MarkCustomCategories(form.listsrchhist, -1, false, 3);
    EXPECT_TRUE(marked(form.listsrchhist, form.listsrchhist->Rows() - 1, 4));

    InstallOwnAdsServices();
    // The marked() calls moved the current row, so it is set back before the adoption.
    results->setRow(tandem);
    // Level 2 with the path starting at column 4 means the name in column 5, "*Tandem".
    AdoptCategoryOfCurrentRow(results, 2, 4);
    ASSERT_EQ(CustomCategories().size(), 2);
    EXPECT_EQ(CustomCategories()[0].Name, "*Tandem");
    // The parent is the row's first level, "Vehicles", whose ID is 1.
    EXPECT_EQ(CustomCategories()[0].ParentID, 1);
    EXPECT_EQ(results->Row(), tandem); // the selected row stays
    EXPECT_EQ(results->ColSel(), results->Cols() - 1);
    EXPECT_FALSE(marked(results, tandem, 5));
    EXPECT_FALSE(marked(form.listsrchhist, form.listsrchhist->Rows() - 1, 4));

    // A new top-level category appears in the pickers, after the server's.
    results->setRow(tandem);
    results->setTextMatrix(tandem, 4, "*Retro");
    AdoptCategoryOfCurrentRow(results, 1, 4);
    QStringList search, sell;
    for (int i = 0; i < form.cboCategory1->count(); ++i)
        search << form.cboCategory1->itemText(i);
    for (int i = 0; i < form.cboAdCategory1->count(); ++i)
        sell << form.cboAdCategory1->itemText(i);
    // "Bikes" and "*Tandem" have a parent, so neither shows up among the top-level names.
    EXPECT_EQ(search, (QStringList{"ALL", "Vehicles", "*Retro"}));
    EXPECT_EQ(sell, (QStringList{"Vehicles", "*Retro"}));
}
