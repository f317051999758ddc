#include "platform/annotate/AnnotationBurn.h"

#include "platform/annotate/AnnotationPainter.h"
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
} // namespace AnnotationBurn
