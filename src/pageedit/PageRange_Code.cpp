/*
 * Turns the answers to page prompts into ranges, border values and target sizes, and rewrites a
 * TIFF file with an operation applied to the pages of a range. The answer functions show nothing
 * themselves: they return a verdict or an empty optional, and the caller decides whether to ask
 * again. RebuildPages takes the chosen PageRange, runs the caller's operation on each page in it
 * through the image control, and writes all pages in their order to the destination.
 */
#include "pageedit/PageRange_Code.h"

#include "capture/Image_Code_TiffPages.h"
#include "capture/Image_Code_WorkFiles.h"
#include "foundation/Common_Functions_Text.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"

#include <cmath>
#include <limits>

namespace PageRange_Code {

namespace {
// Rounds to the nearest whole number, a half to the even neighbour.
int roundEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

[[nodiscard]] bool digitsOnly(const QString& text)
{
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// The value of a text of digits, capped so that a long answer still compares as large.
int32_t cappedValue(const QString& digits)
{
    bool ok = false;
    // Twelve digits always fit 64 bits, so the conversion cannot overflow; 999999999999 is then
    // capped to 2147483647.
    const qlonglong value = digits.left(12).toLongLong(&ok);
    if (!ok) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::min<qlonglong>(value, std::numeric_limits<int32_t>::max()));
}

[[nodiscard]] bool tooLarge(int32_t value, int width, int height)
{
    return value > width || value > height;
}

} // namespace

// The first value is the page limit; the second is the viewed page for Current and 0 otherwise.
// With 3 selected of 10 pages, FirstDoc gives {3, 0} in batch scanning and {10, 0}, the same as
// AllDocs, without it.
std::optional<PageRange> RangeForAnswer(int32_t answer, int32_t pageCount, int32_t viewedPage,
                                        bool useBatchScanning, int32_t selectedCount)
{
    switch (answer) {
    case Current:
        return PageRange{pageCount, viewedPage};
    case FirstDoc:
        return PageRange{useBatchScanning && selectedCount > 0 ? selectedCount : pageCount, 0};
    case AllDocs:
        return PageRange{pageCount, 0};
    default:
        return std::nullopt;
    }
}

// The angle is compared exactly, so 270 reads "Other" although it is a quarter turn.
QString RotatePrompt(double angle)
{
    QString which = QStringLiteral("Other");
    if (angle == 90)
        which = QStringLiteral("90 Left");
    else if (angle == -90)
        which = QStringLiteral("90 Right");
    else if (angle == 180)
        which = QStringLiteral("180");
    return QStringLiteral("Rotate pages (%1) .... Choose page range?:").arg(which);
}

ValueVerdict EraseBorderAnswer(const QString& answer, int width, int height)
{
    if (answer.isEmpty()) return {Verdict::Cancel, 0, QString()};
    // This has to come before the digit test, which would refuse the minus sign. The answer is not
    // trimmed, so a space around it leads to another question.
    if (answer == QLatin1String("-1")) return {Verdict::Accept, -1, QString()};
    if (!digitsOnly(answer))
        return {Verdict::AskAgain, 0,
                QStringLiteral("The border width \"%1\" is not a number of pixels (digits only, or -1)")
                    .arg(answer)};
    const int32_t value = cappedValue(answer);
    if (tooLarge(value, width, height)) return {Verdict::TooLarge, value, QString()};
    return {Verdict::Accept, value, QString()};
}

ValueVerdict RemoveBorderAnswer(const QString& answer, int width, int height)
{
    const QString text = answer.trimmed();
    if (text.isEmpty()) return {Verdict::Cancel, 0, QString()};
    if (!Common_Functions::IsWholeNumber(text)) return {Verdict::NotWhole, 0, QString()};
    double number = 0;
    if (!Common_Functions::ToLocaleNumber(text, &number)) return {Verdict::NotWhole, 0, QString()};
    // Converting a double outside the 32-bit range to an integer is undefined, so the number is
    // clamped first. 5000000000 becomes 2147483647 and ends as TooLarge; -5000000000 becomes the
    // minimum and falls below -3.
    const double capped = std::clamp(number, double(std::numeric_limits<int32_t>::min()),
                                     double(std::numeric_limits<int32_t>::max()));
    const auto value = static_cast<int32_t>(capped);
    if (tooLarge(value, width, height)) return {Verdict::TooLarge, value, QString()};
    if (value < -3)
        return {Verdict::AskAgain, value,
                QStringLiteral("The border mode %1 is below -3, the lowest mode").arg(value)};
    return {Verdict::Accept, value, QString()};
}

const QList<PaperSize>& PaperSizes()
{
    // The longer side comes first, in inches. The list is built once and lives until the program
    // ends, so the returned reference stays valid.
    static const QList<PaperSize> sizes{
        {"LEGAL", 14, 8.5},   {"LETTER", 11, 8.5}, {"A7", 4.13, 2.95},   {"A6", 5.83, 4.13},
        {"A5", 8.26, 5.83},   {"A4", 11.69, 8.26}, {"A3", 16.53, 11.69}, {"A2", 23.38, 16.53},
        {"A1", 33.11, 23.38}, {"A0", 46.8, 33.11},
    };
    return sizes;
}

std::optional<PaperSize> PaperSizeNamed(const QString& name)
{
    const QString upper = name.trimmed().toUpper();
    for (const PaperSize& size : PaperSizes())
        if (upper == QLatin1String(size.name)) return size;
    return std::nullopt;
}

// This judges only the form of the answer; ResizeTarget can still return nothing for one that
// passes, such as a percentage that leaves no pixel.
bool IsResizeAnswer(const QString& answer)
{
    return PaperSizeNamed(answer).has_value() || Common_Functions::IsPlainNumber(answer);
}

std::optional<QSize> ResizeTarget(const QString& answer, int width, int height, double xResolution,
                                  double yResolution)
{
    if (answer.isEmpty() || answer == QLatin1String("0") || width < 1 || height < 1) return std::nullopt;
    QSize target;
    if (const std::optional<PaperSize> paper = PaperSizeNamed(answer)) {
        double across = paper->width;
        double down = paper->height;
        // The sheet is turned to match a page wider than high; a square page gets it upright. A4
        // at 300 pixels per inch gives 2478 x 3507, or 3507 x 2478 for a wide page.
        if (height < width) std::swap(across, down);
        target = QSize(roundEven(across * xResolution), roundEven(down * yResolution));
    } else {
        double percent = 0;
        if (!Common_Functions::IsPlainNumber(answer) || !Common_Functions::ToLocaleNumber(answer, &percent))
            return std::nullopt;
        const double factor = percent / 100.0;
        const double across = width * factor;
        const double down = height * factor;
        // Written as "not less than" so that a NaN is refused as well; roundEven's cast to int
        // needs a value that fits.
        if (!(across < std::numeric_limits<int>::max()) || !(down < std::numeric_limits<int>::max()))
            return std::nullopt;
        target = QSize(roundEven(across), roundEven(down));
    }
    // 1 percent of a height of 40 is 0.4, which rounds to 0. A paper size on a page without a
    // resolution also ends here.
    if (target.width() < 1 || target.height() < 1) return std::nullopt;
    return target;
}

// The result is set only for Done and Cancelled; every other return leaves its initial value. The
// control's save type, append mode and file name stay changed afterwards, so a caller that saves
// through it again must set them anew.
RebuildOutcome RebuildPages(ImageControl& control, const QString& source, const QString& destination,
                            const PageRange& range, const PageOperation& operation, bool uncompressedColour,
                            bool lossless, const PageDone& pageDone)
{
    RebuildOutcome outcome;
    const int pages = TiffFile::pageCount(source, &outcome.error);
    if (pages < 1) return outcome;
    Image_Code::WorkFile changedPage(QStringLiteral("tif"));
    if (!changedPage.ok()) {
        outcome.error = QStringLiteral("No working file for the changed pages could be made");
        return outcome;
    }
    TiffFile::PageWriter writer;
    if (!writer.open(destination, source, pages, &outcome.error)) return outcome;
    control.setSaveFileType(ImageControl::SaveFileType::Tiff);
    // One working file serves all changed pages. Without appending, each save leaves just the
    // current page in it, which is why fromPage is 1 below.
    control.setAppendOnSave(false);
    control.setSaveFileName(changedPage.path());
    for (int32_t page = 1; page <= pages; ++page) {
        QString from = source;
        int fromPage = page;
        if (range.contains(page) && operation) {
            if (!control.load(source, page)) {
                outcome.error = control.lastError().isEmpty()
                                    ? QStringLiteral("Page %1 of %2 cannot be read").arg(page).arg(source)
                                    : control.lastError();
                return outcome;
            }
            const PageEdit edit = operation(control, page);
            // A failed page is noted but does not stop the run: from still names the source, so
            // the page goes in unchanged.
            if (edit == PageEdit::Failed) outcome.failedPages << page;
            if (edit == PageEdit::Changed) {
                Image_Code::SetTiffSaveCompression(control, uncompressedColour, lossless);
                if (!control.save()) {
                    outcome.error = control.lastError();
                    return outcome;
                }
                from = changedPage.path();
                fromPage = 1;
                outcome.changedPages << page;
            }
        }
        // The page must be added before the next turn of the loop, whose save would overwrite the
        // working file.
        if (!writer.addPage(from, fromPage, {}, nullptr, &outcome.error)) return outcome;
        // The callback runs after the page was added, and a false from it cancels even after the
        // last page. The writer is then not closed, so the destination must not be used as a
        // finished file.
        if (pageDone && !pageDone(page)) {
            outcome.result = RebuildResult::Cancelled;
            return outcome;
        }
    }
    if (!writer.close(&outcome.error)) return outcome;
    outcome.result = RebuildResult::Done;
    return outcome;
}

} // namespace PageRange_Code
