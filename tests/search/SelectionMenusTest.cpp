// A right click inside a grid's selection keeps the selection and opens the menu for all its
// rows; anywhere else it changes nothing and opens no menu.

#include "search/SavedSearches.h"
#include "SearchTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

namespace {

class SelectionMenusTest : public SearchTabTest
{
protected:
    // The tests send real mouse events and ask whether menus are visible, so the window has to be
    // laid out, shown and active before a test body starts.
    void SetUp() override
    {
        SearchTabTest::SetUp();
        form->resize(1000, 700);
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    void TearDown() override
    {
        // A failed ASSERT can leave a test with its popup still open; it is closed here while the
        // window still exists.
        for (QMenu* menu : form->findChildren<QMenu*>())
            menu->hide();
        SearchTabTest::TearDown();
    }

    // Selects whole rows, from column 0 of the top row to the last column of the bottom row. Rows
    // count from 1 for data, so 1 and 3 take the first three ads.
    static void select(FlexGrid& grid, int top, int bottom)
    {
        grid.setRow(top);
        grid.setCol(0);
        grid.setRowSel(bottom);
        grid.setColSel(grid.Cols() - 1);
    }

    // A right click on a data row, as the mouse makes it.
    static void rightClick(FlexGrid& grid, int row)
    {
        // The model has no heading row, so grid row 3 is model row 2. visualRect answers in
        // viewport coordinates, hence the click goes to the viewport and not to the grid.
        const QRect cell = grid.visualRect(grid.model()->index(row - 1, 1));
        QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, cell.center());
    }

    // Starts at row 1 to leave out the headings, and trims so that padding in a cell does not
    // matter.
    static QStringList column(const FlexGrid& grid, int col)
    {
        QStringList texts;
        for (int row = 1; row < grid.Rows(); ++row)
            texts << grid.TextMatrix(row, col).trimmed();
        return texts;
    }
};

} // namespace

TEST_F(SelectionMenusTest, SaveFromTheMenuOfARightClickInsideTheSelectionSavesEveryRow)
{
    downloadAds({"Bike", "Lamp", "Desk", "Sofa"});
    FlexGrid& grid = *form->listDownloaded;
    select(grid, 1, 3);
    rightClick(grid, 2);
    // Checked before the action runs: had the click shrunk the selection to row 2, only Lamp would
    // be saved.
    EXPECT_EQ(std::pair(grid.Row(), grid.RowSel()), std::pair(1, 3));
    ASSERT_TRUE(tab->menuDownloadedPopup->isVisible());
    // Triggering the action from code does not close the popup, so it is hidden by hand.
    tab->menuSaveDownloadedAd->trigger();
    tab->menuDownloadedPopup->hide();

    EXPECT_EQ(column(*form->listSavedAds, 0), QStringList({"Bike", "Lamp", "Desk"}));
    // Saving moves the ads: the three selected rows have left this grid and only the unselected
    // one remains.
    EXPECT_EQ(column(grid, 0), QStringList({"Sofa"}));
}

TEST_F(SelectionMenusTest, DeleteFromTheMenuOfARightClickInsideTheSelectionTakesEveryRow)
{
    saveSearches({"bike", "lamp", "desk", "sofa"});
    // The grid has to be on the visible tab to receive a click.
    form->ShowTab(1);
    FlexGrid& grid = *form->listsrchhist;
    select(grid, 2, 4);
    rightClick(grid, 3);
    ASSERT_TRUE(tab->menuSavedSearchPopup->isVisible());
    EXPECT_FALSE(tab->menuRunSavedSearch->isEnabled()); // it runs one search, not three
    tab->menuDeleteSavedSearch->trigger();
    tab->menuSavedSearchPopup->hide();
    // Column 1 holds the keywords. Rows 2 to 4 are gone, which leaves the first search.
    EXPECT_EQ(column(grid, 1), QStringList({"bike"}));
}

TEST_F(SelectionMenusTest, ARightClickOutsideTheSelectionChangesNothingAndOpensNoMenu)
{
    downloadAds({"Bike", "Lamp", "Desk", "Sofa"});
    saveSearches({"bike", "lamp", "desk", "sofa"});
    // Three rows each for the results and the saved ads, enough for the clicks on row 3 below.
    for (const QString title : {"Bike", "Lamp", "Desk"}) {
        OwnListing listing;
        listing.Title = title;
        listing.UserName = QStringLiteral("anna");
        showHit(listing);
        ResultRows::AppendResultRow(*form->listSavedAds, adRow(title, QStringLiteral("anna")));
    }
    // In each case the clicked row exists but lies outside top to bottom: row 4 with 1 to 2
    // selected, for example, or row 1 above a selection of 2 to 3.
    const struct
    {
        int tab;
        FlexGrid* grid;
        QMenu* menu;
        int top, bottom, clicked;
    } cases[] = {
        {0, form->listDownloaded, tab->menuDownloadedPopup, 1, 2, 4},
        {0, form->listResults, tab->menuSearchPopup, 1, 1, 3},
        {1, form->listsrchhist, tab->menuSavedSearchPopup, 2, 3, 1},
        {1, form->listSavedAds, tab->menuSavedAdPopup, 2, 2, 3},
    };
    for (const auto& c : cases) {
        form->ShowTab(c.tab);
        select(*c.grid, c.top, c.bottom);
        rightClick(*c.grid, c.clicked);
        // Names the grid in a failure message, as all cases share the same checks.
        const std::string name = c.grid->objectName().toStdString();
        EXPECT_FALSE(c.menu->isVisible()) << name;
        EXPECT_EQ(std::pair(c.grid->Row(), c.grid->RowSel()), std::pair(c.top, c.bottom)) << name;

        // Inside the selection the menu opens.
        rightClick(*c.grid, c.bottom);
        EXPECT_TRUE(c.menu->isVisible()) << name;
        // Closed before the next case, so that no popup stays open across a change of tab.
        c.menu->hide();
    }
}
