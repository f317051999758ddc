// PLACEHOLDER: replaced by the annotation palette.
#include "mainwindow/Main_Form.h"

void Main_Form::buildAnnotationPalette() {}
