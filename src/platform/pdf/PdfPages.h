#pragma once
// Reading the pages of a PDF file as images: page count, page size, what the scanned
// image on a page looks like (its pixel size and whether it is bilevel), and rendering
// a page at a resolution. Pages are numbered from 0. Failures return false / 0 with a
// message in *error.

#include "platform/imaging/PixImage.h"

#include <QByteArray>
#include <QSizeF>
#include <QString>

#include <memory>

class PdfPages
{
public:
    PdfPages();
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    [[nodiscard]] bool open(const QString& path, QString* error = nullptr);
    int pageCount() const;
    // Page size in points (1/72 inch).
    QSizeF pageSize(int page) const;

    // The largest image drawn on a page, as stored in the file: a scanned page holds one
    // image of the scan's pixel size.
    struct PageImage
    {
        int width = 0;
        int height = 0;
        bool bilevel =
            false; // every image of the page 1 bit deep (1 bit per pixel, a mask or CCITT fax data)
    };
    // False when the page holds no image (a page of text and vector drawing).
    [[nodiscard]] bool largestImage(int page, PageImage* image) const;

    // Renders a page at dpi onto white: 1 bit deep when the page is a bilevel scan
    // (bilevelScan: its images are all bilevel) and everything drawn on it came out black
    // and white, so that a bilevel image over a coloured or grey background stays in
    // colour; otherwise 8-bit grey when every pixel is grey, else RGB. The resolution is
    // set to dpi. A page without an area (0 x 0) or past the size limits is refused.
    [[nodiscard]] bool renderPage(int page, double dpi, bool bilevelScan, PixImage* image,
                                  QString* error = nullptr) const;
    // The same as a QImage (Format_Mono, Format_Grayscale8 or Format_RGB32).
    QImage renderImage(int page, double dpi, bool bilevelScan, QString* error = nullptr) const;

    // The resolution a page of this size can be rendered at within the size limits: dpi
    // itself when the page fits, else the largest whole resolution below it that fits
    // (0 when none does).
    static double fittingDpi(const QSizeF& points, double dpi);

    // Whether a page rendered onto white is black and white: no coloured pixels and few
    // mid-grey ones (the smoothed edges of black on white).
    [[nodiscard]] static bool looksBlackAndWhite(const QImage& paper);

    // The object side alone (qpdf: the page list, the page-tree depth and its flat copy,
    // the largest image of every page) of a file in memory: the page count, or -1 when
    // qpdf cannot read it. For the fuzz target; aborts when a flat copy of the page tree
    // does not read back with the same pages.
    static int inspectObjects(const QByteArray& bytes);

private:
    struct Data;
    std::unique_ptr<Data> d;
};
