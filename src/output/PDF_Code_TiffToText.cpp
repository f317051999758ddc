/*
 * Turns the pages of a TIFF into a PDF, with recognised words laid on them when a searchable file
 * is wanted. TiffToText may offer an existing file for reuse; otherwise it prepares the pages as
 * seen, has TiffToTextUsingInternalOCR build the PDF, and then adds the bookmark and the
 * protection, in that order. The inner function adds read pages from a callback of the OCR run,
 * the rest as plain images, and writes once at the end. Cancelling, reuse and progress depend on
 * process-wide state, so flags are cleared around a run. WriteImagePdf is a separate, shorter way
 * without OCR or finishing.
 */
#include "output/PDF_Code_TiffToText.h"

#include "capture/Image_Code_PagesAsSeen.h"
#include "foundation/CancelFlags.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "foundation/Trap.h"
#include "output/PDF_Code_PostProcess.h"
#include "output/ProfileGlobals.h"
#include "output/Profile_Code_Pages.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffFile.h"
#include "platform/system/FileSystem.h"
#include "recognition/OCR_Code_Failures.h"
#include "recognition/OCR_Code_Page.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <vector>

namespace PDF_Code {

const QString kPdfConversionCaption = QStringLiteral("PDF Conversion In Progress ... Please Wait");
const QString kPdfConversionTitle = QStringLiteral("PDF Conversion");

namespace {
const QString kPDFCodeTiffToTextModule = QStringLiteral("PDF_Code");

// One set of hooks for the whole process, created on first use, so setting them does not depend on
// the initialisation order of other static objects.
ConversionProgress& progressHooks()
{
    static ConversionProgress hooks;
    return hooks;
}

int& conversionWorkers()
{
    static int workers = 0;
    return workers;
}

// The PDF writer may leave an empty file when the disk refused its bytes and still report
// it written: such a file is no PDF. It goes, and false says why.
[[nodiscard]] bool pdfWasWritten(const QString& pdfPath, QString* error)
{
    // A missing file also has size 0, so it is reported as a failure here as well.
    if (QFileInfo(pdfPath).size() > 0) return true;
    QFile::remove(pdfPath);
    if (error) *error = QStringLiteral("%1 was left empty (the disk did not take it)").arg(pdfPath);
    return false;
}

// A page with this share of pure white pixels or less is too dark to read.
constexpr qint64 kDarkPageWhitePercent = 20;

[[nodiscard]] bool isDark(const PixImage& page)
{
    // One factor is widened before multiplying, so the pixel count of a very large scan does not
    // overflow int.
    const qint64 pixels = qint64(page.width()) * page.height();
    if (pixels <= 0) return false;
    const qint64 white = ImageOps::countColour(page, Qt::white);
    // Multiplying both sides avoids the rounding of a division. Of 1000000 pixels, 200000 white
    // ones give 20000000 on each side and the page is dark; 200001 make it readable. An image
    // without pixels was ruled out above and counts as not dark.
    return white * 100 <= kDarkPageWhitePercent * pixels;
}

[[nodiscard]] bool ocrAborted()
{
    return Cancel().OCRAborted || Recognition().OCRAborted;
}

// The job's settings a conversion reads; defaults without a job.
struct ConversionSettings
{
    bool ocrFirstPageOnly = false;
    bool discardQuestionablePages = false;
    int32_t questionablePercentage = 20;
    bool suppressMessages = false;
    bool protect = false;
};

// Copies the values once, so a conversion keeps the same settings throughout even if the job is
// edited while a message box is open.
ConversionSettings settingsOfJob()
{
    ConversionSettings s;
    if (JobSettings_Class* job = CurrentJobIfLoaded()) {
        s.ocrFirstPageOnly = job->OCRFirstPageOnly();
        s.discardQuestionablePages = job->DiscardQuestionablePages();
        s.questionablePercentage = job->QuestionablePagePercentage();
        s.suppressMessages = job->SuppressProfileMessages();
        s.protect = job->UsePDFProtection();
    }
    return s;
}

// The crash-recovery page, stored at once.
void storeLastPage(int32_t page)
{
    UserSettings_Class* user = UserSettingsIfLoaded();
    if (!user) return;
    // The conversion goes on without it; after a crash the page it was on is then not known.
    if (!Trap(kPDFCodeTiffToTextModule, QStringLiteral("TiffToTextUsingInternalOCR"), [&] {
            // Automatic saving is on just for this one value, which sends it to the store at once,
            // and is turned off again afterwards.
            user->setAutoSave(true);
            user->setLastPageProcessed(page);
            user->setAutoSave(false);
        }))
        Debug_Code::LogError(kPDFCodeTiffToTextModule, QStringLiteral("TiffToTextUsingInternalOCR"),
                             QStringLiteral("The page being converted (%1) could not be noted for a restart").arg(page));
}

// Ties the progress window to a scope: the close hook runs on whichever return ends the
// conversion. Each hook is tested before its call, so a program that sets none converts without a
// window.
class ProgressWindow
{
public:
    explicit ProgressWindow(int32_t pages)
    {
        if (progressHooks().show) progressHooks().show(pages, kPdfConversionCaption);
    }
    ~ProgressWindow()
    {
        if (progressHooks().close) progressHooks().close();
    }
    void page(int32_t n) const
    {
        if (progressHooks().page) progressHooks().page(n);
    }
};

// "2", "2 and 5", "2, 5 and 7".
QString pageList(const QList<int32_t>& pages)
{
    QString list;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // The last entry is joined with "and", the others with a comma: for three pages, i = 1
        // adds ", " and i = 2 adds " and ".
        if (i > 0) list += i + 1 == pages.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        list += QString::number(pages[i]);
    }
    return list;
}

[[nodiscard]] bool TiffToTextUsingInternalOCR(const QString& tiffPath, const QString& pdfPath,
                                              bool makeSearchable, bool usePdfA, const QString& keywords)
{
    const QString proc = QStringLiteral("TiffToTextUsingInternalOCR");
    RecognitionGlobals& g = Recognition();
    // Requests left over from an earlier run would make read.cancelled true from the start, so
    // both copies of CancelOCR are cleared first.
    g.CancelOCR = g.SkipPageOCR = false;
    Cancel().CancelOCR = false;
    const ConversionSettings job = settingsOfJob();

    QString error;
    const int32_t pageCount = TiffFile::pageCount(tiffPath, &error);
    // A count of 0 is an error only when a reason came with it. Without one the run goes on with
    // nothing to read or add, and document.write decides the outcome.
    if (pageCount < 0 || (pageCount == 0 && !error.isEmpty())) {
        Debug_Code::LogError(kPDFCodeTiffToTextModule, proc, error);
        return false;
    }
    // Declared before the guard below and therefore destroyed after it: the stored page goes back
    // to 0 first, then the window closes.
    ProgressWindow progress(pageCount);
    // The page counter names a page only while that page is being worked on.
    const auto pagesDone = qScopeGuard([] { storeLastPage(0); });
    PdfImageWriter::Options options;
    options.pdfA = usePdfA;
    options.keywords = keywords;
    PdfImageWriter::Document document(options);
    bool failed = false;
    // After the first failure no more pages are added, so error keeps the text of that failure.
    // The page number is still stored and shown for each call.
    const auto addPage = [&](int32_t page, const QList<PdfImageWriter::TextWord>& words) {
        storeLastPage(page);
        if (!failed && !document.addPage(tiffPath, page, words, &error)) failed = true;
        progress.page(page);
    };

    // Discarding with a threshold of 0 percent switches reading off altogether. An abort that is
    // already set does so too, and is then handled by the ocrAborted() branch further down.
    const bool readPages = makeSearchable && pageCount > 0 && !ocrAborted() &&
                           !(job.questionablePercentage == 0 && job.discardQuestionablePages);
    // Reading covers pages 1 to lastRead. With a 10-page TIFF and first-page-only, page 1 is read
    // here and pages 2 to 10 are added as images by the loop after the OCR run.
    const int32_t lastRead = !readPages ? 0 : job.ocrFirstPageOnly ? 1 : pageCount;
    int32_t added = 0;
    QList<int32_t> unread; // pages the engine failed to read
    // Stays true when no page is to be read, so an image-only conversion is not taken for a failed
    // engine start.
    bool engineRan = true;
    if (lastRead > 0) {
        // Holds char and not bool, because std::vector<bool> packs several flags into one byte and
        // parallel writes to neighbouring pages would then collide. It gets its full size here and
        // must not grow during the run.
        std::vector<char> dark(size_t(lastRead), 0);
        QList<OCR_Code::PageWords> pages;
        OCR_Code::PageWordsOptions read;
        // The picture is taken from the TIFF as it stands, so the word boxes must be measured on
        // the unturned page or they would not lie over their words.
        read.straighten = false;
        read.inspect = [&dark](int32_t index, const PixImage& page) { dark[size_t(index)] = isDark(page); };
        // A page that could not be added ends the reading too, since the document will not be
        // written anyway.
        read.cancelled = [&failed] { return failed || Cancel().CancelOCR || Recognition().CancelOCR; };
        read.pageDone = [&](int32_t done) {
            // The count equals the page number because reading starts at page 1. The word tables
            // and dark flags are indexed from 0, hence done - 1.
            const int32_t page = done;
            const bool tooDark = dark[size_t(done - 1)] != 0;
            const OCR_Code::PageWords& words = pages[done - 1];
            // Pages that were too dark or were stopped by a cancel are left out of this list; only
            // a real recognition failure is reported to the operator later.
            if (!tooDark && !words.ok && !words.stopped) unread << page;
            // Stays empty for a page that is dark, failed, without characters or discarded as
            // questionable. Such a page still goes into the document, as a picture only.
            QList<PdfImageWriter::TextWord> text;
            if (!tooDark && words.ok && words.charCount > 0 &&
                !DiscardsPageText(job.discardQuestionablePages, job.questionablePercentage, words.charCount,
                                  words.rejectCount, false))
                text = PdfWordsOfTable(words.table);
            // The progress window and the message let window events in, and with them the
            // next pages: this page is counted and in the document before either.
            added = std::max(added, page);
            addPage(page, text);
            if (tooDark) {
                const QString message =
                    QStringLiteral("Skipping OCR of page ") + QString::number(page) +
                    QStringLiteral(" because it is too dark! The page will still be included "
                                   "in the text searchable pdf as an image only page.");
                Debug_Code::LogMessage(message, Debug_Code::Info);
                if (!job.suppressMessages && !OCR_Code::IsUnattendedOcrRun())
                    MsgBox(message, MsgBoxStyle::Information);
            }
        };
        engineRan = OCR_Code::OCR_PagesToWordTables(tiffPath, 1, lastRead, &pages, OCR_Code::IsUnattendedOcrRun(),
                                                    conversionWorkers(), read);
    }
    // Tested before engineRan, so an aborted run is logged at Info as stopped, whatever the OCR
    // call returned. The flags are cleared here so that the next conversion does not begin as
    // aborted.
    if (ocrAborted()) {
        // Cancelled (or the engine could not start): no file is left, polling stops.
        Cancel().OCRAborted = false;
        g.OCRAborted = false;
        Cancel().CancelOCR = g.CancelOCR = g.SkipPageOCR = false;
        Profiling().StopPolling = true;
        Debug_Code::LogMessage(QStringLiteral("PDF conversion of ") + tiffPath + QStringLiteral(" stopped"),
                               Debug_Code::Info);
        return false;
    }
    if (!engineRan) {
        // A searchable PDF is never made without its text: the engine (or its language) could
        // not read the file, so none is written.
        Debug_Code::LogError(kPDFCodeTiffToTextModule, proc,
                             QStringLiteral("The text of ") + tiffPath +
                                 QStringLiteral(" cannot be read: the OCR engine could not start; no PDF is written"));
        return false;
    }
    // Adds whatever the OCR run did not: all pages when none were read, otherwise those after the
    // last one done. If a plain CancelOCR ends a 10-page reading after page 4 without an abort or
    // engine failure, pages 5 to 10 go in as images.
    for (int32_t page = added + 1; page <= pageCount && !failed; ++page)
        addPage(page, {});
    g.SkipPageOCR = g.CancelOCR = false;
    Cancel().CancelOCR = false;
    // Evaluated from left to right: after a failed page nothing is written, and the size is
    // checked only after a write that reported success. In each case error holds the reason of the
    // step that failed.
    if (failed || !document.write(pdfPath, &error) || !pdfWasWritten(pdfPath, &error)) {
        Debug_Code::LogError(kPDFCodeTiffToTextModule, proc, error);
        return false;
    }
    // Comes after the write because the message says that the pages are in the PDF.
    if (!unread.isEmpty()) ReportPagesWithoutText(pdfPath, unread);
    return true;
}

// The keywords of the document: the index panel's, trimmed.
QString documentKeywords()
{
    return Startup().PdfKeywords.trimmed();
}
} // namespace

QString PagesWithoutTextMessage(const QString& pdfPath, const QList<int32_t>& pages)
{
    const bool one = pages.size() == 1;
    return QStringLiteral("Text recognition failed on ") +
           (one ? QStringLiteral("page ") : QStringLiteral("pages ")) + pageList(pages) +
           QStringLiteral(" of ") + QFileInfo(pdfPath).fileName() +
           (one ? QStringLiteral(". The page is in the PDF as an image only, without searchable text.")
                : QStringLiteral(". The pages are in the PDF as images only, without searchable text."));
}

void ReportPagesWithoutText(const QString& pdfPath, const QList<int32_t>& pages)
{
    // The caller may pass its list unchecked; an empty one shows and logs nothing.
    if (pages.isEmpty()) return;
    const QString message = PagesWithoutTextMessage(pdfPath, pages);
    // Unattended runs log it (at ERROR) instead of showing it.
    if (!OCR_Code::IsUnattendedOcrRun()) Debug_Code::LogMessage(message, Debug_Code::Warning);
    OCR_Code::ReportOcrFailure(message, MsgBoxStyle::Exclamation, kPdfConversionTitle);
}

void SetConversionProgress(ConversionProgress progress)
{
    // Replaces all hooks together. Call it between conversions: a window opened by the old show
    // hook would otherwise be closed by the new close hook.
    progressHooks() = std::move(progress);
}

void SetConversionWorkers(int workers)
{
    // Negative numbers become 0, so -3 has the same effect as the initial value.
    conversionWorkers() = std::max(0, workers);
}

QList<PdfImageWriter::TextWord> PdfWordsOfTable(const OCRWordTableRecord& table)
{
    QList<PdfImageWriter::TextWord> words;
    // Words start at index 1. The smaller limit wins: a word count of 6 with an upper bound of 9
    // gives 5, and a count of 0 gives -1, so neither loop runs.
    const int32_t last = std::min(table.OCRWordCount - 1, table.upperBound());
    // Entries after the last line or block end belong to no finished line.
    int32_t end = 0;
    // Finds the last "L" or "Z" entry. If only entries 2 and 4 of 5 are such ends, end is 4 and
    // entry 5 is dropped; with no end at all the result is empty.
    for (int32_t i = 1; i <= last; ++i) {
        const QString& kind = table.OCRWordKind.at(i);
        if (kind == QLatin1String("L") || kind == QLatin1String("Z")) end = i;
    }
    // A line runs to its line or block end, which belongs to it.
    int line = 0;
    for (int32_t i = 1; i <= end; ++i) {
        const QString& kind = table.OCRWordKind.at(i);
        const int wordLine = line;
        if (kind == QLatin1String("L") || kind == QLatin1String("Z")) ++line;
        const QString text = table.OCRWordText.at(i).trimmed();
        if (text.isEmpty()) continue;
        bool ok[4] = {};
        const double left = table.OCRWordLeft.at(i).toDouble(&ok[0]);
        const double top = table.OCRWordTop.at(i).toDouble(&ok[1]);
        const double width = table.OCRWordWidth.at(i).toDouble(&ok[2]);
        const double height = table.OCRWordHeight.at(i).toDouble(&ok[3]);
        // Positions are stored as text. A word with an unreadable number or without area has no
        // usable box and is left out, but its neighbours stay.
        if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || width <= 0 || height <= 0) continue;
        words.append({text, QRectF(left, top, width, height), wordLine});
    }
    return words;
}

bool DiscardsPageText(bool discardQuestionablePages, int32_t questionablePercentage, int32_t charCount,
                      int32_t rejectCount, bool verify)
{
    // Also keeps the division below from a zero character count.
    if (!discardQuestionablePages || charCount <= 0) return false;
    const double percentage = double(rejectCount) / double(charCount) * 100.0;
    // Without verify, reaching the threshold is enough: at 20 percent, 40 rejects in 200
    // characters discard the text. With verify it must be exceeded, so 40 are kept and 41 (20.5
    // percent) are not. The test for rejects keeps a faultless page when the threshold is 0.
    if (percentage >= questionablePercentage && rejectCount > 0 && !verify) return true;
    return percentage > questionablePercentage;
}

bool TiffToText(const QString& tiffPath, const QString& pdfPath, int32_t flags, int32_t ocrEngine,
                bool usePdfA, bool correctOcrText, bool omniPageSilent, bool zoneOption)
{
    const QString proc = QStringLiteral("TiffToText");
    // The OmniPage choices are read by the same engine; the page OCR of a conversion
    // reads whole pages in parallel and offers no word for correction.
    Q_UNUSED(ocrEngine);
    Q_UNUSED(correctOcrText);
    Q_UNUSED(omniPageSilent);
    Q_UNUSED(zoneOption);
    // Puts the earlier value back on every return, so a caller that had already set the flag still
    // finds it set.
    const QScopedValueRollback busy(Startup().IndexingBusy, true);
    const bool makeSearchable = (flags & SearchablePdfFlag) != 0;
    const QString pdf = Profile_Code::WithExtension(pdfPath, QStringLiteral("pdf"));
    RecognitionGlobals& g = Recognition();
    g.MakeSearchablePdf = makeSearchable;

    bool reuse = false;
    // Reuse is offered only for a searchable request, when the last conversion finished and its
    // file still exists. Answering No deletes that file before the new conversion starts.
    if (Startup().SearchablePdfReady && makeSearchable && FileSystem::FileExists(pdf)) {
        Debug_Code::LogMessage(QStringLiteral("Reuse recently created PDF?"), Debug_Code::Info);
        if (MsgBox(QStringLiteral("Reuse recently created PDF?"), MsgBoxStyle::YesNo) == MsgBoxResult::Yes) {
            reuse = true;
        } else {
            Startup().SearchablePdfReady = false;
            Common_Functions::DeleteFileIfExists(pdf);
        }
    } else {
        // With either branch that converts anew, the flag is now false and is set again only at
        // the very end, so an early return leaves no file marked for reuse.
        Startup().SearchablePdfReady = false;
    }
    // The existing file is taken as it is, without adding the bookmark or the protection a second
    // time.
    if (reuse) return true;

    // Must come before the inner conversion, which checks these flags before it reads and would
    // take an old abort for a new one.
    g.OCRAborted = false;
    Cancel().OCRAborted = false;
    const ConversionSettings job = settingsOfJob();
    const QString keywords = documentKeywords();
    // The pages go in as the operator sees them: a black-out is burnt in before the pages
    // are read, so its words are in neither the picture nor the text.
    Image_Code::TiffAsSeen seen(tiffPath);
    QString error;
    if (!seen.make(&error)) {
        Debug_Code::LogError(kPDFCodeTiffToTextModule, proc, error);
        return false;
    }
    bool result = TiffToTextUsingInternalOCR(seen.path(), pdf, makeSearchable, usePdfA, keywords);
    if (!result) return false;

    // Finishing: the keywords went in with the document information; then the bookmark and
    // the protection. A PDF/A file is never encrypted.
    const QString bookmark = Startup().PdfBookmark.trimmed();
    // The bookmark has to precede the encryption: it reopens the file by path without giving a
    // password, and a protected file may need one.
    if (result && !bookmark.isEmpty()) result = AddPDFBookmark(pdf, bookmark, 1);
    if (result && job.protect) {
        // Skipping the protection is logged as a warning but leaves result true, so the conversion
        // still counts as successful.
        if (usePdfA)
            Debug_Code::LogMessage(QStringLiteral("PDF protection is not applied to the PDF/A file ") + pdf +
                                       QStringLiteral(": PDF/A files cannot be encrypted"),
                                   Debug_Code::Warning);
        else
            result = AddPDFEncryption(pdf);
    }
    if (!result)
        Debug_Code::LogError(kPDFCodeTiffToTextModule, proc,
                             QStringLiteral("Finishing ") + pdf + QStringLiteral(" failed"));
    Startup().SearchablePdfReady = result;
    return result;
}

bool ConvertTiffToPdf(const QString& tiffPath, const QString& pdfPath, bool textSearchable, int32_t ocrEngine,
                      bool usePdfA, bool correctOcrText, bool omniPageSilent, bool zoneOption)
{
    return TiffToText(tiffPath, pdfPath, textSearchable ? SearchablePdfFlag : ImageOnlyPdfFlag, ocrEngine,
                      usePdfA, correctOcrText, omniPageSilent, zoneOption);
}

bool WriteImagePdf(const QString& tiffPath, const QString& pdfPath, const PdfImageWriter::Options& options,
                   QString* error)
{
    Image_Code::TiffAsSeen seen(tiffPath);
    // The steps run in this order and stop at the first failure, whose reason is left in error.
    // Nothing is logged here, so the caller has to report it.
    return seen.make(error) && PdfImageWriter::writeTiff(seen.path(), pdfPath, options, error) &&
           pdfWasWritten(pdfPath, error);
}
} // namespace PDF_Code

namespace Profile_Code {
int32_t OutputFormatFlags(JobSettings_Class& job)
{
    // Case and surrounding blanks do not matter: " pdf " is treated as "PDF". An unknown or empty
    // type gives 0, which callers must be ready for.
    const QString type = job.ProfileFileType().trimmed().toUpper();
    if (type == QLatin1String("PDF"))
        return job.UseTextSearchablePDF() ? PDF_Code::SearchablePdfFlag : PDF_Code::ImageOnlyPdfFlag;
    if (type == QLatin1String("RTF")) return PDF_Code::RtfOutputFlag;
    if (type == QLatin1String("TXT")) return PDF_Code::TextOutputFlag;
    if (type == QLatin1String("XLS")) return PDF_Code::XlsOutputFlag;
    return 0;
}
} // namespace Profile_Code
