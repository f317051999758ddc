#pragma once
// The destinations of a profiled document: the dispatcher SaveToEDRMS, which hands the
// document written in the cache output folder to the destination the job's
// IntegrationType names, and the local destinations: the plain output folder
// (OtherDestNONE) and appending or prepending to an existing file (OtherDestInsert).
//
// The FTP destination (Other_Dest_FTP) puts the document on the job's FTP server.
//
// The windows answer what a destination asks of them (the file choice, the audit row,
// the keep-document question, the FTP transfer) through DestinationHost, which output owns.
//
// E-mail ("EMAIL") is sent by the driver before the dispatcher (Profile_Code_Email.h); the
// dispatcher writes its audit row. The ZDX destination is Other_Dest_ZDX
// (Profile_Code_ZDXDestination.h). The document-management destinations (TRIM, DocuShare,
// ODMA, Hummingbird DM, DOCS Open) are in Profile_Code_DmsDestinations.h.

#include "output/NamingPrompts.h"
#include "output/Profile_Code_ZDXIndex.h"
#include "platform/ftp/FtpClient.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

#include <cstdint>

class JobSettings_Class;
struct CurrentDocumentState;

namespace Profile_Code {
struct NamingContext;

// The values of one Completed_Work row that the destination decides; the window adds
// the job, the input file, the operator and the workstation.
struct DocumentAuditRow
{
    QString integrationType;
    QString outputFileName;
    QString outputFolder;
    int32_t pageCount = 0;
    int64_t outputFileSize = 0;
    QString fileDate; // capture date of the document's first page
    int32_t duration = 0;
    // Where it went besides a folder: the e-mail recipients, the FTP server.
    QString emailAddress;
    QString ftpServer;
    // ZDX documents: the index files and the number of zone exceptions.
    QString indexFile;
    QString indexFile2;
    int32_t zoneErrors = 0;
};

// A file to put on an FTP server, with the job's connection settings.
struct FtpPutRequest
{
    QString server;
    QString port;
    QString user;
    QString password;
    QString remoteFolder;
    QString localFolder;
    QString file;
    Ftp::Security security;
    // A put: the temporary name it goes to first (empty: a fresh one); see FtpClient::upload.
    QByteArray temporaryName;
    // How it keeps an earlier file of its name on the server (default: it replaces it).
    Ftp::PutNaming naming;
};

class DestinationHost
{
public:
    virtual ~DestinationHost() = default;
    // Writes one Completed_Work row; false when it could not be written.
    [[nodiscard]] virtual bool WriteAuditRow(const DocumentAuditRow& row) = 0;
    // The save dialog that chooses the file to append or prepend to.
    [[nodiscard]] virtual bool ChooseInsertTarget(const SaveFileRequest& request, QString* chosenPath) = 0;
    // The choice was cancelled: the window searches its separators again and offers its
    // commands (Undo All, Profile) again.
    virtual void InsertTargetCancelled() {}
    // Puts the file on the FTP server (the FTP window's transfer); true when it is stored
    // there. Without a window nothing is sent.
    [[nodiscard]] virtual bool TransferFiles(const FtpPutRequest& request);
    // What the ZDX destination asks of the windows; without a window nothing is uploaded,
    // routed or mailed.
    virtual ZDXHost& Zdx();
    // The document is about to go under its final name (target; for one file per page the
    // name the pages are numbered from) as the files files. row is the audit row it will
    // get (null without one). The window records the delivery so that a restart after a
    // crash finishes it rather than delivering the document again.
    virtual void RecordDelivery(const QString& target, const QStringList& files, const DocumentAuditRow* row)
    {
        (void)target;
        (void)files;
        (void)row;
    }
    // The TRIM profile dialog (the TRIM Context dialog with trimContext, else the TRIM 4.3
    // dialog) for the document at path: 0 no record was created, 1 the record was saved
    // (the saved-record result of ProfileGlobals names it), 2 cancelled or failed. Without a
    // window nothing is filed (0).
    virtual int32_t ShowTrimProfileDialog(bool trimContext, const QString& path);
    // The DocuShare profile dialog for the document at path: 0 not uploaded, 1 uploaded as a
    // new document, 2 cancelled. Without a window nothing is filed (0).
    virtual int32_t ShowDocuShareProfileDialog(const QString& path);
    // The barcode cover sheet of the saved record (SavedRecordUri of the TRIM database
    // databaseId, labelled with SavedRecordNumber) on the barcode definition barcodeName.
    // Without a window nothing is shown.
    virtual void ShowRecordBarcodeSheet(const QString& barcodeName, const QString& databaseId)
    {
        (void)barcodeName;
        (void)databaseId;
    }
};

// What the driver hands the dispatcher.
struct DestinationInput
{
    QString promptFolder;   // folder chosen in the output prompt (non-automatic naming)
    QString promptFileName; // file name chosen there
    QString workingFolder;  // the cache output folder holding the written document
    QString fileName;       // the written document's file name
    QString subFolder;      // below the output folder ("/a/b" or "")
    QDateTime documentTime;
    QString ocrTextPath;
    QString zdxName;
    int32_t pageCount = 0;
    int32_t duration = 0; // whole seconds spent on the document
    int64_t outputFileSize = 0;
    // The file the e-mail step put into the output folder (EmailAfterProfile), or "": the
    // destination records it there and does not store the document again.
    QString storedPath;
    // Whom the e-mail step sent it to (Globals_Code.RecipientsText).
    QString emailRecipients;
};

// Delivers the document. True when it was delivered; *targetPath then names the file the
// plain output folder wrote (or the file appended to), for the confirmation.
[[nodiscard]] bool SaveToEDRMS(JobSettings_Class& job, NamingContext& naming, DestinationHost& host,
                               CurrentDocumentState& doc, const DestinationInput& in, QString* targetPath);

// The folder a document goes to: the job's output folder with automatic naming, else the
// folder chosen in the output prompt; with the sub-folder and the file name.
QString TargetPath(JobSettings_Class& job, const QString& promptFolder, const QString& subFolder,
                   const QString& fileName);

// A file of the document that could not be written where it goes (a full disk, a folder
// that refuses it): logged, and the operator is told "The document could not be stored as
// " + path and the reason.
void ReportUnwrittenFile(const QString& procedure, const QString& path, const QString& reason);
// Removes a file a delivery is done with (the working file it consumed, a copy the job does
// not keep, a copy that was not filed). One that cannot be removed stays and is named in the
// log (it is never delivered again by itself).
void RemoveDeliveredFile(const QString& procedure, const QString& file);

// A copy of a delivered file for the job's OutputCopyOfDocument, in the copy folder with
// the sub-folder, under a free name. The document is delivered whether or not its copy
// could be made; a copy that could not is logged and named to the operator.
void SendCopyOfDocument(NamingContext& naming, const QString& file, const QString& copyFolder,
                        const QString& subFolder, const QString& procedure);

// Moves (MultiPage) or splits page by page (one file per page, named with the page
// suffix) the document into targetPath, which comes back as finally written (a free
// sub-version, or the operator's choice); never over a file (Profile_Code_Placing.h). The
// pages of a one-file-per-page document go in together once all are written. With
// OutputCopyOfDocument each file is copied into the copy folder too (a copy that fails is
// named to the operator; the document is delivered all the same). False when the operator
// cancelled or a write failed (ReportUnwrittenFile); the written document then stays in
// workingFolder and no file of it is left at the target.
// delivering, when given, hears the target and the final files just before they go in.
using DeliveringHook = std::function<void(const QString& target, const QStringList& files)>;
[[nodiscard]] bool OtherDestNONE(JobSettings_Class& job, NamingContext& naming, const QString& workingFolder,
                                 const QString& fileName, QString& targetPath, const QString& subFolder,
                                 const DeliveringHook& delivering = {});

// Appends (or prepends) the document to the file chosen for it (InsertTargetFile, else a
// save dialog); a file that does not exist yet becomes a copy of the document. An existing
// file is first copied beside itself with "_bak" after its extension. *written names the
// target. False when cancelled or failed; the document then stays in workingFolder.
[[nodiscard]] bool OtherDestInsert(JobSettings_Class& job, DestinationHost& host, CurrentDocumentState& doc,
                                   const QString& workingFolder, const QString& fileName, bool append,
                                   QString* written);

// Copies the document to targetPath (under a free name, never over a file; targetPath comes
// back as written) and puts that file on the job's FTP server. Delivered (1): the copy for
// OutputCopyOfDocument is made, the target (and with OCREachDocument the OCR text file)
// deleted when DeleteAfterSave is on, the document deleted from the working folder, and the
// success shown unless messages are suppressed. Not delivered (0): the not-transferred
// message; the document stays, and the copy made for the transfer goes.
int32_t Other_Dest_FTP(JobSettings_Class& job, NamingContext& naming, DestinationHost& host,
                       const QString& workingFolder, const QString& fileName, const QString& ocrTextPath,
                       QString& targetPath);

} // namespace Profile_Code
