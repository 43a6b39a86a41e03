/*
 * Turns minute ticks into queued server work and starts the downloads of what automated searches
 * find. MinuteTick advances counters in the shared SearchState and ServerGlobals. When the
 * automation interval is reached it rebuilds AutomationList from the grid and queues a search and
 * a download for each entry. Hits wait in two parallel lists, filled by AddAutoResult and emptied
 * by AutomatedDownload. btnAutomation_Click loads the interval and the download limit, and must
 * have accepted them before the tick may act on them.
 */
#include "search/Automation.h"

#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHooks.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/ResultRows.h"
#include "platform/Questions.h"
#include "platform/Wait.h"
#include "search/AdFolders.h"
#include "search/SavedSearches.h"
#include "search/SavedSearchFile.h"
#include "search/SearchGlobals.h"
#include "server/Deadline.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"

#include <QFileInfo>
#include <QPushButton>

namespace Automation {

namespace {

constexpr int kListenerCheckMinutes = 5;

bool isBlankOrAll(const QString& text)
{
    // Blanks around the word and its case do not matter: " all " counts as no criterion,
    // "Allentown" does not.
    return TextUtils::IsBlank(text) ||
           text.trimmed().compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0;
}

} // namespace

bool HasNoCriteria(const SearchCriteria& c)
{
    // The title, the date and the automation flag are not criteria, so a search holding nothing
    // else still counts as empty.
    for (const QString* text :
         {&c.Keywords, &c.UserName, &c.Category1, &c.Category2, &c.Category3, &c.MinPrice,
          &c.MaxPrice, &c.City, &c.State, &c.Country, &c.SellerType}) {
        if (!isBlankOrAll(*text))
            return false;
    }
    return true;
}

void BuildAutoSearchList(const FlexGrid& grid)
{
    SearchState& s = searchState();
    s.AutomationList.clear();
    const int rows = grid.Rows();
    // Row 0 is the header. Row data 0 means not marked for automation.
    for (int row = 1; row < rows; ++row) {
        if (grid.RowData(row) == 0 || !SavedSearches::IsSavedSearch(grid, row))
            continue;
        QStringList cells;
        for (int col = 0; col < grid.Cols(); ++col)
            cells.append(grid.TextMatrix(row, col));
        // The flag is passed as 0 and the date is replaced below: a run's search is a fresh
        // request made now, not the saved record.
        SearchCriteria c = SavedSearchFile::CriteriaOfCells(cells, 0);
        // Saved searches keep the city as typed, so it is put in capitals here, as
        // CriteriaFromControls does for a search started by hand.
        c.City = c.City.toUpper();
        c.SearchDate = QDateTime::currentDateTime();
        c.Automated = 0;
        c.Title.clear();
        if (HasNoCriteria(c))
            continue;
        s.AutomationList.append(c);
    }
}

void MinuteTick(MainForm& f)
{
    SearchState& s = searchState();
    ServerGlobals& g = serverGlobals();
    // Offline minutes count toward neither limit; both counters stand still until the program is
    // online again.
    if (g.WorkingOnline) {
        ++g.IdleMinutes;
        ++s.ListenerMinutes;
    }
    if (s.ListenerMinutes >= kListenerCheckMinutes) {
        // Reset even when an upload keeps the listener from being restarted, so the next try comes
        // five counted minutes later, not at the next tick.
        s.ListenerMinutes = 0;
        TransferServices& transfers = transferServices();
        if (transfers.CountActiveUploads() == 0)
            transfers.RestartListener();
    }
    const auto& activeAds = ownAdsServices().ActiveAdCount;
    // ActiveAdCount is a hook that may be unset, so it is tested before it is called.
    if (g.IdleMinutes >= g.IdleInterval && activeAds && activeAds() > 0) {
        g.IdleMinutes = 0;
        g.UnattendedLogin = true;
        RequestQueue::QueueLogin();
    }
    if (!s.AutomationActive)
        return;
    ++s.AutomationMinutes;
    // The counter starts at 0 and the interval is at least 1 when automation is switched on, so
    // equality is met: with an interval of 30, ticks 1 to 29 return here and the 30th goes on.
    if (s.AutomationMinutes != s.AutomationInterval)
        return;
    // Offline, nothing could run: the searches are not stacked up for later.
    if (g.WorkingOnline) {
        BuildAutoSearchList(*f.listsrchhist);
        // Queued in pairs: two searches give search, download, search, download, so each download
        // request directly follows the search whose hits it is for.
        for (const SearchCriteria& search : s.AutomationList) {
            RequestQueue::QueueAutoSearch(search);
            RequestQueue::QueueAutoDownload();
        }
    }
    // Also reached offline, so a missed run waits a whole interval before the next chance.
    s.AutomationMinutes = 0;
}

void btnAutomation_Click(MainForm& f)
{
    SearchState& s = searchState();
    if (s.AutomationOn) {
        f.ShowAutomationSwitch(false);
        s.AutomationActive = false;
        s.AutomationMinutes = 0;
        SavedSearches::DrawFlagPictures(*f.listsrchhist, f.imgAutoOff);
        s.AutomationOn = false;
        return;
    }
    const Reg::AutomationSettings settings = Reg::LoadAutomationSettings();
    s.AutomationInterval = settings.interval;
    s.AutoDownloadsPerSearch = settings.downloadsPerSearch;
    // An interval of 0 or less would never equal the counter in MinuteTick, and a limit of 0 would
    // let AutomatedDownload start nothing. Automation stays off until the button is pressed again
    // with usable settings.
    if (s.AutomationInterval <= 0 || s.AutoDownloadsPerSearch <= 0) {
        Questions::MsgBox(QStringLiteral("You must specify parameters for automation."),
                          Questions::Buttons::Ok, QString(), Questions::Icon::None, &f);
        if (const auto& settingsDialog = mainFormHooks().OpenSettings)
            settingsDialog();
        return;
    }
    f.ShowAutomationSwitch(true);
    s.AutomationActive = true;
    s.AutomationMinutes = 0;
    SavedSearches::DrawFlagPictures(*f.listsrchhist, f.imgAutoOn);
    s.AutomationOn = true;
}

ResultRow AutoResultRow(const OwnListing& hit)
{
    ResultRow row = ResultRows::RowOfHit(hit);
    row.Title = hit.Title;
    row.Negotiable = hit.Negotiable ? QStringLiteral("True") : QStringLiteral("False");
    return row;
}

void AddAutoResult(const OwnListing& hit, const ResultContact& contact)
{
    SearchState& s = searchState();
    // Both lists grow together, so index i means the same hit in each; AutomatedDownload relies on
    // that.
    s.AutoResultRows.append(AutoResultRow(hit));
    s.AutoResultContacts.append(contact);
}

void ClearAutoResults()
{
    SearchState& s = searchState();
    s.AutoResultRows.clear();
    s.AutoResultContacts.clear();
}

void AutomatedDownload()
{
    SearchState& s = searchState();
    const int limit = s.AutoDownloadsPerSearch;
    // The hits are taken once: a search that lands while a wait pumps events keeps its own.
    const QList<ResultRow> rows = s.AutoResultRows;
    const QList<ResultContact> contacts = s.AutoResultContacts;
    // Cleared before the first pause, because hits added while events are pumped belong to a later
    // download and must survive this one.
    ClearAutoResults();
    int started = 0;
    // Only started downloads count toward the limit. With a limit of 3 and five hits whose first
    // two are already on disk, the last three are started.
    for (qsizetype i = 0; i < contacts.size() && started < limit; ++i) {
        const ResultContact& contact = contacts.at(i);
        // A hit whose names cannot be a folder cannot be fetched: skipped without a wait.
        const auto folder = AdFolders::DownloadFolder(contact.UserName, contact.Title);
        if (!folder)
            continue;
        if (QFileInfo(*folder).isDir())
            continue; // fetched this run already, under exactly this title
        transferServices().DownloadListing(contact, false, rows.value(i), -1);
        ++started;
        // The condition is never true, so the wait lasts the full pause while events are still
        // handled.
        Wait::pumpUntil([] { return false; }, QDeadlineTimer(s.DownloadPauseMs));
        // The program may have gone offline during the pause. The hits not yet reached are then
        // dropped, as the shared lists were already emptied.
        if (!serverGlobals().WorkingOnline)
            break;
    }
}

} // namespace Automation
