#pragma once

// Writing a whole file at once: the bytes go to a temporary file beside the target, which
// then replaces it, so a reader sees the old content or the new, never a part, and a
// failure leaves the old file as it was.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace AtomicFile {

enum class Access
{
    Shared,    // the usual mode of new files
    OwnerOnly, // mode 0600 from the first byte written: files that hold account data
};

// Why a write failed, for a message to the user.
struct Failure
{
    QFileDevice::FileError code = QFileDevice::NoError;
    QString text;
};

// Writes `bytes` and replaces `path`; false on any failure, a missing folder included, with
// its reason in `failure` when given.
bool write(const QString& path, const QByteArray& bytes, Access access = Access::Shared,
           Failure* failure = nullptr);

} // namespace AtomicFile
