#pragma once

// Writing a whole file at once: the bytes go to a temporary file beside the target, which
// then replaces it, so a reader sees the old content or the new, never a part, and a
// failure (a full disk, a file-size limit, a folder that cannot be written) leaves the old
// file as it was.
//
// The target's name itself is replaced: a symbolic link there is replaced by the new file,
// never followed to write its target. The links of its folders are followed: a folder the
// user linked elsewhere is written there.

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>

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

// Copies the file `from` into `path` as write() writes, a piece at a time: the old file at
// `path` stays until the copy is whole.
bool copy(const QString& from, const QString& path, Access access = Access::Shared,
          Failure* failure = nullptr);

// Whether `name` is a temporary file's name as write() makes them: ".bazvin-", one to
// thirteen base-36 digits (0-9, a-z), ".tmp".
bool isTemporaryName(const QString& name);

// A write that never ended (its process was killed or crashed) leaves its temporary file
// behind. Removes those in `folder` (and, with `subfolders`, in the folders below it, never
// through a symbolic link): regular files of that exact naming only. Only for a folder no
// write of another process may be using at the same time. The paths removed.
QStringList removeLeftovers(const QString& folder, bool subfolders = false);

} // namespace AtomicFile
