#pragma once

// MainForm: the tabbed main window inside the frame window. Four tab frames (Search, Saved,
// Sell, Traffic) of which one is shown at a time, switched by the toolbar, the Window menu
// or a launch command; the banner above them; four menus that the frame window puts into
// its menu bar. Every control is a public member under its own name (also its object name
// and accessible name), so the parts of the program that own a tab's contents fill it and
// connect its commands without changing this window. The layout is MainLayout's, applied
// on every resize.

#include <cstdint>
#include <QIcon>
#include <QWidget>

class FlashMovie;
class FlexGrid;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QTimer;
class QToolBar;

namespace GridConventions {
struct MainGrids;
}
namespace MainLayout {
struct Result;
}

class MainForm : public QWidget
{
    Q_OBJECT

public:
    // How much the constructor builds: the whole window, or only what its first screen shows
    // (the toolbar, the menus, the banner and the Search tab's controls), leaving the other
    // tabs and what needs every tab to buildRemainingTabs.
    enum class Construction
    {
        Whole,
        FirstScreenFirst,
    };
    explicit MainForm(QWidget* parent = nullptr, Construction construction = Construction::Whole);
    ~MainForm() override;

    // Builds the Saved, Sell and Traffic tabs that the constructor left, then sets the whole
    // window up: grid headers and widths, captions, accessible names, commands, layout, and
    // the parts beside it (the Built hook). Nothing is done when the window is whole already.
    void buildRemainingTabs();
    bool isWhole() const { return m_whole; }

    // The visible tab: 0 Search, 1 Saved, 2 Sell, 3 Traffic.
    int16_t CurrentTab = 0;
    void ShowTab(int tab);

    // Run-time captions of the menus and of the tabs' controls (the window's load).
    void SetMainMenuCaptions();
    void SetMainCaptions();

    // Lays the window out from its size and the hint bar's state; every resize runs it.
    void LayoutMainWindow();
    void LayoutSellEdit();
    void LayoutSellList();
    // The hint bar's room: the frame window tells the layout whether its bar is shown.
    void setHintBarVisible(bool visible);
    bool hintBarVisible() const { return m_hintBarVisible; }
    // The frame window's size in twips that the layout works from, made from this window's
    // own client size so that the tabs fill it whatever the desktop's window decorations.
    QSize layoutFrameSize() const;
    // The layout last applied.
    const MainLayout::Result& lastLayout() const;

    // Help>"Hints": switches the hint bar on or off, stores the choice and lays out again.
    void menuHints_Click();
    // The hint bar's panel (inside the frame window's HintBar) and whether the bar shows;
    // the frame window hands them over when it takes the window in.
    void setHintBarWidgets(QWidget* hintBar, QLabel* panel);

    // The Browser command: opens the viewing page written last.
    void BrowserCommand();
    // Help>"Firewall Test".
    void menuFirewallTest_Click();

    // Takes the window into the frame window's workspace, maximised, its menus into the
    // frame window's menu bar, and writes its hints into a panel of the frame's hint bar.
    QMdiSubWindow* attachTo(QMdiArea* workspace, class QMenuBar* menuBar,
                            class QStatusBar* hintBar);
    // The four menus, in menu-bar order.
    QList<QMenu*> mainMenus() const;

    // Shows the Settings dialog (through the shell's hook).
    void OpenSettings();
    // The banner area at each activation: the placeholder in the face colour, the viewing
    // pages' toolbar page, and a banner (a random one for an empty address).
    void ShowPlaceholderMovie();
    void WriteToolbarPage();
    void PlayBanner(const QString& movie);
    // Stores every grid's column widths (the unload after a completed start).
    void SaveGridWidths();

    // Fills the Search tab's pickers ("ALL" entries) and the Sell editor's (" " entries)
    // from the reference tables and the custom categories (the first activation).
    void fillPickers();

    // Runs the activation hook (the workspace activating the window runs it too).
    void activate();

    // The automation switch shows automation on ("Enabl&ed" with the on picture) or off
    // ("Disabl&ed" with the off picture); a screen reader hears what it switches and its state.
    void ShowAutomationSwitch(bool on);

    // --- Toolbar ---
    QToolBar* toolBarMain = nullptr;
    QAction* toolSearch = nullptr;
    QAction* toolSaved = nullptr;
    QAction* toolSell = nullptr;
    QAction* toolTraffic = nullptr;
    QAction* toolBrowser = nullptr;
    // The toolbar's action by key ("Search", "Saved", "Sell", "Traffic", "Browser").
    QAction* toolButton(const QString& key) const;

    // --- Menus ---
    QMenu* menuMainFile = nullptr;
    QAction* menuGoOffline = nullptr;
    QAction* menuHide = nullptr;
    QAction* menuFileExit = nullptr;
    QMenu* menuTools = nullptr;
    QAction* menuNewAd = nullptr;
    QAction* menuDeleteAd = nullptr;
    QAction* menuToolsAdSeparator = nullptr;
    QAction* menuSettings = nullptr;
    QAction* menuCustomCategories = nullptr;
    QAction* menuRecommend = nullptr;
    QMenu* menuWindow = nullptr;
    QAction* menuWindowSearch = nullptr;
    QAction* menuWindowSaved = nullptr;
    QAction* menuWindowSell = nullptr;
    QAction* menuWindowTraffic = nullptr;
    QAction* menuWindowBrowser = nullptr;
    QAction* menuWindowChat = nullptr;
    QMenu* menuHelp = nullptr;
    QAction* menuHints = nullptr;
    QAction* menuQuickTour = nullptr;
    QAction* menuHelpF1 = nullptr;
    QAction* menuReportBug = nullptr;
    QAction* menuFirewallTest = nullptr;
    QAction* menuAbout = nullptr;

    // --- Tab frames ---
    QWidget* fraTab[4] = {};

    // --- Search tab ---
    QPushButton* btnSearch = nullptr;
    QPushButton* btnSaveAd = nullptr;
    QPushButton* btnSaveSearch = nullptr;
    QPushButton* btnClearCriteria = nullptr;
    QGroupBox* fraCategory = nullptr;
    QComboBox* cboCategory1 = nullptr;
    QComboBox* cboCategory2 = nullptr;
    QComboBox* cboCategory3 = nullptr;
    QGroupBox* fraKeywords = nullptr;
    QLineEdit* txtKeywords = nullptr;
    QLabel* lblUserName = nullptr;
    QLineEdit* txtUserName = nullptr;
    QGroupBox* fraPrice = nullptr;
    QLabel* lblMaxPrice = nullptr;
    QLineEdit* txtMaxPrice = nullptr;
    QLabel* lblMinPrice = nullptr;
    QLineEdit* txtMinPrice = nullptr;
    QGroupBox* fraLocation = nullptr;
    QLabel* lblCountry = nullptr;
    QComboBox* cboCountry = nullptr;
    QLabel* lblState = nullptr;
    QComboBox* cboState = nullptr;
    QLabel* lblCity = nullptr;
    QLineEdit* txtCity = nullptr;
    QGroupBox* fraSellerType = nullptr;
    QRadioButton* optCommercial = nullptr;
    QRadioButton* optPrivate = nullptr;
    QRadioButton* optBoth = nullptr;
    QLabel* lblSearchResults = nullptr;
    FlexGrid* listResults = nullptr;
    QLabel* lblCurrentAds = nullptr;
    FlexGrid* listDownloaded = nullptr;

    // --- Saved tab ---
    QPushButton* btnAutomation = nullptr;
    QPushButton* btnAutomate = nullptr;
    QPushButton* btnSavedSettings = nullptr;
    QLabel* lblSavedSearches = nullptr;
    FlexGrid* listsrchhist = nullptr;
    QLabel* lblSavedAds = nullptr;
    FlexGrid* listSavedAds = nullptr;
    QIcon imgAutoOn;
    QIcon imgAutoOff;

    // --- Sell tab ---
    QPushButton* btnNewAd = nullptr;
    QPushButton* btnEditListings = nullptr;
    QPushButton* btnApplyChanges = nullptr;
    QGroupBox* fraAdTitle = nullptr;
    QLineEdit* txtAdTitle = nullptr;
    QGroupBox* fraAdDescription = nullptr;
    QLineEdit* txtAdDescription = nullptr;
    QGroupBox* fraAdCategory = nullptr;
    QComboBox* cboAdCategory1 = nullptr;
    QComboBox* cboAdCategory2 = nullptr;
    QComboBox* cboAdCategory3 = nullptr;
    QGroupBox* fraAdPrice = nullptr;
    QLabel* lblAdCurrency = nullptr;
    QLineEdit* txtAdPrice = nullptr;
    QLabel* lblAdUnit = nullptr;
    QLineEdit* txtAdUnit = nullptr;
    QCheckBox* chkNegotiable = nullptr;
    QGroupBox* fraAdLocation = nullptr;
    QLabel* lblAdCountry = nullptr;
    QComboBox* cboAdCountry = nullptr;
    QLabel* lblAdState = nullptr;
    QComboBox* cboAdState = nullptr;
    QLabel* lblAdCity = nullptr;
    QLineEdit* txtAdCity = nullptr;
    QGroupBox* fraAdSellerType = nullptr;
    QRadioButton* optAdCommercial = nullptr;
    QRadioButton* optAdPrivate = nullptr;
    QLabel* lblActive = nullptr;
    FlexGrid* listActiveAds = nullptr;
    QLabel* lblInactive = nullptr;
    FlexGrid* listInactiveAds = nullptr;

    // --- Traffic tab ---
    QPushButton* btnTrafficSettings = nullptr;
    QPushButton* btnTrafficCancel = nullptr;
    QPushButton* btnTrafficClear = nullptr;
    QLabel* lblDownloads = nullptr;
    FlexGrid* listDownloads = nullptr;
    QLabel* lbl_Upload = nullptr;
    FlexGrid* listUploads = nullptr;
    // The floating transfer-details box, hidden until the Traffic tab shows it.
    QPlainTextEdit* txtDetails = nullptr;
    // Hidden pictures the transfer monitor draws progress with.
    QLabel* picStatusProgress = nullptr;
    QLabel* picProgress = nullptr;
    QLabel* picBlank = nullptr;

    // --- Banner ---
    QWidget* picBanner = nullptr;
    FlashMovie* ShockwaveFlash1 = nullptr;

    // --- Timers ---
    QTimer* TimerHelp = nullptr;    // the hint bar's ticker
    QTimer* TimerTraffic = nullptr; // the one-second transfer monitor, on from creation
    QTimer* TimerMinute = nullptr;  // the minute timer of automation

    // Every grid of the window, by its place (width keys fg1 to fg8 in member order).
    GridConventions::MainGrids mainGrids() const;

signals:
    // A toolbar button was clicked, before its command runs (the Traffic tab hides its
    // details box on it).
    void toolbarClicked(const QString& key);
    // Every tab has been built and the parts beside the window have set theirs up.
    void builtWhole();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void buildMenus();
    void buildSearchTab(QWidget* tab);
    void buildSavedTab(QWidget* tab);
    void buildSellTab(QWidget* tab);
    void buildTrafficTab(QWidget* tab);
    void buildBanner();
    void connectCommands();
    void toolBarMain_ButtonClick(const QString& key);
    void pressTabButton(int tab);
    void openHelpOnTheWeb();
    void applyLayout(const MainLayout::Result& layout);
    // The room the anchor controls' texts need beyond their design sizes (twips, by name).
    void fitFramesToText();
    QHash<QString, QSize> textRooms() const;
    void connectPickers();
    void installServerHooks();
    // What a screen reader says for the controls that no caption names.
    void nameControlsForPeople();

    bool m_hintBarVisible = false;
    bool m_loaded = false;
    bool m_whole = false;
    QWidget* m_hintBar = nullptr;
    QLabel* m_hintPanel = nullptr;
    QMdiSubWindow* m_subWindow = nullptr;
    struct LayoutHolder;
    LayoutHolder* m_layout = nullptr;
    struct SavedHooks;
    SavedHooks* m_savedHooks = nullptr;
};
