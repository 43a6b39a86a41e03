/*
 * Copies, deletes, lists and moves files and folders, and reads and writes single values of ini
 * files. ShellFileOp fills an operation that CallShFileOperation passes to copyEntry or
 * deleteEntry; each deletion of a whole tree ends in deleteTree, after GuardedPath has been asked.
 * MoveFolder builds on RenameFile and, between file systems, copies and then deletes. Symbolic
 * links are mostly looked at as entries of their own, not followed. The set of ini files already
 * reported is the only state kept between calls.
 */
#include "foundation/FileHelpers.h"

#include "foundation/DataFileReports.h"
#include "foundation/GuardedPath.h"
#include "platform/IniFile.h"
#include "platform/Questions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <system_error>

namespace fs = std::filesystem;

namespace FileHelpers {

namespace {

fs::path toPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

int errorCode(const std::error_code& ec)
{
    return ec ? (ec.value() != 0 ? ec.value() : EIO) : 0;
}

// Deletes the folder's files and links, then its subfolders, then the folder itself,
// following no symbolic link. The first failure ends the walk.
int deleteTree(const fs::path& folder)
{
    std::error_code ec;
    // A folder we may not write into cannot be emptied: give the owner the rights back,
    // as the attributes of a file are cleared below.
    const fs::perms perms = fs::symlink_status(folder, ec).permissions();
    if (!ec && (perms & fs::perms::owner_all) != fs::perms::owner_all)
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);

    // Entered only after the listing has ended, so no folder stays open through the recursion,
    // however deep the tree.
    std::vector<fs::path> subfolders;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return errorCode(ec);
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path entry = it->path();
        const fs::file_status status = fs::symlink_status(entry, ec);
        if (ec)
            return errorCode(ec);
        if (fs::is_directory(status)) {
            subfolders.push_back(entry);
            continue;
        }
        if (fs::is_regular_file(status) &&
            (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
            fs::permissions(entry, fs::perms::owner_write, fs::perm_options::add, ec);
            if (ec)
                return errorCode(ec);
        }
        fs::remove(entry, ec); // a symbolic link goes as a link
        if (ec)
            return errorCode(ec);
    }
    // A failed step of the listing also turns the iterator into its end value; without this test a
    // half-read folder would pass for a finished one.
    if (ec)
        return errorCode(ec);
    for (const fs::path& sub : subfolders) {
        if (const int result = deleteTree(sub))
            return result;
    }
    fs::remove(folder, ec);
    return errorCode(ec);
}

// The free name for a copy of `name` in `folder`: "Copy of name", "Copy (2) of name", ...
fs::path collisionFreeName(const fs::path& folder, const fs::path& name)
{
    for (int n = 1;; ++n) {
        const std::string prefix = n == 1 ? "Copy of " : "Copy (" + std::to_string(n) + ") of ";
        const fs::path candidate = folder / (prefix + name.string());
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(candidate, ec)))
            return candidate;
    }
}

int copyEntry(const ShellFileOperation& op)
{
    std::error_code ec;
    const fs::path from = toPath(op.from);
    const fs::file_status fromStatus = fs::symlink_status(from, ec);
    if (!fs::exists(fromStatus))
        return ENOENT;
    fs::path target = toPath(op.to);
    if (op.to.isEmpty())
        return ENOENT;
    // An existing folder as target means "into it": a.txt copied to /backup becomes /backup/a.txt.
    // A link to a folder is followed here, unlike in the test for an existing target below.
    if (fs::is_directory(fs::status(target, ec)))
        target /= from.filename();
    // A folder copied into itself would copy its own copy without end.
    if (fs::is_directory(fromStatus) &&
        GuardedPath::isStrictlyInside(QFile::decodeName(target.c_str()), op.from))
        return EINVAL;
    if (target.has_parent_path() && !fs::exists(target.parent_path(), ec)) {
        if (!(op.flags & FOF_NOCONFIRMMKDIR))
            return ENOENT;
        fs::create_directories(target.parent_path(), ec);
        if (ec)
            return errorCode(ec);
    }
    // Tested as an entry of its own, so that a link at the target is renamed around or removed,
    // not written through to the file it leads to.
    if (fs::exists(fs::symlink_status(target, ec))) {
        if (op.flags & FOF_RENAMEONCOLLISION) {
            target = collisionFreeName(target.parent_path(), target.filename());
        } else {
            // Only a file or link gives way to the copy; a folder there ends it, with nothing
            // removed.
            if (fs::is_directory(fs::symlink_status(target, ec)))
                return EISDIR;
            fs::remove(target, ec);
            if (ec)
                return errorCode(ec);
        }
    }
    // Links inside the folder are copied as links, so the copy does not draw in what they lead to.
    // A failure part way leaves what was already copied.
    if (fs::is_directory(fromStatus))
        fs::copy(from, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    else if (fs::is_symlink(fromStatus))
        fs::copy_symlink(from, target, ec);
    else
        fs::copy_file(from, target, fs::copy_options::none, ec);
    return errorCode(ec);
}

int deleteEntry(const ShellFileOperation& op)
{
    if (!GuardedPath::isDeletable(op.from))
        return EACCES;
    std::error_code ec;
    const fs::path from = toPath(op.from);
    const fs::file_status status = fs::symlink_status(from, ec);
    if (!fs::exists(status))
        return ENOENT;
    if (fs::is_directory(status))
        return deleteTree(from);
    fs::remove(from, ec);
    return errorCode(ec);
}

// "*" and "?" of a name pattern, letter case ignored; "*.*" also matches names without a
// dot, as the classic directory search does.
QRegularExpression namePattern(QString pattern)
{
    if (pattern.isEmpty() || pattern == QLatin1String("*.*"))
        pattern = QStringLiteral("*");
    return QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                              QRegularExpression::CaseInsensitiveOption);
}

} // namespace

int CallShFileOperation(ShellFileOperation& operation)
{
    operation.aborted = false; // silent operations offer nothing to abort
    switch (operation.operation) {
    case FO_COPY:
        return copyEntry(operation);
    case FO_DELETE:
        return deleteEntry(operation);
    default:
        return EINVAL;
    }
}

int ShellFileOp(int op, const QString& from, const QString& to)
{
    ShellFileOperation operation;
    operation.operation = op;
    operation.from = from;
    operation.to = op == FO_DELETE ? QString() : to;
    // copyEntry acts on two of these: a copy does not replace an existing target but takes a "Copy
    // of" name, and missing parent folders are made.
    operation.flags = FOF_SILENT | FOF_RENAMEONCOLLISION | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR |
                      FOF_NOERRORUI; // 0x61C
    operation.progressTitle = QStringLiteral("Please wait, backing up...");
    const int result = CallShFileOperation(operation);
    return operation.aborted ? kOperationAborted : result;
}

QStringList ListFiles(const QString& pattern, int attributes)
{
    const qsizetype slash = pattern.lastIndexOf(QLatin1Char('/'));
    const QString folder =
        slash < 0 ? QStringLiteral(".") : pattern.left(qMax<qsizetype>(slash, 1));
    const QRegularExpression match = namePattern(slash < 0 ? pattern : pattern.mid(slash + 1));
    const bool folders = attributes & ATTR_DIRECTORY;

    QDir::Filters filters = QDir::Files | QDir::NoSymLinks | QDir::System;
    if (folders)
        filters |= QDir::Dirs;
    if (attributes & ATTR_HIDDEN)
        filters |= QDir::Hidden;
    QStringList names;
    for (const QString& name : QDir(folder).entryList(filters, QDir::Name | QDir::IgnoreCase)) {
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (match.match(name).hasMatch())
            names.append(name);
    }
    // The directory search gives "." and ".." first for folder listings.
    if (folders && QFileInfo(folder).isDir()) {
        for (const QString& dot : {QStringLiteral(".."), QStringLiteral(".")}) {
            if (match.match(dot).hasMatch())
                names.prepend(dot);
        }
    }
    // The list thus has at least one entry; a single empty string says that nothing matched.
    if (names.isEmpty())
        names.append(QString());
    return names;
}

void MakeFolder(const QString& path)
{
    std::error_code ec;
    // Makes one level only, so the parent must exist. A folder already there is no error, and the
    // outcome is not passed on.
    fs::create_directory(toPath(path), ec);
}

int DeleteFolderTree(const QString& path)
{
    QString folder = path.trimmed();
    // -1 means refused with nothing touched; other non-zero results come from deleteTree, which
    // may have deleted part of the tree by then.
    if (folder.isEmpty())
        return -1;
    // With a slash at its end, the name of a link would stand for the folder it leads to, and the
    // test for links below would not see it. The root "/" keeps its slash.
    if (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith('\\')))
        folder.chop(1);
    if (!QDir::isAbsolutePath(folder))
        return -1;
    std::error_code ec;
    const fs::path target = toPath(folder);
    if (!fs::is_directory(fs::symlink_status(target, ec)))
        return -1; // missing, a file, or a symbolic link (never followed)
    if (!GuardedPath::isDeletable(folder))
        return -1;
    return deleteTree(target);
}

int RenameFile(const QString& oldPath, const QString& newPath)
{
    const QByteArray from = QFile::encodeName(oldPath);
    const QByteArray to = QFile::encodeName(newPath);
    // Never replace what is already there, as the classic move does not.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two say that the call or its flag is not supported. Others, such as EEXIST, are final;
    // MoveFolder looks for EXDEV among them.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace form.
    if (QFileInfo::exists(newPath) || QFileInfo(newPath).isSymLink())
        return EEXIST;
    // rename would replace an existing file, so the test above has to come first; it also counts a
    // link that leads nowhere, which exists() misses.
    return std::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

namespace {

// Copies the folder's files and folders below `to` (a folder made here); links and anything
// else are left out, so nothing copied leads elsewhere.
int copyFilesAndFolders(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::create_directory(to, ec);
    if (ec)
        return errorCode(ec);
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status status = fs::symlink_status(it->path(), ec);
        if (ec)
            break;
        const fs::path target = to / it->path().filename();
        if (fs::is_directory(status)) {
            if (const int error = copyFilesAndFolders(it->path(), target))
                return error;
        } else if (fs::is_regular_file(status)) {
            fs::copy_file(it->path(), target, fs::copy_options::none, ec);
            if (ec)
                break;
        }
    }
    return errorCode(ec);
}

} // namespace

int MoveFolder(const QString& from, const QString& to)
{
    const int renamed = RenameFile(from, to);
    // EXDEV means the two paths lie on different file systems, where a rename cannot work; success
    // and other failures are handed on at once.
    if (renamed != EXDEV)
        return renamed;
    if (const int copied = copyFilesAndFolders(toPath(from), toPath(to))) {
        DeleteFolderTree(to);
        return copied;
    }
    // Deleted only once the copying has ended without an error, so a failure before this leaves
    // the source whole. The deletion's own result is not passed on.
    DeleteFolderTree(from);
    return 0;
}

int WriteIniValue(const QByteArray& section, const QByteArray& key, const QByteArray& value,
                  const QString& file)
{
    // Counted in bytes. ReadIniValue cuts at the same 255, so its cut does not shorten a value
    // accepted here. -1 is a refusal, 1 a value written and 0 a failed write.
    if (key.size() >= 256 || value.size() >= 256) {
        Questions::MsgBox(QStringLiteral("Can't write more than 255 characters for key or value."),
                          Questions::Buttons::Ok);
        return -1;
    }
    return IniFile::writeValue(file, section, key, value) ? 1 : 0;
}

QByteArray ReadIniValue(const QByteArray& section, const QByteArray& key, const QString& file)
{
    bool cut = false;
    const std::optional<QByteArray> value = IniFile::readValue(file, section, key, &cut);
    // Said once a run: the hint file is read at every hint.
    static QSet<QString> reported;
    if (cut && !reported.contains(file)) {
        reported.insert(file);
        DataFileReports::ReportDamage(
            QFileInfo(file).fileName() +
            QStringLiteral(" is larger than the program reads; only its first part was read, "
                           "and the file is left as it is."));
    }
    // A missing key gives the same empty result as an empty value. A value found in the part that
    // was read is still returned after a report.
    return value.value_or(QByteArray()).left(255);
}

} // namespace FileHelpers
