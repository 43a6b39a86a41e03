/*
 * Works the search tab through its own controls and checks what comes out: the criteria held by
 * the request queue, the stored location, the downloads and chats handed on, and the status text.
 * A search runs from the controls to CurrentSearch and a queued OpSearch; no server answers, so
 * hits are put in the grid with showHit, and row commands then act on the current row. Most tests
 * set WorkingOnline first, because an offline search asks before it does anything. Questions get
 * their answers from a script that must exist before the click that raises them.
 */
#include "search/SearchCommands.h"

#include "foundation/Reg.h"
#include "mainwindow/Pickers.h"
#include "search/CriteriaChecks.h"
#include "SearchTestSupport.h"
#include "server/OnlineMode.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

namespace {

// The numbers link the entries: a region names its country and a category its parent, so Ontario
// belongs to Canada (1), and Road hangs under Bikes (2), which hangs under Sports (1). An empty
// entry closes each table.
void setReferenceTables()
{
    ReferenceTables& t = referenceTables();
    t.Countries = {{QStringLiteral("Canada"), 1}, {QStringLiteral("USA"), 2}, {}};
    t.Regions = {{QStringLiteral("Ontario"), 1, QStringLiteral("ON")},
                 {QStringLiteral("Quebec"), 1, QStringLiteral("QC")},
                 {QStringLiteral("Ohio"), 2, QStringLiteral("OH")},
                 {}};
    t.ServerCategories = {{1, QStringLiteral("Sports"), 0},
                          {2, QStringLiteral("Bikes"), 1},
                          {3, QStringLiteral("Road"), 2},
                          {}};
}

// A click as a person makes it: the press, what the program does meanwhile, the release.
void clickAsAPerson(QWidget* button)
{
    // Handling events between press and release lets the box that loses the focus run its check,
    // and any question it raises, while the button is still down. A press and release with no gap
    // would not show whether such a check stops the click.
    QTest::mousePress(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    QTest::mouseRelease(button, Qt::LeftButton);
    QCoreApplication::processEvents();
}

} // namespace

class SearchCommandsTest : public SearchTabTest
{
protected:
    // The tables must be set before fillPickers, which takes the choices from them.
    void SetUp() override
    {
        SearchTabTest::SetUp();
        setReferenceTables();
        form->fillPickers();
    }
};

TEST_F(SearchCommandsTest, SearchQueuesTheControlsAsTheyStandAndSaveSearchStripsQuotes)
{
    serverGlobals().WorkingOnline = true;
    // An old hit is put in first, so that the emptied grid and the contact count of 0 further down
    // prove that something was cleared.
    showHit(hit(QStringLiteral("Old hit"), QStringLiteral("bob")));
    form->txtKeywords->setText(QStringLiteral("red \"fast\" bike"));
    form->txtUserName->setText(QStringLiteral("anna"));
    // The order matters: the second category picker offers the children of the first choice, and
    // the state picker the regions of the chosen country.
    ASSERT_TRUE(SearchCommands::ChooseCategory1(*form, QStringLiteral("Sports")));
    ASSERT_TRUE(SearchCommands::ChooseCategory2(*form, QStringLiteral("Bikes")));
    form->txtMinPrice->setText(QStringLiteral("10.00"));
    form->txtMaxPrice->setText(QStringLiteral("100.00"));
    ASSERT_TRUE(SearchCommands::ChooseCountry(*form, QStringLiteral("Canada")));
    SearchCommands::ChoosePickerText(*form->cboState, QStringLiteral("Ontario"));
    form->txtCity->setText(QStringLiteral("toronto"));
    form->optCommercial->setChecked(true);

    form->btnSearch->click();

    const SearchCriteria& sent = RequestQueue::queueState().CurrentSearch;
    EXPECT_EQ(queuedOperations(), QList<int16_t>{RequestQueue::OpSearch});
    // The quotes go out with the search; they are dropped only when the search is saved, further
    // down.
    EXPECT_EQ(sent.Keywords, QStringLiteral("red \"fast\" bike"));
    // The city is put in capitals for the request only. The stored location and the saved row keep
    // it as it was typed.
    EXPECT_EQ(sent.City, QStringLiteral("TORONTO"));
    EXPECT_EQ(sent.Category1, QStringLiteral("Sports"));
    EXPECT_EQ(sent.Category2, QStringLiteral("Bikes"));
    // No third category was picked under Bikes, and it goes out empty.
    EXPECT_EQ(sent.Category3, QString());
    EXPECT_EQ(sent.MinPrice, QStringLiteral("10.00"));
    EXPECT_EQ(sent.MaxPrice, QStringLiteral("100.00"));
    EXPECT_EQ(sent.Country, QStringLiteral("Canada"));
    EXPECT_EQ(sent.State, QStringLiteral("Ontario"));
    EXPECT_EQ(sent.SellerType, QStringLiteral("Commercial"));
    EXPECT_EQ(sent.Automated, 0);
    EXPECT_TRUE(sent.Title.isEmpty());
    EXPECT_TRUE(serverGlobals().HttpCancelled);
    EXPECT_TRUE(form->listResults->TextMatrix(1, 0).trimmed().isEmpty()); // results emptied
    // The contacts must go together with the rows, or a new hit could be matched to an old seller.
    EXPECT_EQ(ResultRows::ResultContactCount(), 0);
    // It is the search that stores the location; nothing has been saved yet at this point.
    const Reg::SearchLocation stored = Reg::ReadSearchLocation();
    EXPECT_EQ(stored.city, QStringLiteral("toronto"));
    EXPECT_EQ(stored.country, QStringLiteral("Canada"));
    EXPECT_EQ(stored.state, QStringLiteral("Ontario"));

    // Saving reads the controls again, so it works after the search has been queued. In the grid
    // the maximum price is column 6 and the minimum column 7.
    form->btnSaveSearch->click();
    FlexGrid& saved = *form->listsrchhist;
    ASSERT_EQ(saved.Rows(), 2);
    EXPECT_EQ(saved.TextMatrix(1, 1), QStringLiteral("red fast bike"));
    EXPECT_EQ(saved.TextMatrix(1, 8), QStringLiteral("toronto"));
    EXPECT_EQ(saved.TextMatrix(1, 6), QStringLiteral("100.00"));
    EXPECT_EQ(saved.TextMatrix(1, 7), QStringLiteral("10.00"));
    EXPECT_EQ(saved.TextMatrix(1, 11), QStringLiteral("Commercial"));
    EXPECT_EQ(saved.RowData(1), 0);
    EXPECT_EQ(queuedOperations().size(), 1); // saving sends nothing
}

TEST_F(SearchCommandsTest, OfflineTheSearchAsksAndCancelChangesNothing)
{
    showHit(hit(QStringLiteral("Kept"), QStringLiteral("bob")));
    Questions::ScriptedAnswers answers({Questions::Cancel});
    form->btnSearch->click();
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(answers.asked()[0].text,
              QStringLiteral("This operation requires you to be online. Proceed?"));
    // Nothing is queued and the old hit is still there, so the results may be cleared only after
    // the question has been answered with OK.
    EXPECT_TRUE(queuedOperations().isEmpty());
    EXPECT_EQ(form->listResults->TextMatrix(1, 0).trimmed(), QStringLiteral("Kept"));
}

TEST_F(SearchCommandsTest, OfflineTheSearchAsksAndOkGoesOnlineAndSearches)
{
    // Online, then offline by the File menu's command.
    serverGlobals().OwnUserName = QStringLiteral("ann");
    serverGlobals().OwnPassword = QStringLiteral("secret1");
    serverGlobals().WorkingOnline = true;
    ToggleOnline();
    // Checked before the search, because a session that was still online would search without
    // asking and prove nothing about the question.
    ASSERT_FALSE(serverGlobals().WorkingOnline);

    form->txtKeywords->setText(QStringLiteral("lamp"));
    Questions::ScriptedAnswers answers({Questions::Ok});
    form->btnSearch->click();
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(answers.asked()[0].text,
              QStringLiteral("This operation requires you to be online. Proceed?"));
    // OK has to do two things in one go: switch the program online and carry on with the search
    // that was asked for, so the user need not click again.
    EXPECT_TRUE(serverGlobals().WorkingOnline);
    EXPECT_EQ(RequestQueue::queueState().CurrentSearch.Keywords, QStringLiteral("lamp"));
    EXPECT_FALSE(queuedOperations().isEmpty());
}

TEST_F(SearchCommandsTest, EnterInTheKeywordsSearchesAndClearKeepsTheLocation)
{
    serverGlobals().WorkingOnline = true;
    form->txtKeywords->setText(QStringLiteral("lamp"));
    form->txtMinPrice->setText(QStringLiteral("5.00"));
    form->txtUserName->setText(QStringLiteral("bob"));
    form->txtCity->setText(QStringLiteral("Ottawa"));
    SearchCommands::ChooseCountry(*form, QStringLiteral("Canada"));
    SearchCommands::ChooseCategory1(*form, QStringLiteral("Sports"));
    form->optPrivate->setChecked(true);
    // Return in the keywords box must lead to the same search as the button, with the other
    // controls read as well; the seller type shows that.
    QTest::keyClick(form->txtKeywords, Qt::Key_Return);
    EXPECT_EQ(RequestQueue::queueState().CurrentSearch.Keywords, QStringLiteral("lamp"));
    EXPECT_EQ(RequestQueue::queueState().CurrentSearch.SellerType, QStringLiteral("Private"));

    form->btnClearCriteria->click();
    EXPECT_TRUE(form->txtKeywords->text().isEmpty());
    EXPECT_TRUE(form->txtMinPrice->text().isEmpty());
    EXPECT_TRUE(form->txtUserName->text().isEmpty());
    EXPECT_TRUE(form->optBoth->isChecked());
    EXPECT_EQ(form->cboCategory1->currentText(), QStringLiteral("ALL"));
    // With the first category back at ALL there are no children to offer, so the second picker
    // shrinks to the single entry ALL.
    EXPECT_EQ(form->cboCategory2->count(), 1);
    EXPECT_EQ(form->cboCategory2->itemText(0), QStringLiteral("ALL"));
    // City and country were filled in before the clear and stay, since the location is meant to
    // last from one search to the next.
    EXPECT_EQ(form->txtCity->text(), QStringLiteral("Ottawa"));
    EXPECT_EQ(form->cboCountry->currentText(), QStringLiteral("Canada"));
}

TEST_F(SearchCommandsTest, TheSearchLocationIsRestoredUntilAValueNoLongerFits)
{
    // The values are given in the order city, country, state.
    Reg::SaveSearchLocation(
        {QStringLiteral("toronto"), QStringLiteral("Canada"), QStringLiteral("Quebec")});
    SearchCommands::LoadSearchLocation(*form);
    EXPECT_EQ(form->txtCity->text(), QStringLiteral("toronto"));
    EXPECT_EQ(form->cboCountry->currentText(), QStringLiteral("Canada"));
    EXPECT_EQ(form->cboState->currentText(), QStringLiteral("Quebec"));
    // ALL comes after the regions, at the end of the state list.
    EXPECT_EQ(form->cboState->itemText(form->cboState->count() - 1), QStringLiteral("ALL"));

    // Filling the pickers again drops the choices of the first half; a leftover Quebec would
    // otherwise hide whether the second load chose anything.
    form->fillPickers();
    Reg::SaveSearchLocation(
        {QStringLiteral("Springfield"), QStringLiteral("Atlantis"), QStringLiteral("Quebec")});
    // The values are restored in turn and the first that fits no choice ends it. Springfield is
    // free text and stays, Atlantis is in no table, and so Quebec is not chosen although it is a
    // known region.
    SearchCommands::LoadSearchLocation(*form);
    EXPECT_EQ(form->txtCity->text(), QStringLiteral("Springfield"));
    EXPECT_TRUE(form->cboCountry->currentText().isEmpty());
    EXPECT_TRUE(form->cboState->currentText().isEmpty());
}

TEST_F(SearchCommandsTest, SearchForMoreFromThisUserClearsDownToTheSeller)
{
    serverGlobals().WorkingOnline = true;
    // These values are left over from an earlier search and must not narrow the search for the
    // seller.
    form->txtKeywords->setText(QStringLiteral("lamp"));
    form->txtCity->setText(QStringLiteral("Ottawa"));
    form->txtMaxPrice->setText(QStringLiteral("9.00"));
    form->ShowTab(1);
    showHit(hit(QStringLiteral("Bike"), QStringLiteral("anna")));
    form->listResults->setRow(1);
    tab->menuSearchForUser->trigger();
    const SearchCriteria& sent = RequestQueue::queueState().CurrentSearch;
    EXPECT_EQ(sent.UserName, QStringLiteral("anna"));
    EXPECT_TRUE(sent.Keywords.isEmpty());
    EXPECT_TRUE(sent.MaxPrice.isEmpty());
    EXPECT_TRUE(sent.City.isEmpty());
    // Cleared fields do not all go out alike: the first category and the country are sent as ALL,
    // while state, city and seller type are empty.
    EXPECT_EQ(sent.Category1, QStringLiteral("ALL"));
    EXPECT_EQ(sent.Country, QStringLiteral("ALL"));
    EXPECT_TRUE(sent.State.isEmpty());
    EXPECT_TRUE(sent.SellerType.isEmpty());
    EXPECT_EQ(form->CurrentTab, 0);
    // This search replaces the stored location as well, so the city typed before is gone from it.
    const Reg::SearchLocation stored = Reg::ReadSearchLocation();
    EXPECT_TRUE(stored.city.isEmpty());
    EXPECT_EQ(stored.country, QStringLiteral("ALL"));
}

TEST_F(SearchCommandsTest, APriceBoxLeftWithABadValueKeepsTheFocusAndSwallowsTheClick)
{
    serverGlobals().WorkingOnline = true;
    form->resize(1000, 700);
    // The check runs when a box loses the focus, and focus only moves in an active window. The
    // form therefore has to be shown and active, and the box has to have the focus, before
    // anything is typed.
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->txtMinPrice->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->txtMinPrice->hasFocus(); }));
    // Single keys pass through a filter that drops all but the digits here. Setting the text
    // directly goes around it, which is why the value is checked once more when the box is left.
    QTest::keyClicks(form->txtMinPrice, QStringLiteral("1x2-3"));
    EXPECT_EQ(form->txtMinPrice->text(), QStringLiteral("123")); // typed keys filtered

    // One more than the highest price allowed, 99,999,999.
    form->txtMinPrice->setText(QStringLiteral("100000000")); // pasted
    Questions::ScriptedAnswers answers({Questions::Ok});
    // The press takes the focus from the box, the check fails and asks, and the box is emptied and
    // given the focus back. The release that follows must not count as a click, or the search
    // would run without the price the user meant to give.
    clickAsAPerson(form->btnSearch);
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(answers.asked()[0].text,
              QStringLiteral("Please enter a numeric value between 0 and 99,999,999"));
    EXPECT_TRUE(form->txtMinPrice->text().isEmpty());
    EXPECT_TRUE(form->txtMinPrice->hasFocus());
    EXPECT_TRUE(queuedOperations().isEmpty()); // the click did not search

    // A good value passes, is shown in the price pattern and the next click searches.
    form->txtMinPrice->setText(QStringLiteral("5"));
    clickAsAPerson(form->btnSearch);
    // The box is rewritten in the price pattern before the search reads it, so the request carries
    // the same text. The question count stays at one.
    EXPECT_EQ(form->txtMinPrice->text(), CriteriaChecks::PriceFormat(5));
    EXPECT_EQ(RequestQueue::queueState().CurrentSearch.MinPrice, CriteriaChecks::PriceFormat(5));
    EXPECT_EQ(answers.asked().size(), 1);

    // The user name is made safe on the way out, without a question.
    form->txtUserName->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->txtUserName->hasFocus(); }));
    form->txtUserName->setText(QStringLiteral("John Doe"));
    form->txtKeywords->setFocus();
    QCoreApplication::processEvents();
    // The space becomes an underscore, so "John Doe" leaves the box as "John_Doe".
    EXPECT_EQ(form->txtUserName->text(), QStringLiteral("John_Doe"));
    EXPECT_EQ(answers.asked().size(), 1);
}

TEST_F(SearchCommandsTest, DownloadHandsTheSortedRowsOwnContactAndMarksIt)
{
    serverGlobals().WorkingOnline = true;
    // Hits arrive with the dear one first, and the sort on the price column then turns them
    // around. A contact looked up by its place of arrival would give anna for row 1, where bob's
    // hit is now shown.
    showHit(hit(QStringLiteral("Expensive"), QStringLiteral("anna"), 500));
    showHit(hit(QStringLiteral("Cheap"), QStringLiteral("bob"), 5));
    FlexGrid& grid = *form->listResults;
    grid.setCol(3);
    grid.Sort(FlexGrid::SortCustom, false);
    ASSERT_EQ(grid.TextMatrix(1, 0).trimmed(), QStringLiteral("Cheap"));
    grid.setRow(1);
    tab->menuDownload->trigger();
    ASSERT_EQ(downloads.size(), 1);
    EXPECT_EQ(downloads[0].contact.UserName, QStringLiteral("bob"));
    EXPECT_EQ(downloads[0].row.Title, QStringLiteral("Cheap")); // trimmed
    EXPECT_FALSE(downloads[0].view);
    EXPECT_EQ(downloads[0].recordIndex, -1);
    grid.setRow(1);
    // The picture that marks a fetched row is in column 0 and is read from the current cell.
    grid.setCol(0);
    EXPECT_FALSE(grid.CellPicture().isNull());
    EXPECT_TRUE(grid.isEnabled());

    grid.setRow(2);
    tab->menuDownloadAndView->trigger();
    ASSERT_EQ(downloads.size(), 2);
    EXPECT_TRUE(downloads[1].view);
    EXPECT_EQ(downloads[1].contact.UserName, QStringLiteral("anna"));

    // The cursor is still on row 2, so the chat goes to the seller of the second download.
    tab->menuChatWithUser->trigger();
    ASSERT_EQ(chats.size(), 1);
    EXPECT_EQ(chats[0].UserName, QStringLiteral("anna"));
}

TEST_F(SearchCommandsTest, HostileHitsStayVisibleButAreNeverFetched)
{
    serverGlobals().WorkingOnline = true;
    // A title becomes a folder name, and each of these fails as one: the parent folder, a path
    // separator, a tab and a control character.
    const QStringList titles = {QStringLiteral(".."), QStringLiteral("a/b"),
                                QStringLiteral("tab\there"), QString(QChar(0x01)) + "x"};
    for (const QString& title : titles)
        showHit(hit(title, QStringLiteral("anna")));
    // Here the title is fine and the seller's name is not. The name becomes a folder too, so it
    // must pass the same test.
    showHit(hit(QStringLiteral("Fine"), QStringLiteral("..")));
    FlexGrid& grid = *form->listResults;
    ASSERT_EQ(grid.Rows(), 6);
    // The tab stays inside the title and does not split it over two cells.
    EXPECT_EQ(grid.TextMatrix(3, 0).trimmed(), QStringLiteral("tab\there"));
    for (int row = 1; row <= 5; ++row) {
        grid.setRow(row);
        tab->menuDownload->trigger();
    }
    EXPECT_TRUE(downloads.isEmpty());
    EXPECT_TRUE(StatusPanelText(1).contains(QStringLiteral("cannot be downloaded")));
}

// A seller's folder that is a link out of the download folder takes no download, and the
// status bar says which folder and why.
TEST_F(SearchCommandsTest, ASellersFolderLinkedOutOfTheDownloadFolderIsRefusedInWords)
{
    serverGlobals().WorkingOnline = true;
    QTemporaryDir outside;
    // The download folder must exist before a link can be made inside it.
    QDir().mkpath(programPath("download"));
    ASSERT_TRUE(QFile::link(outside.path(), programPath("download/anna")));
    showHit(hit(QStringLiteral("Bike"), QStringLiteral("anna")));
    form->listResults->setRow(1);
    tab->menuDownload->trigger();
    EXPECT_TRUE(downloads.isEmpty());
    // Compared as std::string so that a failure prints readable text. The message names both
    // folders, so the user can find the link.
    EXPECT_EQ(StatusPanelText(1).toStdString(),
              ("This listing cannot be downloaded: the folder " + programPath("download/anna") +
               " is a link that leads out of " + programPath("download") + ".")
                  .toStdString());
}

TEST_F(SearchCommandsTest, NoCommandActsOnTheBlankRowOrTheWaitingMessage)
{
    serverGlobals().WorkingOnline = true;
    // The message stands in the description column of row 1. The row therefore has text but no hit
    // and no contact behind it, and commands have to tell that apart from a real row.
    serverNeighbours().SetResultsMessage(QStringLiteral("Performing search, please wait..."));
    FlexGrid& grid = *form->listResults;
    grid.setRow(1);
    tab->menuDownload->trigger();
    tab->menuChatWithUser->trigger();
    EXPECT_TRUE(downloads.isEmpty());
    EXPECT_TRUE(chats.isEmpty());
    EXPECT_FALSE(tab->prepareResultsPopup());
}

// A search that ends without its reply takes its waiting message away, but never a hit's
// text: the link may break after the first hits were shown.
TEST_F(SearchCommandsTest, AnEndedSearchClearsItsMessageButNoHit)
{
    FlexGrid& grid = *form->listResults;
    serverNeighbours().SetResultsMessage(QStringLiteral("Performing search, please wait..."));
    // An empty message means the waiting is over and removes the text.
    serverNeighbours().SetResultsMessage(QString());
    EXPECT_EQ(grid.TextMatrix(1, 1), QString());

    serverNeighbours().SetResultsMessage(QStringLiteral("Performing search, please wait..."));
    // The hit takes over row 1, where the message was. Its description now stands in the same
    // cell, so clearing that cell without a look at its content would wipe the hit.
    showHit(hit(QStringLiteral("Bike"), QStringLiteral("anna")));
    const QString description = grid.TextMatrix(1, 1);
    ASSERT_FALSE(description.isEmpty());
    serverNeighbours().SetResultsMessage(QString());
    EXPECT_EQ(grid.TextMatrix(1, 1), description);
}

TEST_F(SearchCommandsTest, AWideCellShowsItsWholeTextAsAPlainTip)
{
    form->resize(1000, 700);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // The 80 extra letters make the text wider than its column, which is when a tip is wanted. The
    // tags test that a seller's title is shown as plain text.
    showHit(hit(QStringLiteral("<b>Bold</b> ") + QString(80, QLatin1Char('x')),
                QStringLiteral("anna")));
    FlexGrid& grid = *form->listResults;
    // The model counts from the first hit and leaves out the header, so its row 0 is grid row 1.
    const QRect cell = grid.visualRect(grid.model()->index(0, 0));
    // The event is sent straight to the viewport, with the cell's centre in both local and screen
    // positions, so the test need not wait for the mouse to rest.
    QHelpEvent help(QEvent::ToolTip, cell.center(), grid.viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(grid.viewport(), &help);
    // Qt shows a tip as rich text when it looks like markup, so the angle brackets must arrive
    // escaped.
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;b&gt;Bold&lt;/b&gt;")));
    EXPECT_FALSE(QToolTip::text().contains(QStringLiteral("<b>")));
}

TEST_F(SearchCommandsTest, OpeningAListWidensItsPickerButNeverTheCountryPicker)
{
    referenceTables().Countries = {{QStringLiteral("The Very Long Name Of A Country Far Away"), 1},
                                   {}};
    referenceTables().Regions = {
        {QStringLiteral("A Province With A Name Longer Than The Box"), 1, QStringLiteral("P")}, {}};
    // The set-up filled the pickers from the usual tables, so they are filled again from the long
    // names.
    form->fillPickers();
    form->resize(1000, 700);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Choosing the country gives the state picker its one long region. Both widths are measured
    // after that and before any list is opened, so that only the opening can change them.
    SearchCommands::ChooseCountry(*form, referenceTables().Countries[0].Name);
    const int countryWidth = form->cboCountry->width();
    const int stateWidth = form->cboState->width();
    form->cboCountry->showPopup();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->cboCountry->width(), countryWidth);
    form->cboCountry->hidePopup();
    form->cboState->showPopup();
    QCoreApplication::processEvents();
    EXPECT_GT(form->cboState->width(), stateWidth);
    form->cboState->hidePopup();
}
