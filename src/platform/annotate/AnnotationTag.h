#pragma once
// The annotations of a page kept with the page in its TIFF file: a private text tag whose
// text is the page's saved annotations (AnnotationStore) in base64. Reading, writing and
// copying a page keep the tag (the image layer knows it as one of its text tags).

#include "platform/annotate/AnnotationModel.h"
#include "platform/imaging/TiffPageCopy.h"

#include <QString>

#include <cstdint>

namespace AnnotationTag {
constexpr uint32_t kTiffTag = TiffPageCopy::kAnnotationTag;
// The longest tag text read back (base64 of the saved annotations, pictures included).
constexpr int kMaxTagChars = 96 << 20;

// The tag text for the model; empty when the model holds no layer (the page then carries
// no tag).
QString toTagText(const AnnotationModel& model);
// Replaces the model with the annotations of the tag text. An empty text gives an empty
// model. A text that is too long, not base64 or not saved annotations is refused with the
// reason in *error, and the model is left as it was.
[[nodiscard]] bool fromTagText(const QString& text, AnnotationModel& model, QString* error = nullptr);
} // namespace AnnotationTag
