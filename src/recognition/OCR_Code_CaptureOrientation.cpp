/*
 * Scores a page by writing it to a temporary TIFF, reading that with the internal engine and
 * turning the counters the read leaves in the shared recognition state into a percentage.
 */
#include "recognition/OCR_Code_CaptureOrientation.h"

#include "capture/CleanUp_Code.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "platform/imaging/ImageFiles.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_Page.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

namespace OCR_Code {

namespace {
// Lies above 100 percent, so an unread page cannot be mistaken for one whose characters were all
// rejected.
constexpr double kNothingRead = 101;
const QString kOCRCodeCaptureOrientationModule = QStringLiteral("OCR_Code");
} // namespace

double CaptureRejectShare(const PixImage& page)
{
    const QString file = RequireUserSettings().TempFilePath(5);
    Common_Functions::DeleteFileIfExists(file);
    ImageFiles::SaveOptions options;
    options.compression = ImageFiles::TiffCompression::G4;
    QString error;
    if (!ImageFiles::writePage(file, page, {}, options, &error)) {
        Debug_Code::LogError(kOCRCodeCaptureOrientationModule, QStringLiteral("CaptureRejectShare"), error);
        return kNothingRead;
    }
    OCR_RotatedPage(file, 0);
    Common_Functions::DeleteFileIfExists(file);
    const RecognitionGlobals& g = Recognition();
    // Also keeps the division below from a zero divisor. With 40 characters and 5 rejects the
    // share is 12.5.
    if (g.OCRCharCount <= 0) return kNothingRead;
    return double(g.OCRRejectCount) / double(g.OCRCharCount) * 100.0;
}

void InstallCaptureOrientation()
{
    CleanUp_Code::SetRejectShareReader(&CaptureRejectShare);
}

} // namespace OCR_Code
