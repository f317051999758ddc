/*
 * Answers questions about the user, the machine, processes and standard folders through POSIX
 * calls, /proc and QStandardPaths, and wraps Qt's MD5 hash. The lookups keep no state between
 * calls and report failure as an empty string or false. Md5 is the exception: it gathers data over
 * several addData calls until result is read.
 */
#include "platform/system/SystemInfo.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace SystemInfo {

QString loggedOnUserName()
{
    // The effective user counts here, so a process running under another identity gets that
    // account's name.
    const uid_t uid = geteuid();
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size; 16384 bytes are used then.
    std::string buf(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    passwd pw{};
    passwd* result = nullptr;
    if (getpwuid_r(uid, &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_name)
        return QString::fromLocal8Bit(result->pw_name);
    return QString();
}

QString computerName()
{
    // One byte less than the array is offered, so the zeroed last byte ends the text even if the
    // name is cut.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return QString();
    return QString::fromLocal8Bit(name);
}

qint64 processId()
{
    return static_cast<qint64>(::getpid());
}

bool processRuns(qint64 pid)
{
    // For kill, 0 and negative numbers address process groups rather than one process.
    if (pid <= 0) return false;
    // Signal 0 delivers nothing and just tests for the process; EPERM means that it exists but
    // belongs to someone else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Process numbers are reused, so the start time beside the number tells a later process from the
// earlier one. The mark is meant for comparison, in the kernel's own units.
QString processStartMark(qint64 pid)
{
    if (pid <= 0) return QString();
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return QString();
    const QByteArray line = stat.readAll();
    // The command name (field 2) is in parentheses and may hold blanks: the fields are
    // counted from its closing parenthesis. The start time is field 22.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0) return QString();
    const QList<QByteArray> fields = line.mid(close + 1).simplified().split(' ');
    // fields[0] is field 3 (the state), so field 22 is fields[19].
    if (fields.size() < 20) return QString();
    bool ok = false;
    const qulonglong start = fields.at(19).toULongLong(&ok);
    return ok ? QString::number(start) : QString();
}

QString folderPath(Folder folder)
{
    switch (folder) {
    case Folder::CommonApplicationData:
    case Folder::ProgramFilesCommonFiles:
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    case Folder::UserApplicationData:
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    case Folder::UserMyDocuments:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    return QString();
}

struct Md5::Impl
{
    QCryptographicHash hash{QCryptographicHash::Md5};
};

Md5::Md5() : d(new Impl) {}
Md5::~Md5()
{
    delete d;
}
void Md5::addData(const char* data, qsizetype size)
{
    d->hash.addData(QByteArrayView(data, size));
}
QByteArray Md5::result() const
{
    return d->hash.result();
}
} // namespace SystemInfo
