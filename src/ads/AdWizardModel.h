#pragma once

// The ad wizard without its window: what the user has entered (AdDraft), the three tables,
// the step machine with its buttons, the checks made when a step is left, the ad folder, the
// page build and the commit (or the clean-up) when the wizard closes. The window copies its
// controls into the draft before each command and shows the draft and the buttons after it.
//
// Questions and messages go through the question layer, so tests answer them from a script.

#include "ads/AdWizardLists.h"
#include "ads/AdWizardSettings.h"

#include <cstdint>
#include <functional>
#include <QString>
#include <QStringList>

class QWidget;

struct AdDraft
{
    // Step 0: the seller.
    SellerDetails Seller;
    QString SellerStateCode; // the code of the chosen state; empty for none
    bool OmitEmail = false;
    // Step 1: the listing.
    QString Title;
    QString ShortDescription;
    QString Category1;
    QString Category2;
    QString Category3;
    QString PriceText;
    QString Unit;
    bool Negotiable = false;
    QString LocationCountry;
    QString LocationState; // by name
    QString LocationCity;
    // Step 2: the long description (CR LF between lines).
    QString Description;
    // Step 3: terms and payment button.
    bool IncludeTerms = false;
    QString Terms; // CR LF between lines
    bool IncludePayment = false;
    QString Payee;
    QString ItemName;
    QString ItemNumber;
    int CurrencyIndex = 1; // -1 for none
    // Step 7.
    QString TemplateName; // empty when none is selected
};

// The wizard's buttons as the step machine leaves them.
struct WizardButtons
{
    bool BackEnabled = false;
    bool NextEnabled = true;
    bool FinishEnabled = false;
    bool CancelEnabled = true;
    QString NextCaption;
    QString CancelCaption;
};

// What the wizard leaves for the rest of the program: the ad placed last in this run.
struct AdWizardGlobals
{
    QString LastAdTitle;
    QString LastAdShortDescription;
};
AdWizardGlobals& adWizardGlobals();
void ResetAdWizardGlobals();

class AdWizardModel
{
public:
    static constexpr int kStepCount = 8;
    static QString NextCaption();    // "   &Next ->"
    static QString PreviewCaption(); // "Preview"
    static QString CancelCaption();  // "Cancel"

    AdDraft Draft;
    AdWizardLists Lists;
    QStringList Templates;

    int16_t CurrentStep = 0;
    bool AdCommitted = false;
    bool AdFolderCreated = false;
    WizardButtons Buttons;

    // The window that owns the questions (none in tests).
    QWidget* Owner = nullptr;

    // Deletes an entry of the own-ads folder by its name on disk (the overwrite question's
    // Yes). Tests put a delete that fails in its place.
    static void DeleteOwnAdsEntry(const QString& name);
    std::function<void(const QString& name)> DeleteEntry = &AdWizardModel::DeleteOwnAdsEntry;

    // The wizard's load: the flags and step, empty tables, the seller's defaults, the terms
    // text, the remembered controls and the template list with the default template selected.
    void Load();

    // The templates folder's templates, the first one selected; then the stored default
    // template when it is listed.
    void FillTemplateList();
    void SelectDefaultTemplate();

    enum class NextResult
    {
        Refused,   // a check refused: nothing changed
        Moved,     // CurrentStep is the next step
        Previewed, // step 7: the page was built and shown
    };
    NextResult NextStep();
    void PreviousStep();
    // True when the ad was built and the window is to close (the commit runs at closing).
    bool FinishWizard();
    // Clears the commit; the window then closes.
    void Cancel();
    // The window is closing, for whatever reason: commits a built ad, or deletes the ad
    // folder this run created.
    void Close();

    // The checks of steps 0 and 1; each shows its own message when it refuses.
    bool CheckUserInfo();
    bool CheckTitle();
    bool CheckCategory();

    // Writes the ad page; with preview shows the preview note and opens the page.
    void BuildAd(bool preview);

    // The ad's folder (user/my_ads/<title>); empty while the title cannot name one.
    QString AdFolderPath() const;
    // The seller contact and the listing record the page is built from.
    SellerContact SellerContactForPage() const;
    OwnListing ListingForPage() const;
    // The new own listing the commit appends.
    OwnListing NewOwnListing() const;
    // The payment button the page carries (empty unless asked for).
    QString PaymentButton() const;
    // The preview note.
    QString PreviewMessage() const;

private:
    void seedLocationFromSeller();
    void seedPaymentFields();
    bool createAdFolder();
    void commit();
    void discard();
};
