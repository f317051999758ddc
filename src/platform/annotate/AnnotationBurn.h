#pragma once
// Burning annotations into the page held by an image control (the page the annotation
// layer is attached to). Bilevel pages stay bilevel; the change can be undone like any
// other change of the page.

#include "platform/annotate/AnnotationPainter.h"

#include <QImage>
#include <QString>

class Annotation;
class AnnotationModel;
class ImageControl;

namespace AnnotationBurn {
// Which annotations a page carries burnt in when it leaves in a form that does not keep
// them as its annotation tag (a PDF, a print, another image type, another window).
enum class OutgoingMarks {
    BlackOuts, // only what hides the page under it; the other marks stay behind
    Every,     // every annotation of every layer, as the page view shows them all
};

// True when the item hides what lies under it for good: a rectangle, an ellipse or a
// rubber stamp with an opaque inside (the "Black Out" and "White Out" presets among them).
[[nodiscard]] bool hidesWhatItCovers(const Annotation& item);

// The annotations of the model that go out with a page: every item of every layer, or
// only the black-outs (hidden layers included: a black-out hides its words even when
// its layer is not shown). Every layer of the result is shown and nothing is selected.
AnnotationModel outgoing(const AnnotationModel& model, OutgoingMarks marks);

// The page as the operator sees it when it leaves without its annotation tag: the marks
// of the tag text (empty: none) that go out are burnt into the page at the depth.
// *burnt (when given) says whether anything was burnt. False with the reason when the
// tag cannot be read or the burn failed; the page is then as it was.
[[nodiscard]] bool pageAsSeen(QImage& page, const QString& tagText, OutgoingMarks marks,
                              AnnotationPainter::BurnDepth depth = AnnotationPainter::BurnDepth::PageDepth,
                              bool* burnt = nullptr, QString* error = nullptr);
// Whether the tag text holds a mark that goes out with these marks (a tag that cannot
// be read counts, so that its reason is met where the page is burnt).
[[nodiscard]] bool hasOutgoingMarks(const QString& tagText, OutgoingMarks marks);
// Whether a page carrying the one tag text or the other is seen alike where these marks go
// out: the same marks in the same places (the other marks may differ). A tag that cannot
// be read is alike only to the same text.
[[nodiscard]] bool seenAlike(const QString& tagText, const QString& otherTagText, OutgoingMarks marks);

// Burns the visible layers into the control's page at the depth, the page keeping its
// resolution. False when the control holds no page or the burn failed.
[[nodiscard]] bool burnInto(const AnnotationModel& model, ImageControl& control,
                            AnnotationPainter::BurnDepth depth = AnnotationPainter::BurnDepth::PageDepth);

// Burns the annotations the control's page carries in its annotation tag into the page at
// its own depth (every one, each layer shown as the page view shows them, or only the
// black-outs) and removes the tag. A page without the tag is left as it is. False with the
// reason when the tag cannot be read or the burn failed; the page is then as it was.
[[nodiscard]] bool burnPageTag(ImageControl& control, QString* error = nullptr,
                               OutgoingMarks marks = OutgoingMarks::Every);
} // namespace AnnotationBurn
