/*
 * Runs the ad wizard from a fresh draft to a stored listing or a clean-up. Load sets up the draft,
 * the tables and the template; NextStep then checks the step being left, and leaving step 1 claims
 * the title and makes the ad folder. BuildAd writes the page into that folder for a preview or for
 * Finish, and both set AdCommitted. Close reads AdCommitted and AdFolderCreated to choose between
 * storing the listing and deleting the folder. The folder path is worked out from Draft.Title at
 * each use, so the title has to stay the same once the folder exists.
 */
#include "ads/AdWizardModel.h"

#include "ads/AdTemplates.h"
#include "ads/AdWizardRules.h"
#include "ads/OwnListingsStore.h"
#include "ads/TemplateMerge.h"
#include "ads/ViewingPages.h"
#include "foundation/CustomMsgBox.h"
#include "foundation/FileHelpers.h"
#include "foundation/GuardedPath.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/ShowStatus.h"
#include "foundation/TextUtils.h"
#include "platform/ProgramFolder.h"
#include "platform/Questions.h"
#include "platform/ShellOpen.h"
#include "server/Login.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"
#include "server/ServerNeighbours.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Outlives any single wizard; commit writes it and the rest of the program reads it through
// adWizardGlobals.
AdWizardGlobals g_globals;

void tell(QWidget* owner, const QString& text)
{
    Questions::MsgBox(text, Questions::Buttons::Ok, QString(), Questions::Icon::None, owner);
}

QString ownAdsRoot()
{
    return GuardedPath::rootPath(GuardedPath::Root::OwnAds);
}

// The entry of the own-ads folder whose name equals the title, letter case ignored, as it
// is named on disk; empty when there is none. "." and ".." never take part.
QString entryNamed(const QString& title)
{
    const QDir root(ownAdsRoot());
    // Hidden and system entries are listed as well, since they occupy a name just as a plain
    // folder does. The name is returned as spelt on disk so that a delete finds it where letter
    // case matters.
    for (const QString& entry :
         root.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.compare(title, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

} // namespace

// Deletes an entry of the own-ads folder: a folder with all its content, a file or a link
// (never what a link points to). Both deletes refuse anything not strictly inside the folder.
void AdWizardModel::DeleteOwnAdsEntry(const QString& name)
{
    // Returns without a word; CheckTitle notices the surviving entry when it looks again.
    if (!GuardedPath::isAcceptableName(name))
        return;
    const QString path = ownAdsRoot() + QLatin1Char('/') + name;
    const QFileInfo info(path);
    // isDir() follows links, so the link test is what keeps a linked folder's content from being
    // deleted.
    if (info.isDir() && !info.isSymLink())
        FileHelpers::DeleteFolderTree(path);
    else
        FileHelpers::ShellFileOp(FileHelpers::FO_DELETE, path);
}

namespace {

// BuildAd puts its own slash between folder and page, so the literal's first character is cut
// here, while PreviewMessage uses the literal whole.
QString pageName()
{
    return TextUtils::PlainText(Literals::AdPageName).mid(1);
}

} // namespace

AdWizardGlobals& adWizardGlobals()
{
    return g_globals;
}

void ResetAdWizardGlobals()
{
    g_globals = AdWizardGlobals();
}

QString AdWizardModel::NextCaption()
{
    return QStringLiteral("   &Next ->");
}

QString AdWizardModel::PreviewCaption()
{
    return QStringLiteral("Preview");
}

QString AdWizardModel::CancelCaption()
{
    return QStringLiteral("Cancel");
}

void AdWizardModel::Load()
{
    AdCommitted = false;
    AdFolderCreated = false;
    CurrentStep = 0;
    Buttons = WizardButtons();
    Buttons.NextCaption = NextCaption();
    Buttons.CancelCaption = CancelCaption();
    // The draft is replaced before any field is filled; a value set above this line would be lost.
    Draft = AdDraft();
    Draft.Seller = LoadUserDefaults();
    Lists.Clear();
    Draft.Terms = LoadAdText();
    const RememberedControls remembered = LoadRememberedControls();
    Draft.OmitEmail = remembered.OmitEmail;
    Draft.IncludeTerms = remembered.IncludeTerms;
    Draft.IncludePayment = remembered.IncludePayment;
    Draft.CurrencyIndex = remembered.CurrencyIndex;
    // This order matters: the first call selects the first template, the second replaces it when
    // the stored default is listed.
    FillTemplateList();
    SelectDefaultTemplate();
}

void AdWizardModel::FillTemplateList()
{
    Templates = TemplateNames();
    // With no templates the name stays empty, which keeps Finish disabled after step 1 and makes
    // step 7 refuse.
    Draft.TemplateName = Templates.isEmpty() ? QString() : Templates.first();
}

void AdWizardModel::SelectDefaultTemplate()
{
    const QString stored = Reg::GetDefaultTemplate();
    // The stored name may belong to a template that is no longer in the folder; the first one then
    // stays selected.
    if (!stored.isEmpty() && Templates.contains(stored))
        Draft.TemplateName = stored;
}

AdWizardModel::NextResult AdWizardModel::NextStep()
{
    // Each case is the step being left, not the one being entered. A break moves on to the next
    // step, a return stays where it is.
    switch (CurrentStep) {
    case 0:
        if (!CheckUserInfo())
            return NextResult::Refused;
        // Runs each time step 0 is left, so going back to it and forward again replaces a state or
        // city entered in step 1.
        seedLocationFromSeller();
        break;
    case 1: {
        // Both checks run before either answer is looked at, so a blank title and a missing
        // category are both reported in one go.
        const bool titleAccepted = CheckTitle();
        const bool categoryAccepted = CheckCategory();
        if (!titleAccepted || !categoryAccepted)
            return NextResult::Refused;
        // On a second pass through step 1 the folder is already there and is kept.
        if (!AdFolderCreated && !createAdFolder())
            return NextResult::Refused;
        AdFolderCreated = true;
        // From here on the ad can be finished early, provided a template is selected.
        if (!Draft.TemplateName.isEmpty())
            Buttons.FinishEnabled = true;
        seedPaymentFields();
        break;
    }
    case 5:
        Buttons.NextCaption = NextCaption();
        break;
    case 6:
        // Step 7 comes next, where the button builds the page instead of moving on.
        Buttons.NextCaption = PreviewCaption();
        Buttons.CancelEnabled = true;
        // Enabled even without a template, because FinishWizard tests for one itself.
        Buttons.FinishEnabled = true;
        break;
    case 7:
        if (Draft.TemplateName.isEmpty()) {
            tell(Owner, QStringLiteral("You must select a template."));
            return NextResult::Refused;
        }
        BuildAd(true);
        // Closing the window after a preview now keeps the ad. The step stays at 7, so the preview
        // can be repeated.
        AdCommitted = true;
        return NextResult::Previewed;
    default:
        break;
    }
    ++CurrentStep;
    Buttons.BackEnabled = true;
    return NextResult::Moved;
}

void AdWizardModel::PreviousStep()
{
    if (CurrentStep <= 0)
        return;
    Buttons.NextEnabled = true;
    // Withdraws the commit a preview made: closing now deletes the folder unless the ad is built
    // again.
    AdCommitted = false;
    Buttons.CancelCaption = CancelCaption();
    Buttons.NextCaption = NextCaption();
    --CurrentStep;
    if (CurrentStep == 0)
        Buttons.BackEnabled = false;
    // Steps 0 and 1 do not offer Finish; leaving step 1 again enables it when a template is
    // selected.
    if (CurrentStep < 2)
        Buttons.FinishEnabled = false;
}

bool AdWizardModel::FinishWizard()
{
    if (Draft.TemplateName.isEmpty()) {
        // Reads the templates folder once more, so a template added since the wizard was loaded
        // can still be used.
        FillTemplateList();
        SelectDefaultTemplate();
        if (Draft.TemplateName.isEmpty()) {
            tell(Owner, QStringLiteral("You must select a template."));
            return false;
        }
    }
    // Finish is offered only once the ad's folder exists; without it there is nothing to build.
    if (!AdFolderCreated)
        return false;
    // Only the page is written here. The listing is stored when the window closes and Close sees
    // the flag.
    BuildAd(false);
    AdCommitted = true;
    return true;
}

void AdWizardModel::Cancel()
{
    // The folder is not deleted here; Close does that once the flag is cleared.
    AdCommitted = false;
}

void AdWizardModel::Close()
{
    // A committed ad has its folder marked as created too, so the commit must be tested first or
    // the finished ad would be deleted. With neither flag set there is nothing to do.
    if (AdCommitted)
        commit();
    else if (AdFolderCreated)
        discard();
}

bool AdWizardModel::CheckUserInfo()
{
    return ValidEmail(Draft.Seller.Email);
}

bool AdWizardModel::CheckTitle()
{
    if (TextUtils::IsBlank(QStringView(Draft.Title))) {
        tell(Owner, QStringLiteral("You must provide a valid title."));
        return false;
    }
    // The title already names this run's own folder; going on would find that folder and offer to
    // overwrite it.
    if (AdFolderCreated)
        return true;
    // The title is cut to its greatest length before filtering, and the filtered text then
    // replaces the user's in the draft, so the folder, page and listing share one spelling.
    const AdWizardRules::FilteredTitle filtered =
        AdWizardRules::FilterTitle(Draft.Title.left(AdWizardRules::kMaxTitleLength));
    if (filtered.replaced)
        tell(Owner, AdWizardRules::ReservedTitleMessage());
    Draft.Title = filtered.text;
    const QString outside = GuardedPath::outsideReason(GuardedPath::Root::OwnAds, {Draft.Title});
    // The special reason is given only for a title that is usable in itself; an unusable one gets
    // the general message below.
    if (AdWizardRules::IsUsableTitle(Draft.Title) && !outside.isEmpty()) {
        tell(Owner,
             QStringLiteral("The ad's folder cannot be made: ") + outside + QLatin1Char('.'));
        return false;
    }
    if (!AdWizardRules::IsUsableTitle(Draft.Title) || !AdFolder(Draft.Title)) {
        tell(Owner, QStringLiteral("You must provide a valid title."));
        return false;
    }

    const QString question =
        QStringLiteral("You already have an ad with that name. Do you wish to overwrite?");
    // Asked again when an entry of the title survives the first deletion (it could not be
    // deleted, or another folder's name differs in letter case only); the server is told once.
    bool overwritten = false;
    // Usually the first Yes empties the name and the second pass stops at once. Where letter case
    // matters, folders "Bike" and "bike" take one pass each, and only the first is reported to the
    // server.
    for (int ask = 0; ask < 2; ++ask) {
        const QString existing = entryNamed(Draft.Title);
        if (existing.isEmpty())
            break;
        if (Questions::MsgBox(question, Questions::Buttons::YesNo, QString(), Questions::Icon::None,
                              Owner) != Questions::Yes)
            return false;
        // The delete returns no result, so the next lookup of the title is what tells whether it
        // worked.
        DeleteEntry(existing);
        overwritten = true;
        if (ask == 0)
            RequestQueue::QueueRemoveListing(existing);
    }
    // The new ad never moves into a folder it did not make, which Cancel would then delete.
    if (!entryNamed(Draft.Title).isEmpty())
        return false;
    // The listings of the title go once no folder of it is left: while one is, whatever
    // the answers, they keep their details, and the next load finds that folder for them.
    if (overwritten) {
        DeleteListing(Draft.Title);
        SaveListings();
    }
    return true;
}

bool AdWizardModel::CheckCategory()
{
    // Only the first category is required; the other two may stay empty.
    if (Draft.Category1.isEmpty()) {
        tell(Owner, QStringLiteral("You must provide a category."));
        return false;
    }
    return true;
}

QString AdWizardModel::AdFolderPath() const
{
    // An empty path stands for a title that cannot name a folder. BuildAd, createAdFolder and
    // discard each test for it before touching the disk.
    return AdFolder(Draft.Title).value_or(QString());
}

bool AdWizardModel::createAdFolder()
{
    QDir().mkpath(ownAdsRoot());
    const QString folder = AdFolderPath();
    if (folder.isEmpty() || !GuardedPath::isStrictlyInside(folder, ownAdsRoot()))
        return false;
    FileHelpers::MakeFolder(folder);
    // Success is judged by what is on disk afterwards. A link is refused because files written
    // through it would land outside the own-ads folder.
    const QFileInfo made(folder);
    if (!made.isDir() || made.isSymLink()) {
        ShowStatus(QStringLiteral("Unable to create the ad's folder ") + folder);
        return false;
    }
    return true;
}

void AdWizardModel::seedLocationFromSeller()
{
    // An empty seller country leaves the draft's country as it is, while state and city are taken
    // over even when empty.
    if (!Draft.Seller.Country.isEmpty())
        Draft.LocationCountry = Draft.Seller.Country;
    Draft.LocationState = Draft.Seller.State;
    Draft.LocationCity = Draft.Seller.City;
}

// Runs each time step 1 is left, after CheckTitle, so the item number is the filtered title.
// Payment fields edited later are overwritten when the user passes step 1 again.
void AdWizardModel::seedPaymentFields()
{
    Draft.Payee = Draft.Seller.Email;
    Draft.ItemName = Draft.ShortDescription;
    Draft.ItemNumber = Draft.Title;
}

SellerContact AdWizardModel::SellerContactForPage() const
{
    const SellerDetails& s = Draft.Seller;
    SellerContact c;
    c.UserName = Reg::GetTextSetting(TextUtils::PlainText(Literals::SettingUserName));
    c.FullName = s.FirstName + QLatin1Char(' ') + s.LastName;
    c.Company = s.Company;
    c.Address = s.Address;
    c.City = s.City;
    c.Zip = s.Zip;
    c.Phone = s.Phone;
    c.Fax = s.Fax;
    c.Country = s.Country;
    // The code is used only while a state name is given, so a leftover code does not reach the
    // page.
    c.State = TextUtils::IsBlank(QStringView(s.State)) ? QString() : Draft.SellerStateCode;
    c.Email = Draft.OmitEmail ? QString() : s.Email;
    c.SellerType = s.PrivateSeller ? QStringLiteral("Private") : QStringLiteral("Commercial");
    return c;
}

OwnListing AdWizardModel::ListingForPage() const
{
    OwnListing listing;
    listing.Title = Draft.Title;
    listing.Description = Draft.ShortDescription;
    // Text that is empty or no valid price counts as 0; "12.50" gives 12.5.
    listing.Price = AdWizardRules::PriceValue(Draft.PriceText);
    listing.Negotiable = Draft.Negotiable;
    listing.Unit = Draft.Unit;
    return listing;
}

OwnListing AdWizardModel::NewOwnListing() const
{
    // Starts from the page's record, so the stored listing and the page agree on title,
    // description and price.
    OwnListing listing = ListingForPage();
    listing.Category1 = Draft.Category1;
    listing.Category2 = Draft.Category2;
    listing.Category3 = Draft.Category3;
    listing.City = Draft.LocationCity;
    listing.State = Draft.LocationState;
    listing.Country = Draft.LocationCountry;
    listing.SellerType =
        Draft.Seller.PrivateSeller ? QStringLiteral("Private") : QStringLiteral("Commercial");
    listing.Date = QDateTime::currentDateTime();
    // commit may still mark the stored listing inactive when the server cannot be reached.
    listing.Active = true;
    return listing;
}

QString AdWizardModel::PaymentButton() const
{
    if (!Draft.IncludePayment)
        return QString();
    AdWizardRules::PaymentFields fields;
    fields.Payee = Draft.Payee;
    fields.ItemName = Draft.ItemName;
    fields.ItemNumber = Draft.ItemNumber;
    fields.PriceText = Draft.PriceText;
    const QStringList& currencies = AdWizardRules::CurrencyList();
    // An index of -1 leaves the currency empty, and the button then carries no currency field.
    if (Draft.CurrencyIndex >= 0 && Draft.CurrencyIndex < currencies.size())
        fields.CurrencyText = currencies[Draft.CurrencyIndex];
    return AdWizardRules::PaymentButtonHtml(fields);
}

QString AdWizardModel::PreviewMessage() const
{
    const QString crlf2 = QStringLiteral("\r\n\r\n");
    // This path is put together from literals and not taken from AdFolderPath, so a change to
    // where ads are kept has to be made here as well. The page literal follows the title directly
    // because it brings its own separator.
    return QStringLiteral("Bazvin will now attempt to create and open your ad in your default "
                          "web browser.  If the page doesn't open automatically, it can be "
                          "found at: ") +
           crlf2 + ProgramFolder::path() + QLatin1Char('/') +
           TextUtils::PlainText(Literals::OwnAdsFolderSlash) + Draft.Title +
           TextUtils::PlainText(Literals::AdPageName) + QStringLiteral(". ") + crlf2 +
           QStringLiteral("After viewing, click the 'Sell' button on the Bazvin toolbar to "
                          "return to the Ad Wizard.");
}

void AdWizardModel::BuildAd(bool preview)
{
    const QString folder = AdFolderPath();
    if (folder.isEmpty())
        return;
    // MergeTemplate gets no tables among its arguments, so they have to be handed over before it
    // is called.
    Lists.HandToGenerator(folder);
    const QString page = folder + QLatin1Char('/') + pageName();
    if (QFileInfo::exists(page))
        QFile::remove(page);
    // Terms and payment button go in as empty strings when not asked for, even though the draft
    // still holds their text.
    MergeTemplate(page, ListingForPage(), TemplateFile(Draft.TemplateName), SellerContactForPage(),
                  Draft.Description, Draft.IncludeTerms ? Draft.Terms : QString(), PaymentButton());
    if (!preview)
        return;
    CustomMsgBox(Owner, PreviewMessage(), QStringLiteral("OK"), QString(), QString(), QString(), 0,
                 TextUtils::PlainText(Literals::DontShowPreviewNote));
    WriteFramePage(Draft.Title, QString(), 1);
    ShellOpen::openFile(CurrentPageFile());
}

void AdWizardModel::commit()
{
    const QString title = Draft.Title;
    // Stored and saved before the server is contacted, so the ad is kept whatever happens there.
    AppendListing(NewOwnListing());
    SaveListings();
    Reg::SetDefaultTemplate(Draft.TemplateName);
    SaveRememberedControls(
        {Draft.OmitEmail, Draft.IncludeTerms, Draft.IncludePayment, Draft.CurrencyIndex});
    ServerGlobals& server = serverGlobals();
    if (server.WorkingOnline) {
        // An earlier listing of this title is withdrawn before the new one is posted; the other
        // order would remove the new one.
        RequestQueue::QueueRemoveListing(title);
        // Tested again through the reference to the shared state, so a switch to offline during
        // the removal request stops the post.
        if (server.WorkingOnline) {
            ServerNeighbours& neighbours = serverNeighbours();
            if (neighbours.EnsureReachable()) {
                RequestQueue::QueuePostListing(title);
                neighbours.PlayBanner(TextUtils::PlainText(Literals::WebScheme) +
                                      server.BannerServer + server.BannerPath +
                                      TextUtils::PlainText(Literals::NewAdBannerMovie));
            } else {
                SetListingActive(false, title);
                // Saved again, so the inactive mark survives the next reload of the listings.
                SaveListings();
            }
        }
    }
    g_globals.LastAdTitle = title;
    g_globals.LastAdShortDescription = Draft.ShortDescription;
}

void AdWizardModel::discard()
{
    // Called only when this run made the folder. Copied pictures and attachments go with it.
    const QString folder = AdFolderPath();
    if (!folder.isEmpty() && GuardedPath::isStrictlyInside(folder, ownAdsRoot()))
        FileHelpers::DeleteFolderTree(folder);
}
