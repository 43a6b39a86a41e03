// A right click inside a grid's selection keeps it and opens the menu for all its rows;
// anywhere else it changes nothing and opens no menu.

#include "DesktopProbe.h"
#include "search/SavedSearches.h"
#include "SearchTabOnDesktop.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

using namespace DesktopProbe;

namespace {

class SelectionsTest : public SearchTabOnDesktop
{
protected:
    // Rows `top` to `bottom` selected: a click on the first, then the selection extended to
    // the last.
    static void select(FlexGrid& grid, int top, int bottom)
    {
        click(cellCentre(grid, top));
        ASSERT_TRUE(waitUntil([&] { return grid.Row() == top && grid.hasFocus(); }));
        grid.setRowSel(bottom);
        grid.setColSel(grid.Cols() - 1);
    }

    static QPoint cellCentre(const FlexGrid& grid, int row)
    {
        const QRect cell = grid.visualRect(grid.model()->index(row - 1, 1));
        return grid.viewport()->mapToGlobal(cell.center());
    }

    // A right click on a row; the menu it opened, or nullptr after a while without one.
    static QMenu* rightClick(FlexGrid& grid, int row)
    {
        click(cellCentre(grid, row), Qt::RightButton);
        waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 1500);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    static QStringList column(const FlexGrid& grid, int col)
    {
        QStringList texts;
        for (int row = 1; row < grid.Rows(); ++row)
            texts << grid.TextMatrix(row, col).trimmed();
        return texts;
    }
};

} // namespace

TEST_F(SelectionsTest, SaveFromTheMenuInsideASelectionSavesEveryRow)
{
    downloadAds({"Bike", "Lamp", "Desk", "Sofa"});
    FlexGrid& grid = *form->listDownloaded;
    select(grid, 1, 3);
    QMenu* menu = rightClick(grid, 2);
    ASSERT_EQ(menu, tab->menuDownloadedPopup);
    EXPECT_EQ(std::pair(grid.Row(), grid.RowSel()), std::pair(1, 3));
    pressKeys(QStringLiteral("s")); // "&Save"
    ASSERT_TRUE(waitUntil([&] { return grid.Rows() == 2; }));
    EXPECT_EQ(column(*form->listSavedAds, 0), QStringList({"Bike", "Lamp", "Desk"}));
    EXPECT_EQ(column(grid, 0), QStringList({"Sofa"}));
}

TEST_F(SelectionsTest, DeleteFromTheMenuInsideASelectionTakesEverySavedSearch)
{
    saveSearches({"bike", "lamp", "desk", "sofa"});
    form->ShowTab(1);
    FlexGrid& grid = *form->listsrchhist;
    select(grid, 2, 4);
    QMenu* menu = rightClick(grid, 3);
    ASSERT_EQ(menu, tab->menuSavedSearchPopup);
    pressKeys(QStringLiteral("d")); // "&Delete Saved Search"
    EXPECT_TRUE(waitUntil([&] { return column(grid, 1) == QStringList({"bike"}); }))
        << column(grid, 1).join(' ').toStdString();
}

TEST_F(SelectionsTest, ARightClickOutsideTheSelectionOpensNoMenu)
{
    downloadAds({"Bike", "Lamp", "Desk", "Sofa"});
    FlexGrid& grid = *form->listDownloaded;
    select(grid, 1, 2);
    EXPECT_EQ(rightClick(grid, 4), nullptr);
    EXPECT_EQ(std::pair(grid.Row(), grid.RowSel()), std::pair(1, 2));
    pressKeys(QStringLiteral("Escape"));
}
