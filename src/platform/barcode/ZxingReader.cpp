// The first reader, over zxing-cpp. Compiled with ZX_USE_UTF8 (texts as UTF-8).

#include "platform/barcode/BarcodeEngines.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/Result.h>

#include <algorithm>
#include <cmath>

namespace Barcode {
namespace {
ZXing::BarcodeFormats formatsFor(int32_t mask)
{
    using F = ZXing::BarcodeFormat;
    if (mask == AllSymbologies) return F::Any;
    ZXing::BarcodeFormats f;
    if (mask & Interleaved2of5) f |= F::ITF;
    if (mask & Code39) f |= F::Code39;
    if (mask & Codabar) f |= F::Codabar;
    if (mask & Code93) f |= F::Code93;
    if (mask & (Code128 | Ucc128)) f |= F::Code128;
    if (mask & Ean13) f |= F::EAN13;
    if (mask & Ean8) f |= F::EAN8;
    if (mask & UpcA) f |= F::UPCA;
    if (mask & UpcE) f |= F::UPCE;
    return f;
}

// The mask bit and type name of a zxing result.
std::pair<int32_t, QString> kindOf(const ZXing::Result& r)
{
    using F = ZXing::BarcodeFormat;
    switch (r.format()) {
    case F::ITF:
        return {Interleaved2of5, typeName(Interleaved2of5)};
    case F::Code39:
        return {Code39, typeName(Code39)};
    case F::Codabar:
        return {Codabar, typeName(Codabar)};
    case F::Code93:
        return {Code93, typeName(Code93)};
    case F::Code128:
        // "]C1": Code 128 with FNC1 in first place, the GS1 form.
        if (r.symbologyIdentifier() == "]C1") return {Ucc128, typeName(Ucc128)};
        return {Code128, typeName(Code128)};
    case F::EAN13:
        return {Ean13, typeName(Ean13)};
    case F::EAN8:
        return {Ean8, typeName(Ean8)};
    case F::UPCA:
        return {UpcA, typeName(UpcA)};
    case F::UPCE:
        return {UpcE, typeName(UpcE)};
    case F::QRCode:
        return {0, QStringLiteral("QR CODE")};
    case F::MicroQRCode:
        return {0, QStringLiteral("MICRO QR CODE")};
    case F::DataMatrix:
        return {0, QStringLiteral("DATAMATRIX")};
    case F::PDF417:
        return {0, QStringLiteral("PDF417")};
    case F::Aztec:
        return {0, QStringLiteral("AZTEC")};
    case F::MaxiCode:
        return {0, QStringLiteral("MAXICODE")};
    case F::DataBar:
        return {0, QStringLiteral("DATABAR")};
    case F::DataBarExpanded:
        return {0, QStringLiteral("DATABAR EXPANDED")};
    default:
        return {0, QString::fromLatin1(ZXing::ToString(r.format())).toUpper()};
    }
}
} // namespace

Results readWithZxing(const GreyImage& image, int32_t mask)
{
    Results out;
    const ZXing::BarcodeFormats formats = formatsFor(mask);
    // An empty set would mean every format to zxing.
    if (formats.empty() || image.width <= 0 || image.height <= 0) return out;
    ZXing::DecodeHints hints;
    // A full page with downscaling on trips an assertion in zxing-cpp 1.4.
    hints.setFormats(formats)
        .setTryHarder(true)
        .setTryDownscale(false)
        .setTryRotate(true)
        .setTryCode39ExtendedMode(false)
        .setReturnCodabarStartEnd(false)
        .setEanAddOnSymbol(ZXing::EanAddOnSymbol::Ignore);
    const ZXing::ImageView view(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum);
    for (const ZXing::Result& r : ZXing::ReadBarcodes(view, hints)) {
        if (!r.isValid()) continue;
        const auto [bit, name] = kindOf(r);
        if (!maskAccepts(mask, bit)) continue;
        Result res;
        res.text = QString::fromStdString(r.text());
        res.typeName = name;
        res.symbology = bit;
        res.reader = kZxingReader;
        const auto& p = r.position();
        // The reading direction runs from the top-left corner to the top-right one; the
        // page's y axis points down, the angle counts counter-clockwise.
        const double dx = p.topRight().x - p.topLeft().x, dy = p.topRight().y - p.topLeft().y;
        double a = (dx == 0 && dy == 0) ? 0.0 : std::atan2(-dy, dx) * 180.0 / M_PI;
        // Hundredths of a degree, as the helper passes them on.
        a = std::round(a * 100) / 100;
        if (a < 0) a += 360.0;
        if (a >= 360.0) a = 0;
        res.angle = a;
        int x0 = image.width, y0 = image.height, x1 = 0, y1 = 0;
        for (const auto& pt : {p.topLeft(), p.topRight(), p.bottomRight(), p.bottomLeft()}) {
            x0 = std::min(x0, pt.x);
            y0 = std::min(y0, pt.y);
            x1 = std::max(x1, pt.x);
            y1 = std::max(y1, pt.y);
        }
        x0 = std::clamp(x0, 0, image.width - 1);
        x1 = std::clamp(x1, x0, image.width - 1);
        y0 = std::clamp(y0, 0, image.height - 1);
        y1 = std::clamp(y1, y0, image.height - 1);
        res.box = QRect(image.left + x0, image.top + y0, x1 - x0 + 1, y1 - y0 + 1);
        out.push_back(res);
    }
    return out;
}
} // namespace Barcode
