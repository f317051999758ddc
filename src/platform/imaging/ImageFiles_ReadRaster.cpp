#include "platform/imaging/ImageFiles_Raster.h"
#include "platform/imaging/TiffLimits.h"

#include <QBuffer>
#include <QDebug>
#include <QImageReader>
#include <QLoggingCategory>
#include <QStringList>

#include <leptonica/allheaders.h>

// jpeglib.h needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
#include <gif_lib.h>
#include <jpeglib.h>
// jerror.h after jpeglib.h: the codes of the library's messages.
#include <jerror.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// Library warnings about files that were read all the same (debug output, off unless
// QT_LOGGING_RULES="velmora.imaging.read.debug=true").
Q_LOGGING_CATEGORY(lcRasterRead, "velmora.imaging.read", QtInfoMsg)

namespace ImageFiles {
namespace {
[[nodiscard]] bool failRaster(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

uint32_t u8(const QByteArray& b, qsizetype at)
{
    return uint32_t(uint8_t(b[at]));
}
uint32_t le16(const QByteArray& b, qsizetype at)
{
    return u8(b, at) | u8(b, at + 1) << 8;
}
uint32_t le32(const QByteArray& b, qsizetype at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}
uint32_t be32(const QByteArray& b, qsizetype at)
{
    return u8(b, at) << 24 | u8(b, at + 1) << 16 | u8(b, at + 2) << 8 | u8(b, at + 3);
}

[[nodiscard]] bool withinLimits(int64_t w, int64_t h)
{
    return w > 0 && h > 0 && uint64_t(w) <= TiffLimits::kMaxImageSide &&
           uint64_t(h) <= TiffLimits::kMaxImageSide &&
           uint64_t(w) * uint64_t(h) <= TiffLimits::kMaxPagePixels;
}

QString sizeRefusal(const QString& path, int64_t w, int64_t h)
{
    return QStringLiteral("%1 declares an unusable size (%2 x %3 pixels)").arg(path).arg(w).arg(h);
}

int dpiFromPixelsPerMetre(uint32_t ppm)
{
    if (ppm == 0 || ppm > 4000000) return 0; // beyond 100000 dpi: no real resolution
    return int(ppm * 0.0254 + 0.5);
}

// ---- JPEG through libjpeg

// A damaged JPEG stops the decoder through error_exit; the jump lands back in readJpeg.
// Warnings (extra bytes, a cut-off end, bad Huffman data) are collected and the read goes
// on with what the file holds. The Pix being filled lives here, so the jump cannot lose it.
struct JpegReader
{
    jpeg_error_mgr err{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    QStringList* warnings = nullptr;
    PIX* pix = nullptr;
    bool endedEarly = false; // the data ran out before the picture did
};

// Progressive files can hold any number of scans, each a pass over the whole image.
constexpr int kMaxJpegScans = 1000;
constexpr int kMaxJpegWarningsKept = 20;

void jpegErrorExit(j_common_ptr cinfo)
{
    auto* reader = reinterpret_cast<JpegReader*>(cinfo->err);
    cinfo->err->format_message(cinfo, reader->message);
    std::longjmp(reader->jump, 1);
}

void jpegMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0) return; // trace messages
    auto* reader = reinterpret_cast<JpegReader*>(cinfo->err);
    ++cinfo->err->num_warnings;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) reader->endedEarly = true;
    if (reader->warnings->size() >= kMaxJpegWarningsKept) return;
    char text[JMSG_LENGTH_MAX] = {};
    cinfo->err->format_message(cinfo, text);
    reader->warnings->append(QString::fromLatin1(text));
}

void jpegProgress(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number <= kMaxJpegScans) return;
    auto* reader = reinterpret_cast<JpegReader*>(cinfo->err);
    qsnprintf(reader->message, sizeof reader->message, "more than %d scans", kMaxJpegScans);
    std::longjmp(reader->jump, 1);
}

// One CMYK sample pair to RGB. Files written with an Adobe marker (nearly all CMYK JPEGs)
// store the inks inverted.
inline int inkToRgb(int ink, int black, bool inverted)
{
    if (inverted) return (ink * black + 127) / 255;
    return ((255 - ink) * (255 - black) + 127) / 255;
}

// A sample row that holds nothing but the middle grey the decoder gives blocks it had no
// data for.
[[nodiscard]] bool onlyMissingData(const JSAMPLE* samples, size_t count)
{
    constexpr JSAMPLE kMissing = 128;
    for (size_t i = 0; i < count; ++i)
        if (samples[i] != kMissing) return false;
    return true;
}

// A sequential JPEG cut short decodes every block after the end of its data as middle
// grey: the rows at the bottom that are wholly so hold nothing of the picture and become
// white paper, as the rest of a cut-off GIF does. (A progressive file's first scans cover
// the whole picture, coarsely: it is kept as decoded.)
void paperAfter(PIX* pix, int64_t lastRow, bool grey)
{
    const int64_t w = pixGetWidth(pix), h = pixGetHeight(pix);
    l_uint32* data = pixGetData(pix);
    const l_int32 wpl = pixGetWpl(pix);
    l_uint32 white = 0;
    composeRGBPixel(255, 255, 255, &white);
    for (int64_t y = lastRow + 1; y < h; ++y) {
        l_uint32* line = data + qsizetype(y) * wpl;
        for (int64_t x = 0; x < w; ++x) {
            if (grey)
                SET_DATA_BYTE(line, x, 255);
            else
                line[x] = white;
        }
    }
}

[[nodiscard]] bool readJpeg(const QByteArray& bytes, const QString& path, PixImage* image, QString* error,
                            bool* cutShort)
{
    jpeg_decompress_struct cinfo{};
    JpegReader reader;
    QStringList warnings;
    std::vector<JSAMPLE> row;
    reader.warnings = &warnings;
    cinfo.err = jpeg_std_error(&reader.err);
    reader.err.error_exit = jpegErrorExit;
    reader.err.emit_message = jpegMessage;
    reader.progress.progress_monitor = jpegProgress;
    if (setjmp(reader.jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (reader.pix) pixDestroy(&reader.pix);
        return failRaster(error,
                    QStringLiteral("Cannot decode %1: %2").arg(path, QString::fromLatin1(reader.message)));
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &reader.progress;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    const int64_t w = cinfo.image_width, h = cinfo.image_height;
    if (!withinLimits(w, h)) {
        jpeg_destroy_decompress(&cinfo);
        return failRaster(error, sizeRefusal(path, w, h));
    }
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool inverted = cmyk && cinfo.saw_Adobe_marker;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    int xres = 0, yres = 0;
    if (cinfo.saw_JFIF_marker && cinfo.X_density > 0 && cinfo.Y_density > 0) {
        if (cinfo.density_unit == 1) {
            xres = cinfo.X_density;
            yres = cinfo.Y_density;
        } else if (cinfo.density_unit == 2) {
            xres = int(cinfo.X_density * 2.54 + 0.5);
            yres = int(cinfo.Y_density * 2.54 + 0.5);
        }
    }
    jpeg_start_decompress(&cinfo);
    const int components = cinfo.output_components;
    if ((grey && components != 1) || (!grey && components != (cmyk ? 4 : 3))) {
        jpeg_destroy_decompress(&cinfo);
        return failRaster(error, QStringLiteral("Cannot decode %1: unexpected colour layout").arg(path));
    }
    reader.pix = pixCreate(l_int32(w), l_int32(h), grey ? 8 : 32);
    if (!reader.pix) {
        jpeg_destroy_decompress(&cinfo);
        return failRaster(error, QStringLiteral("Not enough memory to decode %1").arg(path));
    }
    if (!grey) pixSetSpp(reader.pix, 3);
    row.resize(size_t(w) * size_t(components));
    l_uint32* data = pixGetData(reader.pix);
    const l_int32 wpl = pixGetWpl(reader.pix);
    int64_t lastPictureRow = -1; // the last row not wholly of blocks without data
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION y = cinfo.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) break;
        if (cmyk || !onlyMissingData(row.data(), row.size())) lastPictureRow = y;
        l_uint32* line = data + qsizetype(y) * wpl;
        const JSAMPLE* s = row.data();
        if (grey) {
            for (int64_t x = 0; x < w; ++x)
                SET_DATA_BYTE(line, x, s[x]);
        } else if (cmyk) {
            for (int64_t x = 0; x < w; ++x, s += 4)
                composeRGBPixel(inkToRgb(s[0], s[3], inverted), inkToRgb(s[1], s[3], inverted),
                                inkToRgb(s[2], s[3], inverted), &line[x]);
        } else {
            for (int64_t x = 0; x < w; ++x, s += 3)
                composeRGBPixel(s[0], s[1], s[2], &line[x]);
        }
    }
    const bool endedEarly = reader.endedEarly, progressive = cinfo.progressive_mode;
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (endedEarly && !progressive && !cmyk) paperAfter(reader.pix, lastPictureRow, grey);
    if (cutShort) *cutShort = endedEarly;
    if (!warnings.isEmpty())
        qCDebug(lcRasterRead).noquote() << QStringLiteral("JPEG %1 read with warnings: %2")
                                               .arg(path, warnings.join(QStringLiteral("; ")));
    PixImage result(reader.pix);
    reader.pix = nullptr;
    result.setResolution(xres, yres);
    result.setResolutionUnit(2);
    *image = std::move(result);
    return true;
}

// ---- PNG, BMP and GIF through Qt's readers

// The resolution a PNG declares in its pHYs chunk (before the image data).
void pngResolution(const QByteArray& b, int* xres, int* yres)
{
    qsizetype at = 8;
    while (at + 12 <= b.size()) {
        const uint32_t length = be32(b, at);
        const QByteArray type = b.mid(at + 4, 4);
        if (type == "IDAT" || type == "IEND") return;
        if (type == "pHYs" && length >= 9 && at + 17 <= b.size()) {
            if (u8(b, at + 16) == 1) { // pixels per metre
                *xres = dpiFromPixelsPerMetre(be32(b, at + 8));
                *yres = dpiFromPixelsPerMetre(be32(b, at + 12));
            }
            return;
        }
        if (length > uint32_t(b.size())) return;
        at += 12 + qsizetype(length);
    }
}

void bmpResolution(const QByteArray& b, int* xres, int* yres)
{
    if (b.size() < 46 || le32(b, 14) < 40) return;
    *xres = dpiFromPixelsPerMetre(le32(b, 38));
    *yres = dpiFromPixelsPerMetre(le32(b, 42));
}

// An uncompressed BMP shorter than its rows (Qt's reader would leave the missing rows
// undefined). Compressed files end where their codes say.
[[nodiscard]] bool bmpPixelsCutOff(const QByteArray& b)
{
    if (b.size() < 30) return true;
    const uint32_t headerSize = le32(b, 14);
    int64_t w = 0, h = 0, bpp = 0, compression = 0;
    if (headerSize == 12) {
        w = le16(b, 18);
        h = le16(b, 20);
        bpp = le16(b, 24);
    } else {
        if (b.size() < 34) return true;
        w = int32_t(le32(b, 18));
        h = int32_t(le32(b, 22));
        bpp = le16(b, 28);
        compression = le32(b, 30);
    }
    if (compression != 0 && compression != 3 && compression != 6) return false;
    if (h < 0) h = -h;
    const int64_t stride = ((w * bpp + 31) / 32) * 4;
    return int64_t(le32(b, 10)) + stride * h > int64_t(b.size());
}

[[nodiscard]] bool isGreyColour(QRgb c)
{
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
}

QRgb ontoWhite(QRgb c)
{
    const int a = qAlpha(c);
    if (a == 255) return c;
    const auto blend = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
    return qRgb(blend(qRed(c)), blend(qGreen(c)), blend(qBlue(c)));
}

// An RGB page straight from 32-bit pixels (RGB32 or ARGB32), blending any transparency
// onto white on the way: one pass, no intermediate image.
PixImage rgbPage(const QImage& img)
{
    const int w = img.width(), h = img.height();
    PIX* pix = pixCreateNoInit(w, h, 32); // every pixel is written below
    if (!pix) return PixImage();
    pixSetSpp(pix, 3);
    const bool alpha = img.hasAlphaChannel();
    l_uint32* data = pixGetData(pix);
    const l_int32 wpl = pixGetWpl(pix);
    for (int y = 0; y < h; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        l_uint32* line = data + qsizetype(y) * wpl;
        for (int x = 0; x < w; ++x) {
            const QRgb p = alpha ? ontoWhite(src[x]) : src[x];
            line[x] = l_uint32(qRed(p)) << L_RED_SHIFT | l_uint32(qGreen(p)) << L_GREEN_SHIFT |
                      l_uint32(qBlue(p)) << L_BLUE_SHIFT;
        }
    }
    return PixImage(pix);
}

// Whether every pixel is grey once put onto white (stops at the first colour pixel).
[[nodiscard]] bool blendedIsGrey(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (!isGreyColour(ontoWhite(line[x]))) return false;
    }
    return true;
}

// The decoded image with every transparent part put onto white paper, in the form of a
// page: palettes of black and white stay 1 bit, grey palettes and grey files (greySource,
// when their pixels are all grey) become 8-bit grey, everything else RGB.
PixImage pageFromQImage(QImage img, bool greySource)
{
    if (img.format() == QImage::Format_Indexed8 || img.depth() == 1) {
        QList<QRgb> table = img.colorTable();
        bool allGrey = !table.isEmpty();
        for (QRgb& c : table) {
            c = ontoWhite(c);
            allGrey = allGrey && isGreyColour(c);
        }
        img.setColorTable(table);
        if (img.depth() == 1 && allGrey && table.size() == 2) return PixImage::fromQImage(img);
        if (allGrey) return PixImage::fromQImage(img.convertToFormat(QImage::Format_Grayscale8));
        return rgbPage(img.convertToFormat(QImage::Format_RGB32));
    }
    if (img.format() == QImage::Format_Grayscale8 || img.format() == QImage::Format_Grayscale16)
        return PixImage::fromQImage(img.convertToFormat(QImage::Format_Grayscale8));
    img.convertTo(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (greySource && blendedIsGrey(img)) {
        if (img.hasAlphaChannel()) {
            for (int y = 0; y < img.height(); ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x)
                    line[x] = ontoWhite(line[x]);
            }
            img.reinterpretAsFormat(QImage::Format_RGB32);
        }
        return PixImage::fromQImage(img.convertToFormat(QImage::Format_Grayscale8));
    }
    return rgbPage(img);
}

// ---- GIF through giflib, the first image of the file

struct GifInput
{
    const QByteArray* bytes;
    qsizetype at;
};

int gifRead(GifFileType* gif, GifByteType* into, int wanted)
{
    auto* in = static_cast<GifInput*>(gif->UserData);
    const qsizetype n = std::min<qsizetype>(wanted, in->bytes->size() - in->at);
    if (n <= 0) return 0;
    std::memcpy(into, in->bytes->constData() + in->at, size_t(n));
    in->at += n;
    return int(n);
}

// The first image on its logical screen, the rest of the screen and the transparent
// colour white paper. Null when giflib cannot read the file (Qt's reader tries then).
// *cutShort tells whether the picture's data ended before its last row.
PixImage readGifFirstImage(const QByteArray& bytes, bool* cutShort)
{
    GifInput input{&bytes, 0};
    int status = 0;
    GifFileType* gif = DGifOpen(&input, gifRead, &status);
    if (!gif) return PixImage();
    const std::unique_ptr<GifFileType, void (*)(GifFileType*)> closer(gif, [](GifFileType* g) {
        int ignored = 0;
        DGifCloseFile(g, &ignored);
    });
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return PixImage();
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        if (type != EXTENSION_RECORD_TYPE) return PixImage(); // the end, or no image at all
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) != GIF_OK) return PixImage();
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
            transparent = (block[1] & 1) ? block[4] : -1;
        while (block)
            if (DGifGetExtensionNext(gif, &block) != GIF_OK) return PixImage();
    }
    if (DGifGetImageDesc(gif) != GIF_OK) return PixImage();
    const GifImageDesc& desc = gif->Image;
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    const int screenW = gif->SWidth, screenH = gif->SHeight;
    if (!map || !map->Colors || !withinLimits(screenW, screenH) || !withinLimits(desc.Width, desc.Height))
        return PixImage();
    // Indices past the map are black; the transparent one is paper.
    QRgb colours[256];
    std::fill(std::begin(colours), std::end(colours), qRgb(0, 0, 0));
    for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
        colours[i] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    if (transparent >= 0) colours[transparent] = qRgb(255, 255, 255);
    bool grey = true, blackWhite = true;
    for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
        grey = grey && isGreyColour(colours[i]);
        blackWhite = blackWhite && (colours[i] == qRgb(0, 0, 0) || colours[i] == qRgb(255, 255, 255));
    }
    const int w = desc.Width, h = desc.Height;
    std::vector<GifPixelType> pixels(size_t(w) * size_t(h));
    // A picture cut off inside gives the rows that are there; the rest stays paper.
    std::vector<char> rowRead(size_t(h), 0);
    bool anyRow = false;
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    bool cut = false;
    for (int pass = 0; pass < passes && !cut; ++pass)
        for (int y = desc.Interlace ? start[pass] : 0; y < h; y += desc.Interlace ? step[pass] : 1) {
            if (DGifGetLine(gif, pixels.data() + size_t(y) * size_t(w), w) != GIF_OK) {
                cut = true;
                break;
            }
            rowRead[size_t(y)] = 1;
            anyRow = true;
        }
    if (!anyRow) return PixImage();
    *cutShort = cut;
    const int depth = blackWhite ? 1 : grey ? 8 : 32;
    PIX* pix = pixCreate(screenW, screenH, depth);
    if (!pix) return PixImage();
    if (depth == 8) pixSetAllArbitrary(pix, 255);
    if (depth == 32) {
        pixSetSpp(pix, 3);
        pixSetAllArbitrary(pix, 0xffffff00);
    }
    l_uint32* data = pixGetData(pix);
    const l_int32 wpl = pixGetWpl(pix);
    for (int y = 0; y < h; ++y) {
        const int sy = desc.Top + y;
        if (!rowRead[size_t(y)] || sy < 0 || sy >= screenH) continue;
        l_uint32* line = data + qsizetype(sy) * wpl;
        const GifPixelType* src = pixels.data() + size_t(y) * size_t(w);
        const int x0 = std::max(0, -desc.Left), x1 = std::min(w, screenW - desc.Left);
        for (int x = x0; x < x1; ++x) {
            const QRgb c = colours[src[x]];
            const int sx = desc.Left + x;
            if (depth == 1) {
                if (c == qRgb(0, 0, 0)) SET_DATA_BIT(line, sx);
            } else if (depth == 8) {
                SET_DATA_BYTE(line, sx, qRed(c));
            } else {
                line[sx] = l_uint32(qRed(c)) << L_RED_SHIFT | l_uint32(qGreen(c)) << L_GREEN_SHIFT |
                           l_uint32(qBlue(c)) << L_BLUE_SHIFT;
            }
        }
    }
    return PixImage(pix);
}

[[nodiscard]] bool readWithQt(const QByteArray& bytes, Kind kind, const QString& path, PixImage* image,
                              QString* error)
{
    // Qt refuses images above its own allocation limit; ours (TiffLimits) was checked
    // before, and a 16-bit RGBA page takes 8 bytes a pixel.
    static std::once_flag once;
    std::call_once(once, [] {
        const int needed = int((TiffLimits::kMaxPagePixels * 8) >> 20);
        if (QImageReader::allocationLimit() < needed) QImageReader::setAllocationLimit(needed);
    });
    const QByteArray format = kind == Kind::Png ? "png" : kind == Kind::Bmp ? "bmp" : "gif";
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(false);
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull())
        return failRaster(error, QStringLiteral("Cannot decode %1: %2").arg(path, reader.errorString()));
    if (!withinLimits(decoded.width(), decoded.height()))
        return failRaster(error, sizeRefusal(path, decoded.width(), decoded.height()));
    bool greySource = false;
    int xres = 0, yres = 0;
    if (kind == Kind::Png) {
        const uint32_t colourType = bytes.size() > 25 ? u8(bytes, 25) : 2;
        greySource = colourType == 0 || colourType == 4;
        pngResolution(bytes, &xres, &yres);
    } else if (kind == Kind::Bmp) {
        bmpResolution(bytes, &xres, &yres);
    } else {
        greySource = true; // a grey picture stays grey; checked on the pixels
    }
    PixImage result = pageFromQImage(std::move(decoded), greySource);
    if (result.isNull()) return failRaster(error, QStringLiteral("Not enough memory to decode %1").arg(path));
    result.setResolution(xres, yres);
    result.setResolutionUnit(2);
    *image = std::move(result);
    return true;
}
} // namespace

bool rasterDeclaredSize(const QByteArray& bytes, Kind kind, int64_t* width, int64_t* height)
{
    switch (kind) {
    case Kind::Gif:
        if (bytes.size() < 10) return false;
        *width = le16(bytes, 6);
        *height = le16(bytes, 8);
        return true;
    case Kind::Bmp: {
        if (bytes.size() < 26) return false;
        const uint32_t headerSize = le32(bytes, 14);
        if (headerSize == 12) { // OS/2 1.x: 16-bit width and height
            *width = le16(bytes, 18);
            *height = le16(bytes, 20);
            return true;
        }
        const int64_t h = int32_t(le32(bytes, 22));
        *width = int32_t(le32(bytes, 18));
        *height = h < 0 ? -h : h; // negative: stored top-down
        return true;
    }
    case Kind::Png:
        if (bytes.size() < 24 || bytes.mid(12, 4) != "IHDR") return false;
        *width = be32(bytes, 16);
        *height = be32(bytes, 20);
        return true;
    case Kind::Jpeg: {
        // The first frame header (SOF0..SOF15 but DHT, JPG and DAC).
        qsizetype at = 2;
        while (at + 9 <= bytes.size()) {
            if (u8(bytes, at) != 0xFF) return false;
            const uint32_t marker = u8(bytes, at + 1);
            if (marker == 0xFF) {
                ++at;
                continue;
            }
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                *height = u8(bytes, at + 5) << 8 | u8(bytes, at + 6);
                *width = u8(bytes, at + 7) << 8 | u8(bytes, at + 8);
                return true;
            }
            at += 2 + qsizetype(u8(bytes, at + 2) << 8 | u8(bytes, at + 3));
        }
        return false;
    }
    default:
        return false;
    }
}

bool readRasterFile(const QByteArray& bytes, Kind kind, const QString& path, PixImage* image, QString* error,
                    bool* cutShort)
{
    bool cut = false;
    if (cutShort) *cutShort = false;
    PixImage::quietLeptonica();
    int64_t w = 0, h = 0;
    const bool declared = rasterDeclaredSize(bytes, kind, &w, &h);
    if (declared && !withinLimits(w, h)) return failRaster(error, sizeRefusal(path, w, h));
    // libjpeg finds the frame header itself past anything the quick look cannot follow.
    if (kind == Kind::Jpeg) {
        const bool read = readJpeg(bytes, path, image, error, &cut);
        if (cutShort) *cutShort = read && cut;
        return read;
    }
    if (!declared) return failRaster(error, QStringLiteral("Cannot read %1 as an image").arg(path));
    if (kind == Kind::Gif) {
        // giflib is the quicker; what it refuses goes to Qt's reader, which takes more.
        PixImage page = readGifFirstImage(bytes, &cut);
        if (!page.isNull()) {
            page.setResolution(0, 0);
            page.setResolutionUnit(2);
            *image = std::move(page);
            if (cutShort) *cutShort = cut;
            return true;
        }
    }
    if (kind == Kind::Bmp) {
        QImage decoded;
        QString why;
        switch (decodeBmp(bytes, &decoded, &why)) {
        case BmpDecoding::Decoded: {
            if (!withinLimits(decoded.width(), decoded.height()))
                return failRaster(error, sizeRefusal(path, decoded.width(), decoded.height()));
            int xres = 0, yres = 0;
            bmpResolution(bytes, &xres, &yres);
            PixImage page = pageFromQImage(std::move(decoded), false);
            if (page.isNull()) return failRaster(error, QStringLiteral("Not enough memory to decode %1").arg(path));
            page.setResolution(xres, yres);
            page.setResolutionUnit(2);
            *image = std::move(page);
            return true;
        }
        case BmpDecoding::Refused:
            return failRaster(error, QStringLiteral("Cannot decode %1: %2").arg(path, why));
        case BmpDecoding::NotHandled:
            break;
        }
    }
    if (kind == Kind::Bmp && bmpPixelsCutOff(bytes))
        return failRaster(error, QStringLiteral("Cannot decode %1: the pixel data is cut off").arg(path));
    return readWithQt(bytes, kind, path, image, error);
}
} // namespace ImageFiles
