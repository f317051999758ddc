#pragma once
// Copies one page (directory) of an open TIFF into a TIFF being written without
// decoding it: the page's tags are set again and its compressed strips or tiles are
// copied byte for byte, so the copy's pixels and compression are the original's.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>

typedef struct tiff TIFF;

namespace TiffPageCopy {
// ASCII tags that replace (or add to) the copied page's own, by tag number.
using AsciiTags = QMap<uint32_t, QByteArray>;

// The private text tag that keeps a page's annotations with it (the annotation layer
// writes and reads its text). It is one of the copied text tags below, so reading,
// writing and copying a page keep it.
inline constexpr uint32_t kAnnotationTag = 65101;

// Makes the library know the private text tags above in every file it opens, so they are
// read, written and copied as text. Called before a file is opened; runs once.
void registerPrivateTags();

// True for the ASCII tags a page copy carries over and can be given new text.
[[nodiscard]] bool isCopiedAsciiTag(uint32_t tag);
QList<uint32_t> copiedAsciiTags();

// Resolution tags that replace the copied page's own.
struct Resolution
{
    double x = 0;
    double y = 0;
    uint16_t unit = 2; // TIFF code: 1 none, 2 inch, 3 centimetre
};

// Copies the current directory of in as a new directory of out (written at the end).
// pageNumber/pageCount (from 1) update a page-number tag when the page has one; a
// resolution, when given, replaces the page's resolution tags.
[[nodiscard]] bool copyCurrentPage(TIFF* in, TIFF* out, const AsciiTags& replaced, int pageNumber,
                                   int pageCount, QString* error, const Resolution* resolution = nullptr);
} // namespace TiffPageCopy
