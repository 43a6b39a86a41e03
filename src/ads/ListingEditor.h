#pragma once

// The Sell tab's editor of one own listing: the title box names the listing; the other
// boxes, pickers and options show its fields. Loading fills them from the store, clearing
// empties them and refills the pickers, applying copies them back into the listing the
// title box names (the title itself, the date and the active flag never change here).

#include <QString>

class MainForm;
struct OwnListing;

namespace ListingEditor {

// Empties the editor: the level-1 category picker refilled (server then custom top levels,
// no first entry) with the lower levels empty, the countries refilled (" " last) with the
// states empty, every box empty, negotiable off and neither seller type chosen.
void ClearListingEditor(MainForm& form);

// Shows the first listing whose title equals `title` exactly; nothing changes when there is
// none. A category, country or state its picker does not list leaves that picker as it was.
void LoadListingEditor(MainForm& form, const QString& title);

// Copies the editor into the first listing whose title equals the title box exactly and
// returns it; nullptr (and no change) when there is none. A price box that does not read as
// a number keeps the listing's price.
OwnListing* ApplyListingEdit(MainForm& form);

// The price box's rule on leaving it: empty, or a number from 0 to 99,999,999.
bool IsAcceptablePrice(const QString& text);
inline constexpr char kPriceMessage[] = "Please enter a numeric value between 0 and 99,999,999";

} // namespace ListingEditor
