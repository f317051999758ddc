/*
 * Turns a TIFF into a secured file by putting a fixed marker before its unchanged bytes, and back
 * by dropping that marker; the content is not encrypted. Both directions write a complete work
 * file, force it to disk and only then put it in place of the target, so a failed write leaves the
 * target as it was. SecureWorkFile removes the work file on each early return. The helpers share
 * one file position: after startsWithMarker has read the marker, copyRest goes on with the first
 * byte of the TIFF.
 */
#include "capture/Image_Code_SecureTiff.h"

#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <unistd.h>

namespace Image_Code {
namespace {
const QString kImageCodeSecureTiffModule = QStringLiteral("Image_Code");
constexpr char kMarkerText[] = "Dornhaven 6 Secured TIF Format - Only Viewable by Ostrel ";
constexpr char kFormFeed = '\x0C';
// sizeof counts the closing zero, which is taken off before the form feed is added: 57 + 1 = 58.
constexpr qint64 kMarkerSize = sizeof(kMarkerText) - 1 + 1; // the text and the form feed
static_assert(kMarkerSize == 58);
// Copying in pieces of 1 MiB keeps memory use small whatever the file's size.
constexpr qint64 kCopyChunk = qint64(1) << 20;

// The result is false in every case, so a caller can log and leave in one return statement.
[[nodiscard]] bool logFailure(const QString& procedure, const QString& why)
{
    Debug_Code::LogError(kImageCodeSecureTiffModule, procedure, why);
    return false;
}

QString quoted(const QString& path)
{
    return u'\'' + path + u'\'';
}

// Opens a regular file for reading; false, logged under procedure, when it cannot.
[[nodiscard]] bool openForReading(QFile& file, const QString& procedure)
{
    const QFileInfo info(file.fileName());
    if (!info.exists())
        return logFailure(procedure, QStringLiteral("File not found: ") + quoted(file.fileName()));
    if (!info.isFile())
        return logFailure(procedure, QStringLiteral("Not a file: ") + quoted(file.fileName()));
    if (!file.open(QIODevice::ReadOnly))
        return logFailure(procedure, QStringLiteral("Cannot read ") + quoted(file.fileName()) +
                                         QStringLiteral(": ") + file.errorString());
    return true;
}

// Reads the first bytes of an open file and compares them with the marker.
[[nodiscard]] bool startsWithMarker(QFile& file)
{
    // The read moves the position past the marker, and LoadSecureTiff relies on that. A file
    // shorter than 58 bytes fails the size test; letter case is ignored.
    const QByteArray head = file.read(kMarkerSize);
    return head.size() == kMarkerSize && head.compare(SecureTiffMarker(), Qt::CaseInsensitive) == 0;
}

// Copies what is left of from to the end of to; false with the reason on failure.
[[nodiscard]] bool copyRest(QFile& from, QFile& to, QString* why)
{
    for (;;) {
        const QByteArray chunk = from.read(kCopyChunk);
        // An empty chunk comes back both at the end and on a read error, so the error is tested
        // first; otherwise a broken read would pass for a finished copy.
        if (from.error() != QFileDevice::NoError) {
            *why = QStringLiteral("Cannot read ") + quoted(from.fileName()) + QStringLiteral(": ") +
                   from.errorString();
            return false;
        }
        if (chunk.isEmpty()) return true;
        if (to.write(chunk) != chunk.size()) {
            *why = QStringLiteral("Cannot write ") + quoted(to.fileName()) + QStringLiteral(": ") +
                   to.errorString();
            return false;
        }
    }
}

// Writes everything to disk and closes the file; false with the reason on failure.
[[nodiscard]] bool finish(QFile& file, QString* why)
{
    // flush() hands Qt's buffer to the system and fsync() brings it to the disk, so they must run
    // in this order and before close(), while the handle is still valid.
    const bool ok = file.flush() && ::fsync(file.handle()) == 0;
    file.close();
    // Closing can fail as well, so the file's error is looked at once more afterwards.
    if (ok && file.error() == QFileDevice::NoError) return true;
    *why =
        QStringLiteral("Cannot write ") + quoted(file.fileName()) + QStringLiteral(": ") + file.errorString();
    return false;
}

// A work file that is removed again unless it was handed on.
class SecureWorkFile
{
public:
    explicit SecureWorkFile(QString path) : m_path(std::move(path)) {}
    ~SecureWorkFile()
    {
        if (!m_path.isEmpty() && !m_handedOn) QFile::remove(m_path);
    }
    SecureWorkFile(const SecureWorkFile&) = delete;
    SecureWorkFile& operator=(const SecureWorkFile&) = delete;
    const QString& path() const { return m_path; }
    void handedOn() { m_handedOn = true; }

private:
    QString m_path;
    bool m_handedOn = false;
};

// The user's cache folder, or the system temporary folder when there is none.
QString workFolder()
{
    VelmoraSettings_Class* root = SettingsIfLoaded();
    const QString cache = root ? root->UserSettings().CachePath() : QString();
    // The cache path counts only when it is absolute and the folder exists; unloaded settings give
    // an empty path and so the temporary folder.
    if (!cache.isEmpty() && QDir::isAbsolutePath(FileSystem::toNative(cache)) &&
        FileSystem::FolderExists(cache))
        return cache;
    return QDir::tempPath();
}
} // namespace

QByteArray SecureTiffMarker()
{
    return QByteArray(kMarkerText) + kFormFeed;
}

bool SaveSecureTiff(const QString& source, const QString& destination)
{
    const QString proc = QStringLiteral("SaveSecureTiff");
    const QString src = FileSystem::toNative(source);
    const QString dst = FileSystem::toNative(destination);
    // Checked before anything is opened, as source and destination may be two spellings of one
    // file.
    if (FileSystem::IsSameFile(src, dst))
        return logFailure(proc, quoted(source) + QStringLiteral(" cannot be written over itself"));
    if (QFileInfo(dst).isDir()) return logFailure(proc, QStringLiteral("Not a file: ") + quoted(destination));

    QFile in(src);
    // The source is opened before the work file is made, so a missing source leaves nothing behind
    // in the destination's folder.
    if (!openForReading(in, proc)) return false;

    const QFileInfo target(dst);
    int err = 0;
    // Recorded while it exists: a run killed before the rename leaves no file unaccounted for.
    FileOps::TemporaryRecord record;
    // The work file lies in the destination's own folder, so the final rename normally stays on
    // one file system; for scan.tif its name begins with ".scan.tif.". It is declared after record
    // and thus destroyed first, so the file is removed while its record still exists.
    SecureWorkFile temp(FileOps::createUnique(target.absolutePath(), u'.' + target.fileName() + u'.',
                                        QStringLiteral(".tmp"), &err, &record));
    if (temp.path().isEmpty())
        return logFailure(proc, QStringLiteral("Cannot create a file beside ") + quoted(destination) +
                                    QStringLiteral(": ") + QString::fromLocal8Bit(strerror(err)));
    QFile out(temp.path());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return logFailure(proc, QStringLiteral("Cannot write ") + quoted(temp.path()) + QStringLiteral(": ") +
                                    out.errorString());
    QString why;
    const QByteArray marker = SecureTiffMarker();
    if (out.write(marker) != marker.size()) {
        why =
            QStringLiteral("Cannot write ") + quoted(temp.path()) + QStringLiteral(": ") + out.errorString();
        return logFailure(proc, why);
    }
    // finish() runs only after a full copy, and it closes the file before the permissions and the
    // rename.
    if (!copyRest(in, out, &why) || !finish(out, &why)) return logFailure(proc, why);

    // The rename puts a new file in the old one's place, so the old access rights are carried over
    // first; a new destination keeps those of the work file.
    if (target.exists()) QFile::setPermissions(temp.path(), target.permissions());
    if (const int renameErr = FileOps::renameOrCopy(temp.path(), dst))
        return logFailure(proc, QStringLiteral("Cannot replace ") + quoted(destination) +
                                    QStringLiteral(": ") + QString::fromLocal8Bit(strerror(renameErr)));
    // From here the destructor must leave the path alone, since the content now belongs to the
    // destination.
    temp.handedOn();
    return true;
}

// A file that cannot be opened is logged and gives false; a readable file without the marker gives
// false with no log entry.
bool IsSecureTiff(const QString& path)
{
    QFile file(FileSystem::toNative(path));
    return openForReading(file, QStringLiteral("IsSecureTiff")) && startsWithMarker(file);
}

bool LoadSecureTiff(const QString& path)
{
    const QString proc = QStringLiteral("LoadSecureTiff");
    QFile in(FileSystem::toNative(path));
    if (!openForReading(in, proc)) return false;
    // A plain file is turned away before a work file exists, logged as a warning rather than an
    // error.
    if (!startsWithMarker(in)) {
        Debug_Code::LogMessage(kImageCodeSecureTiffModule + u'.' + proc + QStringLiteral(": ") + quoted(path) +
                                   QStringLiteral(" is not a secure TIFF file; it is left as it is"),
                               Debug_Code::SevereWarning);
        return false;
    }

    const QString folder = workFolder();
    SecureWorkFile work(Common_Functions::GetTempFilePath(folder));
    if (work.path().isEmpty())
        return logFailure(proc, QStringLiteral("Cannot create a work file in ") + quoted(folder));
    QFile out(FileSystem::toNative(work.path()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return logFailure(proc, QStringLiteral("Cannot write ") + quoted(work.path()) + QStringLiteral(": ") +
                                    out.errorString());
    QString why;
    // The input already stands behind the marker, so only the TIFF's own bytes are copied.
    if (!copyRest(in, out, &why) || !finish(out, &why)) return logFailure(proc, why);
    // The input is closed before its path is replaced; its fileName() stays usable for reading the
    // permissions.
    in.close();

    // The plain file keeps the access rights the file had.
    QFile::setPermissions(out.fileName(), QFileInfo(in.fileName()).permissions());
    // This is the first step that touches the secured file; until here each failure leaves it in
    // place.
    if (!Common_Functions::MoveFileOver(work.path(), path))
        return logFailure(proc, QStringLiteral("Cannot replace ") + quoted(path) +
                                    QStringLiteral(" with the plain TIFF file"));
    work.handedOn();
    return true;
}

} // namespace Image_Code
