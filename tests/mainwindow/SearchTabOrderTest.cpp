// Tab walks the Search tab in the order a person fills it in, and leaves a grid at once.

#include "mainwindow/FlexGrid.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHooks.h"
#include "server/ScopedSettingsFolder.h"
#include "support/ScopedProgramFolder.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

class SearchTabOrderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.resize(1000, 700);
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void TearDown() override { resetMainFormHooks(); }

    // The controls the Tab key reaches from `start`, `count` presses, by name.
    QStringList walk(QWidget* start, int count, Qt::KeyboardModifiers modifiers = {})
    {
        start->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([&] { return start->hasFocus(); }));
        QStringList names{start->objectName()};
        for (int i = 0; i < count; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            names << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                  : QString());
        }
        return names;
    }

    ScopedSettingsFolder settings;
    ScopedProgramFolder folder;
    MainForm form;
};

} // namespace

TEST_F(SearchTabOrderTest, CriteriaThenTheButtonsThenTheGrids)
{
    // Tab enters the seller-type options at the top one and leaves them with the next press.
    QWidget* topOption = form.optPrivate;
    for (QWidget* option : {form.optCommercial, form.optBoth})
        if (option->geometry().top() < topOption->geometry().top())
            topOption = option;
    const QStringList expected{
        "cboCategory1",  "cboCategory2", "cboCategory3",          "txtKeywords",
        "txtUserName",   "txtMaxPrice",  "txtMinPrice",           "cboCountry",
        "cboState",      "txtCity",      topOption->objectName(), "btnSearch",
        "btnSaveSearch", "btnSaveAd",    "btnClearCriteria",      "listResults",
        "listDownloaded"};
    EXPECT_EQ(walk(form.cboCategory1, int(expected.size()) - 1).join(' ').toStdString(),
              expected.join(' ').toStdString());
}

TEST_F(SearchTabOrderTest, TabLeavesAGridWhateverItHolds)
{
    FlexGrid& grid = *form.listResults;
    for (int row = 0; row < 50; ++row)
        grid.AddItem({QStringLiteral("Title %1").arg(row), QStringLiteral("Description")});
    grid.setRow(3);
    EXPECT_EQ(walk(&grid, 1).join(' ').toStdString(), "listResults listDownloaded");
    EXPECT_EQ(walk(&grid, 1, Qt::ShiftModifier).join(' ').toStdString(),
              "listResults btnClearCriteria");

    // The arrows still move inside it.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.RowSel(), 4);
    EXPECT_TRUE(grid.hasFocus());
}
