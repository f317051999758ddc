// "Create &Debug Image" and "Create ZDX &Template Image": the selected pages (or all of
// them) of the working document copied into a TIFF file the operator names, inside the
// job's debug folder or the ZDX templates' sample folder. The pages are chosen and
// written by PageCapture; the window asks for the file and shows what went wrong.
#include "mainwindow/Main_Form.h"

#include "capture/Pages_Code.h"
#include "forms/Dialog_Class.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "mainwindow/Main_FormSupport.h"
#include "output/PageCapture.h"
#include "platform/imaging/PageView.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QDateTime>

using MainFormSupport::step;
using MainFormSupport::stepAndGoOn;

void Main_Form::CaptureSelectedImage(const QString& kind)
{
    const QString proc = QStringLiteral("CaptureSelectedImage");
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job || !isDocumentLoaded()) {
        Debug_Code::LogError(QStringLiteral("Main_Form"), proc,
                             QStringLiteral("No document or no current job"));
        return;
    }
    if (job->UseBatchScanning() && Pages_Code::SelectedPages().Count() == 0) {
        MsgBox(QStringLiteral("There are no pages selected for the captured image!"), MsgBoxStyle::Critical);
        return;
    }
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    UserSettings_Class& user = RequireUserSettings();
    const QString folder = kind == QLatin1String("Debug")
                               ? FileSystem::BuildPath(user.DebugPath(), job->name())
                               : FileSystem::BuildPath(user.ZDXTemplatePath(), QStringLiteral("Samples"));
    stepAndGoOn(proc, [&] { Common_Functions::MakeDirectoryTree(folder, true); });

    Dialog_Class dialog;
    dialog.AddFileType(QStringLiteral("TIFF Images"), QStringLiteral("*.TIF"), true);
    dialog.setDefaultFilter(0);
    dialog.setDefaultExtension(QStringLiteral(".tif"));
    dialog.setTitle(QStringLiteral("Save ") + kind + QStringLiteral(" Image"));
    dialog.setInitialPath(folder);
    // The chosen file is replaced without a question.
    if (!dialog.SaveFile(this, false)) return;
    QString path = dialog.FilePath();
    if (const qsizetype nul = path.indexOf(QChar(0)); nul >= 0) path.truncate(nul);
    path = path.trimmed();
    if (path.isEmpty()) return;
    // The pages are read from the working file: it is never the file they are written to.
    if (RefuseSaveTarget(path)) return;

    if (!SaveAnyChangesOrTell(QStringLiteral("no image was captured"))) return;
    Debug_Code::LogMessage(QStringLiteral("Checking to see if we are profiling the whole file"),
                           Debug_Code::Info);
    // A capture stopped by an error of its own is said as a refused write is.
    const bool ran = step(proc, [&] {
        PageCapture::Result result;
        QString error;
        const bool written = PageCapture::CaptureSelectedPages(
            doc.mcFileName, path, *job, QDateTime::currentDateTime(),
            [&](int32_t page, const QString& why) {
                Debug_Code::LogError(QStringLiteral("Main_Form"), proc,
                                     QStringLiteral("Page %1: %2").arg(page).arg(why));
                MsgBox(
                    QStringLiteral("Page %1 could not be written to the captured image:\r\n\r\n").arg(page) +
                        why,
                    MsgBoxStyle::Critical);
            },
            &result, &error);
        if (!written) {
            Debug_Code::LogError(QStringLiteral("Main_Form"), proc, error);
            MsgBox(QStringLiteral("The captured image could not be written as ") + path +
                       QStringLiteral("\r\n\r\n") + error,
                   MsgBoxStyle::Critical);
            return;
        }
        if (result.allPagesOutput) doc.AllPagesOutput = true;
    });
    if (!ran)
        MsgBox(QStringLiteral("The captured image could not be written as ") + path + QStringLiteral("\r\n\r\n") +
                   Err::current().description,
               MsgBoxStyle::Critical);
    if (picImage) picImage->setFocus();
}
