/*
 * Builds the main window in code, lays it out and passes the user's commands on. Construction has
 * two stages: the constructor makes the toolbar, menus, Search tab and banner, and
 * buildRemainingTabs adds the other tabs, then sets captions, measures them, connects signals and
 * runs the first layout. Many commands go to hook tables that may be empty, while the window puts
 * its own hooks into the server link and takes them out when it is destroyed. Controls are tied to
 * layout and hints by object name and dynamic properties, so names matter as much as pointers.
 * Layout measures are in twips and become pixels when a geometry is set.
 */
#include "mainwindow/MainForm.h"

#include "foundation/AccessibleNames.h"
#include "foundation/Reg.h"
#include "foundation/TextFit.h"
#include "foundation/TextUtils.h"
#include "foundation/WindowHelpers.h"
#include "mainwindow/FlashMovie.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridConventions.h"
#include "mainwindow/Hints.h"
#include "mainwindow/MainFormHooks.h"
#include "mainwindow/MainLayout.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/Pickers.h"
#include "mainwindow/ResultRows.h"
#include "mainwindow/SearchTabOrder.h"
#include "mainwindow/TransferServices.h"
#include "mainwindow/WebPages.h"
#include "platform/Questions.h"
#include "server/RequestQueue.h"
#include "server/ServerNeighbours.h"

#include <array>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

// What the window keeps from one layout to the next. It belongs to the window: the constructor
// makes it before anything is built, and the destructor deletes it last.
struct MainForm::LayoutHolder
{
    // The layout applied last; applyLayout overwrites it, and lastLayout hands out a reference to
    // it.
    MainLayout::Result result;
    // The criteria and editor frames' sizes once their controls have grown to their texts,
    // twips; only frames that outgrew their design sizes.
    QHash<QString, QSize> frameRooms;
    // The laid-out controls by name, found once: a search of the whole window per control
    // and per layout would cost more than the layout itself.
    QHash<QString, QPointer<QWidget>> controls;
};

// The server link's hooks as they were before this window took them over.
struct MainForm::SavedHooks
{
    // Taking the types from the hook table itself keeps the copies assignable back to it, even
    // when a hook's signature changes.
    decltype(ServerNeighbours::AddSearchResultRow) AddSearchResultRow;
    decltype(ServerNeighbours::AddResultContact) AddResultContact;
    decltype(ServerNeighbours::ClearSearchResults) ClearSearchResults;
    decltype(ServerNeighbours::SetResultsMessage) SetResultsMessage;
    decltype(ServerNeighbours::PlayBanner) PlayBanner;
};

namespace {

// Indexed by tab number, 0 to 3, in the order of fraTab. These are the help.ini sections, used
// together with the key "OPEN" for a tab as a whole.
const char* const kTabSections[] = {"SEARCH", "SAVED", "SELL", "TRAFFIC"};
// The toolbar's keys for the same tab numbers. toolBarMain_ButtonClick finds the tab by comparing
// with these, so they must equal the keys that buildToolbar gives its buttons, letter case
// included.
const char* const kTabKeys[] = {"Search", "Saved", "Sell", "Traffic"};

constexpr int kTrafficIntervalMs = 1000;
constexpr int kMinuteMs = 60000;

// Returns the widget it was given, so that a control can be made, named and stored in one
// expression. The name is more than a label: applyLayout finds controls by it, and frames and
// buttons get their sizes under it.
template <typename Widget>
Widget* named(Widget* widget, const char* name)
{
    // The code name only: a screen reader says the caption or the label's text instead.
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QTimer* namedTimer(QObject* owner, const char* name)
{
    auto* timer = new QTimer(owner);
    timer->setObjectName(QString::fromLatin1(name));
    return timer;
}

// Places a control at its design place inside its frame, in twips.
void placeTwips(QWidget* widget, int left, int top, int width, int height)
{
    // The place is relative to the parent widget. At 96 dots per inch a pixel is 15 twips, so a
    // box 315 twips high becomes 21 pixels high.
    widget->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width),
                        TwipsToPixelsY(height));
}

// Stores the hint's address on the widget for eventFilter to read. connectCommands installs the
// filter on widgets that carry a key at that moment, so a hint set later on a new control would
// not appear without a filter of its own.
void setHint(QWidget* widget, const char* section, const char* key)
{
    widget->setProperty("hintSection", QString::fromLatin1(section));
    widget->setProperty("hintKey", QString::fromLatin1(key));
}

QPushButton* hintedButton(QWidget* tab, const char* name, const char* section, const char* key)
{
    auto* button = named(new QPushButton(tab), name);
    setHint(button, section, key);
    return button;
}

FlexGrid* hintedGrid(QWidget* tab, const char* name, int cols, const char* section, const char* key)
{
    auto* grid = new FlexGrid(QString::fromLatin1(name), cols, tab);
    setHint(grid, section, key);
    return grid;
}

// Plain text format keeps Qt from guessing at rich text, so a caption with angle brackets is shown
// as it is written.
QLabel* plainLabel(QWidget* parent, const char* name)
{
    auto* label = named(new QLabel(parent), name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Not being editable, the picker's current text can come only from its list.
QComboBox* picker(QWidget* parent, const char* name)
{
    auto* combo = named(new QComboBox(parent), name);
    combo->setEditable(false);
    return combo;
}

// The three category levels of a picker frame, one under the other.
std::array<QComboBox*, 3> buildCategoryPickers(QGroupBox* frame,
                                               const std::array<const char*, 3>& names,
                                               int firstTop, int rowStep, int width)
{
    std::array<QComboBox*, 3> pickers{};
    for (int level = 0; level < 3; ++level) {
        pickers[level] = picker(frame, names[level]);
        // Tops follow from the level: the Search tab's 300 and 400 give 300, 700 and 1100, the
        // Sell editor's 260 and 360 give 260, 620 and 980.
        placeTwips(pickers[level], 120, firstTop + level * rowStep, width, 315);
    }
    return pickers;
}

// The three rows of a location frame: country and state pickers and the city box, each
// after its label.
struct LocationControls
{
    QLabel* countryLabel;
    QComboBox* country;
    QLabel* stateLabel;
    QComboBox* state;
    QLabel* cityLabel;
    QLineEdit* city;
};

// Measures in twips inside the frame. The rows share the left edge and width of their fields and
// differ only in their top.
struct LocationPlaces
{
    int fieldLeft;
    int fieldWidth;
    int firstTop;
    int rowStep;
};

// The names come in pairs, label then field, from top to bottom: row 1 uses names[2] for the state
// label and names[3] for the state picker. The third row gets a text box instead of a picker.
LocationControls buildLocationRows(QGroupBox* frame, const std::array<const char*, 6>& names,
                                   const LocationPlaces& places)
{
    LocationControls controls{};
    // Pointers to the struct's members let the loop fill the three labels by row number; their
    // order must match that of the names.
    QLabel** labels[] = {&controls.countryLabel, &controls.stateLabel, &controls.cityLabel};
    for (int row = 0; row < 3; ++row) {
        const int top = places.firstTop + row * places.rowStep;
        *labels[row] = plainLabel(frame, names[2 * row]);
        // Labels start at 120 and end 20 twips before the field. With the field at 1080 the width
        // is 940, so the label ends at 1060. The 40 twips added to the top bring its text level
        // with the field's.
        placeTwips(*labels[row], 120, top + 40, places.fieldLeft - 140, 255);
        // The cast gives both branches of the conditional one type, since a combo box and a line
        // edit pointer have no common type by themselves.
        QWidget* field = row < 2 ? static_cast<QWidget*>(picker(frame, names[2 * row + 1]))
                                 : named(new QLineEdit(frame), names[2 * row + 1]);
        placeTwips(field, places.fieldLeft, top, places.fieldWidth, 315);
    }
    // The loop held the fields as plain widgets, so they are fetched by name with their real type.
    // A repeated name inside the frame, or an entry in the wrong place, would give the wrong field
    // or nullptr.
    controls.country = frame->findChild<QComboBox*>(QString::fromLatin1(names[1]));
    controls.state = frame->findChild<QComboBox*>(QString::fromLatin1(names[3]));
    controls.city = frame->findChild<QLineEdit*>(QString::fromLatin1(names[5]));
    return controls;
}

// The tab buttons' pictures: a simple drawn glyph each, in the palette's text colour.
QIcon toolbarIcon(int which, const QColor& ink)
{
    // The pictures are drawn on a transparent ground 24 pixels square, and the coordinates below
    // are pixels in that square.
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 2));
    switch (which) {
    case 0: // Search: a magnifier
        painter.drawEllipse(QRectF(3, 3, 12, 12));
        painter.drawLine(QPointF(14, 14), QPointF(21, 21));
        break;
    case 1: // Saved: a folder
        painter.drawRect(QRectF(3, 7, 18, 13));
        painter.drawLine(QPointF(3, 7), QPointF(9, 4));
        painter.drawLine(QPointF(9, 4), QPointF(12, 7));
        break;
    case 2: // Sell: a price tag
        painter.drawPolygon(QPolygonF(
            {QPointF(3, 12), QPointF(12, 3), QPointF(21, 3), QPointF(21, 12), QPointF(12, 21)}));
        painter.drawEllipse(QRectF(15, 6, 3, 3));
        break;
    case 3: // Traffic: two arrows
        painter.drawLine(QPointF(8, 3), QPointF(8, 21));
        painter.drawLine(QPointF(8, 21), QPointF(4, 16));
        painter.drawLine(QPointF(8, 21), QPointF(12, 16));
        painter.drawLine(QPointF(16, 21), QPointF(16, 3));
        painter.drawLine(QPointF(16, 3), QPointF(12, 8));
        painter.drawLine(QPointF(16, 3), QPointF(20, 8));
        break;
    default: // Browser: a globe
        painter.drawEllipse(QRectF(3, 3, 18, 18));
        painter.drawEllipse(QRectF(8, 3, 8, 18));
        painter.drawLine(QPointF(3, 12), QPointF(21, 12));
        break;
    }
    return QIcon(pixmap);
}

// A green disc for on, a red one for off. buildSavedTab makes both once, and ShowAutomationSwitch
// exchanges them.
QIcon automationIcon(bool on)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? QColor(40, 160, 60) : QColor(170, 40, 40));
    painter.drawEllipse(QRectF(4, 4, 16, 16));
    return QIcon(pixmap);
}

// The pickers of one tab: country and state, three category levels, and the text of the
// entry that stands for any (the Search tab's "ALL" also heads its category list; the Sell
// editor's blank entry does not).
struct PickerSet
{
    QComboBox* country;
    QComboBox* state;
    QComboBox* level1;
    QComboBox* level2;
    QComboBox* level3;
    QString catchAll;
    bool categoryCatchAll;
};

// Reads the window's picker pointers at the time of the call, so both the Search and the Sell tab
// must be built before. The result holds pointers and no widgets, which makes its copies in the
// signal handlers cheap.
std::array<PickerSet, 2> pickerSets(const MainForm& f)
{
    // The Search tab's set comes first, the Sell editor's second. The latter's entry for any is a
    // single blank, not an empty text.
    return {{{f.cboCountry, f.cboState, f.cboCategory1, f.cboCategory2, f.cboCategory3,
              QStringLiteral("ALL"), true},
             {f.cboAdCountry, f.cboAdState, f.cboAdCategory1, f.cboAdCategory2, f.cboAdCategory3,
              QStringLiteral(" "), false}}};
}

} // namespace

// Without Construction::Whole the window has its toolbar, menus, Search tab and banner but no
// captions set, no layout and no connected menu commands; buildRemainingTabs must then be called
// to complete it. The timers come first because later steps of the building connect and start
// them.
MainForm::MainForm(QWidget* parent, Construction construction)
    : QWidget(parent), m_layout(new LayoutHolder)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Bazvin"));
    // The designs' measures were made for an 8-point face; text of the desktop's larger
    // default would not fit the buttons and frames they give.
    QFont designFont = font();
    designFont.setPointSizeF(8);
    setFont(designFont);

    TimerHelp = namedTimer(this, "TimerHelp");
    TimerTraffic = namedTimer(this, "TimerTraffic");
    TimerTraffic->setInterval(kTrafficIntervalMs);
    TimerMinute = namedTimer(this, "TimerMinute");
    TimerMinute->setInterval(kMinuteMs);

    buildToolbar();
    buildMenus();
    for (int tab = 0; tab < 4; ++tab) {
        // Gives "fraTab0" to "fraTab3". The byte array lives for one turn of the loop, which is
        // enough because named copies the text.
        const QByteArray name = "fraTab" + QByteArray::number(tab);
        fraTab[tab] = named(new QWidget(this), name.constData());
        setHint(fraTab[tab], kTabSections[tab], "OPEN");
        // One tab frame is visible at a time; ShowTab later keeps it so by showing one and hiding
        // the other.
        fraTab[tab]->setVisible(tab == 0);
    }
    buildSearchTab(fraTab[0]);
    buildBanner();
    if (construction == Construction::Whole)
        buildRemainingTabs();
}

// The second stage of construction; a second call does nothing. The order of its steps matters:
// the grids need their tabs, text measuring needs the captions, the hint filters need the finished
// controls, and the layout needs the measured frames.
void MainForm::buildRemainingTabs()
{
    if (m_whole)
        return;
    // Set ahead of the steps below because LayoutMainWindow returns at once while this is false,
    // and the first layout is one of those steps.
    m_whole = true;
    buildSavedTab(fraTab[1]);
    buildSellTab(fraTab[2]);
    buildTrafficTab(fraTab[3]);

    GridConventions::InitGrids(mainGrids());

    // Captions come before fitFramesToText, which measures them, and before the layout, which
    // takes the button widths and the editor's state from them.
    SetMainMenuCaptions();
    SetMainCaptions();
    nameControlsForPeople();
    fitFramesToText();
    TextFit::ShowStartOfBoxes(*this);
    // Must follow the building of the tabs: it searches the window for controls with a hint key
    // and connects buttons and grids through their pointers.
    connectCommands();
    connectPickers();
    installServerHooks();
    pressTabButton(0);
    TimerTraffic->start();
    // The first real layout. Resize events that came earlier were passed over, so this call gives
    // the controls their places even if the window's size does not change again.
    LayoutMainWindow();
    SetSearchTabOrder(*this);
    // The hook runs before the signal, and both find the window laid out, connected and showing
    // its captions.
    if (auto& built = mainFormHooks().Built)
        built(*this);
    emit builtWhole();
}

MainForm::~MainForm()
{
    // The tabs' controllers parented here watch this window's widgets and reach them through
    // it: they go first, while the window is still whole, so that no event sent while the
    // widgets are torn down reaches a half-destroyed window.
    QList<QPointer<QObject>> helpers;
    // The list is made before anything is deleted, because deleting a child changes children().
    // Guarded pointers cover the case that one helper's destruction deletes another: the entry
    // turns null, and deleting null does nothing.
    for (QObject* child : children())
        if (!child->isWidgetType())
            helpers.append(child);
    for (const QPointer<QObject>& helper : helpers)
        delete helper.data();

    // Set when installServerHooks ran. The window's own hooks capture this, so they must be out of
    // the table before the window is gone. Putting back the saved ones also means that windows
    // which took the hooks over in turn must be destroyed in the reverse order.
    if (m_savedHooks) {
        ServerNeighbours& neighbours = serverNeighbours();
        neighbours.AddSearchResultRow = m_savedHooks->AddSearchResultRow;
        neighbours.AddResultContact = m_savedHooks->AddResultContact;
        neighbours.ClearSearchResults = m_savedHooks->ClearSearchResults;
        neighbours.SetResultsMessage = m_savedHooks->SetResultsMessage;
        neighbours.PlayBanner = m_savedHooks->PlayBanner;
        delete m_savedHooks;
    }
    // The hint state is static and outlives the window. Its ticker was deleted with the helpers
    // above, so ShowHint must find null pointers from now on.
    Hints::hintState().panel = nullptr;
    Hints::hintState().TimerHelp = nullptr;
    delete m_layout;
}

// Needs the controls of all four tabs and their captions, so it runs from buildRemainingTabs once
// SetMainCaptions is done.
void MainForm::nameControlsForPeople()
{
    // A grid's label names it and carries its access key: the key moves the focus to the
    // grid. The criteria's boxes and pickers are named by the labels before them.
    const std::pair<QLabel*, QWidget*> labels[] = {
        {lblSearchResults, listResults},
        {lblCurrentAds, listDownloaded},
        {lblSavedSearches, listsrchhist},
        {lblSavedAds, listSavedAds},
        {lblActive, listActiveAds},
        {lblInactive, listInactiveAds},
        {lblDownloads, listDownloads},
        {lbl_Upload, listUploads},
        {lblUserName, txtUserName},
        {lblMaxPrice, txtMaxPrice},
        {lblMinPrice, txtMinPrice},
        {lblCountry, cboCountry},
        {lblState, cboState},
        {lblCity, txtCity},
        {lblAdUnit, txtAdUnit},
        {lblAdCountry, cboAdCountry},
        {lblAdState, cboAdState},
        {lblAdCity, txtAdCity},
    };
    for (const auto& [label, control] : labels)
        AccessibleNames::LinkLabel(label, control);
    // The category levels stand under their frame's title without labels of their own.
    QComboBox* const levels[][3] = {{cboCategory1, cboCategory2, cboCategory3},
                                    {cboAdCategory1, cboAdCategory2, cboAdCategory3}};
    for (const auto& set : levels)
        for (int level = 0; level < 3; ++level)
            AccessibleNames::AddHiddenLabel(set[level],
                                            QStringLiteral("Category %1").arg(level + 1));
    AccessibleNames::SetName(txtDetails, QStringLiteral("Transfer details"));
}

// Takes over five hooks of the server link, keeping the earlier ones for the destructor. A second
// call would save the window's own hooks as the earlier ones; the guard in buildRemainingTabs
// keeps it to one.
void MainForm::installServerHooks()
{
    ServerNeighbours& neighbours = serverNeighbours();
    // The values are matched to the members of SavedHooks by position, so a further hook needs the
    // same place in both lists and a line in the destructor.
    m_savedHooks = new SavedHooks{neighbours.AddSearchResultRow, neighbours.AddResultContact,
                                  neighbours.ClearSearchResults, neighbours.SetResultsMessage,
                                  neighbours.PlayBanner};
    neighbours.AddSearchResultRow = [this](const OwnListing& hit) {
        ResultRows::AddSearchResultRow(*listResults, hit);
    };
    neighbours.AddResultContact = [](const ResultContact& contact) {
        ResultRows::AddResultContact(contact);
    };
    // Grid and contacts are cleared together, so that no contact of an earlier search stays behind
    // for rows that are gone.
    neighbours.ClearSearchResults = [this] {
        GridConventions::ClearGrid(*listResults);
        ResultRows::ClearResultContacts();
    };
    neighbours.SetResultsMessage = [this](const QString& text) {
        // The message stands in the blank first row; once a hit took that row, an empty
        // message has nothing to take away.
        if (text.isEmpty() && !TextUtils::IsBlank(listResults->TextMatrix(1, 0)))
            return;
        // Row 0 is the header, so row 1 is the first row under it. Column 0 tells whether a hit
        // has the row: with "No hits" in column 1 it is still blank, and an empty message then
        // clears the text.
        listResults->setTextMatrix(1, 1, text);
    };
    neighbours.PlayBanner = [this](const QString& movie) { PlayBanner(movie); };
}

// Connects the pickers to each other and prepares their changing width. It runs once, when both
// sets of pickers exist.
void MainForm::connectPickers()
{
    // Choosing a country fills its states; choosing a category fills the level below.
    for (const PickerSet& set : pickerSets(*this)) {
        // The activated signal comes from a choice by the user and not from setting the index in
        // code, so filling the pickers from the program does not start these handlers.
        connect(set.country, &QComboBox::activated, this,
                [set] { Pickers::FillStateCombo(*set.state, *set.country, set.catchAll); });
        connect(set.level1, &QComboBox::activated, this, [set] {
            Pickers::FillSubCategoryCombo(*set.level2, *set.level1, *set.level3, set.catchAll);
        });
        // No level follows the third, so the same picker is passed both as the list to fill and as
        // the last level.
        connect(set.level2, &QComboBox::activated, this, [set] {
            Pickers::FillSubCategoryCombo(*set.level3, *set.level2, *set.level3, set.catchAll);
        });
    }
    // Each picker widens to its longest entry while its list is open, and goes back to its
    // layout width when an entry is chosen or it loses the focus. (Its policy makes its list,
    // which is why it is set here, with the window whole, rather than as it is built.)
    for (QComboBox* combo :
         {cboCategory1, cboCategory2, cboCategory3, cboCountry, cboState, cboAdCategory1,
          cboAdCategory2, cboAdCategory3, cboAdCountry, cboAdState}) {
        // With this policy the size hint no longer follows the longest entry, so filling a picker
        // with long names does not ask for a wider one.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // Kept in twips: at 15 twips a pixel a picker 113 pixels wide stores 1695. The handlers
        // that reset the width read it from here.
        combo->setProperty("layoutWidth", combo->width() * TwipsPerPixelX());
        if (combo != cboCountry) // the Search tab's country picker keeps its width
            combo->view()->window()->installEventFilter(this);
        // This filter on the picker itself catches the loss of focus. It also sees the mouse
        // enter: pickers carry no hint key, so eventFilter then shows the hint of the frame around
        // them.
        combo->installEventFilter(this);
        connect(combo, &QComboBox::activated, this, [combo] {
            Pickers::ResetComboWidth(*combo, combo->property("layoutWidth").toInt());
        });
    }
}

// Fills both sets from the top level down, and needs both tabs built. The two flags of a set are
// separate because the Sell editor has an entry for any country but none for the categories.
void MainForm::fillPickers()
{
    for (const PickerSet& set : pickerSets(*this)) {
        Pickers::FillCountryCombo(*set.country, *set.state, set.catchAll);
        Pickers::FillCategoryCombo(*set.level1, *set.level2, *set.level3, set.categoryCatchAll,
                                   set.catchAll);
    }
}

void MainForm::buildToolbar()
{
    toolBarMain = named(new QToolBar(this), "toolBarMain");
    toolBarMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBarMain->setMovable(false);
    toolBarMain->setFloatable(false);
    const QColor ink = palette().color(QPalette::ButtonText);
    // The key is kept three ways: in the object name, in the action's data for toolButton, and in
    // the click handler. The handler holds the bare pointer, which stays valid because the keys
    // are string literals; a temporary text must not be passed here.
    auto add = [&](const char* key, int picture) {
        QAction* action =
            toolBarMain->addAction(toolbarIcon(picture, ink), QString::fromLatin1(key));
        action->setObjectName(QStringLiteral("toolBarMain_") + QString::fromLatin1(key));
        action->setData(QString::fromLatin1(key));
        connect(action, &QAction::triggered, this,
                [this, key] { toolBarMain_ButtonClick(QString::fromLatin1(key)); });
        return action;
    };
    toolSearch = add("Search", 0);
    toolSaved = add("Saved", 1);
    toolSell = add("Sell", 2);
    toolTraffic = add("Traffic", 3);
    toolBrowser = add("Browser", 4);
    // Browser stays a plain button, as it opens a page and is not a tab. The four others are not
    // grouped; pressTabButton sees to it that one of them is pressed.
    for (QAction* tabButton : {toolSearch, toolSaved, toolSell, toolTraffic})
        tabButton->setCheckable(true);
}

// Goes by the key in the action's data, so it is not affected by captions. An unknown key gives
// nullptr, which the caller has to expect.
QAction* MainForm::toolButton(const QString& key) const
{
    for (QAction* action : toolBarMain->actions())
        if (action->data().toString() == key)
            return action;
    return nullptr;
}

void MainForm::buildMenus()
{
    auto item = [this](QMenu* menu, const char* name, const char* caption,
                       const QKeySequence& shortcut = QKeySequence()) {
        QAction* action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        // An empty key sequence stands for an item without a shortcut.
        if (!shortcut.isEmpty()) {
            action->setShortcut(shortcut);
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // The action is added to the window as well as to its menu, so its shortcut is tied to the
        // window and does not depend on the menu being in a menu bar.
        addAction(action);
        return action;
    };
    auto menu = [this](const char* name, const char* caption) {
        // The window is the parent and stays the owner: attachTo adds the menus to a bar, and
        // QMenuBar does not take over a menu added that way.
        auto* created = new QMenu(QString::fromLatin1(caption), this);
        created->setObjectName(QString::fromLatin1(name));
        created->menuAction()->setObjectName(QString::fromLatin1(name));
        // A highlighted item's hint comes through the frame window's hook alone, once it is
        // installed.
        return created;
    };

    // Design captions; SetMainMenuCaptions sets the run-time ones.
    menuMainFile = menu("menuMainFile", "&File ");
    menuGoOffline = item(menuMainFile, "menuGoOffline", "Go Online");
    menuMainFile->addSeparator();
    menuHide = item(menuMainFile, "menuHide", "Hide Bazvin");
    menuMainFile->addSeparator();
    menuFileExit = item(menuMainFile, "menuFileExit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_F4));

    menuTools = menu("menuTools", "&Tools ");
    menuNewAd = item(menuTools, "menuNewAd", "New &Ad");
    menuDeleteAd = item(menuTools, "menuDeleteAd", "Delete Ad", QKeySequence(Qt::Key_Delete));
    // Starts disabled, and ShowTab changes only its visibility, so enabling it is a separate step
    // from showing the Sell tab.
    menuDeleteAd->setEnabled(false);
    menuToolsAdSeparator = menuTools->addSeparator();
    menuToolsAdSeparator->setObjectName(QStringLiteral("menuToolsAdSeparator"));
    menuSettings = item(menuTools, "menuSettings", "&Settings", QKeySequence(Qt::Key_F3));
    menuCustomCategories = item(menuTools, "menuCustomCategories", "Custom Categories");
    menuRecommend = item(menuTools, "menuRecommend", "Recommend to a friend");
    // These belong to the Sell tab. They start hidden together with their separator, and ShowTab
    // shows or hides the three as one.
    for (QAction* adItem : {menuNewAd, menuDeleteAd, menuToolsAdSeparator})
        adItem->setVisible(false);

    menuWindow = menu("menuWindow", "&Window");
    menuWindowSearch = item(menuWindow, "menuWindowSearch", "&Search", QKeySequence(Qt::Key_F5));
    menuWindowSaved = item(menuWindow, "menuWindowSaved", "S&aved", QKeySequence(Qt::Key_F6));
    menuWindowSell = item(menuWindow, "menuWindowSell", "S&ell", QKeySequence(Qt::Key_F7));
    menuWindowTraffic = item(menuWindow, "menuWindowTraffic", "&Traffic", QKeySequence(Qt::Key_F8));
    menuWindowBrowser = item(menuWindow, "menuWindowBrowser", "&Browser", QKeySequence(Qt::Key_F9));
    menuWindowChat = item(menuWindow, "menuWindowChat", "&Chat", QKeySequence(Qt::Key_F11));
    menuWindowChat->setCheckable(true);

    menuHelp = menu("menuHelp", "&Help ");
    menuHints = item(menuHelp, "menuHints", "Hints");
    menuHints->setCheckable(true);
    menuQuickTour = item(menuHelp, "menuQuickTour", "Quick Tour of Bazvin");
    menuHelpF1 = item(menuHelp, "menuHelpF1", "Help", QKeySequence(Qt::Key_F1));
    menuReportBug = item(menuHelp, "menuReportBug", "Report Bug");
    menuFirewallTest = item(menuHelp, "menuFirewallTest", "Firewall Test");
    menuHelp->addSeparator();
    menuAbout = item(menuHelp, "menuAbout", "About Bazvin");
}

// The order here is the order from left to right in the menu bar, since attachTo adds them one
// after the other.
QList<QMenu*> MainForm::mainMenus() const
{
    return {menuMainFile, menuTools, menuWindow, menuHelp};
}

// The hint bar looks menu items up by caption, and these five texts are spelled as its table
// spells them. The design caption "New &Ad", for example, would find no hint, while "New Ad" does.
// Change both places together.
void MainForm::SetMainMenuCaptions()
{
    menuMainFile->setTitle(QStringLiteral("&File"));
    menuTools->setTitle(QStringLiteral("&Tools"));
    menuHelp->setTitle(QStringLiteral("&Help"));
    menuNewAd->setText(QStringLiteral("New Ad"));
    menuHelpF1->setText(QStringLiteral("Help on the Web"));
}

// Writes to controls of all four tabs, so they must exist. Frames and buttons are later sized to
// these texts, and a caption changed afterwards is not measured into the frames again.
void MainForm::SetMainCaptions()
{
    // The blanks are part of the captions and add to the buttons' width. Clicks are told apart by
    // key, so these texts can change without touching the commands.
    toolSearch->setText(QStringLiteral("Search  "));
    toolSaved->setText(QStringLiteral("Saved   "));
    toolSell->setText(QStringLiteral("Sell        "));
    toolTraffic->setText(QStringLiteral("Traffic   "));
    toolBrowser->setText(QStringLiteral(" Browser"));

    btnSearch->setText(QStringLiteral("S&earch"));
    btnSaveAd->setText(QStringLiteral("Save A&d"));
    btnSaveSearch->setText(QStringLiteral("Sa&ve Search"));
    btnClearCriteria->setText(QStringLiteral("Clear"));
    fraCategory->setTitle(QStringLiteral("C&ategory"));
    fraKeywords->setTitle(QStringLiteral("&Keyword(s)"));
    fraPrice->setTitle(QStringLiteral("&Price is..."));
    fraLocation->setTitle(QStringLiteral("&Location"));
    fraSellerType->setTitle(QStringLiteral("&Seller Type"));
    lblUserName->setText(QStringLiteral("Username:"));
    lblMaxPrice->setText(QStringLiteral("Max:"));
    lblMinPrice->setText(QStringLiteral("Min:"));
    lblCountry->setText(QStringLiteral("Country:"));
    lblState->setText(QStringLiteral("State/Prov:"));
    lblCity->setText(QStringLiteral("City:"));
    lblSearchResults->setText(QStringLiteral("Sea&rch Results"));
    lblCurrentAds->setText(QStringLiteral("Curre&nt Ads"));
    optCommercial->setText(QStringLiteral("Commercial"));
    optPrivate->setText(QStringLiteral("Private"));
    optBoth->setText(QStringLiteral("Both"));

    // Starts the switch in its off state. It uses the two pictures that buildSavedTab made.
    ShowAutomationSwitch(false);
    btnAutomate->setText(QStringLiteral("A&utomate"));
    btnSavedSettings->setText(QStringLiteral("&Settings"));
    lblSavedSearches->setText(QStringLiteral("Sa&ved Searches"));
    lblSavedAds->setText(QStringLiteral("Saved A&ds"));

    btnNewAd->setText(QStringLiteral("N&ew Ad"));
    // This text is also the state of the Sell editor: LayoutMainWindow takes the editor as closed
    // exactly when the button reads so. The same literal stands in the button's click handler, in
    // LayoutMainWindow and in LayoutSellList, and must be changed in all of them at once.
    btnEditListings->setText(QStringLiteral("E&dit Listings"));
    btnApplyChanges->setText(QStringLiteral("&Apply Changes"));
    fraAdTitle->setTitle(QStringLiteral("Title:"));
    fraAdDescription->setTitle(QStringLiteral("Description"));
    fraAdCategory->setTitle(QStringLiteral("C&ategory"));
    fraAdPrice->setTitle(QStringLiteral("&Price"));
    fraAdLocation->setTitle(QStringLiteral("Item's &Location"));
    fraAdSellerType->setTitle(QStringLiteral("&Seller Type"));
    lblAdCurrency->setText(QStringLiteral("$"));
    lblAdUnit->setText(QStringLiteral("Unit"));
    lblAdCountry->setText(QStringLiteral("Country:"));
    lblAdState->setText(QStringLiteral("State/Prov:"));
    lblAdCity->setText(QStringLiteral("City:"));
    lblActive->setText(QStringLiteral("Acti&ve"));
    lblInactive->setText(QStringLiteral("I&nactive"));
    chkNegotiable->setText(QStringLiteral("Negotiable:"));
    optAdCommercial->setText(QStringLiteral("Commercial"));
    optAdPrivate->setText(QStringLiteral("Private"));

    btnTrafficClear->setText(QStringLiteral("C&lear"));
    btnTrafficCancel->setText(QStringLiteral("Ca&ncel"));
    btnTrafficSettings->setText(QStringLiteral("&Settings"));
    lblDownloads->setText(QStringLiteral("&Download"));
    lbl_Upload->setText(QStringLiteral("&Upload"));
}

// Makes the controls without captions. Those inside a frame get fixed design places here, while
// the buttons, frames, labels and grids directly on the tab are left for the layout to place.
void MainForm::buildSearchTab(QWidget* tab)
{
    btnSearch = hintedButton(tab, "btnSearch", "SEARCH", "SEARCH");
    btnSaveSearch = hintedButton(tab, "btnSaveSearch", "SEARCH", "SAVE_SEARCH");
    btnSaveAd = hintedButton(tab, "btnSaveAd", "SEARCH", "SAVE_AD");
    btnClearCriteria = hintedButton(tab, "btnClearCriteria", "SEARCH", "CLEAR_RETURNS");

    fraCategory = named(new QGroupBox(tab), "fraCategory");
    setHint(fraCategory, "SEARCH", "CATEGORY");
    const auto searchLevels = buildCategoryPickers(
        fraCategory, {"cboCategory1", "cboCategory2", "cboCategory3"}, 300, 400, 1695);
    cboCategory1 = searchLevels[0];
    cboCategory2 = searchLevels[1];
    cboCategory3 = searchLevels[2];

    fraKeywords = named(new QGroupBox(tab), "fraKeywords");
    setHint(fraKeywords, "SEARCH", "KEYWORDS");
    txtKeywords = named(new QLineEdit(fraKeywords), "txtKeywords");
    placeTwips(txtKeywords, 120, 260, 2565, 315);
    lblUserName = plainLabel(fraKeywords, "lblUserName");
    placeTwips(lblUserName, 120, 620, 900, 255);
    txtUserName = named(new QLineEdit(fraKeywords), "txtUserName");
    placeTwips(txtUserName, 1020, 580, 1665, 315);

    fraPrice = named(new QGroupBox(tab), "fraPrice");
    setHint(fraPrice, "SEARCH", "PRICE");
    lblMaxPrice = plainLabel(fraPrice, "lblMaxPrice");
    placeTwips(lblMaxPrice, 120, 270, 450, 255);
    txtMaxPrice = named(new QLineEdit(fraPrice), "txtMaxPrice");
    placeTwips(txtMaxPrice, 570, 230, 750, 315);
    lblMinPrice = plainLabel(fraPrice, "lblMinPrice");
    placeTwips(lblMinPrice, 1440, 270, 450, 255);
    txtMinPrice = named(new QLineEdit(fraPrice), "txtMinPrice");
    placeTwips(txtMinPrice, 1920, 230, 750, 315);

    fraLocation = named(new QGroupBox(tab), "fraLocation");
    setHint(fraLocation, "SEARCH", "LOCATION");
    // Fields start at 1080 and are 1605 wide, so they end at 2685, level with the right edge of
    // the keyword box (120 + 2565). The rows begin at 300, 700 and 1100.
    const LocationControls search = buildLocationRows(
        fraLocation, {"lblCountry", "cboCountry", "lblState", "cboState", "lblCity", "txtCity"},
        {1080, 1605, 300, 400});
    lblCountry = search.countryLabel;
    cboCountry = search.country;
    lblState = search.stateLabel;
    cboState = search.state;
    lblCity = search.cityLabel;
    txtCity = search.city;

    fraSellerType = named(new QGroupBox(tab), "fraSellerType");
    setHint(fraSellerType, "SEARCH", "SELLER_TYPE");
    optPrivate = named(new QRadioButton(fraSellerType), "optPrivate");
    optCommercial = named(new QRadioButton(fraSellerType), "optCommercial");
    optBoth = named(new QRadioButton(fraSellerType), "optBoth");
    placeTwips(optPrivate, 40, 260, 1185, 270);
    placeTwips(optCommercial, 40, 560, 1185, 270);
    placeTwips(optBoth, 40, 860, 1185, 270);
    // Radio buttons with the same parent exclude one another, so the criteria start with exactly
    // one of the three chosen.
    optBoth->setChecked(true);

    lblSearchResults = plainLabel(tab, "lblSearchResults");
    // The listing grids, this one, listDownloaded and listSavedAds, all have 13 columns because
    // they share one set of headers and widths. A change of the number has to be made for the
    // three together.
    listResults = hintedGrid(tab, "listResults", 13, "SEARCH", "SEARCH_RESULTS");
    lblCurrentAds = plainLabel(tab, "lblCurrentAds");
    listDownloaded = hintedGrid(tab, "listDownloaded", 13, "SEARCH", "DOWNLOADS");
}

// The two pictures are made first, as the button takes one of them at once and
// ShowAutomationSwitch needs both later.
void MainForm::buildSavedTab(QWidget* tab)
{
    imgAutoOn = automationIcon(true);
    imgAutoOff = automationIcon(false);
    btnAutomation = named(new QPushButton(tab), "btnAutomation");
    btnAutomation->setIcon(imgAutoOff);
    setHint(btnAutomation, "SAVED", "ENABLE");
    btnAutomate = hintedButton(tab, "btnAutomate", "SAVED", "AUTOMATE");
    btnSavedSettings = hintedButton(tab, "btnSavedSettings", "SAVED", "SETTINGS");
    lblSavedSearches = plainLabel(tab, "lblSavedSearches");
    listsrchhist = hintedGrid(tab, "listsrchhist", 12, "SAVED", "SAVED_SEARCHES");
    lblSavedAds = plainLabel(tab, "lblSavedAds");
    listSavedAds = hintedGrid(tab, "listSavedAds", 13, "SAVED", "SAVED_DOWNLOADS");
}

// The six frames form the ad editor, which applyLayout shows or hides as a group. The buttons,
// labels and grids beside them stay visible while the tab is open.
void MainForm::buildSellTab(QWidget* tab)
{
    btnNewAd = hintedButton(tab, "btnNewAd", "SELL", "NEW_AD");
    btnEditListings = hintedButton(tab, "btnEditListings", "SELL", "EDIT");
    btnApplyChanges = hintedButton(tab, "btnApplyChanges", "SELL", "APPLYCHANGES");

    fraAdTitle = named(new QGroupBox(tab), "fraAdTitle");
    setHint(fraAdTitle, "SELL", "TITLE");
    txtAdTitle = named(new QLineEdit(fraAdTitle), "txtAdTitle");
    placeTwips(txtAdTitle, 120, 260, 2190, 315);
    fraAdDescription = named(new QGroupBox(tab), "fraAdDescription");
    setHint(fraAdDescription, "SELL", "DESCRIPTION");
    txtAdDescription = named(new QLineEdit(fraAdDescription), "txtAdDescription");
    placeTwips(txtAdDescription, 120, 260, 6435, 315);

    fraAdCategory = named(new QGroupBox(tab), "fraAdCategory");
    setHint(fraAdCategory, "SELL", "CATEGORY");
    // The steps are 360 twips here against 400 on the Search tab, so boxes 315 high stand 45 twips
    // apart instead of 85.
    const auto sellLevels = buildCategoryPickers(
        fraAdCategory, {"cboAdCategory1", "cboAdCategory2", "cboAdCategory3"}, 260, 360, 2190);
    cboAdCategory1 = sellLevels[0];
    cboAdCategory2 = sellLevels[1];
    cboAdCategory3 = sellLevels[2];

    fraAdPrice = named(new QGroupBox(tab), "fraAdPrice");
    setHint(fraAdPrice, "SELL", "PRICE");
    lblAdCurrency = plainLabel(fraAdPrice, "lblAdCurrency");
    placeTwips(lblAdCurrency, 120, 300, 200, 255);
    txtAdPrice = named(new QLineEdit(fraAdPrice), "txtAdPrice");
    placeTwips(txtAdPrice, 330, 260, 1125, 315);
    lblAdUnit = plainLabel(fraAdPrice, "lblAdUnit");
    placeTwips(lblAdUnit, 120, 660, 450, 255);
    txtAdUnit = named(new QLineEdit(fraAdPrice), "txtAdUnit");
    placeTwips(txtAdUnit, 600, 620, 855, 315);
    chkNegotiable = named(new QCheckBox(fraAdPrice), "chkNegotiable");
    // Right-to-left direction puts the check box at the right end, after its caption.
    chkNegotiable->setLayoutDirection(Qt::RightToLeft);
    placeTwips(chkNegotiable, 120, 990, 1335, 285);

    fraAdLocation = named(new QGroupBox(tab), "fraAdLocation");
    setHint(fraAdLocation, "SELL", "LOCATION");
    const LocationControls sell = buildLocationRows(
        fraAdLocation,
        {"lblAdCountry", "cboAdCountry", "lblAdState", "cboAdState", "lblAdCity", "txtAdCity"},
        {1140, 2055, 260, 360});
    lblAdCountry = sell.countryLabel;
    cboAdCountry = sell.country;
    lblAdState = sell.stateLabel;
    cboAdState = sell.state;
    lblAdCity = sell.cityLabel;
    txtAdCity = sell.city;

    fraAdSellerType = named(new QGroupBox(tab), "fraAdSellerType");
    setHint(fraAdSellerType, "SELL", "SELLER_TYPE");
    // Neither button is checked here, unlike on the Search tab, so code that reads the seller type
    // must expect that none is chosen.
    optAdCommercial = named(new QRadioButton(fraAdSellerType), "optAdCommercial");
    optAdPrivate = named(new QRadioButton(fraAdSellerType), "optAdPrivate");
    placeTwips(optAdCommercial, 60, 280, 1380, 270);
    placeTwips(optAdPrivate, 60, 600, 1380, 270);

    lblActive = plainLabel(tab, "lblActive");
    // Both own-ads grids have 12 columns, as they share their headers and widths.
    listActiveAds = hintedGrid(tab, "listActiveAds", 12, "SELL", "ACTIVE");
    lblInactive = plainLabel(tab, "lblInactive");
    listInactiveAds = hintedGrid(tab, "listInactiveAds", 12, "SELL", "INACTIVE");
}

// The details box and the progress pictures start hidden. The two transfer grids have the same 7
// columns because they share headers and widths.
void MainForm::buildTrafficTab(QWidget* tab)
{
    btnTrafficSettings = hintedButton(tab, "btnTrafficSettings", "TRAFFIC", "SETTINGS");
    btnTrafficCancel = hintedButton(tab, "btnTrafficCancel", "TRAFFIC", "CANCEL");
    btnTrafficClear = hintedButton(tab, "btnTrafficClear", "TRAFFIC", "CLEAR");
    lblDownloads = plainLabel(tab, "lblDownloads");
    listDownloads = hintedGrid(tab, "listDownloads", 7, "TRAFFIC", "DOWNLOADS");
    lbl_Upload = plainLabel(tab, "lbl_Upload");
    listUploads = hintedGrid(tab, "listUploads", 7, "TRAFFIC", "UPLOADS");
    txtDetails = named(new QPlainTextEdit(tab), "txtDetails");
    txtDetails->setReadOnly(true);
    txtDetails->hide();
    // The three pictures are children of the window and not of the tab, so hiding the tab does not
    // hide them; they have to be shown and hidden by themselves.
    picStatusProgress = named(new QLabel(this), "picStatusProgress");
    picStatusProgress->hide();
    picProgress = named(new QLabel(this), "picProgress");
    picProgress->hide();
    picBlank = named(new QLabel(this), "picBlank");
    picBlank->hide();
}

// The banner is a child of the window beside the tab frames and must lie above them. Widgets made
// later for the window are stacked over it, which is why applyLayout raises it again.
void MainForm::buildBanner()
{
    picBanner = named(new QWidget(this), "picBanner");
    ShockwaveFlash1 = new FlashMovie(QStringLiteral("ShockwaveFlash1"), picBanner);
    picBanner->raise();
}

// The order must match the members of MainGrids, because it decides under which key a grid's
// widths are stored: two grids exchanged here would exchange their saved widths. It needs all four
// tabs built.
GridConventions::MainGrids MainForm::mainGrids() const
{
    return {listResults,   listDownloaded,  listsrchhist,  listSavedAds,
            listActiveAds, listInactiveAds, listDownloads, listUploads};
}

// Connects menus, timers, buttons and grids, and installs the hover filters. It is meant to run
// once, as a second run would connect each command twice and toggles would undo themselves.
void MainForm::connectCommands()
{
    const std::array<QAction*, 4> tabItems = {menuWindowSearch, menuWindowSaved, menuWindowSell,
                                              menuWindowTraffic};
    for (int tab = 0; tab < 4; ++tab)
        connect(tabItems[tab], &QAction::triggered, this, [this, tab] { ShowTab(tab); });
    connect(menuWindowBrowser, &QAction::triggered, this, [this] { BrowserCommand(); });
    connect(menuWindowChat, &QAction::triggered, this, [this] {
        // The chat side flips the check mark itself; keep the mark it had until it does.
        menuWindowChat->setChecked(!menuWindowChat->isChecked());
        // The reference lets the hook be tested and called in one place. The table is read at the
        // click, so a hook set after the window was built still works, and an empty one makes the
        // command do nothing.
        if (auto& toggle = transferServices().ToggleChatWindow)
            toggle();
    });
    connect(menuHints, &QAction::triggered, this, [this] {
        // Qt flips the mark of a checkable item before it reports the click. This takes the flip
        // back, because menuHints_Click sets the mark itself from the hint state.
        menuHints->setChecked(!menuHints->isChecked());
        menuHints_Click();
    });
    connect(menuNewAd, &QAction::triggered, this, [] {
        if (auto& newAd = ownAdsServices().NewAd)
            newAd();
    });
    connect(menuDeleteAd, &QAction::triggered, this, [] {
        if (auto& deleteAd = ownAdsServices().DeleteAd)
            deleteAd();
    });
    connect(menuCustomCategories, &QAction::triggered, this, [] {
        if (auto& editor = ownAdsServices().ShowCustomCategoryEditor)
            editor();
    });
    connect(menuSettings, &QAction::triggered, this, [this] { OpenSettings(); });
    connect(menuQuickTour, &QAction::triggered, this, [] {
        if (auto& tour = mainFormHooks().RunQuickTour)
            tour();
    });
    connect(menuHelpF1, &QAction::triggered, this, [this] { openHelpOnTheWeb(); });
    connect(menuReportBug, &QAction::triggered, this,
            [] { WebPages::OpenWebPage(WebPages::BugReportPage(), false); });
    connect(menuAbout, &QAction::triggered, this,
            [] { WebPages::OpenWebPage(WebPages::ProductPage(), false); });
    connect(menuFirewallTest, &QAction::triggered, this, [this] { menuFirewallTest_Click(); });
    connect(TimerHelp, &QTimer::timeout, this, [] { Hints::TimerHelp_Timer(); });
    // Comes once a second from the end of buildRemainingTabs on, whichever tab is shown, so
    // transfers are watched in the background too.
    connect(TimerTraffic, &QTimer::timeout, this, [] {
        if (auto& monitor = transferServices().MonitorTransfers)
            monitor();
    });
    connect(btnEditListings, &QPushButton::clicked, this, [this] {
        // Switches the Sell tab's editor; the own-ads side loads and clears it.
        btnEditListings->setText(btnEditListings->text() == QLatin1String("E&dit Listings")
                                     ? QStringLiteral("Hi&de")
                                     : QStringLiteral("E&dit Listings"));
        // The caption set above is what the layout reads to decide whether the editor's frames are
        // shown, so the order of the two steps matters.
        LayoutMainWindow();
    });

    // Hover help: every control that carries a hint key, and each tab's empty area.
    const QList<QWidget*> widgets = findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (widget->property("hintKey").isValid()) {
            widget->installEventFilter(this);
            // A grid scrolls its content in a viewport, and mouse events over the cells go to that
            // widget rather than to the grid, so it needs the filter as well.
            if (auto* grid = qobject_cast<FlexGrid*>(widget))
                grid->viewport()->installEventFilter(this);
        }
    }
    for (FlexGrid* grid : {listResults, listDownloaded, listsrchhist, listSavedAds, listActiveAds,
                           listInactiveAds}) {
        // Row 0 is the header row, so a press on the rows below it does not sort. Other mouse
        // buttons are passed over.
        connect(grid, &FlexGrid::MouseDown, this, [grid](Qt::MouseButton button) {
            if (button == Qt::LeftButton && grid->MouseRow() == 0)
                GridConventions::SortGridByHeader(*grid);
        });
    }
}

// Watches controls with hints, the grids' viewports, the pickers and the windows of their lists.
// It only looks on: the event goes to the base class at the end and is not swallowed here.
bool MainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* combo = qobject_cast<QComboBox*>(watched); combo && event->type() == QEvent::FocusOut)
        Pickers::ResetComboWidth(*combo, combo->property("layoutWidth").toInt());
    // A picker's list opens as a window of its own; the controls' own show events are many
    // at start and need no search.
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
        // The list's window is traced back to its picker by comparing windows. The picker is
        // widened here and narrowed again on a choice or on the loss of focus.
        for (QComboBox* combo : findChildren<QComboBox*>()) {
            if (combo->view()->window() == watched)
                Pickers::FitComboWidth(*combo);
        }
    }
    // Mouse moves can come in great numbers; ShowHint returns early when the pair is the one shown
    // last, so repeating the call costs little.
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        QObject* owner = watched;
        // Goes up one level at most. That leads from a viewport to its grid, and from a picker to
        // the frame that carries the hint for it; a widget whose parent has no key either shows
        // nothing.
        if (!owner->property("hintKey").isValid() && owner->parent())
            owner = owner->parent(); // a grid's viewport
        const QVariant key = owner->property("hintKey");
        if (key.isValid())
            Hints::ShowHint(owner->property("hintSection").toString(), key.toString());
    }
    return QWidget::eventFilter(watched, event);
}

// Handles a toolbar click by its key. The signal goes out first, so its receivers still see the
// tab that was open before the click.
void MainForm::toolBarMain_ButtonClick(const QString& key)
{
    emit toolbarClicked(key);
    // The toolbar is already connected during the first stage, while the details box comes with
    // the Traffic tab, hence the check.
    if (txtDetails)
        txtDetails->hide();
    for (int tab = 0; tab < 4; ++tab) {
        if (key == QLatin1String(kTabKeys[tab]))
            ShowTab(tab);
    }
    if (key == QLatin1String("Browser"))
        BrowserCommand();
    // A checkable button the click unpressed shows the current tab's state again.
    pressTabButton(CurrentTab);
}

// Makes the four checkable buttons act as a group. Setting the check mark does not send triggered,
// so this does not lead back into the click handler.
void MainForm::pressTabButton(int tab)
{
    const QAction* const buttons[] = {toolSearch, toolSaved, toolSell, toolTraffic};
    for (int i = 0; i < 4; ++i)
        const_cast<QAction*>(buttons[i])->setChecked(i == tab);
}

// The single way to change tabs, used by toolbar and menu alike. The tab already open and numbers
// outside 0 to 3 are ignored.
void MainForm::ShowTab(int tab)
{
    if (tab == CurrentTab || tab < 0 || tab > 3)
        return;
    // The new tab appears before the old one goes, so the window is not without a tab in between.
    fraTab[tab]->show();
    fraTab[CurrentTab]->hide();
    CurrentTab = int16_t(tab);
    // CurrentTab is already the new one here. The location is loaded on a return to the Search tab
    // while its country picker shows nothing, and a country already chosen is left alone.
    if (tab == 0 && TextUtils::IsBlank(cboCountry->currentText())) {
        if (auto& load = mainFormHooks().LoadSearchLocation)
            load();
    }
    const bool sell = tab == 2;
    menuNewAd->setVisible(sell);
    menuDeleteAd->setVisible(sell);
    menuToolsAdSeparator->setVisible(sell);
    // Gives the hint of the tab as a whole, such as section "SELL" with key "OPEN", since the
    // mouse may not have entered the new frame.
    Hints::ShowHint(QString::fromLatin1(kTabSections[tab]), QStringLiteral("OPEN"));
    pressTabButton(tab);
}

void MainForm::OpenSettings()
{
    if (auto& settings = mainFormHooks().OpenSettings)
        settings();
}

void MainForm::ShowPlaceholderMovie()
{
    WebPages::ShowPlaceholderMovie(*ShockwaveFlash1, palette().color(QPalette::Button));
}

void MainForm::WriteToolbarPage()
{
    WebPages::WriteToolbarPage(palette());
}

void MainForm::PlayBanner(const QString& movie)
{
    WebPages::PlayBanner(*ShockwaveFlash1, movie);
}

void MainForm::SaveGridWidths()
{
    GridConventions::SaveAllGridWidths(mainGrids());
}

// Opens the page file that the own-ads side names. Without that hook, or with an empty name,
// nothing is opened.
void MainForm::BrowserCommand()
{
    const auto& current = ownAdsServices().CurrentPageFile;
    const QString page = current ? current() : QString();
    if (!page.isEmpty())
        WebPages::OpenPageFile(page);
    pressTabButton(CurrentTab);
}

void MainForm::openHelpOnTheWeb()
{
    WebPages::OpenWebPage(WebPages::HelpPage(CurrentTab), false);
}

// Runs the firewall test and brings the posted ads into line with its result. Hooks that are not
// set count as no transfers, a failed test or no active ads.
void MainForm::menuFirewallTest_Click()
{
    TransferServices& transfers = transferServices();
    const int16_t active = transfers.CountActiveTransfers ? transfers.CountActiveTransfers() : 0;
    if (active > 0) {
        Questions::MsgBox(
            QStringLiteral("You have active transfers. Allow them to finish or cancel "
                           "them before running the firewall test."),
            Questions::Buttons::Ok, QString(), Questions::Icon::None, this);
        return;
    }
    // The old result must be read before it is reset: the comparison after the test needs it, and
    // the reset makes an abandoned test count as not passed unless the test side sets it again.
    const bool before = transfers.PortTestPassed ? transfers.PortTestPassed() : false;
    if (transfers.SetPortTestPassed)
        transfers.SetPortTestPassed(false);
    if (transfers.SetExpectTestConnection)
        transfers.SetExpectTestConnection(true);
    // The expectation of a test connection is already set when the test window opens, so that a
    // connection arriving during the test finds it.
    const bool now = transfers.ShowFirewallTest ? transfers.ShowFirewallTest() : false;
    const int16_t activeAds = ownAdsServices().ActiveAdCount ? ownAdsServices().ActiveAdCount() : 0;
    if (activeAds <= 0)
        return;
    // Only a changed result queues anything. Failed before and passed now removes the ads and
    // posts the active ones afresh, in that order; passed before and failed now just removes them;
    // the same result twice leaves the server as it is.
    if (now && !before) {
        RequestQueue::QueueRemoveAll();
        RequestQueue::QueuePostAllActive();
    } else if (!now && before) {
        RequestQueue::QueueRemoveAll();
    }
}

// Switches the hint bar. Bar, check mark, stored setting and layout have to change together, so
// this is the place to do it rather than setting HintsEnabled alone.
void MainForm::menuHints_Click()
{
    Hints::HintState& state = Hints::hintState();
    if (state.HintsEnabled) {
        state.HintsEnabled = false;
        menuHints->setChecked(false);
        if (m_hintBar)
            m_hintBar->hide();
        setHintBarVisible(false);
    } else {
        menuHints->setChecked(true);
        if (m_hintBar)
            m_hintBar->show();
        setHintBarVisible(true);
        // Must come before the call below, as ShowHint does nothing while hints are off.
        state.HintsEnabled = true;
        Hints::ShowHint(QStringLiteral("Default"), QStringLiteral("Default"));
    }
    Reg::SetHintsEnabled(state.HintsEnabled);
    // The hint bar changes the room for the window and a value in the layout's input, so the
    // places are computed again in both cases.
    LayoutMainWindow();
}

// The window keeps the bar itself to show and hide it, while the hint code gets the label and the
// ticker to write to and start.
void MainForm::setHintBarWidgets(QWidget* hintBar, QLabel* panel)
{
    m_hintBar = hintBar;
    m_hintPanel = panel;
    Hints::InstallHintBar(panel, TimerHelp);
}

// Records the state for the layout and nothing more: showing the bar and calling LayoutMainWindow
// are left to the caller.
void MainForm::setHintBarVisible(bool visible)
{
    if (m_hintBarVisible == visible)
        return;
    m_hintBarVisible = visible;
}

// Places the window in its frame. Each of the three parts may be null and is then skipped; without
// a workspace the result is nullptr and the window stays as it is.
QMdiSubWindow* MainForm::attachTo(QMdiArea* workspace, QMenuBar* menuBar, QStatusBar* hintBar)
{
    if (hintBar) {
        auto* panel = named(new QLabel(hintBar), "HintBarPanel1");
        panel->setTextFormat(Qt::PlainText);
        // The stretch of 1 gives the label the bar's free width, and this width decides in
        // ShowHint whether a hint must scroll.
        hintBar->addWidget(panel, 1);
        setHintBarWidgets(hintBar, panel);
    }
    if (menuBar) {
        for (QMenu* menu : mainMenus())
            menuBar->addMenu(menu);
    }
    if (!workspace)
        return nullptr;
    m_subWindow = workspace->addSubWindow(this, Qt::FramelessWindowHint);
    m_subWindow->setObjectName(QStringLiteral("MainFormWindow"));
    m_subWindow->showMaximized();
    // The workspace also sends this signal with a null window when its last window loses
    // activation, so null is tested before the comparison.
    connect(workspace, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        if (window && window == m_subWindow)
            activate();
    });
    return m_subWindow;
}

void MainForm::activate()
{
    if (auto& hook = mainFormHooks().Activate)
        hook(*this);
}

// Shows a state and does not switch anything. Caption, picture and accessible name change together
// here, so callers should not set one of them alone.
void MainForm::ShowAutomationSwitch(bool on)
{
    btnAutomation->setText(on ? QStringLiteral("Enabl&ed") : QStringLiteral("Disabl&ed"));
    btnAutomation->setIcon(on ? imgAutoOn : imgAutoOff);
    // The caption alone says only the state.
    AccessibleNames::SetName(btnAutomation, QStringLiteral("Automation: ") + btnAutomation->text());
}

QSize MainForm::layoutFrameSize() const
{
    // The layout leaves 1050 twips of the frame window's height (1350 with the hint bar)
    // for its title, menus, bars and borders, and 50 of its width; this window's client
    // area takes that room's place here, so the tab frames end 50 twips inside its edges.
    const int toolbar = toolBarMain->sizeHint().height() * TwipsPerPixelY();
    const int width = this->width() * TwipsPerPixelX() + 50;
    // A window of 800 by 600 pixels at 15 twips, with a toolbar of 450 twips, gives 12050 wide and
    // 9000 - 450 + 1390 = 9940 high. With the hint bar it is 10240, but the layout then leaves
    // 1350 instead of 1050, so 8890 remain either way: the bar lies outside this window.
    const int height =
        this->height() * TwipsPerPixelY() - toolbar + 1390 + (m_hintBarVisible ? 300 : 0);
    return QSize(width, height);
}

// The reference stays valid as long as the window, but the next layout changes what it shows; copy
// the result to compare two layouts.
const MainLayout::Result& MainForm::lastLayout() const
{
    return m_layout->result;
}

// Collects sizes, text rooms and the editor's state, has the places computed and applies them. It
// can be called at any time and as often as needed, since it works from the present state alone.
void MainForm::LayoutMainWindow()
{
    // A window still missing tabs is laid out once they are built: the button widths that the
    // tabs share depend on every tab's captions.
    if (!m_whole)
        return;
    // Done before the measuring below, because it can change the window's size.
    if (m_subWindow && !m_subWindow->isMaximized())
        m_subWindow->showMaximized();
    MainLayout::Input input;
    const QSize frame = layoutFrameSize();
    input.frameWidth = frame.width();
    input.frameHeight = frame.height();
    input.hintBarVisible = m_hintBarVisible;
    input.toolbarHeight = toolBarMain->sizeHint().height() * TwipsPerPixelY();
    input.twipsPerPixelX = TwipsPerPixelX();
    input.twipsPerPixelY = TwipsPerPixelY();
    // The button's caption is the one record of the editor's state: any text but "E&dit Listings"
    // means open, and the line further down then makes it read "Hi&de".
    input.sellEditorShown = btnEditListings->text() != QLatin1String("E&dit Listings");
    input.minimumSizes = textRooms();
    if (input.sellEditorShown)
        btnEditListings->setText(QStringLiteral("Hi&de"));
    applyLayout(MainLayout::LayoutMainWindow(input));
    // Comes after the new places are applied, so the chat window can be set by them.
    if (auto& place = transferServices().PlaceChatWindowAfterLayout)
        place();
    picStatusProgress->setAutoFillBackground(true);
    // The palette is copied, changed and set again, since palette() gives no access for writing.
    QPalette face = picStatusProgress->palette();
    face.setColor(QPalette::Window, palette().color(QPalette::Window));
    picStatusProgress->setPalette(face);
}

// Opens the editor by setting the caption that the layout reads; LayoutSellList closes it in the
// same way. Loading or clearing the editor's fields is not done by either.
void MainForm::LayoutSellEdit()
{
    btnEditListings->setText(QStringLiteral("Hi&de"));
    LayoutMainWindow();
}

void MainForm::LayoutSellList()
{
    btnEditListings->setText(QStringLiteral("E&dit Listings"));
    LayoutMainWindow();
}

namespace {

QSize pixelsToTwips(const QSize& pixels)
{
    return QSize(pixels.width() * TwipsPerPixelX(), pixels.height() * TwipsPerPixelY());
}

} // namespace

// Runs once, after the captions are set and before the first layout, and notes the frames that
// need more room than their design gives them.
void MainForm::fitFramesToText()
{
    for (QGroupBox* frame :
         {fraCategory, fraKeywords, fraPrice, fraLocation, fraSellerType, fraAdTitle,
          fraAdDescription, fraAdCategory, fraAdPrice, fraAdLocation, fraAdSellerType}) {
        const QSize design = MainLayout::designSize(frame->objectName());
        const QSize pixels(TwipsToPixelsX(design.width()), TwipsToPixelsY(design.height()));
        const QSize fitted = TextFit::FitPlacedChildren(*frame, pixels);
        // Compared in pixels because twips do not survive the way there and back: at 12 twips a
        // pixel, 1335 become a whole number of pixels worth 1332 or 1344, and an unchanged frame
        // would seem to have grown.
        if (fitted != pixels)
            m_layout->frameRooms.insert(frame->objectName(), pixelsToTwips(fitted));
    }
}

// Gives the layout its minimum sizes by control name, in twips: the frames noted at the start and
// the buttons measured now. Buttons are measured at each layout because the editor's button
// changes its caption.
QHash<QString, QSize> MainForm::textRooms() const
{
    QHash<QString, QSize> rooms = m_layout->frameRooms;
    // Buttons that stand in the same place on the four tabs keep one width: the widest
    // caption's among them.
    const std::initializer_list<QPushButton*> groups[] = {
        {btnSearch, btnAutomation, btnNewAd, btnTrafficSettings},
        {btnSaveSearch, btnSaveAd, btnAutomate, btnSavedSettings, btnEditListings, btnApplyChanges,
         btnTrafficCancel, btnTrafficClear},
        {btnClearCriteria},
    };
    for (const auto& group : groups) {
        QSize room(0, 0);
        // Width and height grow separately to the largest found. Captions needing 60, 75, 68 and
        // 70 pixels give the four buttons 75 each.
        for (const QPushButton* button : group)
            room = room.expandedTo(TextFit::TextRoom(*button));
        for (const QPushButton* button : group)
            rooms.insert(button->objectName(), pixelsToTwips(room));
    }
    return rooms;
}

// Stores the result and moves the controls to it. Places are relative to a control's parent.
void MainForm::applyLayout(const MainLayout::Result& layout)
{
    m_layout->result = layout;
    toolBarMain->setGeometry(0, 0, width(), toolBarMain->sizeHint().height());
    for (auto it = layout.rects.cbegin(); it != layout.rects.cend(); ++it) {
        QPointer<QWidget>& known = m_layout->controls[it.key()];
        // Searched for on the first use of a name, and again when the control has been destroyed,
        // since the guarded pointer is null then. A name without a control is skipped, so a layout
        // may hold more names than the window has.
        if (!known)
            known = findChild<QWidget*>(it.key());
        QWidget* widget = known.data();
        if (!widget)
            continue;
        const QRect& r = it.value();
        widget->setGeometry(TwipsToPixelsX(r.left()), TwipsToPixelsY(r.top()),
                            TwipsToPixelsX(r.width()), TwipsToPixelsY(r.height()));
    }
    // The editor's frames follow the layout's own flag, so they are visible exactly when room was
    // made for them.
    for (QWidget* frame :
         {static_cast<QWidget*>(fraAdTitle), static_cast<QWidget*>(fraAdDescription),
          static_cast<QWidget*>(fraAdCategory), static_cast<QWidget*>(fraAdPrice),
          static_cast<QWidget*>(fraAdLocation), static_cast<QWidget*>(fraAdSellerType)})
        frame->setVisible(layout.sellEditorShown);
    btnApplyChanges->setEnabled(layout.sellEditorShown);
    picBanner->raise();
}

// Resizes also arrive while the window is still being built; LayoutMainWindow returns at once for
// those.
void MainForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutMainWindow();
}

void MainForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_loaded)
        return;
    // Set before the hook is called, so a show event sent during loading does not load a second
    // time. Hiding and showing the window later does not load again either.
    m_loaded = true;
    if (auto& load = mainFormHooks().Load)
        load(*this);
}

// QueryUnload can refuse by returning true: the window then stays open and Unload is not called.
// Without the hook nothing objects, and Unload runs while the controls still exist, so it can read
// them.
void MainForm::closeEvent(QCloseEvent* event)
{
    if (auto& query = mainFormHooks().QueryUnload) {
        if (query(*this)) {
            event->ignore();
            return;
        }
    }
    if (auto& unload = mainFormHooks().Unload)
        unload(*this);
    event->accept();
}
