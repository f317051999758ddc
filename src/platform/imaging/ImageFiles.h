#pragma once
// Reading and writing whole pages of image files: multi-page TIFF (pages from 1),
// JPEG, PNG, BMP and GIF (one page each). The file's kind is found from its content,
// not its name. Failures return false with a message in *error; library messages go
// into that text, never to standard error.

#include "platform/imaging/PixImage.h"

#include <QMap>
#include <QString>

#include <cstdint>

namespace ImageFiles {
// The text tags of a TIFF page by tag number (Software 305, DateTime 306, ...), as
// Latin-1 text cut at the first NUL.
using PageTags = QMap<uint32_t, QString>;

enum class Kind { Unknown, Tiff, Jpeg, Png, Bmp, Gif, Pdf };
Kind kindOf(const QString& path);

// Number of pages: a TIFF's pages, 1 for the other image kinds, 0 (with *error) when
// the file cannot be read as an image.
int pageCount(const QString& path, QString* error = nullptr);

// Decodes page n. tags may be null; a page of a non-TIFF file has no tags.
[[nodiscard]] bool readPage(const QString& path, int page, PixImage* image, PageTags* tags,
                            QString* error = nullptr);
// The tags of page n as readPage gives them, without decoding the page (a page of another
// image kind has none). False with *error when the page cannot be reached.
[[nodiscard]] bool readPageTags(const QString& path, int page, PageTags* tags, QString* error = nullptr);
// The library warnings of the last TIFF page read on this thread that did not stop it (an
// unknown tag, a tag of the wrong type or out of the file that was dropped...), one per
// line, for the log.
QString lastReadWarnings();
// Whether the last page read on this thread came from a JPEG or GIF file that ends before
// its picture does (cut short in a transfer or a copy): the rows the file holds were
// read and the rest of the page is white paper.
[[nodiscard]] bool lastReadCutShort();

enum class Format { Tiff, Jpeg, Bmp, Gif, Png };
enum class TiffCompression { None, G4, Lzw, Deflate, Jpeg };

struct SaveOptions
{
    Format format = Format::Tiff;
    // A bilevel page asked for JPEG is stored as G4; a grey or colour page asked for G4
    // is stored with LZW (lossless), so no pixels are thrown away by a wrong choice.
    TiffCompression compression = TiffCompression::G4;
    int jpegQuality = 75;      // 1-100, for JPEG files and JPEG in TIFF
    bool jpegSubsample = true; // chroma at half resolution (4:2:0) for colour JPEG
    // TIFF only: adds the page at the end of an existing file without rewriting the
    // earlier pages. Without it (and for every other format) the file is replaced.
    bool append = false;
};

// Writes the page. A replaced file is written beside the target and renamed into place,
// so a failed write leaves the old file as it was; an append only adds bytes at the end
// and relinks the last page.
[[nodiscard]] bool writePage(const QString& path, const PixImage& image, const PageTags& tags,
                             const SaveOptions& options, QString* error = nullptr);
// Encodes the page in memory as a whole JPEG, BMP, GIF or PNG file (options.format;
// TIFF is refused). A bilevel page asked for JPEG is encoded as 8-bit grey.
[[nodiscard]] bool encodePage(const PixImage& image, const SaveOptions& options, QByteArray* bytes,
                              QString* error = nullptr);
} // namespace ImageFiles
