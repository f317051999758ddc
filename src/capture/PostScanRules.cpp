/*
 * Works out how a freshly scanned page is compressed, tagged, appended and displayed, and words
 * the questions and messages around it. Most functions are plain calculations on their arguments;
 * SetIntakeCompression, EstimateMissingResolution, StampScannedPage and AppendScannedPage apply
 * their outcome to the image control, the job or the page file. StoreModeOf supplies the mode on
 * which the compression choice depends.
 */
#include "capture/PostScanRules.h"

#include "capture/CleanUp_Code.h"
#include "capture/Image_Code_SystemTiff.h"
#include "capture/Image_Code_TiffPages.h"
#include "capture/PDF_Code_Resolution.h"
#include "capture/ScanImport_Code_Configure.h"
#include "capture/ScanImport_Code_Negotiate.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"
#include "settings/JobSettings_Class.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace PostScanRules {

// The match is exact and case-sensitive, so any other text, the empty one included, means Append.
StoreMode StoreModeOf(const QString& actionName)
{
    if (actionName == QStringLiteral("INSERT")) return StoreMode::Insert;
    if (actionName == QStringLiteral("REPLACE")) return StoreMode::Replace;
    return StoreMode::Append;
}

std::optional<IntakeCompression> TwainIntakeCompression(bool useTwainSettings, bool scanInColour,
                                                        int bitsPerPixel, StoreMode mode, bool lossless)
{
    // Eight bits per pixel is enough even when the scan is not in colour. The empty result makes
    // SetIntakeCompression fall back to the job's compression rule.
    if (!useTwainSettings || !(scanInColour || bitsPerPixel == 8)) return std::nullopt;
    IntakeCompression c;
    c.save8Bit = bitsPerPixel == 8;
    // Lossless compression counts only when appending: Append with lossless gives 4, while Insert
    // with lossless gives 6, as does Append without it.
    c.code = (mode != StoreMode::Append || !lossless) ? 6 : 4;
    return c;
}

void SetIntakeCompression(ImageControl& control, JobSettings_Class& job, StoreMode mode, bool scanInColour)
{
    // The bit depth is read from the control, so the delivered page must already be in it.
    const auto twain = TwainIntakeCompression(job.UseTwainSettings(), scanInColour, control.bitsPerPixel(),
                                              mode, job.UseLosslessCompression());
    if (twain) {
        control.setSave8Bit(twain->save8Bit);
        control.setTiffCompression(twain->code);
    } else {
        Image_Code::SetTiffSaveCompression(control, job.UseUncompressedColourTIFS(),
                                           job.UseLosslessCompression());
    }
}

void EstimateMissingResolution(const ImageControl& control, JobSettings_Class& job)
{
    // All three conditions must hold before the job is touched: the model rule applies, the job
    // does not use UseTwainSettings, and the page reports a horizontal resolution of 0.
    const QString scanner = ScanImport_Code::GetCurrentScannerName();
    if (!ScanImport_Code::ModelRuleApplies(ScanImport_Code::ScannerModelRule::RestartAfterEachBatch, scanner,
                                           ScanImport_Code::SourceText()) ||
        job.UseTwainSettings() || control.xResolution() != 0)
        return;
    int32_t estimate = PDF_Code::EstimateImageResolution(control.height(), control.width());
    // The second estimator runs only when the first finds nothing.
    if (estimate == 0) estimate = PDF_Code::EstimateImageResolution1(control.height(), control.width());
    Debug_Code::LogMessage(QStringLiteral("Estimated Scanned Resolution Setting = ") +
                               QString::number(estimate) + QStringLiteral(" dpi."),
                           Debug_Code::Info);
    // An estimate of 0 leaves LastDensity as it was, so a failed guess cannot replace a usable
    // value.
    if (estimate != 0) {
        job.setLastDensity(estimate);
    } else {
        Debug_Code::LogMessage(
            QStringLiteral(
                "Unable to determine the resolution of the scanned image! Please setup the Velmora "
                "Scanner Resolution setting to match that of the scanner creating the images)"),
            Debug_Code::Error);
    }
}

void StampScannedPage(ImageControl& control)
{
    // Each logs its own failure; a page without the tags is taken for a foreign file later,
    // and the conversion it then goes through gives it them.
    DropResult(Image_Code::AddCustomTIFF_Tag(control, false, Image_Code::kDateTimeTag, ImageControl::kTagTypeAscii,
                                             Image_Code::DateTagText(QDateTime::currentDateTime())),
               "logged by AddCustomTIFF_Tag; the conversion gives a page without it its tags");
    DropResult(Image_Code::AddSoftwareTiffTag(control, false),
               "logged by AddSoftwareTiffTag; the conversion gives a page without it its tags");
}

bool HoldsNoPageYet(const QString& file)
{
    const QFileInfo info(file);
    return !info.exists() || info.size() == 0;
}

bool AppendScannedPage(const QString& onePage, const QString& file, QString* error)
{
    // An empty leftover is deleted first, so appendPage starts from a path without a file. A file
    // with content goes to appendPageInPlace instead, which adds to the existing pages.
    if (HoldsNoPageYet(file)) {
        Common_Functions::DeleteFileIfExists(file);
        return TiffFile::appendPage(onePage, file, error);
    }
    return TiffFile::appendPageInPlace(onePage, file, error);
}

ThumbnailSlot HighSpeedQASlot(int32_t pageNumber, bool duplex)
{
    const int32_t boxes = duplex ? 4 : 5;
    // Pages count from 1 and boxes from 0. With duplex, pages 1, 2 and 3 give boxes 0, 1 and 2;
    // page 4 gives 4 % 4 - 1 = -1, which wraps to box 3; page 5 is back at box 0 and clears the
    // display.
    int32_t box = pageNumber % boxes - 1;
    if (box == -1) box = boxes - 1;
    return {int(box), box == 0};
}

DisplayTurns HighSpeedQATurns(const CleanUp_Code::CleanUpSettings& s, int32_t pageNumber,
                              bool duplexFlipState)
{
    DisplayTurns turns;
    const bool selected =
        CleanUp_Code::FixedRotationApplies(s.IERotatePagesAdvanced, s.IERotateFirstPageCount, pageNumber);
    if (selected && s.IERotateLeft90) turns.degrees << 90;
    if (selected && s.IERotateRight90) turns.degrees << -90;
    if (selected && s.IERotate180) turns.degrees << 180;
    // The rear-page flip does not depend on the page selection above. It is appended last, so
    // together with a fixed turn of 180 the list holds two half turns.
    if (s.DuplexFlipRearPage && !duplexFlipState) turns.degrees << 180;
    turns.negate = s.IENegate;
    return turns;
}

QString RemainingPagesQuestion(int32_t numPages, int32_t imageCount)
{
    // Expects fewer scanned pages than selected ones: 5 selected and 3 scanned asks about 2
    // "pages?", 5 and 4 about 1 "page?".
    const int32_t rest = numPages - imageCount;
    return QString::number(numPages) + QStringLiteral(" pages were selected to be replaced however only ") +
           QString::number(imageCount) +
           QStringLiteral(" pages were scanned.  Would you like to remove the remaining ") +
           QString::number(rest) + (rest == 1 ? QStringLiteral(" page?") : QStringLiteral(" pages?"));
}

BookScanWait BookScanningWait(int32_t scanDelaySeconds)
{
    // A negative delay returns the default record, whose restart is false. A delay of 3 gives 3
    // pauses of 1000 ms, and 0 gives a single pause of 200 ms.
    if (scanDelaySeconds < 0) return {};
    if (scanDelaySeconds == 0) return {true, 1, 200};
    return {true, scanDelaySeconds, 1000};
}

int32_t ReloadStartPage(const QString& actionName, int32_t start)
{
    // The start page is ignored only for an empty action name; otherwise it is used, raised to 1
    // when it is 0 or negative.
    if (actionName.isEmpty()) return 1;
    return std::max(start, 1);
}

QString PagesNotStoredMessage(int32_t notStored, const QString& sessionFile)
{
    const bool one = notStored == 1;
    return QString::number(notStored) +
           (one ? QStringLiteral(" scanned page could not be stored in the document.  It remains")
                : QStringLiteral(" scanned pages could not be stored in the document.  They remain")) +
           QStringLiteral(" in the scan file ") + sessionFile +
           QStringLiteral(" and can be added from there; the log has the reason.");
}

} // namespace PostScanRules
