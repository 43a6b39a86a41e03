/*
 * Fills two tables of callbacks with small forwarding lambdas, so that code holding a table
 * reaches the listings store, the viewing pages and the custom categories by calling a slot. The
 * larger table gets the whole set, the server side's table just the listings and the active count.
 * The lambdas capture nothing and so stay valid as long as the tables do. After the tables, the
 * custom categories loader is registered and four further installers run.
 */
#include "ads/OwnAdsInstall.h"

#include "ads/AdWizard.h"
#include "ads/CustomCategories.h"
#include "ads/CustomCategoryEditor.h"
#include "ads/CustomCategoryMarks.h"
#include "ads/OwnListingsStore.h"
#include "ads/SellTab.h"
#include "ads/ViewingPages.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/OwnAdsServices.h"
#include "server/ReferenceFiles.h"
#include "server/ServerNeighbours.h"

#include <QDir>
#include <QFileInfo>

void InstallOwnAdsServices()
{
    OwnAdsServices& s = ownAdsServices();
    // A lambda without a stated return type returns by value, so the slot's caller works on a copy
    // of the list: changing that copy does not change the store's table.
    s.OwnListings = [] { return OwnListings(); };
    s.ActiveAdCount = [] { return ActiveAdCount(); };
    s.LoadOwnListings = [] { LoadOwnListings(); };
    s.BackupListings = [] { BackupListings(); };
    s.SaveListings = [] { SaveListings(); };
    // The kind crosses over as its plain number, so the values of FramePageKind must stay in step
    // with the numbers WriteFramePage tests for.
    s.WriteFramePage = [](const QString& text, const QString& seller, FramePageKind kind) {
        WriteFramePage(text, seller, static_cast<int>(kind));
    };
    s.CurrentPageFile = [] { return CurrentPageFile(); };
    s.WriteToolbarHtml = [](const QString& path, const QString& background,
                            const QString& lightened, const QString& borderLight,
                            const QString& borderDark, const QString& text) {
        // The toolbar page's folder ("common") is the program's own; the page needs it.
        QDir().mkpath(QFileInfo(path).path());
        WriteToolbarHtml(path, background, lightened, borderLight, borderDark, text);
    };
    s.CustomCategories = [] { return CustomCategories(); };
    s.LoadCustomCategories = [] { LoadCustomCategories(); };
    s.SaveCustomCategories = [] { SaveCustomCategories(); };
    s.MarkCustomCategories = [](FlexGrid* grid, int row, bool clear, int firstColumn) {
        MarkCustomCategories(grid, row, clear, firstColumn);
    };
    s.PrepareCategoryPopup = [](FlexGrid* grid, int row, QAction* separator, QAction* item1,
                                QAction* item2, QAction* item3, int firstColumn) {
        PrepareCategoryPopup(grid, row, separator, item1, item2, item3, firstColumn);
    };
    s.AdoptCategoryOfCurrentRow = [](FlexGrid* grid, int level, int firstColumn) {
        AdoptCategoryOfCurrentRow(grid, level, firstColumn);
    };

    ServerNeighbours& n = serverNeighbours();
    // Forwards to the same store as the slot above, so both tables report the same listings.
    n.OwnListings = [] { return OwnListings(); };
    n.ActiveAdCount = [] { return ActiveAdCount(); };

    SetCustomCategoriesLoader([] { LoadCustomCategories(); });
    InstallCustomCategoryHooks();
    InstallAdWizard();
    InstallSellTab();
    InstallCustomCategoryEditor();
}
