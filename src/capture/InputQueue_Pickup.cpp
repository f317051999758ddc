/*
 * Takes one document at a time from a job's input folder into its work folder as a TIFF, and first
 * puts right what an interrupted take left behind. GetWork runs recover, then pickOnce on the work
 * folder if it still holds work, else on the input folder; Run carries the state of that one call.
 * A journal is written before an input file is moved or combined, so that recover can tell a
 * finished take from one that never happened. Conversions are written beside their target and
 * committed when whole. Files that cannot be used go to the Errors folder and are named in
 * Errors.txt.
 */
#include "capture/InputQueue_Pickup.h"

#include "capture/CompanionFiles.h"
#include "capture/Image_Code_Files.h"
#include "capture/Image_Code_SystemTiff.h"
#include "capture/ScanImport_Code_FileLists.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/DateTime_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "platform/system/FileTimes.h"
#include "platform/system/ForeignNames.h"
#include "platform/system/TempBeside.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThread>

namespace {
const QString kInputQueuePickupModule = QStringLiteral("Main_Form");
const QString kProc = QStringLiteral("GetWork");
const QString kCrLf = QStringLiteral("\r\n");

void logAt(const QString& text, int32_t level)
{
    Debug_Code::LogMessage(text, level);
}

[[nodiscard]] bool sameFolder(const QString& a, const QString& b)
{
    // Cleaning the paths makes a trailing slash or a "." part irrelevant, and letter case does not
    // count either.
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

// The files directly in folder (hidden ones too), by name.
QStringList filesIn(const QString& folder)
{
    // The list is a snapshot, so callers may delete or move files while they loop over it.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QString withExtension(const QString& path, const QString& extension)
{
    return Common_Functions::ChangeFileExtension(path, extension);
}

// Temporary files of an interrupted copy or conversion: hidden, ending ".tmp".
[[nodiscard]] bool isTemporary(const QString& name)
{
    // Both marks are needed: an input file called "scan.tmp" is not a temporary file of ours.
    return name.startsWith(u'.') && name.endsWith(QStringLiteral(".tmp"), Qt::CaseInsensitive);
}

// The journal: the name of the work file, then each input file being taken with its size
// and modification time before it was moved (several when chosen files are combined).
struct Journal
{
    struct Source
    {
        QString path;
        qint64 size = -1;
        qint64 modifiedNs = -1;
    };
    QString workName;
    QList<Source> sources;
};

// A name or path as one line of the journal: as it is, unless it holds a line break (a name
// may) or starts with "?", then "?" and its percent-encoded UTF-8.
QString journalField(const QString& name)
{
    // A name "a", line feed, "b" becomes "?a%0Ab", and "?a" becomes "?%3Fa". The second case is
    // encoded so that fromJournalField does not take a real "?" for the mark.
    if (!name.contains(u'\r') && !name.contains(u'\n') && !name.startsWith(u'?')) return name;
    return u'?' + QString::fromLatin1(name.toUtf8().toPercentEncoding());
}

QString fromJournalField(const QString& line)
{
    if (!line.startsWith(u'?')) return line;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(1).toLatin1()));
}

// The line that starts the recorded delivery at the journal's end.
const QString kDeliveryMarker = QStringLiteral("[Delivery]");

// The journal's lines before its recorded delivery, and those of the delivery.
QStringList journalLines(const QString& path, QStringList* delivery = nullptr)
{
    // A missing journal gives no lines, and delivery is left as the caller passed it, as it is
    // when there is no marker. Callers therefore start with an empty list and test it afterwards.
    if (!FileSystem::FileExists(path)) return {};
    QStringList lines = Common_Functions::ReadFileToArray(path, kCrLf);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const qsizetype marker = lines.indexOf(kDeliveryMarker);
    if (marker < 0) return lines;
    if (delivery) *delivery = lines.mid(marker + 1);
    return lines.first(marker);
}

// The journal replaced in whole (a kill leaves the old one or the new one, never half).
[[nodiscard]] bool replaceJournal(const QString& path, const QStringList& lines)
{
    return FileOps::writeWhole(path, lines.join(kCrLf).toUtf8(), nullptr);
}

[[nodiscard]] bool readJournal(const QString& path, Journal* journal)
{
    const QStringList lines = journalLines(path);
    // The least a journal holds is the work name and one group of path, size and time. Seven lines
    // make two sources, and an incomplete group at the end is passed over by the loop.
    if (lines.size() < 4) return false;
    journal->workName = fromJournalField(lines[0]);
    for (qsizetype i = 1; i + 2 < lines.size(); i += 3) {
        Journal::Source source;
        bool okSize = false, okTime = false;
        source.path = fromJournalField(lines[i]);
        source.size = lines[i + 1].toLongLong(&okSize);
        source.modifiedNs = lines[i + 2].toLongLong(&okTime);
        // One unreadable number rejects the whole journal, because recover deletes input files on
        // the strength of it.
        if (!okSize || !okTime || source.path.isEmpty()) return false;
        journal->sources << source;
    }
    return !journal->workName.isEmpty() && !journal->sources.isEmpty();
}

[[nodiscard]] bool writeJournal(const QString& path, const QString& workName, const QStringList& sources)
{
    QString text = journalField(workName);
    for (const QString& source : sources) {
        // Size and time have to be read before the move, while the source still exists. A source
        // whose status cannot be read fails the journal, and the callers then take nothing.
        const auto st = FileTimes::status(source);
        if (!st) return false;
        text += kCrLf + journalField(source) + kCrLf + QString::number(st->size) + kCrLf +
                QString::number(st->modifiedNs);
    }
    return Common_Functions::OverwriteFile(path, text, false);
}

// The input file is still the one the journal names (not a new file of that name).
[[nodiscard]] bool sameAsJournal(const Journal::Source& source)
{
    // A file that is gone or cannot be examined gives no status and so counts as a different one.
    const auto st = FileTimes::status(source.path);
    return st && st->size == source.size && st->modifiedNs == source.modifiedNs;
}
} // namespace

// The state of one GetWork call, passed through the steps. It refers to the caller's job and
// hooks, so it must not outlive the call; the job can be changed through it, which is how the last
// import folder gets back to the caller.
struct InputQueue_Pickup::Run
{
    InputQueueJob& job;
    const InputQueueHooks& hooks;
    QString J;
    // Ends the loop in pickOnce and also keeps GetWork from going on with the input folder after a
    // resumed pass.
    bool abort = false;
    QString taken;     // the input file taken (or the work file, when resuming)
    QString takenTiff; // the work TIFF of the taken file
    bool takenFromInput = false;
    bool promptCancelled = false;
    bool combined = false; // the taken TIFF holds several chosen files
};

InputQueue_Pickup::InputQueue_Pickup(ImageControl& control) : m_control(control)
{
    // A file whose name is not UTF-8 is renamed where it lies, so that it can be taken.
    m_walker.setRespellsNames(true);
}

QString InputQueue_Pickup::ErrorsListPath(const QString& jobFolder)
{
    return FileSystem::BuildPath(jobFolder, QStringLiteral("Errors.txt"));
}

QString InputQueue_Pickup::ErrorsFolder(const QString& jobFolder)
{
    return FileSystem::BuildPath(jobFolder, QStringLiteral("Errors"));
}

// The clean-up chain's spelling of the lock folder beside a work file.
QString InputQueue_Pickup::LockFolder(const QString& jobFolder)
{
    return FileSystem::BuildPath(jobFolder, QStringLiteral("lock"));
}

QString InputQueue_Pickup::JournalPath(const QString& jobFolder)
{
    return FileSystem::BuildPath(LockFolder(jobFolder), QStringLiteral("ImportDirname.txt"));
}

bool InputQueue_Pickup::RecordDelivery(const QString& jobFolder, const QString& workName,
                                       const QStringList& details)
{
    const QString path = JournalPath(jobFolder);
    // Only the lines before the marker are kept, so a new delivery replaces an earlier one while
    // the record of the take stays for recover.
    QStringList lines = journalLines(path);
    lines << kDeliveryMarker << workName;
    // The copy is deliberate, since replace() edits it. A line break inside a detail would
    // otherwise come back as two details.
    for (QString line : details)
        lines << line.replace(u'\r', u' ').replace(u'\n', u' ');
    Common_Functions::MakeDirectoryTree(LockFolder(jobFolder), false);
    if (replaceJournal(path, lines)) return true;
    Debug_Code::LogError(kInputQueuePickupModule, QStringLiteral("RecordDelivery"),
                         QStringLiteral("The delivery of ") + workName +
                             QStringLiteral(" could not be recorded in ") + path);
    return false;
}

bool InputQueue_Pickup::RecordedDelivery(const QString& jobFolder, InputQueueDelivery* delivery)
{
    QStringList lines;
    journalLines(JournalPath(jobFolder), &lines);
    // Without a recorded work name the result is false and the caller's delivery is not touched.
    if (lines.isEmpty() || lines.first().isEmpty()) return false;
    delivery->workName = lines.takeFirst();
    delivery->details = lines;
    return true;
}

void InputQueue_Pickup::ClearDelivery(const QString& jobFolder)
{
    const QString path = JournalPath(jobFolder);
    QStringList delivery;
    // When nothing stands before the marker the whole file is removed; otherwise it is rewritten
    // with the lines of the take alone, so that recover can still read them.
    const QStringList lines = journalLines(path, &delivery);
    if (delivery.isEmpty()) return;
    // A delivery record that stays would name this delivery again at the next start: said.
    const bool cleared = lines.isEmpty() ? (!FileSystem::FileExists(path) || QFile::remove(path))
                                         : replaceJournal(path, lines);
    if (!cleared)
        Debug_Code::LogError(kInputQueuePickupModule, QStringLiteral("ClearDelivery"),
                             QStringLiteral("The record of a finished delivery could not be cleared from ") + path);
}

// Names that may lie in the work folder without being work. holdsWork, recover, takeFromWorkFolder
// and finishFolder all rely on this one test; if they disagreed, Errors.txt itself could be
// resumed as work or moved to Errors.
bool InputQueue_Pickup::IsHousekeepingFile(const QString& name)
{
    return name.compare(QStringLiteral("Errors.txt"), Qt::CaseInsensitive) == 0 ||
           name.startsWith(QStringLiteral("~original."), Qt::CaseInsensitive) || isTemporary(name);
}

void InputQueue_Pickup::pause() const
{
    // The test also keeps a negative value from turning into a huge wait in the unsigned cast.
    if (pauseMs > 0) QThread::msleep(static_cast<unsigned long>(pauseMs));
}

void InputQueue_Pickup::at(Step step, const QString& file) const
{
    if (reached) reached(step, file);
}

bool InputQueue_Pickup::holdsWork(const QString& jobFolder) const
{
    // Only files directly in the job folder count, so the lock and Errors folders beside them
    // never make it look busy.
    const QStringList names = filesIn(jobFolder);
    return std::any_of(names.begin(), names.end(), [](const QString& n) { return !IsHousekeepingFile(n); });
}

// Returns the name of the work TIFF and fills file, or returns an empty string with file reset
// when nothing was taken, the search was aborted or a trapped error ended it.
QString InputQueue_Pickup::GetWork(InputQueueJob& job, const InputQueueHooks& hooks, InputQueueFile* file)
{
    *file = InputQueueFile{};
    m_stopRequested = false;
    // The values follow the order of Run's members, so a member added in the middle must be added
    // here at the same place.
    Run run{job, hooks, job.jobFolder, false, QString(), QString(), false, false, false};
    if (!Trap(kInputQueuePickupModule, kProc, [&] {
            Common_Functions::MakeDirectoryTree(run.J, false);
            Common_Functions::MakeDirectoryTree(LockFolder(run.J), false);
            Common_Functions::MakeDirectoryTree(ErrorsFolder(run.J), false);
        }))
        return QString();
    // Recovery comes before holdsWork because it may remove files from the work folder. If it
    // fails nothing is picked, so no new take overwrites the journal it still needs.
    if (!Trap(kInputQueuePickupModule, kProc, [&] { recover(run); })) return QString();

    QString result;
    const bool resuming = holdsWork(run.J);
    result = pickOnce(run, resuming);
    // A resumed work folder that gave nothing (its files went to Errors) goes on with
    // the input folder at once.
    if (result.isEmpty() && resuming && !run.abort && !m_stopRequested) result = pickOnce(run, false);
    if (result.isEmpty()) return QString();

    file->InputFileName = FileSystem::GetFileName(run.takenTiff);
    file->InputFileBaseName = CompanionFiles::BaseName(run.takenTiff);
    file->InputFilePath = run.takenTiff;
    // After a take from the input folder the walker knows the sub-folder. When resuming it is
    // rooted in the work folder, so the last import folder remembered in the job stands in,
    // provided it lies below the input folder.
    if (run.takenFromInput) {
        file->InputSubFolder = m_walker.PathDifference();
        file->subFolderKnown = true;
    } else if (Common_Functions::FolderIsChildOf(job.inputFolder, job.lastImportSubFolder, TextCompare) ==
               1) {
        // With input folder "/in" and last folder "/in/a/b", the first three characters are cut
        // off and "/a/b" remains. Both paths are cleaned first, so that a trailing slash cannot
        // shift the cut.
        file->InputSubFolder =
            QDir::cleanPath(job.lastImportSubFolder).mid(QDir::cleanPath(job.inputFolder).size());
        file->subFolderKnown = true;
    }
    return result;
}

// Works in three stages: temporary files go, then originals whose TIFF is already there, then
// input files that the journal proves were taken. Each stage deletes only what exists whole
// elsewhere, and running it again after another interruption does no harm to a finished stage.
void InputQueue_Pickup::recover(Run& run)
{
    // Half-written copies and conversions: the file they were made from is still whole
    // where it was.
    for (const QString& name : filesIn(run.J))
        if (isTemporary(name)) Common_Functions::DeleteFileIfExists(FileSystem::BuildPath(run.J, name));

    // A converted TIFF beside the moved original it was made from: the conversion had
    // finished, only the original's removal had not.
    for (const QString& name : filesIn(run.J)) {
        if (IsHousekeepingFile(name)) continue;
        const int32_t type = Image_Code::GetImageFileType(name);
        // A TIFF is the result itself and an unknown type proves nothing, so both stay. With
        // scan.jpg and scan.tif side by side, scan.jpg goes.
        if (type == Image_Code::UnknownFile || type == Image_Code::TifFile) continue;
        const QString work = FileSystem::BuildPath(run.J, name);
        if (FileSystem::FileExists(withExtension(work, QStringLiteral("tif")))) {
            logAt(QStringLiteral("Removing converted original left in the work folder: ") + work,
                  Debug_Code::Warning);
            Common_Functions::DeleteFileIfExists(work);
        }
    }

    Journal journal;
    if (!readJournal(JournalPath(run.J), &journal)) return;
    const QString work = FileSystem::BuildPath(run.J, journal.workName);
    const QString tiff = withExtension(work, QStringLiteral("tif"));
    // Either name proves that the document arrived: the moved file under its own name, or the TIFF
    // if it had been converted before the interruption.
    const bool inWorkFolder = FileSystem::FileExists(work) || FileSystem::FileExists(tiff);
    if (!inWorkFolder) return; // the move never finished: the file is still in the input folder
    const bool combined = journal.sources.size() > 1;
    for (const Journal::Source& source : journal.sources) {
        if (!FileSystem::FileExists(source.path)) continue;
        if (!sameAsJournal(source)) {
            // With one source, a different file under its name means that the index files beside
            // it are not ours either, so recovery ends. With several, the remaining sources still
            // have to be checked.
            if (!combined) return; // another file of that name came meanwhile; it is not ours
            continue;
        }
        // The copy reached the work folder, the original's removal did not.
        logAt(QStringLiteral("Removing input file already taken into the work folder: ") + source.path,
              Debug_Code::Warning);
        if (!Common_Functions::DeleteUntilGone(source.path, 20, pauseMs) && !combined) {
            // It cannot go: the work copy goes instead, and the file is taken again later.
            Common_Functions::DeleteFileIfExists(work);
            // When the work file is itself the TIFF, the two paths name one file and it has just
            // been deleted.
            if (!FileSystem::IsSameFile(work, tiff)) Common_Functions::DeleteFileIfExists(tiff);
            return;
        }
    }
    // The index and zone-exception files that came with it.
    if (copySidecars(run, journal.sources.first().path, work)) deleteSidecars(run, journal.sources.first().path);
}

// One pass over either the work folder (resuming) or the input folder. It sets the walker up, goes
// through folders until a file is taken, removes the input file if it is still there and steps the
// walker on. The result is the name of the work TIFF, empty when nothing was taken.
QString InputQueue_Pickup::pickOnce(Run& run, bool resuming)
{
    InputQueueJob& job = run.job;
    run.taken.clear();
    run.takenTiff.clear();
    run.takenFromInput = false;
    const bool prepared = Trap(kInputQueuePickupModule, kProc, [&] {
        if (resuming) {
            // This moves the walker away from the input folder, which is why the input pass below
            // compares root and depth with the job's and reads the folders again when they differ.
            m_walker.setRootFolder(run.J);
            m_walker.setMaxDepth(0);
            m_walker.Refresh();
            return;
        }
        Common_Functions::DeleteFileIfExists(
            FileSystem::BuildPath(LockFolder(run.J), QStringLiteral("enhanced.lck")));
        // The whole journal goes, a recorded delivery included, so RecordedDelivery has to be
        // asked before an input pass begins. recover has already acted on the lines of the take.
        Common_Functions::DeleteFileIfExists(JournalPath(run.J));
        // The walker keeps its place between calls, so the next GetWork goes on where the last one
        // stopped; only a changed root or depth starts it afresh.
        if (!sameFolder(m_walker.RootFolder(), job.inputFolder) || m_walker.MaxDepth() != job.maxDepth) {
            m_walker.setRootFolder(job.inputFolder);
            m_walker.setMaxDepth(job.maxDepth);
            m_walker.Refresh();
        }
        if (m_walker.EndOfFolders()) m_walker.Refresh();
        if (m_walker.EndOfFiles()) {
            // Other sources are asked only when the walk has no file left in its folder, and
            // whatever they fetched needs a refresh to be seen.
            const bool fetched = run.hooks.downloadFromOtherSources && run.hooks.downloadFromOtherSources();
            if (fetched || m_walker.FolderIndex() >= m_walker.FolderCollection().size()) m_walker.Refresh();
        }
        if (job.promptForNextSubFolder) {
            if (!chooseFolder(run)) return;
        } else if (!job.lastImportSubFolder.isEmpty() &&
                   !sameFolder(m_walker.CurrentFolder(), job.lastImportSubFolder)) {
            DropResult(m_walker.SetLastFolder(job.lastImportSubFolder),
                       "a folder that is gone leaves the walk where it stands, which is where it goes on");
        }
        if (!m_walker.EndOfFolders()) rememberFolder(run, m_walker.CurrentFolder());
    });
    // A set-up that failed midway leaves the walker in an unknown place, so nothing is taken from
    // it.
    if (!prepared) run.abort = true;

    // Each turn deals with the walker's current folder: either a file is taken, or finishFolder
    // moves the walk on. The loop ends on a taken file, at the end of the folders or on abort.
    for (;;) {
        if (!run.taken.isEmpty() || m_walker.EndOfFolders() || run.abort) {
            if (run.taken.isEmpty()) {
                TrapQuietlyAndGoOn([&] { m_walker.NextFile(); });
                return QString();
            }
            break;
        }
        const bool walked = Trap(kInputQueuePickupModule, kProc, [&] {
            // A file that kept a name the program cannot spell is named once in Errors.txt.
            for (const ForeignNames::Unspelled& u : m_walker.UnspelledFiles())
                recordErrorOnce(run, u.shown, u.reason);
            m_walker.SkipMissingFiles();
            // The prompt belongs to the input folder only; leftover work is resumed without
            // asking.
            const bool prompting = !resuming && job.promptForNextFile;
            while (!prompting && !m_walker.EndOfFiles() && run.taken.isEmpty() && !run.abort) {
                const QString path = m_walker.CurrentFile();
                const bool took = resuming ? takeFromWorkFolder(run, path) : considerInputFile(run, path);
                // A taken file is not stepped past here. That happens once at the end of pickOnce,
                // after its input file has been dealt with.
                if (!took && !run.abort) m_walker.NextFile();
            }
            if (prompting && !run.abort) {
                DropResult(takeChosenFiles(run),
                           "run.taken says what was taken, run.promptCancelled whether the prompt was cancelled");
                // Only a cancelled prompt ends the search. After a declined combination or a file
                // that could not be taken, finishFolder moves the walk on, and the prompt returns
                // if a folder is left.
                if (run.taken.isEmpty() && run.promptCancelled) run.abort = true;
            }
            if (run.taken.isEmpty() && !run.abort) finishFolder(run, resuming);
        });
        if (!walked) run.abort = true;
    }

    // For a combined TIFF this is where the first chosen file is deleted, since combineChosenFiles
    // leaves it in place. A resumed work file skips the block: there run.taken lies in the work
    // folder and may be the TIFF itself.
    if (run.takenFromInput) {
        // Normally the move took it already.
        if (FileSystem::FileExists(run.taken) && !Common_Functions::DeleteUntilGone(run.taken, 20, pauseMs)) {
            if (run.hooks.showError)
                run.hooks.showError(QStringLiteral("Failed to delete file ") + run.taken + kCrLf +
                                        QStringLiteral("Please check the file and folder permissions."),
                                    QStringLiteral("Delete File Failed"));
            // Left in both places it would be taken twice: the work folder gives it up
            // (not a combined TIFF, which also holds files that are gone).
            if (!run.combined) {
                Common_Functions::DeleteFileIfExists(run.takenTiff);
                TrapQuietlyAndGoOn([&] { m_walker.NextFile(); });
                return QString();
            }
        }
        logAt(QStringLiteral("Get Work - Deleted ") + run.taken, Debug_Code::Info);
        at(Step::SourceDeleted, run.taken);
    }
    // Stepping on is a convenience for the next call, so an error here does not spoil the document
    // already taken.
    TrapQuietlyAndGoOn([&] { m_walker.NextFile(); });
    return FileSystem::GetFileName(run.takenTiff);
}

// The order of the tests decides: a file in use is neither deleted nor taken, and a name on both
// lists is deleted, not imported. False leaves the walk to go on with the next file.
bool InputQueue_Pickup::considerInputFile(Run& run, const QString& path)
{
    const InputQueueJob& job = run.job;
    if (DateTime_Code::isFileInUse(path)) {
        logAt(QStringLiteral("Ignoring in-use file: ") + path, Debug_Code::Warning);
        return false;
    }
    if (ScanImport_Code::MatchesFileList(path, job.filesToDelete)) {
        Common_Functions::DeleteFileIfExists(path);
        return false;
    }
    if (!ScanImport_Code::MatchesFileList(path, job.filesToImport)) return false;
    int32_t type = Image_Code::GetImageFileType(path);
    if (type == Image_Code::UnknownFile) type = job.treatUnsupportedAs;
    // The range also covers the substitute type: a treatUnsupportedAs outside it leaves files of
    // unknown type where they are.
    if (type < Image_Code::TifFile || type > Image_Code::PngFile) return false;
    return takeIntoWorkFolder(run, path, type);
}

// Takes up a file that an earlier run had already moved in. takenFromInput stays false, so
// pickOnce deletes no input file. A file refused here for its type stays until finishFolder moves
// it to Errors.
bool InputQueue_Pickup::takeFromWorkFolder(Run& run, const QString& path)
{
    const QString name = FileSystem::GetFileName(path);
    if (IsHousekeepingFile(name)) return false;
    const int32_t type = Image_Code::GetImageFileType(path);
    if (type == Image_Code::UnknownFile) return false;
    const QString tiff = withExtension(path, QStringLiteral("tif"));
    logAt(QStringLiteral("Resuming with work file ") + path, Debug_Code::Warning);
    // A file that was moved in but not yet converted is converted now.
    if (!convertInWorkFolder(run, path, tiff, type, name)) return false;
    run.taken = path;
    run.takenTiff = tiff;
    return true;
}

// Moves the input file in, with the journal written first. If the journal cannot be written
// nothing is moved, because recover could not tell afterwards whose copy lies in the work folder.
bool InputQueue_Pickup::moveIn(Run& run, const QString& source, const QString& work)
{
    if (!writeJournal(JournalPath(run.J), FileSystem::GetFileName(work), {source})) return false;
    at(Step::JournalWritten, source);
    if (Common_Functions::MoveFile_Extended(source, work)) return true;
    // A copy across file systems whose original could not be deleted: the work folder
    // gives its copy up so that the file is not in both places.
    if (FileSystem::FileExists(work) && FileSystem::FileExists(source))
        Common_Functions::DeleteFileIfExists(work);
    // The state of the two files decides, not the result of the move: it counts as done when the
    // work file is there and the source is gone.
    return FileSystem::FileExists(work) && !FileSystem::FileExists(source);
}

// Moves the file in, keeps a copy of the original if the job wants one, converts it and completes
// the take. Only the move is repeated here; once it has succeeded the document is in the work
// folder, and a failed conversion sends it to Errors, not back to the input folder.
bool InputQueue_Pickup::takeIntoWorkFolder(Run& run, const QString& path, int32_t type)
{
    const QString work = FileSystem::BuildPath(run.J, FileSystem::GetFileName(path));
    const QString tiff = withExtension(work, QStringLiteral("tif"));
    bool moved = false;
    QString imageDate;
    for (int32_t attempt = 1; attempt <= attempts && !moved; ++attempt) {
        // The file may have been removed or taken by someone else between two attempts; there is
        // nothing left to retry then.
        if (!FileSystem::FileExists(path)) break;
        if (DateTime_Code::isFileInUse(path)) {
            logAt(QStringLiteral("Ignoring in-use file: ") + path, Debug_Code::Warning);
        } else {
            // Read while the file still lies under its input path; the kept original and the audit
            // hook get the date later, when that path is gone.
            imageDate = Image_Code::GetImageDateText(m_control, path);
            moved = moveIn(run, path, work);
            if (!moved)
                logAt(QStringLiteral("Failed to move file it may be in-use: ") + path, Debug_Code::Warning);
        }
        if (!moved) {
            // Said at the first attempt only, so that a locked file does not fill the log with the
            // same notice.
            if (attempt == 1)
                logAt(
                    QStringLiteral("Couldn't open file ") + path +
                        QStringLiteral(" as it's being used by another program or user - will keep retrying "
                                       "over the next 5 seconds)"),
                    Debug_Code::Warning);
            pause();
        }
    }
    if (!moved) return false;
    at(Step::Moved, work);

    // The copy is made before the conversion, which removes the moved file or replaces it with the
    // new TIFF.
    copyOriginal(run, work, path, imageDate);
    if (!convertInWorkFolder(run, work, tiff, type, path)) return false;
    return finishTaking(run, path, work, tiff, imageDate);
}

// Converts work into target through a temporary file beside it, so target never holds half a
// document. TIFF files go the same way, in which case work and target may be one file. True means
// that target stands; on false the work file has been moved to Errors, or has vanished, or could
// not be moved and the run is aborted.
bool InputQueue_Pickup::convertInWorkFolder(Run& run, const QString& work, const QString& target,
                                            int32_t type, const QString& displayName)
{
    const InputQueueJob& job = run.job;
    for (int32_t attempt = 1; attempt <= attempts; ++attempt) {
        // The work file is looked for on every attempt, since a retry makes no sense once it is
        // gone.
        if (!FileSystem::FileExists(work)) break;
        TempBeside temp(target);
        QString error;
        if (!temp.created(&error)) {
            Debug_Code::LogError(kInputQueuePickupModule, kProc, error);
            // Failing to create or commit the temporary file is not retried; the work file is then
            // handled below like one that cannot be converted.
            break;
        }
        at(Step::Converting, temp.path());
        // Without an errors folder: a damaged file is moved to Errors here, under a name
        // that does not replace an earlier one.
        if (Image_Code::ConvertToTif(work, temp.path(), job.pdfImportResolution, m_control, type, QString(),
                                     displayName)) {
            if (!temp.commit(&error)) {
                Debug_Code::LogError(kInputQueuePickupModule, kProc, error);
                break;
            }
            at(Step::Converted, target);
            // When a TIFF was converted onto its own name, the commit has already replaced it, and
            // deleting work would delete the result.
            if (!FileSystem::IsSameFile(work, target)) {
                // The converted document stands; a file it was made from that stays is named.
                if (!Common_Functions::DeleteUntilGone(work, 20, pauseMs))
                    recordError(run, work,
                                QStringLiteral("converted to ") + ForeignNames::Shown(target) +
                                    QStringLiteral(", but it could not be removed; remove it so that it is not "
                                                   "taken again"));
                at(Step::OriginalRemoved, target);
            }
            return true;
        }
        if (attempt == 1)
            logAt(QStringLiteral("Couldn't convert file ") + displayName +
                      QStringLiteral(" - will keep retrying over the next 5 seconds)"),
                  Debug_Code::Warning);
        if (attempt < attempts) pause();
    }
    if (!FileSystem::FileExists(work)) return false;
    const QString extension = FileSystem::GetExtensionName(work).toUpper();
    const QString moved = MoveToErrors(run.J, work);
    recordError(run, displayName,
                (moved.isEmpty()
                     ? QStringLiteral("could not be converted into a TIFF and could not be moved to "
                                      "the Errors folder")
                     : QStringLiteral("could not be converted into a TIFF (a damaged file, or not a ") +
                           extension + QStringLiteral(" file); moved to ") + ForeignNames::Shown(moved)));
    if (moved.isEmpty()) run.abort = true; // left in the work folder: it would be tried again and again
    return false;
}

// Takes what the operator picked: several files are combined, a single one goes the usual way into
// the work folder. The file lists for import and deletion are not consulted, as the choice was
// made by hand.
bool InputQueue_Pickup::takeChosenFiles(Run& run)
{
    const InputQueueJob& job = run.job;
    QStringList files;
    // A missing hook, a cancelled prompt and an empty choice are treated alike, and pickOnce
    // aborts on them.
    if (!run.hooks.chooseInputFiles || !run.hooks.chooseInputFiles(job.inputFolder, &files) ||
        files.isEmpty()) {
        run.promptCancelled = true;
        return false;
    }
    if (files.size() > 1) return combineChosenFiles(run, files);
    const QString file = files.first();
    // The message does not end the attempt: takeIntoWorkFolder tests again on each try, so a file
    // that is released in time is still taken.
    if (DateTime_Code::isFileInUse(file) && run.hooks.showError)
        run.hooks.showError(
            QStringLiteral("File ") + file +
                QStringLiteral(" is being used by another user or application and so can not be "
                               "imported at this time"),
            QStringLiteral("File in use"));
    int32_t type = Image_Code::GetImageFileType(file);
    if (type == Image_Code::UnknownFile) type = job.treatUnsupportedAs;
    if (type < Image_Code::TifFile || type > Image_Code::PngFile) return false;
    return takeIntoWorkFolder(run, file, type);
}

// Builds one TIFF from the chosen files. The steps run in a fixed order: journal, combination,
// commit, then deletion of the sources. Until the commit every source is still in place, so any
// failure before it loses nothing.
bool InputQueue_Pickup::combineChosenFiles(Run& run, const QStringList& files)
{
    const InputQueueJob& job = run.job;
    if (!run.hooks.confirm ||
        !run.hooks.confirm(QStringLiteral("Combine the ") + QString::number(files.size()) +
                               QStringLiteral(" selected files?"),
                           QStringLiteral("Multiple files selected")))
        return false;
    auto refuse = [&](const QString& text) {
        if (run.hooks.showError) run.hooks.showError(text, QString());
        return false;
    };
    if (DateTime_Code::AnyFileInUse(files))
        return refuse(
            QStringLiteral("Failed to combine image files.  At least one of the files is currently in use "
                           "by another user or application"));
    const QString first = files.first();
    // The result is named after the first file: a.jpg and b.jpg become a.tif.
    const QString tiff =
        FileSystem::BuildPath(run.J, FileSystem::GetBaseName(first) + QStringLiteral(".tif"));
    const QString imageDate = Image_Code::GetImageDateText(m_control, first);
    // Combined into a temporary file that becomes the work TIFF only when whole; the chosen
    // files go after that, named in the journal so that a crash between cannot double them.
    TempBeside temp(tiff);
    QString error;
    if (!temp.created(&error)) {
        Debug_Code::LogError(kInputQueuePickupModule, kProc, error);
        return false;
    }
    QFile::remove(temp.path()); // written anew, not appended to
    // The journal gets the first file's own name, such as a.jpg, as the work name. recover also
    // looks for that name with the extension "tif" and so finds the combined a.tif.
    if (!writeJournal(JournalPath(run.J), FileSystem::GetFileName(first), files)) return false;
    at(Step::JournalWritten, first);
    // The temporary file lies in the work folder beside its target, so the folder and its bare
    // name are enough to address it.
    if (!Image_Code::CombineImageFiles(files, job.pdfImportResolution, run.J, m_control,
                                       job.uncompressedColour, job.lossless,
                                       FileSystem::GetFileName(temp.path()), nullptr,
                                       job.treatUnsupportedAs > 0 ? job.treatUnsupportedAs : 1))
        return refuse(
            QStringLiteral("Failed to combine image files.  At least one of the files is not a supported "
                           "image format or is corrupt"));
    if (!temp.commit(&error)) {
        Debug_Code::LogError(kInputQueuePickupModule, kProc, error);
        return false;
    }
    at(Step::Converted, tiff);
    for (const QString& file : files) {
        copyOriginal(run, file, file, imageDate);
        // A source that cannot be deleted is only reported: the combined TIFF stands, and giving
        // it up would lose the files already deleted. The copy of the original above has to come
        // before this deletion.
        if (file != first && !Common_Functions::DeleteUntilGone(file, 20, pauseMs))
            recordError(run, file,
                        QStringLiteral("taken into ") + ForeignNames::Shown(tiff) +
                            QStringLiteral(", but it could not be removed; remove it so that it is not taken again"));
    }
    // Tells pickOnce to keep the TIFF even if the first file cannot be deleted.
    run.combined = true;
    // The first file is deleted as every taken input file is.
    return finishTaking(run, first, tiff, tiff, imageDate);
}

void InputQueue_Pickup::copyOriginal(Run& run, const QString& source, const QString& input,
                                     const QString& imageDate)
{
    // source is where the bytes lie now and input is the name they arrived under; after a move the
    // two differ. A copy that fails is reported in Errors.txt, but the document is still taken.
    if (!run.job.outputOriginalDocument || !run.hooks.originalCopyPath) return;
    const QString original = run.hooks.originalCopyPath(FileSystem::GetFileName(input));
    if (!Common_Functions::CopyFileOver(source, original)) {
        recordError(run, input, QStringLiteral("its original could not be kept as ") + ForeignNames::Shown(original));
        return;
    }
    DropResult(DateTime_Code::SetFileCreationDateTime(
                   original, QDateTime::fromString(imageDate, QStringLiteral("yyyy/MM/dd hh:mm:ss"))),
               "it logs its own failure; the kept original has its own date then");
}

// Completes a take whose TIFF already stands. The audit hook is told first, then the companion
// files follow, and last the fields of Run are set, which ends the loop in pickOnce.
bool InputQueue_Pickup::finishTaking(Run& run, const QString& input, const QString& sidecarTarget,
                                     const QString& tiff, const QString& imageDate)
{
    if (run.hooks.auditWorkInProgress) run.hooks.auditWorkInProgress(tiff, imageDate);
    const bool sidecars = copySidecars(run, input, sidecarTarget);
    at(Step::SidecarsCopied, tiff);
    // The companions beside the input go only when every wanted one has reached the work folder;
    // otherwise all of them stay there.
    if (sidecars) deleteSidecars(run, input);
    run.taken = input;
    run.takenTiff = tiff;
    run.takenFromInput = true;
    return true;
}

// True means that the companions beside the input are no longer needed and deleteSidecars may be
// called.
bool InputQueue_Pickup::copySidecars(Run& run, const QString& source, const QString& work)
{
    const InputQueueJob& job = run.job;
    // A companion that could not go with the document stays beside its input, named.
    auto copy = [&](const QString& extension) {
        const QString from = CompanionFiles::OfInput(source, extension);
        const QString to = CompanionFiles::OfInput(work, extension);
        // Nothing to copy, or a copy already in place, counts as success. So recover can run this
        // again after an interruption without writing over what had arrived.
        if (!FileSystem::FileExists(from) || FileSystem::FileExists(to) || Common_Functions::CopyFileOver(from, to))
            return true;
        recordError(run, from,
                    QStringLiteral("could not go with its document to ") + ForeignNames::Shown(to) +
                        QStringLiteral("; it stays where it is"));
        return false;
    };
    // Both results are worked out before they are joined, so that a failed index file does not
    // keep the zone exceptions from being copied.
    const bool index = job.indexExtension.isEmpty() || copy(job.indexExtension);
    const bool exceptions = !job.importZoneExceptions || copy(CompanionFiles::ZoneExceptionsExtension);
    return index && exceptions;
}

// To be called only after copySidecars returned true for the same source, since nothing is checked
// here.
void InputQueue_Pickup::deleteSidecars(Run& run, const QString& source)
{
    const InputQueueJob& job = run.job;
    if (!job.indexExtension.isEmpty())
        Common_Functions::DeleteFileIfExists(CompanionFiles::OfInput(source, job.indexExtension));
    if (job.importZoneExceptions)
        Common_Functions::DeleteFileIfExists(
            CompanionFiles::OfInput(source, CompanionFiles::ZoneExceptionsExtension));
}

// Called when the current folder gave no file. It deals with what is left there and moves the walk
// on, or sets abort; without one of the two the loop in pickOnce would meet the same folder again.
void InputQueue_Pickup::finishFolder(Run& run, bool resuming)
{
    InputQueueJob& job = run.job;
    if (resuming) {
        // What is left is nothing the queue can take: it goes to Errors, where the
        // operator finds it.
        QStringList left;
        for (const QString& name : filesIn(run.J))
            if (!IsHousekeepingFile(name)) left << name;
        logAt(QStringLiteral("Moving ") + QString::number(left.size()) +
                  QStringLiteral(" files from the Workflow folder to the Errors folder"),
              Debug_Code::Warning);
        bool failed = false;
        for (const QString& name : left) {
            const QString path = FileSystem::BuildPath(run.J, name);
            const QString moved = MoveToErrors(run.J, path);
            if (moved.isEmpty()) {
                failed = true;
                continue;
            }
            recordError(run, path,
                        QStringLiteral(
                            "left in the work folder and not an image file the queue can take; moved to ") +
                            ForeignNames::Shown(moved));
        }
        // A failed move matters only while work is still there. The run then stops, because the
        // next pass would find the same files and fail on them again.
        if (failed && holdsWork(run.J)) {
            if (run.hooks.showError)
                run.hooks.showError(
                    QStringLiteral("Error clearing non image files from the current workflow folder: ") +
                        kCrLf + kCrLf + run.J,
                    QStringLiteral("Error moving files"));
            run.abort = true;
            return;
        }
        // Nothing usable is left here, so the walk leaves the work folder and GetWork can turn to
        // the input folder.
        m_walker.NextFolder();
        return;
    }
    // Read before the walker moves on, as the folder to be removed is the one just finished.
    const QString current = m_walker.CurrentFolder();
    if (job.removeEmptySubDirectories &&
        Common_Functions::FolderIsChildOf(job.inputFolder, current, TextCompare) == 1) {
        // Only a folder with nothing at all in it goes: files of its sub-folders are work.
        QDir dir(current);
        // Hidden and system entries count too. Should a file arrive after this test, rmdir still
        // refuses a folder that is not empty.
        if (dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            QDir().rmdir(current);
    }
    if (job.promptForNextSubFolder) {
        // The folders are read again so that the prompt offers those that exist now, without the
        // one just removed.
        m_walker.Refresh();
        if (!chooseFolder(run)) return;
    } else {
        m_walker.NextFolder();
    }
    if (!m_walker.EndOfFolders()) rememberFolder(run, m_walker.CurrentFolder());
}

// Lets the operator pick the next folder. True with an empty choice leaves the walk where it
// stands.
bool InputQueue_Pickup::chooseFolder(Run& run)
{
    QStringList folders = m_walker.FolderCollection();
    if (!folders.isEmpty()) folders.removeFirst(); // the root
    QString chosen;
    if (!run.hooks.chooseNextFolder || !run.hooks.chooseNextFolder(folders, &chosen)) {
        // A missing hook or a refusal is a wish to stop: GetWork then returns empty and does not
        // go on with the input folder.
        m_stopRequested = true;
        run.abort = true;
        return false;
    }
    if (!chosen.isEmpty() && !m_walker.SetLastFolder(chosen))
        logAt(QStringLiteral("The chosen folder ") + chosen + QStringLiteral(" is not in the walk; it goes on where it stands"),
              Debug_Code::Warning);
    return true;
}

void InputQueue_Pickup::rememberFolder(Run& run, const QString& folder)
{
    // The work folder is never remembered, as it is not a place documents come from, and an
    // unchanged folder is not saved again at every poll.
    if (sameFolder(folder, run.J) || sameFolder(folder, run.job.lastImportSubFolder)) return;
    run.job.lastImportSubFolder = folder;
    if (run.hooks.saveLastImportSubFolder) run.hooks.saveLastImportSubFolder(folder);
}

// Returns the new path, or an empty string when the file could not be moved; the callers word
// their report by that.
QString InputQueue_Pickup::MoveToErrors(const QString& jobFolder, const QString& path)
{
    const QString folder = ErrorsFolder(jobFolder);
    Common_Functions::MakeDirectoryTree(folder, true);
    // An earlier file of the same name stays: the new one gets a number.
    QString target = FileSystem::BuildPath(folder, FileSystem::GetFileName(path));
    // If scan.tif is already there, the new file is tried as scan (2).tif, then scan (3).tif,
    // until a free name is found.
    for (int n = 2; FileSystem::FileExists(target); ++n)
        target = FileSystem::BuildPath(folder, FileSystem::FitName(FileSystem::GetBaseName(path),
                                                                   QStringLiteral(" (") + QString::number(n) +
                                                                       QStringLiteral(").") +
                                                                       FileSystem::GetExtensionName(path)));
    // A source that still exists counts as a failure even if the move reported success, because
    // the caller would find it in the old place again.
    if (!Common_Functions::MoveFileOver(path, target) || FileSystem::FileExists(path)) return QString();
    return target;
}

namespace {
// What a line of Errors.txt says after its time: the file (one line of text, whatever its
// name holds) and the reason.
QString errorEntry(const QString& shownFile, const QString& reason)
{
    // The two leading spaces separate the entry from the time. AppendErrorLine cuts exactly these
    // two off for the log, so the two places have to change together.
    return QStringLiteral("  ") + shownFile + QStringLiteral(": ") + reason;
}
} // namespace

void InputQueue_Pickup::recordError(Run& run, const QString& file, const QString& reason)
{
    // Turns the path into its printable form; recordErrorOnce and writeErrorLine expect a name
    // that has been through this already.
    writeErrorLine(run, ForeignNames::Shown(file), reason);
}

void InputQueue_Pickup::recordErrorOnce(Run& run, const QString& shownFile, const QString& reason)
{
    // A file that stays where it is would be named at every poll.
    const QString list = ErrorsListPath(run.J);
    const QStringList lines =
        FileSystem::FileExists(list)
            ? Common_Functions::ReadFromFile(list, true).split(kCrLf, Qt::SkipEmptyParts)
            : QStringList();
    const QString entry = errorEntry(shownFile, reason);
    // Lines differ in the time at their start, so only their end is compared. The same file with
    // another reason is a new entry.
    if (std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.endsWith(entry); }))
        return;
    writeErrorLine(run, shownFile, reason);
}

void InputQueue_Pickup::writeErrorLine(Run& run, const QString& shownFile, const QString& reason)
{
    // Counts what this object reports, whether or not the line reaches the list. SetAside goes
    // straight to AppendErrorLine and is not counted.
    ++m_errorCount;
    AppendErrorLine(run.J, shownFile, reason);
}

void InputQueue_Pickup::AppendErrorLine(const QString& jobFolder, const QString& shownFile,
                                        const QString& reason)
{
    const QString entry = errorEntry(shownFile, reason);
    logAt(QStringLiteral("Import error: ") + entry.mid(2), Debug_Code::SevereWarning);
    // The import error was logged above; a list that cannot take it is said beside it.
    if (!Common_Functions::AppendToFile(ErrorsListPath(jobFolder),
                                        QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss")) +
                                            entry))
        Debug_Code::LogError(kInputQueuePickupModule, QStringLiteral("AppendErrorLine"),
                             QStringLiteral("The import error of ") + shownFile +
                                 QStringLiteral(" could not be added to ") + ErrorsListPath(jobFolder));
}

// Moves a file to Errors for a reason the caller gives. The line is written whether or not the
// move worked and says which; an empty result means that it failed.
QString InputQueue_Pickup::SetAside(const QString& jobFolder, const QString& path, const QString& reason)
{
    const QString moved = MoveToErrors(jobFolder, path);
    AppendErrorLine(jobFolder, ForeignNames::Shown(path),
                    moved.isEmpty() ? reason + QStringLiteral("; it could not be moved to the Errors folder")
                                    : reason + QStringLiteral("; moved to ") + ForeignNames::Shown(moved));
    return moved;
}
