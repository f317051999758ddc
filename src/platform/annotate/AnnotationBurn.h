#pragma once
// Burning annotations into the page held by an image control (the page the annotation
// layer is attached to). Bilevel pages stay bilevel; the change can be undone like any
// other change of the page.

#include "platform/annotate/AnnotationPainter.h"

#include <QString>

class AnnotationModel;
class ImageControl;

namespace AnnotationBurn {
// Burns the visible layers into the control's page at the depth, the page keeping its
// resolution. False when the control holds no page or the burn failed.
bool burnInto(const AnnotationModel& model, ImageControl& control,
              AnnotationPainter::BurnDepth depth = AnnotationPainter::BurnDepth::PageDepth);

// Burns the annotations the control's page carries in its annotation tag into the page at
// its own depth, every layer shown as the page view shows them, and removes the tag. A page
// without the tag is left as it is. False with the reason when the tag cannot be read or
// the burn failed; the page is then as it was.
bool burnPageTag(ImageControl& control, QString* error = nullptr);
} // namespace AnnotationBurn
