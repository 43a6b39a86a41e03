#include "AdsTestSupport.h"
#include "foundation/DataFileReports.h"
#include "platform/ProgramFolder.h"
#include "support/FileSizeLimit.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace {

OwnListing bike()
{
    OwnListing l;
    l.Category1 = QStringLiteral("Sports");
    l.Category2 = QStringLiteral("*Vintage");
    l.City = QStringLiteral("Toronto");
    l.Country = QStringLiteral("Canada");
    l.Date = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    l.Description = QStringLiteral("Red, fast \"racer\"");
    l.Negotiable = true;
    l.Price = 1234.5;
    l.SellerType = QStringLiteral("Private");
    l.State = QStringLiteral("ON");
    l.Title = QStringLiteral("Bike");
    l.Active = true;
    l.Unit = QStringLiteral("each");
    return l;
}

bool sameListing(const OwnListing& a, const OwnListing& b)
{
    return a.Title == b.Title && a.Description == b.Description && a.Price == b.Price &&
           a.Negotiable == b.Negotiable && a.Category1 == b.Category1 &&
           a.Category2 == b.Category2 && a.Category3 == b.Category3 && a.City == b.City &&
           a.State == b.State && a.Country == b.Country && a.SellerType == b.SellerType &&
           a.Date == b.Date && a.Active == b.Active && a.Unit == b.Unit;
}

QString dataFile(const char* name)
{
    return ProgramFolder::file(QString::fromLatin1(name));
}

class OwnListingsStore : public AdsTest
{
};

QStringList g_logged;

void keepUserDataMessage(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (QLatin1String(context.category) == QLatin1String("bazvin.userdata"))
        g_logged << text;
}

// The writer as the system treats a user without root's rights: a folder without write
// permission takes no new file.
bool refuseReadOnlyFolder(const QString& path, const QList<QByteArray>& lines,
                          AtomicFile::Failure* failure)
{
    if (!QFileInfo(QFileInfo(path).path()).permissions().testFlag(QFile::WriteOwner)) {
        failure->code = QFileDevice::PermissionsError;
        failure->text = QStringLiteral("Permission denied");
        return false;
    }
    return DataLineCodec::writeFile(path, lines, failure);
}

} // namespace

TEST_F(OwnListingsStore, LineFormatWritesCLocaleItemsWhateverTheLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    OwnListing noDate = bike();
    noDate.Date = QDateTime();
    noDate.Negotiable = false;
    OwnListing evening = bike();
    evening.Date = QDateTime(QDate(2024, 12, 31), QTime(23, 5, 9));
    const QByteArray lineWithDate = ListingLine(bike());
    const QByteArray lineWithoutDate = ListingLine(noDate);
    const QByteArray lineInTheEvening = ListingLine(evening);
    QLocale::setDefault(previous);

    EXPECT_EQ(lineWithDate, "\"Sports\",\"*Vintage\",\"\",\"Toronto\",\"Canada\",#2024-03-05#,"
                            "\"Red, fast \"\"racer\"\"\",#TRUE#,1234.5,\"Private\",\"ON\","
                            "\"Bike\",#TRUE#,\"each\"\r\n");
    EXPECT_EQ(lineWithoutDate, "\"Sports\",\"*Vintage\",\"\",\"Toronto\",\"Canada\",,"
                               "\"Red, fast \"\"racer\"\"\",#FALSE#,1234.5,\"Private\",\"ON\","
                               "\"Bike\",#TRUE#,\"each\"\r\n");
    EXPECT_TRUE(lineInTheEvening.contains(",#2024-12-31 23:05:09#,"));
}

TEST_F(OwnListingsStore, SavedTableLoadsBackUnchanged)
{
    makeAdFolders({"Bike", "Lamp", "Chair"});
    OwnListing lamp = bike();
    lamp.Title = QStringLiteral("Lamp");
    lamp.Date = QDateTime(); // adopted earlier: no date
    lamp.Active = false;
    lamp.Description = QStringLiteral("line one\r\nline two");
    OwnListing chair = bike();
    chair.Title = QStringLiteral("Chair");
    chair.Date = QDateTime(QDate(2024, 1, 2), QTime(13, 14, 15));
    chair.Price = 0.1;
    AppendListing(bike());
    AppendListing(lamp);
    AppendListing(chair);
    ASSERT_TRUE(SaveListings());

    ResetOwnListingsStore();
    LoadOwnListings();
    ASSERT_EQ(titles(), (QStringList{"Bike", "Lamp", "Chair"}));
    EXPECT_TRUE(sameListing(OwnListings()[0], bike()));
    lamp.Description = QStringLiteral("line one  line two"); // a line break is kept as blanks
    EXPECT_TRUE(sameListing(OwnListings()[1], lamp));
    EXPECT_TRUE(sameListing(OwnListings()[2], chair));
    EXPECT_TRUE(LastListingsLoad().keptAsideLines.isEmpty());
    EXPECT_EQ(ActiveAdCount(), 2);
}

TEST_F(OwnListingsStore, NoFileAndNoFoldersGiveAnEmptyTableAndAnEmptyFile)
{
    LoadOwnListings();
    EXPECT_TRUE(OwnListings().isEmpty());
    EXPECT_TRUE(QFileInfo(GuardedPath::rootPath(GuardedPath::Root::OwnAds)).isDir());
    ASSERT_TRUE(SaveListings());
    EXPECT_TRUE(QFile::exists(dataFile("listings.dat")));
    EXPECT_TRUE(TestFiles::read(dataFile("listings.dat")).isEmpty());
    BackupListings();
    EXPECT_TRUE(QFile::exists(dataFile("listings.bak")));
}

// A file of the previous version, a bad line in the middle, a record without its folder, a
// folder without a record, titles that differ in case from their folders, and titles that
// cannot name a folder.
TEST_F(OwnListingsStore, LoadKeepsWhatItCannotReadAndAdoptsFolders)
{
    makeAdFolders({"Bike", "bike", "Desk", "Table", "Chair"});
    TestFiles::write(
        dataFile("listings.dat"),
        "\"Sports\",\"\",\"\",\"Toronto\",\"Canada\",#2024-03-05#,\"A bike\",#FALSE#,75,"
        "\"Private\",\"ON\",\"Bike\",#TRUE#,\"each\"\r\n"
        "\"Home\",\"\",\"\",\"Oslo\",\"Norway\",#2023-01-01#,\"Cut off\r\n"
        "\"Home\",\"\",\"\",\"Oslo\",\"Norway\",#2023-01-01 10:00:00#,\"Oak\",#TRUE#,10,"
        "\"Private\",\"\",\"desk\",#TRUE#,\"\"\r\n"
        "\"Home\",\"\",\"\",\"\",\"\",#2023-01-01#,\"Gone\",#FALSE#,5,\"Private\",\"\","
        "\"Lamp\",#TRUE#,\"\"\r\n"
        "\"Home\",\"\",\"\",\"\",\"\",#2023-01-01#,\"Up\",#FALSE#,5,\"Private\",\"\","
        "\"..\",#TRUE#,\"\"\r\n"
        "\"Home\",\"\",\"\",\"\",\"\",#2023-01-01#,\"Out\",#FALSE#,5,\"Private\",\"\","
        "\"../../etc\",#TRUE#,\"\"\r\n"
        // The previous version: 13 items, no unit.
        "\"Home\",\"\",\"\",\"Rome\",\"Italy\",#2022-06-01#,\"Old\",#TRUE#,12.5,\"Commercial\","
        "\"\",\"Table\",#FALSE#\r\n");

    LoadOwnListings();

    // "desk" takes the name its folder has on disk; "Lamp" lost its folder.
    ASSERT_EQ(titles().mid(0, 3), (QStringList{"Bike", "Desk", "Table"}));
    EXPECT_EQ(OwnListings()[0].Unit, "each");
    EXPECT_EQ(OwnListings()[2].Unit, "");
    EXPECT_EQ(OwnListings()[2].Price, 12.5);
    EXPECT_EQ(OwnListings()[2].SellerType, "Commercial");
    EXPECT_TRUE(LastListingsLoad().previousVersion);
    EXPECT_EQ(LastListingsLoad().droppedTitles, QStringList{"Lamp"});
    EXPECT_EQ(LastListingsLoad().refusedTitles, (QStringList{"..", "../../etc"}));

    // The folders without a record come in inactive and empty; "bike" beside the record
    // "Bike" differs in letter case only, so it is no other ad.
    EXPECT_EQ(titles().mid(3), QStringList{"Chair"});
    for (const OwnListing& listing : OwnListings().mid(3)) {
        EXPECT_FALSE(listing.Active);
        EXPECT_FALSE(listing.Date.isValid());
        EXPECT_TRUE(listing.Description.isEmpty());
    }

    // The lines not taken in are kept aside, and the backup keeps the last whole file.
    EXPECT_EQ(LastListingsLoad().keptAsideLines, (QList<int>{2, 5, 6}));
    const QByteArray aside = TestFiles::read(dataFile("listings.bad"));
    EXPECT_TRUE(aside.contains("\"Cut off\r\n"));
    EXPECT_TRUE(aside.contains("\"..\",#TRUE#"));
    EXPECT_TRUE(aside.contains("\"../../etc\""));
    TestFiles::write(dataFile("listings.bak"), "good backup\r\n");
    BackupListings();
    EXPECT_EQ(TestFiles::read(dataFile("listings.bak")), "good backup\r\n");

    // A reload before the next save keeps the lines aside only once.
    LoadOwnListings();
    EXPECT_EQ(TestFiles::read(dataFile("listings.bad")), aside);

    // The save writes the 14-item form; the next load reads whole and renews the backup.
    ASSERT_TRUE(SaveListings());
    const QByteArray saved = TestFiles::read(dataFile("listings.dat"));
    EXPECT_TRUE(saved.contains("\"Table\",#FALSE#,\"\"\r\n"));
    LoadOwnListings();
    EXPECT_FALSE(LastListingsLoad().previousVersion);
    EXPECT_TRUE(LastListingsLoad().keptAsideLines.isEmpty());
    EXPECT_EQ(OwnListings().size(), 4);
    BackupListings();
    EXPECT_EQ(TestFiles::read(dataFile("listings.bak")), saved);
}

TEST_F(OwnListingsStore, TitleBeginningWithADotKeepsItsFolder)
{
    makeAdFolders({".NET book", ".cache"});
    TestFiles::write(
        dataFile("listings.dat"),
        "\"\",\"\",\"\",\"\",\"\",,\"\",#FALSE#,0,\"\",\"\",\".NET book\",#TRUE#,\"\"\r\n");
    LoadOwnListings();
    // The record finds its folder; a hidden folder without a record is not taken in.
    EXPECT_EQ(titles(), QStringList{".NET book"});
}

TEST_F(OwnListingsStore, StatusTextsSayWhatTheLoadMet)
{
    makeAdFolders({"Table"});
    TestFiles::write(dataFile("listings.dat"),
                     "\"Home\",\"\",\"\",\"Rome\",\"Italy\",#2022-06-01#,\"Old\",#TRUE#,12.5,"
                     "\"Commercial\",\"\",\"Table\",#FALSE#\r\n");
    LoadOwnListings();
    EXPECT_EQ(StatusPanelText(1), "Attempting to load listings from a previous version.");

    TestFiles::write(dataFile("listings.dat"), "\"Home\",\"\r\n");
    LoadOwnListings();
    EXPECT_EQ(StatusPanelText(1),
              "Some listings could not be read; their lines are kept in listings.bad.");
}

// listings.bad cannot be written (here a folder in its place): the report says where the
// lines are, and no save writes over them until listings.bad takes them.
TEST_F(OwnListingsStore, LinesThatCannotBeKeptAsideStayInTheFileThroughEverySave)
{
    makeAdFolders({"Bike"});
    const QByteArray unread = "\"Cut off";
    TestFiles::write(dataFile("listings.dat"), ListingLine(bike()) + unread + "\r\n");
    ASSERT_TRUE(QDir().mkdir(dataFile("listings.bad")));

    for (int reload = 0; reload < 2; ++reload) {
        LoadOwnListings();
        EXPECT_EQ(titles(), QStringList{"Bike"});
        EXPECT_TRUE(StatusPanelText(1).startsWith(
            "Some listings could not be read, and listings.bad cannot be written ("))
            << StatusPanelText(1).toStdString();
        EXPECT_TRUE(StatusPanelText(1).endsWith("): their lines stay in listings.dat."));
        OwnListings()[0].Description = QStringLiteral("Edited %1").arg(reload);
        ASSERT_TRUE(SaveListings());
        const QByteArray saved = TestFiles::read(dataFile("listings.dat"));
        EXPECT_TRUE(saved.contains("Edited"));
        EXPECT_TRUE(saved.endsWith("\r\n" + unread + "\r\n")) << saved.toStdString();
    }

    // Once listings.bad can be written, the next save moves the lines there.
    ASSERT_TRUE(QDir().rmdir(dataFile("listings.bad")));
    ASSERT_TRUE(SaveListings());
    EXPECT_EQ(StatusPanelText(1),
              "Some listings could not be read; their lines are kept in listings.bad.");
    EXPECT_EQ(TestFiles::read(dataFile("listings.bad")), unread + "\r\n");
    EXPECT_FALSE(TestFiles::read(dataFile("listings.dat")).contains(unread));
    LoadOwnListings();
    EXPECT_TRUE(LastListingsLoad().keptAsideLines.isEmpty());
    EXPECT_EQ(OwnListings()[0].Description, "Edited 1");
}

TEST_F(OwnListingsStore, HostileFileAndFolderNamesNeverBecomePaths)
{
    makeAdFolders({"Real", QString::fromUtf8("\u0141\u00f3d\u017a")});
    // A link in the ads folder that leads out of it is neither adopted nor taken as a folder.
    QTemporaryDir outside;
    const QString root = GuardedPath::rootPath(GuardedPath::Root::OwnAds);
    ASSERT_TRUE(QFile::link(outside.path(), root + "/Escape"));
    QByteArray file;
    for (const QByteArray& title :
         {QByteArray("Escape"), QByteArray("a/b"), QByteArray("a\\b"), QByteArray("nul\0x", 5),
          QByteArray(""), QByteArray("."), QByteArray(100000, 'x')}) {
        file +=
            "\"\",\"\",\"\",\"\",\"\",,\"\",#FALSE#,0,\"\",\"\",\"" + title + "\",#TRUE#,\"\"\r\n";
    }
    file += "\"\",\"\",\"\",\"\",\"\",,\"\",#FALSE#,0,\"\",\"\",\"Real\",#TRUE#,\"\"";
    TestFiles::write(dataFile("listings.dat"), file);

    LoadOwnListings();
    // A folder whose name the listings file cannot hold is not taken in either.
    EXPECT_EQ(titles(), QStringList{"Real"});
    EXPECT_EQ(ActiveAdCount(), 1);
    EXPECT_TRUE(
        LastListingsLoad().refusedTitles.contains(QString::fromUtf8("\u0141\u00f3d\u017a")));
    EXPECT_FALSE(AdFolder(QStringLiteral("..")).has_value());
    EXPECT_FALSE(AdFolder(QStringLiteral("Escape/x")).has_value());
    EXPECT_EQ(*AdFolder(QStringLiteral("Real")), root + "/Real");
}

TEST_F(OwnListingsStore, DeleteIgnoresCaseAndActivationMatchesExactly)
{
    for (const char* title : {"Bike", "bike", "Lamp", "Bike"}) {
        OwnListing l;
        l.Title = QString::fromLatin1(title);
        AppendListing(l);
    }
    SetListingActive(true, QStringLiteral("BIKE"));
    EXPECT_EQ(ActiveAdCount(), 0);
    SetListingActive(true, QStringLiteral("Bike"));
    EXPECT_TRUE(OwnListings()[0].Active);
    EXPECT_FALSE(OwnListings()[3].Active); // only the first of two equal titles
    EXPECT_EQ(ActiveAdCount(), 1);

    DeleteListing(QStringLiteral("BIKE"));
    EXPECT_EQ(titles(), QStringList{"Lamp"});
    DeleteListing(QStringLiteral("Nothing"));
    EXPECT_EQ(titles(), QStringList{"Lamp"});
}

TEST_F(OwnListingsStore, AFailedSaveIsReportedKeptInMemoryAndTriedAgain)
{
    makeAdFolders({"Bike", "Lamp"});
    const QString file = dataFile("listings.dat");
    OwnListing lamp = bike();
    lamp.Title = QStringLiteral("Lamp");
    lamp.Description = QStringLiteral("Brass desk lamp");
    const auto previousHandler = qInstallMessageHandler(keepUserDataMessage);
    for (const bool readOnlyFolder : {false, true}) {
        SCOPED_TRACE(readOnlyFolder ? "a read-only folder" : "a folder in the file's place");
        QFile::remove(file);
        ResetOwnListingsStore();
        DataFileReports::Reset();
        g_logged.clear();
        AppendListing(bike());
        ASSERT_TRUE(SaveListings());

        if (readOnlyFolder) {
            DataFileReports::SetWriterForTests(refuseReadOnlyFolder);
            QFile::setPermissions(ProgramFolder::path(), QFile::ReadOwner | QFile::ExeOwner);
        } else {
            QFile::remove(file);
            ASSERT_TRUE(QDir().mkdir(file));
        }
        AppendListing(lamp);
        EXPECT_FALSE(SaveListings());
        EXPECT_TRUE(StatusPanelText(1).startsWith("Unable to save " + file))
            << StatusPanelText(1).toStdString();
        ASSERT_EQ(g_logged.size(), 1);
        EXPECT_TRUE(g_logged[0].contains(file));
        EXPECT_EQ(DataFileReports::UnsavedFiles(), QStringList{file});

        // A reload (each activation of the main window) keeps the edits the file lacks.
        LoadOwnListings();
        ASSERT_EQ(titles(), (QStringList{"Bike", "Lamp"}));
        EXPECT_EQ(OwnListings()[1].Description, "Brass desk lamp");

        // Once the file can be written, the next save (here the reload's) writes it.
        if (readOnlyFolder) {
            QFile::setPermissions(ProgramFolder::path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            DataFileReports::SetWriterForTests({});
        } else {
            ASSERT_TRUE(QDir().rmdir(file));
        }
        LoadOwnListings();
        EXPECT_TRUE(DataFileReports::UnsavedFiles().isEmpty());
        ResetOwnListingsStore();
        LoadOwnListings();
        ASSERT_EQ(titles(), (QStringList{"Bike", "Lamp"}));
        EXPECT_EQ(OwnListings()[1].Description, "Brass desk lamp");
    }
    qInstallMessageHandler(previousHandler);
}

// A listings.dat past the ceiling (32 MiB) or the row cap (32,767 lines): the listings of its
// head keep every detail, the whole file is kept aside and stays as it was after a save.
TEST_F(OwnListingsStore, AFilePastTheLimitsLoadsItsHeadWithEveryDetail)
{
    makeAdFolders({"Bike", "Lamp"});
    OwnListing lamp = bike();
    lamp.Title = QStringLiteral("Lamp");
    lamp.Active = false;
    OwnListing longBike = bike();
    longBike.Description = QString(3000, QLatin1Char('d'));
    const struct
    {
        const char* name;
        QByteArray line;
        int lines;
        int loaded;
    } cases[] = {
        {"past 32 MiB", ListingLine(longBike) + ListingLine(lamp), 12000, -1},
        {"past 32,767 lines", ListingLine(bike()) + ListingLine(lamp), 20000, 32767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = c.line.repeated(c.lines);
        TestFiles::write(dataFile("listings.dat"), file);
        LoadOwnListings();
        EXPECT_TRUE(LastListingsLoad().cut);
        if (c.loaded > 0)
            EXPECT_EQ(OwnListings().size(), c.loaded);
        else
            EXPECT_LT(OwnListings().size() * c.line.size() / 2, 32 * 1024 * 1024);
        ASSERT_GT(OwnListings().size(), 2);
        EXPECT_TRUE(sameListing(OwnListings()[1], lamp));
        EXPECT_EQ(OwnListings()[0].Description,
                  c.loaded > 0 ? bike().Description : longBike.Description);
        EXPECT_TRUE(StatusPanelText(1).startsWith("listings.dat is larger than the program reads"));
        EXPECT_TRUE(LastListingsLoad().adoptedFolders.isEmpty());

        const QString kept = dataFile("listings.dat.bad");
        EXPECT_EQ(TestFiles::read(kept), file);
        BackupListings();
        EXPECT_FALSE(QFile::exists(dataFile("listings.bak")));
        ASSERT_TRUE(SaveListings());
        EXPECT_EQ(TestFiles::read(kept), file);
        EXPECT_LT(QFileInfo(dataFile("listings.dat")).size(), file.size());
        QFile::remove(kept);
        QFile::remove(dataFile("listings.bak"));
        resetAll();
    }
}

// A full disk (here a file-size limit) cuts the new file short: the save fails, the file
// keeps every byte it had, and the next save once there is room writes the table.
TEST_F(OwnListingsStore, ASaveCutShortByAFullDiskFailsAndKeepsTheOldFile)
{
    makeAdFolders({"Bike", "Lamp"});
    AppendListing(bike());
    ASSERT_TRUE(SaveListings());
    const QByteArray before = TestFiles::read(dataFile("listings.dat"));
    OwnListing lamp = bike();
    lamp.Title = QStringLiteral("Lamp");
    AppendListing(lamp);
    for (const rlim_t limit : {rlim_t(0), rlim_t(before.size())}) {
        bool saved = true;
        {
            const FileSizeLimit full(limit);
            saved = SaveListings();
        }
        EXPECT_FALSE(saved) << limit;
        EXPECT_EQ(TestFiles::read(dataFile("listings.dat")), before) << limit;
    }
    ASSERT_TRUE(SaveListings());
    ResetOwnListingsStore();
    LoadOwnListings();
    EXPECT_EQ(titles(), (QStringList{"Bike", "Lamp"}));
}
