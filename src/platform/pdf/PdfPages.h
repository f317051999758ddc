#pragma once
// Reading the pages of a PDF file as images: page count, page size, what the scanned
// image on a page looks like (its pixel size and whether it is bilevel), and rendering
// a page at a resolution. Pages are numbered from 0. Failures return false / 0 with a
// message in *error.

#include "platform/imaging/PixImage.h"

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

    bool open(const QString& path, QString* error = nullptr);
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
    bool largestImage(int page, PageImage* image) const;

    // Renders a page at dpi onto white. With bilevel the result is 1 bit deep; otherwise
    // 8-bit grey when every pixel is grey, else RGB. The resolution is set to dpi.
    bool renderPage(int page, double dpi, bool bilevel, PixImage* image, QString* error = nullptr) const;

private:
    struct Data;
    std::unique_ptr<Data> d;
};
