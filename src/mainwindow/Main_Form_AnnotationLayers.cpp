// PLACEHOLDER: replaced by the annotation layers. The stubs below only let the palette
// side build on its own branch; none of them may reach main.
#include "mainwindow/Main_Form.h"

#include "platform/annotate/AnnotationView.h"

void Main_Form::connectAnnotationLayers() {}
int32_t Main_Form::GetNewLayer()
{
    return notNotate->model().createLayer(QStringLiteral("layer"));
}
int32_t Main_Form::GetTopOrNewLayer(AnnotationModel& control)
{
    return control.firstLayerId() ? control.firstLayerId() : GetNewLayer();
}
void Main_Form::ClearWorkingAnnotations() {}
void Main_Form::BrandCurrentLayer() {}
void Main_Form::BrandAndCloseAnnotationTools() {}
void Main_Form::setLayersWindowShown(bool) {}
bool Main_Form::layersWindowVisible() const
{
    return false;
}
void Main_Form::refreshLayersList(bool) {}
void Main_Form::unloadLayersWindow() {}
void Main_Form::takeLayerOutOfEditing() {}
