#pragma once
// Whether another process holds a lock on a file. Linux has no share modes: a
// writer that wants the file to itself locks it, with flock() or with POSIX record
// locks (fcntl), so both kinds are looked for. The test leaves no lock behind.
// Like any close() of a file, the probe's own close drops POSIX record locks that
// this process holds on the same file; do not probe files the process locks itself.

#include <QString>

namespace FileLocks {
enum class Probe {
    Free,    // no other process holds a lock on it
    Locked,  // another process holds a lock (or a lease) on it
    Denied,  // it cannot be opened for reading
    Missing, // no such file
};

Probe probe(const QString& path);

// True while a process of this computer that this process may look at (its own user's,
// or any when run by root) holds the file open for writing, found through /proc/<pid>/fd.
// A plain writer takes no lock, so this is how a file still being written shows itself.
// Writers on other computers sharing the folder are not seen.
[[nodiscard]] bool openForWriting(const QString& path);

// A lock file that one running process holds while it uses a folder, so that another
// process (on this computer or on another one sharing the folder) can tell that the
// folder is in use. The file holds an open-file-description lock (fcntl F_OFD_SETLK;
// flock where that is missing), which the kernel drops when the holder ends, however it
// ends, and which NFS passes on to its server. Where the file system takes no locks at
// all, the file's content decides: the holder writes its process id and host name into
// it, and a lock of this computer whose process has ended is taken over. The file is
// never removed, so two processes can never lock two different files of one name.
class FolderLock
{
public:
    enum class State {
        Held,          // this object holds the lock
        HeldElsewhere, // another live process holds it
        Unknown,       // cannot tell (the file cannot be opened, or it names another computer
                       // on a file system without locks); the reason is in lastError()
    };
    // nativeLocks false: decide by the file's content alone, as on a file system that
    // takes no locks.
    explicit FolderLock(const QString& lockFilePath, bool nativeLocks = true);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock without waiting (again, when held already: Held).
    State tryLock();
    // Drops the lock and empties the file.
    void unlock();
    [[nodiscard]] bool isLocked() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }
    // Why the last tryLock did not give Held: who holds the lock, or why it cannot be told.
    const QString& lastError() const { return m_lastError; }

private:
    State lockByContent(int fd);
    void writeOwner(int fd);

    QString m_path;
    bool m_native;
    int m_fd = -1;
    QString m_lastError;
};
} // namespace FileLocks
