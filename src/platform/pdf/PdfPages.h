#pragma once
// Reading the pages of a PDF file as images: page count, page size, what the scanned
// image on a page looks like (its pixel size and whether it is bilevel), and rendering
// a page at a resolution. Failures return false / 0 with a message in *error.

#include "platform/imaging/PixImage.h"

#include <QSizeF>
#include <QString>

namespace PdfPages {
// Pages of the file; 0 when it cannot be opened as a PDF.
int pageCount(const QString& path, QString* error = nullptr);

// The largest image drawn on a page (index from 0), as stored in the file: a scanned page
// holds one image of the scan's pixel size.
struct PageImage
{
    int width = 0;
    int height = 0;
    bool bilevel = false; // 1 bit per pixel, an image mask or CCITT fax data
};
// False when the page holds no image (a page of text and vector drawing).
bool largestImage(const QString& path, int page, PageImage* image, QString* error = nullptr);

// Renders page (from 0) at dpi onto white. With bilevel the result is 1 bit deep;
// otherwise 8-bit grey when every pixel is grey, else RGB. The resolution is set to dpi.
bool renderPage(const QString& path, int page, double dpi, bool bilevel, PixImage* image,
                QString* error = nullptr);
} // namespace PdfPages
