#include "ads/OwnListingsStore.h"

#include "foundation/DataFileReports.h"
#include "foundation/FileHelpers.h"
#include "foundation/GuardedPath.h"
#include "foundation/ShowStatus.h"
#include "foundation/TextPool.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/ProgramFolder.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

using DataLineCodec::Field;

constexpr DataLineCodec::Limits kListingsLimits = DataLineCodec::kRecordFileLimits;

QList<OwnListing> g_listings;
ListingsLoadReport g_lastLoad;

QString listingsFile()
{
    return ProgramFolder::file(QStringLiteral("listings.dat"));
}

QString backupFile()
{
    return ProgramFolder::file(QStringLiteral("listings.bak"));
}

QString keptAsideFile()
{
    return ProgramFolder::file(QStringLiteral("listings.bad"));
}

Field textField(const QString& text)
{
    return Field::fromText(CodePage::fromUnicode(text));
}

QString textItem(const Field& field)
{
    return CodePage::toUnicode(field.toText());
}

// The zero date of the previous program's files reads as no date.
std::optional<QDateTime> dateItem(const Field& field)
{
    if (field.kind == Field::Kind::Empty)
        return QDateTime();
    const auto date = field.toDate();
    if (!date)
        return std::nullopt;
    if (*date == QDateTime(QDate(1899, 12, 30), QTime(0, 0)))
        return QDateTime();
    return date;
}

std::optional<bool> boolItem(const Field& field)
{
    if (field.kind == Field::Kind::Empty)
        return false;
    return field.toBool();
}

// Lines of "listings.dat" that did not read and that "listings.bad" could not take either:
// every save carries them on in "listings.dat" until "listings.bad" takes them, so no save
// writes over the only copy of a line.
QList<QByteArray> g_notKeptAside;

const QString kKeptAsideReport =
    QStringLiteral("Some listings could not be read; their lines are kept in listings.bad.");

// Appends the lines to "listings.bad" unless it holds them already, so a reload before the
// next save does not repeat them and nothing kept there earlier is lost. False, with the
// reason, when "listings.bad" could not be read or written; it is then left as it was.
bool keepAside(const QList<QByteArray>& lines, QString* reason)
{
    if (lines.isEmpty())
        return true;
    QFile old(keptAsideFile());
    QByteArray kept;
    if (old.exists()) {
        if (!old.open(QIODevice::ReadOnly)) {
            *reason = QStringLiteral("it cannot be read");
            return false;
        }
        kept = old.readAll();
        if (old.error() != QFileDevice::NoError) {
            *reason = QStringLiteral("it cannot be read");
            return false;
        }
    }
    old.close();
    QSet<QByteArray> present;
    for (QByteArray line : kept.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        present.insert(line);
    }
    QByteArray added;
    for (const QByteArray& line : lines) {
        if (present.contains(line))
            continue;
        present.insert(line);
        added += line + "\r\n";
    }
    if (added.isEmpty())
        return true;
    if (!kept.isEmpty() && !kept.endsWith('\n'))
        kept += "\r\n";
    AtomicFile::Failure failure;
    if (AtomicFile::write(keptAsideFile(), kept + added, AtomicFile::Access::Shared, &failure))
        return true;
    *reason = failure.text;
    return false;
}

// Keeps the lines that did not read in "listings.bad", or else in "listings.dat" itself, and
// says which.
void keepUnreadLines(const QList<QByteArray>& lines)
{
    QString reason;
    if (keepAside(lines, &reason)) {
        DataFileReports::ReportDamage(kKeptAsideReport);
        return;
    }
    g_notKeptAside = lines;
    DataFileReports::ReportDamage(
        QStringLiteral("Some listings could not be read, and listings.bad cannot be written (%1): "
                       "their lines stay in listings.dat.")
            .arg(reason));
}

// The names in the ads folder (folders and files, no links). Names beginning with "." are
// listed too: a record may name one, though such a folder is never adopted (it is hidden).
QStringList adsFolderEntries(const QString& root)
{
    QStringList names = FileHelpers::ListFiles(
        root + QStringLiteral("/*.*"), FileHelpers::ATTR_DIRECTORY | FileHelpers::ATTR_HIDDEN);
    names.removeAll(QString());
    names.removeAll(QStringLiteral("."));
    names.removeAll(QStringLiteral(".."));
    return names;
}

// The names of the ads folder, for finding a record's entry in constant time.
struct EntryIndex
{
    QSet<QString> exact;
    QHash<QString, QString> byFoldedName; // the first entry of each name, letter case ignored

    explicit EntryIndex(const QStringList& entries)
    {
        exact.reserve(entries.size());
        byFoldedName.reserve(entries.size());
        for (const QString& entry : entries) {
            exact.insert(entry);
            const QString folded = entry.toCaseFolded();
            if (!byFoldedName.contains(folded))
                byFoldedName.insert(folded, entry); // the first entry of a name stays
        }
    }
};

// The entry a record's title names: the exact name, else one that differs only in letter
// case (the record then takes the name found on disk); nullopt when there is none.
std::optional<QString> entryForTitle(const QString& title, const EntryIndex& entries)
{
    if (entries.exact.contains(title))
        return title;
    const auto found = entries.byFoldedName.constFind(title.toCaseFolded());
    if (found == entries.byFoldedName.cend())
        return std::nullopt;
    return *found;
}

void refuseTitle(const QString& title)
{
    g_lastLoad.refusedTitles << title;
    DataFileReports::ReportDamage(
        QStringLiteral("Listing left out: \"%1\" cannot name an ad folder.").arg(title));
}

} // namespace

QList<OwnListing>& OwnListings()
{
    return g_listings;
}

const ListingsLoadReport& LastListingsLoad()
{
    return g_lastLoad;
}

void ResetOwnListingsStore()
{
    g_listings.clear();
    g_notKeptAside.clear();
    g_lastLoad = ListingsLoadReport();
}

std::optional<QString> AdFolder(const QString& title)
{
    return GuardedPath::buildFromNames(GuardedPath::Root::OwnAds, {title});
}

QByteArray ListingLine(const OwnListing& l)
{
    return DataLineCodec::encodeLine({
        textField(l.Category1),
        textField(l.Category2),
        textField(l.Category3),
        textField(l.City),
        textField(l.Country),
        Field::fromDate(l.Date),
        textField(l.Description),
        Field::fromBool(l.Negotiable),
        Field::fromNumber(l.Price),
        textField(l.SellerType),
        textField(l.State),
        textField(l.Title),
        Field::fromBool(l.Active),
        textField(l.Unit),
    });
}

std::optional<OwnListing> ListingFromItems(const QList<Field>& items)
{
    if (items.size() != 14 && items.size() != 13)
        return std::nullopt;
    OwnListing l;
    l.Category1 = textItem(items[0]);
    l.Category2 = textItem(items[1]);
    l.Category3 = textItem(items[2]);
    l.City = textItem(items[3]);
    l.Country = textItem(items[4]);
    const auto date = dateItem(items[5]);
    l.Description = textItem(items[6]);
    const auto negotiable = boolItem(items[7]);
    const auto price = items[8].toNumber();
    l.SellerType = textItem(items[9]);
    l.State = textItem(items[10]);
    l.Title = textItem(items[11]);
    const auto active = boolItem(items[12]);
    if (!date || !negotiable || !price || !active)
        return std::nullopt;
    l.Date = *date;
    l.Negotiable = *negotiable;
    l.Price = *price;
    l.Active = *active;
    if (items.size() == 14)
        l.Unit = textItem(items[13]);
    return l;
}

void LoadOwnListings()
{
    // After a failed save the table holds edits the file lacks: it is saved again, and while
    // that fails too the table stays as it is rather than be read back from the old file.
    if (DataFileReports::IsUnsaved(listingsFile()) && !SaveListings())
        return;
    const QString root = GuardedPath::rootPath(GuardedPath::Root::OwnAds);
    FileHelpers::MakeFolder(QFileInfo(root).path());
    FileHelpers::MakeFolder(root);
    if (!QFileInfo(root).isDir())
        return; // the table keeps what it held

    g_listings.clear();
    g_lastLoad = ListingsLoadReport();
    g_notKeptAside.clear();
    const QStringList entries = adsFolderEntries(root);
    const EntryIndex index(entries);
    QSet<QString> claimed;

    const DataLineCodec::Head head = DataLineCodec::readHead(listingsFile(), kListingsLimits);
    if (head.opened) {
        g_lastLoad.fileFound = true;
        g_lastLoad.cut = head.cut;
        if (head.cut)
            DataFileReports::ReportDamage(DataLineCodec::cutReport(listingsFile(), head.keptCopy));
        // The raw lines are split only when some line must be kept aside as it stands.
        std::optional<QList<QByteArray>> raw;
        QList<QByteArray> aside;
        TextPool texts;
        auto rawLine = [&raw, &head](int number) {
            if (!raw)
                raw = head.bytes.split('\n');
            QByteArray text = raw->value(number - 1);
            if (text.endsWith('\r'))
                text.chop(1);
            return text;
        };
        DataLineCodec::forEachLine(head.bytes, [&](const DataLineCodec::Line& line) {
            std::optional<OwnListing> listing;
            if (line.ok())
                listing = ListingFromItems(line.fields);
            if (listing && !GuardedPath::isAcceptableName(listing->Title)) {
                refuseTitle(listing->Title);
                listing.reset();
            }
            if (!listing) {
                g_lastLoad.keptAsideLines << line.number;
                aside << rawLine(line.number);
                return;
            }
            if (line.fields.size() == 13 && !g_lastLoad.previousVersion) {
                g_lastLoad.previousVersion = true;
                ShowStatus(QStringLiteral("Attempting to load listings from a previous version."));
            }
            const auto entry = entryForTitle(listing->Title, index);
            if (!entry) {
                g_lastLoad.droppedTitles << listing->Title;
                return;
            }
            listing->Title = *entry;
            claimed.insert(*entry);
            for (QString* text :
                 {&listing->Category1, &listing->Category2, &listing->Category3, &listing->City,
                  &listing->State, &listing->Country, &listing->SellerType, &listing->Unit})
                *text = texts.shared(*text);
            g_listings.append(*listing);
        });
        if (!aside.isEmpty())
            keepUnreadLines(aside);
    }

    // A folder whose name differs from a record's title in letter case only is that ad's
    // (a second folder of one title on a file system that tells case apart): not another ad.
    QSet<QString> recordTitles;
    for (const OwnListing& listing : g_listings)
        recordTitles.insert(listing.Title.toCaseFolded());
    for (const QString& entry : entries) {
        if (g_listings.size() >= kListingsLimits.lines)
            break; // the table is full: the other folders stay on the disk as they are
        if (claimed.contains(entry) || recordTitles.contains(entry.toCaseFolded()) ||
            entry.startsWith(QLatin1Char('.')))
            continue;
        // A name the code page cannot hold would not survive the next save: its record
        // would never find the folder again.
        if (!GuardedPath::isAcceptableName(entry) ||
            CodePage::toUnicode(CodePage::fromUnicode(entry)) != entry) {
            refuseTitle(entry);
            continue;
        }
        OwnListing adopted;
        adopted.Title = entry;
        g_listings.append(adopted);
        g_lastLoad.adoptedFolders << entry;
    }
}

bool SaveListings()
{
    QList<QByteArray> lines;
    lines.reserve(g_listings.size());
    for (const OwnListing& listing : g_listings)
        lines << ListingLine(listing);
    if (!g_notKeptAside.isEmpty()) {
        QString reason;
        if (keepAside(g_notKeptAside, &reason)) {
            g_notKeptAside.clear();
            DataFileReports::ReportDamage(kKeptAsideReport);
        } else {
            for (const QByteArray& line : g_notKeptAside)
                lines << line + "\r\n";
        }
    }
    return DataFileReports::SaveLines(listingsFile(), lines, SaveListings);
}

void BackupListings()
{
    if (!g_lastLoad.keptAsideLines.isEmpty() || g_lastLoad.cut)
        return;
    QFile source(listingsFile());
    if (!source.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return;
    AtomicFile::write(backupFile(), bytes);
}

void DeleteListing(const QString& title)
{
    g_listings.removeIf([&title](const OwnListing& listing) {
        return listing.Title.compare(title, Qt::CaseInsensitive) == 0;
    });
}

void DeleteListingsOfFolder(const QString& name)
{
    g_listings.removeIf([&name](const OwnListing& listing) { return listing.Title == name; });
}

void SetListingActive(bool active, const QString& title)
{
    for (OwnListing& listing : g_listings) {
        if (listing.Title == title) {
            listing.Active = active;
            return;
        }
    }
}

void AppendListing(const OwnListing& listing)
{
    g_listings.append(listing);
}

int16_t ActiveAdCount()
{
    const auto count = std::count_if(g_listings.cbegin(), g_listings.cend(),
                                     [](const OwnListing& listing) { return listing.Active; });
    return static_cast<int16_t>(std::min<qsizetype>(count, 32767));
}
