// Saving the working document in stand-alone mode: the operator names a TIFF file and
// the document's pages are written into it.
#include "mainwindow/Main_Form.h"

#include "capture/Image_Code_TiffPages.h"
#include "forms/Dialog_Class.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_FormSupport.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

bool Main_Form::SaveAnyChanges()
{
    // The page view holds no edits of its own yet.
    return true;
}

void Main_Form::SaveImage(bool saveAs)
{
    const MainFormSupport::HourglassScope hourglass(*this);
    MainFormSupport::step(QStringLiteral("SaveImage"), [&] { NonEditModeSaveImage(saveAs); });
}

void Main_Form::NonEditModeSaveImage(bool saveAs)
{
    if (saveAs && !Startup().IsNoDocsMode) return;
    UserSettings_Class& user = RequireUserSettings();
    JobSettings_Class* job = RequireSettings().CurrentJob();
    const bool batchInterface = user.UseBatchScanningInterface();

    Dialog_Class dialog;
    QString proposed;
    if (batchInterface) {
        // The name the document came with; naming from the job's output rule comes with
        // profiling's output naming.
        proposed = QFileInfo(doc.mcOriginalFileName).fileName();
        dialog.setInitialPath(!PreviousSaveFolder.isEmpty() ? PreviousSaveFolder
                                                            : (job ? job->DefOutputDirectory() : QString()));
        dialog.AddFileType(QStringLiteral("TIFF Images"), QStringLiteral("*.tif"), true);
    } else {
        dialog.setInitialPath(PreviousSaveFolder);
        // Only TIFF until PDF output is available.
        dialog.AddFileType(QStringLiteral("TIFF Image"), QStringLiteral("*.tif"), true);
    }
    static const QRegularExpression unsafe(QStringLiteral("[<>\\\\/*\"|?:]"));
    proposed.replace(unsafe, QStringLiteral("_"));
    if (!proposed.isEmpty())
        dialog.setFilePath(dialog.InitialPath().isEmpty()
                               ? proposed
                               : FileSystem::BuildPath(dialog.InitialPath(), proposed));
    dialog.setTitle(QStringLiteral("Save"));
    dialog.setDefaultFilterName(user.DefaultSaveFileType());
    if (!dialog.SaveFile(this, true)) return;
    user.setDefaultSaveFileType(dialog.SelectedFilter());
    QCoreApplication::processEvents();
    SetMousePointerToHourglass();

    const QString path = dialog.FilePath();
    if (path.isEmpty()) return;
    PreviousSaveFolder = QFileInfo(path).absolutePath();
    // The working file, and anything in the cache folders, which closing empties.
    const QString cache = QFileInfo(user.CachePath()).absoluteFilePath();
    const bool inCache = QFileInfo(path).absoluteFilePath().startsWith(cache + u'/');
    if (inCache || FileSystem::IsSameFile(path, doc.mcFileName)) {
        MsgBox(QStringLiteral("You may not save using this file name"), MsgBoxStyle::Critical);
        return;
    }
    // The chosen file is replaced only by a complete copy of every page.
    if (!OCR_Code::CompactFile(picTmp1, doc.mcFileName, path)) {
        Debug_Code::LogMessage(QStringLiteral("Could not save the document as ") + path, Debug_Code::Error);
        MsgBox(QStringLiteral("The document could not be saved as ") + path, MsgBoxStyle::Critical);
        return;
    }
    CurrentDocumentState& d = doc;
    d.DocumentSaved = true;
    d.AllPagesOutput = true;
    if (batchInterface) {
        gxClearForm(false, false);
        if (mbClosingDown && !saveAs) {
            mbCloseSaveSucceeded = true;
            return;
        }
        gxLoadImageFile(path, QString(), 1, false, false);
    }
    doc.mcOriginalFileName = path;
    mbCloseSaveSucceeded = true;
}
