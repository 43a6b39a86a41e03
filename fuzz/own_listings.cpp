// The seller's own files in the program folder: the first byte picks listings.dat or the
// custom categories (and, in its other bits, the scaled-down limits of a second read of
// the file that checks the size ceiling), the rest is the file. What loads must save and load again
// unchanged, every listing must name a folder inside the ads folder, and nothing may be written
// outside the program folder.

#include "ads/CustomCategories.h"
#include "ads/OwnListingsStore.h"
#include "foundation/DataLineCodec.h"
#include "foundation/GuardedPath.h"
#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "FuzzSupport.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QList<QByteArray> listingLines()
{
    QList<QByteArray> lines;
    for (const OwnListing& listing : OwnListings())
        lines.append(ListingLine(listing));
    return lines;
}

QList<QByteArray> categoryLines()
{
    QList<QByteArray> lines;
    for (const CategoryEntry& entry : CustomCategories())
        lines.append(CustomCategoryLine(entry));
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::beginRun();
    const QString home = ProgramFolder::path();
    fuzz::emptyFolder(home);
    const QString ads = GuardedPath::rootPath(GuardedPath::Root::OwnAds);
    for (const char* title : {"Lamp", "Red bike", "Old chair"})
        QDir().mkpath(ads + QLatin1Char('/') + QLatin1String(title));

    fuzz::Input input(data, size);
    const uint8_t which = input.byte();
    const QByteArray bytes = input.rest();

    if (which & 1) {
        ResetCustomCategories();
        const QString file =
            ProgramFolder::file(TextUtils::PlainText(Literals::CustomCategoriesFile));
        writeFile(file, bytes);
        fuzz::checkDataFileHead(file, bytes, which >> 1);
        LoadCustomCategories();
        // Every entry has a name (only the last, the table's end, has none), and a line left
        // out, whether it did not parse or its items are not an identifier, a name and a
        // parent, has the file kept aside before a save could replace it.
        const QList<CategoryEntry>& table = CustomCategories();
        FUZZ_CHECK(!table.isEmpty() && table.last().Name.isEmpty());
        for (qsizetype i = 0; i + 1 < table.size(); ++i)
            FUZZ_CHECK(!table[i].Name.isEmpty());
        if (table.size() - 1 < DataLineCodec::parseLines(bytes).size())
            FUZZ_CHECK(QFile::exists(file + QStringLiteral(".bad")));
        const QList<QByteArray> loaded = categoryLines();
        FUZZ_CHECK(SaveCustomCategories());
        ResetCustomCategories();
        LoadCustomCategories();
        FUZZ_CHECK(categoryLines() == loaded);
    } else {
        ResetOwnListingsStore();
        writeFile(ProgramFolder::file(QStringLiteral("listings.dat")), bytes);
        fuzz::checkDataFileHead(ProgramFolder::file(QStringLiteral("listings.dat")), bytes,
                                which >> 1);
        LoadOwnListings();
        for (const OwnListing& listing : OwnListings()) {
            const auto folder = AdFolder(listing.Title);
            FUZZ_CHECK(folder && folder->startsWith(ads + QLatin1Char('/')));
        }
        const QList<QByteArray> loaded = listingLines();
        FUZZ_CHECK(SaveListings());
        ResetOwnListingsStore();
        LoadOwnListings();
        FUZZ_CHECK(listingLines() == loaded);
    }
    FUZZ_CHECK(fuzz::onlyInside(home));
    return 0;
}
