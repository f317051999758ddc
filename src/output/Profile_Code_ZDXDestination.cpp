/*
 * Delivers one written document to the place the indexing outcome calls for and reports how that
 * went. A small hidden note beside the working file carries the state between runs: it is begun
 * before a copy is made and dropped once the working file is gone, so a later run can tell a
 * finished delivery from a broken one. Other_Dest_ZDX first settles such notes, then works out the
 * output name and places the copy, and at last branches on the outcome. The outcome is shared
 * global state, which the naming stage may change before the branch reads it.
 */
#include "output/Profile_Code_ZDXDestination.h"

#include "capture/Image_Code_SystemTiff.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Crypt_Code.h"
#include "foundation/DateTime_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "output/OutputGlobals.h"
#include "output/OutputPaths.h"
#include "output/ProfileGlobals.h"
#include "output/Profile_Code_Naming.h"
#include "output/Profile_Code_ZDXIndex.h"
#include "output/Profile_Code_ZDXNames.h"
#include "platform/imaging/ImageControl.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"

#include <QDir>
#include <QFileInfo>

namespace Profile_Code {

namespace {
// Errors and traps in this file are logged under these two names, those of the helpers too, so a
// log entry naming Other_Dest_ZDX may come from a helper it called.
const QString kProfileCodeZDXDestinationModule = QStringLiteral("Profile_Code");
const QString kZdxDestinationProcedure = QStringLiteral("Other_Dest_ZDX");

void logZdxDestinationError(const QString& text)
{
    Debug_Code::LogError(kProfileCodeZDXDestinationModule, kZdxDestinationProcedure, text);
}

// The written document's file as a TIFF: the file name with the extension "tif".
QString writtenTiff(const ZDXDestinationInput& in)
{
    // Only the last extension is replaced: "a.b.pdf" gives "a.b.tif". In a PDF job this is a
    // second file beside the written PDF; when the written file already ends in ".tif" it is that
    // file itself.
    return FileSystem::BuildPath(in.workingFolder,
                                 QFileInfo(in.fileName).completeBaseName() + QStringLiteral(".tif"));
}

// The delivered file's created date becomes the image's; a date that cannot be set is
// logged (by SetFileCreationDateTime, or the trap) and the file stands with its own.
void stampCreationDate(const QString& file, const QString& imageOf)
{
    // The image date is read inside the trap as well, so an image that cannot be read costs only
    // the date and never the delivery. file and imageOf may be the same path, as they are for a
    // submitted document.
    TrapAndGoOn(kProfileCodeZDXDestinationModule, kZdxDestinationProcedure, [&] {
        ImageControl control;
        DropResult(DateTime_Code::SetFileCreationDateTime(file, Image_Code::GetImageDate(control, imageOf)),
                   "it logs its own failure; the delivered file keeps its own date");
    });
}

// The written document's TIFF goes once the document was kept elsewhere. One that stays is
// named, and its note stays with it: the next try finds the kept copy and removes it then,
// and the document is never kept twice. True when it is gone.
[[nodiscard]] bool removeKeptDocument(const QString& tiff, const QString& kept)
{
    // The caller must look at the result before it drops the note: on false the note is what keeps
    // the next try from making a second copy.
    if (Common_Functions::DeleteUntilGone(tiff, 20, 100)) return true;
    logZdxDestinationError(tiff + QStringLiteral(" was kept as ") + kept +
                           QStringLiteral(" but could not be removed; it is removed at the next try"));
    return false;
}

// A name for a document kept by Delete or Route: with RunFieldValidationFirst the fields'
// folder and name part, else the time and the operator; underscores tidied; a taken name
// gives its first free sub-version. "" when no free name is left.
QString keptName(ZDX_Class& zdx, NamingContext& naming, const QString& folder, const QString& relativeFolder,
                 const QString& fieldPart)
{
    QString name;
    QString subFolder;
    // Both conditions are needed: with validation first but no field part, the name falls back to
    // time and operator and subFolder stays empty, so the file lies directly in folder. A field
    // part "Smith_7" gives "Smith_7.tif" under relativeFolder.
    if (zdx.RunFieldValidationFirst() && !fieldPart.isEmpty()) {
        name = fieldPart + QStringLiteral(".tif");
        subFolder = relativeFolder;
    } else {
        // The operator's name becomes part of a file name, so it is cleaned first. The trailing
        // underscore of the time pattern separates the two; the tidying below deals with what an
        // empty name leaves.
        name = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_")) +
               OutputPaths::CleanComponent(CurrentOperatorName()) + QStringLiteral(".tif");
    }
    QString path = OutputPaths::Join(folder, subFolder, Common_Functions::TidyFileNameUnderscores(name));
    // The fields may name a sub-folder that is not there yet, so it is made from the full path and
    // not from folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (OutputNameInUse(naming.job, path)) {
        // The sub-version comes back as a bare file name, so it is joined again to the folder of
        // path, which may lie deeper than folder.
        const QString free = NameSubVersion(naming, path, false, false);
        if (free.isEmpty()) return QString();
        path = FileSystem::BuildPath(QFileInfo(path).absolutePath(), free);
    }
    return path;
}

// The original input file moved to target, with the original's own extension.
[[nodiscard]] bool moveOriginal(const QString& target, QString* moved)
{
    // Where the input file's copy lies is known only through the loaded settings; without them
    // nothing is moved and the caller treats the document as not kept.
    VelmoraSettings_Class* root = SettingsIfLoaded();
    if (!root) return false;
    const QString original = root->OriginalCopyPath(Startup().InputFileName);
    const QString suffix = QFileInfo(original).suffix();
    // Only the folder and name part of target count. A target "Inv.tif" with an input file
    // "scan.docx" becomes "Inv.docx"; an input file without an extension gives plain "Inv".
    const QString destination = FileSystem::BuildPath(QFileInfo(target).absolutePath(),
                                                      QFileInfo(target).completeBaseName() +
                                                          (suffix.isEmpty() ? QString() : u'.' + suffix));
    QString reason;
    if (!Common_Functions::MoveFileOver(original, destination, &reason)) {
        logZdxDestinationError(QStringLiteral("Cannot move ") + original + QStringLiteral(" to ") +
                               destination + QStringLiteral(": ") + reason);
        return false;
    }
    // Callers may pass one string both as target and as moved, so target must not be read after
    // this assignment. On failure moved is left untouched.
    if (moved) *moved = destination;
    return true;
}

// Keeps the index panel disabled for as long as the object lives. The destructor enables it again
// on each way out, early returns included, so no branch has to remember it. The host is held by
// reference and must outlive the object.
struct PanelDisabled
{
    explicit PanelDisabled(ZDXHost& h) : host(h) { host.SetIndexPanelEnabled(false); }
    ~PanelDisabled() { host.SetIndexPanelEnabled(true); }
    ZDXHost& host;
};
} // namespace

// Returns 1 when the document is dealt with, 2 after Halt and 0 when it was not delivered. Email
// also gives 0 when the sending worked, so for that outcome the caller has to look at
// ZDXDocumentDone and not at the result.
int32_t Other_Dest_ZDX(ZDX_Class& zdx, JobSettings_Class& job, NamingContext& naming, ZDXHost& host,
                       const ZDXDestinationInput& in, ZDXDestinationResult& out)
{
    ProfilingGlobals& state = Profiling();
    OutputGlobals& output = Output();
    // With combined documents there is nothing to deliver one by one: the document counts as done
    // but not as indexed. This comes before the panel is disabled and before any note is touched.
    if (job.CombineDocuments()) {
        state.ZDXDocumentDone = true;
        state.DocumentIndexed = false;
        return 1;
    }
    PanelDisabled panel(host);
    int32_t result = 0;
    // The note belongs to the working file's name, so a retry of the same document finds it again.
    // Its values are read by key: "kept" for Delete and Route, "placed" and the index values for
    // Submit.
    const QString note = PendingNotePath(FileSystem::BuildPath(in.workingFolder, in.fileName));
    // Notes of documents that are gone: their output finished just before a run stopped.
    for (const QFileInfo& stale :
         QDir(in.workingFolder)
             .entryInfoList({QStringLiteral(".*.zdx-pending")}, QDir::Files | QDir::Hidden)) {
        // Takes off the leading dot and the suffix of 12 characters: ".Inv.pdf.zdx-pending" has 20
        // characters, so 20 - 1 - 12 = 7 remain, "Inv.pdf".
        const QString name =
            stale.fileName().mid(1, stale.fileName().size() - 1 - int(strlen(".zdx-pending")));
        // A note whose document is still there is left alone, this document's own among them; the
        // steps below need it.
        if (!QFileInfo::exists(FileSystem::BuildPath(in.workingFolder, name)))
            Common_Functions::DeleteFileIfExists(stale.filePath());
    }
    // This check runs whatever the present outcome is: a document that has already been kept must
    // not be submitted or mailed just because the operator chose differently this time.
    if (const QString kept = PendingNoteValue(note, QStringLiteral("kept")); !kept.isEmpty()) {
        // An earlier Delete or Route of this document stopped part-way. Its copy is whole
        // once it is there (copies are renamed in): the document has left already.
        if (QFileInfo::exists(kept)) {
            Debug_Code::LogMessage(QStringLiteral("Profile_Code.Other_Dest_ZDX: ") + kept +
                                       QStringLiteral(" was kept before the last run stopped; the document "
                                                      "is not kept again"),
                                   Debug_Code::Warning);
            if (removeKeptDocument(writtenTiff(in), kept)) {
                // In a PDF job the written PDF is a file of its own beside the TIFF, so it is
                // removed separately. The note goes last, once nothing is left that could be
                // delivered again.
                Common_Functions::DeleteFileIfExists(FileSystem::BuildPath(in.workingFolder, in.fileName));
                Common_Functions::DeleteFileIfExists(note);
            }
            // The caller is told the same as after a completed Delete or Route, even when the TIFF
            // could not be removed; the copy exists, and that is what counts.
            out.keptAt = kept;
            out.documentSaved = true;
            state.ZDXDocumentDone = true;
            state.DocumentIndexed = false;
            return 1;
        }
        // The note names a copy that is not there, so the earlier try stopped before the copy was
        // in. The document is handled from the start, and with the note gone the check below finds
        // nothing either.
        Common_Functions::DeleteFileIfExists(note);
    }
    if (output.IndexOutcome == IndexOutcomeCode::Submit && QFileInfo::exists(note)) {
        // An earlier try of this document stopped part-way. When its record is written the
        // document is done; otherwise its placed copy goes and the document is output anew.
        const QString placed = PendingNoteValue(note, QStringLiteral("placed"));
        const QString document = PendingNoteValue(note, QStringLiteral("document"));
        const QString index = PendingNoteValue(note, QStringLiteral("index"));
        const QString xmlIndex = PendingNoteValue(note, QStringLiteral("xml"));
        // (A job that keeps only the index data has removed the placed copy by then.)
        // Custom records cannot be told apart: index file 1 changed since the note was written.
        const QString custom = PendingNoteValue(note, QStringLiteral("custom"));
        // The note's own record is in when the index holds more of it than before it was
        // written (another document of the same name may have the same path).
        const QString record = PendingNoteValue(note, QStringLiteral("record"));
        // Guards against a note without a count: toInt would give 0, and then a record that was
        // there long before would look new.
        bool counted = false;
        const int32_t before = PendingNoteValue(note, QStringLiteral("records")).toInt(&counted);
        // The note must name both a placed file and a document, and then one of three proofs is
        // enough: more matching records in the text index, more in the XML index, or a changed
        // custom file. With 2 records noted before, 3 now means the record went in, while 2 means
        // it did not.
        const bool recorded =
            !placed.isEmpty() && !document.isEmpty() &&
            ((counted && !index.isEmpty() && !record.isEmpty() &&
              IndexRecordCount(index, record, false) > before) ||
             (counted && !xmlIndex.isEmpty() && IndexRecordCount(xmlIndex, document, true) > before) ||
             (!custom.isEmpty() &&
              Crypt_Code::GetFileMD5String(custom) != PendingNoteValue(note, QStringLiteral("before"))));
        if (recorded) {
            Debug_Code::LogMessage(
                QStringLiteral("Profile_Code.Other_Dest_ZDX: ") + placed +
                    QStringLiteral(" was output before the last run stopped; it is not output again"),
                Debug_Code::Warning);
            // The document goes before its note. A stop between the two leaves a note without a
            // document, which the loop over stale notes clears; the other way round the document
            // would be output twice.
            Common_Functions::DeleteFileIfExists(FileSystem::BuildPath(in.workingFolder, in.fileName));
            Common_Functions::DeleteFileIfExists(note);
            out.placedFileName = QFileInfo(placed).fileName();
            // The first path the note holds is reported, in the order text index, XML index,
            // custom file.
            out.index1 = !index.isEmpty() ? index : !xmlIndex.isEmpty() ? xmlIndex : custom;
            state.ZDXDocumentDone = true;
            state.DocumentIndexed = false;
            return 1;
        }
        // Without an index record the placed copy is an orphan. Removing it also frees its name,
        // so the new try need not take a sub-version because of its own leftover.
        if (!placed.isEmpty()) Common_Functions::DeleteFileIfExists(placed);
        // The second index file the stopped try wrote for this document alone goes with it.
        if (const QString own2 = PendingNoteValue(note, QStringLiteral("own2")); !own2.isEmpty())
            Common_Functions::DeleteFileIfExists(own2);
        // Last on purpose: if this cleaning up is itself cut short, the next run still has the
        // note and can repeat it.
        Common_Functions::DeleteFileIfExists(note);
    }
    // result says how far the delivery went: a step that raised is logged, and a document not
    // delivered by then keeps result 0.
    DropResult(Trap(kProfileCodeZDXDestinationModule, kZdxDestinationProcedure, [&] {
        // Anything but "TIF" counts as PDF, an empty setting included; case and surrounding blanks
        // do not matter.
        const bool pdfJob =
            job.ProfileFileType().trimmed().compare(QLatin1String("TIF"), Qt::CaseInsensitive) != 0;
        const QString extension = pdfJob ? QStringLiteral(".pdf") : QStringLiteral(".tif");
        const QString written = FileSystem::BuildPath(in.workingFolder, in.fileName);
        // The name part without folder and extension. "Velm_no_name" stands for no name at all and
        // is cleared, so that the field values alone make up the file name.
        QString baseName = QFileInfo(in.fileName).completeBaseName();
        if (baseName.compare(QLatin1String("Velm_no_name"), Qt::CaseInsensitive) == 0) baseName.clear();
        QString fieldPart;
        QString zdxFolder = in.outputFolder;
        // A reference, not a copy: setting outcome to None below changes the shared state and also
        // steers the switch further down.
        int32_t& outcome = output.IndexOutcome;

        // With validation first, Delete and Route also pass through the naming, because keptName
        // needs the folder and name part built from the fields. Otherwise those two skip it. Email
        // skips it in both cases, as it sends the working file itself.
        const bool naming_ = zdx.RunFieldValidationFirst() ? outcome != IndexOutcomeCode::Email
                                                           : !(outcome == IndexOutcomeCode::Delete ||
                                                               outcome == IndexOutcomeCode::Route ||
                                                               outcome == IndexOutcomeCode::Email);
        if (naming_) {
            if (zdx.UseImportFileNameAsZDXOutputFileName())
                state.ZDXOutputFileName = Startup().InputFileBaseName;
            // This changes zdx itself, and it has to happen before the format is read for the
            // index file names and the upload checks below.
            if (in.combinedName == QLatin1String("_Bypass")) zdx.setOutputZDXAsXML(false);
            out.relativeFolder = BuildAdditionalFolderPath(zdx);
            zdxFolder = OutputPaths::Join(in.outputFolder, out.relativeFolder);
            Common_Functions::MakeDirectoryTree(zdxFolder, true);
            fieldPart = BuildAdditionalFileName(zdx, job, baseName);
            // With both parts empty the file name would be nothing but the extension, such as
            // ".pdf".
            if (baseName.isEmpty() && fieldPart.isEmpty()) {
                MsgBox(QStringLiteral("Incompatable Job and ZDX file output settings detected!\r\n\r\n"
                                      "The Job has base filename set to blank , but the ZDX is\r\n"
                                      "not set to generate the filename from the ZDX field values.\r\n"
                                      "Please alter the Job or ZDX settings to fix this problem."),
                       MsgBoxStyle::Critical);
                // None makes the switch drop the note and return 0; the written document stays in
                // the working folder for another try.
                outcome = IndexOutcomeCode::None;
            } else {
                QString placed = GetOutputFileName(
                    naming, FileSystem::BuildPath(zdxFolder, baseName + fieldPart + extension),
                    job.AutoCreateSubVersions(), kSubVersionLimit);
                // An empty name means that no name was settled, for example because the operator
                // cancelled. Nothing has been copied yet, so there is nothing to take back.
                if (placed.isEmpty()) {
                    outcome = IndexOutcomeCode::None;
                } else {
                    if (job.ForceTitleCaseFilename())
                        placed =
                            FileSystem::BuildPath(QFileInfo(placed).path(),
                                                  Common_Functions::TitleCase(QFileInfo(placed).fileName()));
                    out.placedFileName = QFileInfo(placed).fileName();
                    output.OutputFileName = out.placedFileName;
                    // The name and folder are taken again from the path that was settled, since a
                    // sub-version or the operator's choice may differ from what was asked for. The
                    // index files and the switch build their paths from these two, so they must
                    // match the placed file.
                    baseName = QFileInfo(placed).completeBaseName();
                    zdxFolder = QFileInfo(placed).path();
                    if (outcome == IndexOutcomeCode::Submit) {
                        // Noted before the copy is made. A stop in between leaves a note naming a
                        // file that is not there, which does no harm; a copy made first could be
                        // left behind with nothing pointing to it.
                        AddToPendingNote(note, QStringLiteral("placed"), placed);
                        ZDXTesting::step("note");
                    }
                    // Delete and Route count as copied without a copy being made: they only needed
                    // the name here and store their file in the switch below.
                    const bool copied = outcome == IndexOutcomeCode::Delete ||
                                        outcome == IndexOutcomeCode::Route ||
                                        Common_Functions::CopyFileOver(written, placed);
                    ZDXTesting::step("placed");
                    if (!copied) {
                        logZdxDestinationError(QStringLiteral("Cannot place ") + written +
                                               QStringLiteral(" as ") + placed);
                        MsgBox(QStringLiteral("The document could not be stored as ") +
                                   QDir::toNativeSeparators(placed),
                               MsgBoxStyle::Critical);
                        outcome = IndexOutcomeCode::None;
                    }
                    if (outcome != IndexOutcomeCode::None && job.OutputOriginalDocument()) {
                        // The input file goes under the same sub-folder as the document and takes
                        // its name with its own extension: beside a placed "Inv.pdf" goes
                        // "Inv.docx". Trouble here is shown to the operator but does not stop the
                        // delivery.
                        const QString folder =
                            OutputPaths::Join(job.OutputOriginalFolder(), out.relativeFolder);
                        Common_Functions::MakeDirectoryTree(folder, true);
                        if (!FileSystem::FolderExists(folder))
                            MsgBox(QStringLiteral("Failed to create Original Document Folder '") + folder +
                                       QStringLiteral(
                                           "'\r\n\r\nPlease make sure that you have permissions to create "
                                           "this folder or in the case of a network drive please check "
                                           "that it is mapped correctly."),
                                   MsgBoxStyle::Critical, QStringLiteral("Error creating folder"));
                        else if (!moveOriginal(FileSystem::BuildPath(folder, out.placedFileName), nullptr))
                            MsgBox(QStringLiteral("The original document could not be moved to '") + folder +
                                       QStringLiteral("'; it stays where it was."),
                                   MsgBoxStyle::Critical, QStringLiteral("Error moving the original document"));
                    }
                    // Delete and Route placed no file, hence the test that placed exists. A copy
                    // that fails is reported and the delivery goes on.
                    if (outcome != IndexOutcomeCode::None && job.OutputCopyOfDocument() &&
                        QFileInfo::exists(placed) &&
                        !Common_Functions::SendCopyOfDocumentTo(placed, job.OutputOriginalFolder()))
                        MsgBox(QStringLiteral("The copy of the document could not be written to '") +
                                   job.OutputOriginalFolder() +
                                   QStringLiteral("'; the details are in the error log."),
                               MsgBoxStyle::Critical, QStringLiteral("Error copying the document"));
                    // The index file normally lies beside the document and shares its name:
                    // "Inv.pdf" gets "Inv.xml" or "Inv.txt". Forced to the top level, it lies in
                    // the job's output folder instead, without the sub-folder from the fields.
                    const QString indexFolder =
                        zdx.ForceZDXOutputFileToTopLevel() ? job.DefOutputDirectory() : zdxFolder;
                    if (zdx.OutputZDXAsXML()) {
                        out.index1 = FileSystem::BuildPath(indexFolder, baseName + QStringLiteral(".xml"));
                        // XML output has a single index file, so a second path left in out must
                        // not reach the index step.
                        out.index2.clear();
                    } else {
                        out.index1 = FileSystem::BuildPath(indexFolder, baseName + QStringLiteral(".txt"));
                        out.index2 = SecondIndexFile(out.index1);
                    }
                    // An upload type other than "_Email" takes no XML, while "_Email" takes only
                    // XML that is neither custom nor combined. The first rule broken gives the
                    // message; with no upload type set, none applies.
                    const QString upload = job.UploadName();
                    QString refusal;
                    if (!upload.isEmpty() && upload != QLatin1String("_Email") && zdx.OutputZDXAsXML())
                        refusal =
                            QStringLiteral(" does not accept ZDX XML files! Please untick the 'Format output "
                                           "using XML rather than CSV' option in the ZDX Admin tool");
                    else if (upload == QLatin1String("_Email") && !zdx.OutputZDXAsXML())
                        refusal = QStringLiteral(
                            " only accepts ZDX XML files! Please stop ZDX Processing, then use "
                            "the ZDX Admin Tool to tick the 'Format output using XML rather "
                            "than CSV' option");
                    else if (upload == QLatin1String("_Email") && zdx.OutputZDXAsCustomFormat())
                        refusal = QStringLiteral(
                            " does not accept ZDX Custom Format files! Please untick the 'Format "
                            "output indexes using a customised format' option in the ZDX Admin "
                            "tool");
                    else if (upload == QLatin1String("_Email") &&
                             (zdx.CombineZDXOutput() || in.combinedName == QLatin1String("_Bypass")))
                        refusal =
                            QStringLiteral(" does not accept combined ZDX XML files! Please stop ZDX "
                                           "Processing, then use the ZDX Admin Tool to untick the 'Use one "
                                           "ZDX Output file for all document indexes' option");
                    if (!refusal.isEmpty()) {
                        MsgBox(QStringLiteral("The Upload Type ") + upload + refusal, MsgBoxStyle::Critical);
                        // Nothing is delivered: the placed copy goes, the written document stays.
                        if (outcome != IndexOutcomeCode::Delete && outcome != IndexOutcomeCode::Route)
                            Common_Functions::DeleteFileIfExists(placed);
                        outcome = IndexOutcomeCode::None;
                    } else if (in.combinedName == QLatin1String("_Bypass")) {
                        outcome = IndexOutcomeCode::Submit;
                    }
                }
            }
        }

        // Read ahead of the switch, because its cases remove the working files, and Route does so
        // before it writes its audit row.
        QString captureDate;
        // Without it the work row's capture date stays empty (logged).
        TrapAndGoOn(kProfileCodeZDXDestinationModule, kZdxDestinationProcedure, [&] {
            ImageControl control;
            captureDate = Image_Code::GetImageDateText(control, written);
        });
        const QString inputFilePath = Startup().InputFilePath;
        const bool audit = job.UpdateAuditDatabase();

        switch (outcome) {
        case IndexOutcomeCode::None:
            // Nothing was delivered, so no note may claim otherwise at the next try. The written
            // document is not touched.
            Common_Functions::DeleteFileIfExists(note);
            state.DocumentIndexed = false;
            state.ZDXDocumentDone = false;
            result = 0;
            break;
        case IndexOutcomeCode::Submit: {
            // Put together from the settled folder and name, so this is the path that was copied
            // to above. The file serves as its own source for the image date.
            const QString placed = FileSystem::BuildPath(zdxFolder, baseName + extension);
            stampCreationDate(placed, placed);
            ZDXIndexInput index;
            index.relativeFolder = out.relativeFolder;
            index.baseName = baseName;
            index.extension = extension;
            index.profileTime = in.documentTime;
            index.combinedName = in.combinedName;
            index.zdxFolder = zdxFolder;
            // The index step gets the path only when a note was begun for the document; otherwise
            // pendingNote stays empty.
            if (QFileInfo::exists(note)) index.pendingNote = note;
            ZDXIndexPaths paths;
            // The two paths go in as proposals and are read back after the call, so that out names
            // the files as the index step left them.
            paths.index1 = out.index1;
            paths.index2 = out.index2;
            result = ProcessZDX(zdx, job, host, index, paths);
            out.index1 = paths.index1;
            out.index2 = paths.index2;
            // Only 1 lets the work row and the written document go; with another result the
            // document stays in the working folder.
            if (result == 1) {
                if (audit && !inputFilePath.isEmpty()) host.RemoveCurrentWork(inputFilePath);
                Common_Functions::DeleteFileIfExists(written);
                ZDXTesting::step("written removed");
            }
            // Dropped once the index step has come back, whatever its result. If that step raises,
            // this line is passed over and the note stays for the next try to judge.
            Common_Functions::DeleteFileIfExists(note);
            ZDXTesting::step("done");
            break;
        }
        // Halt throws the document away: the copy under its output name and the written file both
        // go, and the result 2 sets it apart from a plain failure.
        case IndexOutcomeCode::Halt:
            if (pdfJob)
                Common_Functions::DeleteFileIfExists(FileSystem::BuildPath(zdxFolder, baseName + ".pdf"));
            Common_Functions::DeleteFileIfExists(FileSystem::BuildPath(zdxFolder, baseName + ".tif"));
            Common_Functions::DeleteFileIfExists(written);
            state.DocumentIndexed = false;
            result = 2;
            break;
        case IndexOutcomeCode::Delete: {
            const QString tiff = writtenTiff(in);
            QString target;
            // True from the start, for when deleted images are not retained: then there is nothing
            // to keep, target stays empty and the deletion goes ahead.
            bool kept = true;
            if (zdx.RetainDeletedImages()) {
                const QString deleted =
                    FileSystem::BuildPath(job.DefOutputDirectory(), QStringLiteral("Deleted"));
                Common_Functions::MakeDirectoryTree(deleted, true);
                // In a job that outputs input files, the input file is what gets kept and not the
                // TIFF. It is named after the output file or, when no output name is set, after
                // the working file.
                if (job.OutputOriginalDocument()) {
                    target = FileSystem::BuildPath(
                        deleted,
                        QFileInfo(output.OutputFileName.isEmpty() ? in.fileName : output.OutputFileName)
                                .completeBaseName() +
                            QStringLiteral(".tif"));
                    if (OutputNameInUse(job, target)) {
                        const QString free = NameSubVersion(naming, target, false, false);
                        // With no free name left target becomes empty; the move is then not tried
                        // and the document counts as not kept.
                        target = free.isEmpty() ? QString() : FileSystem::BuildPath(deleted, free);
                    }
                    kept = !target.isEmpty() && moveOriginal(target, &target);
                } else {
                    target = keptName(zdx, naming, deleted, out.relativeFolder, fieldPart);
                    // Noted before the copy, so a run that stops right after copying is recognised
                    // by the check on "kept" near the top. If it stops before the copy is in, that
                    // check finds no file and starts afresh.
                    if (!target.isEmpty()) AddToPendingNote(note, QStringLiteral("kept"), target);
                    ZDXTesting::step("note");
                    kept = !target.isEmpty() && Common_Functions::CopyFileOver(tiff, target);
                    ZDXTesting::step("placed");
                }
                // A document that should have been retained but was not must not be deleted: the
                // break leaves the switch before any audit row or working file is touched.
                if (!kept) {
                    Common_Functions::DeleteFileIfExists(note);
                    const QString text = QStringLiteral("The document could not be kept in ") +
                                         QDir::toNativeSeparators(deleted) +
                                         QStringLiteral("; it has not been deleted.");
                    logZdxDestinationError(text);
                    MsgBox(text, MsgBoxStyle::Critical);
                    result = 0;
                    break;
                }
                out.keptAt = target;
                if (!job.SuppressProfileMessages())
                    MsgBox(QStringLiteral("Document moved to ") + QDir::toNativeSeparators(target),
                           MsgBoxStyle::Information);
            }
            // The work row is replaced by a deleted row. It names the kept file, or the input path
            // when nothing was retained. Without an input path there is no row to replace.
            if (audit && !inputFilePath.isEmpty()) {
                host.RemoveCurrentWork(inputFilePath);
                host.AddDeletedWork(target.isEmpty() ? inputFilePath : target, captureDate);
            }
            // The TIFF goes before its note: the other way round, a stop between the two would
            // leave a document that is kept a second time.
            Common_Functions::DeleteFileIfExists(tiff);
            ZDXTesting::step("written removed");
            Common_Functions::DeleteFileIfExists(note);
            ZDXTesting::step("done");
            out.documentSaved = true;
            // Set for Delete alone; the other outcomes leave the field as the caller passed it.
            out.clearSeparators = true;
            state.ZDXDocumentDone = true;
            state.DocumentIndexed = false;
            result = 1;
            break;
        }
        case IndexOutcomeCode::Route: {
            // The operator is about to be asked for a job, so the pointer must not show that the
            // program is busy.
            ScreenPointer::set(ScreenPointer::Default);
            QString routeJob;
            if (!host.ChooseRouteJob(state.RouteReason, &routeJob)) {
                // Cancelled: the document stays, and so do its audit rows.
                result = 0;
                break;
            }
            const QString routeFolder = host.JobInputFolder(routeJob);
            // Checked before anything is made or copied: without a folder there is no target, and
            // the document stays where it is.
            if (routeFolder.isEmpty()) {
                const QString text =
                    QStringLiteral("The job type ") + routeJob +
                    QStringLiteral(" has no input folder; the document has not been routed.");
                logZdxDestinationError(text);
                MsgBox(text, MsgBoxStyle::Critical);
                result = 0;
                break;
            }
            ScreenPointer::Scope hourglass(ScreenPointer::Hourglass);
            Common_Functions::MakeDirectoryTree(routeFolder, true);
            const QString tiff = writtenTiff(in);
            QString routed;
            bool done = false;
            // Here the routed file carries the document's own name, taken from the output name or
            // else from the working file. Otherwise keptName builds one from the fields or from
            // time and operator.
            if (job.RetainImportFilename() || job.OutputOriginalDocument()) {
                routed = FileSystem::BuildPath(
                    routeFolder,
                    OutputPaths::CleanComponent(
                        QFileInfo(output.OutputFileName.isEmpty() ? in.fileName : output.OutputFileName)
                            .completeBaseName()) +
                        QStringLiteral(".tif"));
                if (OutputNameInUse(job, routed)) {
                    // As with Delete, no free name leaves routed empty, done stays false and the
                    // failure branch below reports it.
                    const QString free = NameSubVersion(naming, routed, false, false);
                    routed = free.isEmpty() ? QString() : FileSystem::BuildPath(routeFolder, free);
                }
                if (!routed.isEmpty())
                    done = job.OutputOriginalDocument() ? moveOriginal(routed, &routed)
                                                        : Common_Functions::CopyFileOver(tiff, routed);
                if (done) {
                    // The date comes from the working TIFF and not from the routed file, so it has
                    // to be read before that TIFF is removed below.
                    stampCreationDate(routed, tiff);
                    if (!job.SuppressProfileMessages())
                        MsgBox(QStringLiteral("Document routed to ") + QDir::toNativeSeparators(routed),
                               MsgBoxStyle::Information);
                }
            } else {
                routed = keptName(zdx, naming, routeFolder, out.relativeFolder, fieldPart);
                // The note comes before the copy for the same reason as with Delete: the next run
                // must be able to find a copy that went in just before a stop.
                if (!routed.isEmpty()) AddToPendingNote(note, QStringLiteral("kept"), routed);
                ZDXTesting::step("note");
                done = !routed.isEmpty() && Common_Functions::CopyFileOver(tiff, routed);
                ZDXTesting::step("placed");
                if (done) {
                    stampCreationDate(routed, tiff);
                    // Automatic rerouting may send many documents on with nobody choosing, so the
                    // message appears only when both automatic settings are off.
                    if (!zdx.AutoRerouteExceptions() && !zdx.AutoRouteOnPointFailure())
                        MsgBox(QStringLiteral("Document routed to ") + QDir::toNativeSeparators(routed),
                               MsgBoxStyle::Information);
                }
            }
            if (!done) {
                // No copy was made, so the note must not name one; the next try then starts from
                // the beginning.
                Common_Functions::DeleteFileIfExists(note);
                // The written document stays where it is.
                const QString text = QStringLiteral("The document could not be routed to ") +
                                     QDir::toNativeSeparators(routeFolder);
                logZdxDestinationError(text);
                MsgBox(text, MsgBoxStyle::Critical);
                result = 0;
                break;
            }
            out.keptAt = routed;
            // The note is dropped only when the TIFF is really gone. If it stays, the routing
            // still counts as done and returns 1, and the note lets the next try remove the TIFF
            // without routing it again.
            const bool removed = removeKeptDocument(tiff, routed);
            ZDXTesting::step("written removed");
            if (removed) Common_Functions::DeleteFileIfExists(note);
            ZDXTesting::step("done");
            state.ZDXDocumentDone = true;
            state.DocumentIndexed = false;
            // Unlike Delete, a routed row is written even without an input path; the working
            // TIFF's path then stands in for it, although the file itself may be gone by now.
            if (audit) {
                if (!inputFilePath.isEmpty()) host.RemoveCurrentWork(inputFilePath);
                host.AddRoutedWork(inputFilePath.isEmpty() ? tiff : inputFilePath, captureDate, routeJob,
                                   routed);
            }
            result = 1;
            break;
        }
        // No copy was placed for this outcome, so the working file is the only one here. If
        // sending fails it stays and ZDXDocumentDone is not set.
        case IndexOutcomeCode::Email:
            ScreenPointer::set(ScreenPointer::Default);
            // The document goes only once it has been sent.
            if (host.SendEmail(written)) {
                Common_Functions::DeleteFileIfExists(written);
                state.ZDXDocumentDone = true;
            }
            state.DocumentIndexed = false;
            result = 0;
            break;
        // An outcome code not handled above delivers nothing and leaves the files and the shared
        // state as they are.
        default:
            result = 0;
            break;
        }
    }),
               "result says how far the delivery went; the step that raised is logged");
    // A step that raises after result was set does not undo it: if the index step gave 1 and a
    // later removal raises, the caller still gets 1.
    return result;
}

} // namespace Profile_Code
