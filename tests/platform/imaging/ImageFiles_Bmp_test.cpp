// BMP files of the kinds that image libraries carry in their test sets, written byte by
// byte here: OS/2 headers (3-byte palette entries, short colour tables, the short 2.x
// header) and bit-field pixels (masks after a 40-byte header or inside version 2 to 5
// headers, 5-6-5, 4-4-4-4 with alpha, 10-bit fields, alpha masks that are all zero). Each
// page must come out with the colours the file stands for, as the common readers give them.

#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"
#include "support/BmpTestFiles.h"
#include "support/TempFolder.h"

#include <QColor>
#include <QImage>
#include <QList>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {
using BmpTestFiles::BmpFile;
using BmpTestFiles::pack;
using BmpTestFiles::putLe;
// The picture every case stores: 5 x 3 pixels (rows need padding at every depth).
constexpr int kWidth = 5;
// No case sets a picture size, so these two must match what BmpFile writes; the test checks the
// decoded size against them.
constexpr int kHeight = 3;

// The colours of the picture, by pixel; pure and mid values of each channel.
const QList<QRgb> kColours = {qRgb(255, 255, 255), qRgb(0, 0, 0),     qRgb(255, 0, 0),   qRgb(0, 255, 0),
                              qRgb(0, 0, 255),     qRgb(255, 255, 0), qRgb(128, 64, 192)};
// Each row starts two colours further on: row 0 with white, row 1 with red, row 2 with blue. Rows
// upside down or shifted therefore show, and the 15 pixels use all seven colours.
QRgb colourAt(int x, int y)
{
    return kColours[(x + 2 * y) % kColours.size()];
}

// What a pixel of colour c with alpha a looks like on white paper.
QRgb onWhite(QRgb c, int a)
{
    // Weighted mean of the channel and white; adding 127 rounds to the nearest value. With v = 64
    // and a = 128 it is (8192 + 32385 + 127) / 255 = 159. At a = 255 the channel comes back
    // unchanged.
    const auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)));
}

// A file to write and the picture it must decode to. The expected colour is a function of the
// pixel, separate from the stored value, so that a case can say how alpha or an unused byte is to
// be treated.
struct Case
{
    const char* name;
    BmpFile file;
    std::function<QRgb(int x, int y)> expected;
    int tolerance = 0; // per channel: fields of few bits cannot hold every value
    // Depth of the decoded page, not of the file: palettes and 16-bit fields come out at 24 bits,
    // and just the black and white case stays at 1.
    int bitsPerPixel = 24;
};

// Each block changes what sets its case apart and leaves the other BmpFile fields at their
// defaults; blocks that set no header size use the 40-byte header.
QList<Case> bmpCases()
{
    QList<Case> cases;
    // The same index as in colourAt(), so with kColours as the palette the stored value picks the
    // expected colour.
    const auto indexOf = [](int x, int y) { return uint32_t((x + 2 * y) % kColours.size()); };
    {
        Case c{"OS/2 1.x header, 8 bits, 3-byte palette entries", {}, colourAt};
        c.file.headerSize = 12;
        c.file.bits = 8;
        c.file.palette = kColours;
        // Entries after the 12-byte header are blue, green and red without a fourth byte. Read
        // four bytes at a time, the colours would go wrong from the second entry on.
        c.file.threeBytePalette = true;
        c.file.value = indexOf;
        cases << c;
    }
    {
        Case c{"OS/2 1.x header, 1 bit black and white", {}, {}, 0, 1};
        c.file.headerSize = 12;
        c.file.bits = 1;
        c.file.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        c.file.threeBytePalette = true;
        // A chequerboard: index 1 is white, matching the expected colours set below.
        c.file.value = [](int x, int y) { return uint32_t((x + y) % 2); };
        c.expected = [](int x, int y) { return (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); };
        cases << c;
    }
    {
        Case c{"OS/2 1.x header, 4 bits, a table shorter than the depth allows", {}, colourAt};
        c.file.headerSize = 12;
        c.file.bits = 4;
        // Seven entries where 4 bits allow sixteen. The 12-byte header has no field for the count,
        // so a reader that assumes sixteen would run into the pixel data.
        c.file.palette = kColours;
        c.file.threeBytePalette = true;
        c.file.value = indexOf;
        cases << c;
    }
    {
        Case c{"OS/2 2.x 64-byte header, 4 bits", {}, colourAt};
        c.file.headerSize = 64;
        c.file.bits = 4;
        c.file.palette = kColours;
        c.file.value = indexOf;
        cases << c;
    }
    {
        Case c{"OS/2 2.x 16-byte header, 8 bits", {}, colourAt};
        // This header ends after the bits per pixel, so compression and colour count are absent
        // and must not be read from the bytes that follow, which are already the palette.
        c.file.headerSize = 16;
        c.file.bits = 8;
        c.file.palette = kColours;
        c.file.value = indexOf;
        cases << c;
    }
    {
        Case c{"2 bits a pixel", {}, [](int x, int y) { return kColours[(x + y) % 4]; }};
        c.file.bits = 2;
        // Four entries, as many as 2 bits can address: white, black, red and green.
        c.file.palette = kColours.mid(0, 4);
        c.file.value = [](int x, int y) { return uint32_t((x + y) % 4); };
        cases << c;
    }
    const auto packed = [](const QList<uint32_t>& masks, bool alpha = false) {
        // The masks and the flag are captured by copy because the returned function runs long
        // after this call, when the file's bytes are made.
        return [masks, alpha](int x, int y) {
            const QRgb c = colourAt(x, y);
            return pack(alpha ? qRgba(qRed(c), qGreen(c), qBlue(c), 128) : c, masks);
        };
    };
    {
        // Five bits step by about 8.2, so a value can be up to about 4 off: 64 is stored as 8 of
        // 31 and comes back as 66.
        Case c{"16-bit 5-6-5, masks after a 40-byte header", {}, colourAt, 4};
        c.file.bits = 16;
        c.file.compression = 3;
        c.file.masks = {0xF800, 0x07E0, 0x001F};
        c.file.masksAfterHeader = true;
        // Has to come after the masks are set, since packed() takes its copy now.
        c.file.value = packed(c.file.masks);
        cases << c;
    }
    {
        Case c{"16-bit 5-5-5 bit fields, top-down", {}, colourAt, 4};
        c.file.bits = 16;
        c.file.compression = 3;
        c.file.masks = {0x7C00, 0x03E0, 0x001F};
        c.file.masksAfterHeader = true;
        // Changes the order of the rows in the file, not the picture: the expected colours are the
        // same as for a file stored bottom-up.
        c.file.topDown = true;
        c.file.value = packed(c.file.masks);
        cases << c;
    }
    {
        // Ten bits are finer than the eight of the result, so the tolerance covers no more than
        // rounding.
        Case c{"32-bit 10-10-10 fields, masks after a 40-byte header", {}, colourAt, 1};
        c.file.bits = 32;
        c.file.compression = 3;
        c.file.masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
        c.file.masksAfterHeader = true;
        c.file.value = packed(c.file.masks);
        cases << c;
    }
    {
        Case c{"32-bit fields in the other order (R low, B high), version 2 header", {}, colourAt};
        c.file.headerSize = 52;
        c.file.bits = 32;
        c.file.compression = 3;
        // The masks are part of the 52-byte header, hence no masksAfterHeader. Red and blue trade
        // places against the usual layout, so a reader that ignores the masks would swap them.
        c.file.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
        c.file.value = packed(c.file.masks);
        cases << c;
    }
    {
        Case c{"32-bit alpha bit fields (compression 6) after a 40-byte header",
               {},
               [](int x, int y) { return onWhite(colourAt(x, y), 128); },
               2};
        c.file.bits = 32;
        // Compression 6 puts four masks after the header instead of three. A reader expecting
        // three would take the alpha mask for the first pixel.
        c.file.compression = 6;
        c.file.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        c.file.masksAfterHeader = true;
        c.file.value = packed(c.file.masks, true);
        cases << c;
    }
    {
        // Alpha 128 becomes 8 of 15 in four bits, which reads back as 8 * 17 = 136. The colours
        // step by 17 too, so 128 also comes back as 136; hence the wide tolerance.
        Case c{"16-bit 4-4-4-4 with alpha, version 4 header",
               {},
               [](int x, int y) { return onWhite(colourAt(x, y), 136); }, // 8 of 15
               10};
        c.file.headerSize = 108;
        c.file.bits = 16;
        c.file.compression = 3;
        c.file.masks = {0x0F00, 0x00F0, 0x000F, 0xF000};
        c.file.value = packed(c.file.masks, true);
        cases << c;
    }
    {
        Case c{"16-bit 5-6-5, version 5 header", {}, colourAt, 4};
        c.file.headerSize = 124;
        c.file.bits = 16;
        c.file.compression = 3;
        // An alpha mask of 0 means that there is no alpha field, and the picture must come out
        // opaque.
        c.file.masks = {0xF800, 0x07E0, 0x001F, 0};
        c.file.value = packed(c.file.masks);
        cases << c;
    }
    {
        Case c{"32-bit with an alpha mask whose values are all zero, version 5 header", {}, colourAt};
        c.file.headerSize = 124;
        c.file.bits = 32;
        c.file.compression = 3;
        c.file.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        // Packed with three masks, so the byte that the fourth mask points to stays zero. Taken at
        // its word, the picture would be fully transparent and come out as blank white paper; the
        // colours are expected instead.
        c.file.value = [](int x, int y) {
            return pack(colourAt(x, y), {0x00FF0000, 0x0000FF00, 0x000000FF});
        };
        cases << c;
    }
    {
        Case c{"32-bit with an alpha mask, version 3 header",
               {},
               [](int x, int y) { return onWhite(colourAt(x, y), 128); },
               2};
        // Four bytes more than the version 2 header, which is the room for the alpha mask.
        c.file.headerSize = 56;
        c.file.bits = 32;
        c.file.compression = 3;
        c.file.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        c.file.value = packed(c.file.masks, true);
        cases << c;
    }
    {
        Case c{"32-bit without compression: the fourth byte is not alpha", {}, colourAt};
        c.file.headerSize = 124;
        c.file.bits = 32;
        c.file.value = [](int x, int y) {
            // The top byte runs from 0 to 200 across a row. If it were used as alpha, the left
            // column would turn white and the others pale.
            return pack(colourAt(x, y), {0x00FF0000, 0x0000FF00, 0x000000FF}) | uint32_t((x * 50) << 24);
        };
        cases << c;
    }
    return cases;
}
} // namespace

TEST(ImageFilesBmp, EveryHeaderAndBitFieldKindGivesTheColoursTheFileStandsFor)
{
    TempFolder tmp;
    int n = 0;
    for (const Case& c : bmpCases()) {
        SCOPED_TRACE(c.name);
        const QString path = tmp.write(QStringLiteral("case%1.bmp").arg(++n), c.file.bytes());
        PixImage page;
        QString error;
        // Must stop the test on failure, as the checks below need a decoded page.
        ASSERT_TRUE(ImageFiles::readPage(path, 1, &page, nullptr, &error)) << error.toStdString();
        EXPECT_EQ(page.bitsPerPixel(), c.bitsPerPixel);
        // Brings 1-bit and 24-bit pages to one format, so that the pixels can be compared in the
        // same way.
        const QImage image = page.toQImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const QRgb got = image.pixel(x, y), want = c.expected(x, y);
                const bool near = std::abs(qRed(got) - qRed(want)) <= c.tolerance &&
                                  std::abs(qGreen(got) - qGreen(want)) <= c.tolerance &&
                                  std::abs(qBlue(got) - qBlue(want)) <= c.tolerance;
                EXPECT_TRUE(near) << "pixel " << x << "," << y << ": got " << QColor(got).name().toStdString()
                                  << ", want " << QColor(want).name().toStdString();
            }
        // The 12-byte and 16-byte headers have no resolution fields. In the others it is stored in
        // pixels per metre, where 96 dpi is about 3779.5, so int() drops the fraction that
        // rounding leaves.
        if (c.file.headerSize >= 40) {
            EXPECT_EQ(int(page.xResolution()), 96);
        }
    }
}

TEST(ImageFilesBmp, FilesThatCannotBeReadAreRefusedWithTheReason)
{
    TempFolder tmp;
    // A plain 24-bit file that the bad ones are made from: two as changed copies of the
    // description, two as changed copies of its bytes.
    BmpFile good;
    good.bits = 24;
    good.value = [](int x, int y) { return pack(colourAt(x, y), {0x00FF0000, 0x0000FF00, 0x000000FF}); };
    const QByteArray bytes = good.bytes();
    BmpFile huffman = good; // OS/2 2.x compression 3 is Huffman coding, not bit fields
    huffman.headerSize = 64;
    huffman.bits = 1;
    huffman.compression = 3;
    huffman.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    // The pixel data does not matter: the refusal has to come from the header, before anything is
    // decoded.
    huffman.value = [](int, int) { return 0u; };
    BmpFile fields24 = good;
    fields24.compression = 3;
    // Sensible masks, so that the depth of 24 bits is the one thing left to object to.
    fields24.masks = {0xFF0000, 0xFF00, 0xFF};
    fields24.masksAfterHeader = true;
    // The reason is the part of the message that must name the actual fault, so a file refused on
    // other grounds does not pass.
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"cut", bytes.left(bytes.size() - 10), "cut off"},
        {"huffman", huffman.bytes(), "OS/2 compression"},
        {"fields24", fields24.bytes(), "bit fields at 24 bits"},
        {"header",
         [&] {
             QByteArray b = bytes;
             // Byte 14 is where the info header begins, right after the 14-byte file header, and
             // its first four bytes give its own size. No BMP header is 7 bytes long.
             putLe(b, 14, 7, 4);
             return b;
         }(),
         "header size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = tmp.write(QStringLiteral("%1.bmp").arg(QLatin1String(c.name)), c.bytes);
        PixImage page;
        QString error;
        EXPECT_FALSE(ImageFiles::readPage(path, 1, &page, nullptr, &error));
        // The message has to begin with the path, so that a user with many files can tell which
        // one is meant, and to give the reason after it.
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot decode ") + path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}
