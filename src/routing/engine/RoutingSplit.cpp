// The three splits of a work TIFF: by a fixed page count, by separator pages and by
// barcodes. Each works out the page ranges of its parts and hands them to
// WriteSplitParts, which writes them so that the first part written replaces the work
// TIFF and the others wait beside it.
#include "routing/engine/RoutingPickup.h"

#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/Trap.h"
#include "pageedit/Separators_Code.h"
#include "platform/imaging/TiffFile.h"
#include "recognition/BCR_Code.h"
#include "routing/engine/RoutingSplitParts.h"
#include "settings/RootSettings.h"
#include "settings/Route_Class.h"
#include "settings/VelmoraSettings_Class.h"

#include <QList>

namespace Routing_Code {
namespace {
const QString kSplitModule = QStringLiteral("Routing_Code");

// Null when no settings are loaded or no route is current; each of the three splits then returns
// false.
Route_Class* splitRoute()
{
    VelmoraSettings_Class* settings = SettingsIfLoaded();
    return settings ? settings->CurrentRoute() : nullptr;
}

// The page count of the work TIFF; raises when it cannot be read.
int splitPageCount(const QString& tiffPath)
{
    QString error;
    const int pages = TiffFile::pageCount(tiffPath, &error);
    // Raised rather than returned, so a page count of -1 never reaches the range loops; the
    // callers run this inside TrapOr, which is given false as its fallback.
    if (pages < 0) throw AppError(0, kSplitModule, tiffPath + QStringLiteral(": ") + error);
    return pages;
}

// Ranges from start pages (ascending, the first 1): each runs to the page before the next.
QList<std::pair<int, int>> rangesFromStarts(const QList<int>& starts, int pageCount)
{
    QList<std::pair<int, int>> ranges;
    // With starts 1, 4, 6 and 8 pages the ranges are 1-3, 4-5 and 6-8. The last start has no
    // successor, so it runs to pageCount.
    for (qsizetype i = 0; i < starts.size(); ++i)
        ranges.append({starts[i], i + 1 < starts.size() ? starts[i + 1] - 1 : pageCount});
    return ranges;
}
} // namespace

bool SplitRoutingDocumentsByFixedPageCount(const QString& tiffPath)
{
    const QString proc = QStringLiteral("SplitRoutingDocumentsByFixedPageCount");
    return TrapOr(kSplitModule, proc, false, [&] {
        Route_Class* route = splitRoute();
        if (!route) return false;
        const int32_t n = route->FixedPageCount();
        // The loop below steps by n, so a count of 0 would never end. Returning true lets the
        // document go on whole.
        if (n < 1) {
            Debug_Code::LogMessage(
                QStringLiteral("Routing: the fixed page count %1 is below 1; %2 is not split")
                    .arg(n)
                    .arg(tiffPath),
                Debug_Code::Warning);
            return true;
        }
        const int pages = splitPageCount(tiffPath);
        QList<std::pair<int, int>> ranges;
        // With 7 pages and n = 3 this gives 1-3, 4-6 and 7-7; std::min cuts the last part at the
        // end of the document.
        for (int a = 1; a <= pages; a += n)
            ranges.append({a, std::min(a + n - 1, pages)});
        // A single range is the whole document, so the work TIFF stays as it is.
        if (ranges.size() < 2) return true;
        return WriteSplitParts(tiffPath, ranges, proc);
    });
}

bool SplitRoutingDocumentsBySeparators(const QString& tiffPath)
{
    const QString proc = QStringLiteral("SplitRoutingDocumentsBySeparators");
    return TrapOr(kSplitModule, proc, false, [&] {
        Route_Class* route = splitRoute();
        if (!route) return false;
        const int pages = splitPageCount(tiffPath);
        // The route holds a percentage and isSeparatorPage is given a fraction: 98 becomes 0.98.
        const double threshold = route->SeperatorPageWhitePercent() / 100.0;
        QList<int> marks;
        for (int p = 1; p <= pages; ++p)
            if (Separators_Code::isSeparatorPage(tiffPath, p, threshold)) marks.append(p);
        if (marks.isEmpty()) return true;
        // A mark one past the end closes the last part. With 10 pages and separators on 4 and 7,
        // marks become 4, 7, 11 and the ranges 1-3, 5-6 and 8-10, so the separators themselves are
        // dropped. When the last page is a separator nothing follows it and no extra mark is
        // needed.
        if (marks.last() < pages) marks.append(pages + 1);
        // A separator on page 1 gives the range 1-0, and neighbouring separators on 4 and 5 give
        // 5-4. WriteSplitParts skips such empty ranges, so they need no test here.
        QList<std::pair<int, int>> ranges{{1, marks.first() - 1}};
        for (qsizetype k = 0; k + 1 < marks.size(); ++k)
            ranges.append({marks[k] + 1, marks[k + 1] - 1});
        return WriteSplitParts(tiffPath, ranges, proc);
    });
}

bool SplitRoutingDocumentsByBarcodes(const QString& tiffPath)
{
    const QString proc = QStringLiteral("SplitRoutingDocumentsByBarcodes");
    return TrapOr(kSplitModule, proc, false, [&] {
        Route_Class* route = splitRoute();
        if (!route) return false;
        const int pages = splitPageCount(tiffPath);
        BCR_Code::SeparationSettings settings;
        // A reference into settings, so the values must be filled in before
        // ReadRequestFor(settings) below derives the page request from them.
        BCR_Code::BarcodeKind& doc1 = settings.doc1;
        doc1.type = route->BarcodeType();
        doc1.location = route->BarcodeLocation();
        doc1.startsWith = route->BarcodeStartsWith();
        doc1.minimumLength = route->BarcodeMinimumLength();
        doc1.maximumLength = route->BarcodeMaximumLength();
        doc1.useMask1 = route->UseBarcodeMask();
        doc1.mask1Start = route->BarcodeMaskStartingColumn();
        doc1.mask1End = route->BarcodeMaskEndingColumn();
        doc1.fixedPageCount = route->FixedPageCount();
        const BCR_Code::BarcodeKind none; // the second barcode is off ("NONE")
        const BCR_Code::PageReadRequest request = BCR_Code::ReadRequestFor(settings);
        QList<int> starts;
        for (int p = 1; p <= pages; ++p) {
            const BCR_Code::PageRead read = BCR_Code::ReadPageForSeparation(tiffPath, p, request);
            // A page that fails to load is logged and the loop goes on, so it does not stop the
            // split.
            if (!read.loadError.isEmpty())
                Debug_Code::LogError(kSplitModule, proc, QStringLiteral("Page %1: ").arg(p) + read.loadError);
            if (!BCR_Code::GetBarcodeFromPage(read, p, doc1, none, false, false, -1).isEmpty())
                starts.append(p);
        }
        // Pages before the first barcode form a part of their own, and rangesFromStarts needs 1 as
        // its first start. Barcodes on 3 and 6 of 8 pages give 1-2, 3-5 and 6-8.
        if (!starts.isEmpty() && starts.first() != 1) starts.prepend(1);
        // No barcode at all, or one on page 1 only, leaves the document whole.
        if (starts.size() < 2) return true;
        return WriteSplitParts(tiffPath, rangesFromStarts(starts, pages), proc);
    });
}

} // namespace Routing_Code
