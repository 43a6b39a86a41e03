// The ad forms from the keyboard alone: Tab moves on from the wizard's long text boxes, and
// the arrows step through a closed category list while only a pick opens the next level's
// list, in the wizard and in the Sell tab's editor.

#include "ads/AdWizard.h"
#include "ads/AdWizardModel.h"
#include "DesktopProbe.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/ScopedXdgHome.h"
#include "foundation/TextUtils.h"
#include "mainwindow/Pickers.h"
#include "mainwindow/ShellServices.h"
#include "SellTabOnDesktop.h"
#include "server/ReferenceData.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

using namespace DesktopProbe;

namespace {

// Vehicles > (Bicycles > (Road, Mountain), Cars); Home > Kitchen; Garden.
void useCategories()
{
    // Each row holds a number, a name and the number of the row above it in the tree, 0 for the
    // top level. "Road" has 4, which is "Bicycles", which has 1, "Vehicles": three levels deep.
    // "Garden" is nobody's parent, which gives the tests a category with an empty next level.
    referenceTables().ServerCategories = {{1, QStringLiteral("Vehicles"), 0},
                                          {2, QStringLiteral("Home"), 0},
                                          {3, QStringLiteral("Garden"), 0},
                                          {4, QStringLiteral("Bicycles"), 1},
                                          {5, QStringLiteral("Cars"), 1},
                                          {6, QStringLiteral("Kitchen"), 2},
                                          {7, QStringLiteral("Road"), 4},
                                          {8, QStringLiteral("Mountain"), 4},
                                          {}};
}

QStringList entries(const QComboBox& combo)
{
    // Blank entries are kept, so an expected list has to name them too.
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

bool listOpen(const QComboBox& combo)
{
    // An open list lives in a popup window of its own, the one its view belongs to. Comparing
    // windows tells this combo's list from another combo's, and with no popup at all the answer is
    // false.
    return QApplication::activePopupWidget() == combo.view()->window();
}

// Steps through a closed list of three levels, none chosen yet: each step fills the next level
// at once, and no list opens. Back on the first category, Return opens the next level's list;
// picking "Bicycles" there opens the third level's list.
void stepThenPick(QComboBox& level1, QComboBox& level2, QComboBox& level3)
{
    ASSERT_TRUE(waitUntil([&] { return focusWidget() == &level1; }));
    // The key to press, the category it must land on, and the whole list the second level must
    // then hold. Each list starts with the blank entry; "Garden" has no children, so only the
    // blank remains and the entries of "Home" must be gone.
    const struct
    {
        const char* key;
        const char* category;
        QStringList next;
    } steps[] = {
        {"Down", "Vehicles", {" ", "Bicycles", "Cars"}},
        {"Down", "Home", {" ", "Kitchen"}},
        {"Down", "Garden", {" "}},
        {"Up", "Home", {" ", "Kitchen"}},
        {"Up", "Vehicles", {" ", "Bicycles", "Cars"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.category);
        pressKeys(QString::fromLatin1(step.key));
        // The next key is sent only when both the category and the list below it have changed, so
        // no step is judged by what the one before it left.
        ASSERT_TRUE(waitUntil([&] {
            return level1.currentText() == QLatin1String(step.category) &&
                   entries(level2) == step.next;
        })) << level1.currentText().toStdString();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(focusWidget(), &level1);
    }

    // "Vehicles" is already current, so Return changes no text; it is the pick itself that opens
    // the second level's list.
    pressKeys(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return listOpen(level2); }));
    QAbstractItemView& list = *level2.view();
    // The rows are blank 0, "Bicycles" 1 and "Cars" 2. The list may open with no row or the blank
    // one current, so Down is pressed until row 1 is reached: from -1 that takes two presses, from
    // 0 one. The limit of four ends the loop if the keys have no effect.
    for (int tries = 0; tries < 4 && list.currentIndex().row() != 1; ++tries) {
        const int row = list.currentIndex().row();
        pressKeys(QStringLiteral("Down"));
        // Waits for the row to move before the loop looks again; otherwise a slow key would be
        // pressed twice and run past "Bicycles".
        waitUntil([&] { return list.currentIndex().row() != row; });
    }
    pressKeys(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return listOpen(level3); }));
    EXPECT_EQ(level2.currentText(), QStringLiteral("Bicycles"));
    EXPECT_EQ(entries(level3), QStringList({" ", "Road", "Mountain"}));
    saveScreen(level1.window()->objectName() + QStringLiteral("-category-picked-by-keys"));
    // Closes the third list without a pick, so no popup is left holding the keyboard when the test
    // ends.
    pressKeys(QStringLiteral("Escape"));
    EXPECT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
}

// Sets up the category tables and a stored e-mail address before any wizard exists. The tests then
// create the wizard through openOnListingStep and drive it by keys alone.
class WizardKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(available()) << "not on the test desktop";
        ResetAdWizardGlobals();
        useCategories();
        // openOnListingStep types no address: it leaves the e-mail step by the access key alone,
        // with this one stored.
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingEmail),
                             QStringLiteral("ann@example.org"));
    }
    void TearDown() override
    {
        // The wizard goes before the stores and tables are reset, so it never outlives them. If a
        // test made none, the pointer is null and nothing happens.
        delete wizard.data();
        ResetOwnListingsStore();
        resetOwnAdsServices();
        ResetAdWizardGlobals();
        resetReferenceTables();
    }

    // The wizard in front, moved on to its listing step by its access key.
    void openOnListingStep()
    {
        // Kept in the fixture and not in the test, so that TearDown deletes it even when an ASSERT
        // ends the test early.
        wizard = new AdWizard;
        wizard->show();
        ASSERT_TRUE(waitUntil([&] { return isReadyForInput(wizard); }))
            << describe(wizard->winId()).toStdString();
        ASSERT_TRUE(waitUntil([&] { return focusWidget() == wizard->tb_email; }));
        pressKeys(QStringLiteral("Alt+n"));
        // The step and the focus are awaited together, because the tests start typing the title
        // straight away.
        ASSERT_TRUE(waitUntil(
            [&] { return wizard->model().CurrentStep == 1 && focusWidget() == wizard->tb_title; }));
    }

    // Tab until the focus reaches `control` (a person would see where it goes).
    static bool tabTo(QWidget* control)
    {
        // The focus is looked at before each press, so a control that already has it gets no Tab.
        // After 30 presses the search gives up, which also ends it when a box keeps the focus or
        // the control is not in the tab order.
        for (int presses = 0; presses < 30; ++presses) {
            if (focusWidget() == control)
                return true;
            QWidget* before = focusWidget();
            pressKeys(QStringLiteral("Tab"));
            // One Tab at a time: a second one sent before the focus has moved could carry it past
            // `control` unseen.
            waitUntil([&] { return focusWidget() != before; });
        }
        // The loop looks before it presses, so the result of the last press is still to be
        // checked.
        return focusWidget() == control;
    }

    ScopedXdgHome xdg;
    ScopedProgramFolder folder;
    Questions::ScriptedAnswers answers{{}, Questions::Ok};
    QPointer<AdWizard> wizard;
};

using SellEditorKeysTest = SellTabOnDesktop;

} // namespace

TEST_F(WizardKeysTest, TabMovesOnFromTheDescriptionAndTheTerms)
{
    openOnListingStep();
    typeText(QStringLiteral("Bike"));
    ASSERT_TRUE(tabTo(wizard->cbo_category1));
    // One step down from no choice picks the first category, before the wizard is asked to move
    // on.
    pressKeys(QStringLiteral("Down"));
    ASSERT_TRUE(waitUntil([&] { return !wizard->cbo_category1->currentText().isEmpty(); }));
    pressKeys(QStringLiteral("Alt+n"));
    ASSERT_TRUE(waitUntil([&] {
        return wizard->model().CurrentStep == 2 && focusWidget() == wizard->tb_description;
    }));
    typeText(QStringLiteral("Fast"));
    pressKeys(QStringLiteral("Tab"));
    EXPECT_TRUE(waitUntil([&] { return focusWidget() != wizard->tb_description; }));
    // The text is compared whole: a Tab taken as a character would stand after "Fast".
    EXPECT_EQ(wizard->tb_description->toPlainText(), QStringLiteral("Fast"));

    pressKeys(QStringLiteral("Alt+n"));
    ASSERT_TRUE(waitUntil([&] { return wizard->model().CurrentStep == 3; }));
    ASSERT_TRUE(tabTo(wizard->chk_IncludeTerms));
    pressKeys(QStringLiteral("space"));
    // Tab passes over a disabled widget, so the terms box must be enabled before the next press or
    // the focus would go past it.
    ASSERT_TRUE(waitUntil([&] { return wizard->tb_terms->isEnabled(); }));
    pressKeys(QStringLiteral("Tab"));
    ASSERT_TRUE(waitUntil([&] { return focusWidget() == wizard->tb_terms; }));
    typeText(QStringLiteral("Cash only"));
    pressKeys(QStringLiteral("Tab"));
    // The exact next control is named here, so this fails both when Tab stays in the terms box and
    // when the order of the controls changes.
    EXPECT_TRUE(waitUntil([&] { return focusWidget() == wizard->btn_SaveText; }));
    EXPECT_EQ(wizard->tb_terms->toPlainText(), QStringLiteral("Cash only"));
}

TEST_F(WizardKeysTest, TheArrowsStepThroughCategoryOneAndAPickOpensTheNextList)
{
    openOnListingStep();
    typeText(QStringLiteral("Bike"));
    ASSERT_TRUE(tabTo(wizard->cbo_category1));
    stepThenPick(*wizard->cbo_category1, *wizard->cbo_category2, *wizard->cbo_category3);
}

TEST_F(SellEditorKeysTest, TheArrowsStepThroughCategoryOneAndAPickOpensTheNextList)
{
    useCategories();
    addListing(QStringLiteral("Bike"), false);
    showSellTab();
    shellServices().MainFormReady = [] { return true; };
    // Fills the editor's three combos from the tables set above. The single space passed here is
    // the blank entry that stepThenPick expects at the head of the lists.
    Pickers::FillCategoryCombo(*form->cboAdCategory1, *form->cboAdCategory2, *form->cboAdCategory3,
                               false, QStringLiteral(" "));
    pressKeys(QStringLiteral("Alt+d")); // "E&dit Listings" shows the editor
    // A widget that isn't visible cannot take the keyboard focus, so the editor has to be showing
    // before setFocus.
    ASSERT_TRUE(waitUntil([&] { return form->cboAdCategory1->isVisible(); }));
    form->cboAdCategory1->setFocus();
    // An ASSERT that fails in there returns only to this line, so the resets below still run.
    stepThenPick(*form->cboAdCategory1, *form->cboAdCategory2, *form->cboAdCategory3);
    resetShellServices();
    resetReferenceTables();
}
