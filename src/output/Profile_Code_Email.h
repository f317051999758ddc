#pragma once
// The e-mail destination of a profiled document. The profiling driver sends the document
// (SendEmailMessage) before the dispatcher records it (SaveToEDRMS, type "EMAIL").

#include <QString>

class JobSettings_Class;

namespace Profile_Code {

// When EmailAfterProfile is set, the document (fileName in workingFolder) is moved onto
// targetPath (its folder made when missing) and sent as the attachment of one e-mail
// (Globals_Code.SendEmails); after a successful send it is deleted when the job's
// DeleteAfterSave is on. Without EmailAfterProfile nothing is moved or sent.
//
// The confirmation "Document stored in " + targetPath (information) comes only once the
// document has been stored and sent, with showMessage, unless the job's
// SuppressProfileMessages or the ZDX's SuppressZDXMessages is on, and never for types
// "ZDX", "TRIM43" and "TRIM50". FoundBarcodeValue is emptied. False when the move or the
// send failed (logged); the document then stays where it was when the move failed, or in
// targetPath when the send failed.
bool SendEmailMessage(JobSettings_Class& job, const QString& workingFolder, const QString& fileName,
                      const QString& targetPath, bool showMessage, bool suppressZDXMessages = false);

} // namespace Profile_Code
