/*
 * Deletes, copies, moves, reads and writes files and creates folders, turning low-level failures
 * into the program's own errors. The file operations return an errno, which fileError translates;
 * raising functions throw the result, and the public ones mostly run their work inside Trap, which
 * turns it into false. Both kinds of move share one path: work out the real target, copy or
 * rename, then let finishMove delete the source. The text readers go through readText or the same
 * decoder, so callers see CR LF line ends whatever the file holds. The state shared with the error
 * code is the current error, which is set before logging.
 */
#include "foundation/Common_Functions_Files.h"

#include "foundation/AppError.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/DateTime_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/Trap.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "platform/system/FileTimes.h"
#include "platform/text/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>

namespace Common_Functions {
namespace {
const QString kCommonFunctionsFilesModule = QStringLiteral("Common_Functions");
const QString kCrLf = QStringLiteral("\r\n");

// A moved or copied file may take a moment to show on a network share.
constexpr int kTargetWaitMs = 5000;
// With a wait of 5000 ms this gives about 50 looks at the target before the wait ends.
constexpr int kTargetPollMs = 100;
// How hard a move insists on removing its source.
constexpr int32_t kSourceDeleteAttempts = 20;
// 20 tries with 100 ms after each failed one hold the caller up for about two seconds at worst,
// plus the time of the deletes themselves.
constexpr int32_t kSourceDeletePauseMs = 100;

// Maps an errno to the program's error number and text. The second field stays empty because the
// procedure is not known here; raiseFileError supplies it. A code without a case of its own,
// EISDIR for example, ends as the general access error.
ErrorInfo fileError(int err)
{
    switch (err) {
    case ENOENT:
        return {Err::FileNotFound, QString(), QStringLiteral("File not found")};
    case ENOTDIR:
        return {Err::PathNotFound, QString(), QStringLiteral("Path not found")};
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY:
        return {Err::PermissionDenied, QString(), QStringLiteral("Permission denied")};
    case EEXIST:
        return {Err::FileAlreadyExists, QString(), QStringLiteral("File already exists")};
    case ENOSPC:
    case EDQUOT:
        return {Err::DiskFull, QString(), QStringLiteral("Disk full")};
    default:
        return {Err::PathFileAccessError, QString(), QStringLiteral("Path/File access error")};
    }
}

[[noreturn]] void raiseFileError(int err, const QString& procedure)
{
    const ErrorInfo e = fileError(err);
    Err::raise(e.number, procedure, e.description);
}

// Why a QFile could not be opened, in the program's terms.
ErrorInfo openError(const QString& path)
{
    // The checks run from the most specific cause to the least. For "/a/b.txt" a missing "/a"
    // gives "Path not found", and an existing "/a" without b.txt gives "File not found". A file
    // that exists but did not open is taken as "Permission denied".
    if (FileSystem::FolderExists(path)) return fileError(EISDIR);
    const QString parent = FileSystem::GetParentFolderName(path);
    // A bare file name has no parent part, so the folder check is skipped for it.
    if (!parent.isEmpty() && !FileSystem::FolderExists(parent)) return fileError(ENOTDIR);
    return fileError(FileSystem::FileExists(path) ? EACCES : ENOENT);
}

void copyOrRaise(const QString& source, const QString& target, const QString& procedure)
{
    // copyOver returns 0 on success and an errno otherwise, so any non-zero value is raised.
    // Callers that must not throw wrap this in Trap or a try block.
    if (const int err = FileOps::copyOver(source, target)) raiseFileError(err, procedure);
}

// A target that is an existing folder receives the file under its own name.
QString moveTarget(const QString& source, const QString& target)
{
    return FileSystem::FolderExists(target) ? FileSystem::BuildPath(target, FileSystem::GetFileName(source))
                                            : target;
}

// The end both moves share: wait for the target to show, then delete the source.
// A source that stays behind makes the move a failure, so that nobody takes the
// file up a second time.
[[nodiscard]] bool finishMove(const QString& source, const QString& target, bool ok, const QString& procedure)
{
    if (ok) {
        QElapsedTimer waited;
        waited.start();
        // The time limit is tested together with the file, so a target that shows at once costs no
        // sleep.
        while (!FileSystem::FileExists(target) && waited.elapsed() < kTargetWaitMs)
            QThread::msleep(kTargetPollMs);
    }
    // The target is looked for again because the loop above may have ended on the time limit. The
    // source is deleted only when its replacement can be seen; otherwise the only reachable copy
    // could be lost. After a plain rename the source is gone already, and DeleteUntilGone returns
    // true on its first pass.
    if (ok && FileSystem::FileExists(target) &&
        !DeleteUntilGone(source, kSourceDeleteAttempts, kSourceDeletePauseMs)) {
        Debug_Code::LogError(kCommonFunctionsFilesModule, procedure,
                             QStringLiteral("'") + source + QStringLiteral("' was copied to '") + target +
                                 QStringLiteral("' but could not be deleted"));
        ok = false;
    }
    return ok;
}

QString readText(const QString& path, bool wholeFile, const QString& procedure)
{
    QFile file(FileSystem::toNative(path));
    if (!file.open(QIODevice::ReadOnly)) {
        // The current error is set before LogError, which is given only the module and procedure
        // here.
        Err::setCurrent(openError(path));
        Debug_Code::LogError(kCommonFunctionsFilesModule, procedure);
        return QString();
    }
    const QByteArray bytes = wholeFile ? file.readAll() : file.readLine();
    // readAll and readLine have no failure result of their own: a read that breaks off just
    // returns fewer bytes. Only error() tells that apart from a short or empty file.
    if (file.error() != QFileDevice::NoError) {
        Err::setCurrent({Err::PathFileAccessError, procedure, file.errorString()});
        Debug_Code::LogError(kCommonFunctionsFilesModule, procedure);
        return QString();
    }
    const QString text = TextCodec::toCrLf(TextCodec::decode(bytes));
    if (wholeFile) return text;
    // The line break was made CR LF just above, so two characters are cut whichever form the file
    // used: "abc" and LF becomes "abc". A last line without a break is returned as it is.
    return text.endsWith(kCrLf) ? text.chopped(2) : text;
}

// The names of the files directly in folder that match the wildcard (case ignored),
// in name order. Only regular files (and links to them): a pipe or socket is never
// copied or deleted by a wildcard.
QStringList filesMatching(const QString& folder, const QString& wildcard)
{
    // An empty folder part, as in the bare pattern "*.tmp", means the current folder.
    const QDir dir(FileSystem::toNative(folder.isEmpty() ? QStringLiteral(".") : folder));
    // The list is complete before the caller deletes or moves anything, so those changes cannot
    // disturb the search. It holds bare names, which callers must join to the folder again.
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    names.removeIf([&](const QString& name) { return !FileNameMatchesWildcard(name, wildcard, true); });
    return names;
}

// A new empty file of an unguessable name, created so that nobody else can have made
// it first; its path, or empty (logged).
QString createTempFile(const QString& folder, const QString& suffix, const QString& procedure)
{
    int err = 0;
    const QString path = FileOps::createUnique(folder, QStringLiteral("vlm"), suffix, &err);
    if (path.isEmpty()) {
        // err has a meaning only when no path came back, so it is not looked at after a success.
        Err::setCurrent(fileError(err));
        Debug_Code::LogError(kCommonFunctionsFilesModule, procedure);
    }
    return path;
}

QStringList splitContent(const QString& content, const QString& delimiter)
{
    // Splitting an empty text would give one empty piece, and an empty file would then count as
    // one line. Since readText returns an empty text on failure too, an unreadable file also gives
    // no pieces.
    return content.isEmpty() ? QStringList()
                             : content.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
}
} // namespace

// --- Deleting

void DeleteFileIfExists(const QString& path)
{
    // The result of remove is ignored on purpose of silence; a caller that must know looks for the
    // file again afterwards, as RemoveFileOrName and DeleteUntilGone do.
    if (FileSystem::FileExists(path)) QFile::remove(FileSystem::toNative(path));
}

bool RemoveFileOrName(const QString& module, const QString& procedure, const QString& path)
{
    // An empty path names no file, so there is nothing left to remove and that counts as success.
    if (path.isEmpty()) return true;
    DeleteFileIfExists(path);
    if (!FileSystem::FileExists(path)) return true;
    Debug_Code::LogError(module, procedure,
                         QStringLiteral("The file ") + path + QStringLiteral(" could not be removed; it stays where it is"));
    return false;
}

void DeleteFilesQuietly(const QString& path)
{
    const QString name = FileSystem::GetFileName(path);
    // Only the file name is searched for wildcards. A "*" or "?" in the folder part is taken as an
    // ordinary character.
    if (!name.contains(u'*') && !name.contains(u'?')) {
        DeleteFileIfExists(path);
        return;
    }
    const QString folder = FileSystem::GetParentFolderName(path);
    for (const QString& match : filesMatching(folder, name))
        QFile::remove(FileSystem::toNative(FileSystem::BuildPath(folder, match)));
}

void DeleteFileList(const QStringList& paths)
{
    for (const QString& p : paths)
        DeleteFileIfExists(p);
}

// The first try is made whatever attempts says, even for 0. n counts failed tries, so attempts 20
// means at most 20 deletes in all, each failed one followed by the pause. A file that is missing
// from the start returns true without a pause.
bool DeleteUntilGone(const QString& path, int32_t attempts, int32_t pauseMs)
{
    int32_t n = 0;
    do {
        Debug_Code::LogMessage(QStringLiteral("Forcing Delete of ") + path, Debug_Code::Info);
        DeleteFileIfExists(path);
        if (FileSystem::FileExists(path)) {
            ++n;
            Debug_Code::LogMessage(QStringLiteral("Trying to Delete again '") + path + QStringLiteral("' ") +
                                       QString::number(n),
                                   Debug_Code::Warning);
            // msleep takes an unsigned value; a negative pause would turn into an enormous one, so
            // it is raised to 0 first.
            QThread::msleep(static_cast<unsigned long>(std::max(pauseMs, 0)));
        }
    } while (FileSystem::FileExists(path) && n < attempts);
    if (FileSystem::FileExists(path)) {
        Debug_Code::LogMessage(QStringLiteral("Failed to delete file '") + path + QStringLiteral("' after ") +
                                   QString::number(n) + QStringLiteral(" attempts."),
                               Debug_Code::SevereWarning);
        return false;
    }
    return true;
}

// --- Copying and moving

bool CopyFileOver(const QString& source, const QString& target)
{
    // A file copied onto itself is already where it should be, so this is settled before any
    // copying starts.
    if (FileSystem::IsSameFile(source, target)) return true;
    // A missing source returns here, before Trap, and so leaves no log entry; only a failed copy
    // is logged.
    if (!FileSystem::FileExists(source)) return false;
    const QString proc = QStringLiteral("CopyFileOver");
    return Trap(kCommonFunctionsFilesModule, proc, [&] { copyOrRaise(source, target, proc); });
}

bool CopyExistingFile(const QString& source, const QString& target, bool showMessage)
{
    const QString proc = QStringLiteral("CopyExistingFile");
    // Unlike CopyFileOver, a missing source is a success here, so true does not prove that the
    // target exists.
    if (!FileSystem::FileExists(source)) return true;
    try {
        copyOrRaise(source, target, proc);
    } catch (const std::exception& e) {
        Err::trap(e);
        // The error is kept because showing the message runs other code that may change the
        // current one. It is put back below, so that the log entry is about the copy.
        const ErrorInfo error = Err::current();
        if (showMessage)
            Debug_Code::LoggedMsgBox(QStringLiteral("File copy of '") + source + QStringLiteral("' to '") +
                                         target + QStringLiteral("' failed.") + kCrLf + kCrLf +
                                         QString::number(error.number) + QStringLiteral(": ") +
                                         error.description,
                                     MsgBoxStyle::Critical, QStringLiteral("File Copy Failed"));
        Err::setCurrent(error);
        Debug_Code::LogError(kCommonFunctionsFilesModule, proc);
        return false;
    }
    return true;
}

void CopyFileClearAttributes(const QString& source, const QString& target)
{
    const QString proc = QStringLiteral("CopyFileClearAttributes");
    copyOrRaise(source, target, proc);
    QFile copy(FileSystem::toNative(target));
    const auto perms = copy.permissions();
    // Only the owner's write bit is added, and only when it is missing; the other permissions stay
    // as the copy got them. A failure is raised as "Permission denied", and the copied file is
    // then still at the target.
    if (!(perms & QFileDevice::WriteOwner) && !copy.setPermissions(perms | QFileDevice::WriteOwner))
        raiseFileError(EACCES, proc);
}

void ClearFileAttributes(const QString& path)
{
    if (!FileSystem::FileExists(path)) return;
    QFile file(FileSystem::toNative(path));
    const auto perms = file.permissions();
    // The result is not checked: a file whose permissions cannot be changed simply stays
    // read-only.
    if (!(perms & QFileDevice::WriteOwner)) file.setPermissions(perms | QFileDevice::WriteOwner);
}

bool MoveFileOver(const QString& source, const QString& target)
{
    return MoveFileOver(source, target, nullptr);
}

bool MoveFileOver(const QString& source, const QString& target, QString* reason)
{
    const QString proc = QStringLiteral("MoveFileOver");
    if (FileSystem::IsSameFile(source, target)) return true;
    const QString dest = moveTarget(source, target);
    // Without this second check, moving "/in/a.tif" to "/in" would work out "/in/a.tif" as its own
    // target, and finishMove would then delete the only file. The first check cannot see this,
    // because it compares the file with the folder.
    if (FileSystem::IsSameFile(source, dest)) // moved into its own folder: it is there already
        return true;
    const bool copied = Trap(kCommonFunctionsFilesModule, proc, [&] { copyOrRaise(source, dest, proc); });
    // The reason is read before finishMove runs, while the current error is still the one from the
    // copy.
    if (!copied && reason) *reason = Err::current().description;
    const bool moved = finishMove(source, dest, copied, proc);
    // This text is for the case where the copy succeeded and only the delete failed. After a
    // successful move *reason is left untouched.
    if (copied && !moved && reason)
        *reason = QStringLiteral("the copy in ") + source + QStringLiteral(" could not be deleted");
    return moved;
}

bool MoveFile_Extended(const QString& source, const QString& target)
{
    const QString proc = QStringLiteral("MoveFile_Extended");
    if (FileSystem::IsSameFile(source, target)) return true;
    const QString dest = moveTarget(source, target);
    if (FileSystem::IsSameFile(source, dest)) return true;
    // The test comes before anything is changed, so a refused move leaves an existing target as it
    // was. Nothing is logged here for this case.
    if (DateTime_Code::isFileInUse(source)) return false;
    const bool ok = Trap(kCommonFunctionsFilesModule, proc, [&] {
        // A missing source is raised under its own error before the target is touched.
        if (!FileSystem::FileExists(source)) raiseFileError(ENOENT, proc);
        // A target file is replaced only now that the move goes ahead, in the same step.
        if (const int err = FileOps::renameOrCopy(source, dest)) raiseFileError(err, proc);
    });
    return finishMove(source, dest, ok, proc);
}

bool MoveFilesOver(const QString& source, const QString& targetFolder)
{
    QString folder = source;
    QString wildcard = QStringLiteral("*");
    if (!FileSystem::FolderExists(source)) {
        folder = FileSystem::GetParentFolderName(source);
        wildcard = FileSystem::GetFileName(source);
    }
    if (FileSystem::IsSameFile(folder.isEmpty() ? QStringLiteral(".") : folder, targetFolder)) return true;
    bool ok = true;
    // MoveFileOver stands to the left of && so that it runs for each file even after an earlier
    // one failed. With the operands swapped, the first failure would stop the remaining moves.
    for (const QString& name : filesMatching(folder, wildcard))
        ok = MoveFileOver(FileSystem::BuildPath(folder, name), targetFolder) && ok;
    return ok;
}

bool SendCopyOfDocumentTo(const QString& file, const QString& folder)
{
    const QString proc = QStringLiteral("SendCopyOfDocumentTo");
    return Trap(kCommonFunctionsFilesModule, proc, [&] {
        // With false the folder error is raised into the surrounding Trap, so no copy is tried
        // into a folder that could not be made.
        MakeDirectoryTree(folder, false);
        copyOrRaise(file, FileSystem::BuildPath(folder, FileSystem::GetFileName(file)), proc);
        Debug_Code::LogMessage(QStringLiteral("Creating Copy Of ") + file + QStringLiteral(" in ") + folder,
                               Debug_Code::Info);
    });
}

// --- Folders and names

void MakeDirectoryTree(const QString& folder, bool handleErrors)
{
    const QString proc = QStringLiteral("MakeDirectoryTree");
    // With handleErrors each step's error is logged and the next step still runs: the
    // caller asked for that, and a folder not made fails the write into it, which reports.
    auto step = [&](auto&& body) {
        if (handleErrors)
            TrapAndGoOn(kCommonFunctionsFilesModule, proc, body);
        else
            body();
    };

    // Drive and share paths are absolute already, and resolving them would lose their
    // root ("C:\" is not its drive name "C:"; a share keeps its two leading separators).
    const QString path = HasDriveName(folder) ? folder : FileSystem::GetAbsolutePathName(folder);
    // An existing folder ends the recursion. For "/a/b/c" where only "/a" exists, the call for c
    // calls b, which calls a and returns here; then b is made, and after it c.
    if (FileSystem::FolderExists(path)) return;
    step([&] {
        if (path == FileSystem::GetDriveName(path))
            Err::raise(Err::ShareMissing, proc,
                       QStringLiteral("MakeDirectoryTree:  drive or network share does not exist - '") +
                           folder + QStringLiteral("'"));
    });
    step([&] {
        // Parents must come first, because a folder can be made only inside an existing one. They
        // are made with false even when errors are handled: the first failure further up stops
        // that chain and is logged once by this step.
        const QString parent = FileSystem::GetParentFolderName(path);
        if (!parent.isEmpty()) MakeDirectoryTree(parent, false);
    });
    step([&] {
        // A drive ("C:\...") or network share ("\\server\share\...") path names a place
        // that Linux cannot reach by that name; it is never made as a local folder named so.
        if (HasDriveName(path)) raiseFileError(ENOTDIR, proc);
        // Another process (a second routing copy on the same folders) may make the folder
        // between the check above and here: the folder made meanwhile is the one wanted.
        const int err = FileOps::makeFolder(path);
        // EEXIST alone is not enough to go on: a plain file of that name gives it too, and then
        // the error is raised.
        if (err != 0 && !(err == EEXIST && FileSystem::FolderExists(path))) raiseFileError(err, proc);
    });
}

int32_t FolderIsChildOf(const QString& parent, const QString& folder, CompareMode mode)
{
    // Both names are made absolute first, so a relative and a full spelling of one folder can
    // match.
    const QString p = FileSystem::GetAbsolutePathName(parent);
    QString f = FileSystem::GetAbsolutePathName(folder);
    const Qt::CaseSensitivity cs = caseFor(mode);
    if (p.compare(f, cs) == 0) return 0;
    // With an empty parent the walk below would go on until the folder name was empty too, and the
    // two would then count as a match.
    if (p.isEmpty()) return -1;
    // Walk up by whole folder names: "/ab/c" is not inside "/a".
    while (f.size() > p.size())
        f = FileSystem::GetParentFolderName(f);
    // For parent "/a", the folder "/a/b/c" shrinks to "/a/b" and then "/a", which matches and
    // gives 1. "/ab/c" shrinks to "/ab" and then "/", which does not, and gives -1.
    return f.compare(p, cs) == 0 ? 1 : -1;
}

QString GetTempFilePath(const QString& folder)
{
    // The file exists on return, which reserves its name; deleting it is up to the caller.
    return createTempFile(folder, QStringLiteral(".tmp"), QStringLiteral("GetTempFilePath"));
}

QString GetTempFileNameWithExtension(const QString& extension)
{
    // "pdf" and ".pdf" both end as ".pdf". An empty extension, or a lone dot, gives a name without
    // a suffix.
    const QString ext = extension.startsWith(u'.') ? extension.mid(1) : extension;
    return createTempFile(QDir::tempPath(), ext.isEmpty() ? QString() : QStringLiteral(".") + ext,
                          QStringLiteral("GetTempFileNameWithExtension"));
}

QString FindFileInPath(const QString& fileName)
{
    QStringList folders = qEnvironmentVariable("PATH").split(QDir::listSeparator());
    // min keeps the insert position inside the list: with only one folder in PATH the program's
    // folder goes second instead of third. The order matters because the first folder holding the
    // file wins.
    folders.insert(std::min<qsizetype>(2, folders.size()), QCoreApplication::applicationDirPath());
    for (const QString& folder : folders) {
        if (FileSystem::FileExists(FileSystem::BuildPath(folder, fileName)))
            return FileSystem::GetAbsolutePathName(folder);
    }
    return QString();
}

// --- Text files

bool AppendToFile(const QString& path, const QString& line)
{
    return AppendBytesToFile(path, line.toUtf8());
}

bool AppendBytesToFile(const QString& path, const QByteArray& line, bool sync, QString* error)
{
    QString why;
    // The line and its CR LF are handed over as one block, so the line break cannot be separated
    // from its line by a second append.
    if (FileOps::appendWhole(path, line + "\r\n", sync, &why)) return true;
    Debug_Code::LogError(QStringLiteral("Common_Functions"), QStringLiteral("AppendToFile"),
                         why + QStringLiteral(" - ") + path);
    if (error) *error = why;
    return false;
}

bool OverwriteFile(const QString& path, const QString& text, bool addLineBreak)
{
    const QString proc = QStringLiteral("OverwriteFile");
    return Trap(kCommonFunctionsFilesModule, proc, [&] {
        // The old file is removed rather than written into, so a read-only file can be replaced
        // where its folder allows it, and a link is replaced itself instead of the file it points
        // to. The new file does not take over the old permissions.
        if (FileSystem::FileExists(path) && !QFile::remove(FileSystem::toNative(path)))
            raiseFileError(EACCES, proc);
        QFile file(FileSystem::toNative(path));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            const ErrorInfo e = openError(path);
            Err::raise(e.number, proc, e.description);
        }
        const QByteArray bytes = (addLineBreak ? text + kCrLf : text).toUtf8();
        // write may only fill QFile's buffer, so a full disk can first show at flush; both are
        // checked. Either failure is reported as "Disk full".
        if (file.write(bytes) != bytes.size() || !file.flush()) raiseFileError(ENOSPC, proc);
    });
}

QString ReadFromFile(const QString& path, bool wholeFile)
{
    return readText(path, wholeFile, QStringLiteral("ReadFromFile"));
}

ReadWithinResult ReadFromFileWithin(const QString& path, qint64 maxBytes, QString* text, QString* error)
{
    // Cleared first, so no failure leaves text from an earlier call behind. Failures go only to
    // the result and *error; nothing is logged here.
    if (text) text->clear();
    const auto failed = [&](ReadWithinResult result, const QString& why) {
        if (error) *error = why;
        return result;
    };
    const auto tooLarge = [&] {
        return failed(ReadWithinResult::TooLarge,
                      QStringLiteral("%1 is larger than %2 bytes and is not read").arg(path).arg(maxBytes));
    };
    QFile file(FileSystem::toNative(path));
    if (!file.open(QIODevice::ReadOnly))
        return failed(ReadWithinResult::Failed,
                      QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    if (file.size() > maxBytes) return tooLarge();
    // One byte more than the limit tells a file that grew, or a device that reports no size.
    const QByteArray bytes = file.read(maxBytes + 1);
    // With a limit of 10 up to 11 bytes are read, and the eleventh proves that there is more. The
    // limit counts bytes in the file; the text can come out longer, since a lone LF becomes CR LF.
    if (bytes.size() > maxBytes) return tooLarge();
    if (file.error() != QFileDevice::NoError)
        return failed(ReadWithinResult::Failed,
                      QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    if (text) *text = TextCodec::toCrLf(TextCodec::decode(bytes));
    return ReadWithinResult::Read;
}

QStringList ReadFileToArray(const QString& path, const QString& delimiter)
{
    return splitContent(readText(path, true, QStringLiteral("ReadFileToArray")), delimiter);
}

int32_t CountFileLines(const QString& path, bool skipEmpty)
{
    // "a", CR LF, "b", CR LF gives the pieces "a", "b" and "", so the count is 3, or 2 with
    // skipEmpty.
    const QStringList pieces = splitContent(readText(path, true, QStringLiteral("CountFileLines")), kCrLf);
    if (!skipEmpty) return static_cast<int32_t>(pieces.size());
    return static_cast<int32_t>(
        std::count_if(pieces.begin(), pieces.end(), [](const QString& s) { return !s.isEmpty(); }));
}

bool RemoveLastLineOfFile(const QString& path, bool dropTrailingEmpty)
{
    QStringList lines = readText(path, true, QStringLiteral("RemoveLastLineOfFile")).split(kCrLf);
    // split returns at least one piece even for an empty text, so last() has something to look at.
    if (dropTrailingEmpty && lines.last().isEmpty()) lines.removeLast();
    // From "a", "b" and a final CR LF, dropTrailingEmpty leaves "a" and "b", and b is removed
    // here. Without it only the empty piece goes, and the rewrite adds its line break back. A
    // single line leaves one empty piece, written as a lone CR LF.
    if (lines.size() > 1)
        lines.removeLast();
    else
        lines = QStringList{QString()};
    return OverwriteFile(path, lines.join(kCrLf), true);
}

bool FileIsMissingOrEmpty(const QString& path)
{
    if (!FileSystem::FileExists(path)) return true;
    return QFileInfo(FileSystem::toNative(path)).size() == 0;
}

// --- File times

QDateTime GetFileCreationDate(const QString& path)
{
    // A status that cannot be read is treated like a missing file.
    const auto st = FileSystem::FileExists(path) ? FileTimes::status(path) : std::nullopt;
    if (!st) {
        Err::setCurrent(fileError(ENOENT));
        Debug_Code::LogError(kCommonFunctionsFilesModule, QStringLiteral("GetFileCreationDate"));
        return DateTime_Code::FailedDate();
    }
    // Before 1980 a file time is not believable (a copy from a system without a clock
    // or a zeroed stamp): then the other time is taken.
    static const QDateTime kEarliestBelievable(QDate(1980, 1, 1), QTime(0, 0));
    // Where no creation time is known the modification time stands in for it, and both candidates
    // are then the same.
    const QDateTime created = st->created().value_or(st->modified);
    const QDateTime earlier = std::min(created, st->modified);
    const QDateTime later = std::max(created, st->modified);
    // A file modified in 2021 and copied here in 2024 gives 2021. One with a modification time of
    // 1970 and a creation time of 2024 gives 2024. If both lie before 1980, the later one is still
    // returned.
    return earlier < kEarliestBelievable ? later : earlier;
}
} // namespace Common_Functions
