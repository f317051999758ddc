#pragma once
// The barcode generator: draws a barcode of a text as a grey image, with the text under the
// bars. Linear and matrix symbologies are drawn from zxing-cpp's writers; Industrial 2 of 5
// and patch codes, which no library here writes, from our own encoders.
//
// Sizes are in the image's pixels: bar height, the narrowest bar's width, the gap between
// the bars and the text, and the text's font size (points, drawn at kTextDpi, so a font
// size of 72 is 96 pixels high). The image is meant to be printed at kNaturalDpi.

#include <QImage>
#include <QString>

#include <vector>

namespace Barcode {
enum class WriteFormat {
    Code39,         // digits, A-Z, space and - + . $ / %
    Code39Extended, // ASCII 0-127
    Industrial2of5,
    Interleaved2of5, // an odd count of digits gets a leading 0
    Codabar,
    Code128,
    Ean128, // Code 128 with FNC1 first (GS1-128)
    UpcA,
    UpcE, // 6 digits (number system 0), 7 or 8, or a UPC-A number of 10 to 12 digits
    Ean8,
    Ean13,
    Code93,
    Code93Extended,
    PatchCode, // "1" .. "6": patch 1, 2, 3, 4, 6 and T
    QrCode,
    DataMatrix,
    Pdf417,
    Aztec,
};

// The resolution a generated image is printed at in its natural size.
inline constexpr int kNaturalDpi = 200;
// The resolution the text's font size is drawn at.
inline constexpr int kTextDpi = 96;
// Largest image side the generator makes (pixels).
inline constexpr int kMaxWriteSide = 16000;

struct WriteOptions
{
    WriteFormat format = WriteFormat::Code39;
    int barHeight = 200; // ignored by the matrix symbologies, which are square
    int barWidth = 5;    // narrowest bar, or a matrix module
    int valueGap = 3;
    int fontSize = 36; // 0 or less: no text under the bars
};

// True for the symbologies drawn as a matrix (QR, Data Matrix, PDF417, Aztec).
[[nodiscard]] bool isMatrixFormat(WriteFormat format);

// The barcode of the text; a null image and the reason in *error when the text cannot be
// encoded in that symbology or the sizes are out of range.
QImage writeBarcode(const QString& text, const WriteOptions& options, QString* error);

// The bars and spaces of a patch code ("1".."6"), in units of the narrow bar: 1 narrow,
// 2.5 wide, from the first bar to the last, bars at even places. Empty for any other text.
std::vector<double> patchCodePattern(const QString& value);
// The bars and spaces of Industrial 2 of 5 in narrow units (wide = 3), start and stop
// included, bars at even places; empty when the text is not all digits.
std::vector<int> industrial2of5Pattern(const QString& digits);
} // namespace Barcode
