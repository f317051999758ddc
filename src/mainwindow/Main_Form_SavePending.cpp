// TEMPORARY until the shared dialogs land.
#include "mainwindow/Main_Form.h"
void Main_Form::SaveImage(bool) {}
void Main_Form::NonEditModeSaveImage(bool) {}
