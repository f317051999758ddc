#pragma once
// A real full disk for a test: a small tmpfs of its own mounted on a folder and filled up,
// so that opening a file there works and writing to it fails (ENOSPC), as on a full disk.
// Mounting needs root; where it cannot be mounted, mounted() is false and failure() says
// why (tests skip then). Unmounted when the object ends.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

class FullFileSystem
{
public:
    explicit FullFileSystem(const QString& folder, const char* size = "64k") : m_folder(folder)
    {
        QDir().mkpath(folder);
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    (QByteArray("size=") + size).constData()) != 0) {
            m_failure = QStringLiteral("a small file system cannot be mounted here: ") +
                        QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_mounted = true;
        fill();
    }
    ~FullFileSystem()
    {
        if (m_mounted) ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString failure() const { return m_failure; }
    const QString& folder() const { return m_folder; }
    // Fills what is free with a hidden filler file.
    void fill()
    {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append)) return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        // The last partial block: byte by byte until nothing more goes in.
        while (filler.write("x", 1) == 1 && filler.flush()) {
        }
    }
    // Frees the space again (the disk was cleaned up).
    void free() { QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return m_folder + QStringLiteral("/.filler"); }
    QString m_folder;
    QString m_failure;
    bool m_mounted = false;
};
