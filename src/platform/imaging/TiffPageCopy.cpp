/*
 * Carries one page between two open TIFF handles without running its codec. The page's sizes and
 * sample format are checked first, so most refusals leave the output untouched. The layout and
 * compression tags then go onto the output, followed by the descriptive, text and remaining array
 * tags, the raw strips or tiles, and finally the directory. That order matters, because libtiff
 * interprets later tags and counts strips from the ones already set. Private tags must be
 * registered before either file is opened.
 */
#include "platform/imaging/TiffPageCopy.h"

#include "platform/imaging/TiffLimits.h"

#include <iterator>
#include <mutex>
#include <tiffio.h>
#include <vector>

namespace TiffPageCopy {
namespace {
// Drives copyAsciiTags, isCopiedAsciiTag and copiedAsciiTags alike. An entry must be a text tag
// that libtiff passes as one NUL-terminated pointer without a count, since copyAsciiTags reads it
// that way.
const uint32_t kAsciiTags[] = {
    TIFFTAG_DOCUMENTNAME, TIFFTAG_IMAGEDESCRIPTION, TIFFTAG_MAKE,     TIFFTAG_MODEL,
    TIFFTAG_PAGENAME,     TIFFTAG_SOFTWARE,         TIFFTAG_DATETIME, TIFFTAG_ARTIST,
    TIFFTAG_HOSTCOMPUTER, TIFFTAG_COPYRIGHT,        kAnnotationTag};

// libtiff holds a single extender, so the one it replaced is kept here and called from extendTags;
// otherwise tags registered by other code would vanish.
TIFFExtendProc previousExtender = nullptr;

// libtiff calls this whenever it sets up a fresh directory, so the private tag is known before a
// directory's entries are read or set.
void extendTags(TIFF* tif)
{
    // The last 0 means no count is passed with the value, which lets copyAsciiTags treat this tag
    // like the built-in text tags.
    static const TIFFFieldInfo kPrivate[] = {
        {kAnnotationTag, TIFF_VARIABLE, TIFF_VARIABLE, TIFF_ASCII, FIELD_CUSTOM, 1, 0,
         const_cast<char*>("VelmoraAnnotations")},
    };
    TIFFMergeFieldInfo(tif, kPrivate, int(std::size(kPrivate)));
    if (previousExtender) previousExtender(tif);
}

// Returns false in every case, so a caller can store the reason and leave in one statement; error
// may be null.
[[nodiscard]] bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

// T must be the exact type libtiff uses for the tag: TIFFGetField writes through an untyped
// variadic pointer, so a wrong width would corrupt memory or fill half the value. When no value is
// reported, nothing is set on the output.
template <typename T> void copyScalar(TIFF* in, TIFF* out, uint32_t tag)
{
    T value{};
    if (TIFFGetField(in, tag, &value)) TIFFSetField(out, tag, value);
}

// libtiff returns these tags through a float pointer but takes them as double when set, as
// variadic arguments are promoted.
void copyFloat(TIFF* in, TIFF* out, uint32_t tag)
{
    float value = 0;
    if (TIFFGetField(in, tag, &value)) TIFFSetField(out, tag, double(value));
}

// Only for tags whose count is 32 bits wide. The data still belongs to the input handle, so it is
// neither freed nor kept here.
void copyBlob(TIFF* in, TIFF* out, uint32_t tag)
{
    uint32_t count = 0;
    void* data = nullptr;
    if (TIFFGetField(in, tag, &count, &data) && data) TIFFSetField(out, tag, count, data);
}

// The compressed bytes keep whatever prediction was applied to them, so the tag has to follow. An
// LZW page with predictor 2 stores differences between neighbouring pixels; without the tag a
// reader would show those differences as the image.
[[nodiscard]] bool hasPredictor(uint16_t compression)
{
    return compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE ||
           compression == COMPRESSION_DEFLATE || compression == COMPRESSION_LZMA ||
           compression == COMPRESSION_ZSTD || compression == COMPRESSION_WEBP;
}

// Needs the compression already set on the output, because libtiff knows the fax option, JPEG
// table and predictor tags only while the matching codec is active.
void copyDescriptiveTags(TIFF* in, TIFF* out, uint16_t compression, uint16_t photometric, uint16_t bits)
{
    copyScalar<uint32_t>(in, out, TIFFTAG_SUBFILETYPE);
    // Raw data is not bit-reversed on the way, so the output has to declare the same bit order.
    copyScalar<uint16_t>(in, out, TIFFTAG_FILLORDER);
    copyScalar<uint16_t>(in, out, TIFFTAG_ORIENTATION);
    copyScalar<uint16_t>(in, out, TIFFTAG_THRESHHOLDING);
    copyScalar<uint16_t>(in, out, TIFFTAG_SAMPLEFORMAT);
    copyScalar<uint16_t>(in, out, TIFFTAG_MINSAMPLEVALUE);
    copyScalar<uint16_t>(in, out, TIFFTAG_MAXSAMPLEVALUE);
    copyScalar<uint16_t>(in, out, TIFFTAG_RESOLUTIONUNIT);
    copyFloat(in, out, TIFFTAG_XRESOLUTION);
    copyFloat(in, out, TIFFTAG_YRESOLUTION);
    copyFloat(in, out, TIFFTAG_XPOSITION);
    copyFloat(in, out, TIFFTAG_YPOSITION);
    copyBlob(in, out, TIFFTAG_ICCPROFILE);
    if (compression == COMPRESSION_CCITTFAX3) copyScalar<uint32_t>(in, out, TIFFTAG_GROUP3OPTIONS);
    if (compression == COMPRESSION_CCITTFAX4) copyScalar<uint32_t>(in, out, TIFFTAG_GROUP4OPTIONS);
    // Strips may hold abbreviated JPEG streams whose shared tables exist only in this tag; they
    // could not be decoded without it.
    if (compression == COMPRESSION_JPEG) copyBlob(in, out, TIFFTAG_JPEGTABLES);
    if (hasPredictor(compression)) copyScalar<uint16_t>(in, out, TIFFTAG_PREDICTOR);

    // This count is 16 bits wide, so copyBlob cannot be used. libtiff refuses more extra samples
    // than samples per pixel, which is why that tag is set earlier.
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (TIFFGetField(in, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount)
        TIFFSetField(out, TIFFTAG_EXTRASAMPLES, extraCount, extra);

    // No count is passed: libtiff derives the length of each array from the bits per sample, so 8
    // bits means 256 entries per colour.
    if (photometric == PHOTOMETRIC_PALETTE && bits <= 16) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (TIFFGetField(in, TIFFTAG_COLORMAP, &red, &green, &blue))
            TIFFSetField(out, TIFFTAG_COLORMAP, red, green, blue);
    }
    // Subsampling describes how the stored data is arranged: 2 by 2 means one Cb and one Cr value
    // for four pixels. The reference array has a fixed length of six floats, hence no count.
    if (photometric == PHOTOMETRIC_YCBCR) {
        uint16_t h = 0, v = 0;
        if (TIFFGetField(in, TIFFTAG_YCBCRSUBSAMPLING, &h, &v))
            TIFFSetField(out, TIFFTAG_YCBCRSUBSAMPLING, h, v);
        copyScalar<uint16_t>(in, out, TIFFTAG_YCBCRPOSITIONING);
        float* reference = nullptr;
        if (TIFFGetField(in, TIFFTAG_REFERENCEBLACKWHITE, &reference) && reference)
            TIFFSetField(out, TIFFTAG_REFERENCEBLACKWHITE, reference);
    }
}

// Tags holding offsets of other parts of the file cannot be copied as values.
[[nodiscard]] bool pointsIntoFile(uint32_t tag, TIFFDataType type)
{
    // The named tags are refused whatever type their field declares.
    return type == TIFF_IFD || type == TIFF_IFD8 || tag == TIFFTAG_EXIFIFD || tag == TIFFTAG_GPSIFD ||
           tag == TIFFTAG_INTEROPERABILITYIFD || tag == TIFFTAG_SUBIFD;
}

// Array tags the page has beyond those set above: private tags (annotations, scanner
// data) and metadata such as XMP, registered on the output when it does not know them.
void copyOtherArrayTags(TIFF* in, TIFF* out)
{
    // This list holds the tags libtiff keeps as custom values, not basic ones such as the image
    // width.
    const int count = TIFFGetTagListCount(in);
    for (int i = 0; i < count; ++i) {
        const uint32_t tag = TIFFGetTagListEntry(in, i);
        if (isCopiedAsciiTag(tag) || tag == TIFFTAG_ICCPROFILE) continue;
        const TIFFField* field = TIFFFindField(in, tag, TIFF_ANY);
        // Without a passed count, the arguments TIFFGetField expects differ from tag to tag, so no
        // general call can read the value.
        if (!field || !TIFFFieldPassCount(field)) continue;
        const TIFFDataType type = TIFFFieldDataType(field);
        if (pointsIntoFile(tag, type)) continue;
        if (!TIFFFindField(out, tag, TIFF_ANY)) {
            TIFFFieldInfo info{tag,
                               TIFF_VARIABLE2,
                               TIFF_VARIABLE2,
                               type,
                               FIELD_CUSTOM,
                               1,
                               1,
                               const_cast<char*>(TIFFFieldName(field))};
            // A tag that cannot be registered is skipped; the page copy goes on.
            if (TIFFMergeFieldInfo(out, &info, 1) != 0) continue;
        }
        void* data = nullptr;
        uint32_t values = 0;
        // The count variable must have the width the field declares, as libtiff writes it through
        // a pointer.
        if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
            if (!TIFFGetField(in, tag, &values, &data)) continue;
        } else {
            uint16_t shortCount = 0;
            if (!TIFFGetField(in, tag, &shortCount, &data)) continue;
            values = shortCount;
        }
        if (data) TIFFSetField(out, tag, values, data);
    }
}

// A replacement is written even when the page lacks that tag. Entries in replaced that are not in
// kAsciiTags have no effect.
void copyAsciiTags(TIFF* in, TIFF* out, const AsciiTags& replaced)
{
    for (uint32_t tag : kAsciiTags) {
        const auto it = replaced.find(tag);
        if (it != replaced.end()) {
            TIFFSetField(out, tag, it->constData());
            continue;
        }
        const char* text = nullptr;
        if (TIFFGetField(in, tag, &text) && text) TIFFSetField(out, tag, text);
    }
}

// Copies every strip or tile byte for byte; the output has the same layout tags,
// so it has the same number of them.
[[nodiscard]] bool copyData(TIFF* in, TIFF* out, QString* error)
{
    const bool tiled = TIFFIsTiled(in);
    // Both counts follow from the tags: 3300 rows at 100 per strip give 33 strips, or 99 when
    // three samples are stored in separate planes.
    const uint32_t count = tiled ? TIFFNumberOfTiles(in) : TIFFNumberOfStrips(in);
    const uint32_t outCount = tiled ? TIFFNumberOfTiles(out) : TIFFNumberOfStrips(out);
    if (count == 0 || count > TiffLimits::kMaxStrips)
        return fail(error, QStringLiteral("the page has %1 strips or tiles").arg(count));
    if (count != outCount) return fail(error, QStringLiteral("the page's strip layout is inconsistent"));
    std::vector<unsigned char> buffer;
    for (uint32_t i = 0; i < count; ++i) {
        int read_error = 0;
        // The error flag tells a genuine size of 0 from a size that could not be read.
        const uint64_t size = TIFFGetStrileByteCountWithErr(in, i, &read_error);
        if (read_error) return fail(error, QStringLiteral("cannot read the size of strip %1").arg(i));
        // The size comes from the file, so it is checked before the buffer grows to it.
        if (size > TiffLimits::kMaxStripBytes)
            return fail(
                error,
                QStringLiteral("strip %1 is larger than %2 bytes").arg(i).arg(TiffLimits::kMaxStripBytes));
        // At least one byte keeps data() a usable pointer for an empty strip, for which got stays
        // 0.
        buffer.resize(size ? size : 1);
        tmsize_t got = 0;
        if (size) {
            got = tiled ? TIFFReadRawTile(in, i, buffer.data(), tmsize_t(size))
                        : TIFFReadRawStrip(in, i, buffer.data(), tmsize_t(size));
            if (got != tmsize_t(size))
                return fail(error, QStringLiteral("strip %1 is truncated or unreadable").arg(i));
        }
        const tmsize_t written = tiled ? TIFFWriteRawTile(out, i, buffer.data(), got)
                                       : TIFFWriteRawStrip(out, i, buffer.data(), got);
        // A failed write returns -1, which cannot equal got, since got is never negative here.
        if (written != got) return fail(error, QStringLiteral("cannot write strip %1").arg(i));
    }
    return true;
}
} // namespace

void registerPrivateTags()
{
    // A second registration would store extendTags as its own predecessor, and it would then call
    // itself without end.
    static std::once_flag once;
    std::call_once(once, [] { previousExtender = TIFFSetTagExtender(extendTags); });
}

QList<uint32_t> copiedAsciiTags()
{
    return QList<uint32_t>(std::begin(kAsciiTags), std::end(kAsciiTags));
}

bool isCopiedAsciiTag(uint32_t tag)
{
    for (uint32_t t : kAsciiTags)
        if (t == tag) return true;
    return false;
}

// Expects the input to be positioned on the wanted page. A failure once tags are being set leaves
// the output's current directory partly filled; nothing here rolls it back.
bool copyCurrentPage(TIFF* in, TIFF* out, const AsciiTags& replaced, int pageNumber, int pageCount,
                     QString* error, const Resolution* resolution)
{
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, compression = COMPRESSION_NONE, photometric = 0,
             planar = PLANARCONFIG_CONTIG;
    if (!TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(in, TIFFTAG_IMAGELENGTH, &height))
        return fail(error, QStringLiteral("the page has no image size"));
    if (width == 0 || height == 0 || width > TiffLimits::kMaxImageSide || height > TiffLimits::kMaxImageSide)
        return fail(error, QStringLiteral("the page size %1 x %2 is outside 1 to %3 pixels")
                               .arg(width)
                               .arg(height)
                               .arg(TiffLimits::kMaxImageSide));
    TIFFGetFieldDefaulted(in, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(in, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(in, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(in, TIFFTAG_PLANARCONFIG, &planar);
    if (!TIFFGetField(in, TIFFTAG_PHOTOMETRIC, &photometric))
        return fail(error, QStringLiteral("the page has no photometric interpretation"));
    if (bits == 0 || bits > TiffLimits::kMaxBitsPerSample || samples == 0 ||
        samples > TiffLimits::kMaxSamplesPerPixel)
        return fail(error,
                    QStringLiteral("the page has %1 bits x %2 samples per pixel").arg(bits).arg(samples));
    // Old-style JPEG can keep its tables elsewhere in the file, reached through offsets in tags,
    // so copying the strips alone would lose them.
    if (compression == COMPRESSION_OJPEG)
        return fail(error, QStringLiteral("old-style JPEG pages cannot be copied unchanged"));
    // Raw samples wider than a byte are stored in the file's byte order.
    if (bits > 8 && TIFFIsByteSwapped(in) != TIFFIsByteSwapped(out))
        return fail(error, QStringLiteral("the page's byte order differs from the target file's"));

    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(out, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, planar);
    // Setting the tile size is also what makes libtiff treat the output as tiled, which copyData
    // relies on when it counts tiles.
    if (TIFFIsTiled(in)) {
        uint32_t tileWidth = 0, tileLength = 0;
        TIFFGetField(in, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(in, TIFFTAG_TILELENGTH, &tileLength);
        TIFFSetField(out, TIFFTAG_TILEWIDTH, tileWidth);
        TIFFSetField(out, TIFFTAG_TILELENGTH, tileLength);
    } else {
        uint32_t rows = height;
        TIFFGetFieldDefaulted(in, TIFFTAG_ROWSPERSTRIP, &rows);
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, rows);
    }
    copyDescriptiveTags(in, out, compression, photometric, bits);
    // Comes after copyDescriptiveTags so that the given values overwrite the page's own.
    if (resolution) {
        TIFFSetField(out, TIFFTAG_XRESOLUTION, float(resolution->x));
        TIFFSetField(out, TIFFTAG_YRESOLUTION, float(resolution->y));
        TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, resolution->unit);
    }
    copyAsciiTags(in, out, replaced);
    copyOtherArrayTags(in, out);
    uint16_t number = 0, total = 0;
    // The tag counts pages from 0: page 3 of 10 is stored as 2 and 10.
    if (TIFFGetField(in, TIFFTAG_PAGENUMBER, &number, &total))
        TIFFSetField(out, TIFFTAG_PAGENUMBER, uint16_t(pageNumber - 1), uint16_t(pageCount));

    if (!copyData(in, out, error)) return false;
    // The directory records where each strip landed and its length, so it is written after the
    // data. It also leaves the output with a fresh directory for the next page.
    if (!TIFFWriteDirectory(out)) return fail(error, QStringLiteral("cannot write the page's directory"));
    return true;
}
} // namespace TiffPageCopy
