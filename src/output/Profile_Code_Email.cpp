#include "output/Profile_Code_Email.h"

#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/Globals_Code_SendEmails.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "output/Profile_Code_Destinations.h"
#include "platform/system/FileSystem.h"
#include "recognition/BarcodeGlobals.h"
#include "settings/JobSettings_Class.h"

#include <QDir>
#include <QFileInfo>

namespace Profile_Code {

bool SendEmailMessage(JobSettings_Class& job, const QString& workingFolder, const QString& fileName,
                      const QString& targetPath, bool showMessage, bool suppressZDXMessages)
{
    const QString module = QStringLiteral("Profile_Code");
    const QString proc = QStringLiteral("SendEmailMessage");
    const QString source = FileSystem::BuildPath(workingFolder, fileName);
    const QString type = job.IntegrationType().trimmed().toUpper();
    bool result = true;
    if (Startup().EmailAfterProfile) {
        QDir().mkpath(QFileInfo(targetPath).absolutePath());
        QString reason;
        if (!Common_Functions::MoveFileOver(source, targetPath, &reason)) {
            ReportUnwrittenFile(proc, targetPath, reason);
            result = false;
        } else if (!Globals_Code::SendEmails(targetPath)) {
            Debug_Code::LogError(module, proc, QStringLiteral("The document was not sent: ") + targetPath);
            result = false;
        } else if (job.DeleteAfterSave()) {
            Common_Functions::DeleteFileIfExists(targetPath);
        }
    }
    const bool quiet = suppressZDXMessages || job.SuppressProfileMessages() || type == QLatin1String("ZDX") ||
                       type == QLatin1String("TRIM43") || type == QLatin1String("TRIM50") ||
                       (type == QLatin1String("EMAIL") && !showMessage);
    if (result && !quiet)
        MsgBox(QStringLiteral("Document stored in ") + QDir::toNativeSeparators(targetPath),
               MsgBoxStyle::Information);
    Barcodes().FoundBarcodeValue.clear();
    return result;
}

} // namespace Profile_Code
