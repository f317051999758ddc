#pragma once
// The e-mail destination of a profiled document. The profiling driver sends the document
// (SendEmailMessage) before the dispatcher records it (SaveToEDRMS, type "EMAIL").

#include <QString>

class JobSettings_Class;

namespace Profile_Code {
struct NamingContext;

// When EmailAfterProfile is set, the document (fileName in workingFolder) is moved into
// targetPath's folder (made when missing) under the next free name for targetPath, never
// over a file (Profile_Code_Placing.h), and sent as the attachment of one e-mail
// (Globals_Code.SendEmails); after a successful send it is deleted when the job's
// DeleteAfterSave is on. *storedPath names the file it was stored as (also when the send
// failed), for the dispatcher's audit row, and *sentTo the addresses it went to. Without
// EmailAfterProfile nothing is moved or sent.
//
// The confirmation "Document stored in " + the stored path (information) comes only once
// the document has been stored and sent, with showMessage, unless the job's
// SuppressProfileMessages or the ZDX's SuppressZDXMessages is on, and never for types
// "ZDX", "TRIM43" and "TRIM50". FoundBarcodeValue is emptied. False when the move or the
// send failed (the move's failure named to the operator) or the operator cancelled the
// choice of a name; the document then stays where it was when it was not moved, or in
// the stored path when the send failed.
[[nodiscard]] bool SendEmailMessage(JobSettings_Class& job, NamingContext& naming,
                                    const QString& workingFolder, const QString& fileName,
                                    const QString& targetPath, bool showMessage,
                                    QString* storedPath = nullptr, bool suppressZDXMessages = false,
                                    QString* sentTo = nullptr);

} // namespace Profile_Code
