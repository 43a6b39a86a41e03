#pragma once

// The Saved tab's saved searches (listsrchhist): rows made from SearchCriteria records, the
// file srchhist.dat they are loaded from and written back to, and the grid's commands: run
// a saved search, mark it for automation, delete it. A row's row data is its automation
// flag (-1 marked, 0 not); a row whose date cell is blank is the empty grid's placeholder,
// never a saved search.

#include "server/SearchCriteria.h"

#include <QString>

class FlexGrid;
class MainForm;
class QAction;
class QIcon;

namespace SavedSearches {

QString FilePath();

// Appends the saved search as the last row (flag 0), replacing the placeholder, and
// selects it whole, scrolled to the top.
void AddSavedSearchRow(const SearchCriteria& criteria, FlexGrid& grid);

// Fills the grid from the file (the grid emptied first, so a second load duplicates
// nothing). Marked rows show `flagPicture` (automation is off at start). A line that cannot be read
// is left out and reported in the status bar; the file is kept aside and the rest loads. True when
// the file was read (or there was none).
bool LoadSearchHistory(FlexGrid& grid, const QIcon& flagPicture);
// Writes every saved search of the grid to the file, in grid order.
bool SaveSearchHistory(const FlexGrid& grid);

// True when the data row is a saved search (its date cell is not blank).
bool IsSavedSearch(const FlexGrid& grid, int row);

// "Searc&h" and the double click: copies the current row into the criteria controls and
// runs the Search command.
void RunSavedSearch(MainForm& form);
// "&Automate": flips the current row's flag (`checked` is the item's check mark, set from
// the flag before). The placeholder row is never marked.
void AutomateCurrentRow(MainForm& form, bool checked);
// btnAutomate: the check mark from the current row's flag, then the menu command.
void btnAutomate_Click(MainForm& form, QAction* menuAutomate);
// "&Delete Saved Search", Delete and Backspace: removes the selected saved searches.
void DeleteSelectedSearches(FlexGrid& grid);

// Draws `picture` into column 0 of every marked row, keeping the grid's current cell.
void DrawFlagPictures(FlexGrid& grid, const QIcon& picture);

} // namespace SavedSearches
