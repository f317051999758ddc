#pragma once
// The reading test of the clean-up chain's automatic orientation: how well a captured
// page reads with the internal engine, as the share of rejected characters.

#include "platform/imaging/PixImage.h"

namespace OCR_Code {

// Writes the page to cache file 5 and reads it upright (OCR_RotatedPage), leaving the
// counters OCRCharCount and OCRRejectCount set. The share of rejected characters in
// percent; 101 when no character was recognised or the page could not be written.
double CaptureRejectShare(const PixImage& page);

// Makes CaptureRejectShare the clean-up chain's orientation reader.
void InstallCaptureOrientation();

} // namespace OCR_Code
