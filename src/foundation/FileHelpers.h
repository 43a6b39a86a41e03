#pragma once

// File and INI helpers shared by the parts of the program that keep files. Paths use "/";
// INI sections, keys and values are bytes of the code page.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace FileHelpers {

// Shell file operations.
enum FileOperationCode : int
{
    FO_COPY = 2,
    FO_DELETE = 3,
};

enum FileOperationFlag : quint16
{
    FOF_SILENT = 0x0004,
    FOF_RENAMEONCOLLISION = 0x0008,
    FOF_NOCONFIRMATION = 0x0010,
    FOF_NOCONFIRMMKDIR = 0x0200,
    FOF_NOERRORUI = 0x0400,
};

// The result given when the user aborts an operation.
inline constexpr int kOperationAborted = -1;

// One file operation: copy or delete of one name.
struct ShellFileOperation
{
    int operation = FO_COPY;
    QString from;
    QString to;
    quint16 flags = 0;
    bool aborted = false; // set when the user stopped the operation
    QString progressTitle;
};

// Runs the operation without any window: a copy creates missing target folders
// (FOF_NOCONFIRMMKDIR) and, with FOF_RENAMEONCOLLISION, copies onto an existing name as
// "Copy of <name>" ("Copy (2) of <name>", ...), keeping the existing file; without it the
// existing file is replaced. A copy into an existing folder keeps the source's name; a
// folder is never copied into itself (EINVAL). A delete removes a file, a symbolic link
// (never what it points to) or a folder with everything in it, and only what
// GuardedPath::isDeletable allows (else EACCES, touching nothing). 0 on success,
// kOperationAborted when aborted, otherwise the error code.
int CallShFileOperation(ShellFileOperation& operation);

// Copy (FO_COPY) or delete (FO_DELETE, `to` unused) silently, without confirmations or
// error dialogs, creating missing folders and renaming on collision.
int ShellFileOp(int op, const QString& from, const QString& to = QString());

// Attribute masks of ListFiles.
enum FileAttribute : int
{
    ATTR_NORMAL = 0,
    ATTR_READONLY = 1,
    ATTR_HIDDEN = 2,
    ATTR_SYSTEM = 4,
    ATTR_DIRECTORY = 16,
    ATTR_ARCHIVE = 32,
};

// The names in the pattern's folder that match its last part ("*" and "?", letter case
// ignored; "*.*" matches every name; a pattern ending in "/" means "*"). With ATTR_DIRECTORY
// folders and files, "." and ".." included; without it files only. Hidden (dot) names only
// with ATTR_HIDDEN. Symbolic links are never listed. Names sorted ignoring case; one empty
// name when nothing matches.
QStringList ListFiles(const QString& pattern, int attributes);

// Creates the folder (not its parents); every failure is ignored.
void MakeFolder(const QString& path);

// Deletes the folder with everything in it, depth first; symbolic links inside are removed
// as links, never followed. -1, touching nothing, when the trimmed path is empty, relative,
// not a folder, a symbolic link or not a folder that GuardedPath::isDeletable allows;
// otherwise 0, or the error code of the first failure, which stops the walk.
int DeleteFolderTree(const QString& path);

// Renames or moves `oldPath` to `newPath` on the same file system, never replacing an
// existing `newPath`; 0 on success, else the error code.
int RenameFile(const QString& oldPath, const QString& newPath);

// Moves the folder `from` to `to`, which must not exist: renamed where both lie on one file
// system, else (a folder the user linked to another disk) copied, files and folders but no
// link, and then deleted. 0 on success, else the error code; a copy that failed leaves
// nothing at `to` and `from` as it was.
int MoveFolder(const QString& from, const QString& to);

// Writes one value into an INI file, creating file, section and key when missing. A key or
// value of 256 characters or more shows "Can't write more than 255 characters for key or
// value." and gives -1; otherwise non-zero on success, 0 on failure.
int WriteIniValue(const QByteArray& section, const QByteArray& key, const QByteArray& value,
                  const QString& file);

// The value of the key, trimmed and at most 255 characters; empty text when the file,
// section or key is missing. Of a file past IniFile::kLimits only the head is read (and none
// is written); that is reported once a run.
QByteArray ReadIniValue(const QByteArray& section, const QByteArray& key, const QString& file);

} // namespace FileHelpers
