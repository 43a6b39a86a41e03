// The buyer's own files in the program folder: the first byte picks the saved ads (sa.dat),
// the saved searches (srchhist.dat) or the pending search of a link (srchtemp.txt), and the
// scaled-down limits of a second read of the data file that checks the size ceiling; the
// rest is the file. What reads must write and read again unchanged.

#include "FuzzSupport.h"
#include "platform/ProgramFolder.h"
#include "search/SavedAdsFile.h"
#include "search/SavedSearchFile.h"
#include "shell/PendingSearch.h"

#include <QFile>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

template <typename Contents, typename Encode>
QByteArray encodeAll(const QList<Contents>& items, Encode encode)
{
    QByteArray bytes;
    for (const Contents& item : items)
        bytes += encode(item);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::beginRun();
    const QString home = ProgramFolder::path();
    fuzz::emptyFolder(home);
    fuzz::Input input(data, size);
    const uint8_t which = input.byte();
    const QByteArray bytes = input.rest();

    switch (which % 3) {
    case 0: {
        const QString path = ProgramFolder::file(QStringLiteral("sa.dat"));
        writeFile(path, bytes);
        fuzz::checkDataFileHead(path, bytes, which / 3);
        const QByteArray once =
            encodeAll(SavedAdsFile::Read(path).records, SavedAdsFile::EncodeLine);
        writeFile(path, once);
        const SavedAdsFile::Contents again = SavedAdsFile::Read(path);
        FUZZ_CHECK(again.problems.isEmpty());
        FUZZ_CHECK(encodeAll(again.records, SavedAdsFile::EncodeLine) == once);
        break;
    }
    case 1: {
        const QString path = ProgramFolder::file(QStringLiteral("srchhist.dat"));
        writeFile(path, bytes);
        fuzz::checkDataFileHead(path, bytes, which / 3);
        const SavedSearchFile::Contents read = SavedSearchFile::Read(path);
        for (const SearchCriteria& search : read.records)
            SavedSearchFile::CriteriaOfCells(SavedSearchFile::RowCells(search), 0);
        const QByteArray once = encodeAll(read.records, SavedSearchFile::EncodeLine);
        writeFile(path, once);
        const SavedSearchFile::Contents again = SavedSearchFile::Read(path);
        FUZZ_CHECK(again.problems.isEmpty());
        FUZZ_CHECK(encodeAll(again.records, SavedSearchFile::EncodeLine) == once);
        SavedSearchFile::ReadDateText(QString::fromLatin1(bytes.left(64)));
        break;
    }
    default: {
        const auto search = ReadPendingSearch(bytes);
        if (search) {
            const QByteArray line = PendingSearchLine(*search);
            const auto again = ReadPendingSearch(line);
            FUZZ_CHECK(again && PendingSearchLine(*again) == line);
        }
        break;
    }
    }
    FUZZ_CHECK(fuzz::onlyInside(home));
    return 0;
}
