#pragma once
// User and computer names, special folders and digests from the operating system.

#include <QByteArray>
#include <QString>

namespace SystemInfo {
// The logged-on user's login name, or "".
QString loggedOnUserName();
// The computer's host name, or "".
QString computerName();
// This process's id.
qint64 processId();
// True while a process of that id runs on this computer (also one of another user).
[[nodiscard]] bool processRuns(qint64 pid);
// When the process of that id started, in clock ticks since the computer started (a
// process id given again later belongs to a process that started later); "" when no such
// process runs or the system does not say.
QString processStartMark(qint64 pid);

// The special folders, by the XDG mapping of this program.
enum class Folder {
    CommonApplicationData,   // XDG_DATA_HOME (the program adds "Pellinor/Velmora")
    UserApplicationData,     // XDG_CONFIG_HOME: the user's settings only, never data folders
    UserMyDocuments,         // the user's documents folder
    ProgramFilesCommonFiles, // XDG_DATA_HOME as well: shared program data
};
QString folderPath(Folder folder);

// MD5 digest of a stream of blocks.
class Md5
{
public:
    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;
    void addData(const char* data, qsizetype size);
    QByteArray result() const;

private:
    struct Impl;
    Impl* d;
};
} // namespace SystemInfo
