/*
 * Builds a new TIFF from pages of a working document, passing them one by one through a single
 * image control. The page list is settled first; then each page is loaded, has its black-outs
 * burnt in, gets its compression, density and tags, and goes into a temporary file that replaces
 * the target at the end. A page that fails is reported and skipped, so the run fails as a whole
 * only when the page count, the temporary file or its commit fails, or when no page was written.
 * The selection and separators come from the shared lists of Pages_Code, and the separator list
 * may be changed here.
 */
#include "output/PageCapture.h"

#include "capture/Image_Code_SystemTiff.h"
#include "capture/Image_Code_TiffPages.h"
#include "capture/Pages_Code.h"
#include "foundation/Collection.h"
#include "foundation/Debug_Code.h"
#include "output/Profile_Code_Pages.h"
#include "platform/annotate/AnnotationBurn.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/imaging/ImageControl.h"
#include "platform/system/TempBeside.h"
#include "settings/JobSettings_Class.h"

#include <optional>
#include <utility>

namespace PageCapture {

namespace {
void info(const QString& text)
{
    Debug_Code::LogMessage(text, Debug_Code::Info);
}
void detail(const QString& text)
{
    Debug_Code::LogMessage(text, Debug_Code::Detail);
}
// Gives false back so that a caller can set the reason and leave in one return statement; with a
// null error pointer the text is dropped.
[[nodiscard]] bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}
} // namespace

bool CaptureSelectedPages(const QString& workingFile, const QString& target, JobSettings_Class& job,
                          const QDateTime& now, const PageFailed& pageFailed, Result* result, QString* error)
{
    // Copied to *result only once the page loop has run; the returns before it leave the caller's
    // result untouched.
    Result done;
    const int32_t pageCount = ImageControl::pageCount(workingFile);
    if (pageCount < 1) return fail(error, QStringLiteral("Cannot read the pages of ") + workingFile);
    const Collection& selected = Pages_Code::SelectedPages();
    const int32_t selectedCount = selected.Count();
    const Profile_Code::PageChoice choice = Profile_Code::ChoosePages(
        job.UseBatchScanning(), selectedCount, pageCount, Pages_Code::FirstSeparatorPage() != 0 ? 1 : 0);
    if (choice == Profile_Code::PageChoice::AllPages) {
        info(QStringLiteral("Profiling all pages"));
        for (int32_t p = 1; p <= pageCount; ++p)
            done.pages << p;
    } else {
        if (choice == Profile_Code::PageChoice::EverySelectedNoSeparator) {
            info(QStringLiteral("Checking if there are separator pages"));
            // This empties the shared list, and it stays empty even if the capture fails further
            // on.
            Pages_Code::SetSeparatorPages(Collection());
        }
        detail(QStringLiteral("Building an array of selected pages"));
        done.pages =
            Profile_Code::PagesOfArray(Profile_Code::BuildSelectedPageArray(selected, pageCount, true, 0));
    }
    detail(QStringLiteral("Building a temporary output file"));

    TempBeside file(target);
    if (!file.created(error)) return false;
    ImageControl control;
    control.setSaveFileType(ImageControl::SaveFileType::Tiff);
    control.setSaveFileName(file.path());
    const QString date = Image_Code::DateTagText(now);
    for (const int32_t page : std::as_const(done.pages)) {
        if (!control.load(workingFile, page)) {
            if (pageFailed) pageFailed(page, control.lastError());
            continue;
        }
        // The file is read outside the program (support, ZDX Admin): the black-outs are burnt
        // into the page; its annotation tag stays, so that the program still shows every mark.
        QString why;
        // Read before the burn, because the same value is put back after it; a page without the
        // tag skips that step.
        const std::optional<QString> tag = control.tagValue(AnnotationTag::kTiffTag);
        if (!AnnotationBurn::burnPageTag(control, &why, AnnotationBurn::OutgoingMarks::BlackOuts) ||
            (tag && !control.addTag(AnnotationTag::kTiffTag, ImageControl::kTagTypeAscii, *tag))) {
            if (pageFailed) pageFailed(page, why.isEmpty() ? control.lastError() : why);
            continue;
        }
        detail(QStringLiteral("Verifying the IBPP value of the page"));
        Image_Code::SetTiffSaveCompression(control, job.UseUncompressedColourTIFS(),
                                           job.UseLosslessCompression());
        Image_Code::ApplyOutputDensity(control);
        detail(QStringLiteral("Saving the page to the output file"));
        // Counts the pages written, not the turns of the loop: if pages 2 and 3 are taken and 2
        // fails, page 3 still starts the file and page 4 is the first to be appended.
        control.setAppendOnSave(done.pagesWritten > 0);
        if (!Image_Code::AddCustomTIFF_Tag(control, false, Image_Code::kDateTimeTag,
                                           ImageControl::kTagTypeAscii, date) ||
            !Image_Code::AddSoftwareTiffTag(control, true)) {
            if (pageFailed) pageFailed(page, control.lastError());
            continue;
        }
        ++done.pagesWritten;
    }
    if (done.pagesWritten == 0) {
        if (result) *result = done;
        return fail(error, QStringLiteral("No page could be written to ") + target);
    }
    if (!file.commit(error)) {
        // The pages reached only the temporary file, so the count goes back to 0: the target holds
        // none of them.
        done.pagesWritten = 0;
        if (result) *result = done;
        return false;
    }

    // allPagesOutput follows what was chosen, not what succeeded; skipped pages show only as
    // pagesWritten being lower than the number of pages taken.
    if (choice == Profile_Code::PageChoice::AllPages) {
        done.allPagesOutput = true;
        info(QStringLiteral("Outputting all pages as one document"));
    } else if (choice == Profile_Code::PageChoice::EverySelectedNoSeparator) {
        done.allPagesOutput = true;
        info(QStringLiteral("Outputting based on no separators"));
    } else {
        // With 10 pages, 8 selected and 2 separators add up to 10 and count as the whole document;
        // 7 and 2 do not. Under a fixed page count the flag stays false.
        if (!job.UseFixedPageCount())
            done.allPagesOutput = selectedCount + Pages_Code::SeparatorPages().Count() == pageCount;
        info(QStringLiteral("Outputting the selected pages"));
    }
    if (result) *result = done;
    return true;
}

} // namespace PageCapture
