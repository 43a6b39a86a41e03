/*
 * Moves one of the user's own listings between the store and the main window's ad editor fields.
 * Loading and applying both find the listing by its exact title, and applying writes into the
 * stored object itself. Pickers that depend on each other are filled from the top down, because a
 * lower entry can be chosen only once its list has been filled for the entry above.
 */
#include "ads/ListingEditor.h"

#include "ads/OwnListingsStore.h"
#include "ads/TemplateMerge.h"
#include "foundation/SettingConversions.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/Pickers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// A single space, not an empty string; an empty country has to be turned into it before it can be
// found in the picker.
const QString kBlankEntry = QStringLiteral(" ");
constexpr double kMaxPrice = 99999999;

// Compares titles case-sensitively and returns the first match, so of two listings with the same
// title the later one is not reached. The pointer refers to the stored listing, and changes made
// through it change the store.
OwnListing* findListing(const QString& title)
{
    for (OwnListing& listing : OwnListings()) {
        if (listing.Title == title)
            return &listing;
    }
    return nullptr;
}

// Chooses the entry of that exact text; false (the picker unchanged) when it is not listed.
bool choose(QComboBox& picker, const QString& text)
{
    const int index = picker.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    picker.setCurrentIndex(index);
    return true;
}

void setSellerType(MainForm& form, bool commercial, bool isPrivate)
{
    // Radio buttons of one frame exclude each other; both off needs the rule lifted.
    for (QRadioButton* option : {form.optAdCommercial, form.optAdPrivate})
        option->setAutoExclusive(false);
    form.optAdCommercial->setChecked(commercial);
    form.optAdPrivate->setChecked(isPrivate);
    for (QRadioButton* option : {form.optAdCommercial, form.optAdPrivate})
        option->setAutoExclusive(true);
}

// Each level is chosen before the next picker is filled from it. A name that is not listed leaves
// its picker as it was and skips the refill of the level below.
void loadCategories(MainForm& form, const OwnListing& listing)
{
    if (choose(*form.cboAdCategory1, listing.Category1))
        Pickers::FillSubCategoryCombo(*form.cboAdCategory2, *form.cboAdCategory1,
                                      *form.cboAdCategory3, kBlankEntry);
    if (choose(*form.cboAdCategory2, listing.Category2))
        Pickers::FillSubCategoryCombo(*form.cboAdCategory3, *form.cboAdCategory2,
                                      *form.cboAdCategory3, kBlankEntry);
    choose(*form.cboAdCategory3, listing.Category3);
}

void loadLocation(MainForm& form, const OwnListing& listing)
{
    form.txtAdCity->setText(listing.City);
    const QString country = listing.Country.isEmpty() ? kBlankEntry : listing.Country;
    if (choose(*form.cboAdCountry, country))
        Pickers::FillStateCombo(*form.cboAdState, *form.cboAdCountry, kBlankEntry);
}

} // namespace

namespace ListingEditor {

void ClearListingEditor(MainForm& form)
{
    Pickers::FillCategoryCombo(*form.cboAdCategory1, *form.cboAdCategory2, *form.cboAdCategory3,
                               false, kBlankEntry);
    Pickers::FillCountryCombo(*form.cboAdCountry, *form.cboAdState, kBlankEntry);
    for (QLineEdit* box :
         {form.txtAdCity, form.txtAdPrice, form.txtAdUnit, form.txtAdTitle, form.txtAdDescription})
        box->clear();
    form.chkNegotiable->setChecked(false);
    // A cleared editor has neither seller type chosen, unlike a loaded one, which has exactly one.
    setSellerType(form, false, false);
}

void LoadListingEditor(MainForm& form, const QString& title)
{
    // An unknown title leaves the editor as it stands, since nothing is written before this check.
    const OwnListing* listing = findListing(title);
    if (!listing)
        return;
    loadCategories(form, *listing);
    loadLocation(form, *listing);
    form.txtAdDescription->setText(listing->Description);
    form.chkNegotiable->setChecked(listing->Negotiable);
    form.txtAdPrice->setText(PriceText(listing->Price));
    form.txtAdUnit->setText(listing->Unit);
    // Any stored type other than exactly "Commercial", an empty one included, is shown as private.
    const bool commercial = listing->SellerType == QLatin1String("Commercial");
    setSellerType(form, commercial, !commercial);
    // Must follow `loadLocation`, which fills the state picker for the country; chosen earlier,
    // the state would be looked up in the previous list.
    choose(*form.cboAdState, listing->State);
    form.txtAdTitle->setText(listing->Title);
}

// The title is the key, not an edited field: the text in the title box selects the listing to
// overwrite, and nullptr means no listing has that title.
OwnListing* ApplyListingEdit(MainForm& form)
{
    OwnListing* listing = findListing(form.txtAdTitle->text());
    if (!listing)
        return nullptr;
    listing->Category1 = form.cboAdCategory1->currentText();
    listing->Category2 = form.cboAdCategory2->currentText();
    listing->Category3 = form.cboAdCategory3->currentText();
    listing->City = form.txtAdCity->text();
    listing->Country = form.cboAdCountry->currentText();
    listing->Description = form.txtAdDescription->text();
    listing->Negotiable = form.chkNegotiable->isChecked();
    // Text that does not read as a number keeps the stored price, while the other fields are still
    // taken over.
    if (const auto price = SettingConversions::ReadNumber(form.txtAdPrice->text()))
        listing->Price = *price;
    listing->Unit = form.txtAdUnit->text();
    // With neither button checked, as after `ClearListingEditor`, the listing becomes "Private".
    listing->SellerType = form.optAdCommercial->isChecked() ? QStringLiteral("Commercial")
                                                            : QStringLiteral("Private");
    listing->State = form.cboAdState->currentText();
    return listing;
}

// Accepts an empty box as well as numbers from 0 to `kMaxPrice`, both ends included: 99999999
// passes, 100000000 and -1 do not.
bool IsAcceptablePrice(const QString& text)
{
    if (text.isEmpty())
        return true;
    const auto price = SettingConversions::ReadNumber(text);
    return price && *price >= 0 && *price <= kMaxPrice;
}

} // namespace ListingEditor
