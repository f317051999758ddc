/*
 * Delivers a finished document to the destination its job names: a folder, an existing PDF or
 * TIFF, an FTP server, a document-management system, e-mail or ZDX. SaveToEDRMS is the entry; it
 * finds where the document lies, adds it to a combined file where that applies, then runs the
 * branch for the type and records the outcome in the audit row, the document state and targetPath.
 * Delivery functions take the target path by reference, because placing may settle on another
 * name, so callers must use the value that comes back. Working files are removed after their
 * delivery has succeeded, which keeps a failed document available for another try.
 */
#include "output/Profile_Code_Destinations.h"

#include "output/Profile_Code_DmsDestinations.h"

#include "capture/Image_Code_SystemTiff.h"
#include "capture/Image_Code_TiffPages.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/CurrentDocumentState.h"
#include "foundation/DateTime_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "output/OutputGlobals.h"
#include "output/OutputPaths.h"
#include "output/PDF_Code_PostProcess.h"
#include "output/PDF_Code_TiffToText.h"
#include "output/ProfileGlobals.h"
#include "output/Profile_Code_Naming.h"
#include "output/Profile_Code_Pages.h"
#include "output/Profile_Code_Placing.h"
#include "output/Profile_Code_ZDXDestination.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/Upload_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace Profile_Code {

namespace {
const QString kProfileCodeDestinationsModule = QStringLiteral("Profile_Code");

void logDestination(const QString& type)
{
    Debug_Code::LogMessage(QStringLiteral("Using Other Destination = ") + type, Debug_Code::Info);
}

// Page n of a TIFF as a file of the job's type: TIFF pages are copied as stored, a PDF
// page is converted from that copy with the job's PDF settings (searchable, PDF/A, OCR
// engine), other types are saved through the image control.
[[nodiscard]] bool savePageAs(JobSettings_Class& job, const QString& tiff, int32_t page,
                              const QString& target, QString* error)
{
    // The target's extension decides the format, not the job, so callers must put the wanted
    // extension on the path first.
    const QString suffix = QFileInfo(target).suffix().toLower();
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return TiffFile::writePages(tiff, {page}, target, error);
    if (suffix == QLatin1String("pdf")) {
        // The page waits as a hidden file beside the target, recorded while it exists.
        FileOps::TemporaryRecord record;
        int made = 0;
        // The call makes the file as well as the name, and made receives the system error number
        // that the message below turns into text.
        const QString single = FileOps::createUnique(QFileInfo(target).absolutePath(), QStringLiteral(".~"),
                                                     QStringLiteral(".tif"), &made, &record);
        if (single.isEmpty()) {
            if (error) *error = QStringLiteral("Cannot write page %1 beside %2: %3").arg(page).arg(target,
                                    QString::fromLocal8Bit(std::strerror(made)));
            return false;
        }
        bool ok = TiffFile::writePages(tiff, {page}, single, error);
        // Runs only when the single-page copy was written; otherwise error already holds the
        // reason from writePages.
        if (ok && !PDF_Code::TiffToText(single, target, OutputFormatFlags(job), job.OCREngine(),
                                        job.UsePDFA(), job.CorrectPDFOCRText(), false, false)) {
            if (error) *error = QStringLiteral("Cannot write page %1 as %2").arg(page).arg(target);
            ok = false;
        }
        // Reached on success and on failure alike, so the hidden page file does not stay beside
        // the target.
        Common_Functions::DeleteFileIfExists(single);
        return ok;
    }
    ImageControl control;
    if (Image_Code::SavePage(control, tiff, page, target)) return true;
    if (error) *error = QStringLiteral("Cannot save page %1 as %2").arg(page).arg(target);
    return false;
}

// The destinations that come with later parts of the program.
[[nodiscard]] bool notAvailable(const QString& type)
{
    // Logs and shows the refusal and returns false, so a branch can assign the call straight to
    // its result.
    const QString text =
        QStringLiteral("The output destination ") + type +
        QStringLiteral(" is not available in this version; the document has not been stored.");
    Debug_Code::LogError(kProfileCodeDestinationsModule, QStringLiteral("SaveToEDRMS"), text);
    MsgBox(text, MsgBoxStyle::Critical);
    return false;
}

// The current ZDX asks for no messages.
[[nodiscard]] bool zdxMessagesSuppressed()
{
    // Without loaded settings or a current ZDX nothing is suppressed, and messages are shown.
    VelmoraSettings_Class* root = SettingsIfLoaded();
    ZDX_Class* zdx = root ? root->CurrentZDX() : nullptr;
    return zdx && zdx->SuppressZDXMessages();
}

// A destination other than the plain folder that takes one file per page gets the first
// page only: page 1 of the written TIFF (in tiffFolder) as a file of the job's type, named
// with the page suffix, written in pageFolder (the cache output folder); the TIFF is
// deleted. fileName comes back for that page file in pageFolder, and targetPath with the
// same suffix.
[[nodiscard]] bool firstPageOnly(JobSettings_Class& job, const QString& tiffFolder, const QString& pageFolder,
                                 QString& fileName, QString& targetPath)
{
    const QString extension = job.ProfileFileType().trimmed().toLower();
    // The document's name may carry the job's own extension while the written file is a TIFF: for
    // Invoice.pdf the page is read from Invoice.tif.
    const QString tiff = WithExtension(FileSystem::BuildPath(tiffFolder, fileName), QStringLiteral("tif"));
    const QString page = WithExtension(
        AddPageNumberSuffix(FileSystem::BuildPath(pageFolder, fileName), 1, job.PageNumberFormat()),
        extension);
    QString error;
    // Everything below waits for this to succeed. On failure the TIFF, fileName and targetPath are
    // all unchanged.
    if (!savePageAs(job, tiff, 1, page, &error)) {
        ReportUnwrittenFile(QStringLiteral("SaveToEDRMS"), page, error);
        return false;
    }
    Common_Functions::DeleteFileIfExists(tiff);
    fileName = FileSystem::GetFileName(page);
    targetPath = WithExtension(AddPageNumberSuffix(targetPath, 1, job.PageNumberFormat()), extension);
    return true;
}

// One file per page from the written TIFF: page n as the target with n appended to its
// base name (PageNumberFormat) and the job's file type as extension. The pages are
// written aside and go in together; the TIFF goes once they are all in. targetPath comes
// back as the name the pages are numbered from.
[[nodiscard]] bool writePageFiles(JobSettings_Class& job, NamingContext& naming, const QString& tiff,
                                  QString& targetPath, const QString& subFolder,
                                  const DeliveringHook& delivering)
{
    const QString proc = QStringLiteral("OtherDestNONE");
    QString error;
    const int32_t pages = TiffFile::pageCount(tiff, &error);
    // An unreadable TIFF and one without pages both stop here, before a name is chosen or a folder
    // made.
    if (pages < 1) {
        ReportUnwrittenFile(proc, targetPath, error);
        return false;
    }
    QString finalPath;
    // Making the folder and finding the name can raise, so both run inside the trap. An empty name
    // also counts as failure; this function shows no message of its own for either case.
    if (!Trap(kProfileCodeDestinationsModule, proc,
              [&] {
                  QDir().mkpath(QFileInfo(targetPath).absolutePath());
                  finalPath =
                      GetOutputFileName(naming, targetPath, job.AutoCreateSubVersions(), kSubVersionLimit);
              }) ||
        finalPath.isEmpty())
        return false;
    targetPath = finalPath;
    const QString extension = job.ProfileFileType().trimmed().toLower();
    QStringList pagePaths;
    // All names are worked out before the first page is written, because the pages go in as one
    // set and the delivering hook is handed the complete list.
    for (int32_t n = 1; n <= pages; ++n)
        pagePaths << WithExtension(AddPageNumberSuffix(targetPath, n, job.PageNumberFormat()), extension);
    QString failed;
    if (!WritePagesAside(
            pagePaths,
            [&](int page, const QString& path, QString* why) {
                return savePageAs(job, tiff, page, path, why);
            },
            &failed, &error,
            [&] {
                if (delivering) delivering(targetPath, pagePaths);
            })) {
        ReportUnwrittenFile(proc, failed, error);
        return false;
    }
    // Each path is followed by a semicolon, so two pages give "first;second;". This appends, and
    // relies on OtherDestNONE having cleared the list.
    ProfilingGlobals& state = Profiling();
    for (const QString& page : pagePaths)
        state.OutputFileList += page + u';';
    // The copies are taken from the delivered page files, one per page. A copy that fails is
    // reported but does not fail the delivery.
    if (job.OutputCopyOfDocument())
        for (const QString& page : pagePaths)
            SendCopyOfDocument(naming, page, job.OutputOriginalFolder(), subFolder, proc);
    Common_Functions::DeleteFileIfExists(tiff);
    return true;
}

// The document-management destinations (Profile_Code_DmsDestinations.h).
[[nodiscard]] bool isDmsType(const QString& type)
{
    // Matching is exact and in capitals, which is why SaveToEDRMS trims and upper-cases the type
    // first. A type added here also needs its case in deliverToDms.
    static const QStringList types{QStringLiteral("DOCSOPEN39X"), QStringLiteral("POWERDOCS40"),
                                   QStringLiteral("TRIM43"),      QStringLiteral("TRIM50"),
                                   QStringLiteral("DOCUSHARE"),   QStringLiteral("ODMA")};
    return types.contains(type);
}

// Hands the document to the document-management destination of that type; its outcome.
int32_t deliverToDms(const QString& type, JobSettings_Class& job, NamingContext& naming, DestinationHost& host,
                     const QString& folder, const QString& fileName, const QString& ocrTextPath, QString& target)
{
    // Both TRIM types share one function, told apart by the last argument. The final return takes
    // any type not tested before it, so this must be called only with types that isDmsType
    // accepts.
    if (type == QLatin1String("TRIM43") || type == QLatin1String("TRIM50"))
        return Other_Dest_TRIM(job, naming, host, folder, fileName, ocrTextPath, target,
                               type == QLatin1String("TRIM50"));
    if (type == QLatin1String("DOCUSHARE"))
        return Other_Dest_DOCUSHARE(job, naming, host, folder, fileName, ocrTextPath, target);
    if (type == QLatin1String("ODMA")) return Other_Dest_ODMA(job, naming, folder, fileName, ocrTextPath, target);
    if (type == QLatin1String("POWERDOCS40")) return Other_Dest_POWERDOCS40(job, naming, folder, fileName, target);
    return Other_Dest_DOCSOPEN39X(job, naming, folder, fileName, target);
}
} // namespace

namespace {
// The job's MaintainCreatedDate on a delivered file: its created date becomes the image's.
// A date that cannot be set is logged by SetFileCreationDateTime; the file stands.
void keepCreatedDate(const QString& file)
{
    ImageControl control;
    DropResult(DateTime_Code::SetFileCreationDateTime(file, Image_Code::GetImageDate(control, file)),
               "it logs its own failure; the delivered file keeps its own date");
}

} // namespace

void RemoveDeliveredFile(const QString& procedure, const QString& file)
{
    DropResult(Common_Functions::RemoveFileOrName(kProfileCodeDestinationsModule, procedure, file),
               "a file that stays is named in the log and never delivered again by itself");
}

// The common report for a file that could not be stored: one text for both the log and the message
// box, with "unknown" in place of an empty reason.
void ReportUnwrittenFile(const QString& procedure, const QString& path, const QString& reason)
{
    const QString text = QStringLiteral("The document could not be stored as ") +
                         QDir::toNativeSeparators(path) + QStringLiteral("\r\n\r\nReason = ") +
                         (reason.isEmpty() ? QStringLiteral("unknown") : reason);
    Debug_Code::LogError(kProfileCodeDestinationsModule, procedure, text);
    MsgBox(text, MsgBoxStyle::Critical);
}

// Returns nothing, because a missing copy must not turn a delivered document into a failed one. A
// blank copy folder is logged without a message box; a failed copy is both logged and shown.
void SendCopyOfDocument(NamingContext& naming, const QString& file, const QString& copyFolder,
                const QString& subFolder, const QString& procedure)
{
    if (copyFolder.trimmed().isEmpty()) {
        Debug_Code::LogError(kProfileCodeDestinationsModule, procedure,
                             QStringLiteral("No folder is set for the copy of ") + file);
        return;
    }
    QString copy = OutputPaths::Join(copyFolder, subFolder, FileSystem::GetFileName(file));
    QString reason;
    if (PlaceNewFile(naming, file, copy, PlaceMode::Copy, &reason)) {
        Debug_Code::LogMessage(QStringLiteral("Creating Copy Of ") + file + QStringLiteral(" in ") +
                                   QFileInfo(copy).absolutePath(),
                               Debug_Code::Info);
        return;
    }
    // PlaceNewFile can fail without giving a reason; then nothing is reported here. The other
    // callers in this file treat an empty reason in the same way.
    if (!reason.isEmpty()) ReportUnwrittenFile(procedure, copy, reason);
}

// Sends nothing and logs that. The false result makes Other_Dest_FTP remove its local copy, keep
// the source and return 0.
bool DestinationHost::TransferFiles(const FtpPutRequest& request)
{
    Debug_Code::LogError(kProfileCodeDestinationsModule, QStringLiteral("Other_Dest_FTP"),
                         QStringLiteral("No FTP transfer is available here; ") + request.file +
                             QStringLiteral(" was not sent"));
    return false;
}

// Shows no dialog; it logs that the file was not filed and returns 0.
int32_t DestinationHost::ShowTrimProfileDialog(bool trimContext, const QString& path)
{
    Debug_Code::LogError(kProfileCodeDestinationsModule, QStringLiteral("Other_Dest_TRIM"),
                         QStringLiteral("No TRIM ") +
                             (trimContext ? QStringLiteral("Context") : QStringLiteral("4.3")) +
                             QStringLiteral(" profile dialog is available here; ") + path +
                             QStringLiteral(" was not filed"));
    return 0;
}

int32_t DestinationHost::ShowDocuShareProfileDialog(const QString& path)
{
    Debug_Code::LogError(kProfileCodeDestinationsModule, QStringLiteral("Other_Dest_DOCUSHARE"),
                         QStringLiteral("No DocuShare profile dialog is available here; ") + path +
                             QStringLiteral(" was not filed"));
    return 0;
}

ZDXHost& DestinationHost::Zdx()
{
    // One object serves all callers and lives until the program ends, so the returned reference
    // stays valid, and anything stored in it is shared.
    static ZDXHost none;
    return none;
}

// With automatic naming the job's output folder is the base; otherwise it is the folder that came
// from the prompt, so promptFolder matters in that case alone.
QString TargetPath(JobSettings_Class& job, const QString& promptFolder, const QString& subFolder,
                   const QString& fileName)
{
    const QString folder = job.UseAutoNaming() ? job.DefOutputDirectory() : promptFolder;
    return OutputPaths::Join(folder, subFolder, fileName);
}

// Stores the document in a folder. A multi-page job moves the one file to a name found by
// PlaceNewFile; otherwise the TIFF of the same base name is split into one file per page. On
// success targetPath holds the final name, or the name the pages are numbered from.
bool OtherDestNONE(JobSettings_Class& job, NamingContext& naming, const QString& workingFolder,
                   const QString& fileName, QString& targetPath, const QString& subFolder,
                   const DeliveringHook& delivering)
{
    const QString proc = QStringLiteral("OtherDestNONE");
    const QString source = FileSystem::BuildPath(workingFolder, fileName);
    ProfilingGlobals& state = Profiling();
    // Cleared at the start, so a failed delivery does not leave the files of an earlier document
    // listed.
    state.OutputFileList.clear();

    if (job.MultiPage()) {
        QString reason;
        // For a single file the final name and the list of files are the same path; writePageFiles
        // passes its whole page list to the same hook.
        const auto placing = [&](const QString& final) {
            if (delivering) delivering(final, {final});
        };
        if (!PlaceNewFile(naming, source, targetPath, PlaceMode::Move, &reason, placing)) {
            if (!reason.isEmpty()) ReportUnwrittenFile(proc, targetPath, reason);
            return false;
        }
        // The document is delivered; its created date is a note on it (logged when not kept).
        TrapAndGoOn(kProfileCodeDestinationsModule, proc, [&] {
            if (job.MaintainCreatedDate()) keepCreatedDate(targetPath);
        });
        state.OutputFileList = targetPath;
        if (job.OutputCopyOfDocument())
            SendCopyOfDocument(naming, targetPath, job.OutputOriginalFolder(), subFolder, proc);
        return true;
    }
    return writePageFiles(job, naming, WithExtension(source, QStringLiteral("tif")), targetPath, subFolder,
                          delivering);
}

// Adds the document to a file the operator chooses, or creates that file when it does not exist.
// append false puts the new pages in front.
bool OtherDestInsert(JobSettings_Class& job, DestinationHost& host, CurrentDocumentState& doc,
                     const QString& workingFolder, const QString& fileName, bool append, QString* written)
{
    const QString proc = QStringLiteral("OtherDestInsert");
    const QString source = FileSystem::BuildPath(workingFolder, fileName);
    ProfilingGlobals& state = Profiling();
    const bool pdf = IsPdfOutputJob(job);
    // The chosen file stays in the document state, so further documents of a combined run go into
    // it without another question. SaveToEDRMS clears it when the job does not combine.
    if (doc.InsertTargetFile.isEmpty()) {
        SaveFileRequest request;
        // The dialog opens where the last target was chosen, or in the job's output folder the
        // first time.
        request.initialFolder =
            state.InsertTargetFolder.isEmpty() ? job.DefOutputDirectory() : state.InsertTargetFolder;
        request.proposedPath = FileSystem::BuildPath(request.initialFolder, fileName);
        request.title = QStringLiteral("Choose an existing file to ") +
                        (append ? QStringLiteral("append") : QStringLiteral("prepend")) +
                        QStringLiteral(" to, or create a new file");
        request.filters = {pdf ? qMakePair(QStringLiteral("PDF Documents"), QStringLiteral("*.PDF"))
                               : qMakePair(QStringLiteral("TIFF Images"), QStringLiteral("*.TIF"))};
        QString chosen;
        // Cancelling and an empty choice are handled alike: the host is told, the source stays and
        // written is not set.
        if (!host.ChooseInsertTarget(request, &chosen) || chosen.isEmpty()) {
            host.InsertTargetCancelled();
            return false;
        }
        state.InsertTargetFolder = QFileInfo(chosen).absolutePath();
        doc.InsertTargetFile = chosen;
    }
    const QString target = doc.InsertTargetFile;
    if (written) *written = target;

    bool ok = true;
    if (!FileSystem::FileExists(target)) {
        ok = Common_Functions::CopyFileOver(source, target);
        if (ok && job.MaintainCreatedDate())
            TrapAndGoOn(kProfileCodeDestinationsModule, proc, [&] { keepCreatedDate(target); });
    } else {
        // The existing file is copied first, All.pdf to All.pdf_bak, and is changed only if that
        // copy worked. There is one backup per target, holding its state before the latest
        // addition.
        ok = Common_Functions::CopyFileOver(target, target + QStringLiteral("_bak"));
        if (ok) {
            if (pdf) {
                // The last argument asks for inserting in front, hence the negation; AppendToTIF
                // below takes it the same way.
                ok = PDF_Code::AppendToPDF(source, target, !append);
            } else {
                ImageControl control;
                ok = Image_Code::AppendToTIF(source, target, !append, control);
            }
        }
    }
    if (!ok) {
        Debug_Code::LogError(kProfileCodeDestinationsModule, proc,
                             QStringLiteral("Cannot add ") + source + QStringLiteral(" to ") + target);
        return false;
    }
    // The source goes only after the addition has succeeded; every failure above returns before
    // this.
    RemoveDeliveredFile(proc, source);
    return true;
}

// Copies the document to a free local name, sends that copy and cleans up. Returns 1 when it was
// sent and 0 otherwise. The source stays until the transfer has succeeded, and targetPath comes
// back as the name that was sent.
int32_t Other_Dest_FTP(JobSettings_Class& job, NamingContext& naming, DestinationHost& host,
                       const QString& workingFolder, const QString& fileName, const QString& ocrTextPath,
                       QString& targetPath)
{
    const QString proc = QStringLiteral("Other_Dest_FTP");
    const QString source = FileSystem::BuildPath(workingFolder, fileName);
    // The local copy that is sent goes under a free name: it never replaces a file.
    QString reason;
    if (!PlaceNewFile(naming, source, targetPath, PlaceMode::Copy, &reason)) {
        if (!reason.isEmpty()) ReportUnwrittenFile(proc, targetPath, reason);
        return 0;
    }
    bool sent = false;
    // A transfer that raised (logged) did not send the document.
    const bool tried = Trap(kProfileCodeDestinationsModule, proc, [&] {
        FtpPutRequest put;
        put.server = job.FTPServer();
        put.port = job.FTPPort();
        put.user = job.FTPUser();
        put.password = job.FTPPassword();
        put.remoteFolder = job.FTPFolder();
        put.localFolder = job.DefInputDirectory();
        put.file = targetPath;
        // Encryption is required unless the job allows plain connections; then it is used when the
        // server offers it.
        put.security.tls = job.FTPAllowPlain() ? Ftp::TlsPolicy::WhenOffered : Ftp::TlsPolicy::Required;
        put.security.caFile = job.FTPCAFile();
        sent = host.TransferFiles(put);
    });
    // tried is false when the transfer raised, and sent is false when it reported failure. Both
    // take the same way out.
    if (!tried || !sent) {
        const QString text = QStringLiteral("Document ") + targetPath +
                             QStringLiteral(" was not transferred to the FTP server");
        Debug_Code::LogError(kProfileCodeDestinationsModule, proc, text);
        MsgBox(text, MsgBoxStyle::Critical);
        // The copy made for the transfer goes: the document stays in the working folder,
        // and another try finds its name free again (a copy that stays is named in the log).
        RemoveDeliveredFile(proc, targetPath);
        return 0;
    }
    // The document went; its copy is reported as every unwritten file is when it is not made.
    if (!Trap(kProfileCodeDestinationsModule, proc, [&] {
            if (job.OutputCopyOfDocument())
                SendCopyOfDocument(naming, targetPath, job.OutputOriginalFolder(), QString(), proc);
        }))
        ReportUnwrittenFile(proc, job.OutputOriginalFolder(), Err::current().description);
    // The sent copy stays in the target folder unless the job deletes after saving. The OCR text
    // goes along with it only if the job makes one per document and a path was given.
    if (job.DeleteAfterSave()) {
        RemoveDeliveredFile(proc, targetPath);
        if (job.OCREachDocument() && !ocrTextPath.isEmpty()) RemoveDeliveredFile(proc, ocrTextPath);
    }
    // Unlike the copy, the working file goes after every successful transfer, whatever
    // DeleteAfterSave says.
    RemoveDeliveredFile(proc, source);
    // Either setting silences the success message; the failure message above is shown regardless.
    if (!zdxMessagesSuppressed() && !job.SuppressProfileMessages())
        MsgBox(QStringLiteral("Document ") + targetPath +
                   QStringLiteral(" was transferred successfully to the FTP server"),
               MsgBoxStyle::Information);
    return 1;
}

// Runs the delivery for one document. A combined or inserted document is handled first, then the
// branch for the type. True means that no step failed; doc.DocumentSaved tells whether the
// document was stored, and targetPath is set only along with it.
bool SaveToEDRMS(JobSettings_Class& job, NamingContext& naming, DestinationHost& host,
                 CurrentDocumentState& doc, const DestinationInput& in, QString* targetPath)
{
    const QString proc = QStringLiteral("SaveToEDRMS");
    ProfilingGlobals& state = Profiling();
    state.OutputFileList.clear();
    // What the last document was filed as does not name this one.
    state.SavedRecordNumber.clear();
    state.SavedRecordNumberText.clear();
    state.SavedRecordUri.clear();
    // All comparisons below use capitals without surrounding blanks, so " Trim50 " is handled as
    // TRIM50.
    const QString type = job.IntegrationType().trimmed().toUpper();
    const bool combine = job.CombineDocuments();
    const bool emailAfter = Startup().EmailAfterProfile;
    QString fileDate;
    // Without it the audit row's file date stays empty (logged).
    TrapAndGoOn(kProfileCodeDestinationsModule, proc, [&] {
        ImageControl control;
        const QString written =
            in.storedPath.isEmpty() ? FileSystem::BuildPath(in.workingFolder, in.fileName) : in.storedPath;
        fileDate = Image_Code::GetImageDateText(control, written);
    });
    // Fills a row from the input and the locals. The e-mail and FTP columns are set for their own
    // types only, so they stay at their defaults elsewhere.
    auto makeRow = [&](const QString& name, const QString& folder, const QString& index1 = QString(),
                       const QString& index2 = QString(), int32_t zoneErrors = 0) {
        DocumentAuditRow row;
        row.indexFile = index1;
        row.indexFile2 = index2;
        row.zoneErrors = zoneErrors;
        row.integrationType = type;
        row.outputFileName = name;
        row.outputFolder = folder;
        row.pageCount = in.pageCount;
        row.outputFileSize = in.outputFileSize;
        row.fileDate = fileDate;
        row.duration = in.duration;
        if (type == QLatin1String("EMAIL")) row.emailAddress = in.emailRecipients;
        if (type == QLatin1String("FTP")) row.ftpServer = job.FTPServer().trimmed();
        return row;
    };
    // Does nothing when the job keeps no audit. A row that cannot be written is logged and does
    // not change the result, since the document has been delivered by then.
    auto auditRow = [&](const QString& name, const QString& folder, const QString& index1 = QString(),
                        const QString& index2 = QString(), int32_t zoneErrors = 0) {
        if (!job.UpdateAuditDatabase()) return;
        const DocumentAuditRow row = makeRow(name, folder, index1, index2, zoneErrors);
        if (!host.WriteAuditRow(row))
            Debug_Code::LogError(kProfileCodeDestinationsModule, proc,
                                 QStringLiteral("The audit row of ") + name +
                                     QStringLiteral(" was not written"));
    };

    // The e-mail step has put the document into its output folder already (storedPath): a
    // destination that takes the file on takes it from there; the others record it where
    // it went and do not store it a second time.
    const bool stored = !in.storedPath.isEmpty();
    const QString sourceFolder = stored ? QFileInfo(in.storedPath).absolutePath() : in.workingFolder;
    const QString sourceName = stored ? QFileInfo(in.storedPath).fileName() : in.fileName;

    bool result = true;
    const bool insertType = type == QLatin1String("APPEND") || type == QLatin1String("PREPEND");
    // APPEND and PREPEND run here unless the document is mailed afterwards and not combined; every
    // other type runs here only when documents are combined. An APPEND job with mailing and no
    // combining therefore skips this and is recorded by the last branch below.
    if (insertType ? !(emailAfter && !combine) : combine) {
        logDestination(type == QLatin1String("PREPEND") ? type : QStringLiteral("APPEND"));
        QString written;
        // Only PREPEND inserts in front; a combined document of any other type goes to the end.
        result = OtherDestInsert(job, host, doc, sourceFolder, sourceName, type != QLatin1String("PREPEND"),
                                 &written);
        // Without combining, the next document has to ask for its target again.
        if (!combine) doc.InsertTargetFile.clear();
        if (result) {
            const QFileInfo target(written);
            auditRow(target.fileName(), target.absolutePath());
            doc.DocumentSaved = true;
            if (targetPath) *targetPath = written;
        }
    }

    QString target = TargetPath(job, in.promptFolder, in.subFolder, in.fileName);
    // A combined NONE document has been added above already, so it must not be stored a second
    // time here.
    if (type == QLatin1String("NONE") && !combine) {
        logDestination(type);
        if (stored) {
            const QFileInfo written(in.storedPath);
            auditRow(written.fileName(), written.absolutePath());
            doc.DocumentSaved = true;
            if (targetPath) *targetPath = in.storedPath;
        } else if (!OtherDestNONE(job, naming, in.workingFolder, in.fileName, target, in.subFolder,
                                  [&](const QString& final, const QStringList& files) {
                                      const QFileInfo written(final);
                                      // The row lives on this lambda's stack, so the pointer
                                      // handed to RecordDelivery is good only during that call. It
                                      // is null when the job keeps no audit.
                                      const DocumentAuditRow row =
                                          makeRow(written.fileName(), written.absolutePath());
                                      host.RecordDelivery(final, files,
                                                          job.UpdateAuditDatabase() ? &row : nullptr);
                                  })) {
            result = false;
        } else {
            const QFileInfo written(target);
            auditRow(written.fileName(), written.absolutePath());
            doc.DocumentSaved = true;
            if (targetPath) *targetPath = target;
        }
    } else if (type == QLatin1String("FTP")) {
        logDestination(type);
        QString fileName = sourceName;
        // firstPageOnly writes its page file into the working folder, even when the TIFF came from
        // the stored path. A single-page job therefore delivers from there, and a multi-page job
        // from where the document lies.
        const QString folder = job.MultiPage() ? sourceFolder : in.workingFolder;
        // On success this changes both fileName and target to the page file's name, so the calls
        // below must use these variables and not the input.
        if (!job.MultiPage() && !firstPageOnly(job, sourceFolder, in.workingFolder, fileName, target)) {
            result = false;
        } else if (Other_Dest_FTP(job, naming, host, folder, fileName, in.ocrTextPath, target) == 1) {
            const QFileInfo written(target);
            auditRow(written.fileName(), written.absolutePath());
            doc.DocumentSaved = true;
            if (targetPath) *targetPath = target;
        } else {
            result = false;
        }
    } else if (isDmsType(type)) {
        logDestination(type);
        QString fileName = sourceName;
        const QString folder = job.MultiPage() ? sourceFolder : in.workingFolder;
        if (!job.MultiPage() && !firstPageOnly(job, sourceFolder, in.workingFolder, fileName, target)) {
            result = false;
        } else {
            // Any outcome other than kDmsSaved makes the result false, and neither an audit row
            // nor the saved flag is set.
            const int32_t outcome = deliverToDms(type, job, naming, host, folder, fileName, in.ocrTextPath, target);
            // A filed record's barcode cover sheet, for the systems that give a record number.
            if (outcome == kDmsSaved && !job.SuppressProfileMessages() &&
                (type == QLatin1String("TRIM43") || type == QLatin1String("TRIM50") ||
                 type == QLatin1String("ODMA")))
                // The record is filed; its cover sheet is shown when it can be (logged when not).
                TrapAndGoOn(kProfileCodeDestinationsModule, proc,
                            [&] { host.ShowRecordBarcodeSheet(job.EDRMSBarcodeName(), job.TRIMDatabaseName()); });
            if (outcome == kDmsSaved) {
                // The row names the file that was handed over, in its source folder, while
                // targetPath receives the target that came back from the destination.
                auditRow(fileName, folder);
                doc.DocumentSaved = true;
                if (targetPath) *targetPath = target;
            } else {
                result = false;
            }
        }
    } else if (type == QLatin1String("EMAIL")) {
        // The driver has sent the document (SendEmailMessage) before it comes here.
        logDestination(type);
        if (stored) {
            const QFileInfo written(in.storedPath);
            auditRow(written.fileName(), written.absolutePath());
            target = in.storedPath;
        } else {
            auditRow(in.fileName, in.workingFolder);
        }
        doc.DocumentSaved = true;
        if (targetPath) *targetPath = target;
    } else if (type == QLatin1String("ZDX")) {
        // While a document is to be mailed after profiling, this branch does nothing and leaves
        // the result as it is.
        if (!emailAfter) {
            logDestination(type);
            state.SavedPageCount = in.pageCount;
            VelmoraSettings_Class* root = SettingsIfLoaded();
            ZDX_Class* zdx = root ? root->CurrentZDX() : nullptr;
            if (!zdx) {
                result = notAvailable(type + QStringLiteral(" (no ZDX is selected)"));
            } else {
                ZDXDestinationInput zin;
                zin.workingFolder = in.workingFolder;
                zin.fileName = in.fileName;
                zin.documentTime = in.documentTime;
                zin.combinedName = in.zdxName.isEmpty() ? QStringLiteral("_Bypass") : in.zdxName;
                // The folder part of the target, so the prompt folder or the job's output folder
                // and the subfolder are already in it; the ZDX step's own relative folder is added
                // to it further down.
                zin.outputFolder = QFileInfo(target).path();
                ZDXDestinationResult zout;
                if (Other_Dest_ZDX(*zdx, job, naming, host.Zdx(), zin, zout) != 1) {
                    result = false;
                } else {
                    // The audit row is written only when the index was submitted. It carries both
                    // index values and, as zone errors, the number of fields listed as exceptions.
                    if (Output().IndexOutcome == IndexOutcomeCode::Submit)
                        auditRow(zout.placedFileName, in.workingFolder, zout.index1, zout.index2,
                                 int32_t(state.ExceptionFieldIndexes.size()));
                    if (zout.clearSeparators) doc.ManualSeparatorPages = false;
                    doc.DocumentSaved = true;
                    if (targetPath)
                        *targetPath =
                            OutputPaths::Join(zin.outputFolder, zout.relativeFolder, zout.placedFileName);
                    // The operator sees either the barcode sheet or a message with the record
                    // number, not both; a ZDX that suppresses messages shows neither.
                    if (!zdx->SuppressZDXMessages()) {
                        if (job.PrintERDMSRecordNumbersAsBarcodes()) {
                            // The record the upload filed it as, on a barcode cover sheet.
                            ScreenPointer::set(ScreenPointer::Hourglass);
                            Upload_Class* upload = root ? root->CurrentUpload() : nullptr;
                            // Filed already: the cover sheet is shown when it can be (logged when not).
                            TrapAndGoOn(kProfileCodeDestinationsModule, proc, [&] {
                                host.ShowRecordBarcodeSheet(job.EDRMSBarcodeName(),
                                                            upload ? upload->TRIMDatabaseName() : QString());
                            });
                        } else {
                            MsgBox(QStringLiteral("Document Profiled ") + state.SavedRecordNumberText,
                                   MsgBoxStyle::Information);
                        }
                    }
                }
            }
        }
    } else if (!insertType && !(type == QLatin1String("NONE"))) {
        // Types that no branch above knows end here. NONE, APPEND and PREPEND are excluded,
        // because they have had their turn by now.
        result = notAvailable(type);
    } else if (result && stored && !doc.DocumentSaved) {
        // Mailed instead of appended: the document the e-mail step stored is recorded.
        const QFileInfo written(in.storedPath);
        auditRow(written.fileName(), written.absolutePath());
        doc.DocumentSaved = true;
        if (targetPath) *targetPath = in.storedPath;
    }

    // Asked only after a successful delivery. Yes returns false with DocumentSaved reset so that
    // the document stays in use, but the delivered file and its audit row remain. A false result
    // therefore does not prove that nothing was stored.
    if (result && doc.DocumentSaved && job.DisplaySaveDuplicatePrompt() &&
        MsgBox(QStringLiteral("Do you want to keep the current document and use it again?"),
               MsgBoxStyle::YesNo) == MsgBoxResult::Yes) {
        doc.DocumentSaved = false;
        return false;
    }
    return result;
}

} // namespace Profile_Code
