// Page editing: deleting pages, deleting blank pages, moving pages.

#include "mainwindow/Main_Form.h"

// Placeholder until page deletion lands.
void Main_Form::mnuDeleteBlankPages_Click() {}
