#pragma once
// The document-management destinations of a profiled document: TRIM (the TRIM Context or
// the TRIM 4.3 profile dialog), DocuShare, ODMA, Hummingbird DM ("POWERDOCS40") and DOCS
// Open 3.9 ("DOCSOPEN39X"). Each puts a copy of the document written in the cache output
// folder (the source) into the job's output folder (the target), lets the outside system
// take it, and cleans up by the outcome:
//
//   0 not saved           the target goes
//   1 saved               with OutputCopyOfDocument the target is copied into the job's
//                         OutputOriginalFolder; with DeleteAfterSave the target goes (and for
//                         TRIM, DocuShare and ODMA, with OCREachDocument, the OCR text file);
//                         the source goes
//   2 cancelled or failed the target goes (and for TRIM, DocuShare and ODMA, with
//     after the system    OCREachDocument, the OCR text file)
//     was reached
//
// Any other outcome is passed on as it is, with nothing cleaned up. The dispatcher
// (SaveToEDRMS) counts 1 as delivered; otherwise the document keeps its pages.

#include <QString>

#include <cstdint>

class JobSettings_Class;

namespace Profile_Code {
class DestinationHost;
struct NamingContext;

inline constexpr int32_t kDmsNotSaved = 0;
inline constexpr int32_t kDmsSaved = 1;
inline constexpr int32_t kDmsNotFiled = 2;

// The clean-up of the table above. ocrTextPath is "" for the destinations that leave the OCR
// text file alone (Hummingbird DM, DOCS Open).
void CleanUpDmsOutcome(JobSettings_Class& job, NamingContext& naming, int32_t outcome, const QString& source,
                       const QString& target, const QString& ocrTextPath, const QString& procedure);

// TRIM: the document is copied to targetPath (under a free name, never over a file;
// targetPath comes back as written) and the window's TRIM profile dialog (the TRIM Context
// dialog with trimContext, else the TRIM 4.3 dialog) files it. The dialog's outcome.
int32_t Other_Dest_TRIM(JobSettings_Class& job, NamingContext& naming, DestinationHost& host,
                        const QString& workingFolder, const QString& fileName, const QString& ocrTextPath,
                        QString& targetPath, bool trimContext);

// DocuShare: the document is copied to targetPath (under a free name, never over a file;
// targetPath comes back as written) and the window's DocuShare profile dialog files the copy
// as a new document. The dialog's outcome (0 failed, 1 uploaded, 2 cancelled).
int32_t Other_Dest_DOCUSHARE(JobSettings_Class& job, NamingContext& naming, DestinationHost& host,
                             const QString& workingFolder, const QString& fileName, const QString& ocrTextPath,
                             QString& targetPath);

// ODMA (Profile_Code_OdmaDestination.cpp): the document is copied to targetPath (under a free
// name; targetPath comes back as written) and saved through ODMA into the job's
// ODMADestination: back over the document an ODMA import remembered (LastODMADocID) when the
// destination is "MHODMA", else as a new document. 1 saved (LastODMADocID is emptied), 2 when
// the system was reached but the save failed (the document is closed again), 0 when the system
// or the registration was refused. An "OBJECTIV" save names its record in the saved-record
// result.
int32_t Other_Dest_ODMA(JobSettings_Class& job, NamingContext& naming, const QString& workingFolder,
                        const QString& fileName, const QString& ocrTextPath, QString& targetPath);

// Hummingbird DM: the document is staged as "NEW DOCUMENT." + the job's file type (a secure
// TIFF with UseSecureTIFFormat) in the cache output folder and copied over that name in the
// target's folder, which becomes targetPath; a new profile of the DM client's current
// library (application "VELMORA" for a secure TIFF, "ACROBAT" for PDF, else the
// ProfileAppName) gets the job's DOCNAME, AUTHOR_ID, TYPIST_ID, TYPE_ID and STORAGE values;
// the operator accepts it on the client's profile form (not shown with ProfileHIDEFORM);
// the saved profile's document takes the file. 1 when the library holds the document, 2
// when the profile made none (cancelled, or refused: a document whose file could not be
// written is removed again), 0 when nothing reached the library (an empty ProfileAppName
// is refused before anything is written).
int32_t Other_Dest_POWERDOCS40(JobSettings_Class& job, NamingContext& naming, const QString& workingFolder,
                               const QString& fileName, QString& targetPath);

// DOCS Open 3.9: the document is copied to targetPath (under a free name; targetPath comes
// back as written); the client is switched to its desktop when it is not running; the
// target is saved into the library under the ProfileAppName ("ACROBAT" for PDF jobs), and
// the client's answer is the outcome. Saved: the target is copied over the document's
// local file the client returned, the table's clean-up runs, and the document is closed
// in the client. An empty ProfileAppName is refused (0) before anything is written.
int32_t Other_Dest_DOCSOPEN39X(JobSettings_Class& job, NamingContext& naming, const QString& workingFolder,
                               const QString& fileName, QString& targetPath);

} // namespace Profile_Code
