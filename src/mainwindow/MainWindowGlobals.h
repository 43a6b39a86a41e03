#pragma once

// The main window's shared state: one struct, one accessor, so tests can reset it.

#include "server/OwnListing.h"

#include <QList>
#include <QString>

struct MainWindowGlobals
{
    // The last header-click sort, on any grid, was descending; every custom comparison
    // reads it.
    bool SortDescending = false;
    // The contacts of the current search's hits, in order of arrival; each row of
    // listResults carries the index of its contact as row data.
    QList<ResultContact> ResultContacts;
    // The host of the program's web site (set at the main window's activation).
    QString WebHost;
};

MainWindowGlobals& mainWindowGlobals();
void resetMainWindowGlobals();
