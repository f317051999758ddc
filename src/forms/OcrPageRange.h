#pragma once
// The page range of the two OCR windows: checked with the windows' messages before a run.

#include <QtGlobal>

class QLineEdit;

namespace OcrPageRange {
// True when the boxes hold a range of pages 1..pageCount with start <= end; otherwise the
// message is shown and the box at fault gets the focus.
bool Check(QLineEdit& startBox, QLineEdit& endBox, qlonglong pageCount);
} // namespace OcrPageRange
