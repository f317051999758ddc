// The page and text helpers of the routed outputs: dropping page 1 of an output and the OCR
// text kept beside a backup.
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/Debug_Code.h"
#include "foundation/StartupGlobals.h"
#include "output/PDF_Code_PostProcess.h"
#include "platform/imaging/TiffFile.h"
#include "platform/system/FileSystem.h"
#include "routing/engine/RoutedOutputs.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QFile>
#include <QScopeGuard>
#include <QThread>

namespace Routing_Code {

bool DiscardFirstOutputPage(const QString& file, const QString& format, QString* reason)
{
    if (format == QLatin1String("TIF")) return DiscardFirstTiffPage(file, reason);
    if (format == QLatin1String("PDF") || format == QLatin1String("PDFTS"))
        return PDF_Code::DiscardFirstPdfPage(file, reason);
    return true;
}

bool DiscardFirstTiffPage(const QString& file, QString* reason)
{
    StartupGlobals& globals = Startup();
    UserSettings_Class* user = UserSettingsIfLoaded();
    const QString workFile = FileSystem::BuildPath(
        user ? user->CachePath() : QString(), QStringLiteral("dfp_%1.tif").arg(globals.TempPageFileCounter));
    // The file is only ever replaced by a complete work file; a failed step stops the steps
    // after it and leaves the file as it was.
    const auto failed = [&](const QString& phase, const QString& why) {
        *reason = QStringLiteral("page 1 could not be dropped (") + phase + QStringLiteral(" ") + workFile +
                  QStringLiteral("): ") + why;
        Debug_Code::LogError(QStringLiteral("Routing_Code"), QStringLiteral("DiscardFirstTiffPage"),
                             file + QStringLiteral(": ") + *reason);
        return false;
    };
    const auto cleanUp = qScopeGuard([&] {
        QThread::msleep(10);
        QFile::remove(workFile);
        ++globals.TempPageFileCounter;
    });

    QFile::remove(workFile);
    if (!Common_Functions::CopyFileOver(file, workFile))
        return failed(QStringLiteral("Copying"), QStringLiteral("Cannot copy ") + file);
    QString error;
    const int pages = TiffFile::pageCount(workFile, &error);
    if (pages < 0 || !error.isEmpty()) return failed(QStringLiteral("Compacting"), error);
    if (pages < 2) return true;
    if (!TiffFile::deletePage(workFile, 1, &error)) return failed(QStringLiteral("Compacting"), error);
    if (!Common_Functions::CopyFileOver(workFile, file))
        return failed(QStringLiteral("Compacting"), QStringLiteral("Cannot replace ") + file);
    return true;
}

} // namespace Routing_Code
