/*
 * Checks the window helpers on real widgets: unit conversion, opening a combo's list, finding the
 * list item under a point, and keeping a window on top. ListIndexAt takes its points in twips, so
 * the tests measure the items in pixels with Qt and convert through twipsX and twipsY. Item
 * positions are read only after the list has been resized and shown.
 */
#include "foundation/WindowHelpers.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

// Pixels are twips times dpi over 1440. So 7.5 at 96 dpi is 0.5 and goes down to 0, while 22.5 is
// 1.5 and goes up to 2.
TEST(WindowHelpers, TwipsToPixelsRoundsHalfToEven)
{
    struct Case
    {
        double twips, dpi;
        int pixels;
    };
    const Case cases[] = {
        {1440, 96, 96},  {15, 96, 1},    {7.5, 96, 0},   {22.5, 96, 2},
        {5070, 96, 338}, {1335, 96, 89}, {300, 120, 25}, {9720, 144, 972},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
}

TEST(WindowHelpers, DropDownComboNeedsAComboWithTwoItems)
{
    for (int items : {0, 1, 2, 3}) {
        QComboBox combo;
        for (int i = 0; i < items; ++i)
            combo.addItem(QString::number(i));
        combo.show();
        EXPECT_EQ(DropDownCombo(&combo), items >= 2) << items << " items";
        EXPECT_EQ(combo.view()->isVisible(), items >= 2) << items << " items";
        combo.hidePopup();
    }
    QLineEdit edit;
    EXPECT_FALSE(DropDownCombo(&edit));
    EXPECT_FALSE(DropDownCombo(nullptr));
}

namespace {

// A point in twips at the middle of the given pixel column and row.
float twipsX(int px)
{
    return float(px * TwipsPerPixelX());
}
float twipsY(int py)
{
    return float(py * TwipsPerPixelY());
}

} // namespace

TEST(WindowHelpers, ListIndexAtHitsTheItemUnderThePoint)
{
    QListWidget list;
    for (int i = 0; i < 40; ++i)
        list.addItem(QStringLiteral("item %1").arg(i));
    // Forty items cannot fit in 120 pixels, so the list can be scrolled further down.
    list.resize(200, 120);
    list.show();
    const QRect first = list.visualRect(list.model()->index(0, 0));
    const QRect second = list.visualRect(list.model()->index(1, 0));
    ASSERT_FALSE(first.isEmpty());

    EXPECT_EQ(ListIndexAt(&list, twipsX(first.center().x()), twipsY(first.center().y())), 0);
    EXPECT_EQ(ListIndexAt(&list, twipsX(second.center().x()), twipsY(second.center().y())), 1);
    // The line between two items belongs to the upper one.
    EXPECT_EQ(ListIndexAt(&list, twipsX(5), twipsY(second.top())), 0);
    EXPECT_EQ(ListIndexAt(&list, twipsX(5), twipsY(second.top() + 1)), 1);

    // Scrolled down, the top of the client area hits the first item in view, not item 0.
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    // Pixel row 1 is used rather than 0, as an item's top line counts for the item above.
    const QModelIndex top = list.indexAt(QPoint(5, 1));
    ASSERT_TRUE(top.isValid());
    // Without a real scroll, a ListIndexAt that ignored scrolling would pass the check below.
    ASSERT_GT(top.row(), 0);
    EXPECT_EQ(ListIndexAt(&list, twipsX(5), twipsY(1)), top.row());
}

TEST(WindowHelpers, ListIndexAtMissesBelowTheItemsAndOnOtherControls)
{
    QListWidget list;
    list.addItems({"a", "b"});
    list.resize(200, 200);
    list.show();
    const QRect last = list.visualRect(list.model()->index(1, 0));
    EXPECT_EQ(ListIndexAt(&list, twipsX(5), twipsY(last.bottom() + 10)), -1);
    EXPECT_EQ(ListIndexAt(&list, twipsX(5), twipsY(-3)), -1);

    QComboBox combo;
    combo.addItems({"a", "b"});
    EXPECT_EQ(ListIndexAt(&combo, 0, 0), -1);
}

// Changing the flags of a shown window in Qt hides it, so MakeTopmost has to leave it visible
// again and at its old place.
TEST(WindowHelpers, MakeTopmostKeepsThePlace)
{
    QWidget window;
    window.setGeometry(50, 60, 300, 200);
    window.show();
    const QRect before = window.geometry();
    MakeTopmost(&window);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), before);
}
