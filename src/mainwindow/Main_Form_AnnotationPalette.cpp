// PLACEHOLDER: replaced by the annotation palette. The stubs below only let the layers
// side build on its own branch; none of them may reach main.
#include "mainwindow/Main_Form.h"

void Main_Form::buildAnnotationPalette() {}
void Main_Form::tbrToolbar1_ButtonClick(const QString&, bool) {}
void Main_Form::gxSetDefaults() {}
void Main_Form::DisableAndUnpressToolbarButtons(bool) {}
void Main_Form::EnterAnnotationMode() {}
void Main_Form::toolsButtonReleased() {}
