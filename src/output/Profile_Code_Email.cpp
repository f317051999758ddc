/*
 * Moves a finished document to its output place, mails it from there and takes the move back when
 * the mail is not sent. The local path stored runs through all steps: it starts as targetPath,
 * goes through PlaceNewFile, and is then the attachment, the reported path and the path shown in
 * the confirmation. The move has to come first because the send works on the placed file.
 */
#include "output/Profile_Code_Email.h"

#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/Globals_Code_SendEmails.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "output/Profile_Code_Destinations.h"
#include "output/Profile_Code_Placing.h"
#include "platform/system/FileSystem.h"
#include "recognition/BarcodeGlobals.h"
#include "settings/JobSettings_Class.h"

#include <QDir>
#include <QFileInfo>

namespace Profile_Code {

bool SendEmailMessage(JobSettings_Class& job, NamingContext& naming, const QString& workingFolder,
                      const QString& fileName, const QString& targetPath, bool showMessage,
                      QString* storedPath, bool suppressZDXMessages, QString* sentTo)
{
    const QString module = QStringLiteral("Profile_Code");
    const QString proc = QStringLiteral("SendEmailMessage");
    const QString source = FileSystem::BuildPath(workingFolder, fileName);
    const QString type = job.IntegrationType().trimmed().toUpper();
    if (storedPath) storedPath->clear();
    if (sentTo) sentTo->clear();
    bool result = true;
    QString stored = targetPath;
    if (Startup().EmailAfterProfile) {
        QString reason;
        if (!PlaceNewFile(naming, source, stored, PlaceMode::Move, &reason)) {
            // An empty reason means that there is no write failure to report, as when the operator
            // cancelled the choice of a name; the result is false either way.
            if (!reason.isEmpty()) ReportUnwrittenFile(proc, stored, reason);
            result = false;
        } else if (!Globals_Code::SendEmails(stored, sentTo)) {
            // Not sent: the document goes back where it was written, so that the pages stay
            // the one copy and another try finds its name free again.
            Debug_Code::LogError(module, proc, QStringLiteral("The document was not sent: ") + stored);
            if (!Common_Functions::MoveFileOver(stored, source)) {
                Debug_Code::LogError(module, proc, QStringLiteral("The unsent document stays as ") + stored);
                if (storedPath) *storedPath = stored;
            }
            result = false;
        } else {
            // Set before the deletion below, so with DeleteAfterSave the caller gets a path whose
            // file is already gone.
            if (storedPath) *storedPath = stored;
            if (job.DeleteAfterSave()) {
                Common_Functions::DeleteFileIfExists(stored);
            }
        }
    }
    const bool quiet = suppressZDXMessages || job.SuppressProfileMessages() || type == QLatin1String("ZDX") ||
                       type == QLatin1String("TRIM43") || type == QLatin1String("TRIM50") ||
                       (type == QLatin1String("EMAIL") && !showMessage);
    if (result && !quiet)
        MsgBox(QStringLiteral("Document stored in ") + QDir::toNativeSeparators(stored),
               MsgBoxStyle::Information);
    // Emptied after failures too: CheckBarcodeText asks the operator only when this value is
    // empty, so a leftover would pass for the next document's barcode.
    Barcodes().FoundBarcodeValue.clear();
    return result;
}

} // namespace Profile_Code
