#include "server/ReferenceFiles.h"

#include "foundation/CustomMsgBox.h"
#include "foundation/DataFileReports.h"
#include "foundation/DataLineCodec.h"
#include "foundation/Reg.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Questions.h"
#include "server/Http.h"
#include "server/ReferenceData.h"
#include "server/ServerGlobals.h"
#include "server/WebLiterals.h"

#include <QDate>
#include <QFile>
#include <QWidget>

namespace {

std::function<void()>& customCategoriesLoader()
{
    static std::function<void()> loader;
    return loader;
}

QString backupName(const QString& name)
{
    return QStringLiteral("old") + name;
}

// Tells the user which lines of a reference file were left out.
void reportSkippedLines(const QString& name, const QList<int>& lines)
{
    if (lines.size() == 1) {
        DataFileReports::ReportDamage(
            QStringLiteral("Skipped line %1 of the reference file %2: it could not be read.")
                .arg(lines.first())
                .arg(name));
        return;
    }
    DataFileReports::ReportDamage(
        QStringLiteral("Skipped %1 lines of the reference file %2, the first at line %3: "
                       "they could not be read.")
            .arg(lines.size())
            .arg(name)
            .arg(lines.first()));
}

// Reads `name` into `table` (emptied first, one empty element at the end). A line that
// cannot be read is skipped and reported, and the rest loads. A file that cannot be opened,
// or that gives no record but bad lines, is restored once from its backup; without one the
// user chooses between a new download (false) and going on with what could be read (true).
template <typename Entry, typename Reader>
bool loadTable(const QString& name, QList<Entry>& table, Reader readRecords)
{
    const QString path = ProgramFolder::file(name);
    const QString backup = ProgramFolder::file(backupName(name));
    bool restored = false;
    for (;;) {
        table = {Entry{}};
        bool usable = false;
        const DataLineCodec::Head head =
            DataLineCodec::readHead(path, DataLineCodec::kReferenceFileLimits);
        if (head.opened) {
            const ReferenceRecords<Entry> read = readRecords(head.bytes);
            table = read.records;
            table.append(Entry{});
            // A file past the limits that gives nothing is no reference file at all.
            usable = !read.records.isEmpty() || (read.badLines.isEmpty() && !head.cut);
            if (usable && !read.badLines.isEmpty())
                reportSkippedLines(name, read.badLines);
            if (usable && head.cut)
                DataFileReports::ReportDamage(DataLineCodec::cutReport(path, head.keptCopy));
        }
        if (usable)
            return true;
        if (!restored && QFile::exists(backup)) {
            QFile::remove(path);
            if (QFile::copy(backup, path)) {
                QFile::remove(backup);
                restored = true;
                continue;
            }
        }
        const int answer = Questions::MsgBox(
            QStringLiteral("Cannot use existing reference file for this session. "),
            Questions::Buttons::RetryCancel);
        return answer != Questions::Retry;
    }
}

} // namespace

void SetCustomCategoriesLoader(std::function<void()> loader)
{
    customCategoriesLoader() = std::move(loader);
}

bool DownloadReferenceFile(const QString& name)
{
    const QString path = ProgramFolder::file(name);
    if (QFile::exists(path)) {
        // The copy goes only once its backup is safe (an older backup is replaced only by a
        // whole copy): without one, a failed fetch would leave no reference data at all.
        if (!AtomicFile::copy(path, ProgramFolder::file(backupName(name))))
            return false;
        QFile::remove(path);
    }
    while (!http::HttpGetFile(name, path, WebLiterals::webHost(), WebLiterals::categoryFolder(),
                              WebLiterals::webPort(), false)) {
        const int answer =
            CustomMsgBox(nullptr,
                         QStringLiteral("Error downloading reference file: ") + QLatin1Char(' ') +
                             QStringLiteral(". Check your internet connection and try again or "
                                            "press F1 for help."),
                         QStringLiteral("Retry"), QStringLiteral("Cancel"), QString(), QString(), 0,
                         QString(), WebLiterals::connectionHelpPage());
        if (answer != 1) {
            Questions::MsgBox(QStringLiteral("You are working offline.  You will not be able to "
                                             "place or view listings on the server."));
            break;
        }
    }
    return QFile::exists(path);
}

bool LoadCategories()
{
    return loadTable(WebLiterals::categoriesFile(), referenceTables().ServerCategories,
                     ReadCategoryRecords);
}

bool LoadRegions()
{
    return loadTable(WebLiterals::regionsFile(), referenceTables().Regions, ReadRegionRecords);
}

bool LoadCountries()
{
    return loadTable(WebLiterals::countriesFile(), referenceTables().Countries, ReadCountryRecords);
}

bool LoadReferenceData()
{
    const QString categories = WebLiterals::categoriesFile();
    const QString regions = WebLiterals::regionsFile();
    const QString countries = WebLiterals::countriesFile();

    // Out of date, all three are fetched; a file missing from the program folder (a folder
    // removed while the settings stayed) is fetched the same way instead of asked about. The
    // fetches stop at the first that fails.
    QStringList wanted;
    for (const QString& name : {categories, regions, countries})
        if (serverGlobals().ReferenceUpdateNeeded || !QFile::exists(ProgramFolder::file(name)))
            wanted << name;
    bool fetched = true;
    for (const QString& name : std::as_const(wanted))
        if (!(fetched = DownloadReferenceFile(name)))
            break;
    if (fetched && wanted.size() == 3)
        Reg::SaveReferenceDate(ReferenceDateText(QDate::currentDate()));

    const std::pair<const QString&, bool (*)()> loaders[] = {
        {categories, LoadCategories},
        {regions, LoadRegions},
        {countries, LoadCountries},
    };
    for (const auto& [name, load] : loaders) {
        if (!load()) {
            DownloadReferenceFile(name);
            load();
        }
    }

    if (customCategoriesLoader())
        customCategoriesLoader()();
    return true;
}
