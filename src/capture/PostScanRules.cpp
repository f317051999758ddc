#include "capture/PostScanRules.h"

#include "capture/CleanUp_Code.h"

#include <algorithm>

namespace PostScanRules {

StoreMode StoreModeOf(const QString& actionName)
{
    if (actionName == QStringLiteral("INSERT")) return StoreMode::Insert;
    if (actionName == QStringLiteral("REPLACE")) return StoreMode::Replace;
    return StoreMode::Append;
}

std::optional<IntakeCompression> TwainIntakeCompression(bool useTwainSettings, bool scanInColour,
                                                        int bitsPerPixel, StoreMode mode, bool lossless)
{
    if (!useTwainSettings || !(scanInColour || bitsPerPixel == 8)) return std::nullopt;
    IntakeCompression c;
    c.save8Bit = bitsPerPixel == 8;
    c.code = (mode != StoreMode::Append || !lossless) ? 6 : 4;
    return c;
}

ThumbnailSlot HighSpeedQASlot(int32_t pageNumber, bool duplex)
{
    const int32_t boxes = duplex ? 4 : 5;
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
    if (s.DuplexFlipRearPage && !duplexFlipState) turns.degrees << 180;
    turns.negate = s.IENegate;
    return turns;
}

QString RemainingPagesQuestion(int32_t numPages, int32_t imageCount)
{
    const int32_t rest = numPages - imageCount;
    return QString::number(numPages) + QStringLiteral(" pages were selected to be replaced however only ") +
           QString::number(imageCount) +
           QStringLiteral(" pages were scanned.  Would you like to remove the remaining ") +
           QString::number(rest) + (rest == 1 ? QStringLiteral(" page?") : QStringLiteral(" pages?"));
}

BookScanWait BookScanningWait(int32_t scanDelaySeconds)
{
    if (scanDelaySeconds < 0) return {};
    if (scanDelaySeconds == 0) return {true, 1, 200};
    return {true, scanDelaySeconds, 1000};
}

int32_t ReloadStartPage(const QString& actionName, int32_t start)
{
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
