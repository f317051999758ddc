// Saving the working document: the page in view written back into the working file,
// and the whole document written out as a TIFF or image-only PDF the operator chooses,
// or as the image of a named batch.
//
// Nothing is replaced before its replacement is complete: the working file, a chosen
// file and a batch image are each written under another name and renamed into place,
// and a save that failed on any page writes nothing and marks nothing saved.
#include "mainwindow/Main_Form.h"

#include "audit/admin/Batch_Form.h"
#include "audit/library/BatchImage.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/UserTable_Class.h"
#include "capture/Image_Code_SecureTiff.h"
#include "capture/Image_Code_SystemTiff.h"
#include "capture/Image_Code_TiffPages.h"
#include "forms/Dialog_Class.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "output/PDF_Code_TiffToText.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/dms/hummingbird/HummingbirdDm.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"
#include "platform/pdf/PdfImageWriter.h"
#include "platform/system/FileOps.h"
#include "platform/system/FileSystem.h"
#include "platform/system/TempBeside.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopedValueRollback>

#include <cmath>
#include <cstring>

namespace {
const QString kMainFormSaveModule = QStringLiteral("Main_Form");

// The save dialog's file types without the batch-scanning interface.
const QString kPdfTextSearchable = QStringLiteral("PDF [Text Searchable]");
const QString kPdfImageOnly = QStringLiteral("PDF [Image Only]");
const QString kTiffImage = QStringLiteral("TIFF Image");

// Restores the save settings of an image control on every way out.
class SaveSettingsScope
{
public:
    explicit SaveSettingsScope(ImageControl& control)
        : m_control(control), m_name(control.saveFileName()), m_type(control.saveFileType()),
          m_append(control.appendOnSave()), m_compression(control.tiffCompression())
    {
    }
    ~SaveSettingsScope()
    {
        m_control.setSaveFileName(m_name);
        m_control.setSaveFileType(m_type);
        m_control.setAppendOnSave(m_append);
        m_control.setTiffCompression(m_compression);
    }
    SaveSettingsScope(const SaveSettingsScope&) = delete;
    SaveSettingsScope& operator=(const SaveSettingsScope&) = delete;

private:
    ImageControl& m_control;
    QString m_name;
    ImageControl::SaveFileType m_type;
    bool m_append;
    int m_compression;
};

// The job's output density on each axis where it is set (0 keeps the page's own): the
// page is resampled on the axes whose resolution changes.
[[nodiscard]] bool applyJobDensity(ImageControl& page, QString* error)
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return true;
    const double toInches = page.resolutionUnit() == 3 ? 2.54 : 1.0;
    const double pageX = std::round(page.xResolution() * toInches);
    const double pageY = std::round(page.yResolution() * toInches);
    const int32_t jobX = job->OutputDensityH(), jobY = job->OutputDensityV();
    const double x = jobX != 0 ? jobX : pageX;
    const double y = jobY != 0 ? jobY : pageY;
    if (x == pageX && y == pageY) return true;
    QString why;
    if (!Image_Code::ResampleToResolution(page, x, y, &why)) {
        *error = QStringLiteral("Cannot bring the page to %1 x %2 dpi: %3").arg(x).arg(y).arg(why);
        return false;
    }
    return true;
}
} // namespace

bool Main_Form::SaveAnyChanges()
{
    if (!doc.mbChanged) return true;
    if (!picImageControl.hasImage()) {
        // The view shows no page of the document (a scanner's page for high-speed QA, or
        // nothing): there is no edit left to write, and nothing to stop for.
        Debug_Code::LogMessage(QStringLiteral("No page of the document is in view: nothing to write back"),
                               Debug_Code::Info);
        doc.mbChanged = false;
        return true;
    }
    Debug_Code::LogMessage(QStringLiteral("Saving changes to the file"), Debug_Code::Info);
    // A write-back that failed keeps the edits in the page view and the flag, so that
    // the next save tries again; the working file still holds the page as it was.
    if (!SaveChanges()) return false;
    doc.mbChanged = false;
    return true;
}

bool Main_Form::SaveAnyChangesOrTell(const QString& notDone)
{
    if (SaveAnyChanges()) return true;
    MsgBox(QStringLiteral("The changes to the page in view could not be written into the document, so ") +
               notDone + QStringLiteral(".\r\nThe page in view keeps its changes; please try again."),
           MsgBoxStyle::Critical);
    return false;
}

bool Main_Form::SaveChanges()
{
    const QString proc = QStringLiteral("SaveChanges");
    auto failed = [&](const QString& why) {
        Debug_Code::LogError(kMainFormSaveModule, proc, why);
        return false;
    };
    if (!picImageControl.hasImage()) return failed(QStringLiteral("No page is shown"));
    UserSettings_Class& user = RequireUserSettings();
    const QString writeBack = user.TempFilePath(2);
    const QString working = doc.mcFileName;
    // The write-back file goes on every way out.
    struct WriteBackFile
    {
        QString path;
        ~WriteBackFile()
        {
            TrapQuietlyAndGoOn([&] { Common_Functions::DeleteFileIfExists(path); });
        }
    } cleanup{writeBack};

    bool annotationsChanged = false;
    QString marksBefore, marksAfter;
    if (!MainFormSupport::step(proc, [&] { Common_Functions::DeleteFileIfExists(writeBack); }) ||
        FileSystem::FileExists(writeBack) || QFileInfo::exists(writeBack))
        return failed(QStringLiteral("Cannot clear ") + writeBack);
    {
        const SaveSettingsScope keep(picImageControl);
        picImageControl.setSaveFileType(ImageControl::SaveFileType::Tiff);
        picImageControl.setAppendOnSave(false);
        picImageControl.setSaveFileName(writeBack);
        Image_Code::SetTiffSaveCompressionForJob(picImageControl);
        // The page's annotations go with it in its annotation tag (none: no tag).
        ImageFiles::PageTags tags = picImageControl.tags();
        storePageAnnotations(tags);
        const auto annotations = tags.constFind(AnnotationTag::kTiffTag);
        marksBefore = picImageControl.tagValue(AnnotationTag::kTiffTag).value_or(QString());
        marksAfter = tags.value(AnnotationTag::kTiffTag);
        annotationsChanged = marksBefore != marksAfter;
        if (annotations == tags.cend())
            DropResult(picImageControl.deleteTag(AnnotationTag::kTiffTag), "false only when the page had no tag");
        else if (!picImageControl.addTag(AnnotationTag::kTiffTag, ImageControl::kTagTypeAscii, *annotations))
            return failed(picImageControl.lastError());
        if (!picImageControl.save()) return failed(picImageControl.lastError());
    }

    QString error;
    const int pages = TiffFile::pageCount(working, &error);
    if (pages > 0) {
        const int page = doc.mnLastSelectedThumb == -1 ? picImageControl.pageNumber()
                                                       : thumbnailPage(doc.mnLastSelectedThumb);
        if (page < 1 || page > pages)
            return failed(QStringLiteral("The page in view (%1) is not a page of the document").arg(page));
        // The new working file is built beside the old one and replaces it only when
        // complete, so the page is never missing from the document.
        TempBeside replacement(working);
        if (!replacement.created(&error)) return failed(error);
        bool ok = false;
        if (pages == 1) {
            ok = TiffFile::writePages(writeBack, {1}, replacement.path(), &error);
        } else {
            QList<int> others;
            for (int p = 1; p <= pages; ++p)
                if (p != page) others.append(p);
            ok = TiffFile::writePages(working, others, replacement.path(), &error) &&
                 TiffFile::insertPage(writeBack, replacement.path(), page, &error);
        }
        if (!ok || !replacement.commit(&error)) return failed(error);
        // A split worked out before reads a page no longer as it is seen.
        if (m_splitMarks == SplitMarks::Current &&
            !AnnotationBurn::seenAlike(marksBefore, marksAfter, AnnotationBurn::OutgoingMarks::BlackOuts))
            m_splitMarks = SplitMarks::Changed;
        // The page's thumbnail shows the annotations it now carries.
        if (annotationsChanged) {
            const int box = boxOfPage(page);
            if (box >= 0)
                DropResult(loadThumbnail(box, working, page),
                           "the page is written; a thumbnail that does not read is cleared and logged");
        }
    }
    Startup().SearchablePdfReady = false;
    return true;
}

void Main_Form::SaveImage(bool saveAs)
{
    if (mbSavingBatch) return;
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    // The saves tell their own failures; one that stopped on an error is told here, and a
    // close waiting on it finds it not done.
    const bool ran =
        Startup().IsEditMode
            ? MainFormSupport::step(QStringLiteral("SaveImage"), [&] { EditModeSaveImage(saveAs); })
            : MainFormSupport::step(QStringLiteral("SaveImage"), [&] { NonEditModeSaveImage(saveAs); });
    if (ran) return;
    if (mbSaveOnClose) mbCloseSaveSucceeded = false;
    MsgBox(QStringLiteral("Unable to save document.\r\n\r\n") + Err::current().description,
           MsgBoxStyle::Critical);
}

void Main_Form::EditModeSaveImage(bool saveAs)
{
    const QString proc = QStringLiteral("EditModeSaveImage");
    const StartupGlobals& s = Startup();
    // Each step that fails is logged and ends the save as failed: a document whose file
    // did not reach the library is never reported as stored.
    auto failedStep = [&](const QString& why) {
        Debug_Code::LogError(kMainFormSaveModule, proc, why);
        return false;
    };
    const auto store = [&]() -> bool {
        // The working file holds the page in view.
        if (!SaveAnyChanges())
            return failedStep(QStringLiteral("The page in view could not be written back"));
        QString file = RequireUserSettings().TempFilePath(0);
        JobSettings_Class* job = RequireSettings().CurrentJob();
        if (job && job->UseSecureTIFFormat()) {
            const QString secure =
                FileSystem::BuildPath(RequireUserSettings().CachePath(), QStringLiteral("NEW DOCUMENT.TIF"));
            if (!Image_Code::SaveSecureTiff(file, secure))
                return failedStep(QStringLiteral("Cannot write the secure copy ") + secure);
            file = secure;
        }
        HummingbirdDm::Document* document = Docs().DocsLibrary.get();
        if (!document) return failedStep(QStringLiteral("The edited document is not open in the library"));
        if (saveAs && !document->CurrentVersion())
            return failedStep(QStringLiteral("The document has no current version"));
        if (saveAs || s.EditSaveNewVersion) {
            const QString user = Docs().UserTable ? Docs().UserTable->CurrentUserID() : QString();
            const std::unique_ptr<HummingbirdDm::Version> version = document->NewVersion(user, user);
            if (!version) return failedStep(QStringLiteral("The library made no new version"));
            if (!version->BeginWrite(0))
                return failedStep(QStringLiteral("The new version cannot be written"));
            const QString target = version->FilePath();
            if (const int err = FileOps::copyOver(file, target)) {
                DropResult(version->Release(0), "the save has failed already and is told");
                return failedStep(
                    QStringLiteral("Cannot write %1: %2").arg(target, QString::fromLocal8Bit(strerror(err))));
            }
            const bool registered = version->RegisterFile();
            if (!version->Release(0) && registered)
                Debug_Code::LogError(kMainFormSaveModule, proc,
                                     QStringLiteral("The new version was stored but could not be released"));
            return registered ||
                   failedStep(QStringLiteral("The library did not take the new version's file"));
        }
        if (const int err = FileOps::copyOver(file, s.EditDocumentPath))
            return failedStep(QStringLiteral("Cannot write %1: %2")
                                  .arg(s.EditDocumentPath, QString::fromLocal8Bit(strerror(err))));
        return document->Save() || failedStep(QStringLiteral("The library did not save the document"));
    };
    bool stored = false;
    MainFormSupport::stepAndGoOn(proc, [&] { stored = store(); });

    if (!stored) {
        MsgBox(saveAs ? QStringLiteral("Unable to save version.")
                      : QStringLiteral("Unable to save document."),
               MsgBoxStyle::Critical);
        if (mbSaveOnClose) mbCloseSaveSucceeded = false;
        return;
    }
    MainFormSupport::stepAndGoOn(proc, [&] {
        menus->mnuSaveImage->setEnabled(false);
        menus->mnuSaveImageAs->setEnabled(false);
        if (QAction* save = menus->button(QStringLiteral("Save"))) save->setEnabled(false);
    });
    mbDontPrompt = true;
    if (mbSaveOnClose) {
        mbCloseSaveSucceeded = true;
        return;
    }
    SetMousePointerToCross(ScreenPointer::Default);
    // The edit is over: the window closes, which ends EDIT mode.
    MainFormSupport::stepAndGoOn(proc, [&] { close(); });
}

void Main_Form::mnuSaveImage_Click()
{
    SaveImage(false);
}

void Main_Form::mnuSaveImageAs_Click()
{
    SaveImage(true);
}

bool Main_Form::buildStagingFile(const QString& staging, bool withTags, QString* error)
{
    const QString source = doc.mcFileName;
    const int pages = TiffFile::pageCount(source, error);
    if (pages < 1) return false;
    Common_Functions::DeleteFileIfExists(staging);
    const SaveSettingsScope keep(picTMP);
    picTMP.setSaveFileType(ImageControl::SaveFileType::Tiff);
    picTMP.setSaveFileName(staging);
    const QString now = Image_Code::DateTagText(QDateTime::currentDateTime());
    for (int page = 1; page <= pages; ++page) {
        auto pageFailed = [&](const QString& why) {
            *error = QStringLiteral("Page %1 could not be saved: %2").arg(page).arg(why);
            return false;
        };
        if (!picTMP.load(source, page)) return pageFailed(picTMP.lastError());
        QCoreApplication::processEvents();
        Image_Code::SetTiffSaveCompressionForJob(picTMP);
        DropResult(Image_Code::NormaliseResolution(picTMP), "it only sets missing resolution values in memory");
        QString why;
        if (!applyJobDensity(picTMP, &why)) return pageFailed(why);
        picTMP.setAppendOnSave(page > 1);
        bool saved = false;
        if (withTags) {
            saved = Image_Code::AddCustomTIFF_Tag(picTMP, false, Image_Code::kDateTimeTag,
                                                  ImageControl::kTagTypeAscii, now) &&
                    Image_Code::AddSoftwareTiffTag(picTMP, true);
        } else {
            saved = picTMP.save();
        }
        if (!saved) return pageFailed(picTMP.lastError());
    }
    // Every page must be there: a short staging file is never handed on.
    const int written = TiffFile::pageCount(staging, error);
    if (written != pages) {
        if (written > 0) *error = QStringLiteral("Only %1 of %2 pages were saved").arg(written).arg(pages);
        return false;
    }
    return true;
}

bool Main_Form::writeSavedDocument(const QString& staging, const QString& path, bool asPdf, QString* error)
{
    // Both writers put the file beside its target and rename it into place at the end.
    if (asPdf) {
        PdfImageWriter::Options options;
        options.title = QFileInfo(path).completeBaseName();
        return PDF_Code::WriteImagePdf(staging, path, options, error);
    }
    return ImageControl::compact(staging, path, error);
}

bool Main_Form::SaveCurrentImage(const QString& file)
{
    const QString proc = QStringLiteral("SaveCurrentImage");
    QString error;
    const QString staging =
        FileSystem::BuildPath(RequireUserSettings().CachePath(), QStringLiteral("~Velmoraprofile.tif"));
    const bool ok = SaveAnyChanges() && buildStagingFile(staging, false, &error) &&
                    writeSavedDocument(staging, file, false, &error);
    TrapQuietlyAndGoOn([&] { Common_Functions::DeleteFileIfExists(staging); });
    if (!ok)
        Debug_Code::LogError(kMainFormSaveModule, proc,
                             error.isEmpty() ? QStringLiteral("Cannot save ") + file : error);
    return ok;
}

void Main_Form::NonEditModeSaveImage(bool saveAs)
{
    const QString proc = QStringLiteral("NonEditModeSaveImage");
    if (!doc.mcBatchName.isEmpty() && !saveAs) {
        // The batch road. The batch details window in sight saves the batch itself (its
        // own call of this save then returns at once).
        const StartupGlobals& s = Startup();
        Batch_Form* batchWindow = s.BatchFormLoaded ? Batch_Form::instance() : nullptr;
        if (s.IsBatchMode && batchWindow && batchWindow->isVisible() && !doc.mbCalledByBatch) {
            const QScopedValueRollback savingBatch(mbSavingBatch, true);
            batchWindow->cmdSaveUpdate_Click();
        }
        // Only a batch open for QA writes its image.
        if (!doc.mbQA) return;
        if (!SaveAnyChanges()) return;
        // The row and then the image, only while this program holds the batch: a batch taken
        // meanwhile keeps its holder's image, and the pages stay open here.
        const HeldBatchWrite written = storeHeldBatch(doc.mcBatchName, doc.mcFileName);
        if (!written.rowWritten()) {
            Debug_Code::LogError(kMainFormSaveModule, proc,
                                 QStringLiteral("The batch ") + doc.mcBatchName +
                                     QStringLiteral(" was not updated") +
                                     (written.reason.isEmpty() ? QString() : QStringLiteral(": ") + written.reason));
            MsgBox(BatchTable_Class::NotWrittenMessage(doc.mcBatchName, written.reason) +
                       QStringLiteral(" The pages stay open here."),
                   MsgBoxStyle::Critical);
            return;
        }
        if (written.outcome == HeldBatchWrite::ImageNotWritten) {
            Debug_Code::LogError(kMainFormSaveModule, proc,
                                 QStringLiteral("Cannot write %1: %2").arg(written.image, written.reason));
            MsgBox(QStringLiteral("The batch image could not be saved as ") + written.image,
                   MsgBoxStyle::Critical);
            return;
        }
        mbCloseSaveSucceeded = true;
        return;
    }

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
        // An imported document is known by the working file's name: it is proposed under
        // the name of the file it was imported from.
        const QString opened = Startup().OpenedFilePath;
        if (doc.SourceIsFileImport && !opened.isEmpty() &&
            FileSystem::IsSameFile(doc.mcOriginalFileName, user.TempFilePath(0)))
            proposed = QFileInfo(opened).fileName();
        dialog.setInitialPath(!PreviousSaveFolder.isEmpty() ? PreviousSaveFolder
                                                            : (job ? job->DefOutputDirectory() : QString()));
        dialog.AddFileType(QStringLiteral("TIFF Images"), QStringLiteral("*.tif"), true);
    } else {
        dialog.setInitialPath(PreviousSaveFolder);
        dialog.AddFileType(kPdfTextSearchable, QStringLiteral("*.pdf"), true);
        dialog.AddFileType(kPdfImageOnly, QStringLiteral("*.pdf"), true);
        dialog.AddFileType(kTiffImage, QStringLiteral("*.tif"), true);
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
    if (!SaveAnyChanges()) {
        MsgBox(QStringLiteral(
                   "The changes to the page in view could not be written into the document, so it was "
                   "not saved."),
               MsgBoxStyle::Critical);
        return;
    }
    SetMousePointerToHourglass();

    QString path = dialog.FilePath();
    if (path.isEmpty()) return;
    // A name typed without an extension takes the chosen file type's.
    const QString typeExtension = dialog.SelectedFilterMask().section(u'.', -1);
    if (QFileInfo(path).suffix().isEmpty() && !typeExtension.isEmpty() && !typeExtension.contains(u'*'))
        path += u'.' + typeExtension;
    PreviousSaveFolder = QFileInfo(path).absolutePath();
    if (RefuseSaveTarget(path)) return;

    // The batch-scanning interface offers TIFF only, but proposes the name the document came
    // with: a document that came as a PDF is written as one, never as a TIFF named ".pdf".
    const bool asPdf = batchInterface
                           ? QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0
                           : dialog.SelectedFilterMask().endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    const QString staging = FileSystem::BuildPath(user.CachePath(), QStringLiteral("~Velmoraprofile.tif"));
    QString error;
    // A text-searchable PDF gets the words the OCR engine reads, with the user's PDF/A and
    // correction settings; only when the operator chose that type: a PDF written under the
    // batch-scanning interface's own name is image only.
    const bool searchable = asPdf && !batchInterface && !dialog.SelectedFilter().startsWith(kPdfImageOnly);
    const auto writeSearchable = [&] {
        if (PDF_Code::ConvertTiffToPdf(staging, path, true, 0, user.UsePDFA(), user.CorrectOCRDuringSave(),
                                       false, false))
            return true;
        error = QStringLiteral("The text-searchable PDF could not be made");
        return false;
    };
    const bool written = buildStagingFile(staging, true, &error) &&
                         (searchable ? writeSearchable() : writeSavedDocument(staging, path, asPdf, &error));
    TrapQuietlyAndGoOn([&] { Common_Functions::DeleteFileIfExists(staging); });
    if (!written) {
        // Nothing half-written stays behind and nothing is marked saved, so closing
        // still asks about the pages.
        Debug_Code::LogError(kMainFormSaveModule, proc, error);
        MsgBox(QStringLiteral("The document could not be saved as ") + path + QStringLiteral("\r\n\r\n") +
                   error,
               MsgBoxStyle::Critical);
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
        // The saved file becomes the working document, a document of its own.
        gxLoadImageFile(path, QString(), 1, false, false);
        OpenMarkupToolsForProfiling();
    }
    doc.mcOriginalFileName = path;
    mbCloseSaveSucceeded = true;
    if (batchInterface) {
        const int32_t box = doc.mnLastSelectedThumb;
        if (box >= 0 && box < 5) {
            picThumb_Click(box == 4 ? 3 : box + 1);
            QCoreApplication::processEvents();
            picThumb_Click(box);
            QCoreApplication::processEvents();
        }
        menus->mnuUndoAll->setEnabled(false);
        if (QAction* undoAll = menus->button(QStringLiteral("UndoAll"))) undoAll->setEnabled(false);
        activateWindow();
    }
}

bool Main_Form::RefuseSaveTarget(const QString& path)
{
    // Anything in the cache, also another running instance's working files.
    const QString cache = QFileInfo(RequireUserSettings().SharedCachePath()).absoluteFilePath();
    const bool inCache = QFileInfo(path).absoluteFilePath().startsWith(cache + u'/');
    if (!inCache && !FileSystem::IsSameFile(path, doc.mcFileName) &&
        QFileInfo(path).absoluteFilePath().compare(QFileInfo(doc.mcFileName).absoluteFilePath(),
                                                   Qt::CaseInsensitive) != 0)
        return false;
    MsgBox(QStringLiteral("You may not save using this file name"), MsgBoxStyle::Critical);
    return true;
}
