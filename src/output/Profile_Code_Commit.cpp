/*
 * Carries out a job's commit, either by starting the configured command or by moving the files of
 * the output folder into the commit folder. CommitFiles first stops the queue polling flags, then
 * checks the commit folder, then picks one of the two ways. Command mode goes through
 * SplitCommitCommand and a process that may outlive the call; move mode asks once about name
 * conflicts and then moves file by file. Results gather in a CommitResult that is copied out at
 * the end, while the return value tells whether something failed, so an operator's refusal still
 * returns true with ran set to false.
 */
#include "output/Profile_Code_Commit.h"

#include "capture/Image_Code_Files.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "output/NamingPrompts.h"
#include "output/ProfileGlobals.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace Profile_Code {

namespace {
const QString kProfileCodeCommitModule = QStringLiteral("Profile_Code");
const QString kCommitProcedure = QStringLiteral("CommitFiles");

void logCommitError(const QString& text)
{
    Debug_Code::LogError(kProfileCodeCommitModule, kCommitProcedure, text);
}

// Decided from the file name that CommitFiles passes in. These are the files that get a versioned
// name instead of overwriting when the job versions its indexes.
[[nodiscard]] bool isOtherFile(const QString& path)
{
    return Image_Code::GetImageFileType(path) == Image_Code::UnknownFile;
}

// Starts the command and waits for it to end, at most waitMs. A command still running
// then goes on by itself: its process object is left to it and goes once it ends.
[[nodiscard]] bool startCommitCommand(const QString& program, const QStringList& arguments, int32_t waitMs,
                                      QString* error)
{
    // Created on the heap without a parent because the command may still be running when this
    // function returns.
    auto* process = new QProcess();
    process->setProgram(program);
    process->setArguments(arguments);
    // The command writes to this program's own output channels, so no pipe can fill up and block
    // it while nobody reads.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start();
    if (!process->waitForStarted()) {
        *error = process->errorString();
        // A process that did not start sends no finished signal, so the deleteLater connection
        // would not fire and the object must be deleted here.
        delete process;
        return false;
    }
    // A wait of 0 or less skips the check of the exit code altogether. A bad exit code is logged
    // as a warning and still returns true, because the result says that the command was started,
    // not that it succeeded.
    if (waitMs > 0 && process->waitForFinished(waitMs)) {
        if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
            Debug_Code::LogMessage(QStringLiteral("Commit command ended with exit code ") +
                                       QString::number(process->exitCode()),
                                   Debug_Code::Warning);
    }
    return true;
}
} // namespace

void SplitCommitCommand(const QString& commandLine, const QString& fileName, QString* program,
                        QStringList* arguments)
{
    // Splitting comes before replacing. For the line: copier "<<CFN>>" /y and the name My File,
    // the program is copier and the arguments are My File and /y; the other way round, blanks in
    // the name would be taken as separators wherever the marker is not quoted.
    QStringList parts = QProcess::splitCommand(commandLine);
    for (QString& part : parts)
        part.replace(QStringLiteral("<<CFN>>"), fileName, Qt::CaseInsensitive);
    *program = parts.isEmpty() ? QString() : parts.takeFirst();
    *arguments = parts;
}

QString FreeVersionedName(const QString& folder, const QString& fileName)
{
    if (!QFileInfo::exists(FileSystem::BuildPath(folder, fileName))) return fileName;
    const QFileInfo info(fileName);
    // The last dot separates the extension, so data.old.csv becomes data.old(2).csv, and a name
    // without an extension gets its number at the end.
    const QString base = info.completeBaseName();
    const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int32_t n = 2;; ++n) {
        const QString candidate = base + u'(' + QString::number(n) + u')' + extension;
        if (!QFileInfo::exists(FileSystem::BuildPath(folder, candidate))) return candidate;
    }
}

bool CommitFiles(JobSettings_Class& job, const CommitHooks& hooks, CommitResult* resultOut)
{
    CommitResult result;
    ProfilingGlobals& state = Profiling();
    // Set before any check, so polling is stopped even for a job without a commit action.
    state.QueueRunning = false;
    state.StopPolling = true;
    state.QueueKeepPolling = false;
    Startup().InputFilePath.clear();
    ScreenPointer::Scope hourglass(ScreenPointer::Hourglass);

    const QString outputFolder = job.DefOutputDirectory();
    const QString commitFolder = job.OutputCommitFolder();
    bool ok = true;
    if (job.OutputCommitDocument() && commitFolder.trimmed().isEmpty()) {
        // Nothing can be committed: the operator is told, the documents stay where they are.
        const QString text = QStringLiteral("No commit folder is set for the job ") + job.name() +
                             QStringLiteral(": nothing was committed, the documents stay in ") + outputFolder;
        logCommitError(text);
        MsgBox(text, MsgBoxStyle::Exclamation);
        if (resultOut) *resultOut = result;
        return false;
    }
    // The check above has already returned for a blank folder, so a job that skips this block has
    // no commit action and the function returns true.
    if (job.OutputCommitDocument() && !commitFolder.isEmpty()) {
        result.ran = true;
        const QString commandLine = job.OutputCommitCommandLine();
        // A job that creates no images takes command mode even with an empty command line, and
        // then ends in the failure "no command is set" below.
        if (!commandLine.isEmpty() || job.OutputCommitDontCreateImages()) {
            result.commandMode = true;
            QString typed;
            bool go = true;
            if (job.OutputCommitPromptForFilename()) {
                typed = hooks.prompts
                            ? hooks.prompts->InputBox(QStringLiteral("Prompt For filename"),
                                                      QStringLiteral("Enter the filename"), QString())
                            : QString();
                // A missing prompt hook gives an empty name too and aborts in the same way. The
                // abort leaves ok true; callers see it from ran being false while commandMode is
                // true.
                if (typed.trimmed().isEmpty()) {
                    MsgBox(QStringLiteral("Commit Aborted!, requires a valid filename"),
                           MsgBoxStyle::Critical);
                    go = false;
                    result.ran = false;
                }
            }
            if (go) {
                SplitCommitCommand(commandLine, typed, &result.program, &result.arguments);
                Debug_Code::LogMessage(QStringLiteral("Run Commit Command Line - ") + commandLine,
                                       Debug_Code::Info);
                QString error;
                if (result.program.isEmpty())
                    error = QStringLiteral("no command is set");
                else
                    result.commandStarted =
                        startCommitCommand(result.program, result.arguments, hooks.commandWaitMs, &error);
                if (!result.commandStarted) {
                    ok = false;
                    const QString text = QStringLiteral("The commit command could not be started (") + error +
                                         QStringLiteral("): ") + commandLine;
                    logCommitError(text);
                    result.failed << commandLine;
                    MsgBox(text, MsgBoxStyle::Critical);
                }
                // The command may have taken the output folder away with the files.
                Common_Functions::MakeDirectoryTree(outputFolder, true);
            }
        } else {
            Common_Functions::MakeDirectoryTree(commitFolder, true);
            // Takes the files directly in the folder, hidden ones included, sorted by name;
            // subfolders stay. The list is fixed before the first move, so the moves do not
            // disturb the loop or the total.
            const QFileInfoList files =
                QDir(outputFolder)
                    .entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
            const bool versionOthers = job.VersionCommitedIndexes();
            QStringList conflicts;
            for (const QFileInfo& file : files) {
                // These files get a free name later and overwrite nothing, so they need no
                // question.
                if (versionOthers && isOtherFile(file.fileName())) continue;
                if (QFileInfo::exists(FileSystem::BuildPath(commitFolder, file.fileName())))
                    conflicts << u'"' + file.fileName() + u'"';
            }
            bool go = true;
            // One answer covers all conflicts. No moves nothing at all, not even the files without
            // a conflict.
            if (!conflicts.isEmpty())
                go = MsgBox(QStringLiteral(
                                "Overwrite the following file(s) already in the commit directory?\r\n") +
                                conflicts.join(QStringLiteral(", ")),
                            MsgBoxStyle::YesNo,
                            QStringLiteral("Overwrite Existing Files?")) == MsgBoxResult::Yes;
            if (!go) {
                result.ran = false;
            } else {
                const int32_t total = int32_t(files.size());
                if (!Debug_Code::IsDebugMode() && hooks.progress) hooks.progress(0, total);
                int32_t moved = 0;
                for (const QFileInfo& file : files) {
                    const bool versioned = versionOthers && isOtherFile(file.fileName());
                    // Looked up just before each move, so names taken by earlier moves of the same
                    // run are seen.
                    const QString targetName =
                        versioned ? FreeVersionedName(commitFolder, file.fileName()) : file.fileName();
                    QString reason;
                    if (Common_Functions::MoveFileOver(
                            file.filePath(), FileSystem::BuildPath(commitFolder, targetName), &reason)) {
                        ++(versioned ? result.others : result.documents);
                        ++moved;
                        if (!Debug_Code::IsDebugMode() && hooks.progress) hooks.progress(moved, total);
                    } else {
                        // A file that cannot be moved does not stop the run; the rest still go,
                        // and the summary names those left behind.
                        logCommitError(QStringLiteral("Cannot move ") + file.filePath() +
                                       QStringLiteral(": ") + reason);
                        result.failed << file.fileName();
                    }
                }
                // Failed files do not advance the count, so the bar may have stopped at 8 of 10.
                // It is set to full and events are processed so that this gets shown before the
                // window is closed.
                if (!Debug_Code::IsDebugMode() && hooks.progress) {
                    hooks.progress(total, total);
                    QCoreApplication::processEvents();
                    hooks.progress(-1, -1);
                    QCoreApplication::processEvents();
                }
                QString text =
                    QString::number(result.documents) + QStringLiteral(" document(s) were committed, ") +
                    QString::number(result.others) + QStringLiteral(" other file(s) were committed.");
                if (!result.failed.isEmpty()) {
                    ok = false;
                    text += QStringLiteral("\r\n\r\n") + QString::number(result.failed.size()) +
                            QStringLiteral(" file(s) could not be committed and stay in ") +
                            QDir::toNativeSeparators(outputFolder) + QStringLiteral(":\r\n") +
                            result.failed.join(QStringLiteral(", "));
                }
                MsgBox(text, ok ? MsgBoxStyle::Information : MsgBoxStyle::Exclamation);
            }
        }
    }
    if (resultOut) *resultOut = result;
    return ok;
}

} // namespace Profile_Code
