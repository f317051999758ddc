// The page and text helpers of the routed outputs: dropping page 1 of an output and the OCR
// text kept beside a backup.
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "output/PDF_Code_PostProcess.h"
#include "platform/imaging/TiffFile.h"
#include "platform/system/FileSystem.h"
#include "routing/engine/RoutedOutputs.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QFile>
#include <QThread>

namespace Routing_Code {

void DiscardFirstOutputPage(const QString& file, const QString& format)
{
    if (format == QLatin1String("TIF"))
        DiscardFirstTiffPage(file);
    else if (format == QLatin1String("PDF") || format == QLatin1String("PDFTS"))
        PDF_Code::DiscardFirstPdfPage(file);
}

void DiscardFirstTiffPage(const QString& file)
{
    StartupGlobals& globals = Startup();
    UserSettings_Class* user = UserSettingsIfLoaded();
    const QString workFile = FileSystem::BuildPath(
        user ? user->CachePath() : QString(), QStringLiteral("dfp_%1.tif").arg(globals.TempPageFileCounter));
    // A failed step is shown and the next one still runs; the file is only ever replaced by
    // a complete work file.
    const auto failed = [&](const QString& phase, const QString& reason) {
        Debug_Code::LogError(QStringLiteral("Routing_Code"), QStringLiteral("DiscardFirstTiffPage"), reason);
        QString prompt = QStringLiteral("Discard First Page - Error ") + phase + QLatin1Char(' ') + workFile;
        if (phase == QLatin1String("Copying")) prompt += QStringLiteral(" to ") + file;
        Debug_Code::LoggedMsgBox(prompt, MsgBoxStyle::OKOnly);
    };

    QFile::remove(workFile);
    bool copied = Common_Functions::CopyFileOver(file, workFile);
    if (!copied) failed(QStringLiteral("Copying"), QStringLiteral("Cannot copy ") + file);
    if (copied) {
        QString error;
        const int pages = TiffFile::pageCount(workFile, &error);
        if (pages < 0 || !error.isEmpty()) {
            failed(QStringLiteral("Compacting"), error);
        } else if (pages >= 2) {
            if (!TiffFile::deletePage(workFile, 1, &error))
                failed(QStringLiteral("Compacting"), error);
            else if (!Common_Functions::CopyFileOver(workFile, file))
                failed(QStringLiteral("Compacting"), QStringLiteral("Cannot replace ") + file);
        }
    }
    QThread::msleep(10);
    QFile::remove(workFile);
    ++globals.TempPageFileCounter;
}

} // namespace Routing_Code
