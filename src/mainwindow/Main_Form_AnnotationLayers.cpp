// PLACEHOLDER: replaced by the annotation layers.
#include "mainwindow/Main_Form.h"

void Main_Form::connectAnnotationLayers() {}
