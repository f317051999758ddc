#pragma once
// Drawing annotations with QPainter, and burning them into a page image for good.
//
// Coordinates are image pixels. Shapes, borders and boxes are drawn without
// anti-aliasing and stay inside the item's bounds, so burning an item changes only
// the pixels under it: an opaque rectangle at (10, 20)-(30, 40) covers exactly the
// pixels x 10..29, y 20..39. Translucent backs and pens multiply the page like a marker
// (white paper takes the colour, black print stays black); inverting pens invert the
// page under the stroke. Selection is not drawn: handles belong to the page view.

#include "platform/annotate/AnnotationModel.h"

#include <QImage>

class QPainter;

namespace AnnotationPainter {
// Draws one item (whatever its layer's switches).
void paintItem(QPainter& painter, const Annotation& item);
// Draws the items of the visible layers, layer by layer in chain order.
void paintVisible(QPainter& painter, const AnnotationModel& model);

enum class BurnDepth {
    PageDepth, // the page keeps its format, and a mark stays to be seen on it as a printer
               // of that depth prints it: bitonal pages stay 1 bit (a dark colour solid in
               // the page's dark colour, a light one as a pattern of dots: a yellow
               // highlight is dotted), grey pages stay grey (each colour the grey of its
               // luma: a yellow highlight light grey)
    Colour,    // the page becomes 24-bit colour unless it already is colour
};

// Burns the visible layers into the page; the page keeps its resolution. The model is
// not changed (page editing removes the burnt items itself). False for a null page.
[[nodiscard]] bool burn(const AnnotationModel& model, QImage& page, BurnDepth depth = BurnDepth::PageDepth);
} // namespace AnnotationPainter
