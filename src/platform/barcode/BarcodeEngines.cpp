/*
 * Chooses the readers a symbology mask calls for, cuts a page area down to plain 8-bit grey, runs
 * one reader by name and combines the result lists. A caller takes the names from readersFor,
 * passes the image from greyArea to readWith for each, and folds the lists together with
 * mergeResults. Sorting comes last, because merging appends and so breaks the order down the page.
 */
#include "platform/barcode/BarcodeEngines.h"

#include "platform/imaging/PixImage.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>

namespace Barcode {
namespace {
// zxing-cpp knows every symbology of the table that zbar knows.
constexpr int32_t kFirstReaderSymbologies = kSecondReaderSymbologies;

[[nodiscard]] bool samePlace(const QRect& a, const QRect& b)
{
    // zxing gives a linear code's place as little more than a line: grow both by a quarter
    // of their larger side before comparing.
    const auto grown = [](const QRect& r) {
        // A box of 200 x 1 grows by 200 / 4 = 50 on each side; one of 20 x 1 would get only 5, so
        // the minimum of 8 applies.
        const int m = std::max(8, std::max(r.width(), r.height()) / 4);
        return r.adjusted(-m, -m, m, m);
    };
    return grown(a).intersects(grown(b));
}
} // namespace

QStringList readersFor(int32_t mask)
{
    QStringList readers;
    if (maskAccepts(mask, PatchCode)) readers << kPatchReader;
    // A mask of 0 stands for all symbologies and shares no bit with any set, so it needs its own
    // test.
    if (mask == AllSymbologies || (mask & kFirstReaderSymbologies)) readers << kZxingReader;
    if (mask == AllSymbologies || (mask & kSecondReaderSymbologies)) readers << kZbarReader;
    return readers;
}

Results readWith(const QString& reader, const GreyImage& image, int32_t mask)
{
    // The patch reader takes no mask, so the mask is applied before it is called.
    if (reader == kPatchReader) return maskAccepts(mask, PatchCode) ? readPatchCodes(image) : Results();
    if (reader == kZxingReader) return readWithZxing(image, mask);
    if (reader == kZbarReader) return readWithZbar(image, mask);
    return Results();
}

// Empty pixels mean that nothing could be cut out. The page size and resolution are filled in
// before that is known, so callers must test the pixels.
GreyImage greyArea(const PixImage& page, const QRect& area)
{
    GreyImage g;
    if (page.isNull()) return g;
    const QRect r = area.intersected(QRect(0, 0, page.width(), page.height()));
    g.pageWidth = page.width();
    g.pageHeight = page.height();
    double dpi = page.xResolution();
    // Dots per centimetre become dots per inch: 118.11 x 2.54 is 300. The clamp keeps the value
    // within what decodeGreyImage accepts, up to 10000.
    if (page.resolutionUnit() == 3) dpi *= 2.54;
    g.dpi = page.resolutionUnit() == 1 ? 0 : int(std::lround(std::clamp(dpi, 0.0, 10000.0)));
    if (r.isEmpty()) return g;
    PixImage::quietLeptonica();
    BOX* box = boxCreate(r.x(), r.y(), r.width(), r.height());
    PIX* clip = pixClipRectangle(page.get(), box, nullptr);
    boxDestroy(&box);
    PIX* grey = clip ? pixConvertTo8(clip, 0) : nullptr;
    pixDestroy(&clip);
    if (!grey) return g;
    g.width = pixGetWidth(grey);
    g.height = pixGetHeight(grey);
    g.left = r.x();
    g.top = r.y();
    g.pixels.resize(size_t(g.width) * size_t(g.height));
    // Leptonica pads each row to whole 32-bit words, while the result is packed: a row 10 pixels
    // wide takes 12 bytes here and 10 there. GET_DATA_BYTE also takes care of the byte order
    // within a word.
    const l_uint32* data = pixGetData(grey);
    const int wpl = pixGetWpl(grey);
    for (int y = 0; y < g.height; ++y) {
        const l_uint32* line = data + size_t(y) * size_t(wpl);
        uint8_t* row = g.pixels.data() + size_t(y) * size_t(g.width);
        for (int x = 0; x < g.width; ++x)
            row[x] = uint8_t(GET_DATA_BYTE(line, x));
    }
    pixDestroy(&grey);
    return g;
}

Results mergeResults(const Results& first, const Results& second)
{
    Results out = first;
    for (const Result& r : second) {
        // Compares with the first list only, so two results of the second list at one place are
        // both kept.
        const bool known = std::any_of(first.begin(), first.end(), [&](const Result& f) {
            return samePlace(f.box, r.box) && (f.symbology == r.symbology || f.text == r.text);
        });
        if (!known) out.push_back(r);
    }
    return out;
}

void sortResults(Results* results)
{
    // Tops are compared exactly: a code at top 100, left 900 comes before one at top 101, left 10.
    // Equal positions keep the order in which they were merged.
    std::stable_sort(results->begin(), results->end(), [](const Result& a, const Result& b) {
        if (a.box.top() != b.box.top()) return a.box.top() < b.box.top();
        return a.box.left() < b.box.left();
    });
}
} // namespace Barcode
