#pragma once
// TIFF files for the imaging tests, written with libtiff itself, and fingerprints of
// their pages for checking that a page came through an operation unchanged.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <utility>

namespace TiffTestFiles {
enum class Kind {
    Bilevel, // 1 bit, CCITT G4, 200 dpi, rows of word-like blocks that differ per seed
    Colour,  // 8-bit RGB, LZW with a predictor, 150 dpi
    Grey16,  // 16-bit grey, uncompressed
    Tiled,   // 8-bit grey in 16 x 16 tiles, Deflate
    Jpeg,    // 8-bit RGB as JPEG YCbCr with shared tables, 16 rows per strip
};

struct Page
{
    Kind kind = Kind::Bilevel;
    int seed = 0;
    bool pageNumber = false;  // writes a page-number tag (seed, 99)
    bool privateTags = false; // writes private tag kPrivateTag and an XMP packet
};

// A private tag of bytes (as scanners and annotation programs write), unknown to libtiff.
inline constexpr uint32_t kPrivateTag = 65000;

// Writes the pages as one file ("w" replaces, "a" appends; "wb" big-endian). The pages
// carry Software "Test Scanner <seed>" and DateTime "2024:01:02 03:04:<seed>".
bool write(const QString& path, const QList<Page>& pages, const char* mode = "w");

// Bilevel pages with the given seeds.
bool writeBilevel(const QString& path, const QList<int>& seeds);
// The bytes of a one-page bilevel TIFF of that seed (empty when it could not be made): a
// document that is a real TIFF, for a test that checks it arrives byte for byte.
QByteArray bilevelBytes(int seed);

// Hash of one page: its main tags, its compressed strips and its decoded pixels.
// Empty when the page cannot be read.
QByteArray fingerprint(const QString& path, int page);
// Fingerprints of every page of a file.
QList<QByteArray> fingerprints(const QString& path);

// The width of each page of a file in page order (-1 for a page that cannot be read), so
// that tests whose pages tell themselves apart by width can follow them.
QList<int> pageWidths(const QString& path);

// The page-number tag of a page as (number, total), or (-1, -1) when absent.
std::pair<int, int> pageNumber(const QString& path, int page);

// The bytes of an array tag of a page; empty when absent.
QByteArray tagBytes(const QString& path, int page, uint32_t tag);

// Offsets of a page's strips in its file.
QList<uint64_t> stripOffsets(const QString& path, int page);
// Where the first IFD entry with this tag starts in the bytes of a little-endian classic
// TIFF, or -1, for tests that damage a tag in place.
qsizetype firstEntry(const QByteArray& bytes, uint16_t tag);
} // namespace TiffTestFiles
