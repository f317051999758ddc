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

// True for the ASCII tags a page copy carries over and can be given new text.
bool isCopiedAsciiTag(uint32_t tag);
QList<uint32_t> copiedAsciiTags();

// Copies the current directory of in as a new directory of out (written at the end).
// pageNumber/pageCount (from 1) update a page-number tag when the page has one.
bool copyCurrentPage(TIFF* in, TIFF* out, const AsciiTags& replaced, int pageNumber, int pageCount,
                     QString* error);
} // namespace TiffPageCopy
