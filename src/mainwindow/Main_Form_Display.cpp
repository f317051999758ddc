// Showing the working document and splitting it into documents.
#include "mainwindow/Main_Form.h"

#include "audit/admin/Batch_Form.h"
#include "capture/Pages_Code.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/Main_FormSplitRules.h"
#include "mainwindow/Main_FormSupport.h"
#include "mainwindow/Main_FormZoomRules.h"
#include "output/ProfileGlobals.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "recognition/BCR_Code.h"
#include "recognition/BarcodeGlobals.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QScrollBar>

using MainFormSupport::step;
using MainFormSupport::stepAndGoOn;
namespace DocumentRules = Main_FormDocumentRules;
namespace Split = Main_FormSplitRules;

namespace {
const QString kDisplay = QStringLiteral("DisplayDocument");

// The job's splitting settings; without a job the document is not split.
struct SplitSettings
{
    bool useBatchScanning = false;
    bool useFixedPageCount = false;
    int32_t fixedPageCount = 0;
};
SplitSettings splitSettings()
{
    SplitSettings s;
    if (JobSettings_Class* job = CurrentJobIfLoaded()) {
        s.useBatchScanning = job->UseBatchScanning();
        s.useFixedPageCount = job->UseFixedPageCount();
        s.fixedPageCount = job->FixedPageCount();
    }
    return s;
}

QList<int32_t> pagesOf(const Collection& list)
{
    QList<int32_t> pages;
    for (int32_t i = 1; i <= list.Count(); ++i)
        pages << list.Item(i).toInt();
    return pages;
}

// Empties the selected-page list and adds pages first to last, each keyed by its number.
void selectPages(int32_t first, int32_t last)
{
    Collection selected;
    for (int32_t p = first; p <= last; ++p)
        selected.Add(p, QString::number(p));
    Pages_Code::SetSelectedPages(std::move(selected));
}

QString cacheFolder()
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    return user ? user->CachePath() : QString();
}
} // namespace

void Main_Form::DisplayDocument(const QString& file, int32_t startPage, bool open_only)
{
    startPage = std::max(1, startPage);
    Debug_Code::LogMessage(QStringLiteral("Commenced loading image"), Debug_Code::Info);
    const ScreenPointer::Scope hourglass(ScreenPointer::Hourglass, pagePointer());
    bool barcodeDocumentFound = false;
    m_splitMarks = SplitMarks::None;
    const bool shownAll = step(kDisplay, [&] {
        // Nothing of the document shown before stays in view: a file without a page shows none.
        setStatusPanelText(StatusPanel::Annotate, QString());
        picImage->clear();
        picImageControl.unload();
        showPageAnnotationsOfView();
        UserSettings_Class* user = UserSettingsIfLoaded();
        mnuZoomPercentage_Click(user && user->FitToWindow() ? 8 : 7);
        RemoveGreenBorderFromThumbnails();
        picImage->update();

        const int32_t pages = ImageFiles::pageCount(file);
        keepOrEmptyPageLists(pages, open_only);

        doc.mnViewedPage = startPage;
        doc.mnLastSelectedThumb = 0;
        // A document coming into view counts as a thumbnail click: the first annotation
        // tool refused on its page says why.
        mbShowBatchAnnotationWarning = true;
        DisplayThumbnails(file, startPage);
        if (picImageControl.fileName().isEmpty()) {
            setStatusPanelText(StatusPanel::Annotate, QString());
            if (pages >= 1) {
                // The viewed page when the strip shows it, else the first page.
                bool inStrip = false;
                for (int i = 0; i < 5; ++i)
                    inStrip = inStrip || thumbnailPage(i) == startPage;
                showPage(inStrip ? startPage : 1);
            } else {
                setPageButtonsEnabled(false);
                setPageNumberText(QString());
            }
        }
        if (doc.mbScanningMode) JumpToPage(doc.FirstNewPageIndex + 1, false);

        // The fit whose zoom item carries the check mark; without one the fit chosen above stays.
        if (menus->mnuZoomPercentage.size() > 8) {
            if (menus->mnuZoomPercentage[8]->isChecked())
                picImage->setFitMode(PageView::FitMode::Window);
            else if (menus->mnuZoomPercentage[7]->isChecked())
                picImage->setFitMode(PageView::FitMode::Width);
        }
        setStatusPanelText(StatusPanel::Zoom, Main_FormZoomRules::ZoomStatusText(picImage->zoom() * 100));
        setStatusPanelText(StatusPanel::Count, DocumentRules::CountPanelText(pages));
        // The batch details window shows the same count while it is in sight.
        if (Startup().IsBatchMode)
            if (Batch_Form* batch = Batch_Form::instance(); batch && batch->isVisible())
                batch->setCountPanel(DocumentRules::CountPanelText(pages));
        setStatusPanelText(StatusPanel::Name, DocumentRules::NamePanelText(doc));

        if (!open_only) barcodeDocumentFound = splitDocument(pages);
        if ((!doc.mcBatchName.isEmpty() && doc.mbProfile) || !open_only) markThumbnailBorders();
    });
    // The barcode index file speaks for the document it was written for only: a display
    // that found no barcode document leaves none behind.
    if (!barcodeDocumentFound) dropEarlierBarcodeIndex();
    if (!shownAll) {
        // A display that failed half-way shows no thumbnails; the page lists keep what they had.
        for (int i = 0; i < 5; ++i) {
            picThumbBorder[i]->hide();
            picThumb[i]->hide();
            lblPageNum[i]->hide();
        }
        vscThumb->hide();
        picImage->clear();
        picImageControl.unload();
        showPageAnnotationsOfView();
        setStatusPanelText(StatusPanel::Annotate, QString());
    }
}

void Main_Form::keepOrEmptyPageLists(int32_t pages, bool open_only)
{
    const SplitSettings job = splitSettings();
    const int32_t inserted = Split::InsertedPageCount(pages, doc.mnOldPageCount);
    switch (Split::PageListsBeforeSplit(
        {job.useBatchScanning, open_only, doc.mbKeepSeparator, doc.ManualSeparatorPages, doc.ActionName})) {
    case Split::ListsBeforeSplit::ShiftSeparators:
        Pages_Code::ShiftPageNumbers(Pages_Code::SeparatorPages(), doc.mnInsertStart, inserted);
        break;
    case Split::ListsBeforeSplit::Leave:
        break;
    case Split::ListsBeforeSplit::EmptyBoth:
        Pages_Code::SetSelectedPages(Collection());
        Pages_Code::SetSeparatorPages(Collection());
        break;
    }
    if (DocumentRules::StartsNewQAMarks(doc)) {
        doc.moPageQAd.emplace();
        return;
    }
    // The QA marks of a document in QA mode move with pages a scan inserted before them.
    if (doc.mbKeepSeparator && Split::ShiftsQAMarks(doc.ActionName))
        Pages_Code::ShiftPageNumbers(*doc.moPageQAd, doc.mnInsertStart, inserted);
    doc.ActionName.clear();
}

bool Main_Form::splitDocument(int32_t pages)
{
    // The split reads the pages with the marks they carry now.
    m_splitMarks = SplitMarks::Current;
    if (!doc.mcBatchName.isEmpty() && doc.mbProfile) {
        doc.mbDeleteBatch = false;
        // With a kept separator list this first search only uses up the keep flag.
        lxFindSeparators();
    }
    Barcodes().FoundBarcodeMaskValue.clear();
    Barcodes().FoundBarcodeMask2Value.clear();
    Barcodes().LastBarcodeType.clear();
    SetMousePointerToHourglass();
    lxFindSeparators();
    const SplitSettings job = splitSettings();
    const Split::FirstDocument first = Split::FirstDocumentPages(
        {pages, Pages_Code::FirstSeparatorPage(), job.useFixedPageCount, job.fixedPageCount});
    if (first.byBarcode) return splitByBarcodes(pages);
    tellBarcodeTypeWithoutSeparation();
    selectPages(1, first.last);
    return false;
}

void Main_Form::splitAgainIfMarksChanged()
{
    if (m_splitMarks != SplitMarks::Changed || !isDocumentLoaded()) return;
    Debug_Code::LogMessage(QStringLiteral("The marks on the pages changed since the document was split: "
                                          "splitting it again"),
                           Debug_Code::Info);
    const int32_t pages = ImageFiles::pageCount(doc.mcFileName);
    bool barcodeDocumentFound = false;
    stepAndGoOn(kDisplay, [&] {
        barcodeDocumentFound = splitDocument(pages);
        markThumbnailBorders();
    });
    if (!barcodeDocumentFound) dropEarlierBarcodeIndex();
}

void Main_Form::tellBarcodeTypeWithoutSeparation()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return;
    const QString notice = BCR_Code::BarcodeTypeWithoutSeparation(BCR_Code::SplitMethodOf(*job));
    if (notice.isEmpty()) return;
    Debug_Code::LogMessage(QString(notice).replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" ")),
                           Debug_Code::SevereWarning);
    if (Profiling().QueueRunning || m_barcodeNoticeTold.contains(job->name().toUpper())) return;
    m_barcodeNoticeTold.insert(job->name().toUpper());
    MsgBox(notice, MsgBoxStyle::Exclamation, QStringLiteral("Barcode Separation"));
}

void Main_Form::dropEarlierBarcodeIndex()
{
    // An earlier document's barcode values that stay in the cache would go out with this
    // document: a file that cannot be removed is named.
    if (Split::DeleteBarcodeIndexFile(cacheFolder())) return;
    const QString text = QStringLiteral("The barcode index file of an earlier document could not be removed from ") +
                         cacheFolder() + QStringLiteral("; remove it before this document is profiled.");
    Debug_Code::LogError(QStringLiteral("Main_Form"), QStringLiteral("splitByBarcodes"), text);
    if (!Profiling().QueueRunning) MsgBox(text, MsgBoxStyle::Critical);
    Profiling().StopPolling = true;
}

bool Main_Form::splitByBarcodes(int32_t pages)
{
    if (pages >= 1) showSelectItems(true);
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return false;
    bool headerFound = false;
    if (Split::IsBarcodeTypeSet(job->BatchHeaderBarcodeType())) {
        Profiling().BatchHeaderFound = false;
        headerFound = findBarcodeDocument(BCR_Code::BatchHeaderSearchSettings(*job));
        Profiling().BatchHeaderFound = headerFound;
    }
    const Split::BarcodeSplitPlan plan = Split::PlanBarcodeSplit(
        {job->BatchHeaderBarcodeType(), job->BarcodeType(), job->Barcode2Type()}, headerFound);
    if (plan.doc2WithoutDoc1Shown) MsgBox(Split::kDoc2WithoutDoc1Message, MsgBoxStyle::Critical);
    const bool documentFound =
        plan.searchDocuments && findBarcodeDocument(BCR_Code::DocumentSearchSettings(*job));
    if (!documentFound) {
        mbBarcodeRotated = false;
        return false;
    }
    if (Barcodes().BarcodeRotation != 0 && job->IERotateAutoBCR() && !mbBarcodeRotated) {
        // The turn displays the document again; that display must not turn it once more.
        mbBarcodeRotated = true;
        RotateDocument_MenuItem_Click(3);
    } else {
        mbBarcodeRotated = false;
    }
    if (job->CreateBarcodeCSVOutput() &&
        !Split::WriteBarcodeIndexFile(cacheFolder(), Barcodes().FoundBarcodeValue, job->BarcodeFieldDelimiter())) {
        // No earlier document's values may stand for this one's.
        dropEarlierBarcodeIndex();
        const QString text = QStringLiteral("The barcode index file of this document could not be written in ") +
                             cacheFolder() + QStringLiteral("; the document has no barcode index values.");
        Debug_Code::LogError(QStringLiteral("Main_Form"), QStringLiteral("splitByBarcodes"), text);
        if (!Profiling().QueueRunning) MsgBox(text, MsgBoxStyle::Critical);
    }
    return true;
}

void Main_Form::markThumbnailBorders()
{
    const SplitSettings job = splitSettings();
    QList<int32_t> boxPages;
    for (int i = 0; i < 5 && thumbnailPage(i) > 0; ++i)
        boxPages << thumbnailPage(i);
    const QList<Split::BoxMark> marks =
        Split::BorderMarks({job.useBatchScanning, job.useFixedPageCount, job.fixedPageCount,
                            pagesOf(Pages_Code::SeparatorPages()), pagesOf(Pages_Code::SelectedPages())},
                           boxPages);
    for (int i = 0; i < marks.size(); ++i) {
        switch (marks.at(i)) {
        case Split::BoxMark::Yellow:
            setThumbMark(i, ThumbMark::Yellow);
            break;
        case Split::BoxMark::Red:
            setThumbMark(i, ThumbMark::Red);
            break;
        case Split::BoxMark::ButtonFace:
            setThumbMark(i, ThumbMark::ButtonFace);
            break;
        }
    }
}

void Main_Form::showSelectItems(bool on)
{
    for (QAction* item : menus->mnuSelect) {
        item->setVisible(on);
        item->setEnabled(on);
    }
}

void Main_Form::RemoveGreenBorderFromThumbnails()
{
    for (int i = 0; i < 5; ++i)
        setThumbMark(i, ThumbMark::ButtonFace);
}

QString Main_Form::Trash_Which_Documents() const
{
    const SplitSettings job = splitSettings();
    Split::TrashInputs in;
    in.useBatchScanning = job.useBatchScanning;
    in.useFixedPageCount = job.useFixedPageCount;
    in.fixedPageCount = job.fixedPageCount;
    in.pageCount = std::max(0, ImageFiles::pageCount(doc.mcFileName));
    in.separators = pagesOf(Pages_Code::SeparatorPages());
    in.selected = pagesOf(Pages_Code::SelectedPages());
    return Split::TrashWhichDocuments(in);
}
