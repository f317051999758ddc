#pragma once
// Counts the times a file is put in place, as the kernel reports them (inotify on its
// folder): renamed in (a write renames a finished copy over it) or made (created, or a
// copy linked in under its name). The folder must exist when the count starts.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

class FileWrites
{
public:
    explicit FileWrites(const QString& file)
        : m_name(QFile::encodeName(QFileInfo(file).fileName())), m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Both ends of each rename: a queue of renames into the same name alone would be
        // merged into one event.
        if (m_fd >= 0 &&
            inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                              IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileWrites()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileWrites(const FileWrites&) = delete;
    FileWrites& operator=(const FileWrites&) = delete;
    bool watching() const { return m_fd >= 0; }
    // The writes so far (the kernel queued each as it happened).
    int count()
    {
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; m_fd >= 0 && (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if ((e->mask & (IN_MOVED_TO | IN_CREATE)) && e->len > 0 && m_name == QByteArray(e->name))
                    ++m_count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return m_count;
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_count = 0;
};
