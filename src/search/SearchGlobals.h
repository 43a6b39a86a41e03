#pragma once

// The search side's shared state: the automation switch and its minute counts, the settings
// read at the switch, the searches of one automated run and the hits of automated searches
// until their automatic download. One struct, one accessor, so tests can reset it.

#include "mainwindow/TransferServices.h"
#include "server/OwnListing.h"
#include "server/SearchCriteria.h"

#include <cstdint>
#include <QList>

struct SearchState
{
    // The switch as the button and the Automate command see it; always equal to
    // AutomationActive, which is what the minute timer looks at.
    bool AutomationOn = false;
    bool AutomationActive = false;
    // Minute ticks since automation was switched or last ran.
    int16_t AutomationMinutes = 0;
    // Online minute ticks since the last listener check.
    int16_t ListenerMinutes = 0;

    // Read when automation is switched on: minutes between runs (30 to 300, else 0) and
    // downloads started per automated search (0 to 10, else 0).
    int16_t AutomationInterval = 0;
    int16_t AutoDownloadsPerSearch = 0;
    // The pause after each automatic download is started.
    int DownloadPauseMs = 3000;

    // The searches of the current automated run, from the marked saved searches.
    QList<SearchCriteria> AutomationList;
    // The hits of automated searches, row and contact side by side, until their download.
    QList<ResultRow> AutoResultRows;
    QList<ResultContact> AutoResultContacts;
};

SearchState& searchState();
void resetSearchState();
