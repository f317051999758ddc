#pragma once
// The scratch files and folders of a fuzz program (named after its process id, so that
// programs running at once keep apart) are removed when the program ends normally, so that
// neither fuzz/run nor the replays of the test run leave them behind. After a crash they
// stay, with the input that was in them.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <utility>

namespace FuzzScratch {
class RemovedAtExit
{
public:
    // Give it static storage: it removes the paths when its destructor runs at exit.
    explicit RemovedAtExit(QStringList paths) : m_paths(std::move(paths)) {}
    RemovedAtExit(const RemovedAtExit&) = delete;
    RemovedAtExit& operator=(const RemovedAtExit&) = delete;
    ~RemovedAtExit()
    {
        for (const QString& path : m_paths) {
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
    }

private:
    QStringList m_paths;
};
} // namespace FuzzScratch
