// The scanner's per-page handler: intake of each delivered page, storing of the batch.

#include "mainwindow/Main_Form.h"

// Placeholder until the per-page handler lands.
void Main_Form::twnTwain_PostScan() {}
