/*
 * Checks a typed page range against a page count and supplies that count. Both sides depend on
 * whether a batch-scanning job is loaded: then pages are counted among the selected ones,
 * otherwise in the file itself.
 */
#include "forms/OcrPageRange.h"

#include "capture/Pages_Code.h"
#include "foundation/MsgBox.h"
#include "platform/imaging/ImageFiles.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"

#include <QLineEdit>

namespace OcrPageRange {
bool Check(QLineEdit& startBox, QLineEdit& endBox, qlonglong pageCount)
{
    const auto refuse = [](const QString& message, QLineEdit& box) {
        MsgBox(message, MsgBoxStyle::Exclamation);
        box.setFocus();
        return false;
    };
    const QString start = startBox.text(), end = endBox.text();
    // Empty and "0" are told apart from the order checks by their text, before any number is made
    // of it.
    if (start.isEmpty() || start == QLatin1String("0"))
        return refuse(QStringLiteral("Invalid start page, must be >= 1"), startBox);
    if (end.isEmpty()) return refuse(QStringLiteral("Invalid end page, must be >= 1"), endBox);
    if (end == QLatin1String("0"))
        return refuse(QStringLiteral("invalid end page, nust be >= start page"), endBox);
    const qlonglong startPage = start.toLongLong(), endPage = end.toLongLong();
    if (endPage < startPage)
        return refuse(QStringLiteral("Invalid start page, must be <= end page"), startBox);
    // With start <= end already known, this one test bounds both: 3 to 12 of 10 pages is refused
    // at the end box.
    if (endPage > pageCount)
        return refuse(QStringLiteral("Invalid end page, must be <= number of pages"), endBox);
    return true;
}

int32_t PagesToRead(const QString& file, bool* noneSelected)
{
    *noneSelected = false;
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job || !job->UseBatchScanning()) return ImageFiles::pageCount(file);
    const int32_t selected = Pages_Code::SelectedPages().Count();
    if (selected == 0) {
        MsgBox(QStringLiteral("There are no pages selected for OCR"), MsgBoxStyle::Critical);
        *noneSelected = true;
    }
    return selected;
}

// With pages 2, 5 and 7 selected, page 2 in the window means page 5 of the file.
QList<int32_t> FilePages()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    if (!job || !job->UseBatchScanning()) return {};
    return Pages_Code::SelectedPageNumbers();
}
} // namespace OcrPageRange
