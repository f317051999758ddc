#pragma once
// CPU seconds and peak memory of this process together with the processes it starts
// (helper processes, peer tools), for benchmarks whose work is spread over processes.
//
// CPU: user + system seconds of this process and of its children that have ended, from
// getrusage. Memory: a sampler thread adds up the resident size (VmRSS) of this process
// and of every process below it every 20 milliseconds and keeps the largest sum; it also
// keeps the largest peak (VmHWM) of any one child. A child's ru_maxrss cannot be used for
// this: a child starts with its parent's peak as its own.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace BenchProcessTree {

inline double cpuSeconds()
{
    const auto seconds = [](int who) {
        rusage u{};
        getrusage(who, &u);
        return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    return seconds(RUSAGE_SELF) + seconds(RUSAGE_CHILDREN);
}

// A field of /proc/<pid>/status in kilobytes (0 when the process is gone).
inline double statusKilobytes(const QString& pid, const char* field)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray wanted = QByteArray(field) + ':';
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(wanted)) return line.mid(wanted.size()).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// The processes below this one (children, their children, ...), from each thread's list
// of the children it started.
inline std::set<QString> descendants()
{
    std::set<QString> below;
    std::vector<QString> open{QString::number(getpid())};
    while (!open.empty()) {
        const QString pid = open.back();
        open.pop_back();
        const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
        for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile list(tasks + u'/' + task + QStringLiteral("/children"));
            if (!list.open(QIODevice::ReadOnly)) continue;
            for (const QByteArray& child : list.readAll().simplified().split(' '))
                if (!child.isEmpty() && below.insert(QString::fromLatin1(child)).second)
                    open.push_back(QString::fromLatin1(child));
        }
    }
    return below;
}

// Samples from construction to stop() (or destruction).
class MemorySampler
{
public:
    explicit MemorySampler(std::chrono::milliseconds every = std::chrono::milliseconds(20))
    {
        // This process's own peak restarts here (VmHWM), so that earlier runs do not count.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly)) clear.write("5");
        m_thread = std::thread([this, every] {
            while (!m_stop.load()) {
                sample();
                std::this_thread::sleep_for(every);
            }
            sample();
            timespec used{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
            m_ownCpu = double(used.tv_sec) + double(used.tv_nsec) / 1e9;
        });
    }
    ~MemorySampler() { stop(); }
    MemorySampler(const MemorySampler&) = delete;
    MemorySampler& operator=(const MemorySampler&) = delete;

    void stop()
    {
        if (!m_thread.joinable()) return;
        m_stop = true;
        m_thread.join();
    }
    // The largest sum of resident sizes seen, in megabytes: this process and those below it.
    double peakTreeMegabytes() const
    {
        return std::max(m_peakTree, m_ownPeak + m_childPeakAtOwnPeak) / 1024.0;
    }
    // The CPU seconds the sampling took (to be taken off this process's figure).
    double samplerCpuSeconds() const { return m_ownCpu; }
    // This process's own peak since construction.
    double peakOwnMegabytes() const { return m_ownPeak / 1024.0; }
    // The largest peak of any one process below this one.
    double peakChildMegabytes() const { return m_childPeak / 1024.0; }

private:
    void sample()
    {
        const QString self = QString::number(getpid());
        double children = 0;
        for (const QString& pid : descendants()) {
            children += statusKilobytes(pid, "VmRSS");
            m_childPeak = std::max(m_childPeak, statusKilobytes(pid, "VmHWM"));
        }
        const double own = statusKilobytes(self, "VmRSS");
        m_peakTree = std::max(m_peakTree, own + children);
        const double ownPeak = statusKilobytes(self, "VmHWM");
        if (ownPeak > m_ownPeak) {
            m_ownPeak = ownPeak;
            m_childPeakAtOwnPeak = children;
        }
    }

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    double m_peakTree = 0, m_ownPeak = 0, m_childPeak = 0, m_childPeakAtOwnPeak = 0, m_ownCpu = 0;
};

} // namespace BenchProcessTree
