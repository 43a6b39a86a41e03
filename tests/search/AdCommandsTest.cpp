/*
 * Drives the commands for downloaded and saved ads through a form's buttons and menus, and checks
 * what they leave behind in the ad folders on disk, in the rows of the two grids and in the saved
 * ads file. A test makes the folder and the row that together stand for an ad, sets the grid's
 * current row, since that is the row a command works on, and then triggers the command. Questions
 * are answered by a ScriptedAnswers object that has to be alive while the command runs; the pages
 * a command shows collect in a list. An emptied grid keeps row 0 and one blank row, so a count of
 * 2 can mean one ad or none, and column 0 tells which.
 */
#include "search/AdCommands.h"

#include "foundation/DataLineCodec.h"
#include "search/SavedAdsFile.h"
#include "SearchTestSupport.h"
#include "support/RowInserts.h"
#include "support/TestFiles.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Follows links: a link whose target is gone counts as absent, and a path that leads through a
// linked folder is looked up in the link's target.
bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

} // namespace

class AdCommandsTest : public SearchTabTest
{
protected:
    // Puts the ad where the commands look for it. For Bike by anna that is the folder
    // download/anna/Bike, seller before title, and a row with Bike in column 0 and anna in column
    // 2. A command that finds only one of the two behaves differently, so both are made together.
    void download(const QString& title, const QString& user)
    {
        makeAdFolder(QStringLiteral("download/") + user + QLatin1Char('/') + title);
        ResultRows::AppendResultRow(*form->listDownloaded, adRow(title, user));
    }
};

// Two rows share one folder here. Saving the first moves the folder away, so nothing is left to
// move for the second; a save that cleared the saved copy before looking for its source would lose
// the ad.
TEST_F(AdCommandsTest, SavingTwoRowsOfOneAdKeepsTheSavedCopyOfTheFirst)
{
    download(QStringLiteral("Bike"), QStringLiteral("anna"));
    // A second row only, without a second folder.
    ResultRows::AppendResultRow(*form->listDownloaded,
                                adRow(QStringLiteral("Bike"), QStringLiteral("anna")));
    // Row 0 and the two ads: the first row added took the place of the blank one.
    ASSERT_EQ(form->listDownloaded->Rows(), 3);
    // The selection runs from the current row to RowSel, here rows 1 to 2, so one click has to
    // work through both.
    form->listDownloaded->setRow(1);
    form->listDownloaded->setRowSel(2);
    form->btnSaveAd->click();

    EXPECT_TRUE(exists(programPath("saved/anna/Bike/index.html")));
    EXPECT_FALSE(exists(programPath("download/anna/Bike")));
    // One saved row for the ad, and the Current Ads grid back to its blank row.
    EXPECT_EQ(form->listSavedAds->Rows(), 2);
    EXPECT_EQ(form->listSavedAds->TextMatrix(1, 0), QStringLiteral("Bike"));
    EXPECT_EQ(form->listDownloaded->Rows(), 2);
    EXPECT_TRUE(form->listDownloaded->TextMatrix(1, 0).trimmed().isEmpty());
}

// Title and seller together identify an ad. Matching by title alone would make bob's Bike replace
// anna's, in the folder tree or in the grid.
TEST_F(AdCommandsTest, SavingAnAdKeepsAnotherSellersSavedAdOfTheSameTitle)
{
    makeAdFolder(QStringLiteral("saved/anna/Bike"));
    ResultRows::AppendResultRow(*form->listSavedAds,
                                adRow(QStringLiteral("Bike"), QStringLiteral("anna")));
    download(QStringLiteral("Bike"), QStringLiteral("bob"));
    form->listDownloaded->setRow(1);
    tab->menuSaveDownloadedAd->trigger();
    EXPECT_TRUE(exists(programPath("saved/anna/Bike/index.html")));
    EXPECT_TRUE(exists(programPath("saved/bob/Bike/index.html")));
    ASSERT_EQ(form->listSavedAds->Rows(), 3);
    // The earlier row keeps its place and the new one goes to the end.
    EXPECT_EQ(form->listSavedAds->TextMatrix(1, 2), QStringLiteral("anna"));
    EXPECT_EQ(form->listSavedAds->TextMatrix(2, 2), QStringLiteral("bob"));
}

TEST_F(AdCommandsTest, SavingAgainReplacesTheSavedFolderAndRow)
{
    makeAdFolder(QStringLiteral("saved/anna/Bike"));
    // This file exists only in the earlier saved copy. Were the new folder merged into the old one
    // instead of replacing it, the file would still be there afterwards.
    QFile old(programPath("saved/anna/Bike/old.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ResultRows::AppendResultRow(*form->listSavedAds,
                                adRow(QStringLiteral("Bike"), QStringLiteral("anna")));
    download(QStringLiteral("Bike"), QStringLiteral("anna"));
    // A second download shows that only the row of the ad being saved leaves the list: Lamp moves
    // up to row 1.
    download(QStringLiteral("Lamp"), QStringLiteral("bob"));
    form->listDownloaded->setRow(1);
    tab->menuSaveDownloadedAd->trigger();
    EXPECT_FALSE(exists(programPath("saved/anna/Bike/old.txt")));
    EXPECT_TRUE(exists(programPath("saved/anna/Bike/index.html")));
    // Still one saved ad: the old row went as the new one came, so grid and disk agree.
    EXPECT_EQ(form->listSavedAds->Rows(), 2);
    EXPECT_EQ(form->listDownloaded->Rows(), 2);
    EXPECT_EQ(form->listDownloaded->TextMatrix(1, 0), QStringLiteral("Lamp"));
}

// The start page comes once per command whatever the answer, so the list of pages grows from 1
// after the refusal to 3 after the two deletions.
TEST_F(AdCommandsTest, DeleteAsksRemovesFolderAndRowAndAlwaysWritesTheStartPage)
{
    download(QStringLiteral("Bike"), QStringLiteral("anna"));
    download(QStringLiteral("Lamp"), QStringLiteral("anna"));
    form->listDownloaded->setRow(1);
    {
        // Each script has a block of its own and is gone before the next one is set up.
        Questions::ScriptedAnswers answers({Questions::No});
        tab->menuDeleteDownloadedAd->trigger();
        ASSERT_EQ(answers.asked().size(), 1);
        EXPECT_EQ(answers.asked()[0].text,
                  QStringLiteral("Do you wish to remove this ad from your computer?"));
        EXPECT_EQ(answers.asked()[0].title, QStringLiteral("Confirm Delete"));
    }
    EXPECT_TRUE(exists(programPath("download/anna/Bike")));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].kind, FramePageKind::WebAddress);
    {
        Questions::ScriptedAnswers answers({Questions::Yes});
        tab->menuDeleteDownloadedAd->trigger();
    }
    EXPECT_FALSE(exists(programPath("download/anna/Bike")));
    // The seller's other ad stays, and with it the seller's folder.
    EXPECT_TRUE(exists(programPath("download/anna/Lamp")));
    EXPECT_EQ(form->listDownloaded->Rows(), 2);
    EXPECT_EQ(form->listDownloaded->TextMatrix(1, 0), QStringLiteral("Lamp"));
    {
        Questions::ScriptedAnswers answers({Questions::Yes});
        tab->menuDeleteAllDownloaded->trigger();
        EXPECT_EQ(answers.asked()[0].title, QStringLiteral("Confirm Deletion for all"));
    }
    // Deleting all takes the download folder itself, not just the ads in it.
    EXPECT_FALSE(exists(programPath("download")));
    EXPECT_TRUE(form->listDownloaded->TextMatrix(1, 0).trimmed().isEmpty());
    EXPECT_EQ(pages.size(), 3);
}

// Titles and sellers become parts of a path, so dots and slashes in them could climb out of it.
// The title ".." by victim would give download/victim/.., which is the download folder itself, and
// deleting that would take every ad along.
TEST_F(AdCommandsTest, RowsNamingNoFolderTouchNothingOutsideTheirRoots)
{
    makeAdFolder(QStringLiteral("download/victim"));
    makeAdFolder(QStringLiteral("keep"));
    const std::pair<const char*, const char*> rows[] = {
        {"..", "victim"}, {"victim", ".."}, {"../keep", "x"}, {"x", "../../keep"}};
    for (const auto& [title, user] : rows)
        ResultRows::AppendResultRow(*form->listDownloaded,
                                    adRow(QString::fromLatin1(title), QString::fromLatin1(user)));
    // Yes stands in for answers the list does not hold, so it is not a refusal by the user that
    // keeps the folders.
    Questions::ScriptedAnswers answers({}, Questions::Yes);
    for (int i = 0; i < 4; ++i) {
        // Row 1 each time: the later rows get their turn only as those before them leave the grid.
        form->listDownloaded->setRow(1);
        tab->menuDeleteDownloadedAd->trigger();
    }
    EXPECT_TRUE(exists(programPath("download/victim/index.html")));
    EXPECT_TRUE(exists(programPath("keep/index.html")));
    // The start page is shown even though nothing was deleted: four commands, four pages.
    EXPECT_TRUE(pages.size() == 4);
    // Viewing such a row writes no page for it.
    ResultRows::AppendResultRow(*form->listDownloaded,
                                adRow(QStringLiteral(".."), QStringLiteral("anna")));
    form->listDownloaded->setRow(1);
    // Forgets the four start pages, so that the check below sees the view command alone.
    pages.clear();
    tab->menuViewDownloadedAd->trigger();
    EXPECT_TRUE(pages.isEmpty());
}

// Takes one file through load, second load, save and two deletions; each stage starts from the
// grid and folders the one before left.
TEST_F(AdCommandsTest, SavedAdsRoundTripDroppingAdsWhoseFolderIsGone)
{
    makeAdFolder(QStringLiteral("saved/anna/Bike"));
    makeAdFolder(QStringLiteral("saved/Bob/LAMP")); // other capitals than the row
    QList<QByteArray> lines;
    ResultRow bike = adRow(QStringLiteral("Bike"), QStringLiteral("anna"));
    // Quotes and a comma within a text are what the encoding of a line has to carry through
    // unchanged.
    bike.Description = QStringLiteral("say \"hi\", ok");
    // Of these four lines two may load. Gone has no folder, and ".." names no ad folder of its
    // own; Lamp by bob counts as present although its folder is written Bob/LAMP.
    lines << SavedAdsFile::EncodeLine(bike)
          << SavedAdsFile::EncodeLine(adRow(QStringLiteral("Gone"), QStringLiteral("anna")))
          << SavedAdsFile::EncodeLine(adRow(QStringLiteral("Lamp"), QStringLiteral("bob")))
          << SavedAdsFile::EncodeLine(adRow(QStringLiteral(".."), QStringLiteral("anna")));
    ASSERT_TRUE(DataLineCodec::writeFile(programPath("sa.dat"), lines));

    ASSERT_TRUE(AdCommands::LoadSavedAds(*form->listSavedAds));
    FlexGrid& grid = *form->listSavedAds;
    // Row 0, Bike and Lamp.
    ASSERT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(1, 1), bike.Description);
    EXPECT_EQ(grid.TextMatrix(2, 0), QStringLiteral("Lamp"));
    // Loading again duplicates nothing.
    AdCommands::LoadSavedAds(grid);
    EXPECT_EQ(grid.Rows(), 3);

    ASSERT_TRUE(AdCommands::SaveSavedAds(grid));
    const SavedAdsFile::Contents written = SavedAdsFile::Read(programPath("sa.dat"));
    // The file is written from the grid, so the two ads dropped on loading leave the file too:
    // four lines have become two.
    ASSERT_EQ(written.records.size(), 2);
    EXPECT_EQ(written.records[0].Description, bike.Description);

    // Deleting the seller's last ad removes the seller's folder, found under its own capitals.
    grid.setRow(2);
    {
        Questions::ScriptedAnswers answers({Questions::Yes});
        tab->menuDeleteSavedAd->trigger();
    }
    EXPECT_FALSE(exists(programPath("saved/Bob")));
    EXPECT_TRUE(exists(programPath("saved/anna/Bike")));
    grid.setRow(1);
    {
        Questions::ScriptedAnswers answers({Questions::Yes});
        tab->menuDeleteSavedAd->trigger();
    }
    EXPECT_FALSE(exists(programPath("saved/anna")));
    EXPECT_TRUE(grid.TextMatrix(1, 0).trimmed().isEmpty());
    // The blank row of the emptied grid is not an ad and writes no line, so the save succeeds with
    // a file of no bytes.
    ASSERT_TRUE(AdCommands::SaveSavedAds(grid));
    QFile file(programPath("sa.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().isEmpty());
}

// Sorting has to work on numbers and days although the cells show texts such as "120.00 each".
TEST_F(AdCommandsTest, SavedAdsLoadAtOnceAndSortByTheirPricesAndDays)
{
    QList<QByteArray> lines;
    const char* rows[][3] = {{"Bike", "120.00 each", "2026-03-04 10:00:00"},
                             {"Lamp", "9.50 each", "2026-03-04"},
                             {"Oven", "", "2025-12-31"}};
    for (const auto& [title, price, date] : rows) {
        makeAdFolder(QStringLiteral("saved/anna/") + QString::fromLatin1(title));
        ResultRow row = adRow(QString::fromLatin1(title), QStringLiteral("anna"));
        row.Price = QString::fromLatin1(price);
        row.Date = QString::fromLatin1(date);
        lines << SavedAdsFile::EncodeLine(row);
    }
    ASSERT_TRUE(DataLineCodec::writeFile(programPath("sa.dat"), lines));
    FlexGrid& grid = *form->listSavedAds;
    // Has to watch the model before the load starts, or the inserts go uncounted.
    RowInserts inserts(grid.model());
    AdCommands::LoadSavedAds(grid);
    ASSERT_EQ(grid.Rows(), 4);
    // The blank row of the emptied grid, then the three ads in one insert.
    EXPECT_EQ(inserts.counts(), (QList<int>{1, 3}));
    // The values are read from the file's texts: a price that reads as none comes first.
    grid.setCol(3);
    // Rising prices: none, 9.50, 120.00. Compared as text, "120.00 each" would come before "9.50
    // each" and Bike would stand above Lamp.
    grid.Sort(FlexGrid::SortCustom, false);
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("Oven"));
    EXPECT_EQ(grid.TextMatrix(2, 0), QStringLiteral("Lamp"));
    grid.setCol(12);
    // Latest day first. Were the time counted, Bike at 10:00 would lead; Lamp stays ahead because
    // the price sort left it there, so this check depends on the sort before it.
    grid.Sort(FlexGrid::SortCustom, true);
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("Lamp")); // same day: order kept
    EXPECT_EQ(grid.TextMatrix(2, 0), QStringLiteral("Bike"));
    EXPECT_EQ(grid.TextMatrix(3, 0), QStringLiteral("Oven"));
}

TEST_F(AdCommandsTest, ABadSavedAdsLineIsReportedAndTheRestLoads)
{
    makeAdFolder(QStringLiteral("saved/anna/Bike"));
    QFile file(programPath("sa.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first line opens a quote and never closes it. The damage has to end at the line break,
    // or the sound line after it would be swallowed as part of the quoted text.
    file.write("\"cut\r\n" +
               SavedAdsFile::EncodeLine(adRow(QStringLiteral("Bike"), QStringLiteral("anna"))));
    file.close();
    AdCommands::LoadSavedAds(*form->listSavedAds);
    EXPECT_EQ(form->listSavedAds->TextMatrix(1, 0), QStringLiteral("Bike"));
    EXPECT_TRUE(StatusPanelText(1).contains(QStringLiteral("loading saved ads")));
    EXPECT_TRUE(exists(programPath("sa.dat")));
    // The grid does not hold the damaged line, so a later save from the grid could not write it
    // back. The file ending in .bad appears beside the original, which stays in place.
    EXPECT_TRUE(exists(programPath("sa.dat.bad")));
}

TEST_F(AdCommandsTest, DeletingOneOfASellersTwoSavedAdsKeepsTheOther)
{
    makeAdFolder(QStringLiteral("saved/anna/Bike"));
    makeAdFolder(QStringLiteral("saved/anna/Lamp"));
    for (const QString& title : {QStringLiteral("Bike"), QStringLiteral("Lamp")})
        ResultRows::AppendResultRow(*form->listSavedAds, adRow(title, QStringLiteral("anna")));
    // One answer for each of the two deletions below.
    Questions::ScriptedAnswers answers({Questions::Yes, Questions::Yes});
    form->listSavedAds->setRow(1);
    // Called directly, without the menu: the command finds the grid and its current row through
    // the form.
    AdCommands::DeleteSavedAd(*form);
    EXPECT_FALSE(exists(programPath("saved/anna/Bike")));
    EXPECT_TRUE(exists(programPath("saved/anna/Lamp/index.html")));
    ASSERT_EQ(form->listSavedAds->Rows(), 2);
    EXPECT_EQ(form->listSavedAds->TextMatrix(1, 0), QStringLiteral("Lamp"));

    // The last of the seller's ads takes the seller's folder with it.
    form->listSavedAds->setRow(1);
    AdCommands::DeleteSavedAd(*form);
    EXPECT_FALSE(exists(programPath("saved/anna")));
    // Clearing away empty folders stops at the seller; the root of the saved ads stays even when
    // it is empty.
    EXPECT_TRUE(exists(programPath("saved")));
}

TEST_F(AdCommandsTest, AFailedSaveOfTheSavedAdsIsReportedAndTriedAgain)
{
    makeAdFolder(QStringLiteral("saved/anna/Bike"));
    ResultRows::AppendResultRow(*form->listSavedAds,
                                adRow(QStringLiteral("Bike"), QStringLiteral("anna")));
    const QString file = programPath("sa.dat");
    // A path that is a folder cannot be opened as a file for writing, which makes the save fail
    // without depending on access rights.
    ASSERT_TRUE(QDir().mkdir(file)); // a folder in the file's place
    EXPECT_FALSE(AdCommands::SaveSavedAds(*form->listSavedAds));
    EXPECT_TRUE(StatusPanelText(1).startsWith("Unable to save " + file));
    // The path stays listed until a save of it succeeds, which the second attempt shows by
    // emptying the list.
    EXPECT_EQ(DataFileReports::UnsavedFiles(), QStringList{file});
    // Has to go first, or the second save would meet the same obstacle.
    ASSERT_TRUE(QDir().rmdir(file));
    EXPECT_TRUE(AdCommands::SaveSavedAds(*form->listSavedAds));
    EXPECT_TRUE(DataFileReports::UnsavedFiles().isEmpty());
    EXPECT_EQ(SavedAdsFile::Read(file).records.size(), 1);
}

TEST_F(AdCommandsTest, SavedAdCommandsViewAndSearchAgain)
{
    makeAdFolder(QStringLiteral("saved/anna/Bike"));
    ResultRows::AppendResultRow(*form->listSavedAds,
                                adRow(QStringLiteral("Bike"), QStringLiteral("anna")));
    form->listSavedAds->setRow(1);
    tab->menuViewSavedAd->trigger();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].kind, FramePageKind::SavedAd);
    // The entry carries title and seller, the two parts that lead to the ad's folder.
    EXPECT_EQ(pages[0].text, QStringLiteral("Bike"));
    EXPECT_EQ(pages[0].seller, QStringLiteral("anna"));

    // Leaves the first tab, so that a current tab of 0 at the end is the command's own doing.
    form->ShowTab(1);
    tab->menuSearchSavedAd->trigger(); // offline: no question, the search waits in the queue
    EXPECT_EQ(queuedOperations(), QList<int16_t>{RequestQueue::OpSearch});
    EXPECT_EQ(RequestQueue::queueState().CurrentSearch.Title, QStringLiteral("Bike"));
    EXPECT_EQ(RequestQueue::queueState().CurrentSearch.UserName, QStringLiteral("anna"));
    EXPECT_EQ(form->CurrentTab, 0);
}

// The saved and download folders the user linked elsewhere are followed, also onto another
// file system: a saved ad is moved there (copied without links where a rename cannot move
// it), and the linked download folder is emptied at exit with its link kept.
TEST_F(AdCommandsTest, FoldersTheUserLinkedElsewhereAreFollowed)
{
    // On Linux this is normally a file system in memory, apart from the one with the program's
    // folder, so a plain rename to it fails and the ad has to be copied. Where it is missing, the
    // directory is not valid and the round is skipped.
    QTemporaryDir otherDisk(QStringLiteral("/dev/shm/bazvin-test-XXXXXX"));
    QTemporaryDir elsewhere;
    for (QTemporaryDir* saved : {&elsewhere, &otherDisk}) {
        if (!saved->isValid())
            continue; // no second file system here
        SCOPED_TRACE(saved->path().toStdString());
        // Takes away the link of the round before, without touching the folder it points to; a
        // link cannot be made while its name is in use.
        QFile::remove(programPath("saved"));
        ASSERT_TRUE(QFile::link(saved->path(), programPath("saved")));
        download(QStringLiteral("Bike"), QStringLiteral("anna"));
        // A link inside the ad's own folder. A rename carries it along as it is, so only the
        // copying round checks what became of it.
        ASSERT_TRUE(QFile::link(programPath("download/anna/Bike/index.html"),
                                programPath("download/anna/Bike/a-link")));
        form->listDownloaded->setRow(1);
        tab->menuSaveDownloadedAd->trigger();
        EXPECT_EQ(TestFiles::read(saved->filePath("anna/Bike/index.html")), "<html>ad</html>");
        if (saved == &otherDisk) {
            EXPECT_FALSE(QFileInfo(saved->filePath("anna/Bike/a-link")).isSymLink())
                << "a copy makes no link";
        }
        EXPECT_FALSE(exists(programPath("download/anna/Bike")));
        EXPECT_EQ(form->listSavedAds->TextMatrix(form->listSavedAds->Rows() - 1, 0), "Bike");
        // Takes the row out again, so that the next round's ad does not find the row of this one.
        form->listSavedAds->RemoveItem(form->listSavedAds->Rows() - 1);
    }

    QTemporaryDir downloads;
    // The real folder has to make way before a link can take its name.
    QDir(programPath("download")).removeRecursively();
    ASSERT_TRUE(QFile::link(downloads.path(), programPath("download")));
    makeAdFolder(QStringLiteral("download/anna/Lamp"));
    AdCommands::ClearDownloadFolder();
    EXPECT_TRUE(QFileInfo(programPath("download")).isSymLink());
    // Hidden and system entries are counted as well, since Qt lists broken links only under the
    // system filter and one left behind would otherwise go unnoticed.
    EXPECT_TRUE(
        QDir(downloads.path())
            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

// Below those folders nothing leads out: a seller's folder that is a link out of the saved
// folder takes no ad, and the status bar says which folder and why.
TEST_F(AdCommandsTest, ASellersFolderLinkedOutOfTheSavedFolderIsRefusedInWords)
{
    QTemporaryDir outside;
    QDir().mkpath(programPath("saved"));
    // The link sits one level below the saved folder. A link in place of the saved folder itself
    // is followed; this one is not.
    ASSERT_TRUE(QFile::link(outside.path(), programPath("saved/anna")));
    download(QStringLiteral("Bike"), QStringLiteral("anna"));
    form->listDownloaded->setRow(1);
    tab->menuSaveDownloadedAd->trigger();
    EXPECT_TRUE(QDir(outside.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    // A refused save loses nothing: the ad is still in the download folder and can be saved later.
    EXPECT_TRUE(exists(programPath("download/anna/Bike/index.html")));
    EXPECT_EQ(form->listSavedAds->Rows(), 2); // the blank row alone
    EXPECT_TRUE(form->listSavedAds->TextMatrix(1, 0).isEmpty());
    EXPECT_EQ(StatusPanelText(1), "The ad could not be saved: the folder " +
                                      programPath("saved/anna") + " is a link that leads out of " +
                                      programPath("saved") + ".");
}
