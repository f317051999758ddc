// Barcode document separation: reading a page's areas, taking its barcodes as Doc (1),
// Doc (2) or batch header, and delimiting the first document of a file.
#include "recognition/BCR_Code.h"

#include "capture/Image_Code_PagesAsSeen.h"
#include "capture/Pages_Code.h"
#include "capture/ProgressReport.h"
#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/system/DecodeWorker.h"
#include "recognition/BarcodeBatchReader.h"
#include "recognition/BarcodeGlobals.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QCoreApplication>
#include <QThread>

#include <cmath>

namespace BCR_Code {

namespace {
const QString kBCRCodeSeparationModule = QStringLiteral("BCR_Code");
// Compared with the stored type names exactly, case included, in passes, DocumentSearchSettings,
// ReadRequestFor and GetBarcodeFromPage. Only BarcodeTypeWithoutSeparation trims the name and
// ignores case.
const QString kNone = QStringLiteral("NONE");
const QString kUnknown = QStringLiteral("UNKNOWN");

void info(const QString& text)
{
    Debug_Code::LogMessage(text, Debug_Code::Info);
}

// The text test of a kind. It says nothing of the symbology, which the callers compare themselves.
// An empty startsWith matches every text, a maximumLength of 0 sets no limit, and a kind of type
// "NONE" takes nothing. The lengths are those of the whole text, before any mask cut.
[[nodiscard]] bool passes(const QString& text, const BarcodeKind& kind)
{
    return text.size() >= kind.minimumLength && text.startsWith(kind.startsWith, Qt::CaseInsensitive) &&
           !(kind.maximumLength > 0 && text.size() > kind.maximumLength) && kind.type != kNone;
}

// The value and its two mask cuts.
void setValues(const QString& text, const BarcodeKind& kind, QString& raw, QString& mask1, QString& mask2)
{
    raw = text;
    // Both cuts are taken from the full text, not one from the other. With a mask off, the whole
    // text stands in its place. Columns that MaskValue rejects raise an error here, so a settings
    // fault ends the search.
    mask1 = kind.useMask1 ? MaskValue(text, kind.mask1Start, kind.mask1End) : text;
    mask2 = kind.useMask2 ? MaskValue(text, kind.mask2Start, kind.mask2End) : text;
}

// Digits only (after the starts-with prefix): the number, else nullopt.
std::optional<qint64> sequenceNumber(const QString& text)
{
    if (text.isEmpty()) return std::nullopt;
    // isDigit also accepts the digits of other scripts, so the bound keeps this to '0'..'9'. Signs
    // and blanks, which toLongLong would accept, are refused here too.
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > 0x7F) return std::nullopt;
    // A run of digits too long for 64 bits leaves ok false and counts as not numeric.
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Only warns; the split stays as it is. FindDocumentWithBarcode calls it when the value has
// changed, so equal values do not arrive here.
void warnIfNotSequential(const QString& previous, const QString& next, const QString& startsWith)
{
    // A starts-with text that is itself a number stays part of the number; any other is cut off
    // before comparing. With "INV", "INV0009" and "INV0010" become 9 and 10, which are in
    // sequence. With "20", the values "2009" and "2010" are compared whole.
    bool startsWithNumber = false;
    startsWith.toLongLong(&startsWithNumber);
    const qsizetype prefix = startsWithNumber ? 0 : startsWith.size();
    const std::optional<qint64> before = sequenceNumber(previous.mid(prefix));
    const std::optional<qint64> after = sequenceNumber(next.mid(prefix));
    if (!before || !after)
        MsgBox(QStringLiteral("Warning: Sequential barcodes must be numeric values only (excluding starts "
                              "with characters)"),
               MsgBoxStyle::Critical);
    else if (*after != *before + 1)
        MsgBox(QStringLiteral("Warning: Non sequential barcode detected on next document"),
               MsgBoxStyle::Critical);
}

// Without reset the caller's page lists stay untouched, and only the page count and the values in
// Barcodes() tell the outcome.
void select(const SeparationSettings& settings, int32_t page)
{
    if (settings.reset) Pages_Code::SelectedPages().Add(page, QString::number(page));
}

[[nodiscard]] bool onUiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

const QString kSeparationNoBarcodeSupport = QStringLiteral(
    "Your current install version does not support barcode functionality, please install the latest "
    "version from the latest Installation Media and retest. ");
const QString kSeparationFatal = QStringLiteral("Fatal error detected during barcode processing - ");
} // namespace

SeparationSettings DocumentSearchSettings(JobSettings_Class& job)
{
    SeparationSettings s;
    s.doc1.type = job.BarcodeType();
    s.doc1.location = job.BarcodeLocation();
    s.doc1.startsWith = job.BarcodeStartsWith();
    s.doc1.minimumLength = job.BarcodeMinimumLength();
    s.doc1.maximumLength = job.BarcodeMaximumLength();
    s.doc1.useMask1 = job.UseBarcodeMask();
    s.doc1.mask1Start = job.BarcodeMaskStartingColumn();
    s.doc1.mask1End = job.BarcodeMaskEndingColumn();
    s.doc1.useMask2 = job.UseBarcodeMask2();
    s.doc1.mask2Start = job.BarcodeMaskStartingColumn2();
    s.doc1.mask2End = job.BarcodeMaskEndingColumn2();
    s.doc1.fixedPageCount = job.BarcodeFixedPageCount();
    s.rotate = job.IERotateAutoBCR();
    // The Doc (2) settings below are copied even when this is false; GetBarcodeFromPage checks
    // doc2Enabled before it takes a Doc (2) barcode.
    s.doc2Enabled = job.Barcode2Type() != kNone;
    s.doc2.type = job.Barcode2Type();
    s.doc2.location = job.Barcode2Location();
    s.doc2.startsWith = job.Barcode2StartsWith();
    s.doc2.minimumLength = job.Barcode2MinimumLength();
    s.doc2.maximumLength = job.Barcode2MaximumLength();
    s.doc2.useMask1 = job.UseBarcode2Mask();
    s.doc2.mask1Start = job.Barcode2MaskStartingColumn();
    s.doc2.mask1End = job.Barcode2MaskEndingColumn();
    s.doc2.useMask2 = job.UseBarcode2Mask2();
    s.doc2.mask2Start = job.Barcode2MaskStartingColumn2();
    s.doc2.mask2End = job.Barcode2MaskEndingColumn2();
    s.doc2.fixedPageCount = job.Barcode2FixedPageCount();
    return s;
}

SplitMethod SplitMethodOf(JobSettings_Class& job)
{
    // The values go in by position, so their order must follow the fields of SplitMethod. The two
    // flags side by side would swap without a compiler error.
    return {job.name(), job.BarcodeType(), job.UseBatchScanning(), job.UseFixedPageCount(),
            job.FixedPageCount()};
}

QString BarcodeTypeWithoutSeparation(const SplitMethod& job)
{
    const QString type = job.barcodeType.trimmed();
    if (type.isEmpty() || type.compare(kNone, Qt::CaseInsensitive) == 0 ||
        type.compare(kUnknown, Qt::CaseInsensitive) == 0)
        return QString();
    // The one combination that splits at barcodes. The branches below rely on this return: the
    // last one is reached only with a count of 0 or below -1.
    if (job.useBatchScanning && job.useFixedPageCount && job.fixedPageCount == -1) return QString();
    QString instead;
    // The first setting that stands in the way is the one named. Batch scanning comes first
    // because, with it off, the page count settings do not matter.
    if (!job.useBatchScanning)
        instead = QStringLiteral("batch scanning is off (UseBatchScanning), so its batches are not split");
    else if (!job.useFixedPageCount && job.fixedPageCount == -1)
        instead = QStringLiteral("UseFixedPageCount is off, so its batches are not split");
    else if (!job.useFixedPageCount)
        instead = QStringLiteral("its documents are split at separator pages (UseFixedPageCount is off)");
    else if (job.fixedPageCount > 0)
        instead = QStringLiteral("its documents are split every %1 pages (FixedPageCount=%1)")
                      .arg(job.fixedPageCount);
    else
        instead = QStringLiteral("its fixed page count %1 splits no documents (FixedPageCount=%1)")
                      .arg(job.fixedPageCount);
    // The three texts are filled in by a single arg call, so a "%2" inside a job name is not taken
    // for a place marker.
    return QStringLiteral("The job \"%1\" reads %2 barcodes, but %3.\r\n\r\nBarcodes split documents only "
                          "with \"Barcode\" as the job's batch document detection method: "
                          "UseBatchScanning=True, UseFixedPageCount=True and FixedPageCount=-1 in its "
                          "settings.")
        .arg(job.jobName, type, instead);
}

// reset keeps its default of true, so a batch-header pass also empties the page lists; run after a
// document pass, it discards the pages selected there. doc2Enabled stays false, so
// BarcodePairIncomplete is not set in this pass.
SeparationSettings BatchHeaderSearchSettings(JobSettings_Class& job)
{
    SeparationSettings s;
    s.doc1.type = job.BatchHeaderBarcodeType();
    s.doc1.location = job.BatchHeaderBarcodeLocation();
    s.doc1.startsWith = job.BatchHeaderBarcodeStartsWith();
    s.doc1.minimumLength = job.BatchHeaderBarcodeMinimumLength();
    s.doc1.maximumLength = job.BatchHeaderBarcodeMaximumLength();
    s.doc1.useMask1 = job.BatchHeaderUseBarcodeMask();
    s.doc1.mask1Start = job.BatchHeaderBarcodeMaskStartingColumn();
    s.doc1.mask1End = job.BatchHeaderBarcodeMaskEndingColumn();
    s.doc1.useMask2 = job.BatchHeaderUseBarcodeMask2();
    s.doc1.mask2Start = job.BatchHeaderBarcodeMaskStartingColumn2();
    s.doc1.mask2End = job.BatchHeaderBarcodeMaskEndingColumn2();
    s.doc1.fixedPageCount = job.BatchHeaderBarcodeFixedPageCount();
    s.batchHeaderMode = true;
    return s;
}

PageReadRequest ReadRequestFor(const SeparationSettings& settings)
{
    PageReadRequest request;
    // One page read has one mask. When Doc (1) and Doc (2) are of different types, the page is
    // read for every symbology (mask 0) and GetBarcodeFromPage sorts the results by type. With
    // "CODE 39" for both, the mask stays 256, which spares the decoder the other symbologies.
    const bool everySymbology =
        settings.doc2Enabled && !settings.batchHeaderMode && settings.doc2.type != settings.doc1.type;
    request.mask = BarcodeTypeCode(everySymbology ? kUnknown : settings.doc1.type);
    request.location = settings.doc1.location;
    request.deskew = settings.deskew;
    request.options = settings.readerOptions;
    return request;
}

// Failures come back in the PageRead instead of being raised. The page may be read ahead of its
// turn on another thread, and FindDocumentWithBarcode reports the failure only when it reaches
// that page.
PageRead ReadPageForSeparation(const QString& file, int32_t page, const PageReadRequest& request)
{
    PageRead read;
    PixImage image;
    QString error;
    // The page as the operator sees it: a barcode under a black-out neither splits nor names.
    if (!Image_Code::ReadPageAsSeen(file, page, Image_Code::OutgoingMarks::BlackOuts, &image, &error)) {
        read.loadError = QStringLiteral("page %1 of %2 could not be read: %3").arg(page).arg(file, error);
        return read;
    }
    // Kept in the result because barcode places are found on the scaled page and must be divided
    // back to the stored one. A page of 600 by 300 dpi gets about 0.667 for x and 1 for y.
    read.scale = DownScaleFactors(image.xResolution(), image.yResolution());
    if (!DownScale(image, read.scale) || !ReduceTo1Bit(image)) {
        read.loadError =
            QStringLiteral("page %1 of %2 could not be prepared for barcode reading").arg(page).arg(file);
        return read;
    }
    // The fixed clean-up: scanner specks of a pixel or two go, bars and modules stay.
    if ((request.deskew && !ImageOps::deskew(image, ImageOps::NormalPage)) ||
        !ImageOps::despeckle(image, 2)) {
        read.loadError =
            QStringLiteral("page %1 of %2 could not be cleaned for barcode reading").arg(page).arg(file);
        return read;
    }
    // Measured after the preparation, since the areas below must be laid out in the pixels of the
    // image the control was given.
    read.width = image.width();
    read.height = image.height();

    BarcodeReader control;
    control.setOptions(request.options);
    control.setImage(image);
    control.setSymbologyMask(request.mask);
    // The areas are tried in search order and the first one with a barcode ends the search, so
    // barcodes in later corners are not seen. A location code without areas gives an empty result
    // and no error.
    for (const QRect& area : LocationAreas(request.location, read.width, read.height)) {
        const bool found = control.read(area.x(), area.y(), area.width(), area.height());
        // Gathered over all areas tried and kept even if a later area succeeds, so the loss still
        // reaches the log.
        read.lostReaders << control.lostReaders();
        if (found && control.lastError().isEmpty()) {
            read.results = control.results();
            // A barcode found makes an earlier area's failure irrelevant: if the top-right corner
            // fails and the top-left one reads, the page counts as read. If no area yields a
            // barcode, the last error stays, because the page cannot then be called free of
            // barcodes.
            read.readError.clear();
            break;
        }
        if (!control.lastError().isEmpty()) read.readError = control.lastError();
    }
    return read;
}

QString GetBarcodeFromPage(const PageRead& read, int32_t page, const BarcodeKind& doc1,
                           const BarcodeKind& doc2, bool batchHeaderMode, bool doc2Enabled,
                           int32_t barcodeLimit, int* taken)
{
    info(QStringLiteral("Starting GetBarcodeFromPage"));
    BarcodeGlobals& g = Barcodes();
    // Set afresh for each page, so the caller must look at it before the next page is taken.
    g.BarcodePairIncomplete = false;
    if (taken) *taken = -1;
    bool doc1Found = false, doc2Found = false, batchFound = false, doc2Only = false;
    QString takenText;

    // A page with a read error is treated as having no barcodes. A barcodeLimit of 0 also leaves
    // none, while a negative one takes them all.
    size_t count = read.readError.isEmpty() ? read.results.size() : 0;
    if (barcodeLimit >= 0) count = std::min(count, size_t(barcodeLimit));
    bool done = false;
    for (size_t i = 0; i < count && !done; ++i) {
        const Barcode::Result& r = read.results[i];
        const QString text = CleanBarcodeText(r.text, doc1.type);
        info(QStringLiteral("Barcode Value: ") + text);
        const QString type = r.typeName.toUpper();

        // Tries the current barcode as Doc (2). Values are stored on page 1 only; on later pages
        // just the presence counts. Until Doc (1) is found, a further Doc (2) match on page 1
        // replaces the earlier one. With both found, the page is finished.
        const auto tryDoc2 = [&] {
            if (!passes(text, doc2)) return;
            if ((doc2.type != kUnknown && type != doc2.type) || !doc2Enabled || batchHeaderMode) return;
            if (page == 1) {
                setValues(text, doc2, g.FoundBarcode2Value, g.FoundBarcode2MaskValue,
                          g.FoundBarcode2Mask2Value);
                info(QStringLiteral("Found Doc (2) Barcode, value = ") + text);
                g.LastBarcodeType = StoredTypeName(type);
            } else {
                info(QStringLiteral("Found Doc (2) Barcode Again"));
            }
            doc2Found = true;
            if (doc1Found) done = true;
        };

        if (doc2Only || !passes(text, doc1)) {
            tryDoc2();
            continue;
        }
        const bool typeMatches = type == doc1.type || doc1.type == kUnknown;
        // The batch header is taken from page 1 only; on later pages this mode returns "".
        if (batchHeaderMode) {
            if (page == 1 && typeMatches) {
                setValues(text, doc1, g.FoundBatchHeaderBarcodeValue, g.FoundBatchHeaderBarcodeMaskValue,
                          g.FoundBatchHeaderBarcodeMask2Value);
                info(QStringLiteral("Found Batch (1) barcode, value = ") + text);
                g.LastBarcodeType = StoredTypeName(type);
                batchFound = true;
                takenText = text;
                if (taken) *taken = int(i);
                done = true;
            }
            continue;
        }
        // With Doc (2) off, the first match in reading order stays: later barcodes that pass are
        // skipped and overwrite neither the value nor its place.
        if (doc1Found || !typeMatches) continue;
        // Only page 1 writes the values. They name the document, and FindDocumentWithBarcode
        // compares the following pages with FoundBarcodeValue, so a later page must not replace
        // them.
        if (page == 1) {
            // The place of the barcode taken, on the page as stored.
            if (!doc2Enabled) {
                // Dividing by the factor undoes the scaling: on an 800 dpi page read at 400 dpi
                // the factor is 0.5, and x 300 becomes 600.
                g.BarcodeX = int(std::nearbyint(r.x() / read.scale.x));
                g.BarcodeY = int(std::nearbyint(r.y() / read.scale.y));
            }
            setValues(text, doc1, g.FoundBarcodeValue, g.FoundBarcodeMaskValue, g.FoundBarcodeMask2Value);
            info(QStringLiteral("Found Doc (1) Barcode, value = ") + text);
            g.LastBarcodeType = StoredTypeName(type);
        } else {
            info(QStringLiteral("Found Doc(1) Barcode Again"));
        }
        doc1Found = true;
        takenText = text;
        if (taken) *taken = int(i);
        if (doc2Enabled) {
            // The rest of the page is searched for Doc (2) only; the same barcode may be both.
            doc2Only = true;
            if (doc2Found)
                done = true;
            else
                tryDoc2();
        }
    }
    QString result;
    if (batchHeaderMode)
        result = batchFound ? takenText : QString();
    else
        result = doc1Found ? takenText : QString();
    // Both barcodes must be on the same page. With Doc (2) on, a page without any barcode sets
    // this as well, and a page with Doc (1) alone sets it although its text is returned. The
    // caller therefore has to test the text and the flag together.
    if (!batchHeaderMode && doc2Enabled && !(doc1Found && doc2Found)) g.BarcodePairIncomplete = true;
    info(QStringLiteral("Finishing GetBarcodeFromPage"));
    return result;
}

bool FindDocumentWithBarcode(PageSource& pages, const SeparationSettings& s)
{
    info(QStringLiteral("Starting FindDocumentWithBarcode"));
    BarcodeGlobals& g = Barcodes();
    g.FoundBarcodeValue.clear();
    g.BarcodeRotation = 0;
    g.UnreadBarcodePages.clear();
    // Emptied before the page count is checked, so a source without pages returns false with empty
    // lists.
    if (s.reset) {
        Pages_Code::SetSeparatorPages(Collection());
        Pages_Code::SetSelectedPages(Collection());
    }
    int32_t limit = pages.pageCount();
    if (s.pageLimit > 0) limit = std::min(limit, s.pageLimit);
    if (limit < 1) return false;
    // Waiting events are handled once before the loop, as pages.page() can then block this thread
    // until a page has been read.
    if (onUiThread()) QCoreApplication::processEvents();
    g.LastBarcodeType.clear();
    g.BarcodeX = 0;
    g.BarcodeY = 0;
    const int32_t fixed = s.doc1.fixedPageCount;

    // Page 1 sets the value and each later page either joins the document or ends it. Take pages
    // with A, none, A, B. A fixed count of 0 ends at page 4 with 3 pages; -1 ends at the second A,
    // page 3, with 2 pages; 2 also ends at page 3, since 2 < 3, whatever that page holds.
    for (int32_t i = 1; i <= limit; ++i) {
        info(QStringLiteral("Processing Page ") + QString::number(i));
        const std::optional<PageRead> read = pages.page(i);
        if (!read) {
            Debug_Code::LogMessage(QStringLiteral("Barcode separation was cancelled at page %1").arg(i),
                                   Debug_Code::Warning);
            return false;
        }
        // Unlike a read error, a page that cannot be loaded ends the whole search. The overload
        // for files catches this and shows the message; a caller with its own PageSource gets the
        // exception.
        if (!read->loadError.isEmpty()) Err::raise(Err::FileNotFound, kBCRCodeSeparationModule, read->loadError);
        // A reader lost on this page costs this page's reading by that reader only.
        for (const QString& lost : read->lostReaders)
            Debug_Code::LogMessage(QStringLiteral("Barcode separation, page %1: %2").arg(i).arg(lost),
                                   Debug_Code::Warning);
        if (!read->readError.isEmpty()) {
            Debug_Code::LogMessage(
                QStringLiteral("Barcode separation, page %1: %2").arg(i).arg(read->readError),
                Debug_Code::Warning);
            // The search goes on and treats the page as one without a barcode, so a separator
            // sheet among these pages does not split. The list is what lets the operator be told.
            g.UnreadBarcodePages.append({i, read->readError});
        }

        int taken = -1;
        const QString text = GetBarcodeFromPage(*read, i, s.doc1, s.doc2, s.batchHeaderMode, s.doc2Enabled,
                                                s.barcodeLimit, &taken);
        if (!text.isEmpty() && !g.BarcodePairIncomplete) {
            if (i == 1) {
                select(s, 1);
                // taken indexes read->results, so the angle belongs to the very barcode that gave
                // the value, not simply to the first one on the page.
                if (s.rotate && taken >= 0)
                    g.BarcodeRotation =
                        RotationFromAngle(read->results[size_t(taken)].angle, g.BarcodeRotation);
                if (s.batchHeaderMode) {
                    g.BarcodeDocumentPageCount = 1;
                    return true;
                }
                continue;
            }
            // The full value is compared, not the mask cuts, so a difference outside the mask
            // columns starts a new document too. A change in the Doc (2) value alone does not.
            if (text != g.FoundBarcodeValue) {
                if (fixed == -2) warnIfNotSequential(g.FoundBarcodeValue, text, s.doc1.startsWith);
                g.BarcodeDocumentPageCount = i - 1;
                return true;
            }
            // The same value again: with -1 every barcode starts a document, and with a count of N
            // the page after the Nth does. Otherwise the page is a repeat within the document and
            // joins it.
            if (fixed == -1 || (fixed > 0 && fixed < i)) {
                g.BarcodeDocumentPageCount = i - 1;
                return true;
            }
            select(s, i);
            continue;
        }
        // Also reached when page 1 has only one barcode of a Doc (1) and Doc (2) pair. The mask
        // value then gives way to the time-based name, while FoundBarcodeValue may still hold the
        // Doc (1) text.
        if (i == 1) {
            if (UserSettings_Class* user = UserSettingsIfLoaded()) user->setBarcodeText(QString());
            g.BarcodeDocumentPageCount = 1;
            g.FoundBarcodeMaskValue = UnreadBarcodeName();
            g.LastBarcodeType.clear();
            // The counts 0, -1 and -2 depend on a barcode on page 1, so without one no document is
            // delimited.
            return fixed != 0 && fixed != -1 && fixed != -2;
        }
        // A page that ends the document is not one of its pages: the count is the pages
        // selected before it.
        if (g.BarcodePairIncomplete) {
            g.BarcodeDocumentPageCount = i - 1;
            return true;
        }
        // A fixed count also ends the document at a page without a barcode: with 3, page 4 is the
        // first to meet this and the count is 3.
        if (fixed > 0 && fixed < i) {
            g.BarcodeDocumentPageCount = i - 1;
            return true;
        }
        select(s, i);
    }
    // No page ended the document, so every page looked at belongs to it. With a pageLimit of 5 on
    // a file of 9 pages the count is 5.
    g.BarcodeDocumentPageCount = limit;
    return true;
}

bool FindDocumentWithBarcode(const QString& file, const SeparationSettings& settings,
                             ProgressReport* progress)
{
    PageReadRequest request = ReadRequestFor(settings);
    // Reading can start if the helper program is installed, if the options ask for decoding in
    // this process, or if they name a program of their own.
    if (!DecodeWorker::helperProgram().isEmpty() || request.options.inProcess ||
        !request.options.program.isEmpty()) {
        try {
            // Declared inside the try, so on an exception the reader is destroyed before the
            // handler runs and is gone by the time the message box waits for the operator.
            BarcodeBatchReader reader(file, request, 0, settings.pageLimit);
            // Logged only; the search goes on with the page count the reader reports.
            if (!reader.pageCountError().isEmpty())
                Debug_Code::LogMessage(QStringLiteral("Barcode separation: ") + reader.pageCountError(),
                                       Debug_Code::Warning);
            reader.setProgress(progress);
            return FindDocumentWithBarcode(reader, settings);
        } catch (const std::exception& e) {
            Err::trap(e);
            Debug_Code::LogError(kBCRCodeSeparationModule, QStringLiteral("FindDocumentWithBarcode"));
            // An AppError carries its description as a QString. The text of any other exception is
            // taken to be in the local 8-bit encoding.
            const auto* app = dynamic_cast<const AppError*>(&e);
            MsgBox(kSeparationFatal + (app ? app->description() : QString::fromLocal8Bit(e.what())),
                   MsgBoxStyle::Critical);
            return false;
        }
    }
    // Reached only when no reader is available. The search has not begun, so Barcodes() and the
    // page lists still hold what an earlier search left there, and only the false result tells the
    // caller.
    const QString why =
        QStringLiteral("the barcode reader (%1) is not installed").arg(DecodeWorker::kHelperName);
    Debug_Code::LogError(kBCRCodeSeparationModule, QStringLiteral("FindDocumentWithBarcode"), why);
    MsgBox(kSeparationNoBarcodeSupport + why, MsgBoxStyle::Critical);
    return false;
}

} // namespace BCR_Code
