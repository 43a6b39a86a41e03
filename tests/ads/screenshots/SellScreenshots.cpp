// Renders the Sell tab in list and in edit mode with a few own ads, and the custom category
// editor, into PNG files.

#include "ads/CustomCategories.h"
#include "ads/CustomCategoryEditor.h"
#include "ads/ListingEditor.h"
#include "ads/OwnListingsStore.h"
#include "ads/SellCommands.h"
#include "ads/SellTab.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHooks.h"
#include "server/ReferenceData.h"
#include "support/ScopedProgramFolder.h"
#include "support/Screenshot.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QTreeWidget>

namespace {

// Builds one sample ad; place, seller type and main category are the same for each ad, the rest
// comes from the arguments. The day must exist in November, and it also decides the negotiable
// flag and the time.
OwnListing ad(const char* title, const char* description, double price, const char* unit,
              const char* category2, bool active, int day)
{
    OwnListing l;
    l.Title = QString::fromUtf8(title);
    l.Description = QString::fromUtf8(description);
    l.Price = price;
    l.Unit = QString::fromUtf8(unit);
    l.Category1 = QStringLiteral("Vehicles");
    l.Category2 = QString::fromUtf8(category2);
    l.City = QStringLiteral("Ottawa");
    l.State = QStringLiteral("Ontario");
    l.Country = QStringLiteral("Canada");
    l.SellerType = QStringLiteral("Private");
    l.Negotiable = day % 2 == 0;
    // A day divisible by three gets a null time, which QDateTime turns into midnight. Days 3, 8,
    // 12 and 1 thus cover both times with and without Negotiable: 8 is negotiable at 14:05, 12
    // negotiable at midnight.
    l.Date = QDateTime(QDate(2026, 11, day), day % 3 ? QTime(14, 5) : QTime());
    l.Active = active;
    return l;
}

// Overwrites the shared tables through the references their accessors return, so the test has to
// reset them when it is done.
void fillTables()
{
    ReferenceTables& t = referenceTables();
    t.Countries = {{QStringLiteral("Canada"), 2}, {QStringLiteral("United States"), 1}, {}};
    t.Regions = {{QStringLiteral("Ontario"), 2, QStringLiteral("ON")}, {}};
    // The last number is the parent's id, 0 at the top: Road (3) lies under Bicycles (2), which
    // lies under Vehicles (1).
    t.ServerCategories = {{1, QStringLiteral("Vehicles"), 0},  {2, QStringLiteral("Bicycles"), 1},
                          {3, QStringLiteral("Road"), 2},      {4, QStringLiteral("Home"), 0},
                          {5, QStringLiteral("Furniture"), 4}, {}};
    CustomCategories() = {{10, QStringLiteral("*Tandem"), 1},
                          {20, QStringLiteral("*Antiques"), 0},
                          {21, QStringLiteral("*Oak Chairs"), 20},
                          {}};
    OwnListings() = {
        ad("Road bike", "Steel frame, 56 cm, new tyres", 240, "each", "Bicycles", true, 3),
        ad("Tandem for two", "Rides well, a long description that needs a tip to read whole", 880,
           "each", "*Tandem", true, 8),
        ad("Winter tyres", "Set of four", 300, "set", "", false, 12),
        ad("<b>Roof rack</b>", "Mark-up stays text", 45.5, "", "", false, 1),
    };
}

} // namespace

// Takes three pictures in turn, the first two from the same form. The tables are filled before the
// form and the editor are made.
TEST(SellScreenshots, ListModeEditModeAndTheCategoryEditor)
{
    ScopedProgramFolder folder;
    fillTables();
    InstallSellTab();
    MainForm form;
    form.resize(1100, 700);
    form.fillPickers();
    form.ShowTab(2);
    SellCommands::FillSellGrids(form);
    form.show();

    form.listActiveAds->setRow(2);
    QString path = Screenshot::save(form, QStringLiteral("sell-list"));
    // An empty path ends the test here, before the size check looks at a file that was not
    // written.
    ASSERT_FALSE(path.isEmpty());
    EXPECT_GT(QFileInfo(path).size(), 1000);

    form.LayoutSellEdit();
    // The title has to match an ad from fillTables.
    ListingEditor::LoadListingEditor(form, QStringLiteral("Road bike"));
    path = Screenshot::save(form, QStringLiteral("sell-edit"));
    ASSERT_FALSE(path.isEmpty());

    CustomCategoryEditor editor;
    // Expanded so that nested categories show in the picture too.
    editor.TreeView1->expandAll();
    editor.TreeView1->setCurrentItem(editor.nodeOf(QStringLiteral("SC10")));
    editor.UpdateCategoryMenu();
    path = Screenshot::save(editor, QStringLiteral("custom-category-editor"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_GT(QFileInfo(path).size(), 1000);

    ResetOwnListingsStore();
    ResetCustomCategories();
    resetReferenceTables();
    resetMainFormHooks();
}
