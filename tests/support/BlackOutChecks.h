#pragma once
// A black-out as the operator places it, and where to look for it in what went out: its
// share of dark pixels on a page, and its place on a sheet the page printer printed.

#include "platform/annotate/Annotation.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/ocr/OcrEngine.h"
#include "platform/print/PagePrinter.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QRect>
#include <QString>
#include <QSize>
#include <QTransform>

namespace BlackOutChecks {

// An opaque black rectangle over the area (the "Black Out" preset's look).
inline Annotation blackOut(const QRect& area)
{
    Annotation item = Annotation::withBounds(AnnotationKind::Rectangle, area);
    item.style().backStyle = BackStyle::Opaque;
    item.style().fillColour = Qt::black;
    item.style().penColour = Qt::black;
    return item;
}

// A page's annotation tag holding that black-out alone, as a save writes it.
inline QString blackOutTag(const QRect& area)
{
    AnnotationModel model;
    model.createLayer(QStringLiteral("01/12/26 | 09:30:00"));
    model.append(blackOut(area));
    return AnnotationTag::toTagText(model);
}

// Writes the page as a one-page TIFF carrying that black-out as its tag.
inline bool writeCoveredPage(const QString& path, const PixImage& page, const QRect& area)
{
    QFile::remove(path);
    ImageFiles::PageTags tags;
    tags.insert(AnnotationTag::kTiffTag, blackOutTag(area));
    return ImageFiles::writePage(path, page, tags, ImageFiles::SaveOptions());
}

// The share of the area's pixels (those on the page) that are dark.
inline double darkShare(const QImage& page, const QRect& r)
{
    qint64 dark = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            if (!page.rect().contains(x, y)) continue;
            ++all;
            dark += qGray(page.pixel(x, y)) < 128;
        }
    return all ? double(dark) / double(all) : 0.0;
}

// The words the OCR engine reads on page `page` of an image file, blanks simplified.
inline QString wordsRead(const QString& file, int page)
{
    PixImage image;
    if (!ImageFiles::readPage(file, page, &image, nullptr)) return QStringLiteral("<unreadable>");
    OcrEngine engine;
    if (!engine.init(QStringLiteral("eng"))) return QStringLiteral("<no engine>");
    return Ocr::textOf(engine.recognise(image, Ocr::PageMode).events).simplified();
}

// Page `page` of an image file as an image (null when it cannot be read).
inline QImage pageImage(const QString& file, int page)
{
    PixImage image;
    if (!ImageFiles::readPage(file, page, &image, nullptr)) return QImage();
    return image.toQImage();
}

// Where the area of a page of pageSize pixels lies on the printed sheet, in points, a
// little inside its edges: the page is turned upright when it is wider than tall and
// stretched over the printable area of the test printer's sheet.
inline QRect onPrintedSheet(const QRect& area, QSize pageSize)
{
    QRectF onPage(area);
    QSizeF upright(pageSize);
    if (pageSize.width() > pageSize.height()) {
        onPage = QImage::trueMatrix(QTransform().rotate(90), pageSize.width(), pageSize.height()).mapRect(onPage);
        upright.transpose();
    }
    const QRectF paint = PagePrinter::printer().pageLayout().paintRectPoints();
    const double sx = paint.width() / upright.width(), sy = paint.height() / upright.height();
    return QRectF(paint.left() + onPage.left() * sx, paint.top() + onPage.top() * sy, onPage.width() * sx,
                  onPage.height() * sy)
        .toAlignedRect()
        .adjusted(3, 3, -3, -3);
}

} // namespace BlackOutChecks
