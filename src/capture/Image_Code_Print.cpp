/*
 * Prints a TIFF page by page and works out which pixels of a page land where on the sheet.
 * PrintDocument reads each page with its black-outs burnt in, passes it through SquarePixels, then
 * PreparePrintPage, and draws the result. A failure on one page clears the overall result but does
 * not stop the loop; only a file without pages or a printer that cannot begin ends it early.
 */
#include "capture/Image_Code_Print.h"

#include "capture/Image_Code_PagesAsSeen.h"
#include "foundation/Debug_Code.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"
#include "platform/print/PagePrinter.h"

#include <QTransform>

#include <cmath>

namespace Image_Code {

PrintedPage PreparePrintPage(const QImage& page, QSize printable, bool turnLandscape, const PrintView* view)
{
    PrintedPage out;
    if (page.isNull() || printable.isEmpty()) return out;
    if (!view) {
        out.image = turnLandscape && page.width() > page.height() ? page.transformed(QTransform().rotate(90)) : page;
        out.target = QRect(QPoint(0, 0), printable);
        return out;
    }
    // A zoom of zero or less counts as 1, which keeps the divisions below valid.
    const double zoom = view->zoom > 0 ? view->zoom : 1.0;
    // A scroll point outside the page is pulled to its nearest pixel, so at least one column and
    // one row remain to copy.
    const int x = std::clamp(view->scroll.x(), 0, page.width() - 1);
    const int y = std::clamp(view->scroll.y(), 0, page.height() - 1);
    // What the viewer shows of the page, in page pixels.
    const int w = std::max(1, std::min(page.width() - x, int(std::floor(view->viewport.width() / zoom))));
    // With a page 3508 high, y = 3000, a viewport 600 high and zoom 0.5, the viewer has room for
    // 1200 rows but only 508 are left, so h is 508.
    const int h = std::max(1, std::min(page.height() - y, int(std::floor(view->viewport.height() / zoom))));
    out.image = page.copy(x, y, w, h);
    // A part of 1600 x 508 on a printable area of 2400 x 3200 becomes 2400 x 762, placed at the
    // top left.
    const QSize fitted = QSize(w, h).scaled(printable, Qt::KeepAspectRatio);
    out.target = QRect(QPoint(0, 0), fitted);
    return out;
}

QImage SquarePixels(const QImage& page, double xResolution, double yResolution)
{
    if (xResolution <= 0 || yResolution <= 0 || xResolution == yResolution) return page;
    // Only the width changes: 1728 pixels at 204 x 98 become 1728 * 98 / 204, rounded to 830.
    const int width = int(std::lround(page.width() * yResolution / xResolution));
    return page.scaled(std::max(1, width), page.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool PrintDocument(const QString& file)
{
    const QString module = QStringLiteral("Image_Code"), proc = QStringLiteral("PrintDocument");
    QString error;
    const int pages = ImageFiles::pageCount(file, &error);
    if (pages <= 0) {
        Debug_Code::LogError(module, proc, error.isEmpty() ? QStringLiteral("The file has no pages") : error);
        return false;
    }
    PagePrinter printer;
    if (!printer.begin(&error)) {
        Debug_Code::LogError(module, proc, error);
        return false;
    }
    bool ok = true;
    for (int page = 1; page <= pages; ++page) {
        PixImage pix;
        // Printed as the operator sees it: a black-out hides its words on paper too.
        if (!ReadPageAsSeen(file, page, OutgoingMarks::BlackOuts, &pix, &error)) {
            Debug_Code::LogError(module, proc, error);
            ok = false;
        } else {
            // Squaring comes before the turn, which compares width with height: 1728 x 1100 pixels
            // at 204 x 98 look wide but are really an upright 830 x 1100.
            const QImage square = SquarePixels(pix.toQImage(), pix.xResolution(), pix.yResolution());
            const PrintedPage sheet = PreparePrintPage(square, printer.printableSize(), true, nullptr);
            if (!printer.drawImage(sheet.image, sheet.target, &error)) {
                Debug_Code::LogError(module, proc, error);
                ok = false;
            }
        }
        // A failed page still moves on to a new sheet, so the next page is not drawn on the same
        // one. The last page asks for none, which avoids an empty sheet at the end.
        if (page < pages && !printer.newPage(&error)) {
            Debug_Code::LogError(module, proc, error);
            ok = false;
        }
    }
    if (!printer.end()) ok = false;
    return ok;
}

} // namespace Image_Code
