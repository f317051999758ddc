#pragma once
// The three readers behind the barcode control, each over a grey area of a page: zxing-cpp
// (every symbology it knows), zbar (the linear ones, second reader) and our own patch code
// reader. Positions come back in page pixels. zxing-cpp may abort or hang on some pages:
// pages from outside are read through the helper process (BarcodeJob), never here directly.

#include "platform/barcode/BarcodeTypes.h"

#include <QStringList>

class PixImage;

namespace Barcode {
// Reader names, in the order a page is read.
inline const QString kPatchReader = QStringLiteral("patch");
inline const QString kZxingReader = QStringLiteral("zxing");
inline const QString kZbarReader = QStringLiteral("zbar");

// The readers a mask needs, in reading order.
QStringList readersFor(int32_t mask);

Results readWithZxing(const GreyImage& image, int32_t mask);
Results readWithZbar(const GreyImage& image, int32_t mask);
// Patch codes 1, 2, 3, 4, 6 and T at 0, 90, 180 and 270 degrees (text "PATCH 1" ..
// "PATCH T"). A patch code reads away from the page edge it lies at (the standard sheet's
// leading edge), which gives its orientation and tells patch 1 from patch 6, 3 from T.
Results readPatchCodes(const GreyImage& image);
// Runs one of the readers by name (empty for an unknown name).
Results readWith(const QString& reader, const GreyImage& image, int32_t mask);

// The area of the page as grey pixels (1 bit: black 0, white 255; colour: luminance), with
// its place on the page and the page's resolution in dots per inch.
GreyImage greyArea(const PixImage& page, const QRect& area);

// Adds the second reader's results that the first did not find: a result over the place
// of one of the first's with the same type or text is the same barcode (two barcodes of
// the same text elsewhere on the page are two).
Results mergeResults(const Results& first, const Results& second);
// Orders results top to bottom, then left to right.
void sortResults(Results* results);
} // namespace Barcode
