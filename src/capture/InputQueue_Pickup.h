#pragma once
// The pickup of input-queue polling: takes the next file of a job's input folder (and its
// sub-folders, oldest file first) into the job's work folder as a TIFF in the system's
// form, or resumes with a file an earlier pickup left there.
//
// A file is never in neither place and never taken twice. It is moved into the work
// folder under its own name (a rename, or across file systems a complete copy renamed
// into place before the original is deleted), converted into a temporary file that is
// renamed to the TIFF only when complete, and only then is the moved original removed.
// Before the move, the journal "lock/ImportDirname.txt" of the work folder names the
// file, so that a pickup after a crash finishes what the crashed one began: an original
// left in the input folder after its copy reached the work folder is deleted, a moved
// file that was not yet converted is converted, half-written temporary files are
// removed. A file that cannot be converted goes to the folder "Errors" of the work
// folder, with a line naming it and the reason in "Errors.txt" there.
//
// The journal also holds the delivery of the work file's document once it is decided:
// the output files and the lines of its audit row, written before the document goes
// under its final name. A start after a crash finishes a recorded delivery (the audit row,
// the work file's removal) instead of delivering the document again.

#include "capture/FolderDiver_Class.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class ImageControl;

// What the pickup reads of the job.
struct InputQueueJob
{
    QString inputFolder;         // DefInputDirectory
    QString jobFolder;           // the job's folder inside the WorkFlow folder
    int32_t maxDepth = 0;        // MaximumFolderImportDepth
    QString lastImportSubFolder; // LastImportSubFolder (updated by the pickup)
    QString filesToImport;       // "|"-joined wildcards
    QString filesToDelete;
    int32_t treatUnsupportedAs = -1; // image type of unknown extensions, -1 none
    int32_t pdfImportResolution = 0;
    QString indexExtension;            // extension of index files beside inputs ("" none)
    bool importZoneExceptions = false; // "ze" files beside inputs come along
    bool outputOriginalDocument = false;
    bool removeEmptySubDirectories = false;
    bool promptForNextSubFolder = false;
    bool promptForNextFile = false;  // the operator chooses the files from the input folder
    bool uncompressedColour = false; // compression of combined chosen files
    bool lossless = false;
};

// What the pickup asks of its owner; every member may be left empty.
struct InputQueueHooks
{
    // Fetches mail and FTP files into the input folder; true when something may have come.
    std::function<bool()> downloadFromOtherSources;
    // Stores the job's LastImportSubFolder (the value is already in InputQueueJob).
    std::function<void(const QString& folder)> saveLastImportSubFolder;
    // The operator's choice of the next sub-folder; false when cancelled.
    std::function<bool(const QStringList& folders, QString* chosen)> chooseNextFolder;
    // The path of the job's original copy for an input file name ("~original.<ext>").
    std::function<QString(const QString& inputName)> originalCopyPath;
    // A work-in-progress audit row for the converted TIFF and the image date text.
    std::function<void(const QString& tiff, const QString& imageDate)> auditWorkInProgress;
    // A message for the operator (text, title).
    std::function<void(const QString& text, const QString& title)> showError;
    // The operator's choice of input files in the folder; false when cancelled.
    std::function<bool(const QString& folder, QStringList* files)> chooseInputFiles;
    // An OK/Cancel question (text, title); true for OK.
    std::function<bool(const QString& text, const QString& title)> confirm;
};

// The fields of the current input file that a taken file sets.
struct InputQueueFile
{
    QString InputFileName;       // name of the work TIFF
    QString InputFileBaseName;   // without extension
    QString InputFilePath;       // full path of the work TIFF
    QString InputSubFolder;      // "/A/B" below the input folder; "" at top level
    bool subFolderKnown = false; // false: the caller keeps its InputSubFolder
};

// A delivery recorded in the journal: the work file it is made from and what its owner
// needs to finish it (opaque lines, without line breaks).
struct InputQueueDelivery
{
    QString workName;
    QStringList details;
};

class InputQueue_Pickup
{
public:
    // The points of a pickup a test can stop at (to end the process there).
    enum class Step {
        JournalWritten,  // the journal names the file; nothing moved yet
        Moved,           // the file is in the work folder under its own name
        Converting,      // the temporary conversion file exists and is being written
        Converted,       // the TIFF is in place; a moved original of another kind remains
        OriginalRemoved, // the moved original of another kind is gone
        SidecarsCopied,  // index and "ze" files copied beside the TIFF
        SourceDeleted,   // nothing of the file is left in the input folder
    };

    explicit InputQueue_Pickup(ImageControl& control);

    // The next work file: the name of a TIFF in the job folder, empty when there is none
    // (or the pickup failed; the reason is logged). file gets the taken file's fields.
    QString GetWork(InputQueueJob& job, const InputQueueHooks& hooks, InputQueueFile* file);

    // The next pickup starts a fresh walk.
    void StopFolderWalk() { m_walker.setMaxDepth(-99); }
    // Set when the operator cancelled a choice of folder: polling is to stop.
    [[nodiscard]] bool stopRequested() const { return m_stopRequested; }
    // Files that went to "Errors" (with a line in Errors.txt) since the object was made or
    // resetErrorCount.
    int32_t errorCount() const { return m_errorCount; }
    void resetErrorCount() { m_errorCount = 0; }

    // Tries at moving and at converting a file, and the pause between them.
    int32_t attempts = 50;
    int32_t pauseMs = 100;
    // Called at each step of taking a file (tests stop the process there).
    std::function<void(Step step, const QString& file)> reached;

    FolderDiver_Class& walker() { return m_walker; }

    // The list of failed files and the folder they go to, in a job folder.
    static QString ErrorsListPath(const QString& jobFolder);
    static QString ErrorsFolder(const QString& jobFolder);
    static QString LockFolder(const QString& jobFolder);
    static QString JournalPath(const QString& jobFolder);
    // The delivery of the work file workName in jobFolder, recorded in its journal (an
    // earlier recorded delivery is replaced); false when it could not be written.
    [[nodiscard]] static bool RecordDelivery(const QString& jobFolder, const QString& workName,
                                             const QStringList& details);
    // The delivery the journal records; false when there is none.
    [[nodiscard]] static bool RecordedDelivery(const QString& jobFolder, InputQueueDelivery* delivery);
    // The journal forgets its recorded delivery.
    static void ClearDelivery(const QString& jobFolder);
    // Sets a work file of jobFolder aside as a file the queue cannot take is: moved to the
    // Errors folder under a name that replaces no earlier file, with one line in Errors.txt
    // naming it and the reason. Returns where it went; empty when it could not be moved
    // (the line then says so and the file stays).
    static QString SetAside(const QString& jobFolder, const QString& path, const QString& reason);
    // Files of the job folder that are not work: the list of errors, the original copy,
    // temporary files.
    [[nodiscard]] static bool IsHousekeepingFile(const QString& name);

private:
    struct Run;
    QString pickOnce(Run& run, bool resuming);
    void recover(Run& run);
    [[nodiscard]] bool holdsWork(const QString& jobFolder) const;
    [[nodiscard]] bool considerInputFile(Run& run, const QString& path);
    [[nodiscard]] bool takeFromWorkFolder(Run& run, const QString& path);
    [[nodiscard]] bool takeIntoWorkFolder(Run& run, const QString& path, int32_t type);
    [[nodiscard]] bool moveIn(Run& run, const QString& source, const QString& work);
    // The operator's choice of files: one is taken as the walk takes it, several are
    // combined into one work TIFF. False when nothing was taken.
    [[nodiscard]] bool takeChosenFiles(Run& run);
    [[nodiscard]] bool combineChosenFiles(Run& run, const QStringList& files);
    // Converts work into target (through a temporary file) and removes work when it is
    // another file; a file that cannot be converted goes to Errors. True when target is
    // in place.
    [[nodiscard]] bool convertInWorkFolder(Run& run, const QString& work, const QString& target, int32_t type,
                                           const QString& displayName);
    // The job's copy of the original document: source copied to the place the hook gives
    // for the input file's name, dated with the image's date.
    void copyOriginal(Run& run, const QString& source, const QString& input, const QString& imageDate);
    // The last steps of a pickup once the work TIFF is whole: the work audited as in
    // progress, the input's sidecar files copied beside sidecarTarget and deleted, and the
    // input file noted as taken.
    [[nodiscard]] bool finishTaking(Run& run, const QString& input, const QString& sidecarTarget,
                                    const QString& tiff, const QString& imageDate);
    // False when a companion could not be copied (named in the errors list); it stays then.
    [[nodiscard]] bool copySidecars(Run& run, const QString& source, const QString& work);
    void deleteSidecars(Run& run, const QString& source);
    void finishFolder(Run& run, bool resuming);
    [[nodiscard]] bool chooseFolder(Run& run);
    void rememberFolder(Run& run, const QString& folder);
    void recordError(Run& run, const QString& file, const QString& reason);
    // The line for a file (already shown as one line) unless Errors.txt holds it already.
    void recordErrorOnce(Run& run, const QString& shownFile, const QString& reason);
    void writeErrorLine(Run& run, const QString& shownFile, const QString& reason);
    static QString MoveToErrors(const QString& jobFolder, const QString& path);
    static void AppendErrorLine(const QString& jobFolder, const QString& shownFile, const QString& reason);
    void pause() const;
    void at(Step step, const QString& file) const;

    ImageControl& m_control;
    FolderDiver_Class m_walker;
    bool m_stopRequested = false;
    int32_t m_errorCount = 0;
};
