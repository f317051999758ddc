/*
 * Reads and edits TIFF files by page number, counted from 1. Most functions open a file with
 * openReader(), which walks all its directories, and then reach a page with selectPage(). Edits
 * build a list of PageRefs in the final page order, and rewrite() copies them into a temporary
 * beside the target, which commit() puts in place at the end; the target can therefore also be a
 * source. PageWriter follows the same path one page at a time. appendPageInPlace() is the
 * exception and writes directly into its destination. Failures come back as false, or 0 from
 * pageCount(), with a text in error if the caller passed one.
 */
#include "platform/imaging/TiffFile.h"

#include "platform/imaging/TiffHandle.h"
#include "platform/imaging/TiffLimits.h"
#include "platform/imaging/TiffPageCopy.h"
#include "platform/system/FileOps.h"
#include "platform/system/TempBeside.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRandomGenerator>

#include <cstdio>
#include <cstring>
#include <memory>
#include <tiffio.h>
#include <vector>

namespace TiffFile {
namespace {
// Always returns false, so a caller can set the message and leave in one statement. A null error
// is allowed and the text is then dropped.
[[nodiscard]] bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

// A TIFF open for reading, with its page count checked against the limits.
struct Reader
{
    std::unique_ptr<TiffHandle> handle;
    int pages = 0;
    // Where each page's directory starts, so any page is reached in one step rather than
    // by following the page list from the first.
    std::vector<uint64_t> offsets;
    // Valid only once openReader() has created the handle; before that the pointer is null.
    TIFF* tif() const { return handle->get(); }
};

[[nodiscard]] bool openReader(const QString& file, Reader* reader, QString* error)
{
    const QFileInfo info(file);
    if (file.isEmpty()) return fail(error, QStringLiteral("No file name given"));
    if (!info.exists()) return fail(error, QStringLiteral("File not found: %1").arg(file));
    if (!info.isFile()) return fail(error, QStringLiteral("Not a file: %1").arg(file));
    // The checks above return before this line, so a missing file leaves the handle null, while a
    // file that is no TIFF leaves a handle that is not open. PageChecker::decodes() tests for
    // both.
    reader->handle = std::make_unique<TiffHandle>(file, "r");
    if (!reader->handle->isOpen())
        return fail(error,
                    reader->handle->failure(QStringLiteral("Cannot read %1 as a TIFF file").arg(file)));
    // Every directory is read once here, so a page list that ends in a broken link or
    // a page whose tags cannot all be read is found before anything is written: a copy
    // would silently lose them.
    reader->offsets.assign(1, TIFFCurrentDirOffset(reader->tif()));
    // Opening has already read the first directory, so the loop starts with the second. The limit
    // is tested before each addition: a file with exactly kMaxPages pages passes and one more is
    // refused.
    while (TIFFReadDirectory(reader->tif())) {
        if (int(reader->offsets.size()) >= TiffLimits::kMaxPages)
            return fail(error,
                        QStringLiteral("%1 has more than %2 pages").arg(file).arg(TiffLimits::kMaxPages));
        reader->offsets.push_back(TIFFCurrentDirOffset(reader->tif()));
    }
    // TIFFReadDirectory returns 0 both at the end of the list and on a broken link; only the error
    // count tells them apart. The walk does not go back to page 1, so callers select a page before
    // reading its tags.
    if (reader->handle->errorCount() > 0)
        return fail(error, reader->handle->failure(QStringLiteral("%1 is damaged").arg(file)));
    reader->pages = int(reader->offsets.size());
    return true;
}

[[nodiscard]] bool selectPage(const Reader& reader, int page, QString* error)
{
    // This also refuses every page of a reader that openReader() did not finish, because its page
    // count is still 0.
    if (page < 1 || page > reader.pages)
        return fail(error, QStringLiteral("Page %1 is outside 1 to %2 of %3")
                               .arg(page)
                               .arg(reader.pages)
                               .arg(reader.handle->path()));
    // Errors are counted from here, so a problem reported earlier on this handle, say while
    // decoding another page, does not make this page fail.
    const int errors = reader.handle->errorCount();
    const uint64_t offset = reader.offsets[size_t(page - 1)];
    // Staying on the current page saves reading its directory again. A real change of page ends
    // the life of pointers that TIFFGetField returned for the old one.
    if (TIFFCurrentDirOffset(reader.tif()) == offset) return true;
    if (!TIFFSetSubDirectory(reader.tif(), offset) || reader.handle->errorCount() > errors)
        return fail(error,
                    reader.handle->failure(
                        QStringLiteral("Cannot read page %1 of %2").arg(page).arg(reader.handle->path())));
    return true;
}

[[nodiscard]] bool samePath(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    // canonicalFilePath() resolves links and is empty for a file that does not exist. If either
    // path has none, the absolute paths are compared as text.
    if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// The Reader is borrowed: it must stay at its address, with its handle open, until writeInto() has
// copied the page.
struct PageRef
{
    const Reader* reader;
    int page;
};

// Writes the pages into a new file of the temporary, in the byte order and the classic
// or BigTIFF form of the file like.
[[nodiscard]] bool writeInto(const TempBeside& temp, const Reader& like, const QList<PageRef>& pages,
                             const QMap<int, TiffPageCopy::AsciiTags>& tags, QString* error)
{
    if (pages.isEmpty()) return fail(error, QStringLiteral("No pages to write"));
    if (pages.size() > TiffLimits::kMaxPages)
        return fail(error, QStringLiteral("More than %1 pages to write").arg(TiffLimits::kMaxPages));
    TIFF* first = like.tif();
    // The mode string carries the file form: a big-endian BigTIFF gives "wb8", a little-endian
    // classic file "wl".
    QByteArray mode = "w";
    mode += TIFFIsBigEndian(first) ? "b" : "l";
    if (TIFFIsBigTIFF(first)) mode += "8";
    TiffHandle out(temp.path(), mode.constData());
    if (!out.isOpen()) return fail(error, out.failure(QStringLiteral("Cannot write %1").arg(temp.path())));
    for (int i = 0; i < pages.size(); ++i) {
        const PageRef& ref = pages[i];
        // Neighbouring entries may name different files or the same page twice. Each Reader has
        // its own position, so every entry is selected just before it is copied.
        if (!selectPage(*ref.reader, ref.page, error)) return false;
        QString why;
        // tags is keyed by the index in the new file, counted from 0, not by the source page
        // number. Page number and total go along as i + 1 and the size of the list.
        if (!TiffPageCopy::copyCurrentPage(ref.reader->tif(), out.get(), tags.value(i), i + 1,
                                           int(pages.size()), &why)) {
            const QString what = QStringLiteral("Cannot copy page %1 of %2: %3")
                                     .arg(ref.page)
                                     .arg(ref.reader->handle->path(), why);
            // Reading and writing use separate handles, each with its own error record. What the
            // source reported is joined to the message here, because out.failure() speaks for the
            // output file only.
            const QString library = ref.reader->handle->failure(QString());
            return fail(error, out.failure(library.isEmpty() ? what : what + library));
        }
    }
    // Closed explicitly rather than by the destructor, so that an error in writing the last data
    // still stops the commit.
    if (!out.close()) return fail(error, out.failure(QStringLiteral("Cannot finish %1").arg(temp.path())));
    return true;
}

[[nodiscard]] bool rewrite(const QString& target, const Reader& like, const QList<PageRef>& pages,
                           const QMap<int, TiffPageCopy::AsciiTags>& tags, QString* error)
{
    // The target is not opened for writing here. When any step fails, commit() is not reached,
    // which matters because target is often the very file that like and pages read from.
    TempBeside temp(target);
    if (!temp.created(error)) return false;
    return writeInto(temp, like, pages, tags, error) && temp.commit(error);
}

QList<PageRef> range(const Reader& reader, int first, int last)
{
    // An empty result is normal when last is below first. insertPages() and splitPages() rely on
    // that at the edges: range(reader, 1, 0) adds nothing. The entries point at the caller's
    // Reader, not at a copy.
    QList<PageRef> pages;
    for (int p = first; p <= last; ++p)
        pages.append({&reader, p});
    return pages;
}

[[nodiscard]] bool copyBytes(const QString& from, const QString& to, QString* error)
{
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("Cannot read %1").arg(from));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(error, QStringLiteral("Cannot write %1").arg(to));
    QByteArray chunk;
    // Copies in blocks of 1 MiB. An empty block means either the end or a read error, which is why
    // in.error() is checked after the loop.
    while (!(chunk = in.read(1 << 20)).isEmpty())
        if (out.write(chunk) != chunk.size()) return fail(error, QStringLiteral("Cannot write %1").arg(to));
    if (in.error() != QFileDevice::NoError) return fail(error, QStringLiteral("Cannot read %1").arg(from));
    // write() may only have filled QFile's buffer, so a full disk can show up first at this flush.
    if (!out.flush()) return fail(error, QStringLiteral("Cannot write %1").arg(to));
    return true;
}
[[nodiscard]] bool readInfo(TIFF* tif, const QString& file, int page, PageInfo* info, QString* error)
{
    // Filled on the side and handed over at the end, so a page without a size leaves the caller's
    // info untouched.
    PageInfo result;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &result.width) ||
        !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &result.height))
        return fail(error, QStringLiteral("Page %1 of %2 has no image size").arg(page).arg(file));
    // The Defaulted calls supply the TIFF default for a missing tag. Photometric, resolution and
    // the texts use the plain call, so without the tag they keep the initial values of PageInfo.
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &result.bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &result.samplesPerPixel);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &result.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &result.resolutionUnit);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &result.planarConfig);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &result.orientation);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &result.photometric);
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra)) result.extraSamples = extraCount;
    result.tiled = TIFFIsTiled(tif);
    // TIFFGetField takes untyped arguments and writes through the pointers, so each variable must
    // have the exact type the library uses for that tag, here float.
    float x = 0, y = 0;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x)) result.xResolution = x;
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y)) result.yResolution = y;
    // The library owns the string and reuses it when another page is read, so it is copied into a
    // QString at once.
    const char* text = nullptr;
    if (TIFFGetField(tif, TIFFTAG_SOFTWARE, &text) && text) result.software = QString::fromLatin1(text);
    text = nullptr;
    if (TIFFGetField(tif, TIFFTAG_DATETIME, &text) && text) result.dateTime = QString::fromLatin1(text);
    *info = result;
    return true;
}
// ASCII tag of the current page, cut at its first NUL and read as Latin-1. False when the
// page lacks it, *notText set when the tag is of another type.
[[nodiscard]] bool currentTagText(TIFF* tif, uint32_t tag, QString* value, bool* notText)
{
    *notText = false;
    // No field means that neither the library nor this file knows the tag. That counts as a
    // missing tag, not as one of the wrong type.
    const TIFFField* field = TIFFFindField(tif, tag, TIFF_ANY);
    if (!field) return false;
    if (TIFFFieldDataType(field) != TIFF_ASCII) {
        *notText = true;
        return false;
    }
    const char* text = nullptr;
    // Some tags, among them those the library has no definition for, hand out a count before the
    // pointer. Such text need not end in a NUL, so qstrnlen() looks no further than count.
    if (TIFFFieldPassCount(field)) {
        uint32_t count = 0;
        if (!TIFFGetField(tif, tag, &count, &text) || !text) return false;
        *value = QString::fromLatin1(QByteArray(text, qsizetype(qstrnlen(text, count))));
        return true;
    }
    if (!TIFFGetField(tif, tag, &text) || !text) return false;
    *value = QString::fromLatin1(text);
    return true;
}

// Two 64-bit hashes of a block of bytes under seeds drawn once per process: nobody can
// make two different pages meet on purpose, and by chance they meet once in 2^128.
struct Hash128
{
    size_t a = 0, b = 0;
};

Hash128 hashBytes(const void* data, size_t size)
{
    // The seeds are drawn on the first call and then stay. Hashes can be compared within one run
    // of the program but mean nothing when stored for another.
    static const std::pair<size_t, size_t> seeds = [] {
        QRandomGenerator* random = QRandomGenerator::system();
        return std::pair<size_t, size_t>(size_t(random->generate64()), size_t(random->generate64()));
    }();
    return {qHashBits(data, size, seeds.first), qHashBits(data, size, seeds.second)};
}

// Appends the value's bytes as they lie in memory, which is enough for data that is only hashed.
// Use it for plain numbers; a struct with padding would bring in undefined bytes.
template <typename T> void put(QByteArray& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), qsizetype(sizeof value));
}

// The decoding tags of the current page and the hashes of its strips, or nothing when
// the page is not in a form the page reader decodes from these tags alone.
QByteArray currentPageFingerprint(TIFF* tif, std::vector<unsigned char>& buffer)
{
    // TIFFGetField leaves a variable alone when its tag is missing, so the starting values below
    // stand in for absent tags.
    uint32_t width = 0, height = 0, pieceWidth = 0, pieceLength = 0;
    uint16_t bits = 1, samples = 1, compression = COMPRESSION_NONE, photometric = 0,
             planar = PLANARCONFIG_CONTIG, sampleFormat = SAMPLEFORMAT_UINT, inkSet = INKSET_CMYK,
             orientation = ORIENTATION_TOPLEFT, fillOrder = FILLORDER_MSB2LSB, predictor = 1;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
        return {};
    // Kept as a value of its own in the print. A missing tag leaves photometric at 0, which is
    // also the code of MINISWHITE, and the two kinds of page would otherwise look alike.
    const bool hasPhotometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
    TIFFGetField(tif, TIFFTAG_PREDICTOR, &predictor);
    // The forms decoded from the samples and the tags below; the others (YCbCr, Lab,
    // old-style JPEG, ...) go through the library's colour conversion, which reads more.
    const bool known = photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
                       photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_PALETTE ||
                       photometric == PHOTOMETRIC_SEPARATED || !hasPhotometric;
    if (!known || compression == COMPRESSION_OJPEG || bits == 0 || bits > TiffLimits::kMaxBitsPerSample ||
        samples == 0 || samples > TiffLimits::kMaxSamplesPerPixel)
        return {};
    const bool tiled = TIFFIsTiled(tif);
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &pieceWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &pieceLength);
    } else {
        pieceLength = height;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &pieceLength);
    }
    // Everything that affects decoding is strung together here, and only the hash of it leaves the
    // function. The strips are hashed as stored, so the same picture compressed in another way
    // gets another print.
    QByteArray form;
    for (uint32_t v : {width, height, pieceWidth, pieceLength, uint32_t(tiled), uint32_t(hasPhotometric)})
        put(form, v);
    for (uint16_t v : {bits, samples, compression, photometric, planar, sampleFormat, inkSet, orientation,
                       fillOrder, predictor})
        put(form, v);
    uint32_t faxOptions = 0;
    if (TIFFGetField(tif, TIFFTAG_GROUP3OPTIONS, &faxOptions)) put(form, faxOptions);
    // The marker bytes keep optional values apart. Without them a page with only Group 3 options
    // of 1 and a page with only Group 4 options of 1 would add the same bytes.
    put(form, uint8_t(0));
    if (TIFFGetField(tif, TIFFTAG_GROUP4OPTIONS, &faxOptions)) put(form, faxOptions);
    put(form, uint8_t(0));
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extra)
        form.append(reinterpret_cast<const char*>(extra), qsizetype(extraCount) * 2);
    put(form, extraCount);
    double low = 0, high = 0;
    if (TIFFGetField(tif, TIFFTAG_SMINSAMPLEVALUE, &low) && TIFFGetField(tif, TIFFTAG_SMAXSAMPLEVALUE, &high)) {
        put(form, low);
        put(form, high);
    }
    put(form, uint8_t(1));
    if (photometric == PHOTOMETRIC_PALETTE && bits <= 16) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) && red && green && blue) {
            // A palette has 2^bits entries of 2 bytes for each colour: 8 bits give 2 << 8 = 512
            // bytes. The limit of 16 bits above keeps the shift and the length in range.
            const qsizetype bytes = qsizetype(2) << bits;
            for (const uint16_t* map : {red, green, blue})
                form.append(reinterpret_cast<const char*>(map), bytes);
        }
    }
    put(form, uint8_t(2));
    uint32_t tablesSize = 0;
    void* tables = nullptr;
    // JPEG strips may leave their quantisation and Huffman tables to this shared tag, so equal
    // strips with different tables decode to different pixels.
    if (compression == COMPRESSION_JPEG && TIFFGetField(tif, TIFFTAG_JPEGTABLES, &tablesSize, &tables) && tables)
        form.append(static_cast<const char*>(tables), qsizetype(tablesSize));
    put(form, tablesSize);

    const uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (count == 0 || count > TiffLimits::kMaxStrips) return {};
    for (uint32_t i = 0; i < count; ++i) {
        int sizeError = 0;
        const uint64_t size = TIFFGetStrileByteCountWithErr(tif, i, &sizeError);
        // The size is what the file states, so it is checked before the buffer grows to it.
        if (sizeError || size > TiffLimits::kMaxStripBytes) return {};
        // The buffer belongs to the caller and only grows, so one allocation can serve many strips
        // and pages. Only its first size bytes belong to the current strip.
        if (buffer.size() < size) buffer.resize(size);
        if (size) {
            const tmsize_t got = tiled ? TIFFReadRawTile(tif, i, buffer.data(), tmsize_t(size))
                                       : TIFFReadRawStrip(tif, i, buffer.data(), tmsize_t(size));
            if (got != tmsize_t(size)) return {};
        }
        // Size and hashes stand in for the strip's data, so form stays small however large the
        // page is. An empty strip is recorded as well, which keeps the strips in their places.
        const Hash128 strip = hashBytes(buffer.data(), size_t(size));
        put(form, size);
        put(form, strip.a);
        put(form, strip.b);
    }
    // A second hash brings the print to one fixed length, 16 bytes where size_t has 8, whatever
    // the number of strips.
    const Hash128 whole = hashBytes(form.constData(), size_t(form.size()));
    QByteArray print;
    put(print, whole.a);
    put(print, whole.b);
    return print;
}
} // namespace

int pageCount(const QString& file, QString* error)
{
    Reader reader;
    // 0 can only mean failure, as a file that opens has at least one page.
    return openReader(file, &reader, error) ? reader.pages : 0;
}

bool pageInfo(const QString& file, int page, PageInfo* info, QString* error)
{
    if (!info) return fail(error, QStringLiteral("No page information to fill"));
    Reader reader;
    if (!openReader(file, &reader, error) || !selectPage(reader, page, error)) return false;
    return readInfo(reader.tif(), file, page, info, error);
}

bool pageInfos(const QString& file, QList<PageInfo>* infos, QString* error)
{
    if (!infos) return fail(error, QStringLiteral("No page information to fill"));
    infos->clear();
    Reader reader;
    if (!openReader(file, &reader, error)) return false;
    // One open serves all pages, where calling pageInfo() for each would walk the whole file every
    // time. After a failure the list holds the pages before the bad one.
    for (int page = 1; page <= reader.pages; ++page) {
        PageInfo info;
        if (!selectPage(reader, page, error) || !readInfo(reader.tif(), file, page, &info, error))
            return false;
        infos->append(info);
    }
    return true;
}

bool pageFingerprints(const QString& file, QList<QByteArray>* prints, QString* error, uint32_t textTag)
{
    if (!prints) return fail(error, QStringLiteral("No fingerprints to fill"));
    prints->clear();
    const QFileInfo info(file);
    if (file.isEmpty()) return fail(error, QStringLiteral("No file name given"));
    if (!info.isFile()) return fail(error, QStringLiteral("File not found: %1").arg(file));
    // Does without openReader(): the prints are taken during the walk through the directories, so
    // each one is read once. The page limit and the damage check are therefore repeated in this
    // function.
    TiffHandle handle(file, "r");
    if (!handle.isOpen())
        return fail(error, handle.failure(QStringLiteral("Cannot read %1 as a TIFF file").arg(file)));
    std::vector<unsigned char> buffer;
    do {
        if (prints->size() >= TiffLimits::kMaxPages) {
            prints->clear();
            return fail(error, QStringLiteral("%1 has more than %2 pages").arg(file).arg(TiffLimits::kMaxPages));
        }
        QByteArray print = currentPageFingerprint(handle.get(), buffer);
        // A textTag of 0 turns this off. A page that has no print stays without one, since a print
        // of the text alone would make different pictures look equal.
        if (textTag && !print.isEmpty()) {
            // The tag's text joins the print of a page that has it (a page without it
            // keeps the print of its pixels); a tag that is no text leaves the page
            // without a print.
            QString text;
            bool notText = false;
            if (currentTagText(handle.get(), textTag, &text, &notText)) {
                const QByteArray bytes = text.toLatin1();
                const Hash128 textHash = hashBytes(bytes.constData(), size_t(bytes.size()));
                // With the length added, a tag holding an empty text still differs from no tag at
                // all: the print has 40 bytes instead of 16 where size_t has 8.
                put(print, qint64(bytes.size()));
                put(print, textHash.a);
                put(print, textHash.b);
            }
            if (notText) print.clear();
        }
        // Empty prints are added too, so index i always belongs to page i + 1. Callers must not
        // take two empty prints as a match.
        prints->append(print);
    } while (TIFFReadDirectory(handle.get()));
    // Checked after the walk, as a broken link ends the loop just like the last page does. The
    // prints collected so far are dropped, so no partial list is returned.
    if (handle.errorCount() > 0) {
        prints->clear();
        return fail(error, handle.failure(QStringLiteral("%1 is damaged").arg(file)));
    }
    return true;
}

bool readRawStrips(const QString& file, int page, QList<QByteArray>* strips, QString* error)
{
    if (!strips) return fail(error, QStringLiteral("No strips to fill"));
    strips->clear();
    Reader reader;
    if (!openReader(file, &reader, error) || !selectPage(reader, page, error)) return false;
    TIFF* tif = reader.tif();
    const bool tiled = TIFFIsTiled(tif);
    const uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (count > TiffLimits::kMaxStrips)
        return fail(error, QStringLiteral("Page %1 of %2 has %3 strips").arg(page).arg(file).arg(count));
    // The data is returned as stored, still compressed. An empty strip is added as an empty array,
    // so list positions match strip numbers.
    for (uint32_t i = 0; i < count; ++i) {
        int sizeError = 0;
        const uint64_t size = TIFFGetStrileByteCountWithErr(tif, i, &sizeError);
        if (sizeError || size > TiffLimits::kMaxStripBytes)
            return fail(error,
                        QStringLiteral("Strip %1 of page %2 of %3 is unusable").arg(i).arg(page).arg(file));
        // The bytes need no clearing first: the read below either fills all of them or the
        // function fails.
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        if (size) {
            const tmsize_t got = tiled ? TIFFReadRawTile(tif, i, data.data(), tmsize_t(size))
                                       : TIFFReadRawStrip(tif, i, data.data(), tmsize_t(size));
            if (got != tmsize_t(size))
                return fail(
                    error,
                    reader.handle->failure(
                        QStringLiteral("Cannot read strip %1 of page %2 of %3").arg(i).arg(page).arg(file)));
        }
        strips->append(data);
    }
    return true;
}

// Kept between calls so that checking many pages of a file walks its directories only once.
struct PageChecker::State
{
    QString file;
    Reader reader;
    bool opened = false;
    QString openError;
};

PageChecker::PageChecker(const QString& file) : m_state(std::make_unique<State>())
{
    m_state->file = file;
}

PageChecker::~PageChecker() = default;

bool PageChecker::decodes(int page, QString* error)
{
    State& s = *m_state;
    if (!s.opened) {
        // Set before the attempt, so a file that cannot be opened is tried once and later calls go
        // straight to the stored result.
        s.opened = true;
        // A failed open is seen on the next line, by the handle, with openError its reason.
        static_cast<void>(openReader(s.file, &s.reader, &s.openError));
    }
    if (!s.reader.handle || !s.reader.handle->isOpen()) return fail(error, s.openError);
    if (!selectPage(s.reader, page, error)) return false;
    TIFF* tif = s.reader.tif();
    // Taken after the page is selected, so that only errors from decoding this page count against
    // it.
    const int errors = s.reader.handle->errorCount();
    const bool tiled = TIFFIsTiled(tif);
    const uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    // The decoded size of a full strip or tile, not the stored one. It comes from the page's tags,
    // hence the limit before the buffer is allocated.
    const tmsize_t size = tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
    if (count == 0 || count > TiffLimits::kMaxStrips || size <= 0 ||
        uint64_t(size) > TiffLimits::kMaxStripBytes)
        return fail(error,
                    QStringLiteral("Page %1 of %2 has an unusable strip layout").arg(page).arg(s.file));
    std::vector<unsigned char> buffer(static_cast<size_t>(size));
    for (uint32_t i = 0; i < count; ++i) {
        const tmsize_t got = tiled ? TIFFReadEncodedTile(tif, i, buffer.data(), size)
                                   : TIFFReadEncodedStrip(tif, i, buffer.data(), size);
        // Both tests are needed: a decoder can report damage and still return bytes. A count below
        // size is accepted, because the last strip of a page is often shorter.
        if (got < 0 || s.reader.handle->errorCount() > errors)
            return fail(error, s.reader.handle->failure(
                                   QStringLiteral("Cannot decode page %1 of %2").arg(page).arg(s.file)));
    }
    return true;
}

// Members are destroyed in reverse order, so the output handle closes before the temporary it
// writes to is given up. Keep out declared after temp.
struct PageWriter::State
{
    std::unique_ptr<TempBeside> temp;
    std::unique_ptr<TiffHandle> out;
    int pageCount = 0;
    // Goes up only after a successful copy, so written + 1 is the number of the next page.
    int written = 0;
    // Sources of more than one page stay open, by path.
    QMap<QString, std::shared_ptr<Reader>> readers;
};

PageWriter::PageWriter() : m_state(std::make_unique<State>()) {}

PageWriter::~PageWriter() = default;

bool PageWriter::open(const QString& destination, const QString& like, int pageCount, QString* error)
{
    // Starting again drops an unfinished job at once, even if the checks below then refuse the new
    // one.
    m_state = std::make_unique<State>();
    if (destination.isEmpty()) return fail(error, QStringLiteral("No destination file given"));
    // The total has to be known in advance because addPage() passes it along with every page,
    // beginning with the first.
    if (pageCount < 1 || pageCount > TiffLimits::kMaxPages)
        return fail(error, QStringLiteral("%1 pages cannot be written").arg(pageCount));
    auto reader = std::make_shared<Reader>();
    if (!openReader(like, reader.get(), error)) return false;
    QByteArray mode = "w";
    mode += TIFFIsBigEndian(reader->tif()) ? "b" : "l";
    if (TIFFIsBigTIFF(reader->tif())) mode += "8";
    // The model file is often the first source too, so its reader goes into the cache. A reader of
    // a single page is closed when this function returns.
    if (reader->pages > 1) m_state->readers.insert(like, reader);
    m_state->temp = std::make_unique<TempBeside>(destination);
    if (!m_state->temp->created(error)) return false;
    m_state->out = std::make_unique<TiffHandle>(m_state->temp->path(), mode.constData());
    if (!m_state->out->isOpen())
        return fail(error,
                    m_state->out->failure(QStringLiteral("Cannot write %1").arg(m_state->temp->path())));
    m_state->pageCount = pageCount;
    return true;
}

bool PageWriter::addPage(const QString& source, int page, const QMap<uint32_t, QByteArray>& tags,
                         const PageInfo* resolution, QString* error)
{
    State& s = *m_state;
    if (!s.out || !s.out->isOpen()) return fail(error, QStringLiteral("No file is being written"));
    if (s.written >= s.pageCount)
        return fail(error, QStringLiteral("More than %1 pages to write").arg(s.pageCount));
    // Looked up by the path exactly as given, so two spellings of one file are opened twice.
    std::shared_ptr<Reader> reader = s.readers.value(source);
    if (!reader) {
        reader = std::make_shared<Reader>();
        if (!openReader(source, reader.get(), error)) return false;
        // Single-page sources are not kept, so joining thousands of one-page files does not hold
        // thousands of handles open.
        if (reader->pages > 1) s.readers.insert(source, reader);
    }
    // A failure up to this point has written nothing. The output stays open, and the caller may
    // still add another page in this place.
    if (!selectPage(*reader, page, error)) return false;
    TiffPageCopy::Resolution replaced;
    // Only the resolution and its unit are taken from the given PageInfo; its other fields are
    // ignored. With a null pointer nothing is replaced.
    if (resolution) {
        replaced.x = resolution->xResolution;
        replaced.y = resolution->yResolution;
        replaced.unit = resolution->resolutionUnit;
    }
    QString why;
    if (!TiffPageCopy::copyCurrentPage(reader->tif(), s.out->get(), tags, s.written + 1, s.pageCount, &why,
                                       resolution ? &replaced : nullptr)) {
        const QString what = QStringLiteral("Cannot copy page %1 of %2: %3").arg(page).arg(source, why);
        const QString library = reader->handle->failure(QString());
        // A copy that stopped halfway may have left part of a page in the output. Dropping the
        // handle makes every later addPage() and close() refuse, so that file is never committed.
        s.out.reset();
        return fail(error, library.isEmpty() ? what : what + library);
    }
    ++s.written;
    return true;
}

bool PageWriter::close(QString* error)
{
    State& s = *m_state;
    if (!s.out || !s.out->isOpen()) return fail(error, QStringLiteral("No file is being written"));
    // The sources are closed before the commit, as one of them may be the file being replaced.
    s.readers.clear();
    // Too few pages is an error, because the pages already written were given the full total.
    if (s.written != s.pageCount)
        return fail(error, QStringLiteral("%1 of %2 pages were written").arg(s.written).arg(s.pageCount));
    const bool closed = s.out->close();
    // The text is fetched while the handle still exists, even if it turns out not to be needed.
    // The handle is then released before commit() moves the file, and a second close() is refused.
    const QString why = s.out->failure(QStringLiteral("Cannot finish %1").arg(s.temp->path()));
    s.out.reset();
    if (!closed) return fail(error, why);
    return s.temp->commit(error);
}

bool readFaxStrip(const QString& file, int page, FaxStrip* strip, QString* error)
{
    if (!strip) return fail(error, QStringLiteral("No strip to fill"));
    // Returning false has two meanings, told apart by error: empty means the page is sound but not
    // in the form wanted and has to be decoded, while a text means reading failed. Clearing it
    // first keeps an old message from confusing the two.
    if (error) error->clear();
    Reader reader;
    if (!openReader(file, &reader, error) || !selectPage(reader, page, error)) return false;
    TIFF* tif = reader.tif();
    uint16_t compression = 0, bits = 0, samples = 0, fillOrder = 0, photometric = 0,
             orientation = ORIENTATION_TOPLEFT;
    // Only an upright page goes on as stored: a page whose orientation tag turns or mirrors
    // it is seen otherwise than its rows lie, and is decoded.
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    if (orientation != ORIENTATION_TOPLEFT) return false;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = PHOTOMETRIC_MINISWHITE;
    // The stored bytes are passed on without decoding, so they must be one complete Group 4
    // stream: one bit, one sample, normal bit order, a single strip. Any other page returns false
    // with error left empty.
    if (compression != COMPRESSION_CCITTFAX4 || bits != 1 || samples != 1 || fillOrder != FILLORDER_MSB2LSB ||
        TIFFIsTiled(tif) || TIFFNumberOfStrips(tif) != 1 ||
        (photometric != PHOTOMETRIC_MINISWHITE && photometric != PHOTOMETRIC_MINISBLACK))
        return false;
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) ||
        width == 0 || height == 0 || width > TiffLimits::kMaxImageSide || height > TiffLimits::kMaxImageSide)
        return fail(error, QStringLiteral("Page %1 of %2 has no usable image size").arg(page).arg(file));
    uint64_t* counts = nullptr;
    // The array belongs to the library. Reading entry 0 is enough because the page was just found
    // to have exactly one strip.
    if (!TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) || !counts || counts[0] == 0 ||
        counts[0] > TiffLimits::kMaxStripBytes)
        return fail(error, QStringLiteral("Page %1 of %2 has no usable strip").arg(page).arg(file));
    QByteArray data(qsizetype(counts[0]), Qt::Uninitialized);
    const tmsize_t read = TIFFReadRawStrip(tif, 0, data.data(), tmsize_t(data.size()));
    if (read != tmsize_t(data.size()))
        return fail(error, reader.handle->failure(
                               QStringLiteral("Cannot read the strip of page %1 of %2").arg(page).arg(file)));
    // The result is filled only after everything has succeeded, so a failed call leaves the
    // caller's strip as it was.
    strip->data = std::move(data);
    strip->width = width;
    strip->height = height;
    strip->blackIsZero = photometric == PHOTOMETRIC_MINISBLACK;
    return true;
}

bool readTag(const QString& file, int page, uint32_t tag, QString* value, QString* error)
{
    if (!value) return fail(error, QStringLiteral("No value to fill"));
    Reader reader;
    if (!openReader(file, &reader, error) || !selectPage(reader, page, error)) return false;
    bool notText = false;
    if (currentTagText(reader.tif(), tag, value, &notText)) return true;
    if (notText) return fail(error, QStringLiteral("Tag %1 is not a text tag").arg(tag));
    // A page without the tag is no error: the result is false with an empty text. A tag of another
    // type returns false with a message.
    if (error) error->clear();
    return false;
}

bool writeTag(const QString& file, int page, uint32_t tag, const QString& value, QString* error)
{
    // Checked before the file is opened. Every page is copied to change one tag, so only tags that
    // the page copy handles can be written.
    if (!TiffPageCopy::isCopiedAsciiTag(tag))
        return fail(error, QStringLiteral("Tag %1 is not a text tag that can be written").arg(tag));
    Reader reader;
    if (!openReader(file, &reader, error)) return false;
    if (page < 1 || page > reader.pages)
        return fail(error,
                    QStringLiteral("Page %1 is outside 1 to %2 of %3").arg(page).arg(reader.pages).arg(file));
    QByteArray text = value.toLatin1();
    // Cut at the first NUL as currentTagText() does, so the value reads back the same: "AB", NUL,
    // "CD" is stored as "AB". Characters outside Latin-1 are already lost in the conversion above.
    if (const qsizetype nul = text.indexOf('\0'); nul >= 0) text.truncate(nul);
    QMap<int, TiffPageCopy::AsciiTags> tags;
    // writeInto() looks tags up by index from 0, so page 3 goes under key 2. This works because
    // the pages are written in their old order.
    tags[page - 1][tag] = text;
    return rewrite(file, reader, range(reader, 1, reader.pages), tags, error);
}

bool writePages(const QString& source, const QList<int>& pages, const QString& destination, QString* error)
{
    if (destination.isEmpty()) return fail(error, QStringLiteral("No destination file given"));
    if (pages.isEmpty()) return fail(error, QStringLiteral("No pages to write"));
    Reader reader;
    if (!openReader(source, &reader, error)) return false;
    QList<PageRef> refs;
    // The order of the list becomes the order of the new file and repeats are kept: 3, 1, 1 gives
    // three pages. All numbers are checked before anything is written.
    for (int p : pages) {
        if (p < 1 || p > reader.pages)
            return fail(
                error,
                QStringLiteral("Page %1 is outside 1 to %2 of %3").arg(p).arg(reader.pages).arg(source));
        refs.append({&reader, p});
    }
    return rewrite(destination, reader, refs, {}, error);
}

bool deletePage(const QString& file, int page, QString* error)
{
    Reader reader;
    if (!openReader(file, &reader, error)) return false;
    if (page < 1 || page > reader.pages)
        return fail(error,
                    QStringLiteral("Page %1 is outside 1 to %2 of %3").arg(page).arg(reader.pages).arg(file));
    // Refused here with a clear reason; writeInto() would otherwise turn down the empty list.
    if (reader.pages == 1) return fail(error, QStringLiteral("Cannot remove the only page of %1").arg(file));
    QList<PageRef> refs = range(reader, 1, reader.pages);
    refs.removeAt(page - 1);
    return rewrite(file, reader, refs, {}, error);
}

bool appendPage(const QString& source, const QString& destination, QString* error)
{
    if (destination.isEmpty()) return fail(error, QStringLiteral("No destination file given"));
    if (samePath(source, destination))
        return fail(error, QStringLiteral("Cannot append %1 to itself").arg(source));
    Reader in;
    if (!openReader(source, &in, error) || !selectPage(in, 1, error)) return false;
    // A new destination holds just page 1 of the source, in the source's byte order and form.
    // Further pages of the source are not used.
    if (!QFileInfo::exists(destination)) return rewrite(destination, in, {{&in, 1}}, {}, error);

    // appendPageInPlace() opens the source again by its path, so this handle is closed first.
    in.handle.reset();
    // The page is added to a copy, which replaces the destination when complete.
    TempBeside temp(destination);
    // The steps depend on their order, and each runs only if the one before succeeded. The
    // destination is not touched before the commit.
    return temp.created(error) && copyBytes(destination, temp.path(), error) &&
           appendPageInPlace(source, temp.path(), error) && temp.commit(error);
}

// The destination itself is written to, so a failure partway may leave it changed. Callers that
// need all or nothing use appendPage(), which runs this on a copy.
bool appendPageInPlace(const QString& source, const QString& destination, QString* error)
{
    if (samePath(source, destination))
        return fail(error, QStringLiteral("Cannot append %1 to itself").arg(source));
    Reader in;
    if (!openReader(source, &in, error) || !selectPage(in, 1, error)) return false;
    int count = 0;
    {
        // The inner block closes this reader before the file is opened again for appending; only
        // the page count is carried out of it.
        Reader target;
        if (!openReader(destination, &target, error)) return false;
        count = target.pages;
    }
    if (count >= TiffLimits::kMaxPages)
        return fail(error, QStringLiteral("%1 already has %2 pages").arg(destination).arg(count));
    TiffHandle out(destination, "a");
    if (!out.isOpen())
        return fail(error, out.failure(QStringLiteral("Cannot append to %1").arg(destination)));
    QString why;
    // The new page is passed as the last of the new total: after 4 pages it is number 5 of 5. The
    // pages before it are not copied again.
    if (!TiffPageCopy::copyCurrentPage(in.tif(), out.get(), {}, count + 1, count + 1, &why))
        return fail(error, out.failure(QStringLiteral("Cannot append page 1 of %1: %2").arg(source, why)));
    if (!out.close()) return fail(error, out.failure(QStringLiteral("Cannot finish %1").arg(destination)));
    return true;
}

bool insertPage(const QString& source, const QString& destination, int position, QString* error)
{
    if (position < 1) return fail(error, QStringLiteral("Page position %1 is before page 1").arg(position));
    if (destination.isEmpty()) return fail(error, QStringLiteral("No destination file given"));
    // Without a destination the position has no meaning, and the page becomes the first of a new
    // file.
    if (!QFileInfo::exists(destination)) return appendPage(source, destination, error);
    if (samePath(source, destination))
        return fail(error, QStringLiteral("Cannot insert %1 into itself").arg(source));
    Reader in, target;
    if (!openReader(source, &in, error) || !openReader(destination, &target, error)) return false;
    // Any position past the end appends. With 3 pages, 4 and 10 both do so, while 3 puts the page
    // before the old page 3. Both handles are closed first, as appendPage() opens the files
    // itself.
    if (position > target.pages) {
        in.handle.reset();
        target.handle.reset();
        return appendPage(source, destination, error);
    }
    if (target.pages >= TiffLimits::kMaxPages)
        return fail(error, QStringLiteral("%1 already has %2 pages").arg(destination).arg(target.pages));
    QList<PageRef> refs = range(target, 1, target.pages);
    refs.insert(position - 1, {&in, 1});
    return rewrite(destination, target, refs, {}, error);
}

bool insertPages(const QString& source, const QString& destination, int position, QString* error)
{
    if (position < 1) return fail(error, QStringLiteral("Page position %1 is before page 1").arg(position));
    if (destination.isEmpty()) return fail(error, QStringLiteral("No destination file given"));
    if (samePath(source, destination))
        return fail(error, QStringLiteral("Cannot insert %1 into itself").arg(source));
    Reader in;
    if (!openReader(source, &in, error)) return false;
    const QFileInfo target(destination);
    // A destination of 0 bytes is treated like a missing one, because it could not be opened as a
    // TIFF. The new file then takes the source's form.
    if (!target.exists() || target.size() == 0)
        return rewrite(destination, in, range(in, 1, in.pages), {}, error);
    Reader out;
    if (!openReader(destination, &out, error)) return false;
    if (out.pages + in.pages > TiffLimits::kMaxPages)
        return fail(error, QStringLiteral("%1 pages of %2 do not fit into %3, which has %4")
                               .arg(in.pages)
                               .arg(source, destination)
                               .arg(out.pages));
    // Limits the position to just after the last page. With 3 pages, position 10 becomes 4 and the
    // last range, 4 to 3, is empty; position 2 gives page 1, the new pages, then 2 and 3.
    const int before = std::min(position, out.pages + 1);
    QList<PageRef> refs = range(out, 1, before - 1) + range(in, 1, in.pages) + range(out, before, out.pages);
    return rewrite(destination, out, refs, {}, error);
}

bool combine(const QStringList& files, const QString& destination, QString* error)
{
    if (destination.isEmpty()) return fail(error, QStringLiteral("No destination file given"));
    if (files.isEmpty()) return fail(error, QStringLiteral("No files to combine"));
    // Created at full size because the PageRefs point at its elements; a vector that grew would
    // move them and leave those pointers dangling. All files stay open until the pages are copied.
    std::vector<Reader> readers(size_t(files.size()));
    QList<PageRef> refs;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (!openReader(files[i], &readers[size_t(i)], error)) return false;
        refs += range(readers[size_t(i)], 1, readers[size_t(i)].pages);
    }
    // The first file decides byte order and form for the result. The limit on the total number of
    // pages is applied in writeInto().
    return rewrite(destination, readers.front(), refs, {}, error);
}

bool splitPages(const QString& source, int first, int last, const QString& destination, bool removeFromSource,
                QString* error)
{
    if (destination.isEmpty()) return fail(error, QStringLiteral("No destination file given"));
    if (samePath(source, destination))
        return fail(error, QStringLiteral("The pages of %1 cannot be split into the same file").arg(source));
    Reader reader;
    if (!openReader(source, &reader, error)) return false;
    if (first < 1 || last < first || last > reader.pages)
        return fail(error, QStringLiteral("Pages %1 to %2 are not within 1 to %3 of %4")
                               .arg(first)
                               .arg(last)
                               .arg(reader.pages)
                               .arg(source));
    // At least one page has to stay behind, since the rewritten source would otherwise have none.
    // Copying all pages without removing them is allowed.
    if (removeFromSource && first == 1 && last == reader.pages)
        return fail(error, QStringLiteral("Cannot move every page out of %1").arg(source));

    TempBeside split(destination);
    if (!split.created(error) || !writeInto(split, reader, range(reader, first, last), {}, error))
        return false;
    // When the pages are only copied, the source stays as it is and a single commit ends the work.
    if (!removeFromSource) return split.commit(error);

    // Both files are complete before either is replaced.
    QList<PageRef> rest = range(reader, 1, first - 1) + range(reader, last + 1, reader.pages);
    TempBeside remaining(source);
    if (!remaining.created(error) || !writeInto(remaining, reader, rest, {}, error)) return false;
    // The destination goes first, so the pages are in place there before the source loses them.
    if (!split.commit(error)) return false;
    if (!remaining.commit(error)) {
        QFile::remove(destination);
        return false;
    }
    return true;
}
} // namespace TiffFile
