/*
 * Tells picking an entry from merely stepping to it. The combo box's activated signal fires for
 * both, while the OnEntryPicked callback may run only for a choice made in the open list or for
 * Return. Each user action in the table runs on a fresh three-entry combo box, with activations
 * and picks counted side by side.
 */
#include "foundation/EntryPicks.h"

#include <functional>
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWheelEvent>

namespace {

void clickInOpenList(QComboBox& combo, int index)
{
    combo.showPopup();
    QAbstractItemView* list = combo.view();
    const QRect item = list->visualRect(combo.model()->index(index, 0));
    // visualRect is in viewport coordinates, so the click goes to the viewport, not to the view.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
}

void returnInOpenList(QComboBox& combo)
{
    combo.showPopup();
    QTest::keyClick(combo.view(), Qt::Key_Down);
    QTest::keyClick(combo.view(), Qt::Key_Return);
}

void escapeThenDown(QComboBox& combo)
{
    combo.showPopup();
    // Escape closes the list without choosing, so Down then steps the closed box from entry 0 to
    // 1: one activation, no pick.
    QTest::keyClick(combo.view(), Qt::Key_Escape);
    QTest::keyClick(&combo, Qt::Key_Down);
}

void wheelDown(QComboBox& combo)
{
    const QPointF centre = QRectF(combo.rect()).center();
    // An angle of -120 is one notch down, which moves to the next entry.
    QWheelEvent wheel(centre, combo.mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&combo, &wheel);
}

} // namespace

TEST(EntryPicks, APickInTheOpenListOrReturnPicksAndStepsThroughTheClosedListDoNot)
{
    const struct
    {
        const char* name;
        std::function<void(QComboBox&)> act;
        int chosen;  // the entry shown afterwards
        int choices; // the list's activations
        int picks;
    } cases[] = {
        {"a click in the open list", [](QComboBox& c) { clickInOpenList(c, 2); }, 2, 1, 1},
        {"Return in the open list", returnInOpenList, 1, 1, 1},
        {"Down on the closed list", [](QComboBox& c) { QTest::keyClick(&c, Qt::Key_Down); }, 1, 1,
         0},
        {"the wheel over the closed list", wheelDown, 1, 1, 0},
        {"Escape in the open list, then Down", escapeThenDown, 1, 1, 0},
        {"Return on the closed list", [](QComboBox& c) { QTest::keyClick(&c, Qt::Key_Return); }, 0,
         1, 1},
        {"Down, then Return on the closed list",
         [](QComboBox& c) {
             // Down activates entry 1 and Return activates it again, hence two choices but one
             // pick.
             QTest::keyClick(&c, Qt::Key_Down);
             QTest::keyClick(&c, Qt::Key_Return);
         },
         1, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox combo;
        combo.addItems({"Vehicles", "Home", "Garden"});
        combo.show();
        int choices = 0;
        int picks = 0;
        int choicesAtPick = -1;
        QObject::connect(&combo, &QComboBox::activated, [&] { ++choices; });
        // Records how many activations were already counted when the pick arrived; -1 would mean
        // none came.
        OnEntryPicked(&combo, [&] {
            ++picks;
            choicesAtPick = choices;
        });
        c.act(combo);
        EXPECT_EQ(combo.currentIndex(), c.chosen);
        EXPECT_EQ(choices, c.choices);
        EXPECT_EQ(picks, c.picks);
        // A pick comes after the choice it confirms has been handled.
        if (c.picks > 0) {
            EXPECT_EQ(choicesAtPick, c.choices);
        }
        combo.hidePopup();
    }
}
