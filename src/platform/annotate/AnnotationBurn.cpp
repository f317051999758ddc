#include "platform/annotate/AnnotationBurn.h"

#include "platform/annotate/AnnotationLayer.h"
#include "platform/annotate/AnnotationModel.h"
#include "platform/annotate/AnnotationPainter.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageControl.h"

namespace AnnotationBurn {
bool burnInto(const AnnotationModel& model, ImageControl& control, AnnotationPainter::BurnDepth depth)
{
    if (!control.hasImage()) return false;
    QImage page = control.image().toQImage();
    if (!AnnotationPainter::burn(model, page, depth)) return false;
    PixImage burnt = PixImage::fromQImage(page);
    if (burnt.isNull()) return false;
    burnt.setResolution(control.xResolution(), control.yResolution());
    burnt.setResolutionUnit(control.resolutionUnit());
    control.assignImage(burnt);
    return true;
}

bool burnPageTag(ImageControl& control, QString* error)
{
    const std::optional<QString> text = control.tagValue(AnnotationTag::kTiffTag);
    if (!text) return true;
    AnnotationModel model;
    if (!AnnotationTag::fromTagText(*text, model, error)) return false;
    if (model.hasAnnotations()) {
        for (const int32_t id : model.layerIds()) {
            AnnotationLayer* layer = model.layer(id);
            if (!layer) continue;
            layer->setVisible(true);
            model.unselectAll(id);
        }
        if (!burnInto(model, control)) {
            if (error) *error = QStringLiteral("The page's annotations could not be burnt into it");
            return false;
        }
    }
    control.deleteTag(AnnotationTag::kTiffTag);
    return true;
}
} // namespace AnnotationBurn
