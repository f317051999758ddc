#pragma once
// A real disk that fills up: a small file system of its own (a tmpfs of a few hundred KB)
// mounted on a folder, which fill() fills until a write fails and makeRoom() empties again.
// Mounting needs root; where it is refused, mounted() is false with the reason in failure(),
// for the test to skip. The file system goes (lazily) when the object does.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class SmallFileSystem
{
public:
    SmallFileSystem(const QString& folder, int kilobytes) : m_folder(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) == 0)
            m_mounted = true;
        else
            m_failure = QStringLiteral("a small file system cannot be mounted here: ") +
                        QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallFileSystem()
    {
        if (m_mounted) ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    const QString& failure() const { return m_failure; }
    const QString& path() const { return m_folder; }

    // Writes a filler file until the disk refuses more: no new file gets a byte from then on.
    // True when the disk ended full.
    bool fill() const
    {
        const int fd = ::open(QFile::encodeName(fillerPath()).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0) return false;
        const QByteArray block(4096, 'x');
        int err = 0;
        for (;;) {
            if (::write(fd, block.constData(), size_t(block.size())) < 0) {
                err = errno;
                break;
            }
        }
        // The last page of the filler, filled to its end, so it holds no room either.
        while (::write(fd, "x", 1) == 1) {
        }
        ::close(fd);
        return err == ENOSPC;
    }
    // Gives the room back.
    bool makeRoom() const { return !QFile::exists(fillerPath()) || QFile::remove(fillerPath()); }
    QString fillerPath() const { return m_folder + QStringLiteral("/.filler"); }

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_failure;
};

// The program's data and settings folders (Pellinor/Velmora under the data and the config
// homes) on small file systems of their own. Empty, with *failure set, where one cannot be
// mounted (the test skips).
inline std::vector<std::unique_ptr<SmallFileSystem>> SmallDataFolders(int kilobytes, QString* failure)
{
    std::vector<std::unique_ptr<SmallFileSystem>> disks;
    for (auto location : {QStandardPaths::GenericDataLocation, QStandardPaths::GenericConfigLocation}) {
        disks.push_back(std::make_unique<SmallFileSystem>(
            QStandardPaths::writableLocation(location) + QStringLiteral("/Pellinor/Velmora"), kilobytes));
        if (!disks.back()->mounted()) {
            *failure = disks.back()->failure();
            return {};
        }
    }
    return disks;
}
