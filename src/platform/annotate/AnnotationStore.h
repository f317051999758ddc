#pragma once
// Saving the annotations of a page to a byte array and loading them back: the
// snapshot page editing keeps for undo, and what goes with a page when it is written.
//
// Format (all integers little-endian): "VANN", a 16-bit format version (1), then the
// model: layer and item ids, the current layer, every layer with its name and switches,
// every item with its kind, place, points, look, text, selection and picture (PNG).
// Texts are UTF-8 with a 32-bit byte count. Every count and length is checked against
// the bytes left and against fixed limits before anything is allocated, so malformed,
// truncated or hostile input is refused with a reason and never crashes.

#include "platform/annotate/AnnotationModel.h"

#include <QByteArray>
#include <QString>

namespace AnnotationStore {
constexpr uint16_t kFormatVersion = 1;
// Limits checked while loading.
constexpr int kMaxLayers = 10000;
constexpr int kMaxItemsPerLayer = 100000;
constexpr int kMaxPointsPerItem = 1000000;
constexpr int kMaxTextBytes = 1 << 20;
constexpr int kMaxImageBytes = 64 << 20;
constexpr int kMaxImageSide = 20000;   // pixels, each way, of a placed picture
constexpr int32_t kMaxId = 0x3FFFFFFF; // layer and item ids, leaving room for new ones

QByteArray save(const AnnotationModel& model);
// Replaces the model with the saved one. On failure the model is left as it was and
// the error (when given) says why.
[[nodiscard]] bool load(const QByteArray& bytes, AnnotationModel& model, QString* error = nullptr);
} // namespace AnnotationStore
