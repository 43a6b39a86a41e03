/*
 * Drives a real main window through its menus, toolbar, tabs, pickers and grids, and checks what
 * it then shows or what it asks of the rest of the program. Each test builds its own MainForm and,
 * where it has to watch or steer a call, puts lambdas into the global hooks and services. It then
 * acts through actions, signals or the form's methods and reads the form's public members. The
 * hooks, hint state, question script and reference tables are shared by the whole process, so the
 * fixture resets them after each test.
 */
#include "mainwindow/MainForm.h"

#include "mainwindow/FlexGrid.h"
#include "mainwindow/Hints.h"
#include "mainwindow/MainFormHooks.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/TransferServices.h"
#include "platform/Questions.h"
#include "platform/ShellOpen.h"
#include "server/ReferenceData.h"
#include "server/RequestQueue.h"
#include "server/ScopedSettingsFolder.h"
#include "support/ScopedProgramFolder.h"
#include "support/WebServerAddress.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

namespace {

class MainFormTest : public ::testing::Test
{
protected:
    // The form is a local of the test body and is already gone when this runs. Some replaced hooks
    // capture locals of that body by reference, so they must be dropped before the next test could
    // call them.
    void TearDown() override
    {
        resetMainFormHooks();
        resetOwnAdsServices();
        resetTransferServices();
        Hints::resetHintState();
        Questions::removeScript();
        resetReferenceTables();
    }

    // Members are destroyed after TearDown, so both folders are still in place while the resets
    // run.
    ScopedSettingsFolder settings;
    ScopedProgramFolder folder;
};

// Gives the menu's entries in order, with "-" for a separator, so that one list comparison checks
// captions, order and the separator's place together.
QStringList captionsOf(const QMenu* menu)
{
    QStringList captions;
    for (const QAction* action : menu->actions())
        captions.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

} // namespace

TEST_F(MainFormTest, MenusCarryTheirRunTimeCaptionsAndShortcuts)
{
    MainForm form;
    EXPECT_EQ(form.menuMainFile->title(), QStringLiteral("&File"));
    EXPECT_EQ(form.menuTools->title(), QStringLiteral("&Tools"));
    EXPECT_EQ(form.menuWindow->title(), QStringLiteral("&Window"));
    EXPECT_EQ(form.menuHelp->title(), QStringLiteral("&Help"));
    // The comparison is exact, so an added, missing or moved item fails here too.
    EXPECT_EQ(captionsOf(form.menuHelp),
              (QStringList{"Hints", "Quick Tour of Bazvin", "Help on the Web", "Report Bug",
                           "Firewall Test", "-", "About Bazvin"}));
    EXPECT_EQ(captionsOf(form.menuWindow),
              (QStringList{"&Search", "S&aved", "S&ell", "&Traffic", "&Browser", "&Chat"}));
    const std::pair<QAction*, QKeySequence> shortcuts[] = {
        {form.menuFileExit, QKeySequence(Qt::CTRL | Qt::Key_F4)},
        {form.menuDeleteAd, QKeySequence(Qt::Key_Delete)},
        {form.menuSettings, QKeySequence(Qt::Key_F3)},
        {form.menuWindowSearch, QKeySequence(Qt::Key_F5)},
        {form.menuWindowSaved, QKeySequence(Qt::Key_F6)},
        {form.menuWindowSell, QKeySequence(Qt::Key_F7)},
        {form.menuWindowTraffic, QKeySequence(Qt::Key_F8)},
        {form.menuWindowBrowser, QKeySequence(Qt::Key_F9)},
        {form.menuWindowChat, QKeySequence(Qt::Key_F11)},
        {form.menuHelpF1, QKeySequence(Qt::Key_F1)},
    };
    // The caption is added to the failure message because the loop's line number alone would not
    // tell which action has the wrong keys.
    for (const auto& [action, keys] : shortcuts)
        EXPECT_EQ(action->shortcut(), keys) << action->text().toStdString();
    // The padding spaces are part of the button captions and must be kept.
    EXPECT_EQ(form.toolSell->text(), QStringLiteral("Sell        "));
    EXPECT_EQ(form.toolBrowser->text(), QStringLiteral(" Browser"));
    EXPECT_EQ(form.btnSearch->text(), QStringLiteral("S&earch"));
    EXPECT_FALSE(form.menuDeleteAd->isEnabled());
}

// Tab 0 is Search, 1 Saved, 2 Sell and 3 Traffic. The ad items of the menu belong to tab 2 alone,
// as the steps to tabs 2 and 3 show.
TEST_F(MainFormTest, ShowTabSwitchesFramesButtonsAndTheAdItems)
{
    MainForm form;
    form.resize(900, 650);
    // A widget's isVisible() is true only when its window is shown, so without this the frame
    // checks below would fail on the right tab as well.
    form.show();
    int locationLoads = 0;
    // Installed after the form is built, so only calls made by the tab switches below are counted.
    mainFormHooks().LoadSearchLocation = [&] { ++locationLoads; };
    EXPECT_TRUE(form.toolSearch->isChecked());
    EXPECT_FALSE(form.menuNewAd->isVisible());

    form.ShowTab(2);
    EXPECT_EQ(form.CurrentTab, 2);
    EXPECT_TRUE(form.fraTab[2]->isVisible());
    EXPECT_FALSE(form.fraTab[0]->isVisible());
    EXPECT_TRUE(form.toolSell->isChecked());
    EXPECT_FALSE(form.toolSearch->isChecked());
    EXPECT_TRUE(form.menuNewAd->isVisible());
    EXPECT_TRUE(form.menuDeleteAd->isVisible());
    EXPECT_TRUE(form.menuToolsAdSeparator->isVisible());

    form.ShowTab(3);
    EXPECT_FALSE(form.menuNewAd->isVisible());

    // Back to Search with no country chosen restores the saved location; with one it does not.
    form.ShowTab(0);
    EXPECT_EQ(locationLoads, 1);
    // QComboBox makes the first item added to an empty box the current one, so this line also
    // chooses Canada. The return to tab 0 then finds a choice and the count stays at 1.
    form.cboCountry->addItem(QStringLiteral("Canada"));
    form.ShowTab(1);
    form.ShowTab(0);
    EXPECT_EQ(locationLoads, 1);
}

// Picks the entry with this text as a person does, so that the picker's commands run.
void choose(QComboBox* picker, const char* text)
{
    // A failed ASSERT leaves only this helper, not the calling test. The check keeps a missing
    // text, for which findText gives -1, from being passed on as an index.
    const int index = picker->findText(QString::fromLatin1(text));
    ASSERT_GE(index, 0) << text;
    picker->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which Qt sends only for a person's
    // choice, so it is emitted by hand.
    emit picker->activated(index);
}

// Runs the same steps on the Search pickers and on the ad editor's, which differ in their
// catch-all text and in whether the first category level offers it.
TEST_F(MainFormTest, EachTabsPickersFillTheLevelBelowWithThatTabsCatchAll)
{
    ReferenceTables& t = referenceTables();
    // An empty entry ends each table. The number beside a country is what its regions refer to, so
    // USA with 2 brings up Ohio and leaves out Ontario with 1.
    t.Countries = {{QStringLiteral("Canada"), 1}, {QStringLiteral("USA"), 2}, {}};
    t.Regions = {{QStringLiteral("Ontario"), 1, QStringLiteral("ON")},
                 {QStringLiteral("Ohio"), 2, QStringLiteral("OH")},
                 {}};
    // Each entry holds its number, its name and its parent's number, with 0 for the top level.
    // Sports (1) thus leads to Bikes (parent 1), and Bikes (2) to Road (parent 2).
    t.ServerCategories = {{1, QStringLiteral("Sports"), 0},
                          {2, QStringLiteral("Bikes"), 1},
                          {3, QStringLiteral("Road"), 2},
                          {}};
    MainForm form;
    // The tables must be filled before this call, since the pickers take their entries from them.
    form.fillPickers();
    const struct
    {
        QComboBox *country, *state, *level1, *level2, *level3;
        const char* catchAll;
        QStringList firstLevel;
    } tabs[] = {
        {form.cboCountry,
         form.cboState,
         form.cboCategory1,
         form.cboCategory2,
         form.cboCategory3,
         "ALL",
         {"ALL", "Sports"}},
        {form.cboAdCountry,
         form.cboAdState,
         form.cboAdCategory1,
         form.cboAdCategory2,
         form.cboAdCategory3,
         " ",
         {"Sports"}},
    };
    auto entries = [](const QComboBox* picker) {
        QStringList texts;
        for (int i = 0; i < picker->count(); ++i)
            texts << picker->itemText(i);
        return texts;
    };
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.level1->objectName().toStdString());
        EXPECT_EQ(entries(tab.level1), tab.firstLevel);
        choose(tab.country, "USA");
        // The catch-all stands last among the states but first in the lower category levels.
        EXPECT_EQ(entries(tab.state), (QStringList{"Ohio", tab.catchAll}));
        choose(tab.level1, "Sports");
        EXPECT_EQ(entries(tab.level2), (QStringList{tab.catchAll, "Bikes"}));
        choose(tab.level2, "Bikes");
        EXPECT_EQ(entries(tab.level3), (QStringList{tab.catchAll, "Road"}));
    }
}

// Tab 0 is current from the start, so ShowTab(0) must return before it reaches the hint. The move
// to tab 1 proves that hints were on and would have been recorded.
TEST_F(MainFormTest, ShowingTheSameTabDoesNothingNotEvenTheHint)
{
    MainForm form;
    Hints::hintState().HintsEnabled = true;
    form.ShowTab(0);
    EXPECT_TRUE(Hints::hintState().LastHintKey.isEmpty());
    form.ShowTab(1);
    EXPECT_EQ(Hints::hintState().LastHintSection, QStringLiteral("SAVED"));
    EXPECT_EQ(Hints::hintState().LastHintKey, QStringLiteral("OPEN"));
}

TEST_F(MainFormTest, EachTabsToolbarButtonAndWindowItemShowIt)
{
    MainForm form;
    // Listed in the order of the tabs they show, 1, 2, 3 and then 0, because the loop works out
    // the expected tab from the position.
    const std::pair<QAction*, QAction*> commands[] = {
        {form.toolSaved, form.menuWindowSaved},
        {form.toolSell, form.menuWindowSell},
        {form.toolTraffic, form.menuWindowTraffic},
        {form.toolSearch, form.menuWindowSearch},
    };
    int lastTab = 0;
    for (const auto& [button, item] : commands) {
        // Starting from 0 this gives 1, 2, 3 and, from (3 + 1) % 4, back to 0.
        const int tab = (lastTab + 1) % 4;
        button->trigger();
        EXPECT_EQ(form.CurrentTab, tab) << button->text().toStdString();
        EXPECT_TRUE(button->isChecked());
        // Goes back first, so that the menu item has to make the switch itself; otherwise the tab
        // would already be right.
        form.ShowTab(lastTab);
        item->trigger();
        EXPECT_EQ(form.CurrentTab, tab) << item->text().toStdString();
        lastTab = tab;
    }
}

TEST_F(MainFormTest, ToolbarBrowserKeepsTheCurrentTabPressed)
{
    MainForm form;
    form.ShowTab(1);
    // The Browser button opens a page and is no tab, so the pressed state must stay with Saved.
    form.toolBrowser->trigger();
    EXPECT_TRUE(form.toolSaved->isChecked());
    // Clicking the pressed tab's button again leaves it pressed.
    form.toolSaved->trigger();
    // Triggering a checkable action that is already checked could switch it off, which would leave
    // no tab button pressed.
    EXPECT_TRUE(form.toolSaved->isChecked());
    EXPECT_EQ(form.CurrentTab, 1);
}

TEST_F(MainFormTest, EveryGridHasItsHeadersAndTheSellEditorStartsHidden)
{
    MainForm form;
    form.resize(900, 650);
    form.show();
    // Row 0 holds the headers, and the leading spaces belong to the texts.
    EXPECT_EQ(form.listsrchhist->TextMatrix(0, 1), QStringLiteral("    Keyword(s)"));
    EXPECT_EQ(form.listActiveAds->TextMatrix(0, 11), QStringLiteral("    Date"));
    EXPECT_EQ(form.listUploads->TextMatrix(0, 6), QStringLiteral("Date/Time Started"));
    // The Sell tab has to be in front, since the title frame would count as hidden on another tab
    // whatever the editor's mode.
    form.ShowTab(2);
    EXPECT_FALSE(form.fraAdTitle->isVisible());
    EXPECT_FALSE(form.btnApplyChanges->isEnabled());
    // One click opens the editor, enables Apply Changes and turns the button's own caption into
    // the one for hiding it.
    form.btnEditListings->click();
    EXPECT_TRUE(form.fraAdTitle->isVisible());
    EXPECT_TRUE(form.btnApplyChanges->isEnabled());
    EXPECT_EQ(form.btnEditListings->text(), QStringLiteral("Hi&de"));
    form.resize(1000, 700); // the mode survives a resize
    EXPECT_TRUE(form.fraAdTitle->isVisible());
}

TEST_F(MainFormTest, TheGridsFillTheWindow)
{
    MainForm form;
    form.resize(1000, 700);
    form.show();
    // A widget's geometry is relative to its parent, so the grid is compared with the height of
    // the tab's frame and the frame with the height of the form.
    const QRect lower = form.listDownloaded->geometry();
    const QRect frame = form.fraTab[0]->geometry();
    EXPECT_LE(frame.bottom(), form.height());
    EXPECT_LE(lower.bottom(), frame.height());
    // Together with the line above, this puts the lower grid's end within the last 10 pixels of
    // the frame.
    EXPECT_GT(lower.bottom(), frame.height() - 10);
    EXPECT_GT(form.listResults->width(), 800);
}

TEST_F(MainFormTest, FirewallTestRefusesWhileTransfersRunAndQueuesOnlyOnAChange)
{
    MainForm form;
    bool passed = false;
    bool nowReachable = false;
    int tests = 0;
    TransferServices& transfers = transferServices();
    transfers.CountActiveTransfers = [] { return int16_t(1); };
    transfers.PortTestPassed = [&] { return passed; };
    transfers.SetPortTestPassed = [&](bool value) { passed = value; };
    // Plays the test window: it counts the run, stores the outcome as the new state and returns
    // it. As nowReachable stays false, the state is the same before and after.
    transfers.ShowFirewallTest = [&] {
        ++tests;
        passed = nowReachable;
        return nowReachable;
    };
    // With two active ads, the empty queue at the end cannot be put down to having no ads.
    ownAdsServices().ActiveAdCount = [] { return int16_t(2); };
    // Answers the message of the refusal, so that the test does not wait for a person.
    Questions::installScript({Questions::Ok});
    form.menuFirewallTest_Click();
    EXPECT_EQ(tests, 0);

    transfers.CountActiveTransfers = [] { return int16_t(0); };
    // Empties the queue first, so that the last check speaks only of the click that follows.
    RequestQueue::ResetRequestQueue();
    form.menuFirewallTest_Click(); // unreachable before and after: nothing queued
    EXPECT_EQ(tests, 1);
    EXPECT_TRUE(RequestQueue::queueState().RequestQueueEntries.isEmpty());
}

TEST_F(MainFormTest, HelpMenuPagesFollowTheTabAndCarryTheVersion)
{
    MainForm form;
    QStringList addresses;
    // Keeps the text of each page instead of writing it, in the order in which the commands run.
    ownAdsServices().WriteFramePage = [&](const QString& text, const QString&, FramePageKind) {
        addresses.append(text);
    };
    ownAdsServices().CurrentPageFile = [] { return QStringLiteral("/tmp/index1.html"); };
    ShellOpen::Recorder recorder;
    WebServerAddress::use(8123); // the site's web port of the settings
    form.ShowTab(2);
    form.menuHelpF1->trigger();
    form.menuReportBug->trigger();
    form.menuAbout->trigger();
    // Comes before the ASSERT, which ends the test when it fails and would leave the port set for
    // later tests.
    WebServerAddress::forget();
    // An ASSERT because at(0) to at(2) below need three entries.
    ASSERT_EQ(addresses.size(), 3);
    for (const QString& address : std::as_const(addresses))
        EXPECT_TRUE(address.startsWith(QStringLiteral("http://127.0.0.1:8123/")))
            << address.toStdString();
    EXPECT_TRUE(addresses.at(0).endsWith(QStringLiteral("/help/sell.html")));
    EXPECT_TRUE(addresses.at(1).contains(QStringLiteral("/bugreport.html?")));
    EXPECT_TRUE(addresses.at(2).contains(QStringLiteral("/product.html?")));
    EXPECT_EQ(recorder.opened().size(), 3);
    // The Browser command opens the page written last and keeps the tab's button pressed.
    form.menuWindowBrowser->trigger();
    EXPECT_EQ(recorder.opened().size(), 4);
    EXPECT_TRUE(form.toolSell->isChecked());
}

TEST_F(MainFormTest, SellerTypeOptionsStandPrivateCommercialBoth)
{
    MainForm form;
    const QList<QRadioButton*> options = {form.optPrivate, form.optCommercial, form.optBoth};
    EXPECT_EQ(form.optPrivate->text(), QStringLiteral("Private"));
    EXPECT_EQ(form.optCommercial->text(), QStringLiteral("Commercial"));
    EXPECT_EQ(form.optBoth->text(), QStringLiteral("Both"));
    // Each option is compared with the one before it, so equal heights fail as well as a wrong
    // order.
    for (int i = 1; i < options.size(); ++i)
        EXPECT_LT(options[i - 1]->geometry().top(), options[i]->geometry().top())
            << options[i]->text().toStdString();
    EXPECT_TRUE(form.optBoth->isChecked());
}

TEST_F(MainFormTest, HeaderPressesSortTheListingGridsButNeverTheTrafficGrids)
{
    MainForm form;
    // Emits the header's signal directly, which runs the same handlers as a mouse press without
    // needing a shown window.
    emit form.listResults->horizontalHeader()->sectionPressed(2);
    // The first number of the tag is the pressed column, here 2 and below 5. A traffic grid's tag
    // must stay empty.
    EXPECT_EQ(form.listResults->Tag(), QStringLiteral("2-5"));
    emit form.listActiveAds->horizontalHeader()->sectionPressed(5);
    EXPECT_EQ(form.listActiveAds->Tag(), QStringLiteral("5-9"));
    emit form.listDownloads->horizontalHeader()->sectionPressed(1);
    EXPECT_TRUE(form.listDownloads->Tag().isEmpty());
}
