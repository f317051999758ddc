// libFuzzer target for the barcode generator with the texts a record number or an operator
// may give it: any text in any symbology either gives an image within the size limit or is
// refused with a reason; zxing-cpp's writers never abort the program.
// Input: first byte chooses the symbology, second the bar width; the rest is the text (UTF-8).
// Without the text under the bars, so no fonts are loaded.

#include "platform/barcode/BarcodeWriter.h"

#include <QGuiApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096) return 0;
    constexpr int kFormats = int(Barcode::WriteFormat::Aztec) + 1;
    Barcode::WriteOptions options;
    options.format = Barcode::WriteFormat(data[0] % kFormats);
    options.barWidth = 1 + data[1] % 8;
    options.barHeight = 40;
    options.fontSize = 0; // the bars only: Qt's font caches live as long as the process
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    QString error;
    const QImage image = Barcode::writeBarcode(text, options, &error);
    if (image.isNull() == error.isEmpty()) __builtin_trap(); // a refusal always says why
    // Never larger than the largest image (and a line of text under it).
    if (!image.isNull() &&
        (image.width() > Barcode::kMaxWriteSide || image.height() > Barcode::kMaxWriteSide + 100))
        __builtin_trap();
    return 0;
}
