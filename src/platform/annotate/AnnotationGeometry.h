#pragma once
// Annotations carried with their page through an edit of its geometry (a turn, a mirror, a
// resize, a crop): each item moves and takes the size the same transform gives the pixels under
// it, so a black-out keeps covering what it covered.
//
// Positions are taken as continuous page coordinates, pixel edges at whole numbers: an
// item from x = 20 to x = 60 on a page 200 wide lies from 140 to 180 after a half turn.
// An item turned by an angle that is no multiple of 90 degrees gets the upright box that
// holds the turned one, so nothing it covered is left uncovered.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTransform>

class AnnotationModel;
class ImageControl;

namespace AnnotationGeometry {

// The page turned about its centre by degrees, anticlockwise positive (as ImageOps::rotate
// turns it), from a page of size before to one of size after (after is larger than before
// for an angle that is no multiple of 90 degrees: the canvas grew around the page).
QTransform Rotation(QSize before, QSize after, double degrees);
// The page resampled from size before to size after.
QTransform Scaling(QSize before, QSize after);
// The page mirrored left to right.
QTransform Mirror(QSize page);
// The page cut down to the part whose top-left corner lay at origin.
QTransform Crop(QPoint origin);

// Moves every item of every layer by t: an item placed by bounds gets the box of its mapped
// corners, an item placed by points gets its points mapped (each point the centre of its
// pixel).
void Transform(AnnotationModel& model, const QTransform& t);

// The annotations of a page's annotation tag text moved by t; an empty text stays empty.
// False with the reason when the text cannot be read; it is then left as it was.
[[nodiscard]] bool TransformTagText(QString& text, const QTransform& t, QString* error = nullptr);

// The annotations a loaded page carries in its annotation tag, moved by t (a page without
// the tag is left as it is). False with the reason when the tag cannot be read; the tag is
// then left as it was.
[[nodiscard]] bool TransformPageTag(ImageControl& page, const QTransform& t, QString* error = nullptr);

// The part of a page of size page its marks take: every item of every layer (shown or
// hidden), a stroke with its pen, clipped to the page; an empty rectangle when none lies on
// it. A crop that finds the page's content by its pixels keeps this part as well, so that
// every mark stays on the page where the operator placed it.
QRect MarkedArea(const AnnotationModel& model, QSize page);
// The same for the marks of a page's annotation tag text, and of a loaded page's tag (an
// empty rectangle when it carries none, or a tag that cannot be read).
QRect MarkedArea(const QString& tagText, QSize page);
QRect MarkedArea(const ImageControl& page);

} // namespace AnnotationGeometry
