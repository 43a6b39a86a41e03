/*
 * Carries out the commands of the Sell tab on the own listings. A command takes its titles from a
 * grid row or from the editor, changes the store through them, saves, queues the matching request
 * while online and then refills the grids. Titles are the only link between grid, store, ad folder
 * and server request; row numbers are not kept. The refill also empties the editor, so whatever a
 * command needs from the form has to be read before it.
 */
#include "ads/SellCommands.h"

#include "ads/ListingEditor.h"
#include "ads/OwnListingsStore.h"
#include "ads/SellGrids.h"
#include "ads/TemplateMerge.h"
#include "foundation/CustomMsgBox.h"
#include "foundation/FileHelpers.h"
#include "foundation/Literals.h"
#include "foundation/SettingConversions.h"
#include "foundation/TextUtils.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/TransferServices.h"
#include "mainwindow/WebPages.h"
#include "platform/CodePage.h"
#include "platform/Questions.h"
#include "platform/Wait.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QString kListCaption = QStringLiteral("E&dit Listings");
// Doubles as the mode flag: btnEditListings_Click compares the button's text with it, so the
// caption shown in edit mode must match it exactly, ampersand included.
const QString kEditCaption = QStringLiteral("Hi&de");

// Asked anew before each queue step instead of being held in a local, so a change of the flag
// during a command takes effect at the next step.
bool workingOnline()
{
    return serverGlobals().WorkingOnline;
}

// Judges by the grids, not the store: row 1 is the first row below the headings, and a blank first
// column there in both grids counts as having no ad. The grids must therefore be filled
// beforehand.
bool hasNoOwnAd(const MainForm& form)
{
    return form.listActiveAds->TextMatrix(1, 0).isEmpty() &&
           form.listInactiveAds->TextMatrix(1, 0).isEmpty();
}

// The ad page of a title (user/my_ads/<title>/index.html); empty when the title cannot name
// a folder there.
QString adPagePath(const QString& title)
{
    const std::optional<QString> folder = AdFolder(title);
    return folder ? *folder + TextUtils::PlainText(Literals::AdPageName) : QString();
}

// Takes the values from the editor's boxes, not from the listing, so it must run while the editor
// still shows this ad.
void updateAdPage(MainForm& form, const QString& title)
{
    const QString page = adPagePath(title);
    if (page.isEmpty())
        return;
    // With neither seller type chosen the page says "Private".
    const QString sellerType = form.optAdCommercial->isChecked() ? QStringLiteral("Commercial")
                                                                 : QStringLiteral("Private");
    const QString negotiable =
        form.chkNegotiable->isChecked() ? QStringLiteral("Negotiable") : QString();
    // An empty or unreadable price box gives an empty price on the page.
    const auto number = SettingConversions::ReadNumber(form.txtAdPrice->text());
    const QString price = number ? PagePriceText(*number) : QString();
    UpdateMarkedValues(page, sellerType, price, negotiable, form.txtAdDescription->text(),
                       form.txtAdUnit->text());
}

// Runs a command over the selected rows of a grid from the bottom row up, with the hourglass
// shown; pending messages run once before the grids are refilled.
template <typename PerTitle>
void forSelectedTitles(MainForm& form, FlexGrid& grid, PerTitle perTitle)
{
    // Row 0 holds the headings; a command given with the mouse there does nothing.
    if (grid.MouseRow() == 0)
        return;
    const SellGrids::Selection rows = SellGrids::SelectedRows(grid);
    if (rows.first < 1 || SellGrids::RowTitle(grid, rows.first).isEmpty())
        return;
    // The titles are read out before the first command runs, so the loop does not depend on the
    // grid keeping its rows. A selection of rows 2 to 4 gives the titles of rows 4, 3 and 2.
    QStringList titles;
    for (int row = rows.last; row >= rows.first; --row)
        titles << SellGrids::RowTitle(grid, row);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const QString& title : titles) {
        if (title.isEmpty())
            continue;
        // False ends the run for the remaining titles, but the changes made so far are still saved
        // below.
        if (!perTitle(title))
            break;
    }
    SaveListings();
    QApplication::restoreOverrideCursor();
    Wait::pumpOnce();
    SellCommands::FillSellGrids(form);
}

} // namespace

namespace SellCommands {

void FillSellGrids(MainForm& form)
{
    SellGrids::FillGridRows(*form.listActiveAds, *form.listInactiveAds);
    ListingEditor::ClearListingEditor(form);
}

void btnEditListings_Click(MainForm& form)
{
    // The hint does not end the command: the mode is switched afterwards even when there is no ad.
    if (hasNoOwnAd(form)) {
        CustomMsgBox(form.window(),
                     QStringLiteral("Use the New Ad button to create an advertisement."),
                     QStringLiteral("OK"), QString(), QString(), QString(), 0,
                     TextUtils::PlainText(Literals::DontShowNewAdHint));
    }
    if (form.btnEditListings->text() != kEditCaption)
        form.LayoutSellEdit();
    else
        form.LayoutSellList();
}

void btnApplyChanges_Click(MainForm& form)
{
    // The ad is the one the editor shows: its title box names it, whatever row is selected.
    const OwnListing* listing = ListingEditor::ApplyListingEdit(form);
    SaveListings();
    if (listing) {
        // The pointer leads into the store's list and would dangle if that list grew or shrank, so
        // the title and flag are copied before the page and queue calls.
        const QString title = listing->Title;
        const bool active = listing->Active;
        updateAdPage(form, title);
        // The withdrawal goes first because both requests carry the same title; in the other order
        // it could take down the new post. The online flag is read again in between, so nothing is
        // posted if the program went offline meanwhile.
        if (active && workingOnline()) {
            RequestQueue::QueueRemoveListing(title);
            if (workingOnline())
                RequestQueue::QueuePostListing(title);
        }
    }
    FillSellGrids(form);
}

void MakeAdInactive(MainForm& form)
{
    forSelectedTitles(form, *form.listActiveAds, [](const QString& title) {
        SetListingActive(false, title);
        // A removal that could not be queued puts the flag back, so the ad stays listed as active;
        // the remaining rows are still tried. Offline, only the flag changes.
        if (workingOnline() && !RequestQueue::QueueRemoveListing(title))
            SetListingActive(true, title);
        return true;
    });
}

void MakeAdActive(MainForm& form)
{
    forSelectedTitles(form, *form.listInactiveAds, [](const QString& title) {
        SetListingActive(true, title);
        if (!workingOnline())
            return true;
        // An unset slot counts as reachable. The check runs for each title: if rows 4, 3 and 2 are
        // selected and it fails at row 3, row 4 stays active while 3 and 2 stay inactive.
        const auto& ensure = transferServices().EnsureReachable;
        if (ensure && !ensure()) {
            SetListingActive(false, title);
            return false; // the rows above stay inactive
        }
        // A refused post takes back this ad's flag only, and the run goes on with the next title.
        if (!RequestQueue::QueuePostListing(title))
            SetListingActive(false, title);
        return true;
    });
}

void menuDeleteAd_Click(MainForm& form)
{
    if (SellGrids::SelectedRows(*form.listInactiveAds).single())
        DeleteAdFromDisk(form);
}

void DeleteAdFromDisk(MainForm& form)
{
    const FlexGrid& grid = *form.listInactiveAds;
    // An empty title, or one that AdFolder turns down, leaves no folder, and then the question is
    // not even asked.
    const QString title = SellGrids::RowTitle(grid, grid.Row());
    // Only a title that names a folder strictly inside user/my_ads/ is deleted at all.
    const std::optional<QString> folder = title.isEmpty() ? std::nullopt : AdFolder(title);
    if (folder && Questions::MsgBox(QStringLiteral("Do you wish to permanently remove this ad "
                                                   "from your computer?"),
                                    Questions::Buttons::YesNo, QStringLiteral("Confirm Delete"),
                                    Questions::Icon::Question, form.window()) == Questions::Yes) {
        // Only the records of this very title go: another ad whose title differs in letter
        // case only keeps its record (its folder is a different one).
        DeleteListingsOfFolder(title);
        // If the folder cannot be removed, the next load can take it in again as an inactive ad
        // with empty fields, since LoadOwnListings adopts folders that have no record.
        FileHelpers::DeleteFolderTree(*folder);
        SaveListings();
        ListingEditor::ClearListingEditor(form);
        FillSellGrids(form);
    }
    if (const auto& write = ownAdsServices().WriteFramePage)
        write(WebPages::WebAddress(WebPages::ProductPage()), QString(), FramePageKind::WebAddress);
}

void ViewOwnAd(MainForm&, const FlexGrid& grid)
{
    const QString title = SellGrids::RowTitle(grid, grid.Row());
    OwnAdsServices& ads = ownAdsServices();
    // Both slots are needed, one to write the page and one to name its file, so nothing is written
    // when either is unset.
    if (!ads.WriteFramePage || !ads.CurrentPageFile)
        return;
    ads.WriteFramePage(title, QString(), FramePageKind::OwnAd);
    WebPages::OpenPageFile(ads.CurrentPageFile());
}

QString ShortcutText(const QString& userName, const QString& title)
{
    // The text is turned into code page bytes before it is encoded, so a letter outside ASCII
    // appears as its code page value and not as UTF-8.
    auto encoded = [](const QString& text) {
        return QString::fromLatin1(TextUtils::UrlEncode(CodePage::fromUnicode(text), false));
    };
    // User "ann" and title "red bike" give "bazvin:Search?user=ann&title=red%20bike".
    return QStringLiteral("bazvin:Search?user=") + encoded(userName) + QStringLiteral("&title=") +
           encoded(title);
}

void CopyShortcut(MainForm& form)
{
    const FlexGrid& grid = *form.listActiveAds;
    const QString title = SellGrids::RowTitle(grid, grid.Row());
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(ShortcutText(serverGlobals().OwnUserName, title));
}

} // namespace SellCommands
