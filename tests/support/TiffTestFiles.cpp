/*
 * Writes small TIFF files with libtiff whose content follows from a kind and a seed, and reads
 * files back so that tests can compare pages. Each page goes through writePage(), which sets the
 * tags, writes strips or tiles and closes the directory. The readers open the file anew for each
 * call and count pages from 1, while libtiff counts directories from 0. fingerprint() is the main
 * comparison: it covers the chief tags, the stored bytes and the decoded pixels of a page.
 */
#include "support/TiffTestFiles.h"

#include "platform/imaging/TiffFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <memory>
#include <tiffio.h>
#include <vector>

namespace TiffTestFiles {
namespace {
// Lets a unique_ptr close the file on every way out of a function; a null handle from a failed
// open is not passed to it.
struct Closer
{
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using Tiff = std::unique_ptr<TIFF, Closer>;

Tiff open(const QString& path, const char* mode)
{
    return Tiff(TIFFOpen(QFile::encodeName(path).constData(), mode));
}

uint32_t next(uint32_t& state)
{
    // The state wraps at 32 bits; the weak low 8 bits are dropped, so results lie below 2^24.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// Lines of black "words" of random lengths on white, different for every seed.
std::vector<unsigned char> bilevelRows(uint32_t width, uint32_t height, int seed)
{
    // Rows are padded to whole bytes: 640 pixels take 80 bytes, 641 would take 81.
    const uint32_t stride = (width + 7) / 8;
    std::vector<unsigned char> bits(stride * height, 0);
    // The odd factor gives different seeds different start states, and the added 1 keeps seed 0
    // from starting at 0.
    uint32_t state = uint32_t(seed) * 7919u + 1u;
    // Text lines are 10 rows high and start every 20 rows; at height 400 the tops run from 10 to
    // 370.
    for (uint32_t top = 10; top + 12 < height; top += 20) {
        uint32_t x = 8 + next(state) % 16;
        while (x + 10 < width) {
            const uint32_t word = 6 + next(state) % 40;
            for (uint32_t y = top; y < top + 10; ++y)
                for (uint32_t c = x; c < std::min(x + word, width - 4); ++c)
                    if ((next(state) & 7) != 0) bits[y * stride + c / 8] |= uint8_t(0x80 >> (c % 8));
            x += word + 5 + next(state) % 8;
        }
    }
    return bits;
}

bool writePage(TIFF* tif, const Page& page)
{
    const QByteArray software = "Test Scanner " + QByteArray::number(page.seed);
    // Seconds stay between 10 and 59 for seeds from 0 up, which keeps the two digits the TIFF date
    // format needs: seed 53 gives 13.
    const QByteArray date = QByteArray("2024:01:02 03:04:") + QByteArray::number(10 + page.seed % 50);
    TIFFSetField(tif, TIFFTAG_SOFTWARE, software.constData());
    TIFFSetField(tif, TIFFTAG_DATETIME, date.constData());
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    std::vector<unsigned char> data;
    uint32_t width = 0, height = 0, stride = 0;
    switch (page.kind) {
    case Kind::Bilevel:
        // The width tells pages apart in pageWidths(): seed 7 gives 656. Seeds that differ by a
        // multiple of five share a width.
        width = 640 + uint32_t(page.seed % 5) * 8;
        height = 400;
        stride = (width + 7) / 8;
        data = bilevelRows(width, height, page.seed);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        // With this photometric a 0 bit is white, which is why bilevelRows() starts from zeroed
        // bytes and sets bits for black.
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 200.0);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 200.0);
        break;
    case Kind::Colour:
        width = 120;
        height = 90;
        stride = width * 3;
        data.resize(stride * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                unsigned char* p = &data[y * stride + x * 3];
                // Values wrap at 256: x = 119 with seed 20 gives 258, stored as 2.
                p[0] = uint8_t(x * 2 + page.seed);
                p[1] = uint8_t(y * 3);
                p[2] = uint8_t((x ^ y) + page.seed * 13);
            }
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // The predictor tag belongs to the LZW codec, so libtiff knows it only once the
        // compression is set. The JPEG tags below depend on that order too.
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 150.0);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 150.0);
        break;
    case Kind::Jpeg:
        width = 64;
        height = 48;
        stride = width * 3;
        data.resize(stride * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                unsigned char* p = &data[y * stride + x * 3];
                p[0] = uint8_t(x * 4);
                p[1] = uint8_t(y * 5 + page.seed * 20);
                p[2] = uint8_t(128 + page.seed);
            }
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        // The file stores YCbCr, but this mode makes libtiff take RGB rows and convert them
        // itself; the rows built above fit only with it.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 80);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0);
        break;
    case Kind::Tiled:
        // No rows are prepared for this kind; its pixels are computed tile by tile further down,
        // so data and stride stay unused.
        width = 40;
        height = 36;
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 96.0);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 96.0);
        break;
    case Kind::Grey16:
        width = 64;
        height = 48;
        stride = width * 2;
        data.resize(stride * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                // The largest value without the seed is 63 * 1000 + 47 * 7 = 63329, so seeds up to
                // 2206 do not overflow 16 bits.
                const uint16_t v = uint16_t(x * 1000 + y * 7 + page.seed);
                // Samples go in using the machine's byte order, as libtiff expects; it swaps them
                // itself when the file's order differs.
                std::memcpy(&data[y * stride + x * 2], &v, 2);
            }
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0);
        break;
    }
    if (page.privateTags) {
        // libtiff refuses to set a tag it does not know, so the private one is registered first.
        // TIFF_VARIABLE2 together with the pass-count flag means that the value is given as a
        // 32-bit count and a pointer.
        static const TIFFFieldInfo info{kPrivateTag,
                                        TIFF_VARIABLE2,
                                        TIFF_VARIABLE2,
                                        TIFF_BYTE,
                                        FIELD_CUSTOM,
                                        1,
                                        1,
                                        const_cast<char*>("TestPrivate")};
        TIFFMergeFieldInfo(tif, &info, 1);
        const QByteArray bytes = "private bytes of page " + QByteArray::number(page.seed);
        TIFFSetField(tif, kPrivateTag, uint32_t(bytes.size()), bytes.constData());
        const QByteArray xmp =
            "<x:xmpmeta xmlns:x='adobe:ns:meta/'>" + QByteArray::number(page.seed) + "</x:xmpmeta>";
        TIFFSetField(tif, TIFFTAG_XMLPACKET, uint32_t(xmp.size()), xmp.constData());
    }
    // The numbers are markers and do not describe the page's place in the file: seed 3 reads back
    // from pageNumber() as {3, 99}.
    if (page.pageNumber) TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(page.seed), uint16_t(99));
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (page.kind == Kind::Tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16u);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16u);
        std::vector<unsigned char> tile(16 * 16);
        // The 40 x 36 image takes 3 x 3 tiles of 16, and the right and bottom ones reach past its
        // edges. Rows below the image repeat the last one, so ty = 32 and y = 10 uses row 35,
        // while columns past the right edge carry on the gradient.
        for (uint32_t ty = 0; ty < height; ty += 16)
            for (uint32_t tx = 0; tx < width; tx += 16) {
                for (uint32_t y = 0; y < 16; ++y)
                    for (uint32_t x = 0; x < 16; ++x)
                        tile[y * 16 + x] =
                            uint8_t(std::min(ty + y, height - 1) * 5 + (tx + x) * 3 + page.seed);
                if (TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0) < 0) return false;
            }
        return TIFFWriteDirectory(tif) == 1;
    }
    // A bilevel page is one strip. The others get 16 rows a strip, so 90 rows make six strips, the
    // last with 10 rows. JPEG with libtiff's default 2 x 2 colour subsampling needs a multiple of
    // 16 here.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, page.kind == Kind::Bilevel ? height : 16u);
    // Rows go in from top to bottom, because a compressed strip can only be written in sequence.
    for (uint32_t y = 0; y < height; ++y)
        if (TIFFWriteScanline(tif, &data[y * stride], y, 0) < 0) return false;
    // This ends the page; the next tags set on the handle belong to a new one.
    return TIFFWriteDirectory(tif) == 1;
}
} // namespace

bool write(const QString& path, const QList<Page>& pages, const char* mode)
{
    Tiff tif = open(path, mode);
    if (!tif) return false;
    // A page that fails stops the work, but those before it may already be in the file. The handle
    // closes on return, so callers can read the file straight away.
    for (const Page& page : pages)
        if (!writePage(tif.get(), page)) return false;
    return true;
}

bool writeBilevel(const QString& path, const QList<int>& seeds)
{
    QList<Page> pages;
    for (int seed : seeds)
        pages.append({Kind::Bilevel, seed});
    return write(path, pages);
}

QByteArray bilevelBytes(int seed)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("page.tif"));
    if (!folder.isValid() || !writeBilevel(path, {seed})) return {};
    QFile file(path);
    // The bytes are in memory before the temporary folder and its file are removed.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray fingerprint(const QString& path, int page)
{
    Tiff tif = open(path, "r");
    if (!tif || !TIFFSetDirectory(tif.get(), tdir_t(page - 1))) return {};
    TIFF* t = tif.get();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, compression = 0, photometric = 0, predictor = 0, unit = 0;
    float xres = 0, yres = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Asked only for LZW, since the tag belongs to the codec; for other compressions 0 goes into
    // the hash.
    if (compression == COMPRESSION_LZW) TIFFGetFieldDefaulted(t, TIFFTAG_PREDICTOR, &predictor);
    TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres);
    // The spaces keep neighbouring numbers apart, so that 12 3 and 1 23 do not hash alike. Page
    // number, XMP and private tags are left out, so a change to those alone keeps the fingerprint.
    const QByteArray tags = QByteArray::number(width) + ' ' + QByteArray::number(height) + ' ' +
                            QByteArray::number(bits) + ' ' + QByteArray::number(samples) + ' ' +
                            QByteArray::number(compression) + ' ' + QByteArray::number(photometric) + ' ' +
                            QByteArray::number(predictor) + ' ' + QByteArray::number(unit) + ' ' +
                            QByteArray::number(xres) + ' ' + QByteArray::number(yres);
    hash.addData(tags);
    for (uint32_t tag : {TIFFTAG_SOFTWARE, TIFFTAG_DATETIME}) {
        const char* text = nullptr;
        // A missing text is hashed as "-", so losing the tag changes the result.
        hash.addData(TIFFGetField(t, tag, &text) && text ? QByteArray(text) : QByteArray("-"));
    }
    // This has to come before the sizes are asked and the strips decoded, since both then refer to
    // RGB pixels. The raw bytes read first are not affected.
    if (compression == COMPRESSION_JPEG) TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    const bool tiled = TIFFIsTiled(t);
    const uint32_t strips = tiled ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
    std::vector<unsigned char> buffer;
    // The first pass hashes the data as stored, so a page that was compressed again differs even
    // if its pixels are the same.
    for (uint32_t i = 0; i < strips; ++i) {
        buffer.resize(TIFFGetStrileByteCount(t, i));
        const tmsize_t size = tmsize_t(buffer.size());
        if ((tiled ? TIFFReadRawTile(t, i, buffer.data(), size)
                   : TIFFReadRawStrip(t, i, buffer.data(), size)) != size)
            return {};
        hash.addData(QByteArrayView(buffer.data(), qsizetype(buffer.size())));
    }
    buffer.resize(size_t(tiled ? TIFFTileSize(t) : TIFFStripSize(t)));
    for (uint32_t i = 0; i < strips; ++i) {
        const tmsize_t size = tmsize_t(buffer.size());
        const tmsize_t got = tiled ? TIFFReadEncodedTile(t, i, buffer.data(), size)
                                   : TIFFReadEncodedStrip(t, i, buffer.data(), size);
        if (got < 0) return {};
        // Only the bytes decoded are hashed, as the last strip may be short: a colour page has
        // strips of 16 * 360 = 5760 bytes and a last one of 3600.
        hash.addData(QByteArrayView(buffer.data(), qsizetype(got)));
    }
    // A result is 32 raw bytes and a failure is empty. Two failures compare equal, so a test
    // should also check that the fingerprint is not empty.
    return hash.result();
}

QList<int> pageWidths(const QString& path)
{
    QList<int> widths;
    const int pages = TiffFile::pageCount(path);
    for (int p = 1; p <= pages; ++p) {
        TiffFile::PageInfo info;
        // An unreadable page keeps its place as -1, so entry p - 1 is still page p.
        widths << (TiffFile::pageInfo(path, p, &info) ? int(info.width) : -1);
    }
    return widths;
}

QList<QByteArray> fingerprints(const QString& path)
{
    QList<QByteArray> result;
    Tiff tif = open(path, "r");
    if (!tif) return result;
    const int count = TIFFNumberOfDirectories(tif.get());
    // The handle was needed only for the count; fingerprint() opens the file itself. A page it
    // cannot read leaves an empty entry, so the list is as long as the page count.
    tif.reset();
    for (int p = 1; p <= count; ++p)
        result.append(fingerprint(path, p));
    return result;
}

QByteArray tagBytes(const QString& path, int page, uint32_t tag)
{
    Tiff tif = open(path, "r");
    uint32_t count = 0;
    const char* data = nullptr;
    // Fits only tags that libtiff returns as a 32-bit count and a pointer, such as XMP or the
    // private tag; others would fill these variables differently.
    if (!tif || !TIFFSetDirectory(tif.get(), tdir_t(page - 1)) ||
        !TIFFGetField(tif.get(), tag, &count, &data) || !data)
        return {};
    // The data belongs to the open handle, so it is copied before the handle closes.
    return QByteArray(data, qsizetype(count));
}

std::pair<int, int> pageNumber(const QString& path, int page)
{
    Tiff tif = open(path, "r");
    uint16_t number = 0, total = 0;
    if (!tif || !TIFFSetDirectory(tif.get(), tdir_t(page - 1)) ||
        !TIFFGetField(tif.get(), TIFFTAG_PAGENUMBER, &number, &total))
        return {-1, -1};
    return {number, total};
}

QList<uint64_t> stripOffsets(const QString& path, int page)
{
    QList<uint64_t> result;
    Tiff tif = open(path, "r");
    if (!tif || !TIFFSetDirectory(tif.get(), tdir_t(page - 1))) return result;
    // Offsets count from the start of the file and so show where a page's data lies.
    for (uint32_t i = 0; i < TIFFNumberOfStrips(tif.get()); ++i)
        result.append(TIFFGetStrileOffset(tif.get(), i));
    return result;
}
qsizetype firstEntry(const QByteArray& bytes, uint16_t tag)
{
    // Walks the first directory by hand. The bytes must be a complete classic TIFF in the
    // machine's own byte order, as nothing here checks bounds or swaps; the directory's offset is
    // at byte 4.
    uint32_t ifd;
    std::memcpy(&ifd, bytes.constData() + 4, 4);
    uint16_t count;
    std::memcpy(&count, bytes.constData() + ifd, 2);
    for (uint16_t i = 0; i < count; ++i) {
        // Entries of 12 bytes follow the 2-byte count: with the directory at 8 they start at 10,
        // 22, 34. The position returned is that of the entry's tag; its value or offset field lies
        // 8 bytes further.
        const qsizetype at = qsizetype(ifd) + 2 + 12 * i;
        uint16_t t;
        std::memcpy(&t, bytes.constData() + at, 2);
        if (t == tag) return at;
    }
    return -1;
}

} // namespace TiffTestFiles
