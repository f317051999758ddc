/*
 * Turns a decoded page into a file or a memory buffer. TIFF pages go through libtiff: the fields
 * are set, the rows follow one by one, and the handle is closed. Other formats are encoded by
 * Leptonica into a byte array, which encodePage hands back and writePage saves. A new file is
 * first written in full under a temporary name and committed as the last step, so a failed
 * encoding or write ends before the commit. Adding a page to a non-empty TIFF instead encodes that
 * page separately and appends it to the target.
 */
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/TiffFile.h"
#include "platform/imaging/TiffHandle.h"
#include "platform/system/TempBeside.h"

#include <QFile>
#include <QFileInfo>

#include <leptonica/allheaders.h>
#include <tiffio.h>

#include <algorithm>
#include <vector>

namespace ImageFiles {
namespace {
// Returns false in every case, so a caller can set the message and leave in one statement; error
// may be null.
[[nodiscard]] bool failWrite(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

// Swaps a compression that the pixel depth cannot carry for one that it can. G4 codes only 1-bit
// pixels and JPEG needs 8-bit samples, so G4 on a grey page gives LZW, and Jpeg on a 1-bit page
// gives G4.
uint16_t tiffCompressionFor(const PixImage& image, TiffCompression wanted)
{
    const bool bilevel = image.pixDepth() == 1;
    switch (wanted) {
    case TiffCompression::None:
        return COMPRESSION_NONE;
    case TiffCompression::G4:
        return bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW;
    case TiffCompression::Lzw:
        return COMPRESSION_LZW;
    case TiffCompression::Deflate:
        return COMPRESSION_ADOBE_DEFLATE;
    case TiffCompression::Jpeg:
        return bilevel ? COMPRESSION_CCITTFAX4 : COMPRESSION_JPEG;
    }
    return COMPRESSION_NONE;
}

// The order matters: the compression is set before the JPEG fields, which libtiff knows only once
// that codec is chosen, and the size and sample fields come before TIFFDefaultStripSize, which
// computes from them. Only a refused text tag returns false here; for the other fields
// writeTiffInto looks at the handle's error count.
[[nodiscard]] bool setPageFields(TIFF* tif, const PixImage& image, const PageTags& tags,
                                 const SaveOptions& options)
{
    const uint32_t w = uint32_t(image.width()), h = uint32_t(image.height());
    const int depth = image.pixDepth();
    const uint16_t compression = tiffCompressionFor(image, options.compression);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, depth == 1 ? 1 : 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, depth == 32 ? 3 : 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (depth == 1) {
        // Leptonica stores black as 1 in a 1-bit image, so with this photometric the bits go out
        // without inversion.
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
    } else if (compression == COMPRESSION_JPEG) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, std::clamp(options.jpegQuality, 1, 100));
        if (depth == 32) {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
            const uint16_t sub = options.jpegSubsample ? 2 : 1;
            TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, sub, sub);
            // The file holds YCbCr, but writeRows supplies RGB rows; this makes the library
            // convert them.
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        } else {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        }
        // JPEG works in blocks of 8 rows, or 16 with the colour halved vertically, so a strip must
        // hold whole blocks. Rounding up to 16 suits both: a default of 20 rows gives (20 + 15) /
        // 16 = 2, hence 32.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16 * ((TIFFDefaultStripSize(tif, 0) + 15) / 16));
    } else {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, depth == 32 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    }
    if (image.xResolution() > 0 && image.yResolution() > 0) {
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(image.xResolution()));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(image.yResolution()));
        const int unit = image.resolutionUnit();
        // A unit outside 1 to 3 is written as inch.
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(unit >= 1 && unit <= 3 ? unit : RESUNIT_INCH));
    }
    for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
        QByteArray text = it.value().toLatin1();
        const int nul = text.indexOf('\0');
        // The field is passed as a C string, so the text ends at its first NUL.
        if (nul >= 0) text.truncate(nul);
        if (!TIFFSetField(tif, it.key(), text.constData())) return false;
    }
    return true;
}

[[nodiscard]] bool writeRows(TIFF* tif, const PixImage& image)
{
    const int w = image.width(), h = image.height(), depth = image.pixDepth();
    PIX* pix = image.get();
    const l_int32 wpl = pixGetWpl(pix);
    const l_uint32* data = pixGetData(pix);
    // One packed row without Leptonica's padding to 32-bit words: 10 pixels take 2 bytes at 1 bit,
    // 10 in grey and 30 in colour.
    std::vector<uint8_t> row(static_cast<size_t>(depth == 32 ? w * 3 : depth == 8 ? w : (w + 7) / 8));
    for (int y = 0; y < h; ++y) {
        const l_uint32* line = data + qsizetype(y) * wpl;
        if (depth == 1) {
            // The leftmost pixels sit in the high bits of each word, so shifting gives the right
            // bytes on any host byte order. Byte 5 comes from word 1, shifted by 24 - 8 * 1 = 16.
            for (size_t b = 0; b < row.size(); ++b)
                row[b] = uint8_t(line[b >> 2] >> (24 - 8 * (b & 3)));
        } else if (depth == 8) {
            for (int x = 0; x < w; ++x)
                row[size_t(x)] = uint8_t(GET_DATA_BYTE(line, x));
        } else {
            for (int x = 0; x < w; ++x) {
                l_int32 r, g, b;
                extractRGBValues(line[x], &r, &g, &b);
                row[size_t(x) * 3] = uint8_t(r);
                row[size_t(x) * 3 + 1] = uint8_t(g);
                row[size_t(x) * 3 + 2] = uint8_t(b);
            }
        }
        if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) < 0) return false;
    }
    // Ends the page by writing its directory, which needs all rows to be in place.
    return TIFFWriteDirectory(tif) != 0;
}

[[nodiscard]] bool writeTiffInto(const QString& file, const char* mode, const PixImage& image,
                                 const PageTags& tags, const SaveOptions& options, QString* error)
{
    TiffHandle out(file, mode);
    if (!out.isOpen()) return failWrite(error, out.failure(QStringLiteral("Cannot write %1").arg(file)));
    if (!setPageFields(out.get(), image, tags, options) || !writeRows(out.get(), image) ||
        out.errorCount() > 0)
        return failWrite(error, out.failure(QStringLiteral("Cannot write a page into %1").arg(file)));
    // Closing can still fail, so the page counts as written only after this check.
    if (!out.close()) return failWrite(error, out.failure(QStringLiteral("Cannot finish %1").arg(file)));
    return true;
}

// Other formats are encoded in memory by Leptonica and then written as a whole.
[[nodiscard]] bool encodeOther(const PixImage& image, const SaveOptions& options, QByteArray* bytes,
                               QString* error)
{
    PixImage::quietLeptonica();
    // The clone shares the pixels and adds a reference, so the pixDestroy calls below release only
    // this function's hold on the image.
    PIX* pix = pixClone(image.get());
    l_int32 format = IFF_PNG;
    switch (options.format) {
    case Format::Jpeg:
        format = IFF_JFIF_JPEG;
        if (pixGetDepth(pix) == 1) {
            // JPEG has no 1-bit form: 0 becomes white (255) and 1 becomes black (0). If the
            // conversion fails, pix ends up null and the check before encoding catches it.
            PIX* grey = pixConvert1To8(nullptr, pix, 255, 0);
            pixCopyResolution(grey, pix);
            pixDestroy(&pix);
            pix = grey;
        }
        if (pix && pixGetDepth(pix) == 32) pixSetChromaSampling(pix, options.jpegSubsample ? 1 : 0);
        break;
    case Format::Bmp:
        format = IFF_BMP;
        break;
    case Format::Gif:
        format = IFF_GIF;
        break;
    case Format::Png:
    case Format::Tiff:
        format = IFF_PNG;
        break;
    }
    l_uint8* data = nullptr;
    size_t size = 0;
    bool ok = false;
    if (pix) {
        // JPEG has its own call because the general one takes no quality.
        if (format == IFF_JFIF_JPEG)
            ok = pixWriteMemJpeg(&data, &size, pix, std::clamp(options.jpegQuality, 1, 100), 0) == 0;
        else
            ok = pixWriteMem(&data, &size, pix, format) == 0;
        pixDestroy(&pix);
    }
    if (!ok || !data) {
        lept_free(data);
        return failWrite(error, QStringLiteral("Cannot encode the page"));
    }
    *bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    // QByteArray made its own copy, so Leptonica's buffer can go.
    lept_free(data);
    return true;
}

[[nodiscard]] bool writeWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    TempBeside temp(path);
    if (!temp.created(error)) return false;
    QFile out(temp.path());
    // A short write counts as a failure, and flush() brings out errors of buffered data that
    // close() would not return.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() ||
        !out.flush())
        return failWrite(error, QStringLiteral("Cannot write %1").arg(path));
    out.close();
    return temp.commit(error);
}
} // namespace

// On failure *bytes keeps its former content, since it is assigned only after a successful
// encoding.
bool encodePage(const PixImage& image, const SaveOptions& options, QByteArray* bytes, QString* error)
{
    if (image.isNull()) return failWrite(error, QStringLiteral("No image to encode"));
    if (!bytes) return failWrite(error, QStringLiteral("No buffer for the encoded image"));
    if (options.format == Format::Tiff) return failWrite(error, QStringLiteral("TIFF pages are written as files"));
    return encodeOther(image, options, bytes, error);
}

bool writePage(const QString& path, const PixImage& image, const PageTags& tags, const SaveOptions& options,
               QString* error)
{
    if (image.isNull()) return failWrite(error, QStringLiteral("No image to save as %1").arg(path));
    if (path.isEmpty()) return failWrite(error, QStringLiteral("No file name to save the image as"));
    // The append option has no effect here: the other formats replace the whole file.
    if (options.format != Format::Tiff) {
        QByteArray bytes;
        return encodeOther(image, options, &bytes, error) && writeWhole(path, bytes, error);
    }
    const QFileInfo target(path);
    // A missing or empty target has no page to add to, so it is written as a new file below.
    if (options.append && target.exists() && target.size() > 0) {
        if (kindOf(path) != Kind::Tiff)
            return failWrite(error, QStringLiteral("Cannot add a page to %1: it is not a TIFF file").arg(path));
        // The page is encoded into a file of its own first, so an encoding failure never
        // reaches the target; then its bytes are added at the target's end.
        TempBeside page(path);
        return page.created(error) && writeTiffInto(page.path(), "w", image, tags, options, error) &&
               TiffFile::appendPageInPlace(page.path(), path, error);
    }
    TempBeside temp(path);
    if (!temp.created(error)) return false;
    // writeTiffInto has closed its handle when it returns true, so the commit deals with a
    // finished file.
    return writeTiffInto(temp.path(), "w", image, tags, options, error) && temp.commit(error);
}
} // namespace ImageFiles
