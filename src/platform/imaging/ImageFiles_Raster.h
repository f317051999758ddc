#pragma once
// The readers of the single-page kinds (JPEG, PNG, BMP, GIF), behind ImageFiles::readPage.
//
// Files come from anywhere, so each reader checks the size the file declares against
// TiffLimits before anything is allocated. JPEG is decoded with libjpeg directly (library
// warnings such as extra bytes after the image or a cut-off end are logged, and what the
// file holds is read, as common viewers do; the rows after a cut-off end are white paper);
// GIF's first image with giflib (a picture cut off inside gives the rows that are there),
// and Qt's reader for a GIF giflib refuses; PNG with Qt's reader, BMP with our own reader
// (decodeBmp; Qt's for run-length data). Every
// transparent or half-transparent pixel is blended onto white paper. A page comes out in
// one of PixImage's forms: 1 bit for black-and-white palettes, 8-bit grey for grey files,
// else RGB. The resolution is the one the file declares in dots per inch (0 when none).

#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace ImageFiles {
// The pixel size the file declares, read from its header only. False when the header is
// too short or not of the kind.
[[nodiscard]] bool rasterDeclaredSize(const QByteArray& bytes, Kind kind, int64_t* width, int64_t* height);

// BMP files are read here as the common readers read them: OS/2 1.x and 2.x headers (3-byte
// palette entries in 1.x, tables shorter than the depth allows), 1, 2, 4, 8, 16, 24 and
// 32 bits a pixel, bit-field masks of any width (inside a version 2 to 5 header, or after a
// 40-byte one, with or without alpha) widened to the full 0..255 range, rows bottom-up or
// top-down. Run-length and embedded JPEG or PNG data are left to Qt's reader.
enum class BmpDecoding { Decoded, NotHandled, Refused };
// Decoded: *image is Format_Mono or Indexed8 with the file's colours, or (A)RGB32. An alpha
// mask whose values are all zero is not used (the image is opaque). Refused: *why says why.
BmpDecoding decodeBmp(const QByteArray& bytes, QImage* image, QString* why);

// Decodes the whole file (of the given kind) into *image. path only names the file in
// the error text. *cutShort (when given) tells whether a JPEG or GIF that was read ends
// before its picture does: the rows it holds were read, the rest is white paper.
[[nodiscard]] bool readRasterFile(const QByteArray& bytes, Kind kind, const QString& path, PixImage* image,
                                  QString* error, bool* cutShort = nullptr);
} // namespace ImageFiles
