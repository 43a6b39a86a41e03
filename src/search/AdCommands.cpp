/*
 * Carries out the commands of the downloaded and saved ad lists, where a grid row and a folder on
 * disk stand for the same ad. The row's user and title lead through AdFolders to a guarded path,
 * and names that give no path leave the disk alone. Saving moves the folder before the row is
 * handed over, and the delete commands ask before they remove both. The saved list lives in a data
 * file, and loading it drops records whose folder is gone. Viewing pages go through the hooks in
 * ownAdsServices, which may be unset.
 */
#include "search/AdCommands.h"

#include "foundation/DataFileReports.h"
#include "foundation/DataLineCodec.h"
#include "foundation/FileHelpers.h"
#include "foundation/ShowStatus.h"
#include "foundation/TextUtils.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridConventions.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/ResultRows.h"
#include "mainwindow/WebPages.h"
#include "platform/ProgramFolder.h"
#include "platform/Questions.h"
#include "search/AdFolders.h"
#include "search/SavedAdsFile.h"
#include "server/RequestQueue.h"

#include <cstring>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace AdCommands {

namespace {

constexpr int kTitle = 0;
constexpr int kUser = 2;
constexpr int kFirstCategoryColumn = 4;

QString downloadRoot()
{
    return GuardedPath::rootPath(GuardedPath::Root::Download);
}

QString savedRoot()
{
    return GuardedPath::rootPath(GuardedPath::Root::Saved);
}

// isDir() follows links, so a link to a folder needs the second test to be turned down.
bool isFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// Does nothing unless both hooks are set. The page is written before its file is asked for, so the
// browser gets the new content.
void viewPage(const QString& title, const QString& seller, FramePageKind kind)
{
    OwnAdsServices& ads = ownAdsServices();
    if (!ads.WriteFramePage || !ads.CurrentPageFile)
        return;
    ads.WriteFramePage(title, seller, kind);
    WebPages::OpenPageFile(ads.CurrentPageFile());
}

bool askDelete(QWidget* owner)
{
    return Questions::MsgBox(QStringLiteral("Do you wish to remove this ad from your computer?"),
                             Questions::Buttons::YesNo, QStringLiteral("Confirm Delete"),
                             Questions::Icon::Question, owner) == Questions::Yes;
}

// The saved ad's folder as it is named on disk (the names compared ignoring case).
std::optional<QString> existingSavedFolder(const QString& seller, const QString& title)
{
    // Names that build no guarded path stop here, because FindIgnoringCase joins the name to the
    // parent as it is: ".." would match an existing folder.
    if (!AdFolders::SavedFolder(seller, title))
        return std::nullopt;
    const auto sellerName = AdFolders::FindIgnoringCase(savedRoot(), seller);
    if (!sellerName)
        return std::nullopt;
    const auto sellerFolder = AdFolders::SavedSellerFolder(*sellerName);
    if (!sellerFolder)
        return std::nullopt;
    // The title is looked up inside the seller's folder as found on disk. For a record "Bob" /
    // "Old Bike" with saved/bob/old bike on disk, the first lookup gives "bob" and this one "old
    // bike".
    const auto titleName = AdFolders::FindIgnoringCase(*sellerFolder, title);
    if (!titleName)
        return std::nullopt;
    // Built again from the names on disk, so the result passes the guarded builder too; a link in
    // the folder's place gives nullopt.
    const auto folder = AdFolders::SavedFolder(*sellerName, *titleName);
    if (!folder || !isFolder(*folder))
        return std::nullopt;
    return folder;
}

} // namespace

void WriteStartPage()
{
    // The WebAddress kind takes the address in the title's place and needs no seller. An unset
    // hook leaves the current page as it was.
    if (const auto& write = ownAdsServices().WriteFramePage)
        write(WebPages::WebAddress(WebPages::ProductPage()), QString(), FramePageKind::WebAddress);
}

// --- Current Ads ---

void SaveSelectedDownloads(MainForm& f)
{
    FlexGrid& grid = *f.listDownloaded;
    const int top = std::min(grid.Row(), grid.RowSel());
    const int bottom = std::max(grid.Row(), grid.RowSel());
    if (top < 1)
        return;
    // The index stays at `top` because a row that was moved leaves the list and the next one
    // slides into its place: with rows 3 to 5 selected, row 3 is saved three times.
    for (int i = top; i <= bottom; ++i)
        SaveDownloadedAd(f, top);
}

void SaveDownloadedAd(MainForm& f, int row)
{
    FlexGrid& grid = *f.listDownloaded;
    if (row < 1 || row >= grid.Rows())
        return;
    const QString user = grid.TextMatrix(row, kUser);
    const QString title = grid.TextMatrix(row, kTitle);
    if (user.isEmpty())
        return;
    const auto source = AdFolders::DownloadFolder(user, title);
    const auto target = AdFolders::SavedFolder(user, title);
    const auto sellerFolder = AdFolders::SavedSellerFolder(user);
    // A seller's folder that is a link out of the saved folder takes nothing.
    const QString outside = GuardedPath::outsideReason(GuardedPath::Root::Saved, {user, title});
    if (!outside.isEmpty()) {
        ShowStatus(QStringLiteral("The ad could not be saved: ") + outside + QLatin1Char('.'));
        return;
    }
    // Only a download that is there replaces the saved copy: the second of two rows of one
    // ad finds its folder gone (moved by the first) and leaves the saved copy alone.
    if (source && target && sellerFolder && isFolder(*source)) {
        // The old copy goes first so that the move finds its place free. The two parent folders
        // are then made from the outside in, as the first saved ad, or a seller's first, has none
        // yet.
        FileHelpers::DeleteFolderTree(*target);
        FileHelpers::MakeFolder(savedRoot());
        FileHelpers::MakeFolder(*sellerFolder);
        // A result other than zero is an errno value, put into words by strerror. Returning here
        // keeps the row from being handed to the saved list without its folder.
        if (const int error = FileHelpers::MoveFolder(*source, *target)) {
            ShowStatus(QStringLiteral("The ad could not be saved: ") +
                       QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.'));
            return;
        }
    }
    // Also reached when there was no folder to move, so the second of two rows of one ad is still
    // handed over.
    ResultRows::SaveAdRow(grid, *f.listSavedAds, row);
}

void ViewDownloadedAd(MainForm& f)
{
    const FlexGrid& grid = *f.listDownloaded;
    const QString title = grid.TextMatrix(grid.Row(), kTitle);
    const QString user = grid.TextMatrix(grid.Row(), kUser);
    if (AdFolders::DownloadFolder(user, title))
        viewPage(title, user, FramePageKind::Downloaded);
}

void DeleteDownloadedAd(MainForm& f)
{
    FlexGrid& grid = *f.listDownloaded;
    const int row = grid.Row();
    const QString title = grid.TextMatrix(row, kTitle);
    const QString user = grid.TextMatrix(row, kUser);
    // The question comes last in the test, so a blank row or the header row 0 is passed over
    // without asking.
    if (!title.isEmpty() && row >= 1 && askDelete(&f)) {
        if (const auto folder = AdFolders::DownloadFolder(user, title))
            FileHelpers::DeleteFolderTree(*folder);
        // The row goes even when its names give no folder, so such an entry can still be cleared
        // from the list.
        ResultRows::RemoveResultRow(grid, row);
    }
    // Runs after a "No" as well: the start page becomes the current page either way.
    WriteStartPage();
}

void DeleteAllDownloaded(MainForm& f)
{
    if (Questions::MsgBox(QStringLiteral("Are you sure?"), Questions::Buttons::YesNo,
                          QStringLiteral("Confirm Deletion for all"), Questions::Icon::Question,
                          &f) == Questions::Yes) {
        ClearDownloadFolder();
        GridConventions::ClearGrid(*f.listDownloaded);
    }
    WriteStartPage();
}

// --- Saved ads ---

QString SavedAdsFilePath()
{
    return ProgramFolder::file(QStringLiteral("sa.dat"));
}

bool LoadSavedAds(FlexGrid& grid)
{
    GridConventions::ClearGrid(grid);
    const SavedAdsFile::Contents contents = SavedAdsFile::Read(SavedAdsFilePath());
    if (!contents.exists)
        return true;
    FlexGridRows rows(grid);
    for (const ResultRow& row : contents.records) {
        if (!existingSavedFolder(row.User, row.Title))
            continue; // deleted by hand: the ad is gone
        rows.append(ResultRows::Cells(row));
    }
    // Counted before the rows are moved into the grid. They end up last, so with 5 grid rows after
    // adding 3, rows 2 to 4 get their categories marked.
    const int added = rows.size();
    grid.AddRows(std::move(rows));
    if (const auto& mark = ownAdsServices().MarkCustomCategories) {
        for (int row = grid.Rows() - added; row < grid.Rows(); ++row)
            mark(&grid, row, false, kFirstCategoryColumn);
    }
    // A blank row 1 is what an empty grid shows. It is dropped only when ads follow it, so one row
    // below the header stays.
    if (grid.Rows() > 2 && TextUtils::IsBlank(grid.TextMatrix(1, kTitle)))
        grid.RemoveItem(1);
    grid.setRow(grid.Rows() - 1);
    if (!contents.problems.isEmpty())
        DataFileReports::ReportDamage(RecordFileReport(
            contents.problems, QStringLiteral("loading saved ads"), contents.keptCopy));
    return true;
}

bool SaveSavedAds(const FlexGrid& grid)
{
    ShowStatus(QStringLiteral("Saving download details."));
    QList<QByteArray> lines;
    // A blank title in row 1 means an empty list, which is saved as no lines at all.
    if (!TextUtils::IsBlank(grid.TextMatrix(1, kTitle))) {
        for (int row = 1; row < grid.Rows(); ++row)
            lines.append(SavedAdsFile::EncodeLine(ResultRows::RowOfGrid(grid, row)));
    }
    // The function passed along saves the grid again as it stands when called. QPointer turns null
    // once the grid is destroyed, and the call then gives false.
    return DataFileReports::SaveLines(
        SavedAdsFilePath(), lines,
        [kept = QPointer<const FlexGrid>(&grid)] { return kept && SaveSavedAds(*kept); });
}

void ClearDownloadFolder()
{
    const QString root = downloadRoot();
    // A real folder is removed whole, root included; only a link that leads to a folder gets past
    // the next test.
    if (isFolder(root)) {
        FileHelpers::DeleteFolderTree(root);
        return;
    }
    // A download folder the user linked elsewhere is emptied there; the link stays.
    if (!QFileInfo(root).isSymLink() || !QFileInfo(root).isDir())
        return;
    // The Hidden and System filters bring in dot files and broken links, which entryList would
    // otherwise leave out and the folder would keep.
    for (const QString& name : QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                    QDir::NoDotAndDotDot))
        FileHelpers::ShellFileOp(FileHelpers::FO_DELETE, root + QLatin1Char('/') + name);
}

void ViewSavedAd(MainForm& f)
{
    const FlexGrid& grid = *f.listSavedAds;
    const QString title = grid.TextMatrix(grid.Row(), kTitle);
    const QString seller = grid.TextMatrix(grid.Row(), kUser);
    if (!AdFolders::SavedFolder(seller, title))
        return;
    // The page shows the folder under the name it has on disk.
    QString shownTitle = title;
    QString shownSeller = seller;
    // Title and seller are the last two parts of the path. When no folder is found, the names from
    // the row are shown.
    if (const auto folder = existingSavedFolder(seller, title)) {
        const QFileInfo info(*folder);
        shownTitle = info.fileName();
        shownSeller = QFileInfo(info.path()).fileName();
    }
    viewPage(shownTitle, shownSeller, FramePageKind::SavedAd);
}

void DeleteSavedAd(MainForm& f)
{
    FlexGrid& grid = *f.listSavedAds;
    const int row = grid.Row();
    const QString title = grid.TextMatrix(row, kTitle);
    const QString seller = grid.TextMatrix(row, kUser);
    if (!title.isEmpty() && row >= 1 && askDelete(&f)) {
        if (const auto folder = existingSavedFolder(seller, title)) {
            FileHelpers::DeleteFolderTree(*folder);
            const QString sellerFolder = QFileInfo(*folder).path();
            // The seller's folder goes with its last ad. Hidden and system entries count as
            // content, so a single dot file keeps it.
            if (QDir(sellerFolder)
                    .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
                FileHelpers::DeleteFolderTree(sellerFolder);
        }
        ResultRows::RemoveResultRow(grid, row);
    }
    WriteStartPage();
}

void SearchSavedAdAgain(MainForm& f)
{
    const FlexGrid& grid = *f.listSavedAds;
    if (grid.RowSel() < 1)
        return;
    // Only title and user name are filled in; the other criteria keep their defaults.
    SearchCriteria criteria;
    criteria.Title = grid.TextMatrix(grid.Row(), kTitle);
    criteria.UserName = grid.TextMatrix(grid.Row(), kUser);
    // The old results and their contacts are cleared before the search is queued, so they do not
    // mix with the new ones.
    GridConventions::ClearGrid(*f.listResults);
    ResultRows::ClearResultContacts();
    f.ShowTab(0);
    RequestQueue::QueueSearch(criteria);
}

} // namespace AdCommands
