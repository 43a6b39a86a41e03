#include "platform/AtomicFile.h"

#include <QSaveFile>

namespace AtomicFile {

namespace {

bool failed(const QSaveFile& file, Failure* failure)
{
    if (failure)
        *failure = {file.error(), file.errorString()};
    return false;
}

} // namespace

bool write(const QString& path, const QByteArray& bytes, Access access, Failure* failure)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file, failure);
    // The temporary file is still empty here: narrowing it before the first write keeps
    // the content from ever being readable by others.
    if (access == Access::OwnerOnly &&
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return failed(file, failure);
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return failed(file, failure);
    }
    return file.commit() || failed(file, failure);
}

} // namespace AtomicFile
