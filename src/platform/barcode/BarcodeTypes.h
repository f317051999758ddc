#pragma once
// What the barcode readers share: the symbology mask bits (the values the job, routing and
// field settings store for each barcode type name), the type names a result reports, the
// result record, and the grey page the readers work on.

#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace Barcode {
// Symbology mask bits. A mask of 0 reads every symbology the readers know.
enum Symbology : int32_t {
    AllSymbologies = 0,
    Industry2of5 = 1,
    Interleaved2of5 = 2,
    Iata2of5 = 4,
    Datalogic2of5 = 8,
    Invert2of5 = 16,
    BcdMatrix = 32,
    Matrix2of5 = 64,
    Code32 = 128,
    Code39 = 256,
    Codabar = 512,
    Code93 = 1024,
    Code128 = 2048,
    Ean13 = 4096,
    Ean8 = 8192,
    UpcA = 16384,
    UpcE = 32768,
    Add5 = 65536,
    Add2 = 131072,
    Ucc128 = 262144,
    PatchCode = 524288,
    Postnet = 1048576,
};

// The linear symbologies the second reader (zbar) knows.
inline constexpr int32_t kSecondReaderSymbologies =
    Interleaved2of5 | Code39 | Codabar | Code93 | Code128 | Ean13 | Ean8 | UpcA | UpcE | Ucc128;

// Type names a result reports (upper case, as the settings store them; a GS1 Code 128 is
// "EAN 128"). Symbologies outside the mask table (QR CODE and the other matrix codes) report
// a name of their own and have no mask bit: only a mask of 0 returns them.
QString typeName(Symbology symbology);

// True when a result of that symbology bit (0 for one outside the table) passes the mask.
[[nodiscard]] inline bool maskAccepts(int32_t mask, int32_t symbology)
{
    return mask == AllSymbologies || (symbology != 0 && (mask & symbology) != 0);
}

struct Result
{
    QString text;          // the text as read (Code 39 in its plain form: "+C" stays "+C")
    QString typeName;      // "CODE 39", "EAN 13", "PATCH CODE", "QR CODE", ...
    int32_t symbology = 0; // its mask bit, 0 for symbologies outside the table
    // Direction the symbol reads in, in degrees counter-clockwise from left-to-right on the
    // page: 0 upright, 90 reading bottom to top, 180 upside down, 270 reading top to bottom.
    double angle = 0;
    QRect box;      // bounding rectangle in pixels of the page
    QString reader; // "zxing", "zbar" or "patch"

    // The angle to the nearest quarter turn: 0, 90, 180 or 270.
    int orientation() const;
    // The control's position: the left and top of the bounding rectangle.
    int x() const { return box.left(); }
    int y() const { return box.top(); }
};
using Results = std::vector<Result>;

// A page (or the area of it to read) as 8-bit grey, 0 = black, rows without padding.
struct GreyImage
{
    int width = 0;
    int height = 0;
    int dpi = 0; // 0 when unknown
    // Where this area lies on the page, and the page's size: positions are reported in
    // page pixels, and a patch code is read from the page edge it lies at.
    int left = 0;
    int top = 0;
    int pageWidth = 0;
    int pageHeight = 0;
    std::vector<uint8_t> pixels;

    uint8_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Largest area handed to the readers: an A3 page at 600 dpi is 70 million pixels.
inline constexpr int kMaxSide = 20000;
inline constexpr int64_t kMaxPixels = int64_t(120) * 1000 * 1000;

// The exchange file of the helper process: a short header and the pixels.
QByteArray encodeGreyImage(const GreyImage& image);
// Refuses (false, reason in *error) a damaged header, sizes past the limits, an area
// outside its page or a size that does not match the pixels.
[[nodiscard]] bool decodeGreyImage(const QByteArray& bytes, GreyImage* image, QString* error);

// One result as a line of the helper's output, and back. parseResultLine refuses
// (false) any line that is not a well-formed result.
QString formatResultLine(const Result& result);
[[nodiscard]] bool parseResultLine(const QString& line, Result* result);
} // namespace Barcode
