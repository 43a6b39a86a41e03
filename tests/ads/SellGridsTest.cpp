// The Sell tab's grids: filled from the own listings, sorted, counted and marked; the price
// and date comparison; the selection that loads the editor; the pop-up menus' rules.

#include "ads/SellGrids.h"

#include "ads/AdWizard.h"
#include "ads/CustomCategories.h"
#include "foundation/ShowStatus.h"
#include "mainwindow/GridConventions.h"
#include "mainwindow/GridValues.h"
#include "SellTestSupport.h"
#include "support/RowInserts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

using SellGridsTest = SellTabTest;

TEST_F(SellGridsTest, EmptyStoreLeavesOneBlankRowInEachGridAndCountsNone)
{
    fill();
    for (FlexGrid* grid : {form->listActiveAds, form->listInactiveAds}) {
        // Rows() counts the header too, so 2 means the header and one blank row. An empty grid
        // keeps that row instead of shrinking to the header alone.
        EXPECT_EQ(grid->Rows(), 2);
        EXPECT_EQ(grid->TextMatrix(1, 0), "");
        EXPECT_EQ(grid->TextMatrix(0, 0), "    Title");
        EXPECT_EQ(grid->TextMatrix(0, 11), "    Date");
    }
    EXPECT_EQ(StatusPanelText(3), "Active Ads: 0");
    // A right click on the blank row opens no menu.
    EXPECT_FALSE(tab->preparePopup(*form->listInactiveAds, 1));
}

TEST_F(SellGridsTest, ListingsGoToTheirGridSortedByTitleWithCaseCounting)
{
    OwnListing marked = listing("bike", true, 9, "each");
    marked.Category2 = QStringLiteral("*Tandem"); // a custom category this user lacks
    marked.Negotiable = true;
    marked.Date = QDateTime(QDate(2026, 3, 4), QTime(10, 30));
    // The store order is mixed on purpose, so the sorted columns below can't come from the order
    // of adding. The last title carries tags and a tab character, which must stay plain text
    // within one cell.
    addListings({listing("Lamp", false), marked, listing("Bike", true, 10, "kg"),
                 listing("..", false), listing("Zebra <b>rug</b>\tx", false)});
    // A selection and an old mark that the refill must not keep.
    form->listActiveAds->setRow(1);
    fill();

    // Titles compare by character code, in which capitals come before small letters: Bike precedes
    // bike.
    EXPECT_EQ(column(*form->listActiveAds), (QStringList{"Bike", "bike"}));
    // The full stop sorts before the letters, so ".." comes first. An ad that can have no folder
    // is still listed.
    EXPECT_EQ(column(*form->listInactiveAds), (QStringList{"..", "Lamp", "Zebra <b>rug</b>\tx"}));
    EXPECT_EQ(StatusPanelText(3), "Active Ads: 2");
    const QStringList row = SellGrids::OwnAdRow(marked);
    // Twelve cells, indexes 0 to 11; the assertion protects the reads by index that follow.
    ASSERT_EQ(row.size(), 12);
    EXPECT_EQ(row[5], "9.00 each");
    EXPECT_EQ(row[6], "Y");
    // Price and unit are joined by a blank that stays when the unit is null, so the cell ends in
    // one.
    EXPECT_EQ(SellGrids::OwnAdRow(listing("x", false, 3, QString()))[5], "3.00 ");
    EXPECT_EQ(SellGrids::OwnAdRow(listing("x", false))[6], "N");
    // The marked ad is "bike", which sorting has put on row 2, behind "Bike".
    EXPECT_EQ(form->listActiveAds->TextMatrix(2, 5), "9.00 each");
    EXPECT_EQ(form->listActiveAds->TextMatrix(2, 11), row[11]);

    // Only the unknown custom category is marked.
    FlexGrid& active = *form->listActiveAds;
    // CellFontItalic() answers for the current cell, so row and column must be set before each
    // question. Column 3 holds the unknown *Tandem; column 2 beside it stays upright.
    active.setRow(2);
    active.setCol(3);
    EXPECT_TRUE(active.CellFontItalic());
    active.setCol(2);
    EXPECT_FALSE(active.CellFontItalic());
    // Refilled: no data row selected, sorted by title, picture on the Title header.
    fill();
    for (FlexGrid* grid : {form->listActiveAds, form->listInactiveAds}) {
        // Row 0 is the header, so this value stands for no ad being selected.
        EXPECT_EQ(grid->Row(), 0);
        EXPECT_EQ(grid->Tag(), "0-1");
        EXPECT_TRUE(grid->selectionModel()->selectedIndexes().isEmpty());
    }
    EXPECT_TRUE(form->txtAdTitle->text().isEmpty());
}

TEST_F(SellGridsTest, PriceAndDateSortOnValuesEitherWay)
{
    OwnListing late = listing("A", false, 10, "kg");
    late.Date = QDateTime(QDate(2026, 3, 4), QTime(23, 0));
    OwnListing early = listing("B", false, 9, "each");
    early.Date = QDateTime(QDate(2026, 3, 4), QTime(1, 0));
    OwnListing big = listing("C", false, 100, "each");
    big.Date = QDateTime(QDate(2025, 12, 31), QTime());
    addListings({late, early, big});
    // Filling sorts by title, so A, B and C are on rows 1, 2 and 3, the numbers the comparisons
    // below use.
    fill();
    FlexGrid& grid = *form->listInactiveAds;
    // CompareRows reads this shared flag, so each direction has to be set before the calls that
    // depend on it.
    mainWindowGlobals().SortDescending = false;
    // Compared as text, "10.00 kg" would come before "9.00 each", since 1 sorts before 9. The
    // numbers 9 and 10 give the order expected here.
    EXPECT_LT(SellGrids::CompareRows(grid, 2, 1, 5), 0);  // 9.00 each before 10.00 kg
    EXPECT_GT(SellGrids::CompareRows(grid, 3, 1, 5), 0);  // 100 after 10, not as text
    // 23:00 and 01:00 on 4 March count as equal, because only the day takes part in the
    // comparison.
    EXPECT_EQ(SellGrids::CompareRows(grid, 1, 2, 11), 0); // same day, other times
    EXPECT_LT(SellGrids::CompareRows(grid, 3, 1, 11), 0);
    mainWindowGlobals().SortDescending = true;
    // The same pair of rows as in the first check, with the sign reversed: the direction is
    // applied inside the comparison itself.
    EXPECT_GT(SellGrids::CompareRows(grid, 2, 1, 5), 0);

    // Through the grid: the header press on Price sorts ascending, then descending.
    mainWindowGlobals().SortDescending = false;
    // Five pixels into the Price section, column 5. The position is asked of the header, so the
    // test doesn't depend on column widths.
    const QPoint price(grid.horizontalHeader()->sectionViewportPosition(5) + 5, 5);
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, price);
    // Prices 9, 10 and 100 put B before A before C; the second press on the same header turns this
    // round.
    EXPECT_EQ(column(grid), (QStringList{"B", "A", "C"}));
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, price);
    EXPECT_EQ(column(grid), (QStringList{"C", "A", "B"}));
}

TEST_F(SellGridsTest, EachGridTakesItsListingsInOneInsertWithValuesFromTheListings)
{
    QList<OwnListing> listings;
    for (int i = 0; i < 10; ++i) {
        // Numbers 0, 3, 6 and 9 become active, which gives the 4 and 6 rows expected below. The
        // prices step by a tenth of a cent, finer than the two decimals shown: 10.003 appears as
        // 10.00.
        OwnListing l = listing(QStringLiteral("Ad %1").arg(i), i % 3 == 0, 10.004 - i * 0.001,
                               QStringLiteral("each"));
        l.Date = QDateTime(QDate(2026, 1, 1 + i), QTime(i, 0));
        listings << l;
    }
    addListings(listings);
    // Both recorders must be attached before fill(), or they would miss the inserts they count.
    RowInserts active(form->listActiveAds->model());
    RowInserts inactive(form->listInactiveAds->model());
    fill();
    // The fresh blank row, then all of the grid's ads at once.
    EXPECT_EQ(active.counts(), (QList<int>{1, 4}));
    EXPECT_EQ(inactive.counts(), (QList<int>{1, 6}));
    for (FlexGrid* grid : {form->listActiveAds, form->listInactiveAds}) {
        for (int row = 1; row < grid->Rows(); ++row) {
            SCOPED_TRACE(grid->TextMatrix(row, 0).toStdString());
            // The value stored for sorting has to equal the one read back from the cell's text.
            // With 10.003 shown as 10.00, keeping the unrounded price would make rows that look
            // alike sort as different.
            EXPECT_EQ(grid->CellValue(row, 5), GridValues::PriceValue(grid->TextMatrix(row, 5)));
            EXPECT_EQ(grid->CellValue(row, 11), GridValues::DateValue(grid->TextMatrix(row, 11)));
        }
    }
}

TEST_F(SellGridsTest, AUserSelectionLoadsTheEditorAndARefillEmptiesIt)
{
    OwnListing bike = listing("Bike", true, 1234.5, "pair");
    bike.SellerType = QStringLiteral("Commercial");
    bike.Negotiable = true;
    OwnListing odd = listing("Odd", false);
    odd.Category1 = QStringLiteral("Nowhere"); // not in the picker: left as it was
    odd.Country = QString();
    addListings({bike, odd});
    fill();
    form->LayoutSellEdit();
    form->show();

    // A real click is needed: only a selection made by the user loads the editor, while setRow()
    // from code does not.
    clickRow(*form->listActiveAds, 1);
    EXPECT_EQ(form->txtAdTitle->text(), "Bike");
    EXPECT_EQ(form->txtAdDescription->text(), "Bike for sale");
    EXPECT_EQ(form->cboAdCategory1->currentText(), "Vehicles");
    EXPECT_EQ(form->cboAdCategory2->currentText(), "Bicycles");
    EXPECT_EQ(form->cboAdCategory3->currentText(), "Road");
    EXPECT_EQ(form->cboAdCountry->currentText(), "Canada");
    EXPECT_EQ(form->cboAdState->currentText(), "Ontario");
    EXPECT_EQ(form->txtAdCity->text(), "Ottawa");
    // Two decimals and no grouping comma. The price check refuses a comma, so a text like
    // "1,234.50" could not be applied again.
    EXPECT_EQ(form->txtAdPrice->text(), "1234.50");
    EXPECT_EQ(form->txtAdUnit->text(), "pair");
    EXPECT_TRUE(form->chkNegotiable->isChecked());
    EXPECT_TRUE(form->optAdCommercial->isChecked());
    EXPECT_FALSE(form->optAdPrivate->isChecked());
    EXPECT_TRUE(form->btnApplyChanges->isEnabled());

    // The other grid: the first loses its selection, the editor shows the new ad.
    clickRow(*form->listInactiveAds, 1);
    // The two grids never keep a selection together here, so the editor's ad belongs to the one
    // clicked last.
    EXPECT_EQ(form->listActiveAds->Row(), 0);
    EXPECT_EQ(form->txtAdTitle->text(), "Odd");
    // Index -1 means no entry is chosen: a category the picker lacks isn't replaced by its first
    // entry.
    EXPECT_EQ(form->cboAdCategory1->currentIndex(), -1);
    // An ad without a country selects the picker's blank entry, whose text is a single space
    // rather than empty.
    EXPECT_EQ(form->cboAdCountry->currentText(), " ");
    EXPECT_FALSE(form->optAdCommercial->isChecked());
    EXPECT_TRUE(form->optAdPrivate->isChecked());

    // A refill moves the selection in code: the editor is emptied and stays empty.
    fill();
    EXPECT_TRUE(form->txtAdTitle->text().isEmpty());
    EXPECT_TRUE(form->txtAdDescription->text().isEmpty());
    // Neither seller type stays chosen in an emptied editor, whereas for a loaded ad one of the
    // two is checked.
    EXPECT_FALSE(form->optAdCommercial->isChecked() || form->optAdPrivate->isChecked());
}

TEST_F(SellGridsTest, KeyboardMovesLoadTheAdOfTheNewRow)
{
    addListings({listing("A", false), listing("B", false), listing("C", false)});
    fill();
    form->show();
    // The click gives the keys a starting row; each Down then counts as a selection by the user
    // and loads the next ad.
    clickRow(*form->listInactiveAds, 1);
    ASSERT_EQ(form->txtAdTitle->text(), "A");
    QTest::keyClick(form->listInactiveAds, Qt::Key_Down);
    EXPECT_EQ(form->txtAdTitle->text(), "B");
    QTest::keyClick(form->listInactiveAds, Qt::Key_Down);
    EXPECT_EQ(form->txtAdTitle->text(), "C");
}

TEST_F(SellGridsTest, PopupsFollowTheSelectionAndItsSize)
{
    addListings(
        {listing("A", false), listing("B", false), listing("C", false), listing("D", true)});
    fill();
    form->ShowTab(2); // the Tools items of the Sell tab show only with it
    FlexGrid& inactive = *form->listInactiveAds;
    // Selected from the bottom row upwards: rows 3 to 2.
    inactive.setRow(3);
    inactive.setRowSel(2);
    // preparePopup() does two things: it tells whether the menu may open on that row, and it
    // enables the items according to the selection. The item checks below rely on this call.
    EXPECT_TRUE(tab->preparePopup(inactive, 2));
    EXPECT_FALSE(tab->menuDeleteAdFromDisk->isEnabled());
    EXPECT_FALSE(tab->menuViewInactiveAd->isEnabled());
    EXPECT_FALSE(form->menuDeleteAd->isEnabled());
    // Making ads active works on several rows at once, unlike viewing and deleting, which need
    // exactly one.
    EXPECT_TRUE(tab->menuMakeActive->isEnabled());
    EXPECT_FALSE(tab->preparePopup(inactive, 1)); // outside the selection
    EXPECT_FALSE(tab->preparePopup(inactive, 0)); // the header row

    // Setting the row again reduces the selection to row 2 alone, which enables the items for a
    // single ad.
    inactive.setRow(2);
    EXPECT_TRUE(tab->preparePopup(inactive, 2));
    EXPECT_TRUE(tab->menuDeleteAdFromDisk->isEnabled());
    EXPECT_TRUE(tab->menuViewInactiveAd->isEnabled());
    EXPECT_TRUE(form->menuDeleteAd->isEnabled());

    // The right button itself: the menu opens over a selection of two rows, which stays.
    form->show();
    inactive.setRow(1);
    inactive.setRowSel(2);
    // Model rows start below the header, so index 1 is grid row 2, the lower end of the selection.
    const QRect second = inactive.visualRect(inactive.model()->index(1, 0));
    QTest::mousePress(inactive.viewport(), Qt::RightButton, {}, second.center());
    EXPECT_TRUE(tab->menuInactiveAdPopup->isVisible());
    EXPECT_EQ(inactive.Row(), 1);
    EXPECT_EQ(inactive.RowSel(), 2);
    // Hidden again, so that the next visibility check speaks only of the next press.
    tab->menuInactiveAdPopup->hide();
    // Outside the selection: no menu, and the other grid gives up its selection.
    form->listActiveAds->setRow(1);
    const QRect third = inactive.visualRect(inactive.model()->index(2, 0));
    QTest::mousePress(inactive.viewport(), Qt::RightButton, {}, third.center());
    EXPECT_FALSE(tab->menuInactiveAdPopup->isVisible());
    EXPECT_EQ(form->listActiveAds->Row(), 0);

    FlexGrid& active = *form->listActiveAds;
    active.setRow(1);
    EXPECT_TRUE(tab->preparePopup(active, 1));
    EXPECT_TRUE(tab->menuViewActiveAd->isEnabled());
    EXPECT_TRUE(tab->menuCopyShortcut->isEnabled());
}

TEST_F(SellGridsTest, PopupOffersAnUnknownCustomCategoryAndAdoptsIt)
{
    OwnListing custom = listing("Chair", false);
    custom.Category1 = QStringLiteral("*Antiques");
    // The two lower categories are left null, so only the first level has something to offer.
    custom.Category2 = QString();
    custom.Category3 = QString();
    addListings({custom});
    fill();
    FlexGrid& grid = *form->listInactiveAds;
    grid.setRow(1);
    ASSERT_TRUE(tab->preparePopup(grid, 1));
    // The item is found by its object name, and only after preparePopup() has set its text and
    // visibility for this ad.
    QAction* item = tab->menuInactiveAdPopup->findChild<QAction*>("menuInactiveAdCategory1");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->text(), "Add Category: *Antiques");
    // Triggering the item adds the category to the user's own at level 1, which the check below
    // looks up.
    item->trigger();
    EXPECT_TRUE(CategoryPathExists(1, QStringLiteral("*Antiques")));
}

} // namespace

TEST_F(SellGridsTest, ClosingTheWizardLeavesNoRowSelectedAndTheEditorEmpty)
{
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    addListings({listing("Bike", true), listing("Lamp", false), listing("Oven", false)});
    fill();
    form->show();
    // The inactive ads are sorted as Lamp, Oven, so row 2 is Oven. The row and the loaded editor
    // give the wizard's closing something to clear.
    clickRow(*form->listInactiveAds, 2);
    ASSERT_EQ(form->txtAdTitle->text(), "Oven");

    // The guarded pointer turns null if the wizard deletes itself while closing. The delete
    // further down then acts on null, which does nothing, instead of freeing it twice.
    QPointer<AdWizard> wizard = new AdWizard;
    wizard->show();
    wizard->CancelWizard();
    // Lets events posted during the closing run before the wizard is deleted and the grids are
    // checked.
    Wait::pumpFor(50);
    delete wizard.data();

    for (const FlexGrid* grid : {form->listActiveAds, form->listInactiveAds}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        EXPECT_EQ(grid->Row(), 0);
        EXPECT_TRUE(grid->selectionModel()->selectedIndexes().isEmpty());
    }
    EXPECT_TRUE(form->txtAdTitle->text().isEmpty());
    EXPECT_TRUE(form->txtAdDescription->text().isEmpty());
}
