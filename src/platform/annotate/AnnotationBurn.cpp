#include "platform/annotate/AnnotationBurn.h"

#include "platform/annotate/AnnotationPainter.h"
#include "platform/imaging/ImageControl.h"

namespace AnnotationBurn {
bool burnInto(const AnnotationModel& model, ImageControl& control)
{
    if (!control.hasImage()) return false;
    QImage page = control.image().toQImage();
    if (!AnnotationPainter::burn(model, page, AnnotationPainter::BurnDepth::PageDepth)) return false;
    PixImage burnt = PixImage::fromQImage(page);
    if (burnt.isNull()) return false;
    burnt.setResolution(control.xResolution(), control.yResolution());
    burnt.setResolutionUnit(control.resolutionUnit());
    control.assignImage(burnt);
    return true;
}
} // namespace AnnotationBurn
