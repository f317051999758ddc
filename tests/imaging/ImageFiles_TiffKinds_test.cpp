// TIFF pages of every kind other programs write, read through ImageFiles::readPage and
// compared with ImageMagick's decode of the same file (turned upright, transparency on
// white, 8 bits per sample).

#include "platform/imaging/ImageFiles.h"

#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QPainter>
#include <QProcess>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <vector>

namespace {

const QString kTiffKindsConvert = QStringLiteral("/usr/bin/convert");

bool tiffKindsRun(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return false;
    }
    if (out) *out = p.readAllStandardOutput();
    return true;
}

// A picture with colour, greys, a sharp asymmetric mark (so a wrong turn or flip shows)
// and, for the kinds with transparency, a see-through band and a half-transparent block.
QString tiffKindsSource(const TempFolder& dir)
{
    QImage image(61, 40, QImage::Format_ARGB32);
    image.fill(QColor(250, 250, 245));
    QPainter p(&image);
    QLinearGradient ramp(0, 0, 61, 0);
    ramp.setColorAt(0, QColor(10, 40, 200));
    ramp.setColorAt(1, QColor(240, 180, 20));
    p.fillRect(0, 0, 61, 12, ramp);
    p.fillRect(4, 14, 20, 10, QColor(30, 30, 30));
    p.fillRect(30, 14, 8, 20, QColor(200, 20, 60));
    p.fillRect(0, 36, 61, 4, QColor(128, 128, 128));
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(44, 14, 14, 8, QColor(0, 0, 0, 0));
    p.fillRect(44, 24, 14, 8, QColor(20, 120, 20, 128));
    p.end();
    const QString path = dir.file(QStringLiteral("source.png"));
    image.save(path);
    return path;
}

// ImageMagick's view of the file, as RGB.
QImage tiffKindsReference(const QString& file)
{
    QByteArray ppm;
    if (!tiffKindsRun(kTiffKindsConvert,
                      {file, QStringLiteral("-auto-orient"), QStringLiteral("-background"),
                       QStringLiteral("white"), QStringLiteral("-alpha"), QStringLiteral("remove"),
                       QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("ppm:-")},
                      &ppm))
        return {};
    return QImage::fromData(ppm, "PPM").convertToFormat(QImage::Format_RGB888);
}

// The largest difference of one sample between the two pictures (-1: sizes differ).
int tiffKindsMaxDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size()) return -1;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* pa = a.constScanLine(y);
        const uchar* pb = b.constScanLine(y);
        for (int i = 0; i < a.width() * 3; ++i)
            worst = std::max(worst, std::abs(int(pa[i]) - int(pb[i])));
    }
    return worst;
}

QImage tiffKindsRead(const QString& file, int* bits, QString* error)
{
    PixImage page;
    if (!ImageFiles::readPage(file, 1, &page, nullptr, error)) return {};
    *bits = page.bitsPerPixel();
    return page.toQImage().convertToFormat(QImage::Format_RGB888);
}

// A page written with libtiff directly: one sample per pixel of the given format, depth
// and photometric interpretation, the same row repeated.
bool tiffKindsWriteSamples(const QString& path, uint16_t format, uint16_t bps,
                           const std::vector<uint8_t>& row, int width, int height, double low = 0,
                           double high = 0, uint16_t photometric = PHOTOMETRIC_MINISBLACK)
{
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bps);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, format);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    std::vector<uint16_t> red, green, blue;
    if (photometric == PHOTOMETRIC_PALETTE) {
        // A colour for each index: red rising with the high byte, blue with the low one.
        for (uint32_t i = 0; i < (1u << bps); ++i) {
            red.push_back(uint16_t((i >> (bps - 8)) * 257));
            green.push_back(uint16_t(0x8000));
            blue.push_back(uint16_t((i & 0xff) * 257));
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    if (high > low) {
        TIFFSetField(tif, TIFFTAG_SMINSAMPLEVALUE, low);
        TIFFSetField(tif, TIFFTAG_SMAXSAMPLEVALUE, high);
    }
    std::vector<uint8_t> all;
    for (int y = 0; y < height; ++y)
        all.insert(all.end(), row.begin(), row.end());
    const bool ok = TIFFWriteEncodedStrip(tif, 0, all.data(), tmsize_t(all.size())) >= 0;
    TIFFClose(tif);
    return ok;
}

// What a kind is compared with: ImageMagick's decode of the file itself, of an
// uncompressed copy made by tiffcp (ImageMagick turns JPEG-compressed pages of orientation
// 5 to 8 wrongly), or of the source picture on white (ImageMagick's CMYK with alpha
// loses the black ink).
enum class TiffKindsReference { File, Uncompressed, Source };

struct TiffKindsCase
{
    const char* name;
    QStringList options; // ImageMagick's options that make this kind from the source picture
    int tolerance;
    int bits; // bits per pixel of the page read
    TiffKindsReference reference = TiffKindsReference::File;
    QStringList tiffcp = {}; // options of a further copy by tiffcp, if any
};

TEST(TiffKinds, EveryKindReadsAsImageMagickShowsIt)
{
    TempFolder dir;
    const QString source = tiffKindsSource(dir);
    const QStringList opaque = {QStringLiteral("-background"), QStringLiteral("white"),
                                QStringLiteral("-alpha"),      QStringLiteral("remove"),
                                QStringLiteral("-alpha"),      QStringLiteral("off")};
    const auto o = [&opaque](QStringList more) { return opaque + more; };
    const QStringList grey = {QStringLiteral("-colorspace"), QStringLiteral("gray")};
    const TiffKindsCase cases[] = {
        {"rgb8", o({"-depth", "8"}), 0, 24},
        {"rgb16", o({"-depth", "16"}), 1, 24},
        {"rgb32", o({"-depth", "32"}), 1, 24},
        {"rgbFloat32", o({"-define", "quantum:format=floating-point", "-depth", "32"}), 1, 24},
        {"rgbFloat16", o({"-define", "quantum:format=floating-point", "-depth", "16"}), 1, 24},
        {"rgbFloat64", o({"-define", "quantum:format=floating-point", "-depth", "64"}), 1, 24},
        {"grey16", o(grey + QStringList{"-depth", "16"}), 1, 8},
        {"grey12", o(grey + QStringList{"-depth", "12"}), 1, 8},
        {"grey4", o(grey + QStringList{"-depth", "4"}), 1, 8},
        {"grey2", o(grey + QStringList{"-depth", "2"}), 1, 8},
        {"greyMinIsWhite", o(grey + QStringList{"-depth", "8", "-define", "tiff:photometric=min-is-white"}),
         0, 8},
        {"greyFloat32", o(grey + QStringList{"-define", "quantum:format=floating-point", "-depth", "32"}), 1,
         8},
        {"cmyk8", o({"-colorspace", "CMYK", "-depth", "8"}), 2, 24},
        {"cmyk16", o({"-colorspace", "CMYK", "-depth", "16"}), 2, 24},
        {"rgbPlanes", o({"-depth", "8", "-interlace", "plane"}), 0, 24},
        {"rgb16Planes", o({"-depth", "16", "-interlace", "plane"}), 1, 24},
        {"rgbTiles", o({"-depth", "8", "-define", "tiff:tile-geometry=16x16"}), 0, 24},
        {"rgb16TilesPlanes",
         o({"-depth", "16", "-interlace", "plane", "-define", "tiff:tile-geometry=16x16"}), 1, 24},
        {"palette8", o({"-type", "Palette", "-depth", "8"}), 0, 24},
        {"rgba", {"-alpha", "on", "-depth", "8"}, 1, 24},
        {"rgbaAssociated", {"-alpha", "on", "-depth", "8", "-define", "tiff:alpha=associated"}, 2, 24},
        {"rgba16", {"-alpha", "on", "-depth", "16"}, 1, 24},
        {"rgbaPlanes", {"-alpha", "on", "-depth", "8", "-interlace", "plane"}, 1, 24},
        {"greyAlphaPlanes",
         {"-colorspace", "gray", "-alpha", "on", "-depth", "8", "-interlace", "plane"},
         1,
         8},
        {"greyAlpha16", {"-colorspace", "gray", "-alpha", "on", "-depth", "16"}, 1, 8},
        {"cmykAlpha",
         {"-alpha", "on", "-colorspace", "CMYK", "-depth", "8"},
         2,
         24,
         TiffKindsReference::Source},
        {"jpegRgb", o({"-depth", "8", "-compress", "jpeg"}), 3, 24},
        {"orientTopRight", o({"-depth", "8", "-orient", "TopRight"}), 0, 24},
        {"orientBottomRight", o({"-depth", "8", "-orient", "BottomRight"}), 0, 24},
        {"orientBottomLeft", o({"-depth", "8", "-orient", "BottomLeft"}), 0, 24},
        {"orientLeftTop", o({"-depth", "8", "-orient", "LeftTop"}), 0, 24},
        {"orientRightTop", o({"-depth", "8", "-orient", "RightTop"}), 0, 24},
        {"orientRightBottom", o({"-depth", "8", "-orient", "RightBottom"}), 0, 24},
        {"orientLeftBottom", o({"-depth", "8", "-orient", "LeftBottom"}), 0, 24},
        {"orientGreyRightTop", o(grey + QStringList{"-depth", "8", "-orient", "RightTop"}), 0, 8},
        {"orientBilevelLeftBottom",
         o({"-threshold", "50%", "-type", "bilevel", "-compress", "group4", "-orient", "LeftBottom"}), 0, 1},
        {"orientJpegLeftTop", o({"-depth", "8", "-compress", "jpeg", "-orient", "LeftTop"}), 0, 24,
         TiffKindsReference::Uncompressed},
        // YCbCr JPEG (made by tiffcp) goes through the library's RGBA reader.
        {"yCbCrJpeg", o({"-depth", "8"}), 0, 24, TiffKindsReference::Uncompressed, {"-c", "jpeg"}},
        {"yCbCrJpegRightTop",
         o({"-depth", "8", "-orient", "RightTop"}),
         0,
         24,
         TiffKindsReference::Uncompressed,
         {"-c", "jpeg"}},
        {"yCbCrJpegLeftBottom",
         o({"-depth", "8", "-orient", "LeftBottom"}),
         0,
         24,
         TiffKindsReference::Uncompressed,
         {"-c", "jpeg"}},
        {"rgba16Tiles", {"-alpha", "on", "-depth", "16", "-define", "tiff:tile-geometry=32x16"}, 1, 24},
        {"palette4", o({"-colors", "12", "-type", "Palette", "-depth", "4"}), 0, 24},
        {"greyPalette", o(grey + QStringList{"-type", "Palette", "-depth", "8"}), 0, 8},
    };
    for (const TiffKindsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.file(QStringLiteral("TiffKinds_%1.tif").arg(QLatin1String(c.name)));
        const QString made = c.tiffcp.isEmpty() ? file : file + QStringLiteral(".im.tif");
        ASSERT_TRUE(tiffKindsRun(kTiffKindsConvert, QStringList{source} + c.options + QStringList{made}));
        if (!c.tiffcp.isEmpty()) {
            ASSERT_TRUE(tiffKindsRun(QStringLiteral("/usr/bin/tiffcp"), c.tiffcp + QStringList{made, file}));
        }
        QString shown = file;
        if (c.reference == TiffKindsReference::Source) {
            shown = source;
        } else if (c.reference == TiffKindsReference::Uncompressed) {
            shown = dir.file(QStringLiteral("plain_%1.tif").arg(QLatin1String(c.name)));
            ASSERT_TRUE(tiffKindsRun(QStringLiteral("/usr/bin/tiffcp"), {"-c", "none", file, shown}));
        }
        const QImage expected = tiffKindsReference(shown);
        ASSERT_FALSE(expected.isNull());
        int bits = 0;
        QString error;
        const QImage got = tiffKindsRead(file, &bits, &error);
        if (got.isNull()) {
            ADD_FAILURE() << error.toStdString();
            continue;
        }
        EXPECT_EQ(bits, c.bits);
        const int difference = tiffKindsMaxDifference(got, expected);
        EXPECT_GE(difference, 0) << "read " << got.width() << "x" << got.height() << ", expected "
                                 << expected.width() << "x" << expected.height();
        EXPECT_LE(difference, c.tolerance);
    }
}

TEST(TiffKinds, SamplesWrittenByLibtiffScaleLikeImageMagick)
{
    TempFolder dir;
    const int w = 8;
    // Signed 16-bit samples from the most negative to the most positive value.
    std::vector<uint8_t> signed16;
    for (int16_t v : {-32768, -20000, -1, 0, 1, 12000, 30000, 32767}) {
        uint8_t b[2];
        std::memcpy(b, &v, 2);
        signed16.insert(signed16.end(), b, b + 2);
    }
    // Floats outside 0..1 are clamped; with SMin/SMaxSampleValue they span that range.
    std::vector<uint8_t> floats;
    for (float v : {-0.5f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 3.0f}) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        floats.insert(floats.end(), b, b + 4);
    }
    // 16-bit palette indices spread over the map.
    std::vector<uint8_t> indices;
    for (uint16_t v : {0, 255, 256, 4660, 32768, 43981, 65280, 65535}) {
        uint8_t b[2];
        std::memcpy(b, &v, 2);
        indices.insert(indices.end(), b, b + 2);
    }
    const uint16_t grey = PHOTOMETRIC_MINISBLACK;
    const struct
    {
        const char* name;
        uint16_t format, bps;
        const std::vector<uint8_t>* row;
        double low, high;
        std::vector<int> shown; // empty: as ImageMagick shows it
        uint16_t photometric;
        int bits;
    } cases[] = {
        {"signed16", SAMPLEFORMAT_INT, 16, &signed16, 0, 0, {}, grey, 8},
        {"float", SAMPLEFORMAT_IEEEFP, 32, &floats, 0, 0, {}, grey, 8},
        // ImageMagick ignores the range tags and clamps to 0..1, which shows data meant
        // for another range as all white; the range the file gives is used instead.
        {"floatRange",
         SAMPLEFORMAT_IEEEFP,
         32,
         &floats,
         -0.5,
         3.0,
         {0, 36, 55, 73, 91, 109, 146, 255},
         grey,
         8},
        {"palette16", SAMPLEFORMAT_UINT, 16, &indices, 0, 0, {}, uint16_t(PHOTOMETRIC_PALETTE), 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.file(QStringLiteral("TiffKinds_%1.tif").arg(QLatin1String(c.name)));
        ASSERT_TRUE(tiffKindsWriteSamples(file, c.format, c.bps, *c.row, w, 3, c.low, c.high, c.photometric));
        QImage expected = tiffKindsReference(file);
        for (int x = 0; x < int(c.shown.size()); ++x)
            for (int y = 0; y < expected.height(); ++y)
                expected.setPixelColor(x, y,
                                       QColor(c.shown[size_t(x)], c.shown[size_t(x)], c.shown[size_t(x)]));
        int bits = 0;
        QString error;
        const QImage got = tiffKindsRead(file, &bits, &error);
        ASSERT_FALSE(got.isNull()) << error.toStdString();
        EXPECT_EQ(bits, c.bits);
        EXPECT_LE(tiffKindsMaxDifference(got, expected), 1);
    }
}

// Signed samples (SampleFormat 2) run from the most negative value, black, to the most
// positive, white: a dark area stored as negative numbers is read dark, at 8 and 16 bits,
// MinIsBlack and MinIsWhite, in one strip and in tiles.
TEST(TiffKinds, SignedSamplesAreReadAsSigned)
{
    TempFolder dir;
    const std::vector<int> values = {-32768, -20000, -256, -1, 0, 255, 12000, 32767}; // 16-bit scale
    const struct
    {
        const char* name;
        uint16_t bps, photometric;
        bool tiled;
    } cases[] = {
        {"signed8", 8, PHOTOMETRIC_MINISBLACK, false},
        {"signed16", 16, PHOTOMETRIC_MINISBLACK, false},
        {"signed8MinIsWhite", 8, PHOTOMETRIC_MINISWHITE, false},
        {"signed16Tiled", 16, PHOTOMETRIC_MINISBLACK, true},
    };
    const int width = 16, height = 16;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.file(QStringLiteral("%1.tif").arg(QLatin1String(c.name)));
        // Each value fills two columns; what it should look like in 0..255.
        std::vector<uint8_t> row;
        std::vector<int> shown;
        for (int v : values) {
            const int sample = c.bps == 8 ? v / 256 : v;
            const int offset = c.bps == 8 ? sample + 128 : sample + 32768;
            const int top = c.bps == 8 ? 255 : 65535;
            int grey = (offset * 255 + top / 2) / top;
            if (c.photometric == PHOTOMETRIC_MINISWHITE) grey = 255 - grey;
            for (int k = 0; k < 2; ++k) {
                shown.push_back(grey);
                if (c.bps == 8) {
                    row.push_back(uint8_t(int8_t(sample)));
                } else {
                    const int16_t s16 = int16_t(sample);
                    uint8_t b[2];
                    std::memcpy(b, &s16, 2);
                    row.insert(row.end(), b, b + 2);
                }
            }
        }
        TIFF* tif = TIFFOpen(file.toLocal8Bit().constData(), "w");
        ASSERT_TRUE(tif);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, c.bps);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, uint16_t(SAMPLEFORMAT_INT));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, c.photometric);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        std::vector<uint8_t> all;
        for (int y = 0; y < height; ++y)
            all.insert(all.end(), row.begin(), row.end());
        if (c.tiled) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(16));
            TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(16));
            ASSERT_GE(TIFFWriteEncodedTile(tif, 0, all.data(), tmsize_t(all.size())), 0);
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
            ASSERT_GE(TIFFWriteEncodedStrip(tif, 0, all.data(), tmsize_t(all.size())), 0);
        }
        TIFFClose(tif);

        int bits = 0;
        QString error;
        const QImage got = tiffKindsRead(file, &bits, &error);
        ASSERT_FALSE(got.isNull()) << error.toStdString();
        EXPECT_EQ(bits, 8);
        for (int x = 0; x < width; ++x)
            EXPECT_NEAR(qGray(got.pixel(x, height / 2)), shown[size_t(x)], 1) << "column " << x;
    }
}

TEST(TiffKinds, WarningsAreLoggedDamageIsRefused)
{
    TempFolder dir;
    const QString source = tiffKindsSource(dir);
    const QString good = dir.file(QStringLiteral("TiffKinds_good.tif"));
    ASSERT_TRUE(
        tiffKindsRun(kTiffKindsConvert, {source, "-alpha", "off", "-depth", "8", "-density", "200", "-define",
                                         "tiff:endian=lsb", "-define", "tiff:rows-per-strip=40", good}));
    const QByteArray bytes = TempFolder::read(good);
    const qsizetype xres = TiffTestFiles::firstEntry(bytes, TIFFTAG_XRESOLUTION);
    ASSERT_GT(xres, 0);

    // A resolution whose value lies past the end of the file: libtiff drops the tag with
    // a warning and the pixels are all there.
    QByteArray lostResolution = bytes;
    const uint32_t past = uint32_t(bytes.size()) + 4096;
    std::memcpy(lostResolution.data() + xres + 8, &past, 4);
    // A resolution of the wrong type draws a warning too.
    QByteArray wrongType = bytes;
    const uint16_t ascii = 2;
    std::memcpy(wrongType.data() + xres + 2, &ascii, 2);
    for (const auto& [name, content] :
         {std::pair{"lostResolution", lostResolution}, {"wrongType", wrongType}}) {
        SCOPED_TRACE(name);
        const QString file = dir.write(QStringLiteral("TiffKinds_%1.tif").arg(QLatin1String(name)), content);
        PixImage page;
        QString error;
        ASSERT_TRUE(ImageFiles::readPage(file, 1, &page, nullptr, &error)) << error.toStdString();
        EXPECT_EQ(page.width(), 61);
        EXPECT_EQ(page.height(), 40);
        EXPECT_TRUE(ImageFiles::lastReadWarnings().contains(QLatin1String("XResolution")))
            << ImageFiles::lastReadWarnings().toStdString();
    }

    // Truly damaged files are refused with the library's reason.
    // The one strip's data said to start near the end of the file: a short read.
    QByteArray stripPastEnd = bytes;
    const qsizetype offsets = TiffTestFiles::firstEntry(bytes, TIFFTAG_STRIPOFFSETS);
    ASSERT_GT(offsets, 0);
    const uint32_t nearEnd = uint32_t(bytes.size()) - 100;
    std::memcpy(stripPastEnd.data() + offsets + 8, &nearEnd, 4);
    // ... and a compressed strip beyond the end of the file, where not one byte can be
    // read (a read of nothing once made libtiff clear its strip buffer from one byte
    // before it; the sanitizer build catches that).
    const QString goodLzw = dir.file(QStringLiteral("TiffKinds_goodLzw.tif"));
    ASSERT_TRUE(tiffKindsRun(kTiffKindsConvert, {good, "-compress", "LZW", goodLzw}));
    QByteArray stripBeyondEnd = TempFolder::read(goodLzw);
    const qsizetype lzwOffsets = TiffTestFiles::firstEntry(stripBeyondEnd, TIFFTAG_STRIPOFFSETS);
    ASSERT_GT(lzwOffsets, 0);
    const uint32_t beyondEnd = uint32_t(stripBeyondEnd.size()) + 4096;
    std::memcpy(stripBeyondEnd.data() + lzwOffsets + 8, &beyondEnd, 4);
    // A page that says it is 16384 x 16384 in one strip: refused before its strip buffer
    // (768 MiB) is allocated.
    QByteArray oversized = bytes;
    for (uint16_t tag : {TIFFTAG_IMAGEWIDTH, TIFFTAG_IMAGELENGTH, TIFFTAG_ROWSPERSTRIP}) {
        const qsizetype at = TiffTestFiles::firstEntry(bytes, tag);
        ASSERT_GT(at, 0);
        const uint32_t side = 16384;
        std::memcpy(oversized.data() + at + 8, &side, 4);
    }
    QByteArray garbage = bytes.left(8);
    for (int i = 0; i < 600; ++i)
        garbage.append(char((i * 73 + 11) & 0xff));
    const struct
    {
        const char* name;
        QByteArray content;
        const char* reason;
        const char* why;
    } refused[] = {
        {"truncated", bytes.left(bytes.size() / 2), "Cannot read", "directory"},
        {"garbage", garbage, "Cannot read", "directory"},
        {"stripPastEnd", stripPastEnd, "Cannot decode page 1", "Read error"},
        {"stripBeyondEnd", stripBeyondEnd, "Cannot decode page 1", "Read error"},
        {"oversized", oversized, "Cannot decode page 1", "too large to decode"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const QString file =
            dir.write(QStringLiteral("TiffKinds_%1.tif").arg(QLatin1String(c.name)), c.content);
        PixImage page;
        QString error;
        EXPECT_FALSE(ImageFiles::readPage(file, 1, &page, nullptr, &error));
        EXPECT_TRUE(error.startsWith(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.why))) << error.toStdString();
        EXPECT_TRUE(page.isNull());
    }
}

} // namespace
