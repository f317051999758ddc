/*
 * Works out which pages belong to the first document of a scanned batch and how the display and
 * the trash can treat them, and moves barcode values through a small index file. The decision
 * functions keep no state: the answer depends on the arguments alone. Pages count from 1 and
 * separator lists must be ascending, because the first entry is taken as the nearest separator.
 * The index-file functions meet only through one file name in the cache folder, which one writes,
 * one copies onto a CSV file and one deletes.
 */
#include "mainwindow/Main_FormSplitRules.h"

#include "foundation/Common_Functions_Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace Main_FormSplitRules {

namespace {
const QString kAppend = QStringLiteral("APPEND");
const QString kNone = QStringLiteral("NONE");

QString quoted(QString field)
{
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

QString range(int32_t first, int32_t last)
{
    return QString::number(first) + u'-' + QString::number(last);
}

// The last page of the first document of a separator-split batch.
int32_t lastPageBySeparators(const QList<int32_t>& s, int32_t pageCount)
{
    // Unlike FirstDocumentPages, the range includes the separator that ends the document, and a
    // second one directly behind it: {4, 9} gives 4, {4, 5} gives 5.
    if (s.isEmpty()) return pageCount;
    if (s.size() == 1) return s[0] >= 2 ? s[0] : pageCount;
    if (s[0] != 1) return s[1] == s[0] + 1 ? s[1] : s[0];
    if (s[1] == 2) return 2;
    if (s.size() == 2) return 1;
    return s[2] == s[1] + 1 ? s[2] : s[1];
}
} // namespace

ListsBeforeSplit PageListsBeforeSplit(const ListInputs& in)
{
    if (!in.useBatchScanning || in.open_only) return ListsBeforeSplit::EmptyBoth;
    // Keeping the separators outranks the hand-set list. Appended pages lie behind every existing
    // separator, so nothing has to move.
    if (in.mbKeepSeparator)
        return in.ActionName == kAppend ? ListsBeforeSplit::Leave : ListsBeforeSplit::ShiftSeparators;
    return in.ManualSeparatorPages ? ListsBeforeSplit::Leave : ListsBeforeSplit::EmptyBoth;
}

bool ShiftsQAMarks(const QString& ActionName)
{
    return ActionName != kAppend;
}

int32_t InsertedPageCount(int32_t pageCount, int32_t mnOldPageCount)
{
    return std::max(pageCount, 0) - mnOldPageCount;
}

FirstDocument FirstDocumentPages(const SplitInputs& in)
{
    // A separator wins over a fixed count. One on page 5 gives pages 1 to 4; one on page 1 gives
    // last 0, so no page is selected.
    if (in.firstSeparator > 0) return {false, in.firstSeparator - 1};
    // A short batch is one document: 3 pages with a fixed count of 5 give last 3. A count of -1
    // passes this test and reaches the barcode case.
    if (!in.useFixedPageCount || in.pageCount < in.fixedPageCount) return {false, in.pageCount};
    if (in.fixedPageCount == -1) return {true, 0};
    return {false, in.fixedPageCount};
}

QList<BoxMark> BorderMarks(const MarkInputs& in, const QList<int32_t>& boxPages)
{
    QList<BoxMark> marks;
    for (const int32_t p : boxPages) {
        BoxMark mark = BoxMark::ButtonFace;
        if (!in.useBatchScanning) {
            mark = BoxMark::ButtonFace;
        } else if (!in.separators.isEmpty()) {
            // Separators are tested before the fixed count, the same precedence as in
            // FirstDocumentPages.
            const int32_t first = in.separators.first();
            mark = p < first ? BoxMark::Yellow : p == first ? BoxMark::Red : BoxMark::ButtonFace;
        } else if (!in.useFixedPageCount) {
            mark = BoxMark::Yellow;
        } else if (in.fixedPageCount == -1) {
            // Only the number of selected pages counts here, so three selected pages mark boxes
            // showing pages 1 to 3.
            mark = p <= in.selected.size() ? BoxMark::Yellow : BoxMark::ButtonFace;
        } else if (in.fixedPageCount >= 1) {
            mark = p <= in.fixedPageCount ? BoxMark::Yellow : BoxMark::ButtonFace;
        } else {
            // A count of 0 (or below -1) selects no pages by itself: the pages that are
            // selected are marked.
            mark = in.selected.contains(p) ? BoxMark::Yellow : BoxMark::ButtonFace;
        }
        marks.append(mark);
    }
    return marks;
}

bool IsBarcodeTypeSet(const QString& type)
{
    return type.compare(kNone, Qt::CaseInsensitive) != 0;
}

BarcodeSplitPlan PlanBarcodeSplit(const BarcodeTypes& types, bool headerFound)
{
    BarcodeSplitPlan plan;
    // A found header ends the plan without a search and without the message, whatever the document
    // types are.
    if (headerFound || !IsBarcodeTypeSet(types.BarcodeType)) {
        plan.doc2WithoutDoc1Shown = !headerFound && IsBarcodeTypeSet(types.Barcode2Type);
        return plan;
    }
    plan.searchDocuments = true;
    plan.secondBarcode = IsBarcodeTypeSet(types.Barcode2Type);
    return plan;
}

QString BarcodeIndexLine(const QString& value, const QString& delimiter)
{
    if (delimiter.isEmpty()) return quoted(value);
    // Splitting an empty text would yield one empty part and so a pair of quotes; this return
    // keeps the line empty.
    if (value.isEmpty()) return QString();
    QStringList fields;
    for (const QString& part : value.split(delimiter, Qt::KeepEmptyParts, Qt::CaseInsensitive))
        fields << quoted(part);
    return fields.join(u',');
}

bool WriteBarcodeIndexFile(const QString& cacheFolder, const QString& value, const QString& delimiter)
{
    return Common_Functions::OverwriteFile(QDir(cacheFolder).filePath(kBarcodeIndexFileName),
                                           BarcodeIndexLine(value, delimiter), true);
}

bool DeleteBarcodeIndexFile(const QString& cacheFolder)
{
    // An empty folder would resolve to the current directory and delete a file there.
    if (cacheFolder.isEmpty()) return true;
    const QString file = QDir(cacheFolder).filePath(kBarcodeIndexFileName);
    // remove also returns false for a file that never existed, so the second test counts that as
    // success.
    return QFile::remove(file) || !QFileInfo::exists(file);
}

QString TrashWhichDocuments(const TrashInputs& in)
{
    if (!in.useBatchScanning) return range(1, in.pageCount);
    // Barcode splitting deletes as many pages as are selected, but at least page 1, since a range
    // of "1-0" would name no page.
    if (in.fixedPageCount == -1)
        return range(1, in.useFixedPageCount ? std::max<int32_t>(int32_t(in.selected.size()), 1) : 1);
    if (!in.useFixedPageCount) return range(1, lastPageBySeparators(in.separators, in.pageCount));
    if (in.selected.isEmpty()) return range(1, in.pageCount);
    if (in.selected.contains(1)) return range(1, int32_t(in.selected.size()));
    // Selected pages that do not start the document: the range they span.
    const auto [low, high] = std::minmax_element(in.selected.begin(), in.selected.end());
    return range(*low, *high);
}

bool AppendBarcodeIndexFile(const QString& cacheFolder, const QString& csvPath)
{
    QFile index(QDir(cacheFolder).filePath(kBarcodeIndexFileName));
    if (cacheFolder.isEmpty() || !index.exists()) return true;
    if (!index.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = index.readAll();
    if (!QDir().mkpath(QFileInfo(csvPath).absolutePath())) return false;
    QFile csv(csvPath);
    if (!csv.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    // The size is taken before writing, as it is the point to cut back to.
    const qint64 before = csv.size();
    // Writes are buffered, so a full disk may show only at the flush; both must succeed.
    if (csv.write(text) == text.size() && csv.flush()) return true;
    // A partial line would spoil the next document's row: cut back to where it was.
    csv.resize(before);
    return false;
}

} // namespace Main_FormSplitRules
