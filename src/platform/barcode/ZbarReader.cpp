// The second reader, over zbar: the linear symbologies only.

#include "platform/barcode/BarcodeEngines.h"

#include <zbar.h>

#include <algorithm>
#include <memory>

namespace Barcode {
using namespace zbar; // zbar.h puts its C interface into namespace zbar under C++
namespace {
struct Enabled
{
    zbar_symbol_type_t type;
    int32_t bits;
};
const Enabled kEnabled[] = {
    {ZBAR_I25, Interleaved2of5},
    {ZBAR_CODE39, Code39},
    {ZBAR_CODABAR, Codabar},
    {ZBAR_CODE93, Code93},
    {ZBAR_CODE128, Code128 | Ucc128},
    {ZBAR_EAN13, Ean13},
    {ZBAR_EAN8, Ean8},
    {ZBAR_UPCA, UpcA},
    {ZBAR_UPCE, UpcE},
};

// Bounding boxes of the groups of points along the axis across the bars (y for a code read
// sideways-upright, x for one read top to bottom or bottom to top), split where
// neighbouring points lie more than join pixels apart. zbar's points of one barcode lie
// at both ends of each line it read the code on.
std::vector<QRect> clusters(std::vector<QPoint> points, bool acrossIsY, int join)
{
    const auto across = [acrossIsY](const QPoint& p) { return acrossIsY ? p.y() : p.x(); };
    std::sort(points.begin(), points.end(),
              [&](const QPoint& a, const QPoint& b) { return across(a) < across(b); });
    std::vector<QRect> boxes;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0 || across(points[i]) - across(points[i - 1]) > join)
            boxes.emplace_back(points[i], QSize(1, 1));
        else
            boxes.back() |= QRect(points[i], QSize(1, 1));
    }
    return boxes;
}

[[nodiscard]] bool isCodabarEnd(QChar c)
{
    const QChar u = c.toUpper();
    return u == QLatin1Char('A') || u == QLatin1Char('B') || u == QLatin1Char('C') || u == QLatin1Char('D');
}
} // namespace

Results readWithZbar(const GreyImage& image, int32_t mask)
{
    Results out;
    if (image.width <= 0 || image.height <= 0) return out;
    const int32_t wanted =
        (mask == AllSymbologies ? kSecondReaderSymbologies : mask) & kSecondReaderSymbologies;
    if (wanted == 0) return out;

    std::unique_ptr<zbar_image_scanner_t, void (*)(zbar_image_scanner_t*)> scanner(
        zbar_image_scanner_create(), zbar_image_scanner_destroy);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    for (const Enabled& e : kEnabled)
        if (wanted & e.bits) zbar_image_scanner_set_config(scanner.get(), e.type, ZBAR_CFG_ENABLE, 1);
    // Every line in both directions: pages are read at any quarter turn.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_X_DENSITY, 1);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_Y_DENSITY, 1);

    std::unique_ptr<zbar_image_t, void (*)(zbar_image_t*)> zimage(zbar_image_create(), zbar_image_destroy);
    zbar_image_set_format(zimage.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(zimage.get(), unsigned(image.width), unsigned(image.height));
    zbar_image_set_data(zimage.get(), image.pixels.data(), image.pixels.size(), nullptr);
    if (zbar_scan_image(scanner.get(), zimage.get()) <= 0) return out;

    for (const zbar_symbol_t* s = zbar_image_first_symbol(zimage.get()); s; s = zbar_symbol_next(s)) {
        Result r;
        r.reader = kZbarReader;
        switch (zbar_symbol_get_type(s)) {
        case ZBAR_I25:
            r.symbology = Interleaved2of5;
            break;
        case ZBAR_CODE39:
            r.symbology = Code39;
            break;
        case ZBAR_CODABAR:
            r.symbology = Codabar;
            break;
        case ZBAR_CODE93:
            r.symbology = Code93;
            break;
        case ZBAR_CODE128:
            r.symbology = (zbar_symbol_get_modifiers(s) & (1 << ZBAR_MOD_GS1)) ? Ucc128 : Code128;
            break;
        case ZBAR_EAN13:
            r.symbology = Ean13;
            break;
        case ZBAR_EAN8:
            r.symbology = Ean8;
            break;
        case ZBAR_UPCA:
            r.symbology = UpcA;
            break;
        case ZBAR_UPCE:
            r.symbology = UpcE;
            break;
        default:
            continue;
        }
        if (!maskAccepts(mask, r.symbology)) continue;
        r.typeName = typeName(Symbology(r.symbology));
        r.text = QString::fromUtf8(zbar_symbol_get_data(s), int(zbar_symbol_get_data_length(s)));
        // zbar keeps Codabar's start and stop characters; zxing drops them.
        if (r.symbology == Codabar && r.text.size() >= 2 && isCodabarEnd(r.text.front()) &&
            isCodabarEnd(r.text.back()))
            r.text = r.text.mid(1, r.text.size() - 2);
        switch (zbar_symbol_get_orientation(s)) {
        case ZBAR_ORIENT_RIGHT: // top to bottom
            r.angle = 270;
            break;
        case ZBAR_ORIENT_DOWN:
            r.angle = 180;
            break;
        case ZBAR_ORIENT_LEFT: // bottom to top
            r.angle = 90;
            break;
        default:
            r.angle = 0;
        }
        // zbar reports one symbol for every text it reads: two barcodes of the same text on
        // a page come as one symbol with the points of both. Points further apart than
        // half an inch across the bars belong to different barcodes.
        std::vector<QPoint> points;
        const unsigned n = std::min(zbar_symbol_get_loc_size(s), 4000u);
        for (unsigned i = 0; i < n; ++i)
            points.emplace_back(std::clamp(zbar_symbol_get_loc_x(s, i), 0, image.width - 1),
                                std::clamp(zbar_symbol_get_loc_y(s, i), 0, image.height - 1));
        if (points.empty()) points.emplace_back(0, 0);
        const bool upright = r.angle == 0 || r.angle == 180;
        for (const QRect& box : clusters(points, upright, image.dpi > 0 ? image.dpi / 2 : 100)) {
            r.box = box.translated(image.left, image.top);
            out.push_back(r);
        }
    }
    return out;
}
} // namespace Barcode
