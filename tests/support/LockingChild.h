#pragma once
// A child process that holds a record lock on a file, as another copy of the program
// holding a lock file does.

#include <QFile>
#include <QString>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

// A child process that holds a record lock on the file (with its pid written in it, as
// a holder does) until it is told to end. Only system calls run in the child.
class LockingChild
{
public:
    explicit LockingChild(const QString& path)
    {
        const QByteArray native = QFile::encodeName(path);
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(native.constData(), O_RDWR | O_CREAT, 0644);
            struct flock fl
            {
            };
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            char text[32];
            const int len = std::snprintf(text, sizeof text, "%d\n", static_cast<int>(::getpid()));
            const bool ok = fd >= 0 && ::fcntl(fd, F_SETLK, &fl) == 0 && ::ftruncate(fd, 0) == 0 &&
                            ::pwrite(fd, text, static_cast<size_t>(len), 0) == len;
            const char answer = ok ? '1' : '0';
            if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
            char c;
            while (::read(release[0], &c, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char answer = '0';
        m_locked = ::read(ready[0], &answer, 1) == 1 && answer == '1';
        ::close(ready[0]);
    }
    ~LockingChild() { end(); }
    bool locked() const { return m_locked; }
    qint64 pid() const { return m_pid; }
    // Kills the child (SIGKILL) and waits for it, as a crash would end it.
    void kill()
    {
        if (m_pid > 0) ::kill(m_pid, SIGKILL);
        end();
    }
    // Ends the child and waits for it: its lock goes with it, its pid stays in the file.
    void end()
    {
        if (m_release >= 0) ::close(m_release);
        m_release = -1;
        if (m_pid > 0) ::waitpid(static_cast<pid_t>(m_pid), nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_locked = false;
};
