/*
 * Holds the one set of functions through which the windows reach the own-ads side, filled at start
 * with defaults that do nothing or return empty values. Callers get a reference to it, so an
 * installed function takes effect at the next call, and a reset drops whatever was installed.
 */
#include "mainwindow/OwnAdsServices.h"

#include <QAction>

namespace {

OwnAdsServices makeDefaults()
{
    OwnAdsServices s;
    s.OwnListings = [] { return QList<OwnListing>(); };
    s.ActiveAdCount = [] {
        int16_t count = 0;
        // Looks the listings up when called, so an OwnListings installed later is counted even
        // while this default stays.
        for (const OwnListing& listing : ownAdsServices().OwnListings())
            if (listing.Active)
                ++count;
        return count;
    };
    s.LoadOwnListings = [] {};
    s.BackupListings = [] {};
    s.FillSellGrids = [](FlexGrid*, FlexGrid*) {};
    s.SaveListings = [] {};
    s.CompareSellRows = [](FlexGrid*, int, int, int) { return 0; };
    s.WriteFramePage = [](const QString&, const QString&, FramePageKind) {};
    s.CurrentPageFile = [] { return QString(); };
    s.WriteToolbarHtml = [](const QString&, const QString&, const QString&, const QString&,
                            const QString&, const QString&) {};
    // One default entry serves as the end mark that readers of this list expect; an empty list
    // would lack it.
    s.CustomCategories = [] { return QList<CategoryEntry>{CategoryEntry{}}; };
    s.LoadCustomCategories = [] {};
    s.SaveCustomCategories = [] {};
    s.MarkCustomCategories = [](FlexGrid*, int, bool, int) {};
    // Without the own-ads side no category is offered: the items stay hidden.
    s.PrepareCategoryPopup = [](FlexGrid*, int, QAction* separator, QAction* item1, QAction* item2,
                                QAction* item3, int) {
        for (QAction* action : {separator, item1, item2, item3})
            if (action)
                action->setVisible(false);
    };
    s.LastAdTitle = [] { return QString(); };
    s.LastAdShortDescription = [] { return QString(); };
    s.NewAd = [] {};
    s.DeleteAd = [] {};
    s.ShowCustomCategoryEditor = [] {};
    return s;
}

// Built during static initialisation, so static initialisers in other source files cannot rely on
// it.
OwnAdsServices g_services = makeDefaults();

} // namespace

OwnAdsServices& ownAdsServices()
{
    return g_services;
}

void resetOwnAdsServices()
{
    g_services = makeDefaults();
}
