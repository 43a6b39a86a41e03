#pragma once

// The search side of the main window: the Search tab's criteria checks and commands, the
// results and Current Ads grids, the Saved tab's saved searches and saved ads, automation
// and the minute timer, with the four grids' pop-up menus. Attached to one MainForm; the
// program installs it for every main window it builds.

#include <QObject>

class FlexGrid;
class MainForm;
class QAction;
class QLineEdit;
class QMenu;

class SearchTab : public QObject
{
public:
    // Connects the window's search controls, grids and timer; owned by the window.
    explicit SearchTab(MainForm& form);

    // The SearchTab of a window, if one is attached.
    static SearchTab* of(const MainForm& form);

    MainForm& form() const { return m_form; }

    // --- Pop-up menus ---
    QMenu* menuSearchPopup = nullptr;
    QAction* menuDownload = nullptr;
    QAction* menuDownloadAndView = nullptr;
    QAction* menuChatWithUser = nullptr;
    QAction* menuSearchForUser = nullptr;

    QMenu* menuDownloadedPopup = nullptr;
    QAction* menuViewDownloadedAd = nullptr;
    QAction* menuSaveDownloadedAd = nullptr;
    QAction* menuDeleteDownloadedAd = nullptr;
    QAction* menuDownloadedSearchForUser = nullptr;
    QAction* menuDeleteAllDownloaded = nullptr;

    QMenu* menuSavedSearchPopup = nullptr;
    QAction* menuRunSavedSearch = nullptr;
    QAction* menuAutomate = nullptr;
    QAction* menuDeleteSavedSearch = nullptr;

    QMenu* menuSavedAdPopup = nullptr;
    QAction* menuViewSavedAd = nullptr;
    QAction* menuDeleteSavedAd = nullptr;
    QAction* menuSearchSavedAd = nullptr;
    QAction* menuSavedAdSearchForUser = nullptr;

    // The right-button handlers (the menu pops up at `at`, in global coordinates).
    bool prepareResultsPopup();
    bool prepareDownloadedPopup();
    bool prepareSavedSearchPopup();
    bool prepareSavedAdPopup();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CategoryItems
    {
        QAction* separator = nullptr;
        QAction* items[3] = {};
        int firstColumn = 4;
    };

    void buildMenus();
    QMenu* newMenu(const char* name);
    QAction* newItem(QMenu* menu, const char* name, const char* caption);
    CategoryItems addCategoryItems(QMenu* menu, const char* prefix, FlexGrid* grid,
                                   int firstColumn);
    void prepareCategoryItems(FlexGrid* grid, const CategoryItems& items);
    void connectSearchTab();
    // A price box's check on leaving: its text in the price pattern, or the message and an
    // emptied box.
    bool checkPriceBox(QLineEdit& box);
    void connectResults();
    void connectDownloaded();
    void connectSavedSearches();
    void connectSavedAds();
    void connectGridKeysAndTips();

    MainForm& m_form;
    CategoryItems m_resultsCategories;
    CategoryItems m_downloadedCategories;
    CategoryItems m_savedSearchCategories;
    CategoryItems m_savedAdCategories;
};

// The saved searches and saved ads into their grids (the first activation); true when read.
bool LoadSavedData(MainForm& form);
// The saved searches and saved ads back into their files (the close after a full start).
void SaveSavedData(MainForm& form);

// Installs the search side for the program: every main window gets its SearchTab, the
// server link hands automated hits and the automatic download to it, and the shell's
// restoring of the search location runs here.
void InstallSearchServices();
