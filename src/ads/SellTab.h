#pragma once

// The Sell tab of the main window: the two grids' pop-up menus, what a selection, a click,
// a double click, a key or the mouse does in them, their cell tips, the editor's fields and
// buttons. Attached to one MainForm; the own-ads side installs it for every main window.

#include <QObject>
#include <QPointer>
#include <QWidget>

class FlexGrid;
class MainForm;
class QAction;
class QMenu;

class SellTab : public QObject
{
public:
    // Connects the window's Sell tab; owned by the window.
    explicit SellTab(MainForm& form);

    // The SellTab of a window, if one is attached.
    static SellTab* of(const MainForm& form);

    // --- Pop-up menus ---
    QMenu* menuActiveAdPopup = nullptr;
    QAction* menuMakeInactive = nullptr;
    QAction* menuViewActiveAd = nullptr;
    QAction* menuCopyShortcut = nullptr;
    QMenu* menuInactiveAdPopup = nullptr;
    QAction* menuMakeActive = nullptr;
    QAction* menuViewInactiveAd = nullptr;
    QAction* menuDeleteAdFromDisk = nullptr;

    // A right-button press on a grid's data row `row`: true when the grid's menu is to pop
    // up (the row lies inside the selection and the selection holds an ad); then the menu's
    // items are set up for the selection.
    bool preparePopup(FlexGrid& grid, int row);
    // A grid's selection changed by the user: the editor shows the ad of its current row.
    void selectionChanged(FlexGrid& grid);
    // A press with `button` on a grid, after the grid took it (header sort, focus).
    void mouseDown(FlexGrid& grid, Qt::MouseButton button);
    // The mouse released over the Inactive grid: "Delete Ad" only for a single row.
    void inactiveMouseUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CategoryItems
    {
        QAction* separator = nullptr;
        QAction* items[3] = {};
    };

    void buildMenus();
    CategoryItems addCategoryItems(QMenu* menu, const char* prefix, FlexGrid* grid);
    void connectGrids();
    void connectEditor();
    void connectCommands();
    // A right press on a grid (the mouse's, or the Menu key's on the current row): pops up
    // the grid's menu where the press aimed when it is to open there.
    bool popUp(FlexGrid& grid);
    bool showCellTip(FlexGrid& grid, QEvent* event);
    // The price box's check when the focus leaves it: a refused price shows the message and
    // empties the box; an accepted one is written in the price pattern.
    bool checkPriceBox();

    MainForm& m_form;
    // What the event filter watches, held so that a control already gone is never used.
    QPointer<FlexGrid> m_grids[2];
    const QObject* m_viewports[2] = {};
    QPointer<QAction> m_deleteAd;
    QPointer<QWidget> m_title;
    QPointer<QWidget> m_description;
    CategoryItems m_activeCategories;
    CategoryItems m_inactiveCategories;
};

// Installs the Sell tab for every main window built from now on.
void InstallSellTab();
