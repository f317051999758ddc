#pragma once
// Burning annotations into the page held by an image control (the page the annotation
// layer is attached to). Bilevel pages stay bilevel; the change can be undone like any
// other change of the page.

#include "platform/annotate/AnnotationPainter.h"

class AnnotationModel;
class ImageControl;

namespace AnnotationBurn {
// Burns the visible layers into the control's page at the depth, the page keeping its
// resolution. False when the control holds no page or the burn failed.
bool burnInto(const AnnotationModel& model, ImageControl& control,
              AnnotationPainter::BurnDepth depth = AnnotationPainter::BurnDepth::PageDepth);
} // namespace AnnotationBurn
