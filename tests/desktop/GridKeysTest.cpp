// A grid's commands from the keyboard alone: the Menu key and Shift+F10 open the menu a right
// click inside the selection opens, beside the current row, and Return does what a double
// click does.

#include "DesktopProbe.h"
#include "SearchTabOnDesktop.h"
#include "SellTabOnDesktop.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QMenu>

using namespace DesktopProbe;

namespace {

// Waits for a pop-up menu; the one that opened, or nullptr after a while without one.
QMenu* openedMenu()
{
    waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 10000);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The captions of the menu's items a user can see, and of those among them that act.
QStringList shownItems(const QMenu& menu, bool enabledOnly = false)
{
    QStringList captions;
    for (const QAction* item : menu.actions())
        if (item->isVisible() && !item->isSeparator() && (item->isEnabled() || !enabledOnly))
            captions << item->text();
    return captions;
}

// The menu stands at the grid's current row, where the keys aimed it.
bool besideCurrentRow(const QMenu& menu, const FlexGrid& grid)
{
    const QRect cell = grid.visualRect(grid.model()->index(grid.Row() - 1, grid.Col()));
    const QRect row(grid.viewport()->mapToGlobal(QPoint(0, cell.top())),
                    QSize(grid.viewport()->width(), cell.height()));
    return row.contains(menu.geometry().topLeft()) || row.contains(menu.geometry().bottomLeft());
}

void focusGrid(FlexGrid& grid)
{
    grid.setFocus();
    ASSERT_TRUE(waitUntil([&] { return focusWidget() == &grid; }));
}

class GridKeysTest : public SearchTabOnDesktop
{
protected:
    void SetUp() override
    {
        SearchTabOnDesktop::SetUp();
        serverGlobals().WorkingOnline = true;
    }
};

using OwnAdKeysTest = SellTabOnDesktop;

} // namespace

TEST_F(GridKeysTest, OnAHitTheMenuKeyOffersItsCommandsAndReturnFetchesAndShowsIt)
{
    showHit(hit(QStringLiteral("Bike"), QStringLiteral("anna")));
    showHit(hit(QStringLiteral("Lamp"), QStringLiteral("bob")));
    showHit(hit(QStringLiteral("Desk"), QStringLiteral("carl")));
    FlexGrid& grid = *form->listResults;
    grid.setRow(1);
    focusGrid(grid);
    pressKeys(QStringLiteral("Down"));
    ASSERT_TRUE(waitUntil([&] { return grid.Row() == 2; }));

    ASSERT_TRUE(pressKeys(QStringLiteral("Menu")));
    QMenu* menu = openedMenu();
    ASSERT_EQ(menu, tab->menuSearchPopup);
    EXPECT_EQ(shownItems(*menu), QStringList({"&Download", "Download and &View", "Chat with user",
                                              "Search for more from this user"}));
    EXPECT_TRUE(besideCurrentRow(*menu, grid)) << menu->geometry().topLeft().y();
    saveScreen(QStringLiteral("results-menu-from-the-menu-key"));
    pressKeys(QStringLiteral("d"));
    ASSERT_TRUE(waitUntil([&] { return downloads.size() == 1; }));
    EXPECT_EQ(downloads[0].contact.Title, QStringLiteral("Lamp"));
    EXPECT_FALSE(downloads[0].view);

    // Shift+F10 opens it too; "Chat with user" is the third item.
    ASSERT_TRUE(pressKeys(QStringLiteral("Shift+F10")));
    ASSERT_EQ(openedMenu(), tab->menuSearchPopup);
    for (const char* key : {"Down", "Down", "Down", "Return"})
        pressKeys(QString::fromLatin1(key));
    ASSERT_TRUE(waitUntil([&] { return chats.size() == 1; }));
    EXPECT_EQ(chats[0].UserName, QStringLiteral("bob"));

    // Return: the double click's "Download and View".
    ASSERT_TRUE(waitUntil([&] { return focusWidget() == &grid; }));
    pressKeys(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return downloads.size() == 2; }));
    EXPECT_EQ(downloads[1].contact.Title, QStringLiteral("Lamp"));
    EXPECT_TRUE(downloads[1].view);
}

TEST_F(GridKeysTest, OnASavedSearchTheMenuKeyAutomatesItAndReturnRunsIt)
{
    saveSearches({"bike", "lamp"});
    form->ShowTab(1);
    FlexGrid& grid = *form->listsrchhist;
    focusGrid(grid);
    pressKeys(QStringLiteral("Up"));
    ASSERT_TRUE(waitUntil([&] { return grid.Row() == 1; }));

    ASSERT_TRUE(pressKeys(QStringLiteral("Menu")));
    QMenu* menu = openedMenu();
    ASSERT_EQ(menu, tab->menuSavedSearchPopup);
    EXPECT_EQ(shownItems(*menu, true),
              QStringList({"Searc&h", "&Automate", "&Delete Saved Search"}));
    EXPECT_TRUE(besideCurrentRow(*menu, grid));
    pressKeys(QStringLiteral("a"));
    ASSERT_TRUE(waitUntil([&] { return grid.RowData(1) != 0; }));
    EXPECT_EQ(grid.RowData(2), 0);

    pressKeys(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return !queuedOperations().isEmpty(); }));
    EXPECT_EQ(RequestQueue::queueState().CurrentSearch.Keywords, QStringLiteral("bike"));
    EXPECT_EQ(form->CurrentTab, 0);
}

TEST_F(OwnAdKeysTest, OnAnOwnAdTheMenuKeyOffersItsCommandsAndReturnSwitchesIt)
{
    addListing(QStringLiteral("Bike"), true);
    addListing(QStringLiteral("Lamp"), false);
    addListing(QStringLiteral("Oven"), false);
    showSellTab();
    FlexGrid& inactive = *form->listInactiveAds;
    focusGrid(inactive);
    pressKeys(QStringLiteral("Down"));
    ASSERT_TRUE(
        waitUntil([&] { return inactive.Row() == 1 && form->txtAdTitle->text() == "Lamp"; }));

    ASSERT_TRUE(pressKeys(QStringLiteral("Menu")));
    SellTab* tab = SellTab::of(*form);
    QMenu* menu = openedMenu();
    ASSERT_EQ(menu, tab->menuInactiveAdPopup);
    EXPECT_EQ(shownItems(*menu, true),
              QStringList({"Make Active", "View in Browser", "Delete Ad From Disk"}));
    EXPECT_TRUE(besideCurrentRow(*menu, inactive));
    pressKeys(QStringLiteral("Escape"));
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));

    // Return: the double click's "Make Active".
    pressKeys(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return titles(*form->listActiveAds).size() == 2; }));
    EXPECT_EQ(titles(*form->listActiveAds), QStringList({"Bike", "Lamp"}));
    EXPECT_EQ(titles(inactive), QStringList({"Oven"}));

    // And "Make Inactive", the first item of the Active grid's menu, from Shift+F10.
    FlexGrid& active = *form->listActiveAds;
    focusGrid(active);
    pressKeys(QStringLiteral("Down"));
    ASSERT_TRUE(waitUntil([&] { return active.Row() == 1 && form->txtAdTitle->text() == "Bike"; }));
    ASSERT_TRUE(pressKeys(QStringLiteral("Shift+F10")));
    ASSERT_EQ(openedMenu(), tab->menuActiveAdPopup);
    pressKeys(QStringLiteral("Down"));
    pressKeys(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return titles(active) == QStringList({"Lamp"}); }))
        << titles(active).join(' ').toStdString();
    EXPECT_EQ(titles(inactive), QStringList({"Bike", "Oven"}));
}
