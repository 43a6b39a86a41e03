// The program folder's lock file, which another client (or anyone) may have written: any
// bytes as the file. The holder read from it is a plain host and a positive process id, and
// a folder whose lock file holds these bytes but no lock is taken over, the file then naming
// this process.

#include "FuzzSupport.h"
#include "platform/FolderLock.h"

#include <QFile>
#include <QSysInfo>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::beginRun();
    fuzz::Input input(data, size);
    const QByteArray bytes = input.rest();

    if (const auto holder = FolderLock::readHolder(bytes)) {
        FUZZ_CHECK(!holder->host.isEmpty() && holder->host.toUtf8().size() <= 255);
        FUZZ_CHECK(holder->pid > 0);
        for (const QChar c : holder->host)
            FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7F);
    }

    const QString folder = fuzz::scratchFolder() + QStringLiteral("/work/lock");
    fuzz::emptyFolder(folder);
    {
        QFile file(folder + QLatin1Char('/') + FolderLock::fileName());
        FUZZ_CHECK(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    FolderLock lock;
    FUZZ_CHECK(lock.lock(folder) == FolderLock::Outcome::Locked);
    QFile file(folder + QLatin1Char('/') + FolderLock::fileName());
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    const auto named = FolderLock::readHolder(file.readAll());
    FUZZ_CHECK(named && named->pid == ::getpid());
    FUZZ_CHECK(fuzz::onlyInside(folder));
    return 0;
}
