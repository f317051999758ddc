// The scanner's per-page handler: the entry of every call, the intake of each delivered
// page into the session page file, the high-speed QA display, and the test for the end
// of the batch. The storing stage is in Main_Form_PostScanStore.cpp.

#include "mainwindow/Main_Form.h"

#include "capture/CaptureGlobals.h"
#include "capture/PostScanRules.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "mainwindow/Main_FormSupport.h"
#include "platform/imaging/PageView.h"
#include "platform/imaging/PageView_Render.h"
#include "platform/scan/TwainControl.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QScopedValueRollback>

using MainFormSupport::stepAndGoOn;

namespace {
const QString kProcedure = QStringLiteral("twnTwain_PostScan");
constexpr int kQAThumbnailSide = 320;
constexpr int kSessionPageFile = 7;
} // namespace

void Main_Form::twnTwain_PostScan()
{
    postScanCall(nullptr, m_twain ? m_twain->PendingXfers() : 0, false);
}

void Main_Form::postScanCall(const PixImage* page, int32_t pending, bool batchEnded)
{
    CaptureGlobals& capture = Capture();
    bool storeNow = false;
    if (capture.PostScanFinishOnly) {
        capture.PostScanFinishOnly = false;
    } else {
        DropResult(SaveAnyChanges(), "the store below writes the page again and tells when it cannot");
        if (!capture.ImportThroughPostScan && page) postScanIntake(*page);
    }
    // The batch ends with its last page, or when the control ended it; a finishing call
    // stores whatever the session page file holds.
    storeNow = capture.ImportThroughPostScan || pending == 0 || batchEnded;
    if (storeNow && doc.mbChanged) {
        // Storing reloads the document over the page in view: an edit that cannot be
        // written back first keeps the page, and the scanned pages stay in the session
        // page file (the next scan moves them aside and says where).
        const QString sessionFile = RequireUserSettings().TempFilePath(kSessionPageFile);
        const bool written =
            m_postScanWriteBackTold
                ? SaveAnyChanges()
                : SaveAnyChangesOrTell(
                      QStringLiteral("the scanned pages were not added to it; they are kept in ") +
                      sessionFile);
        if (!written) {
            m_postScanWriteBackTold = true;
            storeNow = false;
            capture.ImportThroughPostScan = false;
            m_postScanPagesTaken = false;
        }
    }
    bool workingFileExists = true;
    if (storeNow) workingFileExists = postScanStore();
    if (workingFileExists) postScanEndSteps();
}

void Main_Form::postScanArrived(PostScanEvent event)
{
    m_postScanQueue.append(std::move(event));
    if (m_postScanRunning) return;
    const QScopedValueRollback running(m_postScanRunning, true);
    while (!m_postScanQueue.isEmpty()) {
        const PostScanEvent next = m_postScanQueue.takeFirst();
        if (!next.batchEnded)
            postScanCall(&next.page, next.pending, false);
        else if (m_postScanPagesTaken)
            // Pages whose last one came without the control knowing it was the last: the
            // end of the batch stores them, as a last-page call would have.
            postScanCall(nullptr, 0, true);
    }
}

void Main_Form::ResetZeroResolution(ImageControl& control)
{
    control.setResolutionUnit(2); // inches
    if (control.xResolution() == 0 || control.yResolution() == 0) {
        JobSettings_Class* job = CurrentJobIfLoaded();
        const double density = job ? job->LastDensity() : 0;
        control.setXResolution(density);
        control.setYResolution(density);
    }
}

void Main_Form::postScanIntake(const PixImage& page)
{
    if (page.isNull()) return;
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return;
    UserSettings_Class& user = RequireUserSettings();
    const QString sessionFile = user.TempFilePath(kSessionPageFile);

    // The page into the off-screen control, with nothing left of the page before.
    picTMP.unload();
    picTMP.assignImage(page);

    PostScanRules::SetIntakeCompression(picTMP, *job, PostScanRules::StoreModeOf(doc.ActionName), Capture().ScanInColour);
    // The scanner model that delivers pages without a resolution: guessed from the size.
    PostScanRules::EstimateMissingResolution(picTMP, *job);
    ResetZeroResolution(picTMP);

    // The page joins the session page file, dated now.
    PostScanRules::StampScannedPage(picTMP);
    picTMP.setSaveFileType(ImageControl::SaveFileType::Tiff);
    picTMP.setSaveFileName(sessionFile);
    picTMP.setAppendOnSave(true);
    const bool kept = picTMP.save();
    picTMP.setAppendOnSave(false);
    if (!kept) {
        // Nothing else holds the page: the operator hears of it at once.
        const QString text = QStringLiteral("The scanned page could not be added to the scan file ") +
                             sessionFile + QStringLiteral(": ") + picTMP.lastError();
        Debug_Code::LogError(QStringLiteral("Main_Form"), kProcedure, text);
        MsgBox(text + QStringLiteral("\r\n\r\nPlease scan the page again."), MsgBoxStyle::Critical);
        return;
    }
    m_postScanPagesTaken = true;

    // Not over an edit that could not be written back: the page in view keeps it.
    if (job->DisplayImagesForHighSpeedQA() && !doc.mbChanged)
        stepAndGoOn(kProcedure, [&] { showHighSpeedQAPage(sessionFile); });
}

void Main_Form::showHighSpeedQAPage(const QString& sessionFile)
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job) return;
    const int32_t n = ImageControl::pageCount(sessionFile);
    if (n < 1) return;
    const CleanUp_Code::CleanUpSettings settings = CleanUp_Code::CleanUpSettings::FromJob(*job);
    CleanUp_Code::CleanUpState& state = Capture().Cleanup;
    const PostScanRules::DisplayTurns turns = PostScanRules::HighSpeedQATurns(settings, n, state.DuplexFlipState);

    // The page as shown: turned and negated for the eye only.
    ImageControl shown;
    if (shown.load(sessionFile, n)) {
        // For the eye only: a turn that fails shows the page as it was scanned.
        for (double degrees : turns.degrees)
            DropResult(shown.rotate(degrees), "display only");
        if (turns.negate) DropResult(shown.negate(), "display only");
    }

    // Page view. It no longer shows a page of the working document: the next display
    // loads its page afresh.
    picImageControl.unload();
    picImage->hide();
    picImage->setImage(shown.image());
    picImage->show();
    picImage->setFitMode(PageView::FitMode::Window);

    // Thumbnail box.
    const PostScanRules::ThumbnailSlot slot = PostScanRules::HighSpeedQASlot(n, job->UseDuplex());
    if (slot.clearAll) {
        for (int i = 0; i < int(picThumb.size()); ++i) {
            picThumb[i]->clear();
            setThumbMark(i, ThumbMark::ButtonFace);
            lblPageNum[i]->hide();
            m_thumbShapes[i] = QSize();
            m_thumbPages[i] = 0;
        }
        PageNumberBorder_Shape->hide();
    }
    const int s = slot.box;
    if (shown.hasImage()) {
        const QSize size =
            shown.image().width() >= shown.image().height()
                ? QSize(kQAThumbnailSide,
                        std::max(1, kQAThumbnailSide * shown.height() / std::max(1, shown.width())))
                : QSize(std::max(1, kQAThumbnailSide * shown.width() / std::max(1, shown.height())),
                        kQAThumbnailSide);
        PixImage thumbnail = PixImage::fromQImage(PageViewRender::reduced(shown.image(), size, true));
        thumbnail.setResolution(72, 72);
        picThumb[s]->setImage(std::move(thumbnail));
        m_thumbShapes[s] = QSize(shown.width(), shown.height());
    } else {
        picThumb[s]->clear();
        m_thumbShapes[s] = QSize();
    }
    m_thumbPages[s] = 0; // a page of the scan, not yet of the working document
    lblPageNum[s]->setText(QString::number(n));
    lblPageNum[s]->show();
    picThumbBorder[s]->show();
    picThumb[s]->show();
    fraCoverup->hide();
    ResizeThumbnailControls();

    if (settings.DuplexFlipRearPage) state.DuplexFlipState = !state.DuplexFlipState;
    QCoreApplication::processEvents();
}
