/*
 * Moves annotations along with an edit of their page and measures the area they take. The small
 * builders express a turn, resize, mirror or crop as a QTransform from old page coordinates to new
 * ones, and Transform() applies it to the items of a model. The tag functions wrap that in reading
 * and saving, and replace the old text only after it was read. MarkedArea() goes the other way,
 * from the items to one box clipped to the page.
 */
#include "platform/annotate/AnnotationGeometry.h"

#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageControl.h"

#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace AnnotationGeometry {

QTransform Rotation(QSize before, QSize after, double degrees)
{
    // Pixel rows run downwards, so an anticlockwise turn on the screen is a clockwise one
    // in these coordinates.
    QTransform t;
    // QTransform applies the last call first: the old centre moves to the origin, the turn
    // follows, then the origin moves to the new centre. For 90 degrees from 200 x 100 to 100 x
    // 200, the corner (0, 0) becomes (-100, -50), then (-50, 100), then (0, 200), the bottom left.
    t.translate(after.width() / 2.0, after.height() / 2.0);
    t.rotate(-degrees);
    t.translate(-before.width() / 2.0, -before.height() / 2.0);
    return t;
}

QTransform Scaling(QSize before, QSize after)
{
    // An empty old size would divide by zero; the identity leaves the items where they are.
    if (before.isEmpty()) return QTransform();
    return QTransform::fromScale(double(after.width()) / before.width(),
                                 double(after.height()) / before.height());
}

QTransform Mirror(QSize page)
{
    // Maps x to width - x. On a page 200 wide the edges 20 and 60 become 180 and 140; mapRect()
    // puts them back in order.
    return QTransform(-1, 0, 0, 1, page.width(), 0);
}

QTransform Crop(QPoint origin)
{
    return QTransform::fromTranslate(-origin.x(), -origin.y());
}

namespace {
// A mapped coordinate as a whole pixel, held within what a page can hold: a saved item far
// off the page (as an outside file may carry) still maps to a number, never past int.
int wholePixel(double value)
{
    constexpr double kLimit = 1 << 30;
    // Clamped while still a double, since converting a double beyond int's range is undefined.
    return int(std::clamp(value, -kLimit, kLimit));
}
} // namespace

void Transform(AnnotationModel& model, const QTransform& t)
{
    for (const int32_t layerId : model.layerIds()) {
        AnnotationLayer* layer = model.layer(layerId);
        if (!layer) continue;
        for (const Annotation& listed : layer->items()) {
            Annotation* item = layer->item(listed.id());
            if (!item) continue;
            if (AnnotationKinds::isPointKind(item->kind())) {
                QList<QPoint> points;
                for (const QPoint& p : item->points()) {
                    // Maps the pixel's centre, not its corner. Mirrored on a page 200 wide, x = 0
                    // goes 0.5, 199.5, 199; without the half it would land on 200, outside the
                    // page.
                    const QPointF moved = t.map(QPointF(p) + QPointF(0.5, 0.5)) - QPointF(0.5, 0.5);
                    points << QPoint(wholePixel(std::round(moved.x())), wholePixel(std::round(moved.y())));
                }
                item->setPoints(points);
            } else if (!item->bounds().isNull()) {
                const QRectF mapped = t.mapRect(QRectF(item->bounds()));
                // Whole pixels: outward, so that a turned black-out still covers all it did.
                const int left = wholePixel(std::floor(mapped.left() + 1e-6));
                const int top = wholePixel(std::floor(mapped.top() + 1e-6));
                // The 1e-6 absorbs rounding noise from the transform: an edge at 180.0000001 stays
                // 180 instead of growing to 181.
                const int right = wholePixel(std::ceil(mapped.right() - 1e-6));
                const int bottom = wholePixel(std::ceil(mapped.bottom() - 1e-6));
                // QRect's corner points are inclusive, hence the - 1: edges 140 and 180 give the
                // pixels 140..179, a width of 40.
                item->setBounds(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
            }
        }
    }
}

bool TransformTagText(QString& text, const QTransform& t, QString* error)
{
    // An identity transform returns before parsing, so even unreadable text passes unchanged and
    // counts as success.
    if (text.isEmpty() || t.isIdentity()) return true;
    AnnotationModel model;
    if (!AnnotationTag::fromTagText(text, model, error)) return false;
    Transform(model, t);
    text = AnnotationTag::toTagText(model);
    return true;
}

bool TransformPageTag(ImageControl& page, const QTransform& t, QString* error)
{
    const std::optional<QString> tag = page.tagValue(AnnotationTag::kTiffTag);
    if (!tag || tag->isEmpty()) return true;
    QString text = *tag;
    if (!TransformTagText(text, t, error)) return false;
    if (page.addTag(AnnotationTag::kTiffTag, ImageControl::kTagTypeAscii, text)) return true;
    if (error) *error = page.lastError();
    return false;
}

QRect MarkedArea(const AnnotationModel& model, QSize page)
{
    QRect area;
    for (const int32_t layerId : model.layerIds()) {
        const AnnotationLayer* layer = model.layer(layerId);
        if (!layer) continue;
        for (const Annotation& item : layer->items()) {
            QRect taken = item.bounds();
            if (AnnotationKinds::isPointKind(item.kind())) {
                // A stroke's points are pixel centres; its pen reaches half its width round them.
                const int reach = std::max(0, int(item.style().penWidth)) / 2;
                // The extra pixel keeps a level line, whose box may have no height, from counting
                // as empty. With a pen of 5 the reach is 2, so a 10 x 0 box at (50, 50) becomes 11
                // x 1 and then 15 x 5 from (48, 48).
                taken =
                    QRect(taken.topLeft(), taken.size() + QSize(1, 1)).adjusted(-reach, -reach, reach, reach);
            }
            if (!taken.isEmpty()) area |= taken;
        }
    }
    return area.intersected(QRect(QPoint(0, 0), page));
}

QRect MarkedArea(const QString& tagText, QSize page)
{
    AnnotationModel model;
    if (tagText.isEmpty() || !AnnotationTag::fromTagText(tagText, model, nullptr)) return QRect();
    return MarkedArea(model, page);
}

QRect MarkedArea(const ImageControl& page)
{
    return MarkedArea(page.tagValue(AnnotationTag::kTiffTag).value_or(QString()),
                      QSize(page.width(), page.height()));
}

} // namespace AnnotationGeometry
