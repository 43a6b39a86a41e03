#pragma once

// One client at a time in a program folder, whatever session or machine it runs from: the
// client holds a kernel lock on a lock file in the folder for as long as it runs. The lock
// dies with the process, so a client that crashed or was killed leaves nothing that keeps
// the next one out; its lock file only still names it, and the next client takes it over.
// The lock file names the holder (host and process id) for the message a second client
// shows.

#include <optional>
#include <QString>

class FolderLock
{
public:
    // The client named in a lock file.
    struct Holder
    {
        QString host;
        qint64 pid = 0;
    };

    enum class Outcome
    {
        Locked,     // this process holds the folder now
        InUse,      // another process holds it
        Unlockable, // the lock file cannot be made or locked here (read-only folder, no locks)
    };

    // The lock file's name in the folder.
    static QString fileName();

    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Tries once, without waiting, to lock `folder` (which must exist) for this process, and
    // then writes this host and process id into the lock file.
    Outcome lock(const QString& folder);
    // Lets the folder go (the next client may take it at once).
    void release();
    bool held() const { return m_fd >= 0; }

    // Who holds the folder, as its lock file names it, after lock() gave InUse; nullopt when
    // the file names no one it can be sure of (the holder had not written it yet).
    const std::optional<Holder>& holder() const { return m_holder; }

    // The holder named by a lock file's bytes: the host on the first line, the process id on
    // the second. The bytes come from outside this process: a host is at most 255 bytes of
    // printable UTF-8, the id a positive number.
    static std::optional<Holder> readHolder(const QByteArray& bytes);

private:
    int m_fd = -1;
    std::optional<Holder> m_holder;
};

namespace ProgramFolderLock {

// The lock of this process's program folder (ProgramFolder::path()), held until release()
// or the end of the process.
FolderLock& instance();

// What a second client tells the user before it ends: which folder, and who holds it where
// that is known.
QString inUseMessage(const QString& folder, const std::optional<FolderLock::Holder>& holder);

} // namespace ProgramFolderLock
