/*
 * Wires the Sell tab of one main window to the commands for own ads and keeps the grids, the
 * editor and the menu items in step. The constructor builds the menus before it connects commands,
 * because the command connections need the menu actions to exist. A right press goes through popUp
 * and preparePopup, and falls back to mouseDown when no menu opens; a selection change refills the
 * editor from the current row's title. The event filter handles what comes without a grid signal:
 * cell tips, mouse releases and focus moves. InstallSellTab hooks all this into the shared
 * services and into the building of each later main window.
 */
#include "ads/SellTab.h"

#include "ads/CustomCategoryMarks.h"
#include "ads/ListingEditor.h"
#include "ads/SellCommands.h"
#include "ads/SellGrids.h"
#include "ads/TemplateMerge.h"
#include "foundation/EntryPicks.h"
#include "foundation/SettingConversions.h"
#include "foundation/WindowHelpers.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHooks.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/ShellServices.h"
#include "mainwindow/ValidateOnLeave.h"
#include "platform/Questions.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolTip>

namespace {

// The categories sit in columns 2 to 4 of the row SellGrids::OwnAdRow lays out, so this number
// must change together with that order and with the same constant in SellGrids.cpp.
constexpr int kFirstCategoryColumn = 2;
// A twip is 1/1440 inch, so at 96 pixels per inch this margin is a little under 7 pixels.
constexpr int kTipMarginTwips = 100;

bool isDeleteKey(int key)
{
    return key == Qt::Key_Delete || key == Qt::Key_Backspace;
}

// An unset MainFormReady service counts as not ready, so no list drops down by itself before the
// shell has supplied the service.
bool mainFormReady()
{
    const auto& ready = shellServices().MainFormReady;
    return ready && ready();
}

} // namespace

SellTab::SellTab(MainForm& form) : QObject(&form), m_form(form)
{
    // SellTab::of finds the tab by this name; if the two texts differ, the guard in InstallSellTab
    // no longer sees an attached tab and a second one would answer every signal twice.
    setObjectName(QStringLiteral("SellTab"));
    buildMenus();
    connectGrids();
    connectEditor();
    connectCommands();
}

SellTab* SellTab::of(const MainForm& form)
{
    // Gives null when the window has no tab. Only direct children are searched, which is enough
    // because the constructor makes the form the parent.
    return form.findChild<SellTab*>(QStringLiteral("SellTab"), Qt::FindDirectChildrenOnly);
}

// Appends a separator and three category items, all hidden at first; preparePopup hands them to
// PrepareCategoryPopup before the menu opens. The grid is bound into each item's handler, so a
// menu's items act on the current row of their own grid only.
SellTab::CategoryItems SellTab::addCategoryItems(QMenu* menu, const char* prefix, FlexGrid* grid)
{
    CategoryItems items;
    items.separator = menu->addSeparator();
    items.separator->setVisible(false);
    for (int level = 1; level <= 3; ++level) {
        QAction* item = menu->addAction(QStringLiteral("Add Category:"));
        item->setObjectName(QString::fromLatin1(prefix) + QStringLiteral("Category") +
                            QString::number(level));
        item->setVisible(false);
        connect(item, &QAction::triggered, this,
                [grid, level] { AdoptCategoryOfCurrentRow(grid, level, kFirstCategoryColumn); });
        // Levels count from 1 and the array from 0, so level 3 lands in items[2].
        items.items[level - 1] = item;
    }
    return items;
}

// The menus are children of the form and the actions children of their menus, so the window frees
// them all. Each menu gets its category items last, below the fixed commands.
void SellTab::buildMenus()
{
    auto menu = [this](const char* name, const char* caption) {
        auto* created = new QMenu(QString::fromLatin1(caption), &m_form);
        created->setObjectName(QString::fromLatin1(name));
        return created;
    };
    auto item = [](QMenu* owner, const char* name, const char* caption) {
        QAction* action = owner->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    menuActiveAdPopup = menu("menuActiveAdPopup", "Sell Popup2");
    menuMakeInactive = item(menuActiveAdPopup, "menuMakeInactive", "Make Inactive");
    menuViewActiveAd = item(menuActiveAdPopup, "menuViewActiveAd", "View in Browser");
    menuActiveAdPopup->addSeparator();
    menuCopyShortcut = item(menuActiveAdPopup, "menuCopyShortcut", "Copy Shortcut");
    m_activeCategories = addCategoryItems(menuActiveAdPopup, "menuActiveAd", m_form.listActiveAds);

    menuInactiveAdPopup = menu("menuInactiveAdPopup", "Sell Popup");
    menuMakeActive = item(menuInactiveAdPopup, "menuMakeActive", "Make Active");
    menuViewInactiveAd = item(menuInactiveAdPopup, "menuViewInactiveAd", "View in Browser");
    menuInactiveAdPopup->addSeparator();
    menuDeleteAdFromDisk = item(menuInactiveAdPopup, "menuDeleteAdFromDisk", "Delete Ad From Disk");
    m_inactiveCategories =
        addCategoryItems(menuInactiveAdPopup, "menuInactiveAd", m_form.listInactiveAds);
}

void SellTab::connectGrids()
{
    // The order matters: eventFilter takes index 1 as the Inactive grid, for the mouse release as
    // well as for the lost focus.
    m_grids[0] = m_form.listActiveAds;
    m_grids[1] = m_form.listInactiveAds;
    for (int i = 0; i < 2; ++i)
        m_viewports[i] = m_grids[i]->viewport();
    // This is the window's own menu item, not the pop-up's menuDeleteAdFromDisk; the event filter
    // switches it off when the Inactive grid loses the focus.
    m_deleteAd = m_form.menuDeleteAd;
    m_title = m_form.txtAdTitle;
    m_description = m_form.txtAdDescription;
    for (FlexGrid* grid : {m_form.listActiveAds, m_form.listInactiveAds}) {
        connect(grid, &FlexGrid::SelChange, this, [this, grid] { selectionChanged(*grid); });
        connect(grid, &FlexGrid::MouseDown, this, [this, grid](Qt::MouseButton button) {
            // popUp is tried for the right button only. When the menu opens, mouseDown is skipped
            // and the focus and both selections stay as they are; a right press that opens no menu
            // is treated like any other press.
            if (button != Qt::RightButton || !popUp(*grid))
                mouseDown(*grid, button);
        });
        grid->viewport()->installEventFilter(this); // cell tips, the mouse released
    }
    connect(m_form.listActiveAds, &FlexGrid::DblClick, this,
            [this] { SellCommands::MakeAdInactive(m_form); });
    connect(m_form.listInactiveAds, &FlexGrid::DblClick, this,
            [this] { SellCommands::MakeAdActive(m_form); });
    connect(m_form.listInactiveAds, &FlexGrid::KeyDown, this,
            [this](int key, Qt::KeyboardModifiers) {
                if (isDeleteKey(key))
                    SellCommands::menuDeleteAd_Click(m_form);
            });
    // Focus events go to the grid itself, while tips and mouse releases go to its viewport, so
    // this grid needs the filter on both objects.
    m_form.listInactiveAds->installEventFilter(this); // focus lost
}

void SellTab::connectEditor()
{
    MainForm& f = m_form;
    // The grids' captions: bold, green above the active ads, dark red above the inactive.
    const std::pair<QLabel*, QColor> captions[] = {{f.lblActive, QColor(0, 128, 0)},
                                                   {f.lblInactive, QColor(128, 0, 0)}};
    for (const auto& [label, colour] : captions) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
    f.txtAdTitle->setReadOnly(true);
    f.txtAdTitle->setAlignment(Qt::AlignHCenter);
    QFont bold = f.txtAdTitle->font();
    bold.setBold(true);
    f.txtAdTitle->setFont(bold);
    // Tab passes the title by, but a click still gives it the focus; the event filter then sends
    // the focus on to the description.
    f.txtAdTitle->setFocusPolicy(Qt::ClickFocus);
    f.txtAdTitle->installEventFilter(this);
    f.txtAdDescription->setMaxLength(99);
    f.txtAdCity->setMaxLength(29);
    f.txtAdPrice->setAlignment(Qt::AlignRight);
    // The result of checkPriceBox tells whether the price was accepted. The Apply button asks for
    // the same kind of check through CheckFocusedBox before it runs its command.
    ValidateOnLeave(f.txtAdPrice, [this] { return checkPriceBox(); });
    // The window fills the level below a chosen category; the next list opens on its own
    // once the window is up, when a category is picked rather than stepped through.
    OnEntryPicked(f.cboAdCategory1, [this] {
        if (mainFormReady())
            DropDownCombo(m_form.cboAdCategory2);
    });
    OnEntryPicked(f.cboAdCategory2, [this] {
        if (mainFormReady())
            DropDownCombo(m_form.cboAdCategory3);
    });
}

void SellTab::connectCommands()
{
    MainForm& f = m_form;
    // The window's own handler only switched the mode; this one also answers a user who
    // has no ad yet.
    disconnect(f.btnEditListings, &QPushButton::clicked, &f, nullptr);
    // The receiver is the tab and not the form, so this connection is not among those the
    // disconnect above removes.
    connect(f.btnEditListings, &QPushButton::clicked, this,
            [this] { SellCommands::btnEditListings_Click(m_form); });
    // A refused price stops the command, also when its access key or a quick click left the
    // box no time for its check.
    connect(f.btnApplyChanges, &QPushButton::clicked, this, [this] {
        if (CheckFocusedBox(&m_form))
            SellCommands::btnApplyChanges_Click(m_form);
    });
    // The service is looked up at each click, so one that is set after the window was built still
    // works; while none is set the button does nothing.
    connect(f.btnNewAd, &QPushButton::clicked, this, [] {
        if (const auto& newAd = ownAdsServices().NewAd)
            newAd();
    });
    connect(menuMakeInactive, &QAction::triggered, this,
            [this] { SellCommands::MakeAdInactive(m_form); });
    connect(menuMakeActive, &QAction::triggered, this,
            [this] { SellCommands::MakeAdActive(m_form); });
    connect(menuViewActiveAd, &QAction::triggered, this,
            [this] { SellCommands::ViewOwnAd(m_form, *m_form.listActiveAds); });
    connect(menuViewInactiveAd, &QAction::triggered, this,
            [this] { SellCommands::ViewOwnAd(m_form, *m_form.listInactiveAds); });
    connect(menuCopyShortcut, &QAction::triggered, this,
            [this] { SellCommands::CopyShortcut(m_form); });
    connect(menuDeleteAdFromDisk, &QAction::triggered, this,
            [this] { SellCommands::DeleteAdFromDisk(m_form); });
}

// Refuses when the selection touches the header row, when the pressed row lies outside it, or when
// its first row has no title, as in the blank row of an empty grid. With rows 2 to 4 selected, a
// press on row 3 opens the menu and one on row 5 does not. Nothing is changed on a refusal, so
// popUp can hand the press on.
bool SellTab::preparePopup(FlexGrid& grid, int row)
{
    const SellGrids::Selection rows = SellGrids::SelectedRows(grid);
    if (rows.first < 1 || row < rows.first || row > rows.last ||
        SellGrids::RowTitle(grid, rows.first).isEmpty())
        return false;
    const bool active = &grid == m_form.listActiveAds;
    if (active) {
        menuViewActiveAd->setEnabled(rows.single());
    } else {
        // The window's own delete item follows the pop-up's, so both offer deletion for a single
        // row only.
        m_form.menuDeleteAd->setEnabled(rows.single());
        menuDeleteAdFromDisk->setEnabled(rows.single());
        menuViewInactiveAd->setEnabled(rows.single());
    }
    const CategoryItems& items = active ? m_activeCategories : m_inactiveCategories;
    // The category items are prepared for the current row, which may differ from the pressed row
    // in a selection of several; AdoptCategoryOfCurrentRow works on the current row too.
    PrepareCategoryPopup(&grid, grid.Row(), items.separator, items.items[0], items.items[1],
                         items.items[2], kFirstCategoryColumn);
    return true;
}

void SellTab::selectionChanged(FlexGrid& grid)
{
    // Cleared before anything is loaded, so a row without a title leaves no fields of the
    // previously shown ad behind.
    ListingEditor::ClearListingEditor(m_form);
    m_form.btnApplyChanges->setEnabled(true);
    // Row 0 is the header and holds no ad, so the current row moves to the first data row; this
    // call itself loads nothing.
    if (grid.Row() == 0) {
        grid.setRow(1);
        return;
    }
    const QString title = SellGrids::RowTitle(grid, grid.Row());
    if (!title.isEmpty())
        ListingEditor::LoadListingEditor(m_form, title);
}

void SellTab::mouseDown(FlexGrid& grid, Qt::MouseButton button)
{
    // A press on the header row sorts (the window does that); any other press takes the
    // focus, and the other grid gives up its selection.
    if (button == Qt::LeftButton && grid.MouseRow() == 0)
        return;
    grid.setFocus();
    FlexGrid* other = &grid == m_form.listActiveAds ? m_form.listInactiveAds : m_form.listActiveAds;
    // Row 0 stands for no selected data row, as after a refill, so after the press only the
    // pressed grid can have an ad selected.
    other->setRow(0);
}

// The release may end a drag over several rows: rows 2 to 2 enable both delete items, rows 2 to 5
// disable them.
void SellTab::inactiveMouseUp()
{
    const bool single = SellGrids::SelectedRows(*m_form.listInactiveAds).single();
    m_form.menuDeleteAd->setEnabled(single);
    menuDeleteAdFromDisk->setEnabled(single);
}

bool SellTab::popUp(FlexGrid& grid)
{
    if (!preparePopup(grid, grid.MouseRow()))
        return false;
    QMenu* menu = &grid == m_form.listActiveAds ? menuActiveAdPopup : menuInactiveAdPopup;
    // popup returns at once without waiting for a choice, so the items had to be set up before;
    // the chosen command arrives later through its triggered signal.
    menu->popup(grid.MenuPos());
    return true;
}

// Shows a cell's full text only when the column is too narrow for it. Returning true in every case
// ends the handling of the tip event here.
bool SellTab::showCellTip(FlexGrid& grid, QEvent* event)
{
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = grid.indexAt(help->pos());
    if (!index.isValid()) {
        QToolTip::hideText();
        return true;
    }
    // The model counts data rows from 0 while TextMatrix counts the header as row 0, so model row
    // 0 is text row 1.
    const QString text = grid.TextMatrix(index.row() + 1, index.column());
    const int room = grid.columnWidth(index.column()) - TwipsToPixelsX(kTipMarginTwips);
    // A column 80 pixels wide with a margin of 7 leaves room for 73, so a text of 74 pixels gets a
    // tip. Escaping shows characters such as an ampersand literally, and the pre style keeps
    // blanks and prevents wrapping.
    if (QFontMetrics(m_form.font()).horizontalAdvance(text) > room)
        QToolTip::showText(help->globalPos(),
                           QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
                               QStringLiteral("</p>"),
                           grid.viewport());
    else
        QToolTip::hideText();
    return true;
}

bool SellTab::checkPriceBox()
{
    QLineEdit* box = m_form.txtAdPrice;
    if (!ListingEditor::IsAcceptablePrice(box->text())) {
        Questions::MsgBox(QString::fromLatin1(ListingEditor::kPriceMessage), Questions::Buttons::Ok,
                          QStringLiteral("Bazvin"), Questions::Icon::None, m_form.window());
        box->clear();
        return false;
    }
    // An accepted text that does not read as a number stays as typed. With a pattern of two
    // decimals, 12.5 becomes 12.50.
    if (const auto price = SettingConversions::ReadNumber(box->text()))
        box->setText(PriceText(*price));
    return true;
}

// Except for tips, the result is false, so the grids and boxes still handle the event themselves
// after the side effects here.
bool SellTab::eventFilter(QObject* watched, QEvent* event)
{
    // While the window is torn down its controls go one by one and still send events; the
    // watched objects are only compared here, and only user events are handled.
    switch (event->type()) {
    case QEvent::ToolTip:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        break;
    default:
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        // The address is compared first and the guarded grid pointer tested next, so the grid is
        // used only while it exists.
        if (watched != m_viewports[i] || !m_grids[i])
            continue;
        FlexGrid& grid = *m_grids[i];
        if (event->type() == QEvent::ToolTip)
            return showCellTip(grid, event);
        if (event->type() == QEvent::MouseButtonRelease && i == 1)
            inactiveMouseUp();
        return false;
    }
    if (watched == m_grids[1] && event->type() == QEvent::FocusOut && m_deleteAd) {
        // A menu opening over the grid (its pop-up, the Tools menu) leaves the item alone.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Activating another window also leaves the item alone; a move within the window, by Tab
        // or a click elsewhere, disables it.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            m_deleteAd->setEnabled(false);
    }
    if (watched == m_title && event->type() == QEvent::FocusIn && m_description)
        m_description->setFocus();
    return false;
}

namespace {

// The search starts at the widget itself and climbs its parents; a null widget gives null.
MainForm* formOf(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (auto* form = qobject_cast<MainForm*>(widget))
            return form;
    }
    return nullptr;
}

} // namespace

// Must run before the main windows are built, because a tab is attached only through the Built
// hook.
void InstallSellTab()
{
    OwnAdsServices& s = ownAdsServices();
    s.FillSellGrids = [](FlexGrid* activeGrid, FlexGrid* inactiveGrid) {
        // Only the active grid is used to find the window. Grids outside a main window are filled
        // directly, and then both must be present.
        if (MainForm* form = formOf(activeGrid))
            SellCommands::FillSellGrids(*form);
        else if (activeGrid && inactiveGrid)
            SellGrids::FillGridRows(*activeGrid, *inactiveGrid);
    };
    s.CompareSellRows = [](FlexGrid* grid, int row1, int row2, int column) {
        return grid ? SellGrids::CompareRows(*grid, row1, row2, column) : 0;
    };
    s.DeleteAd = [] {
        if (MainForm* form = FindMainForm())
            SellCommands::menuDeleteAd_Click(*form);
    };

    MainFormHooks& hooks = mainFormHooks();
    // The earlier hook is copied before it is replaced and runs first, so handlers installed by
    // others keep working.
    auto built = hooks.Built;
    hooks.Built = [built](MainForm& form) {
        if (built)
            built(form);
        // The check keeps a window from getting a second tab, even if this hook is chained twice.
        // The form owns the new object, so nothing here deletes it.
        if (!SellTab::of(form))
            new SellTab(form);
    };
}
