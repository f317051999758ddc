#pragma once
// Real-world conditions for the file helper tests: debug-log capture, a second
// process that holds a lock on a file or keeps writing to it, a file that cannot be
// deleted, and file times set by hand.

#include "foundation/Debug_Code.h"
#include "support/LoggedTest.h"

#include <QDateTime>
#include <QString>
#include <gtest/gtest.h>
#include <sys/types.h>

// Captures the debug log (every level up to 16) for the length of a test.

// A second process holding a lock on a file until the object is destroyed.
class LockingProcess
{
public:
    enum Kind { FlockExclusive, FlockShared, RecordWrite, RecordRead };
    LockingProcess(const QString& path, Kind kind); // returns once the lock is held
    ~LockingProcess();
    LockingProcess(const LockingProcess&) = delete;
    LockingProcess& operator=(const LockingProcess&) = delete;
    bool holding() const { return m_holding; }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holding = false;
};

// A second process that appends a byte to a file every few milliseconds, without
// any lock, until the object is destroyed. The constructor returns once the first byte
// is in.
class WritingProcess
{
public:
    explicit WritingProcess(const QString& path);
    ~WritingProcess();
    WritingProcess(const WritingProcess&) = delete;
    WritingProcess& operator=(const WritingProcess&) = delete;

private:
    pid_t m_pid = -1;
    int m_release = -1;
};

// True when another process can take an exclusive flock() and an exclusive record
// lock on the file right now.
bool anotherProcessCanLock(const QString& path);

// Makes a file impossible to delete while the object lives: the immutable attribute
// when running as root (root ignores folder permissions), else a read-only folder.
// active() is false, with a reason, when neither works here.
class UndeletableFile
{
public:
    explicit UndeletableFile(const QString& path);
    ~UndeletableFile();
    UndeletableFile(const UndeletableFile&) = delete;
    UndeletableFile& operator=(const UndeletableFile&) = delete;
    bool active() const { return m_active; }
    QString reason() const { return m_reason; }

private:
    QString m_path;
    bool m_active = false;
    bool m_immutable = false;
    QString m_reason;
};

#define SKIP_UNLESS_UNDELETABLE(guard)                                                                       \
    do {                                                                                                     \
        if (!(guard).active())                                                                               \
            GTEST_SKIP() << "cannot make a file undeletable here: " << (guard).reason().toStdString();       \
    } while (0)

void setModificationTime(const QString& path, const QDateTime& when);
void setAccessTime(const QString& path, const QDateTime& when);
QDateTime modificationTime(const QString& path);
QDateTime accessTime(const QString& path);
QDateTime localDate(int y, int m, int d, int h = 0, int min = 0, int s = 0);
