// The working document's life cycle: load, reload, clear and open.
#include "mainwindow/Main_Form.h"

#include "audit/admin/Processing_Form.h"
#include "audit/library/BatchTable_Class.h"
#include "audit/library/DocsGlobals.h"
#include "audit/library/Docs_Code.h"
#include "audit/library/Security_Class.h"
#include "platform/dms/hummingbird/HummingbirdDm.h"

#include "capture/Image_Code_Files.h"
#include "capture/Image_Code_SecureTiff.h"
#include "capture/Image_Code_SystemTiff.h"
#include "capture/Pages_Code.h"
#include "forms/Progress_Dialog.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Common_Functions_Text.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/PageProperties.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/PageView.h"
#include "platform/system/FileSystem.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>

#include <optional>

using MainFormSupport::step;
using MainFormSupport::stepAndGoOn;
namespace DocumentRules = Main_FormDocumentRules;

namespace {

// While the other pages of an opened file convert behind page 1, the window's commands
// wait: the menus and the toolbar are disabled and the document is busy (keys and
// toolbar commands are refused). Everything is as before when the scope ends.
class ConvertingBehindFirstPage
{
public:
    ConvertingBehindFirstPage(QWidget* menuBar, QWidget* toolbar, bool& busy)
        : m_menuBar(menuBar), m_toolbar(toolbar), m_busy(busy), m_wasBusy(busy),
          m_menuBarEnabled(menuBar && menuBar->isEnabled()), m_toolbarEnabled(toolbar && toolbar->isEnabled())
    {
        if (m_menuBar) m_menuBar->setEnabled(false);
        if (m_toolbar) m_toolbar->setEnabled(false);
        m_busy = true;
    }
    ~ConvertingBehindFirstPage()
    {
        if (m_menuBar) m_menuBar->setEnabled(m_menuBarEnabled);
        if (m_toolbar) m_toolbar->setEnabled(m_toolbarEnabled);
        m_busy = m_wasBusy;
    }
    ConvertingBehindFirstPage(const ConvertingBehindFirstPage&) = delete;
    ConvertingBehindFirstPage& operator=(const ConvertingBehindFirstPage&) = delete;

private:
    QPointer<QWidget> m_menuBar, m_toolbar;
    bool& m_busy;
    const bool m_wasBusy, m_menuBarEnabled, m_toolbarEnabled;
};

ZDX_Class& currentZdx()
{
    ZDX_Class* zdx = RequireSettings().CurrentZDX();
    if (!zdx) Err::raise(91, QStringLiteral("Main_Form"), QStringLiteral("There is no current ZDX"));
    return *zdx;
}
} // namespace

bool Main_Form::isDocumentLoaded() const
{
    return picThumb[0] && !picThumb[0]->isHidden();
}

void Main_Form::gxLoadImageFile(const QString& VcFilename, const QString& vcBatchName, int32_t vnStartPage,
                                bool secure_menus, bool open_only)
{
    const QString proc = QStringLiteral("gxLoadImageFile");
    JobSettings_Class* job = CurrentJobIfLoaded();
    stepAndGoOn(proc, [&] {
        Profile_Timer->stop();
        Profile_Timer->setInterval(10000);
    });
    // Keeping a batch's lock at the close was the document's before: the batch loaded now is
    // let go at its close as usual.
    doc.mbDontUnlock = false;
    stepAndGoOn(proc, [&] {
        StartupGlobals& s = Startup();
        s.SearchablePdfReady = false;
        s.OCRTextAvailable = false;
        s.PdfKeywords.clear();
        s.PdfBookmark.clear();
        s.IndexActionCounter = 0;
        if (!doc.WorkStarted.isValid()) doc.WorkStarted = QDateTime::currentDateTime();
    });
    stepAndGoOn(proc, [&] {
        SetMousePointerToHourglass();
        Debug_Code::LogMessage(QStringLiteral("Commenced loading image file"), Debug_Code::Info);
        // The window shows its hourglass before the conversion, which pumps no events.
        QCoreApplication::processEvents();
    });
    stepAndGoOn(proc, [&] {
        // The page view and the off-screen images start without undo, working area or merge.
        for (ImageControl* image : {&picImageControl, &picTMP, &picTmp1}) {
            image->setUndoEnabled(false);
            image->clearWorkingArea();
            image->finishMerge();
        }
    });
    DropResult(step(proc, [&] {
                   // Profiling keeps its crash-recovery page here; a new document starts from 0.
                   UserSettings_Class& user = RequireUserSettings();
                   const AutoModeScope saving(user, false, true);
                   user.setLastPageProcessed(0);
               }),
               "only the hint of the recovery message after a crash reads it; logged");
    stepAndGoOn(proc, [&] {
        if (Image_Code::IsSecureTiff(VcFilename)) {
            if (!Image_Code::LoadSecureTiff(VcFilename))
                Debug_Code::LogError(QStringLiteral("Main_Form"), proc,
                                     QStringLiteral("The secure TIFF ") + VcFilename +
                                         QStringLiteral(" could not be turned into a plain file"));
            if (secure_menus) setPrintItemsEnabled(false);
        }
    });
    stepAndGoOn(proc, [&] {
        if (doc.mcOriginalFileName.isEmpty()) doc.mcOriginalFileName = VcFilename;
    });
    // The working file is replaced by the document's pages. One that cannot be removed
    // would show the pages of the document before under this one's name: the load stops.
    bool workingCleared = false;
    stepAndGoOn(proc, [&] {
        doc.mcFileName = RequireUserSettings().TempFilePath(0);
        if (!FileSystem::IsSameFile(VcFilename, doc.mcFileName))
            Common_Functions::DeleteFileIfExists(doc.mcFileName);
        workingCleared =
            FileSystem::IsSameFile(VcFilename, doc.mcFileName) || !FileSystem::FileExists(doc.mcFileName);
    });
    if (!workingCleared) {
        Debug_Code::LogError(QStringLiteral("Main_Form"), proc,
                             QStringLiteral("The working file ") + doc.mcFileName +
                                 QStringLiteral(" could not be replaced: ") + VcFilename +
                                 QStringLiteral(" was not loaded"));
        SetMousePointerToCross(ScreenPointer::Default);
        setEnabled(true);
        return;
    }
    stepAndGoOn(proc, [&] {
        const int32_t resolution = job ? job->PDFImportResolution() : 0;
        // Rendering a PDF, or converting a large TIFF from another program, can take seconds:
        // the pages are counted off in the progress window (a TIFF's with Cancel).
        const int32_t type = Image_Code::GetImageFileType(VcFilename);
        std::unique_ptr<Progress_Dialog> progress;
        if (DocumentRules::ShowsConversionProgress(type, QFileInfo(VcFilename).size()))
            progress = std::make_unique<Progress_Dialog>(this);
        // A file opened for viewing shows its page 1 while the other pages convert.
        std::optional<ConvertingBehindFirstPage> waiting;
        Image_Code::FirstPageReady firstPageReady;
        if (progress && open_only && type == Image_Code::TifFile)
            firstPageReady = [&](const QString& onePageFile, int pageCount) {
                waiting.emplace(menuBar(), menus->tbrToolbar, doc.IsBusy);
                if (!showFirstPageWhileConverting(onePageFile, pageCount)) waiting.reset();
            };
        const bool converted =
            Image_Code::ConvertToTif(VcFilename, doc.mcFileName, resolution, picTMP, 0, QString(), QString(),
                                     progress.get(), nullptr, firstPageReady);
        if (!converted) {
            Debug_Code::LogMessage(QStringLiteral("Could not load ") + VcFilename, Debug_Code::SevereWarning);
            // Page 1 shown while converting is no document: the load ends as any failed one.
            if (waiting) Common_Functions::DeleteFileIfExists(doc.mcFileName);
        }
    });
    stepAndGoOn(proc, [&] { doc.mcBatchName = vcBatchName; });
    stepAndGoOn(proc, [&] {
        if (vscThumb->value() >= 2) {
            const QSignalBlocker lock(vscThumb);
            vscThumb->setValue(1);
        }
    });
    stepAndGoOn(proc, [&] {
        // Annotations of the document shown before go; the off-screen control starts empty.
        notNotate->setModel(AnnotationModel());
        notTMP.reset();
    });
    stepAndGoOn(proc, [&] { DisplayDocument(doc.mcFileName, vnStartPage, open_only); });
    if (!open_only) {
        stepAndGoOn(proc, [&] {
            // Jobs that are not ZDX jobs draw on the page's top layer (a new one when it has none).
            JobSettings_Class* job = CurrentJobIfLoaded();
            if (job && job->IntegrationType() == QLatin1String("ZDX")) return;
            AnnotationModel& model = notNotate->model();
            DropResult(model.setCurrentLayer(GetTopOrNewLayer(model)), "the layer was just found or made");
        });
    }
    bool batchEnded = false;
    stepAndGoOn(proc, [&] {
        // Every remaining page was a separator and the operator agreed to delete them.
        const DocumentRules::DeleteBatchAction action =
            DocumentRules::AfterDisplay(doc, open_only, Startup().IsNoDocsMode);
        if (action == DocumentRules::DeleteBatchAction::None) return;
        batchEnded = true;
        doc.mbDeleteBatch = false;
        doc.mbDontUnlock = true;
        if (action == DocumentRules::DeleteBatchAction::CloseDocument) {
            // The input goes only with a document that did close.
            const QString input = Startup().InputFilePath;
            if (CloseDocument() && DocumentRules::DeletesInputFile(input))
                Common_Functions::DeleteFileIfExists(input);
            SetMousePointerToCross(ScreenPointer::Default);
            setEnabled(true);
        } else {
            // The batch ends with its last page: its row goes and the list shows it.
            // Written as the batch's holder: a batch taken meanwhile stays.
            HeldBatchWrite deleted;
            TrapQuietlyAndGoOn([&] {
                deleted = RequireBatchTable().WriteHeld(doc.mcBatchName, true, true, BatchImageStep{});
            });
            if (!deleted.rowWritten())
                MsgBox(QStringLiteral("The batch ") + doc.mcBatchName + QStringLiteral(" was not deleted. ") +
                           BatchTable_Class::NotWrittenMessage(doc.mcBatchName, deleted.reason),
                       MsgBoxStyle::Critical);
            if (Processing_Form* list = Processing_Form::instance())
                TrapQuietlyAndGoOn([&] { list->RefreshBatchList(false); });
            setEnabled(true);
            close();
        }
    });
    if (batchEnded) return;
    stepAndGoOn(proc, [&] { doc.mbReadOnly = false; });
    stepAndGoOn(proc, [&] {
        const StartupGlobals& s = Startup();
        DocumentRules::LoadMenuInputs in;
        in.pageCount = ImageFiles::pageCount(doc.mcFileName);
        in.sourceIsJpeg = Image_Code::GetImageFileType(VcFilename) == Image_Code::JpgFile;
        in.IsEditMode = s.IsEditMode;
        in.IsNoDocsMode = s.IsNoDocsMode;
        in.EditDocumentLocked = s.EditDocumentLocked;
        // The library user's right to edit the document (EDIT mode's security entries).
        if (const Security_Class* security = Docs().Security.get())
            in.mbEditDocumentRights = security->mbEditDocumentRights;
        const DocumentRules::LoadMenuDecision menu = DocumentRules::LoadMenuState(doc, in);
        doc.mbReadOnly = menu.mbReadOnly;
        lxSetMenus(menu.token);
    });
    if (!open_only) {
        stepAndGoOn(proc, [&] {
            if (!isVisible()) ResizeControls();
            if (!(Startup().IsEditMode && doc.mbDocumentModified)) doc.mbDocumentModified = false;
        });
    }
    stepAndGoOn(proc, [&] {
        SetMousePointerToCross(ScreenPointer::Default);
        setEnabled(true);
        update();
        Debug_Code::LogMessage(QStringLiteral("Finished loading image file"), Debug_Code::Info);
    });
}

bool Main_Form::showFirstPageWhileConverting(const QString& onePageFile, int pageCount)
{
    return step(QStringLiteral("gxLoadImageFile"), [&] {
        if (!Common_Functions::CopyFileOver(onePageFile, doc.mcFileName))
            Err::raise(75, QStringLiteral("Main_Form"),
                       QStringLiteral("Cannot copy page 1 to %1").arg(doc.mcFileName));
        picImage->clear();
        picImageControl.unload();
        UserSettings_Class* user = UserSettingsIfLoaded();
        mnuZoomPercentage_Click(user && user->FitToWindow() ? 8 : 7);
        doc.mnViewedPage = 1;
        DisplayThumbnails(doc.mcFileName, 1);
        if (picImageControl.fileName().isEmpty()) showPage(1);
        setStatusPanelText(StatusPanel::Count, DocumentRules::ConvertingCountPanelText(pageCount));
        setStatusPanelText(StatusPanel::Name, DocumentRules::NamePanelText(doc));
        // The hourglass stays on the page view: the document is not ready yet.
        SetMousePointerToHourglass();
        Debug_Code::LogMessage(
            QStringLiteral("Page 1 of %1 shown while the other pages convert").arg(pageCount),
            Debug_Code::Info);
    });
}

bool Main_Form::ReloadImage()
{
    const QString proc = QStringLiteral("ReloadImage");
    bool ok = true;
    CurrentDocumentState& d = doc;
    const bool scan = d.SourceIsScan, folder = d.SourceIsFolderImport, file = d.SourceIsFileImport;
    d.DocumentOpenedFromFile = false;
    // The same document comes back: an ODMA import in it is still there.
    const QString odmaDocId = Startup().LastODMADocID;
    ok = step(proc, [&] { gxClearForm(false, false); }) && ok;
    Startup().LastODMADocID = odmaDocId;
    stepAndGoOn(proc, [&] { takeLayerOutOfEditing(); });
    StartupGlobals& s = Startup();
    s.ZDXLoaded = false;
    bool firstDocumentOnly = true; // also when the current ZDX cannot be read
    if (!step(proc, [&] { firstDocumentOnly = currentZdx().ShowHiddenFieldsFirstDocumentOnly(); }))
        ok = false;
    if (firstDocumentOnly) s.FirstDocumentOfBatch = true;
    if (!step(proc, [&] {
            ZDX_Class& zdx = currentZdx();
            if (zdx.UseImportFileNameAsZDXOutputFileName()) s.InputFileBaseName = zdx.LastZDXOutPutFileName();
        }))
        ok = false;
    d.SourceIsScan = scan;
    d.SourceIsFolderImport = folder;
    d.SourceIsFileImport = file;
    d.BlankPagesDeleted = -1;
    ok = step(proc, [&] { gxLoadImageFile(doc.mcFileName, QString(), 1, false, false); }) && ok;
    return ok;
}

void Main_Form::gxClearForm(bool vbClose, bool KeepSeparators)
{
    CurrentDocumentState& d = doc;
    d.SourceIsScan = d.SourceIsFolderImport = d.DocumentChanged = d.SourceIsFileImport = false;
    d.SourceFilesDeleted = false;
    d.DocumentSaved = d.AllPagesOutput = d.ManualSeparatorPages = false;
    d.WorkStarted = QDateTime();
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    PageNumberBorder_Shape->hide();
    for (int i = 0; i < 5; ++i) {
        picThumbBorder[i]->hide();
        setThumbMark(i, ThumbMark::ButtonFace);
        picThumb[i]->hide();
        picThumb[i]->clear();
        lblPageNum[i]->hide();
    }
    vscThumb->hide();
    setPageButtonsEnabled(false);
    setPageNumberText(QString());
    picImage->clear();
    picImageControl.unload();
    showPageAnnotationsOfView();
    doc.mcOriginalFileName.clear();
    setStatusPanelText(StatusPanel::Annotate, QString());
    Common_Functions::ClearCollection(&Pages_Code::SelectedPages());
    if (!KeepSeparators) Common_Functions::ClearCollection(&Pages_Code::SeparatorPages());
    doc.moPageQAd.reset();
    mbThumbMenuAllowed = true;
    doc.mbDontUnlock = false;
    for (const StatusPanel panel : {StatusPanel::Name, StatusPanel::Count, StatusPanel::Zoom})
        setStatusPanelText(panel, QString());
    lxSetMenus(vbClose ? QStringLiteral("NODOCS_INITIAL") : QStringLiteral("CLEAR"));
    // The working document is emptied, so a document imported into it through ODMA is no
    // longer there: the next document profiled is another one and is not saved back over it.
    // A command that reloads the same document keeps the id (clearForReload, ReloadImage).
    Startup().LastODMADocID.clear();
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!(job && job->CombineDocuments())) d.InsertTargetFile.clear();
}

void Main_Form::clearForReload(bool KeepSeparators)
{
    CurrentDocumentState& d = doc;
    const bool scan = d.SourceIsScan, folder = d.SourceIsFolderImport, file = d.SourceIsFileImport,
               changed = d.DocumentChanged, deleted = d.SourceFilesDeleted;
    const QDateTime workStarted = d.WorkStarted;
    const QString odmaDocId = Startup().LastODMADocID;
    gxClearForm(false, KeepSeparators);
    Startup().LastODMADocID = odmaDocId;
    d.WorkStarted = workStarted;
    d.SourceFilesDeleted = deleted;
    d.SourceIsScan = scan;
    d.SourceIsFolderImport = folder;
    d.SourceIsFileImport = file;
    d.DocumentChanged = changed;
}

void Main_Form::ShowPageProperties()
{
    if (Startup().IsEditMode) {
        // EDIT mode shows the DM client's own profile window of the edited document.
        TrapQuietlyAndGoOn([] {
            const std::unique_ptr<HummingbirdDm::Application> client = HummingbirdDm::CreateApplication();
            const std::unique_ptr<HummingbirdDm::Library> library =
                client ? client->CurrentLibrary() : nullptr;
            QString error;
            const std::unique_ptr<HummingbirdDm::Document> document =
                library ? library->DocumentByNumber(Docs_Code::DocumentNumberFromPath(Startup().EditDocumentPath),
                                                    &error)
                        : nullptr;
            if (document)
                DropResult(document->ShowProfile(), "the DM client's own window; what it does is the operator's");
            else if (!error.isEmpty())
                MsgBox(QStringLiteral("The profile of the edited document could not be read from your DOCS library: ") +
                           error,
                       MsgBoxStyle::Critical);
        });
        return;
    }
    PagePropertiesInputs in;
    // Values that cannot be read leave their lines out.
    TrapQuietlyAndGoOn([&] {
        in.page = doc.mnViewedPage;
        in.pageCount = ImageFiles::pageCount(doc.mcFileName);
        if (JobSettings_Class* job = CurrentJobIfLoaded()) {
            in.useBatchScanning = job->UseBatchScanning();
            in.useFixedPageCount = job->UseFixedPageCount();
            in.fixedPageCount = job->FixedPageCount();
        }
        in.selectedPages = PageNumbers(Pages_Code::SelectedPages());
        in.separatorPages = PageNumbers(Pages_Code::SeparatorPages());
        const PixImage& image = picImage->image();
        in.bitsPerPixel = image.bitsPerPixel();
        in.xResolution = image.xResolution();
        in.yResolution = image.yResolution();
        in.width = image.width();
        in.height = image.height();
        if (in.bitsPerPixel == 1) in.blackPixels = ImageOps::countColour(image, Qt::black);
        in.indexPanelVisible = fraZDX->isVisibleTo(this);
    });
    MsgBox(PagePropertiesText(in), MsgBoxStyle::Information);
}
