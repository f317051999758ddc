// Opening files for viewing, the "&Open" and "&Close" commands and the recent-file menu.
//
// Nothing of the shown document is given up before the new file is known to open: a
// file that is missing, empty, a folder or not a readable image is refused with a
// message naming it and the reason, and the scanned pages of the shown document are
// only discarded after the close questions.
#include "mainwindow/Main_Form.h"

#include "capture/Image_Code_Files.h"
#include "capture/Image_Code_SecureTiff.h"
#include "capture/Image_Code_SystemTiff.h"
#include "capture/Image_Code_WorkFiles.h"
#include "forms/Dialog_Class.h"
#include "forms/Progress_Dialog.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Paths.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "mainwindow/Main_FormDocumentRules.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "output/ProfileGlobals.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/pdf/PdfPages.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Shell.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QTimer>

namespace {
const QString kMainFormOpenModule = QStringLiteral("Main_Form");
const QString kProc = QStringLiteral("OpenImage");

const QStringList& shellTypes()
{
    static const QStringList types{QStringLiteral("pdf"),  QStringLiteral("txt"), QStringLiteral("rtf"),
                                   QStringLiteral("xls"),  QStringLiteral("csv"), QStringLiteral("dat"),
                                   QStringLiteral("idx"),  QStringLiteral("xml"), QStringLiteral("htm"),
                                   QStringLiteral("html"), QStringLiteral("zip")};
    return types;
}

const QStringList& imageTypes()
{
    static const QStringList types{QStringLiteral("tif"), QStringLiteral("gif"), QStringLiteral("jpg"),
                                   QStringLiteral("bmp"), QStringLiteral("png")};
    return types;
}

// Why the file cannot be opened as a document, or "" when it can be tried. A secure
// TIFF carries its marker in front of the TIFF data and is left to the load.
QString whyNotOpenable(const QString& file, bool contentToo)
{
    const QFileInfo info(file);
    if (!info.exists()) return QStringLiteral("The file does not exist.");
    if (info.isDir()) return QStringLiteral("It is a folder, not a file.");
    if (!info.isReadable()) return QStringLiteral("The file cannot be read.");
    if (info.size() == 0) return QStringLiteral("The file is empty.");
    if (!contentToo || Image_Code::IsSecureTiff(file)) return QString();
    QString error;
    switch (ImageFiles::kindOf(file)) {
    case ImageFiles::Kind::Pdf: {
        PdfPages pdf;
        if (!pdf.open(file, &error)) return QStringLiteral("It cannot be read as a PDF file: ") + error;
        if (pdf.pageCount() < 1) return QStringLiteral("The PDF file has no pages.");
        return QString();
    }
    case ImageFiles::Kind::Unknown:
        return QStringLiteral(
            "It is not an image file of a supported kind (TIFF, PDF, JPEG, BMP, GIF or PNG).");
    default:
        if (ImageFiles::pageCount(file, &error) < 1)
            return QStringLiteral("It cannot be read as an image: ") +
                   (error.isEmpty() ? QStringLiteral("no page") : error);
        return QString();
    }
}

void tellNotOpened(const QString& file, const QString& why)
{
    Debug_Code::LogError(kMainFormOpenModule, kProc, QStringLiteral("Cannot open ") + file + QStringLiteral(": ") + why);
    MsgBox(QStringLiteral("The file ") + file + QStringLiteral(" could not be opened.\r\n\r\n") + why,
           MsgBoxStyle::Critical, QStringLiteral("Velmora"));
}
} // namespace

void Main_Form::connectFileCommands()
{
    connect(menus->mnuOpenImage, &QAction::triggered, this, [this] { mnuOpenImage_Click(); });
    connect(menus->mnuSaveImage, &QAction::triggered, this, [this] { mnuSaveImage_Click(); });
    connect(menus->mnuSaveImageAs, &QAction::triggered, this, [this] { mnuSaveImageAs_Click(); });
    connect(menus->mnuClose, &QAction::triggered, this, [this] { mnuClose_Click(); });
    for (int i = 0; i < menus->RecentFile_MenuItem.size(); ++i)
        connect(menus->RecentFile_MenuItem[i], &QAction::triggered, this,
                [this, i] { RecentFile_MenuItem_Click(i); });
    menus->refreshRecentFiles = [this](bool enabled) { RefreshRecentFilesMenu(true, enabled); };
}

bool Main_Form::closeBeforeOpen()
{
    if (!isDocumentLoaded()) return true;
    // The close would bring the job-button panel back; the file being opened takes its place.
    const bool panelDue = JobButton_Timer->isActive();
    if (!CloseDocument()) return false;
    if (!panelDue) JobButton_Timer->stop();
    return true;
}

void Main_Form::OpenImage(const QString& image_path)
{
    using MainFormSupport::step;
    using MainFormSupport::stepAndGoOn;
    UserSettings_Class& user = RequireUserSettings();
    JobSettings_Class* job = CurrentJobIfLoaded();

    Dialog_Class dialog;
    stepAndGoOn(kProc, [&] {
        dialog.setFilePath(image_path);
        dialog.setInitialPath(!PreviousOpenFolder.isEmpty() ? PreviousOpenFolder
                                                            : (job ? job->DefOutputDirectory() : QString()));
        dialog.setTitle(QStringLiteral("Browse"));
        dialog.AddFileType(QStringLiteral("All Documents"),
                           QStringLiteral("*.tif;*.pdf;*.bmp;*.gif;*.jpg;*.png;*.rtf;*.txt;*.xls;*.dat;*.idx;"
                                          "*.csv;*.xml;*.html;*.zip"),
                           true);
        dialog.setDefaultFilter(0);
    });

    const bool fromDialog = image_path.isEmpty();
    QStringList files;
    if (fromDialog) {
        dialog.setFilePath(QString());
        if (!dialog.OpenFiles(this, OpenFileFlags::FileMustExist | OpenFileFlags::PathMustExist |
                                        OpenFileFlags::LongNames | OpenFileFlags::NoDereferenceLinks |
                                        OpenFileFlags::Explorer))
            return;
        files = Image_Code::GetMultiFilenames(dialog.FilePath());
    } else {
        for (const QString& part : image_path.split(u';'))
            if (!part.trimmed().isEmpty()) files.append(part.trimmed());
    }
    if (files.isEmpty()) return;
    PreviousOpenFolder = FileSystem::GetParentFolderName(files.front());

    // Each file must be there to be opened at all.
    for (const QString& file : files) {
        const QString why = whyNotOpenable(file, false);
        if (!why.isEmpty()) {
            tellNotOpened(file, why);
            return;
        }
    }

    QString file = files.front();
    std::unique_ptr<Image_Code::WorkFile> combination;
    if (files.size() > 1) {
        if (fromDialog && MsgBox(QStringLiteral("Combine the ") + QString::number(files.size()) +
                                     QStringLiteral(" selected files?"),
                                 MsgBoxStyle::OKCancel + MsgBoxStyle::Question,
                                 QStringLiteral("Multiple files selected")) != MsgBoxResult::OK)
            return;
        // A file of this open's own (another run or user combining at the same time never
        // shares it); it becomes the opened document's file once the open goes ahead.
        combination = std::make_unique<Image_Code::WorkFile>(QStringLiteral("tif"));
        file = combination->path();
        bool combined = false;
        if (combination->ok())
            stepAndGoOn(kProc, [&] {
                Progress_Dialog progress(this);
                combined = Image_Code::CombineImageFiles(
                    files, job ? job->PDFImportResolution() : 0, FileSystem::GetParentFolderName(file), picTMP,
                    job && job->UseUncompressedColourTIFS(), job && job->UseLosslessCompression(),
                    FileSystem::GetFileName(file), &progress);
            });
        if (!combined) {
            MsgBox(
                QStringLiteral("Failed to combine image files.  At least one of the files is not a supported "
                               "image format or is corrupt"),
                MsgBoxStyle::Critical, QStringLiteral("Velmora"));
            return;
        }
    }

    // The type check: documents that are not images go to the desktop's program. A PDF
    // that no program of the desktop opens is shown as its pages instead, converted as
    // an import converts it.
    bool discardAgreed = false;
    if (!fromDialog || user.UseBatchScanningInterface()) {
        const QString ext = QFileInfo(file).suffix().toLower();
        bool pages = imageTypes().contains(ext);
        if (shellTypes().contains(ext)) {
            QString error;
            if (Shell::openDocument(file, &error)) return;
            if (ext != QLatin1String("pdf")) {
                tellNotOpened(file, error);
                return;
            }
            Debug_Code::LogMessage(QStringLiteral("No program of the desktop opened ") + file +
                                       (error.isEmpty() ? QString() : QStringLiteral(" (") + error + u')') +
                                       QStringLiteral(": its pages are shown"),
                                   Debug_Code::Info);
            pages = true;
        }
        if (pages) {
            if (isDocumentLoaded()) {
                if (MsgBox(QStringLiteral("You are about to discard the current thumbnail pages!  Continue?"),
                           MsgBoxStyle::YesNo + MsgBoxStyle::Question) != MsgBoxResult::Yes)
                    return;
                discardAgreed = true;
            }
        } else {
            MsgBox(QStringLiteral("The file cannot be opened as the file format is not supported by this "
                                  "application"),
                   MsgBoxStyle::Exclamation, QStringLiteral("Velmora"));
            return;
        }
    }

    // A file that cannot be read never replaces the shown document.
    if (const QString why = whyNotOpenable(file, true); !why.isEmpty()) {
        tellNotOpened(file, why);
        return;
    }
    // Pages the operator did not agree to discard are only given up after the questions
    // of closing (scanned pages not yet output can be saved; Cancel keeps everything).
    if (!discardAgreed && !closeBeforeOpen()) return;
    // Scanned pages never output that the operator agreed to discard go to the Deleted
    // folder with their audit row, as they do when the document is closed.
    if (discardAgreed && Main_FormDocumentRules::DocumentCloseQuestion(doc, closeInputs()).asked()) {
        QString imageDate;
        TrapQuietlyAndGoOn([&] { imageDate = Image_Code::GetImageDateText(picTMP, picImageControl.fileName()); });
        if (!keepDiscardedDocument(imageDate)) return;
    }
    // The previous document is given up: so is the file its files were combined into.
    if (combination) m_openCombination = std::move(combination);

    if (files.size() == 1)
        DropResult(step(kProc, [&] { user.AddRecentFile(file); }),
                   "the recent-files list only; a failed write is logged");
    stepAndGoOn(kProc, [&] {
        // A file opened for viewing ends an input-queue run.
        ProfilingGlobals& polling = Profiling();
        polling.QueueRunning = false;
        polling.QueueKeepPolling = false;
    });

    // The working file takes the opened file's pages. One that cannot be removed would show
    // the pages of the document before under this file's name: the open stops there.
    const QString working = user.TempFilePath(0);
    stepAndGoOn(kProc, [&] { Common_Functions::DeleteFileIfExists(working); });
    stepAndGoOn(kProc, [&] { gxClearForm(true, false); });
    if (FileSystem::FileExists(working)) {
        tellNotOpened(file, QStringLiteral("The working file ") + working +
                                QStringLiteral(" could not be replaced (it could not be deleted)."));
        return;
    }
    // The annotation tool buttons are released (not disabled) and the layers window goes.
    stepAndGoOn(kProc, [&] { DisableAndUnpressToolbarButtons(false); });
    stepAndGoOn(kProc, [&] { unloadLayersWindow(); });
    stepAndGoOn(kProc, [&] {
        if (QAction* tools = menus->button(QStringLiteral("Tools"))) {
            tools->setChecked(false);
            tools->setEnabled(false);
        }
    });
    mbZoomMode = true;
    CurrentDocumentState& d = doc;
    d.mcOriginalFileName = file;
    d.ManualSeparatorPages = false;
    d.DocumentOpenedFromFile = true;
    d.SourceIsFileImport = true;
    stepAndGoOn(kProc, [&] {
        const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
        gxLoadImageFile(file, QString(), 1, false, true);
    });
    if (!isDocumentLoaded()) tellNotOpened(file, QStringLiteral("No page could be read from it."));
    d.mbChanged = false;
    stepAndGoOn(kProc, [&] {
        menus->mnuUndo->setEnabled(false);
        menus->mnuUndoAll->setEnabled(false);
        if (QAction* undoAll = menus->button(QStringLiteral("UndoAll"))) undoAll->setEnabled(false);
        raise();
        activateWindow();
    });
}

void Main_Form::mnuOpenImage_Click()
{
    const bool panelShown = JobButtons_Frame && JobButtons_Frame->isVisible();
    if (panelShown) {
        JobButtons_Frame->hide();
        menus->mnuAdmin->menuAction()->setEnabled(true);
    }
    OpenImage(QString());
    if (panelShown && !isDocumentLoaded()) {
        JobButtons_Frame->show();
        menus->mnuAdmin->menuAction()->setEnabled(false);
    }
}

void Main_Form::mnuClose_Click()
{
    // A batch opened from the batch list ends its spell as File > Exit ends it: the batch is
    // let go and the list comes back. The pages of the batch the batch details window works
    // on stay for its Save, as File > Exit leaves them: the window only goes out of sight.
    if (Startup().IsBatchMode && (openedFromBatchList() || Startup().BatchFormLoaded)) {
        close();
        return;
    }
    DropResult(CloseDocument(), "false: the operator cancelled, or a failed save was told; the document stays");
}

void Main_Form::RefreshRecentFilesMenu(bool visible, bool enabled)
{
    for (QAction* item : menus->RecentFile_MenuItem) {
        item->setVisible(false);
        item->setEnabled(false);
    }
    menus->FileMenu_Seperator_3->setVisible(false);
    UserSettings_Class* user = nullptr;
    TrapQuietlyAndGoOn([&] { user = &RequireUserSettings(); });
    if (!user) return;
    const int32_t count = user->RecentFileCount();
    const int32_t show = user->RecentFilesToShow();
    if (count < 1 || !visible || show < 1) return;
    const QStringList files = user->RecentFileList();
    for (int i = 0; i < count && i < show && i < menus->RecentFile_MenuItem.size(); ++i) {
        QAction* item = menus->RecentFile_MenuItem[i];
        item->setText(u'&' + QString::number(i + 1) + u' ' +
                      Common_Functions::GetRelativePath(files[i], files[0]));
        item->setEnabled(enabled);
        item->setVisible(visible);
    }
    menus->FileMenu_Seperator_3->setVisible(visible);
}

void Main_Form::RecentFile_MenuItem_Click(int index)
{
    const QStringList files = RequireUserSettings().RecentFileList();
    if (index < 0 || index >= files.size()) return;
    OpenImage(files[index]);
}
