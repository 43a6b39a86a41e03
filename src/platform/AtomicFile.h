#pragma once

// Writing a whole file at once: the bytes go to a temporary file beside the target, which
// then replaces it, so a reader sees the old content or the new, never a part, and a
// failure (a full disk, a file-size limit, a folder that cannot be written) leaves the old
// file as it was.
//
// The target's name itself is replaced: a symbolic link there is replaced by the new file,
// never followed to write its target. A target in the program folder must also lie in it
// once the links of its folders are resolved, so no link leads a write out of it.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace AtomicFile {

enum class Access
{
    Shared,    // the usual mode of new files (a replaced file keeps its own mode)
    OwnerOnly, // mode 0600 from the first byte written: files that hold account data
};

// Why a write failed, for a message to the user.
struct Failure
{
    QFileDevice::FileError code = QFileDevice::NoError;
    QString text;
};

// Writes `bytes` and replaces `path`; true only when every byte reached the new file and it
// took the old one's place. False on any failure, a missing folder included, with its
// reason in `failure` when given.
bool write(const QString& path, const QByteArray& bytes, Access access = Access::Shared,
           Failure* failure = nullptr);

} // namespace AtomicFile
