#pragma once
// Burning annotations into the page held by an image control (the page the annotation
// layer is attached to). Bilevel pages stay bilevel; the change can be undone like any
// other change of the page.

class AnnotationModel;
class ImageControl;

namespace AnnotationBurn {
// False when the control holds no page.
bool burnInto(const AnnotationModel& model, ImageControl& control);
} // namespace AnnotationBurn
