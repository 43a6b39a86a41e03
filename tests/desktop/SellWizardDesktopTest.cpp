// The ad wizard over the Sell tab on a real desktop, where the window manager hands the
// focus back to the main window when the wizard closes.

#include "ads/AdWizard.h"
#include "SellTabOnDesktop.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace DesktopProbe;

namespace {

using SellWizardDesktopTest = SellTabOnDesktop;

QPoint rowCentre(const FlexGrid& grid, int row)
{
    const QRect cell = grid.visualRect(grid.model()->index(row - 1, 0));
    return grid.viewport()->mapToGlobal(cell.center());
}

} // namespace

TEST_F(SellWizardDesktopTest, ClosingTheWizardLeavesNoRowSelectedAndTheEditorEmpty)
{
    addListing(QStringLiteral("Bike"), true);
    addListing(QStringLiteral("Lamp"), false);
    addListing(QStringLiteral("Oven"), false);
    showSellTab();
    MainForm& form = *this->form;
    click(rowCentre(*form.listInactiveAds, 2));
    ASSERT_TRUE(waitUntil([&] { return form.txtAdTitle->text() == "Oven"; }, 10000))
        << form.txtAdTitle->text().toStdString();

    QPointer<AdWizard> wizard = new AdWizard;
    wizard->show();
    ASSERT_TRUE(waitUntil([&] { return isReadyForInput(wizard); }));
    ASSERT_TRUE(pressKeys("Alt+F4"));
    ASSERT_TRUE(waitUntil([&] { return !wizard || !wizard->isVisible(); }));
    // The main window is active again, with the focus in the Active grid.
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == form.winId(); }, 10000))
        << describe(form.winId()).toStdString();
    ASSERT_TRUE(waitUntil([&] { return form.listActiveAds->hasFocus(); }, 10000));
    QTest::qWait(300);

    for (const FlexGrid* grid : {form.listActiveAds, form.listInactiveAds}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        EXPECT_EQ(grid->Row(), 0);
        EXPECT_TRUE(grid->selectionModel()->selectedIndexes().isEmpty());
    }
    EXPECT_TRUE(form.txtAdTitle->text().isEmpty()) << form.txtAdTitle->text().toStdString();
    delete wizard.data();
}
