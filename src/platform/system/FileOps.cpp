#include "platform/system/FileOps.h"

#include "platform/system/FileSystem.h"
#include "platform/system/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOps {
namespace {
constexpr int kUniqueNameAttempts = 100;
constexpr size_t kCopyChunk = size_t(1) << 20;
const QString kTempPrefix = QStringLiteral(".~");
const QString kTempSuffix = QStringLiteral(".tmp");
const QString kRecordSuffix = QStringLiteral(".temp");

struct TemporaryRecords
{
    QMutex mutex;
    QString folder;
    std::atomic<bool> namelessAllowed = true;
    std::atomic<int> serial = 0;
    CopyHook copyHook;
};

TemporaryRecords& temporaryRecords()
{
    static TemporaryRecords records;
    return records;
}

// When this process started, as the system counts it: a record of another process of this
// id that started at another time is an ended process's record.
const QByteArray& ownStartMark()
{
    static const QByteArray mark = SystemInfo::processStartMark(SystemInfo::processId()).toUtf8();
    return mark;
}

// The record's process (of this computer) still runs: the same id, started at the same time.
[[nodiscard]] bool recordsProcessRuns(qint64 pid, const QByteArray& mark)
{
    return pid == SystemInfo::processId() ? mark == ownStartMark()
                                          : SystemInfo::processRuns(pid) &&
                                                SystemInfo::processStartMark(pid).toUtf8() == mark;
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(FileSystem::toNative(path));
}

QString randomPart()
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString s(kUniqueNameLength, Qt::Uninitialized);
    for (QChar& c : s)
        c = QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(36)]);
    return s;
}

// Makes a new entry of a unique name (prefix + random part + suffix) in folder: make makes
// it at the path it is given and returns 0, EEXIST when that name is taken (the next one is
// tried) or another error number. With a record, each name is recorded before an entry of
// that name is made. 0 with the path in *path, or the error number.
int makeUniquelyNamed(const QString& folder, const QString& prefix, const QString& suffix,
                      TemporaryRecord* record, const std::function<int(const QString& path)>& make,
                      QString* path)
{
    for (int attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
        const QString candidate = FileSystem::BuildPath(folder, prefix + randomPart() + suffix);
        if (record)
            if (const int err = record->name(candidate)) return err;
        const int err = make(candidate);
        if (err == EEXIST) continue;
        if (err == 0) *path = candidate;
        return err;
    }
    return EEXIST;
}

// Opens a new file of a unique name for writing; the descriptor, or -errno. With a record,
// each name is recorded before a file of that name is made.
int createExclusive(const QString& folder, const QString& prefix, const QString& suffix, mode_t mode,
                    QString* path, TemporaryRecord* record = nullptr)
{
    int fd = -1;
    const int err = makeUniquelyNamed(
        folder, prefix, suffix, record,
        [&](const QString& candidate) {
            fd = ::open(native(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            return fd >= 0 ? 0 : errno;
        },
        path);
    return err == 0 ? fd : -err;
}

QString folderOf(const QString& path)
{
    const QString parent = FileSystem::GetParentFolderName(path);
    return parent.isEmpty() ? QStringLiteral(".") : parent;
}

int copyContent(int from, int to)
{
    bool plain = false;
    for (;;) {
        if (!plain) {
            const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, kCopyChunk, 0);
            if (n > 0) continue;
            if (n == 0) return 0;
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
            plain = true; // this pair of file systems cannot copy in the kernel
        }
        static thread_local QByteArray buffer(kCopyChunk, Qt::Uninitialized);
        const ssize_t n = ::read(from, buffer.data(), kCopyChunk);
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer.constData() + done, n - done);
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += w;
        }
    }
}
} // namespace

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // The bytes written so far may sit in the system's cache: a disk that is full (or fails)
    // says so at the sync, which the commit would pass over.
    if (::fsync(file.handle()) != 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

namespace {
[[nodiscard]] bool failWith(QString* error, int err)
{
    if (error) *error = QString::fromLocal8Bit(std::strerror(err));
    return false;
}

// Writes all of bytes at offset; 0 or the error number.
int writeAllAt(int fd, const QByteArray& bytes, off_t offset)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t w = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), offset + done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (w == 0) return ENOSPC;
        done += w;
    }
    return 0;
}
} // namespace

bool overwriteInPlace(const QString& path, const QByteArray& bytes, QString* error)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return failWith(error, errno);
    struct stat st
    {
    };
    int err = ::fstat(fd, &st) != 0 ? errno : 0;
    if (err == 0 && (!S_ISREG(st.st_mode) || st.st_size != off_t(bytes.size()))) err = EINVAL;
    if (err == 0) err = writeAllAt(fd, bytes, 0);
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    return err == 0 || failWith(error, err);
}

bool appendWhole(const QString& path, const QByteArray& bytes, bool sync, QString* error)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return failWith(error, errno);
    struct stat st
    {
    };
    int err = ::fstat(fd, &st) != 0 ? errno : 0;
    const off_t before = st.st_size;
    for (qsizetype done = 0; err == 0 && done < bytes.size();) {
        const ssize_t w = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (w < 0) {
            if (errno != EINTR) err = errno;
            continue;
        }
        if (w == 0) err = ENOSPC;
        done += w;
    }
    if (err == 0 && sync && ::fsync(fd) != 0) err = errno;
    // What went in part way comes off again (a regular file; a device cannot be cut).
    if (err != 0 && S_ISREG(st.st_mode)) (void)::ftruncate(fd, before);
    if (::close(fd) != 0 && err == 0) err = errno;
    return err == 0 || failWith(error, err);
}

namespace {
// A new file without a name in folder (O_TMPFILE): the descriptor, or -errno. It has a name
// only once it is linked into the folder; a process ended before that leaves nothing.
int openNameless(const QString& folder)
{
    // The file is linked through its /proc descriptor name: without /proc it cannot be.
    static const bool procFds = ::access("/proc/self/fd", X_OK) == 0;
    if (!temporaryRecords().namelessAllowed || !procFds) return -EOPNOTSUPP;
    const int fd = ::open(native(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    return fd >= 0 ? fd : -errno;
}

// How a file system (some network file systems, FUSE) says it makes no file without a name.
[[nodiscard]] bool namelessRefused(int err)
{
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

// Gives the nameless file of fd the name path, failing on an existing file of that name.
int linkNameless(int fd, const QString& path)
{
    const QByteArray proc = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, native(path).constData(), AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
}

// Puts the nameless file of fd in place of target: no link replaces a file, so it takes a
// recorded temporary name first and is renamed over target from there.
int linkNamelessOver(int fd, const QString& target, TemporaryRecord& record)
{
    QString temp;
    if (const int err = makeUniquelyNamed(
            folderOf(target), kTempPrefix, kTempSuffix, &record,
            [fd](const QString& candidate) { return linkNameless(fd, candidate); }, &temp))
        return err;
    if (::rename(native(temp).constData(), native(target).constData()) == 0) return 0;
    const int renameError = errno;
    ::unlink(native(temp).constData());
    return renameError;
}

// The copy of copyOver (replace) and copyToNew (not replace).
int copyInto(const QString& source, const QString& target, bool replace, const std::function<void()>& beforeIn)
{
    const int from = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return errno;
    struct stat st
    {
    };
    if (::fstat(from, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(from);
        return err;
    }

    const QString folder = folderOf(target);
    TemporaryRecord record;
    QString temp; // the named temporary file, where the file system makes no nameless one
    int to = openNameless(folder);
    if (to < 0 && namelessRefused(-to)) to = createExclusive(folder, kTempPrefix, kTempSuffix, 0600, &temp, &record);
    if (to < 0) {
        ::close(from);
        return -to;
    }

    int err = copyContent(from, to);
    ::close(from);
    if (err == 0 && ::fchmod(to, st.st_mode & 07777) != 0) err = errno;
    const struct timespec times[2] = {{0, UTIME_OMIT}, st.st_mtim};
    if (err == 0 && ::futimens(to, times) != 0) err = errno;
    if (err == 0 && ::fsync(to) != 0) err = errno;
    const auto goingIn = [&] {
        if (const CopyHook& hook = temporaryRecords().copyHook) hook(target);
        if (beforeIn) beforeIn();
    };
    if (temp.isEmpty()) {
        if (err == 0) goingIn();
        if (err == 0) err = replace ? linkNamelessOver(to, target, record) : linkNameless(to, target);
        ::close(to);
        return err;
    }
    if (::close(to) != 0 && err == 0) err = errno;
    if (err == 0) goingIn();
    if (err == 0)
        err = replace ? (::rename(native(temp).constData(), native(target).constData()) == 0 ? 0 : errno)
                      : renameNoReplace(temp, target);
    if (err != 0) ::unlink(native(temp).constData());
    return err;
}
} // namespace

TemporaryRecord::~TemporaryRecord()
{
    if (!m_path.isEmpty()) ::unlink(native(m_path).constData());
}

int TemporaryRecord::name(const QString& temp)
{
    if (m_path.isEmpty()) {
        int err = 0;
        m_path = newRecordPath(kRecordSuffix, &err);
        if (m_path.isEmpty()) return err;
    }
    const QByteArray content = recordHead() + native(QFileInfo(temp).absoluteFilePath());
    const int fd = ::open(native(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    int err = writeAllAt(fd, content, 0);
    if (::close(fd) != 0 && err == 0) err = errno;
    return err;
}

int copyToNew(const QString& source, const QString& target, const std::function<void()>& beforeIn)
{
    return copyInto(source, target, false, beforeIn);
}

int copyOver(const QString& source, const QString& target, const std::function<void()>& beforeIn)
{
    return copyInto(source, target, true, beforeIn);
}

void setTemporaryRecordFolder(const QString& folder)
{
    TemporaryRecords& records = temporaryRecords();
    QMutexLocker lock(&records.mutex);
    records.folder = folder;
}

QString temporaryRecordFolder()
{
    TemporaryRecords& records = temporaryRecords();
    QMutexLocker lock(&records.mutex);
    return records.folder;
}

CopyHook setCopyHook(CopyHook hook)
{
    std::swap(temporaryRecords().copyHook, hook);
    return hook;
}

void setNamelessFilesAllowed(bool allowed)
{
    temporaryRecords().namelessAllowed = allowed;
}

int removeLeftTemporaries(QStringList* removed, QStringList* kept)
{
    const QString folder = temporaryRecordFolder();
    if (folder.isEmpty()) return 0;
    static const QRegularExpression recordName(QStringLiteral("^(.*)-(\\d+)-(\\d+)\\.temp$"));
    const auto keep = [kept](const QString& text) {
        if (kept) kept->append(text);
    };
    const QString computer = SystemInfo::computerName();
    int count = 0;
    for (const QFileInfo& entry : QDir(folder).entryInfoList({u'*' + kRecordSuffix}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch name = recordName.match(entry.fileName());
        if (!name.hasMatch()) continue;
        if (name.captured(1) != computer) continue; // another computer's process: it may run
        QFile file(entry.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) {
            keep(entry.absoluteFilePath() + QStringLiteral(": ") + file.errorString());
            continue;
        }
        const QByteArray content = file.readAll();
        file.close();
        const qsizetype newline = content.indexOf('\n');
        const QByteArray mark = content.left(newline);
        const QString temp = QFile::decodeName(content.mid(newline + 1));
        if (recordsProcessRuns(name.captured(2).toLongLong(), mark)) continue; // the file is in use
        if (newline < 0 || !QFileInfo(temp).isAbsolute() || !QFileInfo(temp).fileName().startsWith(u'.')) {
            keep(entry.absoluteFilePath() + QStringLiteral(" names no hidden temporary file"));
            continue;
        }
        struct stat st
        {
        };
        if (::lstat(native(temp).constData(), &st) == 0) {
            if (!S_ISREG(st.st_mode)) {
                keep(entry.absoluteFilePath() + QStringLiteral(" names ") + temp +
                     QStringLiteral(", which is no file"));
                continue;
            }
            if (::unlink(native(temp).constData()) != 0) {
                keep(temp + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
                continue;
            }
            if (removed) removed->append(temp);
            ++count;
        } else if (errno != ENOENT) {
            keep(temp + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
            continue;
        }
        QFile::remove(entry.absoluteFilePath());
    }
    return count;
}

QString newRecordPath(const QString& suffix, int* error)
{
    *error = 0;
    TemporaryRecords& records = temporaryRecords();
    QMutexLocker lock(&records.mutex);
    if (records.folder.isEmpty()) return QString();
    if (!QDir().mkpath(records.folder)) {
        *error = errno ? errno : EACCES;
        return QString();
    }
    return FileSystem::BuildPath(records.folder, SystemInfo::computerName() + u'-' +
                                                     QString::number(SystemInfo::processId()) + u'-' +
                                                     QString::number(++records.serial) + suffix);
}

QByteArray recordHead()
{
    return ownStartMark() + '\n';
}

QList<std::pair<QString, QByteArray>> leftRecords(const QString& suffix)
{
    QList<std::pair<QString, QByteArray>> left;
    const QString folder = temporaryRecordFolder();
    if (folder.isEmpty()) return left;
    static const QRegularExpression recordName(QStringLiteral("^(.*)-(\\d+)-(\\d+)(\\..*)$"));
    const QString computer = SystemInfo::computerName();
    for (const QFileInfo& entry : QDir(folder).entryInfoList({u'*' + suffix}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch name = recordName.match(entry.fileName());
        if (!name.hasMatch() || name.captured(4) != suffix) continue;
        if (name.captured(1) != computer) continue; // another computer's process: it may run
        QFile file(entry.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray content = file.readAll();
        const qsizetype newline = content.indexOf('\n');
        if (newline < 0 || recordsProcessRuns(name.captured(2).toLongLong(), content.left(newline))) continue;
        left.append({entry.absoluteFilePath(), content.mid(newline + 1)});
    }
    return left;
}

int renameOrCopy(const QString& source, const QString& target)
{
    if (::rename(native(source).constData(), native(target).constData()) == 0) return 0;
    return errno == EXDEV ? copyOver(source, target) : errno;
}

int renameNoReplace(const QString& source, const QString& target)
{
    return renameNoReplace(native(source), native(target));
}

int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the no-replace rename: a hard link fails on an existing target.
    if (::link(from.constData(), to.constData()) != 0) return errno;
    ::unlink(from.constData());
    return 0;
}

QString createUnique(const QString& folder, const QString& prefix, const QString& suffix, int* error,
                     TemporaryRecord* record)
{
    QString path;
    const int fd = createExclusive(folder, prefix, suffix, 0666, &path, record);
    if (fd < 0) {
        if (error) *error = -fd;
        return QString();
    }
    ::close(fd);
    return path;
}

int makeFolder(const QString& path)
{
    return ::mkdir(native(path).constData(), 0777) == 0 ? 0 : errno;
}
} // namespace FileOps
