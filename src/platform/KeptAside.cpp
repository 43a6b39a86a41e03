#include "platform/KeptAside.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace KeptAside {

namespace {

constexpr int kMostKeptFiles = 100;
constexpr qint64 kPieceBytes = 1024 * 1024;

bool g_secondNames = true;

enum class Made
{
    Yes,
    Taken, // the name was taken meanwhile: the next one is tried
    Failed,
};

QString keptName(const QString& path, int n)
{
    return path + QStringLiteral(".bad") + (n > 1 ? QString::number(n) : QString());
}

// A kept file is a plain file of its own name, never a link that could lead anywhere.
bool isPlainFile(const QString& path, struct stat* info)
{
    return ::lstat(QFile::encodeName(path).constData(), info) == 0 && S_ISREG(info->st_mode);
}

// Whether `file` holds the bytes `next` gives, piece by piece, `size` in all.
bool holds(const QString& file, qint64 size,
           const std::function<QByteArray(qint64 offset, qint64 length)>& next)
{
    QFile kept(file);
    if (!kept.open(QIODevice::ReadOnly) || kept.size() != size)
        return false;
    for (qint64 offset = 0; offset < size; offset += kPieceBytes) {
        const qint64 length = std::min(kPieceBytes, size - offset);
        const QByteArray mine = kept.read(length);
        if (mine.size() != length || mine != next(offset, length))
            return false;
    }
    return true;
}

// Writes a new file of the name `copy` (it must not exist) from `next`; removed again when
// it cannot be written whole.
Made writeNew(const QString& copy, qint64 size,
              const std::function<QByteArray(qint64 offset, qint64 length)>& next)
{
    QFile out(copy);
    if (!out.open(QIODevice::NewOnly | QIODevice::WriteOnly | QIODevice::Unbuffered,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return out.exists() ? Made::Taken : Made::Failed;
    for (qint64 offset = 0; offset < size; offset += kPieceBytes) {
        const qint64 length = std::min(kPieceBytes, size - offset);
        const QByteArray piece = next(offset, length);
        if (piece.size() != length || out.write(piece) != length) {
            out.close();
            out.remove();
            return Made::Failed;
        }
    }
    return Made::Yes;
}

// The one search of the kept names: the first that already holds what is kept serves; else
// the first free one is made.
QString keep(const QString& path, const std::function<bool(const QString&)>& holdsIt,
             const std::function<Made(const QString&)>& make)
{
    for (int n = 1; n <= kMostKeptFiles; ++n) {
        const QString candidate = keptName(path, n);
        struct stat earlier
        {
        };
        if (::lstat(QFile::encodeName(candidate).constData(), &earlier) == 0) {
            if (holdsIt(candidate))
                return candidate;
            continue;
        }
        switch (make(candidate)) {
        case Made::Yes:
            return candidate;
        case Made::Taken:
            continue;
        case Made::Failed:
            return QString();
        }
    }
    return QString();
}

} // namespace

QString wholeFile(const QString& path)
{
    struct stat original
    {
    };
    const QByteArray source = QFile::encodeName(path);
    if (::stat(source.constData(), &original) != 0 || !S_ISREG(original.st_mode))
        return QString();
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    const qint64 size = in.size();
    auto piece = [&in](qint64 offset, qint64 length) {
        return in.seek(offset) ? in.read(length) : QByteArray();
    };
    auto holdsIt = [&](const QString& candidate) {
        struct stat kept
        {
        };
        if (!isPlainFile(candidate, &kept))
            return false;
        if (kept.st_ino == original.st_ino && kept.st_dev == original.st_dev)
            return true;
        return holds(candidate, size, piece);
    };
    auto make = [&](const QString& candidate) {
        if (g_secondNames) {
            const QByteArray target = QFile::encodeName(candidate);
            if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                         AT_SYMLINK_FOLLOW) == 0)
                return Made::Yes;
            if (errno == EEXIST)
                return Made::Taken;
        }
        return writeNew(candidate, size, piece);
    };
    return keep(path, holdsIt, make);
}

QString copyOf(const QString& path, const QByteArray& bytes)
{
    auto piece = [&bytes](qint64 offset, qint64 length) { return bytes.mid(offset, length); };
    auto holdsIt = [&](const QString& candidate) {
        struct stat kept
        {
        };
        return isPlainFile(candidate, &kept) && holds(candidate, bytes.size(), piece);
    };
    auto make = [&](const QString& candidate) { return writeNew(candidate, bytes.size(), piece); };
    return keep(path, holdsIt, make);
}

void setSecondNamesForTests(bool available)
{
    g_secondNames = available;
}

} // namespace KeptAside
