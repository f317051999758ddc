// Page editing: deleting pages, deleting blank pages, moving pages.
//
// Every change writes the working file anew with the pages that stay, in their new
// order, each copied as it is stored; the new file replaces the working file only once
// it is complete, so a failure leaves the document as it was.

#include "mainwindow/Main_Form.h"

#include "capture/CaptureGlobals.h"
#include "capture/Image_Code_PagesAsSeen.h"
#include "capture/Pages_Code.h"
#include "forms/CustomMsgBox2_Dialog.h"
#include "forms/SelectPages_Form.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Globals_Code_Status.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/Move_Form.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "output/ProfileGlobals.h"
#include "pageedit/PageDelete_Code.h"
#include "pageedit/Separators_Code.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/TiffFile.h"
#include "settings/Globals_Code_Shared.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>

#include <optional>

using MainFormSupport::step;
using MainFormSupport::stepAndGoOn;

namespace {
const QString kBlankCaption = QStringLiteral("Deleting Blank Page(s) ... Please Wait");
const QString kBlankRangePrompt = QStringLiteral("Delete blank pages .... Choose page range?:");
// The job's image enhancement bit that deletes blank pages while capturing.
constexpr int32_t kEnhancementDeletesBlankPages = 4;

[[nodiscard]] bool useBatchScanning()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    return job && job->UseBatchScanning();
}

// The progress window for one scope: shown with its maximum and caption, unloaded on
// every way out.
class PageDeleteProgress
{
public:
    PageDeleteProgress(QWidget* owner, int32_t maximum, const QString& caption)
    {
        StatusDisplay_Form::mnMax = maximum;
        StatusDisplay_Form::mcCaption = caption;
        if (StatusDisplay_Form* loaded = StatusDisplay_Form::loaded()) loaded->applyMaxAndCaption();
        StatusDisplay_Form::instance().showOwnedBy(owner);
    }
    ~PageDeleteProgress() { StatusDisplay_Form::unload(); }
    PageDeleteProgress(const PageDeleteProgress&) = delete;
    PageDeleteProgress& operator=(const PageDeleteProgress&) = delete;
};

// Writes the pages of file in the given order as file; with no page left the file is
// removed. False (file unchanged) with the reason when the new file could not be made.
[[nodiscard]] bool rewritePages(const QString& file, const QList<int>& pages, QString* error)
{
    if (pages.isEmpty()) {
        Common_Functions::DeleteFileIfExists(file);
        return true;
    }
    return TiffFile::writePages(file, pages, file, error);
}

// The pages of a document of pageCount pages but first..last.
QList<int> pagesOutside(int32_t pageCount, int32_t first, int32_t last)
{
    QList<int> kept;
    for (int32_t p = 1; p <= pageCount; ++p)
        if (p < first || p > last) kept << p;
    return kept;
}
} // namespace

void Main_Form::connectPageDeleteCommands()
{
    connect(menus->mnuDeletePages, &QAction::triggered, this, [this] { mnuDeletePages_Click(); });
    connect(menus->mnuDeleteSelection, &QAction::triggered, this, [this] { mnuDeleteSelection_Click(); });
    connect(menus->mnuDeleteBlankPages, &QAction::triggered, this, [this] { mnuDeleteBlankPages_Click(); });
    connect(menus->mnuMoveSelected, &QAction::triggered, this, [this] { mnuMoveSelected_Click(); });
}

// ---- Deleting a page range

void Main_Form::mnuDeletePages_Click()
{
    DeletePages(doc.mnViewedPage, doc.mnViewedPage, ImageFiles::pageCount(doc.mcFileName));
}

void Main_Form::mnuDeleteSelection_Click()
{
    const int32_t page = thumbnailPage(mnPopupThumb - 1);
    if (page < 1) return;
    DeletePages(page, page, ImageFiles::pageCount(doc.mcFileName));
}

void Main_Form::DeletePages(int32_t startPage, int32_t endPage, int32_t pageCount)
{
    // The undo file is made by the deletion itself, once the pages are chosen: a cancelled
    // choice leaves the one of the command before.
    TrapQuietlyAndGoOn([&] { Debug_Code::LogMessage(QStringLiteral("Commenced Delete Pages"), Debug_Code::Info); });
    DropResult(TrapQuietly([&] {
        SelectPages_Form dialog(this);
        dialog.SetupForm(QStringLiteral("Delete"), startPage, endPage, pageCount, false);
        ShowModal(dialog);
        if (dialog.UserCancelled()) return;
        SetMousePointerToHourglass();
        Delete_Pressed(dialog.FirstPageSelected(), dialog.LastPageSelected());
        SetMousePointerToCross(ScreenPointer::Default);
    }), "the deletion tells its own failure and leaves the document as it was");
    TrapQuietlyAndGoOn([&] {
        EnableSaveControls();
        setUndoEnabled(false);
        setUndoAllEnabled(true);
        Debug_Code::LogMessage(QStringLiteral("Finished Delete Pages"), Debug_Code::Info);
    });
}

void Main_Form::Delete_Pressed(int32_t first, int32_t last, bool endsQueueRun)
{
    const QString proc = QStringLiteral("Delete_Pressed");
    UserSettings_Class& user = RequireUserSettings();
    const QString working = doc.mcFileName.isEmpty() ? user.TempFilePath(0) : doc.mcFileName;
    stepAndGoOn(proc, [&] {
        doc.DocumentSaved = false;
        doc.AllPagesOutput = false;
        doc.InsertTargetFile.clear();
        SetMousePointerToHourglass();
    });
    // The page in view goes into the file first with what was done to it (its marks too):
    // it keeps them when it stays, takes them along when it goes, and Undo All gives the
    // page back as the operator last saw it.
    if (!SaveAnyChangesOrTell(QStringLiteral("no page was deleted"))) {
        SetMousePointerToCross(ScreenPointer::Default);
        return;
    }
    // Kept once the pages are gone; a cancel or a failure puts the earlier undo file back.
    std::optional<Globals_Code::UndoFileScope> undo;
    stepAndGoOn(proc, [&] {
        if (!isDocumentLoaded()) {
            Common_Functions::DeleteFileIfExists(user.UndoFilePath());
            Common_Functions::DeleteFileIfExists(user.TempFilePath(0));
        } else {
            undo.emplace();
        }
    });
    stepAndGoOn(proc, [&] {
        doc.ManualSeparatorPages = false;
        Capture().ImportThroughPostScan = false;
        if (Startup().IsNoDocsMode) mbZoomMode = true;
        doc.DocumentChanged = true;
        doc.mnImageCount = 0;
        doc.mnNumPages = last - first + 1;
        doc.mnStart = first;
    });
    bool goOn = true;
    // A question about the separators that could not be put deletes nothing.
    if (!step(proc, [&] {
            const Separators_Code::DeletePrompt prompt = Separators_Code::ConfirmDeleteSeparator(
                first, last, QStringLiteral("delete"), Startup().TrashCanDeleting);
            if (prompt.ask) goOn = MsgBox(prompt.text, MsgBoxStyle::OKCancel) == MsgBoxResult::OK;
        }))
        goOn = false;
    if (!goOn) {
        SetMousePointerToCross(ScreenPointer::Default);
        return;
    }

    // The pages that stay go into a new file; the lists follow only when it replaced the old one.
    const int32_t pageCount = ImageFiles::pageCount(working);
    if (pageCount < 1 || first < 1 || last < first || last > pageCount) {
        Debug_Code::LogError(QStringLiteral("Main_Form"), proc,
                             QStringLiteral("Pages %1 to %2 are not pages of the document (%3 pages)")
                                 .arg(first)
                                 .arg(last)
                                 .arg(pageCount));
        SetMousePointerToCross(ScreenPointer::Default);
        return;
    }
    const QList<int> kept = pagesOutside(pageCount, first, last);
    QString error;
    if (!rewritePages(working, kept, &error)) {
        Debug_Code::LogError(QStringLiteral("Main_Form"), proc, error);
        MsgBox(QStringLiteral("The pages could not be deleted; the document is unchanged.") +
                   QStringLiteral("\r\n") + error,
               MsgBoxStyle::Critical);
        SetMousePointerToCross(ScreenPointer::Default);
        return;
    }
    if (undo) undo->keep();
    if (endsQueueRun) {
        // The operator changed a queued document by hand: the input-queue run ends here,
        // and the next file is taken only when the operator opens the queue again.
        ProfilingGlobals& polling = Profiling();
        polling.QueueRunning = false;
        polling.StopPolling = true;
        polling.QueueKeepPolling = false;
    }
    bool separatorDeleted = false;
    // The pages are gone from the file: the document counts as changed and the page lists
    // follow it whatever the thumbnails do.
    if (Startup().IsNoDocsMode || Startup().IsEditMode) doc.mbChanged = true;
    stepAndGoOn(proc, [&] { RemoveGreenBorderFromThumbnails(); });
    bool listsFollowed = true;
    for (int32_t p = last; p >= first; --p) {
        if (!step(proc, [&] {
                RemovePageFromPageList(p);
                AdjustPageListAfterDelete(p);
                separatorDeleted = separatorDeleted || doc.ManualSeparatorPages;
            }))
            listsFollowed = false;
    }
    // Deleting any separator of the range keeps the renumbered list for the reload; a list
    // that could not follow the deletion is not kept: the separators are searched for again.
    if (!listsFollowed) doc.ManualSeparatorPages = false;
    else if (separatorDeleted && Pages_Code::SeparatorPages().Count() > 0) doc.ManualSeparatorPages = true;

    const bool pagesRemain = !kept.isEmpty();
    QString inputNotFollowed;
    const bool followed = step(proc, [&] {
        const QString input = Startup().InputFilePath;
        if (pagesRemain) {
            doc.mbChanged = false;
            // The input file follows the deletion; one that cannot is named, since it still
            // holds the deleted pages.
            if (!input.isEmpty() && !Common_Functions::CopyFileOver(working, input))
                inputNotFollowed = input;
        } else {
            Common_Functions::DeleteFileIfExists(working);
            if (!input.isEmpty()) Common_Functions::DeleteFileIfExists(input);
            if (!input.isEmpty() && QFileInfo::exists(input)) inputNotFollowed = input;
        }
    });
    // A step that failed part way did not bring the input up to date either.
    if (!followed && inputNotFollowed.isEmpty() && !Startup().InputFilePath.isEmpty())
        inputNotFollowed = Startup().InputFilePath;
    if (!inputNotFollowed.isEmpty()) {
        const QString text = QStringLiteral("The pages were deleted from the document, but the file ") +
                             inputNotFollowed +
                             QStringLiteral(" could not be brought up to date: it still holds them.");
        Debug_Code::LogError(QStringLiteral("Main_Form"), proc, text);
        MsgBox(text, MsgBoxStyle::Critical);
    }
    stepAndGoOn(proc, [&] {
        fraZDX->hide();
        if (!pagesRemain) {
            gxClearForm(false, false);
            if (Startup().IsNoDocsMode) lxSetMenus(QStringLiteral("NODOCS_INITIAL"));
            return;
        }
        const int32_t startPage = std::clamp<int32_t>(doc.mnViewedPage - 1, 1, int32_t(kept.size()));
        gxLoadImageFile(working, doc.mcBatchName, startPage, false, false);
    });
    stepAndGoOn(proc, [&] {
        if (Startup().IsEditMode && pagesRemain) {
            JobSettings_Class* job = CurrentJobIfLoaded();
            const bool saveAllowed = !(job && job->DisableSave());
            menus->mnuSaveImage->setEnabled(saveAllowed);
            if (QAction* save = menus->button(QStringLiteral("Save"))) save->setEnabled(saveAllowed);
        }
    });
    SetMousePointerToCross(ScreenPointer::Default);
}

void Main_Form::RemovePageFromPageList(int32_t page)
{
    PageDelete_Code::RemovePageFromSelected(Pages_Code::SelectedPages(), page, useBatchScanning());
}

void Main_Form::AdjustPageListAfterDelete(int32_t page)
{
    const PageDelete_Code::SeparatorChange change =
        PageDelete_Code::RemovePageFromSeparators(Pages_Code::SeparatorPages(), page, useBatchScanning());
    if (change == PageDelete_Code::SeparatorChange::None) return;
    doc.ManualSeparatorPages = change == PageDelete_Code::SeparatorChange::Removed;
    if (Pages_Code::SeparatorPages().Count() == 0) doc.ManualSeparatorPages = false;
}

// ---- Blank pages

bool Main_Form::askBlankPageRange(int32_t pageCount, int32_t* limit, int32_t* single)
{
    CustomMsgBox2_Dialog question(this);
    const int32_t answer = question.ShowDialog(
        kBlankRangePrompt, QStringLiteral("Current;&1st Doc;&All Docs;&Cancel").split(u';'), 0, -1, 3, -1);
    *limit = pageCount;
    *single = 0;
    switch (answer) {
    case 1:
        *single = doc.mnViewedPage;
        return true;
    case 2:
        if (useBatchScanning() && Pages_Code::SelectedPages().Count() > 0)
            *limit = Pages_Code::SelectedPages().Count();
        return true;
    case 3:
        return true;
    default:
        return false;
    }
}

QList<int> Main_Form::findBlankPages(const QString& file, int32_t pageCount, int32_t limit, int32_t single)
{
    const QString proc = QStringLiteral("mnuDeleteBlankPages_Click");
    JobSettings_Class* job = CurrentJobIfLoaded();
    const int32_t whitePercent = job ? job->BlankPageWhitePercent() : 9990;
    const int32_t across = job ? job->BlankPageHorizontalAreaPercent() : 100;
    const int32_t down = job ? job->BlankPageVerticalAreaPercent() : 100;
    QList<int> blank;
    for (int32_t i = pageCount; i >= 1; --i) {
        stepAndGoOn(proc, [&] {
            if (!PageDelete_Code::InPageRange(i, limit, single)) return;
            // The test works on a copy of the page as the operator sees it (a black-out is
            // ink); the page in the file is not touched. A page that cannot be read so stays.
            QString error;
            if (!Image_Code::LoadPageAsSeen(picTMP, file, i, Image_Code::OutgoingMarks::BlackOuts, &error)) {
                Debug_Code::LogError(QStringLiteral("Main_Form"), proc, error);
                return;
            }
            // A page whose test area cannot be measured as the job says stays: a blank test
            // on the wrong pixels could take a page with ink for blank.
            const auto unmeasured = [&](const QString& step) {
                Debug_Code::LogError(QStringLiteral("Main_Form"), proc,
                                     QStringLiteral("Page %1 is kept: its blank test could not %2: %3")
                                         .arg(i)
                                         .arg(step, picTMP.lastError()));
            };
            const QRect area = PageDelete_Code::BlankTestArea(picTMP.width(), picTMP.height(), across, down);
            if (area != QRect(0, 0, picTMP.width(), picTMP.height()) && !picTMP.crop(area))
                return unmeasured(QStringLiteral("cut out the test area"));
            if (picTMP.bitsPerPixel() > 1) {
                // Everything but near-white counts as ink.
                if (!picTMP.colourRange(QColor(1, 1, 1), QColor(220, 220, 220), QColor(0, 0, 0)))
                    return unmeasured(QStringLiteral("separate ink from paper"));
                if (!picTMP.convertTo1Bit(0)) return unmeasured(QStringLiteral("make the page black and white"));
            }
            const qint64 white = picTMP.countColour(QColor(255, 255, 255));
            const qint64 pixels = qint64(picTMP.width()) * picTMP.height();
            if (PageDelete_Code::IsBlankShare(white, pixels, whitePercent)) blank << i;
        });
        stepAndGoOn(proc, [&] {
            Globals_Code::SetStatusProgressValue(pageCount - i + 1);
            QCoreApplication::processEvents();
        });
    }
    picTMP.unload();
    return blank;
}

void Main_Form::mnuDeleteBlankPages_Click()
{
    const QString proc = QStringLiteral("mnuDeleteBlankPages_Click");
    Debug_Code::LogMessage(QStringLiteral("Commenced Deleting Blank Pages"), Debug_Code::Info);
    UserSettings_Class& user = RequireUserSettings();
    const QString working = user.TempFilePath(0);
    const int32_t pageCount = ImageFiles::pageCount(working);
    if (pageCount < 1) return;
    const bool capturing = Capture().CaptureInProgress;
    int32_t limit = pageCount, single = 0;
    if (!capturing && !askBlankPageRange(pageCount, &limit, &single)) return;

    ScreenPointer::set(ScreenPointer::Hourglass);
    if (!SaveAnyChanges()) {
        // The page in view keeps its edits; nothing is deleted under it.
        ScreenPointer::set(ScreenPointer::Default);
        return;
    }
    // From here a failing step is passed over.
    TrapQuietlyAndGoOn([] { Globals_Code::CreateUndoFile(); });
    QList<int> blank;
    QString error;
    bool written = false;
    {
        const PageDeleteProgress progress(this, pageCount, kBlankCaption);
        blank = findBlankPages(working, pageCount, limit, single);
        QList<int> kept;
        for (int32_t p = 1; p <= pageCount; ++p)
            if (!blank.contains(p)) kept << p;
        written = blank.isEmpty() || rewritePages(working, kept, &error);
    }
    if (!written) {
        Debug_Code::LogError(QStringLiteral("Main_Form"), proc, error);
        if (!capturing)
            MsgBox(QStringLiteral("The blank pages could not be deleted; the document is unchanged.") +
                       QStringLiteral("\r\n") + error,
                   MsgBoxStyle::Critical);
        blank.clear();
    }
    const int32_t deleted = int32_t(blank.size());
    auto report = [&] {
        if (capturing) return;
        const PageDelete_Code::BlankReport r = PageDelete_Code::BlankPagesReport(deleted);
        MsgBox(r.text, r.style);
    };
    auto finish = [&] {
        stepAndGoOn(proc, [&] {
            setUndoEnabled(false);
            setUndoAllEnabled(true);
        });
        ScreenPointer::set(ScreenPointer::Default);
        SetMousePointerToCross(ScreenPointer::Default);
        Debug_Code::LogMessage(QStringLiteral("Finished Deleting Blank Pages"), Debug_Code::Info);
    };

    if (deleted == pageCount) {
        doc.BlankPagesDeleted = deleted;
        report();
        stepAndGoOn(proc, [&] { Common_Functions::DeleteFileIfExists(working); });
        stepAndGoOn(proc, [&] {
            gxClearForm(false, false);
            lxSetMenus(QStringLiteral("NODOCS_INITIAL"));
        });
        finish();
        return;
    }
    stepAndGoOn(proc, [&] {
        JobSettings_Class* job = CurrentJobIfLoaded();
        if (!Startup().IsBatchMode) {
            if (job && (job->ImageEnhancementEnabled() & kEnhancementDeletesBlankPages) != 0 &&
                job->IEDeleteBlankPages())
                doc.ManualSeparatorPages = false;
            gxLoadImageFile(working, QString(), 1, false, false);
        } else {
            gxLoadImageFile(working, doc.mcBatchName, 1, false, false);
        }
    });
    stepAndGoOn(proc, [&] { OpenMarkupToolsForProfiling(); });
    doc.BlankPagesDeleted = deleted;
    report();
    finish();
}

// ---- Moving pages

void Main_Form::mnuMoveSelected_Click()
{
    stepAndGoOn(QStringLiteral("mnuMoveSelected_Click"), [&] {
        Move_Form dialog(*this);
        ShowModal(dialog);
    });
}

bool Main_Form::MovePages(int32_t start, int32_t count, int32_t target)
{
    const QString proc = QStringLiteral("MovePages");
    const QString working = RequireUserSettings().TempFilePath(0);
    const int32_t pageCount = ImageFiles::pageCount(working);
    const PageDelete_Code::MoveCheck check = PageDelete_Code::CheckMove(start, count, target, pageCount);
    if (!check.text.isEmpty()) {
        MsgBox(check.text, check.style);
        return false;
    }
    ScreenPointer::set(ScreenPointer::Hourglass);
    if (!SaveAnyChanges()) {
        ScreenPointer::set(ScreenPointer::Default);
        return false;
    }
    TrapQuietlyAndGoOn([] { Globals_Code::CreateUndoFile(); });
    stepAndGoOn(proc, [&] {
        // The annotation palette's buttons are released with the Tools button.
        DisableAndUnpressToolbarButtons(false);
        if (QAction* tools = menus->button(QStringLiteral("Tools")); tools && tools->isChecked())
            tools->setChecked(false);
    });
    QString error;
    if (!rewritePages(working, PageDelete_Code::MovedPageOrder(pageCount, start, count, target), &error)) {
        Debug_Code::LogError(QStringLiteral("Main_Form"), proc, error);
        MsgBox(QStringLiteral("The pages could not be moved; the document is unchanged.") +
                   QStringLiteral("\r\n") + error,
               MsgBoxStyle::Critical);
        ScreenPointer::set(ScreenPointer::Default);
        SetMousePointerToCross(ScreenPointer::Default);
        return false;
    }
    stepAndGoOn(proc, [&] {
        doc.mbChanged = true;
        if (QAction* undoAll = menus->button(QStringLiteral("UndoAll"))) undoAll->setEnabled(true);
    });
    stepAndGoOn(proc, [&] {
        const StartupGlobals& s = Startup();
        clearForReload(false);
        gxLoadImageFile(working, s.BatchFormLoaded || s.IsBatchMode ? doc.mcBatchName : QString(), 1, false,
                        false);
    });
    stepAndGoOn(proc, [&] {
        const StartupGlobals& s = Startup();
        if (s.IsEditMode || doc.mbQA || s.IsNoDocsMode) {
            JobSettings_Class* job = CurrentJobIfLoaded();
            const bool saveAllowed = !(job && job->DisableSave());
            menus->mnuSaveImage->setEnabled(saveAllowed);
            if (QAction* save = menus->button(QStringLiteral("Save"))) save->setEnabled(saveAllowed);
        }
        if (s.IsNoDocsMode) lxSetMenus(QStringLiteral("NODOCS_OPEN"));
    });
    stepAndGoOn(proc, [&] {
        setUndoEnabled(false);
        setUndoAllEnabled(true);
    });
    ScreenPointer::set(ScreenPointer::Default);
    SetMousePointerToCross(ScreenPointer::Default);
    return true;
}
