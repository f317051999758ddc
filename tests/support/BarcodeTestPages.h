#pragma once
// Barcode pages for the tests: codes written by zxing-cpp's writer and patch codes drawn bar
// by bar, placed on an upright page and turned by quarter turns and skew as a scanner gives
// them, with specks and blur for scanner noise; written as 1-bit G4 or grey pages.

#include "platform/barcode/BarcodeTypes.h"
#include "platform/imaging/PixImage.h"

#include <ZXing/BarcodeFormat.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>

#include <string>
#include <vector>

inline constexpr double kBarcodePageDpi = 200;

// One code drawn upright: black modules `module` pixels wide; a linear code's bars are
// `barHeight` pixels long.
QImage barcodeSymbol(ZXing::BarcodeFormat format, const std::string& text, int module, int barHeight = 120);

// A patch code drawn upright, read from the top: four horizontal bars, wide 0.20 in and
// narrow 0.08 in, narrow spaces, 2.5 in long. wide: the pattern top to bottom ("0101" = T).
QImage barcodePatch(const char* wide, double dpi = kBarcodePageDpi);

struct BarcodePlaced
{
    QImage symbol;
    QPoint at; // top-left on the upright page
};

// An upright page with the symbols, then turned counter-clockwise by quarter turns plus
// skew degrees (the way a sheet fed sideways or crooked comes out of a scanner).
struct BarcodeSheet
{
    QImage image;     // RGB
    QTransform place; // upright page -> turned page
};
BarcodeSheet barcodeSheet(QSize size, const std::vector<BarcodePlaced>& symbols, int quarterTurns = 0,
                          double skew = 0);

// Specks of 1 to 3 pixels over the page, the same every time.
void barcodeSpecks(QImage& image, int count);
// A light 3 x 3 blur, as an 8-bit grey image.
QImage barcodeBlur(const QImage& rgb);

// The page as a scanner gives it: 1 bit through a G4 TIFF file (page.tif in folder) read back.
PixImage barcodeScannedPage(const QImage& image, const QString& folder);
// The page as 8-bit grey.
PixImage barcodeGreyPage(const QImage& image);

// Where a symbol placed upright ends up on the turned page.
QRect barcodeWhere(const BarcodeSheet& sheet, const BarcodePlaced& s);

// The results one per line, for failure messages.
std::string barcodeDescribe(const Barcode::Results& results);
const Barcode::Result* barcodeFind(const Barcode::Results& results, const QString& text);

// Adds the pages to a TIFF file (created when missing): 1-bit pages as G4, grey as LZW.
// False (with a test failure) when a page could not be written.
bool barcodeAppendPages(const QString& path, const std::vector<PixImage>& pages);
