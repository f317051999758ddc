/*
 * Carries a document's pages from the selection to a finished output file and works out what
 * remains of the working document. A page array, holding p at entry p - 1 or 0, passes the choice
 * from BuildSelectedPageArray to PagesOfArray and PlanCleanUp. WriteWorkFile copies the chosen
 * pages into a work file, BuildOutputFile makes the TIFF or PDF from it, and RemovePages drops the
 * pages a plan lists. Planning touches no file and needs the page numbers from before the removal.
 * The functions share no state, and page numbers count from 1.
 */
#include "output/Profile_Code_Pages.h"

#include "capture/Image_Code_PagesAsSeen.h"
#include "capture/Image_Code_SystemTiff.h"
#include "foundation/Collection.h"
#include "foundation/Common_Functions_Files.h"
#include "output/PDF_Code_TiffToText.h"
#include "platform/imaging/TiffFile.h"
#include "platform/pdf/PdfImageWriter.h"
#include "platform/system/FileSystem.h"

#include <QFileInfo>
#include <QMap>

#include <algorithm>

namespace Profile_Code {

namespace {
// Returns false so that a caller can set the text and leave in one statement; error may be null.
[[nodiscard]] bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

// A date tag the page may keep: one the system or a scanner wrote.
[[nodiscard]] bool holdsDate(const QString& text)
{
    // The text must also be a real date: "2024:02:30 10:00:00" fits the second format but is
    // refused, and the page then gets a new date.
    const QString t = text.trimmed();
    for (const char* format : {"yyyy/MM/dd hh:mm:ss", "yyyy:MM:dd hh:mm:ss"})
        if (QDateTime::fromString(t, QLatin1String(format)).isValid()) return true;
    return false;
}
} // namespace

// With 5 pages, 4, 2 and 5 selected and the first separator at 4, the result is 0 2 0 0 0; with
// includeAfter it is 0 2 0 4 5. The order of selection is lost, and a page selected twice fills
// the same entry.
QList<int32_t> BuildSelectedPageArray(const Collection& selected, int32_t pageCount, bool includeAfter,
                                      int32_t firstSeparator)
{
    QList<int32_t> array(std::max<int32_t>(pageCount, 0), 0);
    for (int32_t i = 1; i <= selected.Count(); ++i) {
        bool ok = false;
        const int32_t p = selected.Item(i).toInt(&ok);
        // Entries that are not numbers are skipped too. The range check also keeps the index below
        // inside the array, which is empty for a page count of 0 or less.
        if (!ok || p < 1 || p > pageCount) continue;
        if (includeAfter || firstSeparator == 0 || p < firstSeparator) array[p - 1] = p;
    }
    return array;
}

QList<int32_t> PagesOfArray(const QList<int32_t>& pageArray)
{
    QList<int32_t> pages;
    for (const int32_t p : pageArray)
        if (p != 0) pages << p;
    std::sort(pages.begin(), pages.end());
    return pages;
}

// The order of the tests matters. In batch scanning, 3 of 5 pages selected gives Selected whatever
// the separators; 5 of 5 gives EverySelectedNoSeparator with 0 separators and AllPages with 1.
PageChoice ChoosePages(bool batchScanning, int32_t selectedCount, int32_t pageCount, int32_t separatorCount)
{
    if (batchScanning && selectedCount != pageCount) return PageChoice::Selected;
    if (batchScanning && separatorCount == 0) return PageChoice::EverySelectedNoSeparator;
    return PageChoice::AllPages;
}

bool WriteWorkFile(const QString& workingFile, const QList<int32_t>& pages, const QString& workFile,
                   const QDateTime& now, QString* error, const BeforePage& beforePage)
{
    if (pages.isEmpty()) return fail(error, QStringLiteral("No page to write"));
    TiffFile::PageWriter writer;
    if (!writer.open(workFile, workingFile, int(pages.size()), error)) return false;
    const QByteArray software = Image_Code::SoftwareTagText().toLatin1();
    const QByteArray date = Image_Code::DateTagText(now).toLatin1();
    int32_t position = 0;
    for (const int32_t page : pages) {
        // A stop by the callback clears the error text, which is how the caller tells it from a
        // failed write.
        if (beforePage && !beforePage(++position, page)) {
            if (error) error->clear();
            return false;
        }
        QMap<uint32_t, QByteArray> tags;
        tags.insert(Image_Code::kSoftwareTag, software);
        QString existing;
        // A date tag that cannot be read or holds no valid date is replaced by now, while a valid
        // one stays. The software tag is set on each page regardless.
        if (!TiffFile::readTag(workingFile, page, Image_Code::kDateTimeTag, &existing) ||
            !holdsDate(existing))
            tags.insert(Image_Code::kDateTimeTag, date);
        if (!writer.addPage(workingFile, page, tags, nullptr, error)) return false;
    }
    // The target is replaced on closing, so the early returns above leave an existing work file
    // alone.
    return writer.close(error);
}

OutputKind OutputKindOf(const QString& profileFileType, bool createText)
{
    const QString type = profileFileType.trimmed().toUpper();
    if (type == QLatin1String("PDF")) return createText ? OutputKind::SearchablePdf : OutputKind::Pdf;
    // Tested before the TIFF types, because a text layer needs a PDF: "TIF" with createText on is
    // Unavailable, not a TIFF without text.
    if (createText) return OutputKind::Unavailable;
    if (type == QLatin1String("TIF") || type == QLatin1String("TIFF")) return OutputKind::Tiff;
    return OutputKind::Unavailable;
}

QString WithExtension(const QString& name, const QString& extension)
{
    // A point counts only behind the last slash: "a.b/Doc" becomes "a.b/Doc.pdf", and "Doc.v2.tif"
    // becomes "Doc.v2.pdf".
    const int dot = name.lastIndexOf(u'.');
    const int slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const QString base = dot > slash ? name.left(dot) : name;
    return base + u'.' + extension.toLower();
}

bool BuildOutputFile(const QString& workFile, const QString& cacheOutputFolder, const QString& fileName,
                     bool toPdf, QString* outputName, int64_t* size, QString* error)
{
    // Left empty, the converter tells the other overload to keep the TIFF.
    PdfConverter convert;
    if (toPdf)
        convert = [](const QString& tiff, const QString& pdf, QString* why) {
            return PDF_Code::WriteImagePdf(tiff, pdf, PdfImageWriter::Options(), why);
        };
    return BuildOutputFile(workFile, cacheOutputFolder, fileName, convert, outputName, size, error);
}

bool BuildOutputFile(const QString& workFile, const QString& cacheOutputFolder, const QString& fileName,
                     const PdfConverter& convert, QString* outputName, int64_t* size, QString* error)
{
    // A folder in fileName is dropped, so the file lands directly in the cache output folder.
    const QString tiff = FileSystem::BuildPath(cacheOutputFolder, QFileInfo(fileName).fileName());
    // The TIFF that leaves carries its black-outs in its pixels, for readers that do not know
    // the program's annotation tag; a PDF made from it burns them in as it is written.
    Image_Code::TiffAsSeen seen(workFile);
    QString why;
    if (!convert && !seen.make(&why))
        return fail(error, QStringLiteral("The black-outs could not be burnt into its pages: ") + why);
    if (!Common_Functions::CopyFileOver(seen.path(), tiff))
        return fail(error, QStringLiteral("Unable to copy ") + workFile + QStringLiteral(" to ") + tiff);
    QString written = tiff;
    if (convert) {
        written = WithExtension(tiff, QStringLiteral("pdf"));
        // A converter that reports success but leaves no file counts as failed. The TIFF was just
        // its input and is deleted on both ways out.
        if (!convert(tiff, written, &why) || !FileSystem::FileExists(written)) {
            Common_Functions::DeleteFileIfExists(tiff);
            return fail(error, why.isEmpty() ? QStringLiteral("Cannot write ") + written : why);
        }
        Common_Functions::DeleteFileIfExists(tiff);
    }
    if (outputName) *outputName = QFileInfo(written).fileName();
    if (size) *size = QFileInfo(written).size();
    return true;
}

// Example: pages 1 to 3 of 9 with separators 4, 5 and 8. Separators 4 and 5 are taken, pages 5 4 3
// 2 1 are removed, separator 8 becomes 3, pages 1 and 2 are selected next, and 4 pages are left.
CleanUpPlan PlanCleanUp(const QList<int32_t>& pageArray, const QList<int32_t>& separators, int32_t pageCount)
{
    CleanUpPlan plan;
    QList<int32_t> rest = separators;
    std::sort(rest.begin(), rest.end());
    // rest[0] stays in place while its neighbour is taken, so a longer run is not swallowed: of 4,
    // 5 and 6, separator 6 remains for the next document.
    while (rest.size() >= 2 && rest[1] == rest[0] + 1)
        plan.takenSeparators << rest.takeAt(1);
    if (!rest.isEmpty()) plan.takenSeparators << rest.takeFirst();
    std::sort(plan.takenSeparators.begin(), plan.takenSeparators.end());

    QList<int32_t> removed = plan.takenSeparators;
    for (const int32_t p : pageArray)
        if (p != 0) removed << p;
    // Sorting brings equal numbers together, which unique needs. Duplicates and pages outside the
    // document must go before the counts below, or the renumbering and pagesLeft would come out
    // too low.
    std::sort(removed.begin(), removed.end(), std::greater<int32_t>());
    removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
    removed.erase(
        std::remove_if(removed.begin(), removed.end(), [&](int32_t p) { return p < 1 || p > pageCount; }),
        removed.end());
    plan.removedPages = removed;

    for (const int32_t s : rest) {
        const auto below = std::count_if(removed.begin(), removed.end(), [&](int32_t p) { return p < s; });
        plan.separatorsAfter << s - int32_t(below);
    }
    // With no separator left there is no end for the next document, so nothing is selected. The
    // same happens when the first remaining separator is now page 1.
    if (!plan.separatorsAfter.isEmpty())
        for (int32_t p = 1; p < plan.separatorsAfter.first(); ++p)
            plan.selectedAfter << p;
    plan.pagesLeft = pageCount - int32_t(removed.size());
    return plan;
}

bool RemovePages(const QString& workingFile, const QList<int32_t>& removedPages, QString* error)
{
    const int count = TiffFile::pageCount(workingFile, error);
    if (count < 1) return false;
    QList<int> kept;
    for (int p = 1; p <= count; ++p)
        if (!removedPages.contains(p)) kept << p;
    if (kept.isEmpty()) {
        Common_Functions::DeleteFileIfExists(workingFile);
        // The deletion is judged by whether the file is still there.
        if (FileSystem::FileExists(workingFile))
            return fail(error, QStringLiteral("Cannot delete ") + workingFile);
        return true;
    }
    // Nothing to drop, for example when the listed pages lie beyond the end, so the file is not
    // rewritten.
    if (kept.size() == count) return true;
    // Source and target are the same path, which works because the new file is completed under a
    // temporary name before it replaces the old one.
    return TiffFile::writePages(workingFile, kept, workingFile, error);
}

} // namespace Profile_Code
