// Page editing over a range of pages: the clean-up commands, resize, range rotation and
// page reversal.

#include "mainwindow/Main_Form.h"

// Placeholder until the range commands land.
void Main_Form::EnableSaveControls() {}
