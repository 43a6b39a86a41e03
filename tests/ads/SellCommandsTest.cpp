// The Sell tab's commands: Apply Changes, Make Active and Make Inactive, deleting an ad
// from the disk, the editor's mode and price box, and the shortcut link.

#include "ads/SellCommands.h"

#include "ads/ListingEditor.h"
#include "foundation/CustomMsgBox.h"
#include "SellTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

using SellCommandsTest = SellTabTest;

// Reads the ad's page from disk on each call, so comparisons before and after a command see the
// file's current bytes. The result of AdFolder is dereferenced unchecked: pass only titles that
// have a folder.
QByteArray pageOf(const QString& title)
{
    return TestFiles::read(*AdFolder(title) + QStringLiteral("/index.html"));
}

// The listings as a fresh load from the files finds them.
QList<OwnListing> reloaded()
{
    // Loading first makes the answer show what was saved, not what a command left in memory. It
    // works on the same store that find() points into, so don't use a pointer from find() after
    // this call.
    LoadOwnListings();
    return OwnListings();
}

// Compares titles exactly, so "Lamp" and "lamp" are two different ads, and gives nullptr when none
// matches. The pointer leads into the shared list and holds only until that list changes.
const OwnListing* find(const QString& title)
{
    for (const OwnListing& l : OwnListings())
        if (l.Title == title)
            return &l;
    return nullptr;
}

TEST_F(SellCommandsTest, ApplyChangesActsOnTheAdTheEditorShows)
{
    addListings({listing("Bike", true), listing("Lamp", false)});
    fill();
    form->LayoutSellEdit();
    serverGlobals().WorkingOnline = true;
    // Loads the editor by a direct call, without selecting Bike in its grid. The editor's ad and
    // the selected row can then differ, which is the case under test.
    ListingEditor::LoadListingEditor(*form, QStringLiteral("Bike"));
    // The selection moves to another ad in code (no user action): the editor still shows Bike.
    form->listInactiveAds->setRow(1);
    // The ampersand shows that the text reaches both the record and the page as typed: the
    // expected page below holds a plain "&", not an entity.
    form->txtAdDescription->setText(QStringLiteral("Light & fast"));
    form->txtAdPrice->setText(QStringLiteral("250"));
    form->chkNegotiable->setChecked(true);
    form->optAdCommercial->setChecked(true);
    form->txtAdUnit->setText(QStringLiteral("set"));
    form->btnApplyChanges->click();

    const OwnListing* bike = find(QStringLiteral("Bike"));
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(bike->Description, "Light & fast");
    EXPECT_EQ(bike->Price, 250);
    EXPECT_TRUE(bike->Negotiable);
    EXPECT_EQ(bike->SellerType, "Commercial");
    EXPECT_EQ(find(QStringLiteral("Lamp"))->Description, "Lamp for sale");
    // Each value stands between two copies of its own marker, and both copies survive the change.
    // The price is written with a dollar sign and two decimals, so 250 becomes $250.00.
    EXPECT_EQ(
        pageOf(QStringLiteral("Bike")),
        "<p><!--sellertype//-->Commercial<!--sellertype//--> "
        "<!--price//-->$250.00<!--price//--> <!--negotiable//-->Negotiable<!--negotiable//--> "
        "<!--item//-->Light & fast<!--item//--> <!--uos//-->set<!--uos//--></p>");
    // Lamp was the selected row, so a command that went by the grid would have rewritten this
    // page.
    EXPECT_EQ(pageOf(QStringLiteral("Lamp")), adPage());
    EXPECT_TRUE(form->txtAdTitle->text().isEmpty()); // emptied after the command
    // The command only queues its requests; they show up in sent once the queue has been drained.
    ASSERT_TRUE(drainQueue());
    // A changed active ad goes out as a withdrawal followed by a new post, in that order.
    EXPECT_EQ(sent, (QStringList{"remove Bike", "post Bike"}));
    // Saved at once: a reload finds the change.
    EXPECT_EQ(reloaded().value(0).Description, "Light & fast");
}

TEST_F(SellCommandsTest, ApplyChangesOnAnInactiveAdOrAnEmptyEditor)
{
    addListings({listing("Lamp", false, 20)});
    fill();
    form->LayoutSellEdit();
    // Being online matters here: the empty list of requests at the end must come from the ad being
    // inactive, not from working offline.
    serverGlobals().WorkingOnline = true;
    // An empty editor changes nothing, yet saves the table and refills.
    form->btnApplyChanges->click();
    // The file's existence is the proof of the save, since the empty editor leaves no changed
    // value to look for.
    EXPECT_TRUE(QFile::exists(ProgramFolder::file(QStringLiteral("listings.dat"))));
    EXPECT_EQ(pageOf(QStringLiteral("Lamp")), adPage());

    // An emptied price box keeps the price; the page shows no price. No request is made.
    ListingEditor::LoadListingEditor(*form, QStringLiteral("Lamp"));
    form->txtAdPrice->clear();
    form->btnApplyChanges->click();
    EXPECT_EQ(find(QStringLiteral("Lamp"))->Price, 20);
    EXPECT_TRUE(pageOf(QStringLiteral("Lamp")).contains("<!--price//--><!--price//-->"));
    // Drained first, because an empty sent list says nothing while requests could still be
    // waiting.
    ASSERT_TRUE(drainQueue());
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(SellCommandsTest, MakeInactiveOfflineChangesFlagsOnlyAndSavesThem)
{
    addListings({listing("A", true), listing("B", true), listing("C", true)});
    fill();
    form->listActiveAds->setRow(1);
    // Rows 1 to 2 are A and B. setRow has to come first, as it reduces the selection to a single
    // row; setRowSel then stretches it.
    form->listActiveAds->setRowSel(2);
    SellCommands::MakeAdInactive(*form);
    EXPECT_EQ(ActiveAdCount(), 1);
    EXPECT_EQ(column(*form->listActiveAds), (QStringList{"C"}));
    EXPECT_EQ(column(*form->listInactiveAds), (QStringList{"A", "B"}));
    EXPECT_EQ(StatusPanelText(3), "Active Ads: 1");
    EXPECT_TRUE(RequestQueue::queueState().RequestQueueEntries.isEmpty());
    QList<bool> flags;
    for (const OwnListing& l : reloaded())
        flags << l.Active;
    // The reloaded flags come in the order the ads were added, A, B, C, so only C is still active
    // on disk.
    EXPECT_EQ(flags, (QList<bool>{false, false, true}));
}

TEST_F(SellCommandsTest, MakeInactiveIsRolledBackWhenTheWithdrawalCannotBeQueued)
{
    addListings({listing("A", true), listing("B", true)});
    fill();
    // A withdrawal is attempted only when online; offline the flags would simply change, as in the
    // test above.
    serverGlobals().WorkingOnline = true;
    // The queue's list of titles to withdraw is full: no withdrawal can be queued.
    QStringList& removals = RequestQueue::queueState().PendingRemovals;
    // The same title is accepted again and again, so the loop ends only when the call returns
    // false. It relies on the list having an upper limit.
    while (RequestQueue::QueueRemoveListing(QStringLiteral("other")))
        ;
    const qsizetype full = removals.size();
    form->listActiveAds->setRow(1);
    SellCommands::MakeAdInactive(*form);
    // An unchanged size shows that the failed attempt neither added a title nor pushed out one
    // already waiting.
    EXPECT_EQ(removals.size(), full);
    EXPECT_EQ(column(*form->listActiveAds), (QStringList{"A", "B"}));
    EXPECT_EQ(ActiveAdCount(), 2);
    EXPECT_TRUE(reloaded().value(0).Active) << "the saved flag is rolled back too";
    // Empties the list filled above, so that it isn't left behind in the shared queue state.
    RequestQueue::ResetRequestQueue();
}

TEST_F(SellCommandsTest, MakeActiveOnlineStopsAtTheFirstUnreachableAd)
{
    addListings({listing("A", false), listing("B", false), listing("C", false)});
    fill();
    serverGlobals().WorkingOnline = true;
    int asked = 0;
    // The callback keeps a reference to the local counter, so it must not outlive this test body.
    // The second half replaces it with one that captures nothing.
    transferServices().EnsureReachable = [&asked] {
        ++asked;
        return false;
    };
    FlexGrid& grid = *form->listInactiveAds;
    grid.setRow(1);
    grid.setRowSel(3);
    SellCommands::MakeAdActive(*form);
    EXPECT_EQ(asked, 1); // the bottom row only
    // One refusal ends the whole command: the two rows above C are neither asked about nor
    // activated.
    EXPECT_EQ(ActiveAdCount(), 0);
    EXPECT_EQ(column(grid), (QStringList{"A", "B", "C"}));

    transferServices().EnsureReachable = [] { return true; };
    // Selected upwards, from row 3 to row 2. The command takes the same rows, B and C, whichever
    // end the selection started from.
    grid.setRow(3);
    grid.setRowSel(2);
    SellCommands::MakeAdActive(*form);
    // The grid is sorted by title again, so B stands before C here although C is posted first.
    EXPECT_EQ(column(*form->listActiveAds), (QStringList{"B", "C"}));
    ASSERT_TRUE(drainQueue());
    EXPECT_EQ(sent, (QStringList{"post C", "post B"})); // from the bottom row up
    EXPECT_EQ(reloaded().value(1).Active, true);
}

TEST_F(SellCommandsTest, ADoubleClickOnTheHeaderChangesNothing)
{
    addListings({listing("A", true)});
    fill();
    form->show();
    FlexGrid& grid = *form->listActiveAds;
    // Selects an ad beforehand, so that a header double click wrongly taken as one on a row would
    // have an ad to make inactive.
    grid.setRow(1);
    QTest::mouseDClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(ActiveAdCount(), 1);
    clickRow(grid, 1);
    // The header is not part of the model: model row 0 is grid row 1, the ad clicked just before.
    // The double click makes that ad inactive.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {},
                       grid.visualRect(grid.model()->index(0, 0)).center());
    EXPECT_EQ(ActiveAdCount(), 0);
}

TEST_F(SellCommandsTest, DeleteFromDiskOnlyInsideTheAdsFolderAndOnlyOnYes)
{
    // Lamp and lamp need separate folders, so this test depends on a file system that
    // distinguishes letter case.
    addListings({listing("Lamp", false), listing("lamp", false), listing("Desk", false)});
    OwnListings().append(listing("..", false)); // a record no folder can belong to
    OwnListings().append(listing("", false));
    fill();
    const QString adsRoot = GuardedPath::rootPath(GuardedPath::Root::OwnAds);
    FlexGrid& grid = *form->listInactiveAds;
    // column() counts data rows from 0, while grid row 0 is the header, hence the 1 added. A
    // missing title gives -1 + 1 = 0, which the assertion below catches.
    const int dotsRow = column(grid).indexOf("..") + 1;
    ASSERT_GT(dotsRow, 0);

    {
        // Yes is held ready, so if the question were asked the deletion would go ahead; only the
        // refusal beforehand protects the folder.
        Questions::ScriptedAnswers answers({Questions::Yes});
        grid.setRow(dotsRow);
        SellCommands::DeleteAdFromDisk(*form);
        EXPECT_TRUE(answers.asked().isEmpty()); // refused before any question
    }
    // The title ".." joined to the ads folder would mean its parent, so the ads folder itself is
    // checked as well as an ad within it.
    EXPECT_TRUE(QDir(adsRoot).exists());
    EXPECT_TRUE(QDir(adsRoot + "/Lamp").exists());
    ASSERT_EQ(pages.size(), 1); // the start page all the same
    EXPECT_TRUE(pages[0].startsWith("3 "));

    // Answering No leaves the rows in place, so this number still fits when the command is run
    // again with Yes.
    const int lampRow = column(grid).indexOf("Lamp") + 1;
    {
        Questions::ScriptedAnswers answers({Questions::No});
        grid.setRow(lampRow);
        SellCommands::DeleteAdFromDisk(*form);
        ASSERT_EQ(answers.asked().size(), 1);
        EXPECT_EQ(answers.asked()[0].text,
                  "Do you wish to permanently remove this ad from your computer?");
        EXPECT_EQ(answers.asked()[0].title, "Confirm Delete");
    }
    EXPECT_TRUE(QDir(adsRoot + "/Lamp").exists());
    EXPECT_EQ(pages.size(), 2);

    {
        Questions::ScriptedAnswers answers({Questions::Yes});
        grid.setRow(lampRow);
        // With a single row selected, the Tools command deletes just as DeleteAdFromDisk does; the
        // difference shows only with several rows, at the end of this test.
        SellCommands::menuDeleteAd_Click(*form);
    }
    EXPECT_FALSE(QDir(adsRoot + "/Lamp").exists());
    EXPECT_TRUE(QDir(adsRoot + "/lamp").exists());
    EXPECT_EQ(find(QStringLiteral("Lamp")), nullptr);
    EXPECT_NE(find(QStringLiteral("lamp")), nullptr); // differs in letter case only: kept
    EXPECT_FALSE(column(grid).contains("Lamp"));
    QStringList kept;
    for (const OwnListing& l : reloaded())
        kept << l.Title;
    // The ".." and empty titles are not found by a reload either, though neither was deleted. The
    // others keep the order they were added in, not the grid's sorting.
    EXPECT_EQ(kept, (QStringList{"lamp", "Desk"}));

    // Several rows selected: the Tools command deletes nothing.
    fill();
    grid.setRow(1);
    grid.setRowSel(2);
    // Yes is ready again, so the empty list of questions shows that the command stopped before
    // asking.
    Questions::ScriptedAnswers answers({Questions::Yes});
    SellCommands::menuDeleteAd_Click(*form);
    EXPECT_TRUE(answers.asked().isEmpty());
}

TEST_F(SellCommandsTest, EditListingsSwitchesModeAndPointsANewSellerAtNewAd)
{
    // No ads have been added yet, which is what makes this a new seller who gets the hint.
    fill();
    {
        Questions::ScriptedAnswers answers({1});
        form->btnEditListings->click();
        ASSERT_EQ(answers.asked().size(), 1);
        EXPECT_EQ(answers.asked()[0].text, "Use the New Ad button to create an advertisement.");
    }
    EXPECT_EQ(form->btnEditListings->text(), "Hi&de");
    EXPECT_TRUE(form->btnApplyChanges->isEnabled());
    addListings({listing("A", false)});
    fill();
    Questions::ScriptedAnswers answers({1});
    // This second click leaves the editing mode: the caption changes back and Apply Changes is
    // disabled.
    form->btnEditListings->click();
    EXPECT_TRUE(answers.asked().isEmpty());
    EXPECT_EQ(form->btnEditListings->text(), "E&dit Listings");
    EXPECT_FALSE(form->btnApplyChanges->isEnabled());
}

TEST_F(SellCommandsTest, PriceBoxAcceptsEmptyOrZeroToNinetyNineMillion)
{
    // The limits are tried from both sides: 99999999 passes and 100000000 doesn't. A grouping
    // comma is refused, 1e999 is too large for a double, and a single blank does not count as
    // empty.
    const struct
    {
        const char* text;
        bool accepted;
    } cases[] = {{"", true},       {"0", true},          {"99999999", true}, {"12.5", true},
                 {"-5", false},    {"100000000", false}, {"abc", false},     {"1,000", false},
                 {"1e999", false}, {" ", false}};
    for (const auto& c : cases)
        EXPECT_EQ(ListingEditor::IsAcceptablePrice(QString::fromLatin1(c.text)), c.accepted)
            << c.text;

    // The focus leaves the box for another control of the window, as a user moves it.
    addListings({listing("Lamp", false, 20)});
    fill();
    form->ShowTab(2);
    form->LayoutSellEdit();
    form->show();
    form->activateWindow();
    // A widget reports hasFocus() only in the active window, so every focus check below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ListingEditor::LoadListingEditor(*form, QStringLiteral("Lamp"));
    // The title box never keeps the focus: it goes on to the description.
    form->txtAdTitle->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(form->txtAdDescription->hasFocus());
    auto leaveFor = [](QWidget* next) {
        next->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents(); // the check runs once the focus has moved
    };
    form->txtAdPrice->setFocus();
    form->txtAdPrice->setText(QStringLiteral("-5"));
    {
        Questions::ScriptedAnswers answers({1});
        leaveFor(form->txtAdUnit);
        ASSERT_EQ(answers.asked().size(), 1);
        EXPECT_EQ(answers.asked()[0].text, "Please enter a numeric value between 0 and 99,999,999");
    }
    // A refused price is cleared and the focus is brought back, so the user can't move on with a
    // bad value in the box.
    EXPECT_TRUE(form->txtAdPrice->text().isEmpty());
    EXPECT_TRUE(form->txtAdPrice->hasFocus());
    form->txtAdPrice->setText(QStringLiteral("7.5"));
    leaveFor(form->txtAdUnit);
    // An accepted price is rewritten with two decimals on leaving the box, so 7.5 becomes 7.50.
    EXPECT_EQ(form->txtAdPrice->text(), "7.50");

    // A refused price stops the button pressed to leave the box.
    form->txtAdPrice->setFocus();
    form->txtAdPrice->setText(QStringLiteral("abc"));
    {
        Questions::ScriptedAnswers answers({1});
        // Press and release are sent apart, with a turn of the event loop between them. The press
        // takes the focus, the check runs and takes it back, and the release then no longer
        // completes a click.
        QTest::mousePress(form->btnApplyChanges, Qt::LeftButton);
        QCoreApplication::processEvents();
        QTest::mouseRelease(form->btnApplyChanges, Qt::LeftButton);
        EXPECT_EQ(answers.asked().size(), 1);
    }
    EXPECT_EQ(form->txtAdTitle->text(), "Lamp"); // Apply Changes did not run
    EXPECT_EQ(find(QStringLiteral("Lamp"))->Price, 20);
}

// Here the delayed check on leaving the box can't come first, as it does above. The command itself
// has to check the price before it writes anything.
TEST_F(SellCommandsTest, AQuickClickOnApplyChangesChecksTheFocusedPriceFirst)
{
    addListings({listing("Lamp", false, 20)});
    fill();
    form->ShowTab(2);
    form->LayoutSellEdit();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ListingEditor::LoadListingEditor(*form, QStringLiteral("Lamp"));
    form->txtAdPrice->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->txtAdPrice->hasFocus(); }));
    form->txtAdPrice->setText(QStringLiteral("100000000"));
    {
        Questions::ScriptedAnswers answers({1});
        // Press and release with nothing in between: the check on leaving has had no turn.
        QTest::mouseClick(form->btnApplyChanges, Qt::LeftButton);
        // One box, although both the command and the leaving of the field have reason to complain
        // about the same text.
        EXPECT_EQ(answers.asked().size(), 1);
    }
    EXPECT_TRUE(form->txtAdPrice->hasFocus());
    EXPECT_EQ(find(QStringLiteral("Lamp"))->Price, 20);

    form->txtAdPrice->setText(QStringLiteral("7.5"));
    QTest::mouseClick(form->btnApplyChanges, Qt::LeftButton);
    // The same quick click goes through with a valid price, so the check holds back only refused
    // values. 7.5 has an exact binary form, which makes the plain comparison reliable.
    EXPECT_EQ(find(QStringLiteral("Lamp"))->Price, 7.5);
}

TEST_F(SellCommandsTest, ShortcutEncodesBlanksAndSeparators)
{
    EXPECT_EQ(SellCommands::ShortcutText("bob", "Red Bike"),
              "bazvin:Search?user=bob&title=Red%20Bike");
    // The separators in the title are encoded too: & becomes %26, = becomes %3D, / becomes %2F and
    // . becomes %2E. Left as they were, "x&title=y" would read as a second title parameter.
    EXPECT_EQ(SellCommands::ShortcutText("a b", "x&title=y/.."),
              "bazvin:Search?user=a%20b&title=x%26title%3Dy%2F%2E%2E");
    addListings({listing("Red Bike", true)});
    fill();
    // The link takes its user part from this global and its title from the selected row.
    serverGlobals().OwnUserName = QStringLiteral("bob");
    form->listActiveAds->setRow(1);
    SellCommands::CopyShortcut(*form);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "bazvin:Search?user=bob&title=Red%20Bike");
}

} // namespace

namespace {

TEST_F(SellCommandsTest, DeleteNeverFollowsALinkOutOfTheAdsFolder)
{
    QTemporaryDir outside;
    TestFiles::write(outside.filePath("keep.txt"), "precious");
    const QString adsRoot = GuardedPath::rootPath(GuardedPath::Root::OwnAds);
    ASSERT_TRUE(QDir().mkpath(adsRoot));
    // The ad's folder is itself a link, so a recursive delete that followed it would empty the
    // directory outside.
    ASSERT_TRUE(QFile::link(outside.path(), adsRoot + "/Link"));
    // Only the record is added; what stands under its title in the ads folder is the link made
    // above.
    OwnListings().append(listing("Link", false));
    fill();
    // The user agrees to the deletion, so the outside file must survive for a reason other than a
    // No.
    Questions::ScriptedAnswers answers({Questions::Yes}, Questions::Yes);
    form->listInactiveAds->setRow(1);
    SellCommands::DeleteAdFromDisk(*form);
    EXPECT_TRUE(QFile::exists(outside.filePath("keep.txt")));
    EXPECT_TRUE(QDir(adsRoot).exists());
}

} // namespace
