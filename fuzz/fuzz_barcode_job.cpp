// libFuzzer target for what the barcode job of the decode helper reads from outside: the
// page file it is handed (header and pixels, refused unless they hold together), the
// patch code reader over those pixels, and the result lines the parent reads back.
// Input: a page file; the same bytes also serve as a small raw grey page (first byte: its
// width) for the patch code reader, and as result lines.

#include "platform/barcode/BarcodeEngines.h"
#include "platform/barcode/BarcodeTypes.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    Barcode::GreyImage page;
    QString error;
    if (Barcode::decodeGreyImage(input, &page, &error) && page.pixels.size() <= 1000000)
        (void)Barcode::readPatchCodes(page);

    if (size >= 2) {
        Barcode::GreyImage raw;
        raw.width = 1 + data[0] % 128;
        raw.height = int((size - 1) / size_t(raw.width));
        raw.dpi = data[1] % 2 ? 0 : 50;
        raw.pageWidth = raw.width;
        raw.pageHeight = raw.height;
        raw.pixels.assign(data + 1, data + 1 + size_t(raw.width) * size_t(raw.height));
        if (raw.height > 0) (void)Barcode::readPatchCodes(raw);
    }

    for (const QByteArray& line : input.split('\n')) {
        Barcode::Result r;
        if (Barcode::parseResultLine(QString::fromUtf8(line), &r)) {
            // What parses must write back the same way.
            Barcode::Result again;
            if (!Barcode::parseResultLine(Barcode::formatResultLine(r), &again) || again.text != r.text ||
                again.box != r.box)
                __builtin_trap();
        }
    }
    return 0;
}
