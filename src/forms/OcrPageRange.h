#pragma once
// The page range of the two OCR windows: checked with the windows' messages before a run.

#include <QList>
#include <QtGlobal>

#include <cstdint>

class QLineEdit;
class QString;

namespace OcrPageRange {
// True when the boxes hold a range of pages 1..pageCount with start <= end; otherwise the
// message is shown and the box at fault gets the focus.
[[nodiscard]] bool Check(QLineEdit& startBox, QLineEdit& endBox, qlonglong pageCount);
// The pages a run can read: under a batch-scanning job the selected pages (none selected
// shows "There are no pages selected for OCR" and sets *noneSelected), else the file's pages.
int32_t PagesToRead(const QString& file, bool* noneSelected);
// The pages of the file the windows' page numbers count: under a batch-scanning job the
// selected document's pages (the selected pages, ascending); otherwise empty, for the
// file's own pages.
QList<int32_t> FilePages();
} // namespace OcrPageRange
