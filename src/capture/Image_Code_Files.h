#pragma once
// Image-file helpers of the capture modules: the kind of an image file by its name,
// the page order of an imported document, and the file list a multi-select open
// dialog hands back.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace Image_Code {

// Image file kinds by extension (compared without regard to case).
enum ImageFileType : int32_t {
    UnknownFile = -1,
    ByFileName = 0, // as a procedure's file-type argument: the kind its file name gives
    TifFile = 1,
    JpgFile = 2,
    PdfFile = 3,
    BmpFile = 4,
    GifFile = 5,
    PngFile = 6,
};

// The kind of the file by its extension: "tif" 1, "jpg" 2, "pdf" 3, "bmp" 4, "gif" 5,
// "png" 6; anything else (".tiff" and ".jpeg" too) -1.
ImageFileType GetImageFileType(const QString& path);
// A procedure's file-type argument as a kind: ByFileName (0) gives the kind of path by
// its name, a number of a kind that kind, any other number UnknownFile.
ImageFileType ImageFileTypeOf(int32_t fileType, const QString& path);

// Page orders of an imported document.
enum PageOrder : int32_t {
    NormalOrder = 0,   // 1, 2, ..., n
    ReversedOrder = 1, // n, ..., 2, 1
    BookletOrder = 2,  // sheets of a folded booklet scanned front and back; n a multiple of 4
    FirstPageLast = 3, // 2, 3, ..., n, 1
};

// Error raised (and logged) for a booklet whose page count is not a multiple of 4.
constexpr int32_t ErrBookletPageCount = -11101;

// The source page (from 1) of each output position for a document of pageCount pages.
// A booklet of n pages gives the pairs k, k + 1 for k = 2, 6, 10, ... below n, then the
// pairs k, k - 3 for k = n, n - 4, ... above 0 (8 pages: 2, 3, 6, 7, 8, 5, 4, 1). A
// booklet page count that is not a multiple of 4 is logged as error -11101 and gives an
// empty list, as do an unknown order and a page count below 1 or above the page limit
// of a file.
QList<int32_t> ProducePageOrder(int32_t orderType, int32_t pageCount);

// The files of a multi-select open dialog's answer: a folder, then the names, each
// ended by NUL, with a final extra NUL. Gives the full paths, last name first. An
// answer without NUL is a single path and comes back as it is; an empty answer gives
// no paths.
QStringList GetMultiFilenames(const QString& selection);

} // namespace Image_Code
