#pragma once
// The helpers that act on every annotation layer of a page at once: switches of all
// layers, the same switches as another page's layers, deleting all layers, finding a
// layer, the last item, unselecting and an item's rectangle. Failures are logged with
// the module "Image_Code" and the helper's name; the Boolean helpers then give false and
// go on with the next layer.

#include "foundation/ZoneRect.h"
#include "platform/annotate/AnnotationModel.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace Image_Code {
// Every layer's active (visible) switch := value; with exceptCurrent the current layer
// gets the opposite.
[[nodiscard]] bool SetAllLayersActive(AnnotationModel& control, bool active, bool exceptCurrent);
[[nodiscard]] bool SetAllLayersVisible(AnnotationModel& control, bool visible, bool exceptCurrent);
// Both of the above; true when both worked.
[[nodiscard]] bool SetAllLayersActiveAndVisible(AnnotationModel& control, bool value, bool exceptCurrent);
// The two layer chains walked in step: each target layer takes the source layer's switch;
// the walk stops at the end of the shorter chain.
[[nodiscard]] bool SetSameLayersActive(const AnnotationModel& source, AnnotationModel& target);
[[nodiscard]] bool SetSameLayersVisible(const AnnotationModel& source, AnnotationModel& target);
// Deletes the first layer until none is left.
[[nodiscard]] bool DeleteAllLayers(AnnotationModel& control);
// The first visible layer in the chain, or 0.
int32_t FindExistingLayer(const AnnotationModel& control);
// The id of the last item of the layer (0 = the current layer); 0 when there is no such
// layer or it holds no item.
int32_t GetLastAnnotationID(const AnnotationModel& control, int32_t layer = 0);
// Unselects the selected items of the layer (0 = the current layer), only while the
// control's tool is the pointer tool (4096). False when that failed.
[[nodiscard]] bool DeselectAnnotations(AnnotationModel& control, int32_t currentTool, int32_t layer = 0);
// The item's bounds as a zone rectangle (image pixels); an empty rectangle, logged, when
// the layer does not hold the item.
ZoneRect GetAnnotationRect(const AnnotationModel& control, int32_t layer, int32_t annotationId);

// The name of a new annotation layer: "dd/MM/yy | hh:mm:ss" of now, or, when the library
// user's full name is given (the document-management modes), "dd/MM/yy | " and the name.
QString NewLayerName(const QDateTime& now, const std::optional<QString>& libraryUserFullName);
} // namespace Image_Code
