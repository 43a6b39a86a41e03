/*
 * Carries one set of search criteria through a small text file in the program folder, from the
 * instance that saves it to the one that runs it. Saving encodes the criteria as one line; running
 * finds the file, reads it within limits, deletes it, decodes it and queues the search. Writer and
 * reader agree only through the item count and the item order, so a new or moved item must be
 * changed in both.
 */
#include "shell/PendingSearch.h"

#include "foundation/DataFileReports.h"
#include "foundation/DataLineCodec.h"
#include "platform/CodePage.h"
#include "platform/ProgramFolder.h"
#include "server/RequestQueue.h"
#include "server/ServerNeighbours.h"
#include "shell/ShellGlobals.h"

#include <QDir>
#include <QFile>

using DataLineCodec::Field;

namespace {

const char kFileName[] = "srchtemp.txt";
constexpr int kItems = 13;

// Items are stored as code page text, so textOf has to undo this same conversion.
Field text(const QString& value)
{
    return Field::fromText(CodePage::fromUnicode(value));
}

QString textOf(const Field& field)
{
    return CodePage::toUnicode(field.toText());
}

// The file in the program folder, its name compared without regard to case.
QString findPendingFile()
{
    const QDir folder(ProgramFolder::path());
    // Going through the listing also finds a name such as SRCHTEMP.TXT where the file system tells
    // case apart; the first match is taken.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        if (name.compare(QLatin1String(kFileName), Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return QString();
}

} // namespace

QByteArray PendingSearchLine(const SearchCriteria& c)
{
    return DataLineCodec::encodeLine(
        {text(c.Title), Field::fromDate(c.SearchDate), text(c.Keywords), text(c.UserName),
         text(c.Category1), text(c.Category2), text(c.Category3), text(c.MinPrice),
         text(c.MaxPrice), text(c.City), text(c.State), text(c.Country), text(c.SellerType)});
}

std::optional<SearchCriteria> ReadPendingSearch(const QByteArray& bytes)
{
    std::optional<SearchCriteria> found;
    for (const DataLineCodec::Line& line : DataLineCodec::parseLines(bytes)) {
        // A line that fails to parse or has, say, 12 items is passed over and does not undo
        // criteria found in an earlier line.
        if (!line.ok() || line.fields.size() != kItems)
            continue;
        const QList<Field>& f = line.fields;
        SearchCriteria c;
        c.Title = textOf(f[0]);
        // An empty date leaves SearchDate at its default; a filled one that does not convert
        // rejects the whole line.
        if (f[1].kind != Field::Kind::Empty) {
            const std::optional<QDateTime> date = f[1].toDate();
            if (!date)
                continue;
            c.SearchDate = *date;
        }
        c.Keywords = textOf(f[2]);
        c.UserName = textOf(f[3]);
        c.Category1 = textOf(f[4]);
        c.Category2 = textOf(f[5]);
        c.Category3 = textOf(f[6]);
        c.MinPrice = textOf(f[7]);
        c.MaxPrice = textOf(f[8]);
        c.City = textOf(f[9]);
        c.State = textOf(f[10]);
        c.Country = textOf(f[11]);
        c.SellerType = textOf(f[12]);
        found = c; // the last line wins
    }
    return found;
}

void SavePendingSearch(const SearchCriteria& criteria)
{
    DataLineCodec::writeFile(ProgramFolder::file(QLatin1String(kFileName)),
                             {PendingSearchLine(criteria)});
}

void RunPendingSearch()
{
    const QString path = findPendingFile();
    if (path.isEmpty())
        return;
    // A file past the limits is read to them and kept aside whole (and said so).
    const DataLineCodec::Head head =
        DataLineCodec::readHead(path, DataLineCodec::kPendingSearchLimits);
    if (head.cut)
        DataFileReports::ReportDamage(DataLineCodec::cutReport(path, head.keptCopy));
    // Deleted whatever it held, so a broken file is not read again at every activation.
    QFile::remove(path);
    // The bytes are already in memory, so decoding works after the removal. Without a usable line,
    // the results and the current tab stay as they are.
    const std::optional<SearchCriteria> criteria = ReadPendingSearch(head.bytes);
    if (!criteria)
        return;
    serverNeighbours().ClearSearchResults();
    mainWindowHooks().ShowTab(0);
    RequestQueue::QueueSearch(*criteria);
}
