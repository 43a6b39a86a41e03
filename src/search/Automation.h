#pragma once

// Automation: the saved searches marked for it run by themselves every n minutes while it
// is switched on, and up to a set number of each search's new hits are downloaded. The
// minute timer drives it, and also the listener's re-creation and the unattended login.

#include "mainwindow/TransferServices.h"
#include "server/OwnListing.h"
#include "server/SearchCriteria.h"

#include <QList>

class FlexGrid;
class MainForm;

namespace Automation {

// True when a saved-search row asks for nothing (every criterion blank or "ALL"): such a
// search would fetch the whole marketplace and never runs by itself.
bool HasNoCriteria(const SearchCriteria& criteria);

// Rebuilds the searches of a run from the marked saved searches of the grid (the blank row
// and searches without criteria left out).
void BuildAutoSearchList(const FlexGrid& grid);

// One minute tick of TimerMinute.
void MinuteTick(MainForm& form);

// btnAutomation: switches automation on (when its settings allow) or off.
void btnAutomation_Click(MainForm& form);

// Keeps one hit of an automated search for the download that follows.
void AddAutoResult(const OwnListing& hit, const ResultContact& contact);
void ClearAutoResults();
// The row an automated hit travels with: the title without the results grid's blanks and
// Negotiable as "True" or "False".
ResultRow AutoResultRow(const OwnListing& hit);

// Starts the downloads of the automated hits that are not in the download folder yet, up to
// the set number, with a pause after each; then forgets the hits.
void AutomatedDownload();

} // namespace Automation
