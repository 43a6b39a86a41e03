// The reference files (categories, regions, countries): the first byte picks the file, the
// rest is its bytes, read by the same reader the start-up uses, from the program folder,
// with the backup and the question of a file that gives nothing.

#include "FuzzSupport.h"
#include "platform/ProgramFolder.h"
#include "server/ReferenceData.h"
#include "server/ReferenceFiles.h"
#include "server/WebLiterals.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::beginRun();
    fuzz::Input input(data, size);
    const uint8_t which = input.byte();
    const QByteArray bytes = input.rest();

    // The readers themselves: every line accounted for, as a record or as a bad line.
    const qsizetype lineCount = bytes.count('\n') + 1;
    const auto categories = ReadCategoryRecords(bytes);
    const auto regions = ReadRegionRecords(bytes);
    const auto countries = ReadCountryRecords(bytes);
    FUZZ_CHECK(categories.records.size() + categories.badLines.size() <= lineCount);
    FUZZ_CHECK(regions.records.size() + regions.badLines.size() <= lineCount);
    FUZZ_CHECK(countries.records.size() + countries.badLines.size() <= lineCount);

    // The loader over the file in the program folder, with a backup when asked.
    const QString names[] = {WebLiterals::categoriesFile(), WebLiterals::regionsFile(),
                             WebLiterals::countriesFile()};
    const QString name = names[which % 3];
    const QString path = ProgramFolder::file(name);
    const QString backup = ProgramFolder::file(QStringLiteral("old") + name);
    QFile::remove(backup);
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    if (which & 4)
        QFile::copy(path, backup);
    resetReferenceTables();
    switch (which % 3) {
    case 0:
        LoadCategories();
        FUZZ_CHECK(!referenceTables().ServerCategories.isEmpty());
        break;
    case 1:
        LoadRegions();
        FUZZ_CHECK(!referenceTables().Regions.isEmpty());
        break;
    default:
        LoadCountries();
        FUZZ_CHECK(!referenceTables().Countries.isEmpty());
        break;
    }
    return 0;
}
