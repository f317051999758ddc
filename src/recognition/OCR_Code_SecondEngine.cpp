/*
 * Reads TIFF pages and cut-out zones with one of three external OCR document objects, chosen by
 * engine number 1 to 3. A zone is cut, cleaned and saved to its own file by DoOCR_OP, which hands
 * it to TiffToTextUsingOmnipage; that makes the document objects when needed and passes the file
 * on to OCR_OP_Pages. The text comes back through the shared Recognition().OCRText rather than as
 * a return value, so a caller must take it before the next run clears it. OCR_OP_Pages makes no
 * document objects itself and fails for engines 1 to 3 if they do not exist yet.
 * SecondEngineCleanupPages stands beside this path and writes a cleaned multi-page work copy.
 */
#include "recognition/OCR_Code_SecondEngine.h"

#include "capture/Image_Code_PagesAsSeen.h"
#include "capture/Image_Code_TiffPages.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageOps.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_AdHoc.h"
#include "recognition/OCR_Code_Failures.h"
#include "recognition/OCR_Code_Services.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace OCR_Code {
namespace {

const QString kSecondEngineModule = QStringLiteral("OCR_Code");
constexpr int32_t kSecondEngineRenewAfter = 500;

void logSecondEngineError(const QString& procedure, const QString& text)
{
    Debug_Code::LogError(kSecondEngineModule, procedure, text);
}

// Every OCRPageFile, whatever its extension.
void deleteOCRPageFiles(UserSettings_Class& user)
{
    // The tif extension serves only to get the folder and base name. completeBaseName drops just
    // the last suffix, so a name such as a.b.tif is matched as a.b.* and not as a.*.
    const QFileInfo base(user.OCRPageFile(QStringLiteral("tif")));
    QDir folder(base.absolutePath());
    for (const QString& name :
         folder.entryList({base.completeBaseName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
}

} // namespace

// Built on the first call and shared by both namespaces of this file, so the document objects and
// the use count last from one run to the next.
SecondEngineGlobals& SecondEngine()
{
    static SecondEngineGlobals globals;
    return globals;
}

// Gives a borrowed pointer; the globals keep ownership, and the pointer dies when the documents
// are renewed. Null means either an engine number outside 1 to 3 or a document not made yet.
SecondOcrDocument* SecondEngineGlobals::documentOf(int32_t engine)
{
    switch (engine) {
    case 1:
        return OmniPage12Document.get();
    case 2:
        return OmniPage14Document.get();
    case 3:
        return OmniPage15Document.get();
    default:
        return nullptr;
    }
}

// Returns true when the page was read, with its text in Recognition().OCRText; after a failure
// that text is empty, because it is cleared before anything else can go wrong. An engine number
// outside 1 to 3 still copies the page, then returns true with empty text.
bool OCR_OP_Pages(const QString& pageFile, int32_t flags, int32_t engine, int32_t autoZoning, bool verify)
{
    ScreenPointer::Scope hourglass;
    RecognitionGlobals& g = Recognition();
    g.OCRText.clear();
    // Only the suffix tif passes, in upper or lower case; tiff does not. This refusal is silent:
    // it returns false with nothing logged or reported.
    if (QFileInfo(pageFile).suffix().compare(QStringLiteral("tif"), Qt::CaseInsensitive) != 0) return false;

    UserSettings_Class& user = RequireUserSettings();
    const QString workCopy = user.OCRPageFile(QStringLiteral("tif"));
    const QString textFile = user.OCRPageFile(QStringLiteral("txt"));
    // Must come before the copy and the reading: QFile::copy does not overwrite an existing file,
    // and a text file left from an earlier run would pass the existence test that follows the
    // export.
    deleteOCRPageFiles(user);

    // A step that fails makes the run fail: the text of a page the engine did not read (or
    // of another page) is never taken for this page's text.
    bool result = true;
    QString errorText;
    if (!QFile::copy(pageFile, workCopy)) {
        result = false;
        errorText = QStringLiteral("Cannot copy %1 to %2.").arg(pageFile, workCopy);
    } else if (engine >= 1 && engine <= 3) {
        SecondOcrDocument* doc = SecondEngine().documentOf(engine);
        if (!doc) {
            result = false;
            errorText = QStringLiteral("The engine has not been started.");
        } else {
            int32_t code = 0;
            doc->clearDocument(code);
            const bool loaded = doc->loadImage(workCopy);
            doc->setZoning(autoZoning, code);
            doc->setProofreading(verify, verify ? -2 : 0, code);
            if (engine == 1 || engine == 2) doc->setUserDictionary(QStringLiteral("Custom.dic"));
            // The order matters, as each step runs only if the one before it succeeded. The text
            // file was deleted at the start, so finding it at the end shows that this run wrote
            // it.
            result = loaded && doc->selectOutputFormat(QStringLiteral("Text")) &&
                     doc->recogniseAndExport(textFile, code) && QFile::exists(textFile);
            if (result) {
                const QString excel = engine == 1 ? QStringLiteral("Excel 97, 2000")
                                                  : QStringLiteral("Microsoft Excel 97, 2000");
                const struct
                {
                    int32_t bit;
                    QString format, extension;
                } exports[] = {
                    {ExportPdfFlag, QStringLiteral("PDF with image on text"), QStringLiteral("pdf")},
                    {ExportRtfFlag, QStringLiteral("RTF Word 2000"), QStringLiteral("rtf")},
                    {ExportExcelFlag, excel, QStringLiteral("xls")}};
                // The extra formats are independent bits of flags, so several can be written in
                // one run. A failed one is only logged and the run still counts as a success,
                // since the text has already been exported.
                for (const auto& e : exports) {
                    if (!(flags & e.bit)) continue;
                    if (!doc->selectOutputFormat(e.format) ||
                        !doc->recogniseAndExport(user.OCRPageFile(e.extension), code))
                        logSecondEngineError(QStringLiteral("OCR_OP_Pages"), doc->lastErrorText());
                }
                // Versions 14 and 15 give the page image back to the caller's file (written
                // beside it and renamed over it, so the page is never lost on the way).
                if ((engine == 2 || engine == 3) && !doc->savePageImage(pageFile, code))
                    logSecondEngineError(QStringLiteral("OCR_OP_Pages"), doc->lastErrorText());
                doc->clearDocument(code);
            } else {
                errorText = doc->lastErrorText();
            }
        }
    }

    // Another engine number has no engine to read with: nothing is read and nothing fails.
    const bool engineRan = engine >= 1 && engine <= 3;
    if (result) {
        QFile text(textFile);
        // With an engine number outside 1 to 3 there is no text file to open; readAll on the
        // unopened file gives nothing and OCRText ends up empty. For engines 1 to 3 a file that
        // will not open turns the success into a failure.
        if (text.open(QIODevice::ReadOnly) || !engineRan) {
            g.OCRText = QString::fromUtf8(text.readAll());
            text.close();
            // The file is closed first because Windows does not normally let an open file be
            // deleted. After a failed run the work files stay in place until the next run deletes
            // them.
            if (!(flags & KeepTextFlag)) QFile::remove(textFile);
            QFile::remove(workCopy);
        } else {
            result = false;
            errorText = QStringLiteral("The text read cannot be opened: %1").arg(text.errorString());
        }
    }
    if (!result && !errorText.isEmpty()) {
        const QString message =
            OCREngineName(engine) + QStringLiteral(" OCR processing failed\r\n") + errorText;
        logSecondEngineError(QStringLiteral("OCR_OP_Pages"), message);
        ReportOcrFailure(message, MsgBoxStyle::Critical, QString());
    }
    return result;
}

} // namespace OCR_Code

namespace PDF_Code {

// The way in that guarantees the document objects exist before OCR_OP_Pages asks for one. It
// returns false, after logging and reporting, when no engine is available, and in that case
// OCRText keeps what it held before.
bool TiffToTextUsingOmnipage(const QString& pageFile, const QString& /*secondFile*/, int32_t flags,
                             int32_t engine, bool verify, bool /*silent*/, int32_t autoZoning)
{
    OCR_Code::SecondEngineGlobals& e = OCR_Code::SecondEngine();
    QString error;
    if (!SecondOcrDocument::engineAvailable(&error)) {
        const QString message = QStringLiteral("Can't locate properly functioning ScanSoft ") +
                                OCR_Code::OCREngineName(engine) +
                                QStringLiteral(" software! Disabling all functionality!");
        Debug_Code::LogError(QStringLiteral("PDF_Code"), QStringLiteral("TiffToTextUsingOmnipage"),
                             message + QStringLiteral(" ") + error);
        OCR_Code::ReportOcrFailure(message, MsgBoxStyle::Critical, QString());
        return false;
    }
    // The document objects are made anew every 500 uses.
    if (e.OmniPageUseCount % OCR_Code::kSecondEngineRenewAfter == 0 || !e.documentOf(engine)) {
        // All three are replaced together, whichever engine was asked for, so no pointer from
        // documentOf may be kept across calls. This happens at counts 0, 500, 1000 and so on. An
        // engine number outside 1 to 3 has no document, so it brings a renewal on every call.
        e.OmniPage12Document = std::make_unique<SecondOcrDocument>(1);
        e.OmniPage14Document = std::make_unique<SecondOcrDocument>(2);
        e.OmniPage15Document = std::make_unique<SecondOcrDocument>(3);
    }
    // Counted before the run, so failed runs count as uses too.
    ++e.OmniPageUseCount;
    return OCR_Code::OCR_OP_Pages(pageFile, flags, engine, autoZoning, verify);
}

} // namespace PDF_Code

namespace OCR_Code {

// Gathers the cleaned pages in a temporary file beside the work copy and moves it over only after
// the last page is saved. A page that fails throws out of the loop, so the work copy is not
// replaced by a half-finished set.
bool SecondEngineCleanupPages(const QString& file, const QString& workCopy,
                              const SecondEngineCleanup& options)
{
    return Trap(QStringLiteral("OmniPageOCR_Form"), QStringLiteral("Cleanup_All"), [&] {
        const QString cleaned = workCopy + QStringLiteral(".~tmp");
        // Each save appends to this file, so one left by an interrupted run would put its old
        // pages in front of the new ones.
        Common_Functions::DeleteFileIfExists(cleaned);
        ImageControl control;
        control.setSaveFileName(cleaned);
        control.setAppendOnSave(true);
        // Both ends are included: 2 to 4 gives three pages. These are window page numbers, turned
        // into file page numbers when each page is loaded.
        for (int32_t page = options.startPage; page <= options.endPage; ++page) {
            // The engine reads the page as the operator sees it: no word under a black-out
            // gets into the text.
            QString why;
            if (!Image_Code::LoadPageAsSeen(control, file, FilePageOfWindowPage(options.filePages, page),
                                            Image_Code::OutgoingMarks::BlackOuts, &why))
                throw AppError(0, QString(), why);
            DropResult(Image_Code::NormaliseResolution(control),
                       "it only fills in a missing unit or density");
            // Colour and grey pages stay as they are, stored losslessly.
            control.setTiffCompression(control.bitsPerPixel() > 1 ? ImageControl::kTiffDeflate
                                                                  : ImageControl::kTiffBilevel);
            // A page the clean-up could not treat is not read as if it had been.
            const auto cleanedUp = [&](bool done) {
                if (!done) throw AppError(0, QString(), control.lastError());
            };
            if (options.negate) cleanedUp(control.negate());
            if (options.deskew) cleanedUp(control.deskew(ImageOps::NormalPage));
            // The two despeckle options do not exclude each other; with both set, the page is
            // treated with 1 and then with 3.
            if (options.despeckleFine) cleanedUp(control.despeckle(1));
            if (options.despeckleRough) cleanedUp(control.despeckle(3));
            if (!control.save()) throw AppError(0, QString(), control.lastError());
        }
        control.unload();
        if (!Common_Functions::MoveFileOver(cleaned, workCopy))
            throw AppError(0, QString(),
                           QStringLiteral("The cleaned pages could not be written to ") + workCopy);
    });
}

// Enlarges the canvas without scaling the picture, which stays at the top left with white to its
// right and below. With a minimum of 50, a 30 x 120 image becomes 50 x 120, as a side already long
// enough keeps its length. Depths of 1 and 8 bits are kept and others become 24. If the paste
// fails the image is left as it was.
void PadImageToMinimumSize(ImageControl& image, int minimum)
{
    if (!image.hasImage() || (image.width() >= minimum && image.height() >= minimum)) return;
    const PixImage zone = image.copyImage();
    PixImage canvas =
        PixImage::blank(std::max(minimum, zone.width()), std::max(minimum, zone.height()),
                        zone.bitsPerPixel() == 1 ? 1 : (zone.bitsPerPixel() == 8 ? 8 : 24), Qt::white);
    canvas.setResolution(zone.xResolution(), zone.yResolution());
    if (ImageOps::paste(canvas, QRect(0, 0, zone.width(), zone.height()), zone)) image.assignImage(canvas);
}

// Returns the zone's text on one line. An empty result can mean a blank zone or a failure; the
// field's validation error tells them apart, except when the field does not exist and there is
// only the log. The control work ends up holding the prepared zone, not the page.
QString DoOCR_OP(ImageControl& work, ImageControl* scratch, ZDX_Class& zdx, int32_t fieldIndex, int32_t mode,
                 const QString& pageFile, int32_t pageNumber, int32_t left, int32_t top, int32_t right,
                 int32_t bottom, int32_t templateHR, int32_t templateVR, int32_t engine,
                 ImageControl* display, const PageAlignment* alignment)
{
    ScreenPointer::Scope hourglass;
    auto field = zdx.Fields().item_index(fieldIndex);
    if (!field) {
        logSecondEngineError(QStringLiteral("DoOCR_OP"),
                             QStringLiteral("There is no field %1.").arg(fieldIndex + 1));
        return QString();
    }
    // ZoneRect takes left, right, top, bottom, while this function's parameters run left, top,
    // right, bottom.
    const ZoneRequest request =
        ZoneRequestOf(zdx, pageFile, pageNumber, mode, ZoneRect{left, right, top, bottom}, templateHR,
                      templateVR, alignment);
    // Steps 2 to 8, the padding, then the scaling and cleaning.
    const ZonePreparation prep = ZonePreparation::fromField(*field);
    // Scaling and cleaning are switched off in this copy so that PrepareZone leaves them out; the
    // frame, specks and padding are dealt with first, and the settings kept in prep are applied
    // afterwards.
    ZonePreparation cutOnly = prep;
    cutOnly.resizeHorizontally = cutOnly.resizeVertically = 0;
    cutOnly.negate = cutOnly.despeckle = cutOnly.deskew = cutOnly.thicken = cutOnly.thin = false;
    QString why;
    if (!PrepareZone(work, display ? display : scratch, request, cutOnly, &why)) {
        logSecondEngineError(QStringLiteral("DoOCR_OP"), why);
        field->setValidationError(true);
        return QString();
    }
    RemoveZoneFrame(work);
    RemoveZoneSpecks(work);
    // The padding goes by the field's own engine setting, whereas the reading further down uses
    // the engine passed in. A 120 x 30 zone becomes 120 x 50.
    const int32_t fieldEngine = field->OCREngine();
    if ((fieldEngine == 1 || fieldEngine == 2) && (work.width() <= 49 || work.height() <= 49))
        PadImageToMinimumSize(work, 50);
    // A step that fails leaves the zone unread: marked for the operator, never read as empty.
    const auto unread = [&](const QString& step) {
        logSecondEngineError(QStringLiteral("DoOCR_OP"),
                             QStringLiteral("The zone of page %1 of %2 could not be %3: %4")
                                 .arg(pageNumber)
                                 .arg(pageFile, step, work.lastError()));
        field->setValidationError(true);
        return QString();
    };
    // The setting is a percentage and anything below 1 means no scaling. Under the default
    // rounding mode nearbyint takes halves to the even number: at 150 percent, 101 pixels give 152
    // and 99 give 148.
    if (prep.resizeHorizontally >= 1 &&
        !work.resize(static_cast<int>(std::nearbyint(work.width() * prep.resizeHorizontally / 100.0)),
                     work.height()))
        return unread(QStringLiteral("resized horizontally"));
    if (prep.resizeVertically >= 1 &&
        !work.resize(work.width(),
                     static_cast<int>(std::nearbyint(work.height() * prep.resizeVertically / 100.0))))
        return unread(QStringLiteral("resized vertically"));
    if (prep.negate && !work.negate()) return unread(QStringLiteral("negated"));
    if (prep.despeckle && !work.despeckle(prep.despecklePixels <= 1 ? 1 : 3))
        return unread(QStringLiteral("despeckled"));
    if (prep.deskew && !work.deskew(0)) return unread(QStringLiteral("deskewed"));
    if (prep.thicken && !work.thicken()) return unread(QStringLiteral("thickened"));
    if (prep.thin && !work.thin()) return unread(QStringLiteral("thinned"));

    // The tif extension is required, since OCR_OP_Pages refuses other suffixes.
    const QString zoneFile = RequireUserSettings().OCRZoneFile(QStringLiteral("tif"));
    Common_Functions::DeleteFileIfExists(zoneFile);
    work.setSaveFileName(zoneFile);
    if (!work.save()) return unread(QStringLiteral("written to ") + zoneFile);
    // The display gets the zone after all scaling and cleaning, exactly as it was saved for the
    // engine.
    if (display) display->assignImage(work.copyImage());

    // Flags of 0 ask for no extra exports and let the text file be deleted once read. Engines 2
    // and 3 write their page image back to the file they are given, which here is the zone file
    // and not the document page.
    if (!PDF_Code::TiffToTextUsingOmnipage(zoneFile, zoneFile, 0, engine, false, true, 1)) {
        field->setValidationError(true);
        return QString();
    }
    QString text = Recognition().OCRText;
    const int32_t rows = field->ZDXRowsInZone();
    // Has to come before the line ends are replaced, because rows can no longer be told apart once
    // they are joined by blanks. A row count of 0 sets no limit.
    if (rows != 0) text = KeepFirstLines(text, QStringLiteral("\r\n"), rows);
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).trimmed();
}

// Works on the current ZDX and passes no alignment. Without loaded settings or a current ZDX it
// logs and returns an empty string, having no field to mark.
QString DoOCR_OP(ImageControl& work, ImageControl* scratch, int32_t fieldIndex, int32_t mode,
                 const QString& pageFile, int32_t pageNumber, int32_t left, int32_t top, int32_t right,
                 int32_t bottom, int32_t templateHR, int32_t templateVR, int32_t engine,
                 ImageControl* display)
{
    ZDX_Class* zdx = SettingsIfLoaded() ? SettingsIfLoaded()->CurrentZDX() : nullptr;
    if (!zdx) {
        logSecondEngineError(QStringLiteral("DoOCR_OP"), QStringLiteral("No ZDX is loaded."));
        return QString();
    }
    return DoOCR_OP(work, scratch, *zdx, fieldIndex, mode, pageFile, pageNumber, left, top, right, bottom,
                    templateHR, templateVR, engine, display);
}

} // namespace OCR_Code
