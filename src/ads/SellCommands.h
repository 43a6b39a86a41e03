#pragma once

// The Sell tab's commands: the editor's mode, Apply Changes, Make Active and Make Inactive,
// deleting an inactive ad from the disk, viewing an own ad and copying its shortcut. Each
// acts on the grids' selection (or the editor's title) and refills the grids when it changed
// the listings. Every change of the listings is saved at once.

#include <QString>

class FlexGrid;
class MainForm;

namespace SellCommands {

// Rebuilds both Sell grids from the listings and empties the editor.
void FillSellGrids(MainForm& form);

// "Edit Listings" / "Hide": switches between list and edit mode; without any own ad it first
// points the user at "New Ad" (a message the user may switch off).
void btnEditListings_Click(MainForm& form);

// "Apply Changes": the editor into the listing its title box names, saved; that ad's page
// gets the new values; an active ad is withdrawn and posted anew while online.
void btnApplyChanges_Click(MainForm& form);

// The selected rows of the Active grid made inactive (withdrawn while online), or of the
// Inactive grid made active (announced while online and reachable), from the bottom row up.
void MakeAdInactive(MainForm& form);
void MakeAdActive(MainForm& form);

// Tools "Delete Ad", Delete or Backspace in the Inactive grid: deletes the ad when exactly
// one row of the Inactive grid is selected.
void menuDeleteAd_Click(MainForm& form);
// Asks, then removes the Inactive grid's current ad from the listings and its folder below
// user/my_ads/ from the disk. In every case the start page becomes the current viewing page.
void DeleteAdFromDisk(MainForm& form);

// "View in Browser": writes the viewing page of the grid's current ad and opens it.
void ViewOwnAd(MainForm& form, const FlexGrid& grid);

// The program's own link that searches this seller's ad:
// "bazvin:Search?user=<user>&title=<title>", blanks as "%20".
QString ShortcutText(const QString& userName, const QString& title);
// "Copy Shortcut": the link of the Active grid's current ad onto the clipboard.
void CopyShortcut(MainForm& form);

} // namespace SellCommands
