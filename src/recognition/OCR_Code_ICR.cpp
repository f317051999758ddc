/*
 * Reads one field's zone as hand or machine print and returns its text. DoICR loads the page, cuts
 * and scales the zone, removes box lines, hands the image to the one shared recognition control
 * and lets ICRTextOfLines turn the recognised lines into text. Confidence, verification flag and
 * message go to the process-wide ICRReading() record, so a caller must pick them up before the
 * next read. The control is shared as well: a read registers its form, field and operations and
 * removes them before it returns, and two reads must not run at the same time.
 */
#include "recognition/OCR_Code_ICR.h"

#include "recognition/OCR_Code_ValidateZone.h"

#include "capture/Image_Code_TiffPages.h"
#include "foundation/AppError.h"
#include "foundation/Debug_Code.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageOps.h"
#include "settings/RootSettings.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_TemplatePages.h"

#include <QCoreApplication>

#include <cmath>

namespace OCR_Code {
namespace {

const QString kICRModule = QStringLiteral("OCR_Code");
const QString kICRFormName = QStringLiteral("MyForm");
const QString kICRFieldName = QStringLiteral("MyField");

int32_t roundICR(double v)
{
    return static_cast<int32_t>(std::nearbyint(v));
}

[[nodiscard]] bool isRoutingMode(int32_t mode)
{
    return mode == RoutingMode || mode == 3;
}

} // namespace

ICRReadingGlobals& ICRReading()
{
    static ICRReadingGlobals globals;
    return globals;
}

int32_t ICRLanguageCode(const QString& language)
{
    static const QList<std::pair<QString, int32_t>> codes{
        {QStringLiteral("English"), 1},       {QStringLiteral("Spanish"), 2},
        {QStringLiteral("French"), 4},        {QStringLiteral("German"), 8},
        {QStringLiteral("Danish"), 16},       {QStringLiteral("Norweigian"), 32},
        {QStringLiteral("Swedish"), 64},      {QStringLiteral("Finnish"), 128},
        {QStringLiteral("Portuguese"), 256},  {QStringLiteral("Italian"), 1024},
        {QStringLiteral("Hungarian"), 2048},  {QStringLiteral("Czech"), 4096},
        {QStringLiteral("Turkish"), 8192},    {QStringLiteral("Croatian"), 65536},
        {QStringLiteral("MICR"), 1073741824}, {QString(), 1}};
    for (const auto& [name, code] : codes)
        if (name == language) return code;
    return 0;
}

namespace {
// Hands out the pointer itself by reference, so SharedIcrControl can fill it and
// endSharedIcrEngine can look at it without creating a control only to end it.
IcrControl*& sharedIcrPointer()
{
    static IcrControl* control = nullptr;
    return control;
}
void endSharedIcrEngine()
{
    if (IcrControl* control = sharedIcrPointer()) control->endEngine();
}
} // namespace

IcrControl& SharedIcrControl()
{
    IcrControl*& control = sharedIcrPointer();
    if (!control) {
        // Kept for the program's life; its engine ends while the application object goes,
        // before the OCR library's statics are torn down.
        control = new IcrControl;
        if (QCoreApplication::instance()) qAddPostRoutine(endSharedIcrEngine);
    }
    return *control;
}

ICRLineResult ICRTextOfLines(const QList<Icr::Line>& lines, const ICRLineSettings& s,
                             int32_t confidenceBefore)
{
    ICRLineResult r;
    r.confidence = confidenceBefore;
    const double resize = s.verticalResize > 0 ? s.verticalResize : 1.0;
    // The field's heights are in template pixels, the characters' in page pixels. With a template
    // of 200 dpi and a page of 300 the factor is 2/3, so a minimum of 10 becomes 15. Both limits
    // are exclusive: a character 15 high is dropped, one 16 high is kept.
    const int32_t minimum = roundICR(s.minimumHeight / resize), maximum = roundICR(s.maximumHeight / resize);
    for (int i = 0; i < lines.size(); ++i) {
        if (s.rowsInZone >= 1 && i + 1 > s.rowsInZone) break;
        for (const Icr::Character& c : lines[i].characters) {
            const bool kept = minimum < c.height() && c.height() < maximum;
            if (kept) {
                // An empty candidate gives "@" in every mode; a candidate holding the null
                // character gives "@" too, except in routing, where it is passed on as it is.
                if (c.candidate.isEmpty())
                    r.text += u'@';
                else if (c.candidate == QString(QChar(0)))
                    r.text += s.routing ? c.candidate : QStringLiteral("@");
                else
                    r.text += c.candidate;
                // The index is taken right after appending, so it points at this character in
                // r.text. Longer candidates are left out, as one position could not stand for
                // them.
                if (c.lookAlike && c.candidate.size() == 1) r.lookAlikes.append(r.text.size() - 1);
                // A confidence equal to the threshold passes: with 90, a 90 is accepted and an 89
                // flags the value. A later weak character replaces the message, so it names the
                // last one.
                if (c.confidence < s.threshold) {
                    r.validationFlag = true;
                    r.message = QStringLiteral("Verify the field value (confidence = %1%)").arg(c.confidence);
                }
            }
            // Keeps the minimum, with -1 meaning nothing seen yet: from -1, characters at 95, 80
            // and 88 give 95, 80, 80. This stands outside the height test, so dropped characters
            // count as well. Routing leaves the caller's value alone.
            if (!s.routing && (r.confidence == -1 || r.confidence >= c.confidence))
                r.confidence = c.confidence;
        }
        r.text += u' ';
    }
    return r;
}

QList<std::pair<int32_t, QString>> ICRPreprocessingOf(ZDX_Field_Class& field, int32_t mode)
{
    QList<std::pair<int32_t, QString>> ops;
    if (field.EnableZoneEnhancementThicker()) {
        // Outside routing the pair runs twice, giving horizontal, vertical, horizontal, vertical;
        // routing thickens once in each direction.
        const int times = isRoutingMode(mode) ? 1 : 2;
        for (int i = 0; i < times; ++i) {
            ops.append({Icr::ThickenHorizontally, QString()});
            ops.append({Icr::ThickenVertically, QString()});
        }
    }
    if (field.EnableZoneEnhancementThinner()) {
        ops.append({Icr::ThinHorizontally, QString()});
        ops.append({Icr::ThinVertically, QString()});
    }
    if (field.EnableZoneRemoveCombs()) ops.append({Icr::RemoveCombs, QString()});
    if (field.EnableZoneDespeckle()) {
        const int32_t n = field.ZoneDespecklePixels();
        ops.append({Icr::Despeckle, QStringLiteral("%1,%2").arg(n).arg(n)});
    }
    if (field.EnableZoneDeskew()) ops.append({Icr::Deskew, QString()});
    return ops;
}

QString DoICR(ImageControl& work, ZDX_Class& zdx, int32_t fieldIndex, int32_t mode, const QString& pageFile,
              int32_t pageNumber, int32_t left, int32_t top, int32_t right, int32_t bottom,
              int32_t templateHR, int32_t templateVR, ImageControl* display, const PageAlignment* alignment)
{
    ScreenPointer::Scope hourglass;
    auto field = zdx.Fields().item_index(fieldIndex);
    if (!field)
        throw AppError(Err::InvalidProcedureCall, kICRModule,
                       QStringLiteral("There is no field %1 in the ZDX.").arg(fieldIndex + 1));
    ICRReadingGlobals& g = ICRReading();
    const bool routing = isRoutingMode(mode);

    // The zone: colour range, 1 bit, omit zones and crop as for every zone, in page pixels.
    work.unload();
    work.setPageNumber(pageNumber);
    if (!work.setFileName(pageFile))
        throw AppError(
            Err::FileNotFound, kICRModule,
            QStringLiteral("Cannot load page %1 of %2: %3").arg(pageNumber).arg(pageFile, work.lastError()));
    DropResult(Image_Code::NormaliseResolution(work), "it only fills in a missing unit or density");
    const int32_t pageHR = roundICR(work.xResolution()), pageVR = roundICR(work.yResolution());
    const ZoneRequest request =
        ZoneRequestOf(zdx, pageFile, pageNumber, mode, ZoneRect{left, right, top, bottom}, templateHR,
                      templateVR, alignment);
    const QRect crop = CropRectangle(request, pageHR, pageVR);
    QString why;
    if (!ZoneOnPage(work, request, &why)) throw AppError(Err::InvalidProcedureCall, kICRModule, why);
    ZoneRequest pageRequest = request;
    pageRequest.mode = mode == DesignerTestMode ? IndexPanelMode : mode; // the crop is in page pixels now
    // Right and bottom are built from the start plus the size because QRect::right() is one less:
    // a crop at 100 with width 50 gives 150 here, where right() would say 149.
    pageRequest.zone =
        ZoneRect{crop.left(), crop.left() + crop.width(), crop.top(), crop.top() + crop.height()};
    if (mode == DesignerTestMode) pageRequest.alignment = nullptr;
    ZonePreparation prep = ZonePreparation::fromField(*field);
    ZonePreparation cutOnly = prep;
    // The cut must neither scale nor clean. Resizing and negating follow below in their own
    // checked steps, and despeckling, deskewing, thickening and thinning are handed to the control
    // by ICRPreprocessingOf; left on here they would be applied twice.
    cutOnly.resizeHorizontally = cutOnly.resizeVertically = 0;
    cutOnly.negate = cutOnly.despeckle = cutOnly.deskew = cutOnly.thicken = cutOnly.thin = false;
    if (!PrepareLoadedZone(work, nullptr, pageRequest, cutOnly, &why))
        throw AppError(Err::InvalidProcedureCall, kICRModule, why);
    // What the field's printed frame holds is the value: the frame, a neighbour's label past
    // it and the specks of the paper are not (an empty box read whole comes back "ee").
    RemoveZoneFrame(work);
    RemoveZoneSpecks(work);

    // Square pixels in the designer's test: twice the finer resolution for machine print,
    // the finer resolution for hand print.
    const int factor = field->ICROCRType() != 0 ? 2 : 1;
    // A step that fails leaves no zone to read, never a zone read as holding nothing.
    const auto prepared = [&](bool done, const QString& step) {
        if (!done)
            throw AppError(0, kICRModule,
                           QStringLiteral("The zone of page %1 of %2 could not be %3: %4")
                               .arg(pageNumber)
                               .arg(pageFile, step, work.lastError()));
    };
    // Only the axis with the lower resolution is stretched beyond the factor. A 400 by 50 zone at
    // 200 by 100 dpi becomes 400 by 100 for hand print and 800 by 200 for machine print.
    if (mode == DesignerTestMode && pageHR != pageVR && pageHR > 0 && pageVR > 0) {
        if (pageVR < pageHR)
            prepared(work.resize(work.width() * factor,
                                 roundICR(static_cast<double>(pageHR) * work.height() / pageVR * factor)),
                     QStringLiteral("brought to square pixels"));
        else
            prepared(work.resize(roundICR(static_cast<double>(pageVR) * work.width() / pageHR * factor),
                                 work.height() * factor),
                     QStringLiteral("brought to square pixels"));
    }
    if (prep.resizeHorizontally >= 1)
        prepared(work.resize(roundICR(work.width() * prep.resizeHorizontally / 100.0), work.height()),
                 QStringLiteral("resized horizontally"));
    if (prep.resizeVertically >= 1)
        prepared(work.resize(work.width(), roundICR(work.height() * prep.resizeVertically / 100.0)),
                 QStringLiteral("resized vertically"));
    if (prep.negate) prepared(work.negate(), QStringLiteral("negated"));

    // Template resolution against the page's, per axis.
    double hrResize = 1.0, vrResize = 1.0;
    // ZonePageNumber counts from 1 and the collection from 0. Without that template page, or with
    // a zero resolution on either side, the factor stays 1.
    if (auto page = zdx.TemplatePages().item_index(field->ZonePageNumber() - 1)) {
        const double tHR = page->HorizontalResolution(), tVR = page->VerticalResolution();
        if (tHR != 0 && pageHR != 0) hrResize = tHR / pageHR;
        if (tVR != 0 && pageVR != 0) vrResize = tVR / pageVR;
    }
    field->setZoneHRResize(hrResize);
    field->setZoneVRResize(vrResize);
    // Starts the minimum afresh, since ICRTextOfLines continues from this value; in routing the
    // earlier confidence is kept.
    if (!routing) g.ICRConfidence = -1;

    PixImage cleaned = work.copyImage();
    bool linesRemoved = false;
    if (field->EnableZoneRemoveLines()) {
        // Dividing by the factor scales the limits to the page: at a factor of 0.5 a length of 40
        // becomes 80. A failure here still throws, as it lies before the trapped part.
        if (!ImageOps::removeLines(cleaned, roundICR(field->ZoneRemoveLineGteLenPixels() / vrResize),
                                   roundICR(field->ZoneRemoveLineLteWidthPixels() / hrResize)))
            throw AppError(0, kICRModule, QStringLiteral("There is no image to remove lines from."));
        linesRemoved = true;
    }

    // From here on a failing step is logged and the field is left unread: marked for the
    // operator, never taken for a zone that holds nothing.
    IcrControl& icr = SharedIcrControl();
    QString text;
    bool preprocessed = false;
    const bool completed = Trap(kICRModule, QStringLiteral("DoICR"), [&] {
        icr.resetError();
        icr.setImage(cleaned);
        g.ICRValidationFlag = false;
        const int w = cleaned.width(), h = cleaned.height();
        // A QRect built from two points includes both, hence the minus one. For a 100 by 40 image
        // the form runs from (0,0) to (99,39) and the field one pixel inside it, (1,1) to (98,38).
        bool ran = icr.addForm(kICRFormName, QRect(QPoint(0, 0), QPoint(w - 1, h - 1))) &&
                   icr.addField(kICRFormName, kICRFieldName, QRect(QPoint(1, 1), QPoint(w - 2, h - 2)));
        // Kept now because resetError below wipes the control's own record before recognition
        // starts.
        const QString setUpError = ran ? QString() : icr.lastError();
        if (VelmoraSettings_Class* root = SettingsIfLoaded())
            icr.setClassifierPath(root->ICRClassifierPath());
        icr.setRecognitionType(field->ICROCRType() == 0 ? Icr::HandPrint : Icr::MachinePrint);
        icr.setCharacterSet(field->ICRZoneRecSet());
        icr.setLanguage(ICRLanguageCode(field->ICROCRLanguage()));
        for (const auto& [operation, parameter] : ICRPreprocessingOf(*field, mode)) {
            icr.addPreprocessing(operation, parameter);
            preprocessed = true;
        }
        // Clears what the settings above may have left, so the error code tested afterwards speaks
        // for recognition; a failed set-up is still remembered in ran.
        icr.resetError();
        ran = ran && icr.recognise();

        if (mode == DesignerTestMode && display) {
            if (preprocessed && !icr.processedImage().isNull())
                display->assignImage(icr.processedImage());
            else
                display->assignImage(linesRemoved ? cleaned : work.copyImage());
        }

        // Two outcomes share this exit. A failure is logged and marks the field; a read without
        // error that found no line leaves the flag false and the text empty.
        if (!ran || icr.errorCode() != 0 || icr.lines().isEmpty()) {
            const bool failed = !ran || icr.errorCode() != 0;
            if (failed)
                Debug_Code::LogError(kICRModule, QStringLiteral("DoICR"),
                                     setUpError.isEmpty() ? icr.lastError() : setUpError);
            g.ICRValidationFlag = failed;
            field->setValidationError(failed);
            return;
        }
        ICRLineSettings s;
        s.rowsInZone = field->ZDXRowsInZone();
        s.minimumHeight = field->ICRMinimumCharacterHeight();
        s.maximumHeight = field->ICRMaximumCharacterHeight();
        s.verticalResize = vrResize;
        s.threshold = field->ICRConfidenceThreshold();
        s.routing = routing;
        const ICRLineResult r = ICRTextOfLines(icr.lines(), s, g.ICRConfidence);
        text = r.text;
        g.ICRConfidence = r.confidence;
        if (r.validationFlag) {
            g.ICRValidationFlag = true;
            g.FieldValidationMessage = r.message;
        }
        // A character that may be its look-alike (0 or O) is for the operator, unless the
        // field's rules say which of the two it holds.
        QString value = text;
        // Trimming takes characters from the end only, so the positions in r.lookAlikes, counted
        // from the front, still fit.
        while (!value.isEmpty() && value.back().isSpace())
            value.chop(1);
        // The first undecided look-alike sets the flag, which stops the rest from replacing its
        // message; a flag already raised by low confidence keeps its own message too.
        for (const qsizetype at : r.lookAlikes)
            if (!g.ICRValidationFlag && !FieldDecidesLookAlike(*field, value, at)) {
                g.ICRValidationFlag = true;
                g.FieldValidationMessage =
                    QStringLiteral("Verify the field value: \"%1\" may be the letter or digit it looks like")
                        .arg(value.at(at));
            }
        // An error code marks the field in every mode. A weak character does not mark it in
        // routing, though the flag in ICRReading() stays set for the caller.
        if (icr.errorCode() != 0)
            field->setValidationError(true);
        else
            field->setValidationError(routing ? false : g.ICRValidationFlag);
    });
    if (!completed) {
        // A step threw: a partly built text is discarded so it cannot pass for a value.
        text.clear();
        g.ICRValidationFlag = true;
        field->setValidationError(true);
    }

    // Clean up in every case.
    if (preprocessed) icr.clearPreprocessing();
    // The next read uses the same form and field names on the same control, so leftovers would mix
    // with its own.
    icr.reset();
    icr.removeField(kICRFieldName);
    icr.removeForm(kICRFormName);
    icr.resetError();
    return text;
}

QString DoICR(ImageControl& work, int32_t fieldIndex, int32_t mode, const QString& pageFile,
              int32_t pageNumber, int32_t left, int32_t top, int32_t right, int32_t bottom,
              int32_t templateHR, int32_t templateVR, ImageControl* display)
{
    // Without settings or a current ZDX there is no field to look up, so this throws.
    ZDX_Class* zdx = SettingsIfLoaded() ? SettingsIfLoaded()->CurrentZDX() : nullptr;
    if (!zdx) throw AppError(Err::InvalidProcedureCall, kICRModule, QStringLiteral("No ZDX is loaded."));
    return DoICR(work, *zdx, fieldIndex, mode, pageFile, pageNumber, left, top, right, bottom, templateHR,
                 templateVR, display);
}

} // namespace OCR_Code
