// Page editing on the page in view: single-page commands, page rotation and undo.

#include "mainwindow/Main_Form.h"

// Placeholders until page editing lands.
void Main_Form::mnuScaleToGrey_Click() {}
void Main_Form::mnuUndo_Click() {}
void Main_Form::mnuUndoAll_Click() {}
