/*
 * Wires the main window's search controls, four grids and minute timer to the command functions of
 * SearchCommands, SavedSearches, AdCommands and Automation. InstallSearchServices sets a hook that
 * attaches a SearchTab to a newly built window; the constructor creates the pop-up menus first and
 * then connects the signals that open or trigger them. A right click on a grid goes through a
 * prepare function, which decides whether a menu applies to the clicked row and sets up its items
 * before it pops up. Little state is kept here beyond the menu items and a guarded pointer to the
 * last window built.
 */
#include "search/SearchTab.h"

#include "foundation/TextUtils.h"
#include "foundation/WindowHelpers.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridConventions.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHooks.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/ResultRows.h"
#include "mainwindow/ValidateOnLeave.h"
#include "platform/Questions.h"
#include "search/AdCommands.h"
#include "search/Automation.h"
#include "search/CriteriaChecks.h"
#include "search/SavedSearches.h"
#include "search/SearchCommands.h"
#include "search/SearchGlobals.h"
#include "server/ServerNeighbours.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

namespace {

// Taken off the column width before a cell's text counts as fitting. A twip is 1/1440 inch, so 100
// twips are about 6.7 pixels at 96 dpi.
constexpr int kTipMarginTwips = 100;

bool isDeleteKey(int key)
{
    return key == Qt::Key_Delete || key == Qt::Key_Backspace;
}

// The main windows built so far, for the server link's hooks (one in the program).
QPointer<MainForm>& currentForm()
{
    // A QPointer turns null when its window is destroyed, so the hook that reads it then does
    // nothing instead of using a dead window. A window built later replaces the earlier one here.
    static QPointer<MainForm> form;
    return form;
}

} // namespace

// Being a child of the form, the object is deleted with it, and its connections end with it.
// buildMenus has to run before the connect functions, because they connect to the menu actions,
// which are null until then.
SearchTab::SearchTab(MainForm& form) : QObject(&form), m_form(form)
{
    setObjectName(QStringLiteral("SearchTab"));
    buildMenus();
    connectSearchTab();
    connectResults();
    connectDownloaded();
    connectSavedSearches();
    connectSavedAds();
    connectGridKeysAndTips();
    connect(form.TimerMinute, &QTimer::timeout, this, [this] { Automation::MinuteTick(m_form); });
    // Started after its timeout is connected, so no tick can pass unheard.
    form.TimerMinute->start();
}

// The object name set in the constructor is the key of this lookup, so the two strings must change
// together. The result is null for a window that has no SearchTab attached.
SearchTab* SearchTab::of(const MainForm& form)
{
    return form.findChild<SearchTab*>(QStringLiteral("SearchTab"), Qt::FindDirectChildrenOnly);
}

QMenu* SearchTab::newMenu(const char* name)
{
    auto* menu = new QMenu(&m_form);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

QAction* SearchTab::newItem(QMenu* menu, const char* name, const char* caption)
{
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// Adds a hidden separator and three hidden items to the end of a menu. The names are built from
// the prefix: "menuSearch" gives menuSearchCategory1 to menuSearchCategory3. firstColumn is passed
// on to the hooks with the grid and differs between grids: 3 for the saved searches, 4 for the
// others.
SearchTab::CategoryItems SearchTab::addCategoryItems(QMenu* menu, const char* prefix,
                                                     FlexGrid* grid, int firstColumn)
{
    CategoryItems items;
    items.firstColumn = firstColumn;
    items.separator = menu->addSeparator();
    items.separator->setVisible(false);
    for (int level = 1; level <= 3; ++level) {
        const QByteArray name = QByteArray(prefix) + "Category" + QByteArray::number(level);
        QAction* item = newItem(menu, name.constData(), "Add Category:");
        item->setVisible(false);
        // The hook is looked up at the click, not here, so it may be installed after the menus are
        // built; without one the click does nothing. The lambda copies its values because the loop
        // variable is gone by then.
        connect(item, &QAction::triggered, this, [grid, level, firstColumn] {
            if (const auto& adopt = ownAdsServices().AdoptCategoryOfCurrentRow)
                adopt(grid, level, firstColumn);
        });
        // Levels count from 1 and the array from 0, so level 3 lands in items[2].
        items.items[level - 1] = item;
    }
    return items;
}

void SearchTab::buildMenus()
{
    MainForm& f = m_form;
    menuSearchPopup = newMenu("menuSearchPopup");
    menuDownload = newItem(menuSearchPopup, "menuDownload", "&Download");
    menuDownloadAndView = newItem(menuSearchPopup, "menuDownloadAndView", "Download and &View");
    menuChatWithUser = newItem(menuSearchPopup, "menuChatWithUser", "Chat with user");
    menuSearchPopup->addSeparator();
    menuSearchForUser =
        newItem(menuSearchPopup, "menuSearchForUser", "Search for more from this user");
    // The grid given here must be the one whose right click opens this menu, since the items act
    // on its current row later.
    m_resultsCategories = addCategoryItems(menuSearchPopup, "menuSearch", f.listResults, 4);

    menuDownloadedPopup = newMenu("menuDownloadedPopup");
    menuViewDownloadedAd = newItem(menuDownloadedPopup, "menuViewDownloadedAd", "&View Ad");
    menuSaveDownloadedAd = newItem(menuDownloadedPopup, "menuSaveDownloadedAd", "&Save");
    menuDeleteDownloadedAd = newItem(menuDownloadedPopup, "menuDeleteDownloadedAd", "&Delete");
    menuDownloadedPopup->addSeparator();
    menuDownloadedSearchForUser = newItem(menuDownloadedPopup, "menuDownloadedSearchForUser",
                                          "Search for more from this user");
    menuDownloadedPopup->addSeparator();
    menuDeleteAllDownloaded = newItem(menuDownloadedPopup, "menuDeleteAllDownloaded", "Delete All");
    m_downloadedCategories =
        addCategoryItems(menuDownloadedPopup, "menuDownloaded", f.listDownloaded, 4);

    menuSavedSearchPopup = newMenu("menuSavedSearchPopup");
    menuRunSavedSearch = newItem(menuSavedSearchPopup, "menuRunSavedSearch", "Searc&h");
    menuAutomate = newItem(menuSavedSearchPopup, "menuAutomate", "&Automate");
    menuAutomate->setCheckable(true);
    menuSavedSearchPopup->addSeparator();
    menuDeleteSavedSearch =
        newItem(menuSavedSearchPopup, "menuDeleteSavedSearch", "&Delete Saved Search");
    m_savedSearchCategories =
        addCategoryItems(menuSavedSearchPopup, "menuSavedSearch", f.listsrchhist, 3);

    menuSavedAdPopup = newMenu("menuSavedAdPopup");
    menuViewSavedAd = newItem(menuSavedAdPopup, "menuViewSavedAd", "&View Ad");
    menuDeleteSavedAd = newItem(menuSavedAdPopup, "menuDeleteSavedAd", "&Delete");
    menuSavedAdPopup->addSeparator();
    menuSearchSavedAd = newItem(menuSavedAdPopup, "menuSearchSavedAd", "Searc&h");
    menuSavedAdSearchForUser =
        newItem(menuSavedAdPopup, "menuSavedAdSearchForUser", "Search for more from this user");
    m_savedAdCategories = addCategoryItems(menuSavedAdPopup, "menuSavedAd", f.listSavedAds, 4);
}

// Runs each time a menu is about to open, since the items depend on the current row. Without an
// installed hook the separator and items stay hidden, as addCategoryItems left them.
void SearchTab::prepareCategoryItems(FlexGrid* grid, const CategoryItems& items)
{
    if (const auto& prepare = ownAdsServices().PrepareCategoryPopup)
        prepare(grid, grid->Row(), items.separator, items.items[0], items.items[1], items.items[2],
                items.firstColumn);
}

void SearchTab::connectSearchTab()
{
    MainForm& f = m_form;
    // A price box that refuses its value stops the command, also when its access key or a
    // quick click left the box no time for its check.
    connect(f.btnSearch, &QPushButton::clicked, this, [this] {
        if (CheckFocusedBox(&m_form))
            SearchCommands::btnSearch_Click(m_form);
    });
    // Needs no CheckFocusedBox: Return was pressed in the keywords box, so the focus is not in a
    // price box.
    connect(f.txtKeywords, &QLineEdit::returnPressed, this,
            [this] { SearchCommands::btnSearch_Click(m_form); });
    connect(f.btnClearCriteria, &QPushButton::clicked, this,
            [this] { SearchCommands::btnClearCriteria_Click(m_form); });
    connect(f.btnSaveSearch, &QPushButton::clicked, this, [this] {
        if (CheckFocusedBox(&m_form))
            SearchCommands::btnSaveSearch_Click(m_form);
    });
    f.btnClearCriteria->setToolTip(QStringLiteral("Clear search criteria fields."));
    // QLineEdit applies these limits to text set by code as well as to typing: a 120-character
    // keyword text put in with setText keeps its first 99 characters.
    f.txtKeywords->setMaxLength(99);
    f.txtUserName->setMaxLength(20);
    f.txtCity->setMaxLength(29);

    for (QLineEdit* box : {f.txtMinPrice, f.txtMaxPrice}) {
        ValidateOnLeave(box, [this, box] { return checkPriceBox(*box); });
        box->installEventFilter(this); // drops the keys a price cannot hold
    }
    // Unlike the price check this one never refuses: it replaces the name with its checked form
    // and returns true, so the user can always leave the box.
    ValidateOnLeave(f.txtUserName, [box = f.txtUserName] {
        const QString checked = CriteriaChecks::CheckUserName(box->text());
        if (checked != box->text())
            box->setText(checked);
        return true;
    });
}

// Returns false after showing the message and emptying the box, which tells ValidateOnLeave and a
// waiting command that the value was refused. On true the box holds the checked form of the price.
bool SearchTab::checkPriceBox(QLineEdit& box)
{
    const std::optional<QString> checked = CriteriaChecks::CheckPrice(box.text());
    if (!checked) {
        Questions::MsgBox(QString::fromLatin1(CriteriaChecks::kPriceMessage),
                          Questions::Buttons::Ok, QString(), Questions::Icon::None, &m_form);
        box.clear();
        return false;
    }
    // Written back when it differs, because setText moves the cursor to the end and drops the undo
    // history even for the same text.
    if (*checked != box.text())
        box.setText(*checked);
    return true;
}

void SearchTab::connectResults()
{
    MainForm& f = m_form;
    FlexGrid* grid = f.listResults;
    connect(grid, &FlexGrid::SelChange, this, [grid] { GridConventions::SelectGridRow(*grid); });
    connect(grid, &FlexGrid::MouseDown, this, [this, grid](Qt::MouseButton button) {
        // The prepare function runs first and its false keeps the menu shut, so the menu actions
        // can count on a filled current row.
        if (button == Qt::RightButton && prepareResultsPopup())
            menuSearchPopup->popup(grid->MenuPos());
    });
    connect(grid, &FlexGrid::DblClick, this, [this, grid] {
        // Tests the row under the mouse rather than the current one: a double click on the header,
        // row 0, or on a blank row must not start a download for whatever hit happens to be
        // current.
        const int row = grid->MouseRow();
        if (row >= 1 && !TextUtils::IsBlank(grid->TextMatrix(row, 0)))
            SearchCommands::DownloadCurrentHit(m_form, true);
    });
    connect(menuDownload, &QAction::triggered, this,
            [this] { SearchCommands::DownloadCurrentHit(m_form, false); });
    connect(menuDownloadAndView, &QAction::triggered, this,
            [this] { SearchCommands::DownloadCurrentHit(m_form, true); });
    connect(menuChatWithUser, &QAction::triggered, this,
            [this] { SearchCommands::ChatWithCurrentSeller(m_form); });
    connect(menuSearchForUser, &QAction::triggered, this, [this, grid] {
        // The row is read when the item is chosen, not when the connection is made; column 2 holds
        // the seller's name.
        SearchCommands::SearchForUser(m_form, grid->TextMatrix(grid->Row(), 2));
    });
}

// Allows the menu when the click fell on the current row and that row holds a hit. With row 4
// current, a right click on row 6 opens nothing, so the commands cannot act on a different hit
// than the one clicked.
bool SearchTab::prepareResultsPopup()
{
    FlexGrid* grid = m_form.listResults;
    const int row = grid->Row();
    if (grid->MouseRow() != row || row < 1 || TextUtils::IsBlank(grid->TextMatrix(row, 0)))
        return false;
    prepareCategoryItems(grid, m_resultsCategories);
    return true;
}

void SearchTab::connectDownloaded()
{
    MainForm& f = m_form;
    FlexGrid* grid = f.listDownloaded;
    connect(grid, &FlexGrid::MouseDown, this, [this, grid](Qt::MouseButton button) {
        if (button == Qt::RightButton && prepareDownloadedPopup())
            menuDownloadedPopup->popup(grid->MenuPos());
    });
    connect(grid, &FlexGrid::DblClick, this, [this, grid] {
        // An empty first cell in row 1 means the grid lists nothing, and the current row must lie
        // below the header.
        if (!grid->TextMatrix(1, 0).isEmpty() && grid->Row() >= 1)
            AdCommands::ViewDownloadedAd(m_form);
    });
    connect(f.btnSaveAd, &QPushButton::clicked, this,
            [this] { AdCommands::SaveSelectedDownloads(m_form); });
    connect(menuSaveDownloadedAd, &QAction::triggered, this,
            [this] { AdCommands::SaveSelectedDownloads(m_form); });
    connect(menuViewDownloadedAd, &QAction::triggered, this,
            [this] { AdCommands::ViewDownloadedAd(m_form); });
    connect(menuDeleteDownloadedAd, &QAction::triggered, this,
            [this] { AdCommands::DeleteDownloadedAd(m_form); });
    connect(menuDeleteAllDownloaded, &QAction::triggered, this,
            [this] { AdCommands::DeleteAllDownloaded(m_form); });
    connect(menuDownloadedSearchForUser, &QAction::triggered, this, [this, grid] {
        SearchCommands::SearchForUser(m_form, grid->TextMatrix(grid->Row(), 2));
    });
}

bool SearchTab::prepareDownloadedPopup()
{
    FlexGrid* grid = m_form.listDownloaded;
    // A selection dragged upwards has Row below RowSel, so the two are put in order first. With
    // Row 5 and RowSel 2 the range is 2 to 5: a right click on row 3 opens the menu, one on row 6
    // does not. A range that reaches the header row gives no menu.
    const int top = std::min(grid->Row(), grid->RowSel());
    const int bottom = std::max(grid->Row(), grid->RowSel());
    const int mouse = grid->MouseRow();
    if (top < 1 || mouse < top || mouse > bottom || grid->TextMatrix(top, 0).isEmpty())
        return false;
    prepareCategoryItems(grid, m_downloadedCategories);
    return true;
}

void SearchTab::connectSavedSearches()
{
    MainForm& f = m_form;
    FlexGrid* grid = f.listsrchhist;
    connect(grid, &FlexGrid::MouseDown, this, [this, grid](Qt::MouseButton button) {
        if (button == Qt::RightButton && prepareSavedSearchPopup())
            menuSavedSearchPopup->popup(grid->MenuPos());
    });
    connect(grid, &FlexGrid::DblClick, this, [this] { SavedSearches::RunSavedSearch(m_form); });
    connect(menuRunSavedSearch, &QAction::triggered, this,
            [this] { SavedSearches::RunSavedSearch(m_form); });
    // The item's check mark is set from the row's flag before the menu opens; the click
    // toggled it, so the command reads the mark the menu showed.
    connect(menuAutomate, &QAction::triggered, this,
            [this](bool checked) { SavedSearches::AutomateCurrentRow(m_form, !checked); });
    connect(f.btnAutomate, &QPushButton::clicked, this,
            [this] { SavedSearches::btnAutomate_Click(m_form, menuAutomate); });
    connect(menuDeleteSavedSearch, &QAction::triggered, this,
            [grid] { SavedSearches::DeleteSelectedSearches(*grid); });
    connect(f.btnAutomation, &QPushButton::clicked, this,
            [this] { Automation::btnAutomation_Click(m_form); });
    connect(f.btnSavedSettings, &QPushButton::clicked, this, [] {
        // The settings window belongs to the shell; while no hook is set, the button does nothing.
        if (const auto& settings = mainFormHooks().OpenSettings)
            settings();
    });
}

bool SearchTab::prepareSavedSearchPopup()
{
    FlexGrid* grid = m_form.listsrchhist;
    const int top = std::min(grid->Row(), grid->RowSel());
    const int bottom = std::max(grid->Row(), grid->RowSel());
    const int mouse = grid->MouseRow();
    // The blank row of an empty grid is no saved search: no menu for it.
    if (top < 1 || mouse < top || mouse > bottom || !SavedSearches::IsSavedSearch(*grid, top))
        return false;
    // Search and Automate work on one row, so they are greyed out for a range, while Delete Saved
    // Search stays usable for it. Row 3 to row 3 enables them, row 3 to row 4 does not.
    menuRunSavedSearch->setEnabled(top == bottom);
    menuAutomate->setEnabled(top == bottom);
    // Nonzero row data marks a search chosen for automation. setChecked does not emit triggered,
    // so setting the mark here does not run the Automate command.
    menuAutomate->setChecked(grid->RowData(grid->Row()) != 0);
    prepareCategoryItems(grid, m_savedSearchCategories);
    return true;
}

void SearchTab::connectSavedAds()
{
    MainForm& f = m_form;
    FlexGrid* grid = f.listSavedAds;
    connect(grid, &FlexGrid::SelChange, this, [grid] { GridConventions::SelectGridRow(*grid); });
    connect(grid, &FlexGrid::MouseDown, this, [this, grid](Qt::MouseButton button) {
        if (button == Qt::RightButton && prepareSavedAdPopup())
            menuSavedAdPopup->popup(grid->MenuPos());
    });
    connect(grid, &FlexGrid::DblClick, this, [this, grid] {
        if (!grid->TextMatrix(1, 0).isEmpty() && grid->Row() >= 1)
            AdCommands::ViewSavedAd(m_form);
    });
    connect(menuViewSavedAd, &QAction::triggered, this,
            [this] { AdCommands::ViewSavedAd(m_form); });
    connect(menuDeleteSavedAd, &QAction::triggered, this,
            [this] { AdCommands::DeleteSavedAd(m_form); });
    connect(menuSearchSavedAd, &QAction::triggered, this,
            [this] { AdCommands::SearchSavedAdAgain(m_form); });
    connect(menuSavedAdSearchForUser, &QAction::triggered, this, [this, grid] {
        SearchCommands::SearchForUser(m_form, grid->TextMatrix(grid->Row(), 2));
    });
}

// As in the results grid, one row at a time: the click must fall on the current row, and an empty
// first cell means there is no ad to act on.
bool SearchTab::prepareSavedAdPopup()
{
    FlexGrid* grid = m_form.listSavedAds;
    const int row = grid->Row();
    if (grid->MouseRow() != row || row < 1 || grid->TextMatrix(row, 0).isEmpty())
        return false;
    prepareCategoryItems(grid, m_savedAdCategories);
    return true;
}

void SearchTab::connectGridKeysAndTips()
{
    MainForm& f = m_form;
    connect(f.listDownloaded, &FlexGrid::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (isDeleteKey(key))
            AdCommands::DeleteDownloadedAd(m_form);
    });
    connect(f.listsrchhist, &FlexGrid::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        // Shares its command with the menu's Delete item, so both handle a range of rows alike.
        if (isDeleteKey(key))
            SavedSearches::DeleteSelectedSearches(*m_form.listsrchhist);
    });
    connect(f.listSavedAds, &FlexGrid::KeyDown, this, [this](int key, Qt::KeyboardModifiers) {
        if (isDeleteKey(key))
            AdCommands::DeleteSavedAd(m_form);
    });
    // Tip events reach the widget under the mouse, which is the grid's viewport and not the grid
    // itself. eventFilter relies on this when it takes the viewport's parent as the grid.
    for (FlexGrid* grid : {f.listResults, f.listDownloaded, f.listsrchhist, f.listSavedAds})
        grid->viewport()->installEventFilter(this);
}

// Serves two kinds of watched objects: the price boxes for key presses and the grid viewports for
// tips. Returning true ends the event here, and false lets the widget handle it as usual.
bool SearchTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        (watched == m_form.txtMinPrice || watched == m_form.txtMaxPrice)) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // One character that a price cannot hold drops the whole key press. Keys without text,
        // such as the arrows, skip the loop and pass. Text that arrives without typing, such as a
        // paste from the context menu, is left to checkPriceBox.
        for (QChar c : typed) {
            if (!CriteriaChecks::IsPriceKey(c))
                return true;
        }
        return false;
    }
    if (event->type() == QEvent::ToolTip) {
        // A cell wider than its column shows its whole text as the tip, always as plain text.
        auto* grid = qobject_cast<FlexGrid*>(watched->parent());
        // The price boxes are watched too, and a tip event of theirs ends here because their
        // parent is not a grid.
        if (!grid)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = grid->indexAt(help->pos());
        // Over the empty area below or beside the cells a tip left from another cell is taken
        // away.
        if (!index.isValid()) {
            QToolTip::hideText();
            return true;
        }
        // Model rows start at 0 with the first data row, while TextMatrix counts the header as row
        // 0, so model row 0 is read as row 1. Columns need no shift.
        const QString text = grid->TextMatrix(index.row() + 1, index.column());
        const int room = grid->columnWidth(index.column()) - TwipsToPixelsX(kTipMarginTwips);
        if (QFontMetrics(m_form.font()).horizontalAdvance(text) > room)
            QToolTip::showText(help->globalPos(),
                               QStringLiteral("<p style='white-space:pre'>") +
                                   text.toHtmlEscaped() + QStringLiteral("</p>"),
                               grid->viewport());
        else
            QToolTip::hideText();
        // Handled even when no tip is shown, so the grid's own tip handling does not follow.
        return true;
    }
    return false;
}

bool LoadSavedData(MainForm& form)
{
    SavedSearches::LoadSearchHistory(*form.listsrchhist, form.imgAutoOff);
    AdCommands::LoadSavedAds(*form.listSavedAds);
    return true;
}

// The grids are handed over as the source of what is saved, so this belongs after LoadSavedData
// has filled them.
void SaveSavedData(MainForm& form)
{
    SavedSearches::SaveSearchHistory(*form.listsrchhist);
    AdCommands::SaveSavedAds(*form.listSavedAds);
}

// Meant to be called once, before the main window is built. A second call would wrap the hook set
// by the first and attach two SearchTabs to a window, doubling each command.
void InstallSearchServices()
{
    MainFormHooks& hooks = mainFormHooks();
    // Copied before the hook is replaced and captured by value, so code that was hooked in earlier
    // still runs, and runs first. Capturing the hook itself would make the new function call
    // itself without end.
    auto built = hooks.Built;
    hooks.Built = [built](MainForm& form) {
        if (built)
            built(form);
        // Not leaked: the constructor makes the form its owner.
        new SearchTab(form);
        currentForm() = &form;
    };
    hooks.LoadSearchLocation = [] {
        if (MainForm* form = currentForm())
            SearchCommands::LoadSearchLocation(*form);
    };
    ServerNeighbours& n = serverNeighbours();
    // Unlike the location hook, these two pass no window on, so they do not depend on currentForm.
    n.AddAutoResult = [](const OwnListing& hit, const ResultContact& contact) {
        Automation::AddAutoResult(hit, contact);
    };
    n.AutomatedDownload = [] { Automation::AutomatedDownload(); };
}
