#pragma once

// The downloaded ads ("Current Ads", listDownloaded) and the saved ads (listSavedAds) with
// their folders under download/ and saved/, and the saved ads' file sa.dat.

#include <QString>

class FlexGrid;
class MainForm;

namespace AdCommands {

// --- Current Ads ---
// "Save A&d" and "&Save": saves the selected rows from top to bottom.
void SaveSelectedDownloads(MainForm& form);
// Moves one downloaded ad (folder and row) into the saved ads. The saved copy of the same
// ad is replaced only when this download's folder is there to take its place. A move that
// fails (or a seller's folder linked out of the saved folder) is reported and adds no row.
void SaveDownloadedAd(MainForm& form, int row);
// "&View Ad" and the double click.
void ViewDownloadedAd(MainForm& form);
// "&Delete", Delete and Backspace.
void DeleteDownloadedAd(MainForm& form);
// "Delete All".
void DeleteAllDownloaded(MainForm& form);

// --- Saved ads ---
QString SavedAdsFilePath();
// Fills the grid from sa.dat (emptied first), keeping the ads whose folder is there. A line
// that cannot be read is left out and reported; the file is kept aside.
bool LoadSavedAds(FlexGrid& grid);
// Writes the grid's saved ads to sa.dat.
bool SaveSavedAds(const FlexGrid& grid);
// Deletes the download folder with everything in it; one the user linked elsewhere is
// emptied there and the link kept.
void ClearDownloadFolder();
void ViewSavedAd(MainForm& form);
void DeleteSavedAd(MainForm& form);
// "Searc&h": searches for the ad again by its title and seller.
void SearchSavedAdAgain(MainForm& form);

// The viewing page of the start page becomes the current page (written, not opened).
void WriteStartPage();

} // namespace AdCommands
