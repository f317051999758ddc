#pragma once
// Pages made ready for a printed sheet, and printing a whole TIFF file on the default
// printer without a dialog.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace Image_Code {

// The viewer's state for printing the visible part of a page: zoom, the page point at
// the viewer's top-left, and the viewer's size in screen pixels.
struct PrintView
{
    double zoom = 1.0;
    QPoint scroll;
    QSize viewport;
};

struct PrintedPage
{
    QImage image;
    QRect target; // device pixels inside the printable area
};

// A page for a sheet of the printable size. Without a view the whole page is stretched over
// the whole printable area, after turning a page wider than tall by 90 degrees when
// turnLandscape is set. With a view only the part visible in the viewer is printed,
// scaled to the largest size that fits with its proportions kept.
PrintedPage PreparePrintPage(const QImage& page, QSize printable, bool turnLandscape, const PrintView* view);

// The page with square pixels: a page whose resolutions differ is resized across to
// width x vertical / horizontal resolution.
QImage SquarePixels(const QImage& page, double xResolution, double yResolution);

// Prints every page of the file on the shared printer (the default one unless the
// operator chose another), each turned upright and stretched over the sheet, with the
// black-outs it carries burnt in. True when
// no step failed; a failed page is logged ("Image_Code", "PrintDocument") and the rest
// still print.
[[nodiscard]] bool PrintDocument(const QString& file);

} // namespace Image_Code
