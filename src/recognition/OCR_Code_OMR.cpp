/*
 * Judges mark boxes by how much of them is black, and finds such boxes on a template page. DoOMR
 * trims and prepares the zone, measures its black share and lets ClassifyOMRFill turn that into a
 * hit or miss value, questionable or not. DetectOMRBoxes runs the OCR engine over a zone; its
 * callbacks reach an OMRBoxHandlers object that puts box-like characters into the shared word
 * table, and outlines found in the same image then replace or add to those entries. The
 * recognition state and the table are shared, so one detection has to finish before another
 * starts.
 */
#include "recognition/OCR_Code_OMR.h"

#include "capture/Image_Code_TiffPages.h"
#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageOps.h"
#include "platform/ocr/OcrEngine.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "platform/text/TextCodec.h"
#include "recognition/OCR_Code_Failures.h"
#include "recognition/OCR_Code_Page.h"
#include "recognition/OCR_Code_WordTable.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace OCR_Code {
namespace {

const QString kOMRModule = QStringLiteral("OCR_Code");

int32_t roundOMR(double v)
{
    return static_cast<int32_t>(std::nearbyint(v));
}

ZDX_Class& currentZdxForOMR()
{
    ZDX_Class* zdx = SettingsIfLoaded() ? SettingsIfLoaded()->CurrentZDX() : nullptr;
    if (!zdx) throw AppError(Err::InvalidProcedureCall, kOMRModule, QStringLiteral("No ZDX is loaded."));
    return *zdx;
}

void letEventsRunForOMR()
{
    // Only the application's own thread pumps events here; on any other thread this does nothing.
    // Handlers run by processEvents can execute in the middle of a detection.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        QCoreApplication::processEvents();
}

} // namespace

QString& OMRFillPercentText()
{
    static QString text;
    return text;
}

OMRSettings OMRSettingsOf(ZDX_Class& zdx, ZDX_Field_Class& field)
{
    // All values come from one source, either the form's defaults or the field; the two are never
    // mixed.
    ZDX_Field_Class& from = field.UseFormLevelOMRZoneDefaults() ? zdx.FieldDefaults() : field;
    OMRSettings s;
    s.borderPercentage = from.ZoneOMRBorderPercentage();
    s.minimum = from.HitFillMinimumPercentage();
    s.maximum = from.HitFillMaximumPercentage();
    s.questionable = from.HitFillQuestionablePercentage();
    s.hitValue = from.HitValue();
    s.missValue = from.MissValue();
    return s;
}

// With minimum 20, questionable 5 and maximum 80: a fill of 10 is a plain miss, 15 to 20 a
// questionable miss, above 20 up to 25 a questionable hit, 40 a plain hit, and 80 or more a
// questionable hit again.
OMRDecision ClassifyOMRFill(double f, const OMRSettings& s)
{
    const double min = s.minimum, q = s.questionable, max = s.maximum;
    OMRDecision d;
    // Each later test that holds overrides the earlier ones.
    if (f < min - q) d = {s.missValue, false};
    if (f >= min - q && f <= min) d = {s.missValue, true};
    if (f > min && f <= min + q) d = {s.hitValue, true};
    if (f > min + q) d = {s.hitValue, false};
    if (f >= max) d = {s.hitValue, true};
    return d;
}

ZoneRect OMRInnerZone(const ZoneRect& z, int32_t border)
{
    if (border <= 0) return z;
    // The border comes off each side, so 10 percent takes 20 percent of the width in all. Left
    // 100, right 200, top 50, bottom 90 becomes 110, 190, 54, 86. At 50 the opposite sides meet
    // and nothing is left to measure.
    const int32_t cx = roundOMR(border * static_cast<double>(z.Right - z.Left) / 100.0);
    const int32_t cy = roundOMR(border * static_cast<double>(z.Bottom - z.Top) / 100.0);
    return ZoneRect{z.Left + cx, z.Right - cx, z.Top + cy, z.Bottom - cy};
}

double OMRFillPercent(const ImageControl& zone)
{
    const qint64 area = qint64(zone.width()) * zone.height();
    if (!zone.hasImage() || area <= 0)
        throw AppError(Err::DivisionByZero, kOMRModule, QStringLiteral("The OMR zone is empty."));
    // Only pure black counts, which is why the zone must be prepared down to 1 bit first. 30 black
    // pixels in an area of 200 give 15.0.
    const qint64 black = zone.countColour(QColor(0, 0, 0));
    return static_cast<double>(black) / static_cast<double>(area) * 100.0;
}

QString DoOMR(ImageControl& work, ZDX_Class& zdx, int32_t fieldIndex, int32_t mode, const QString& pageFile,
              int32_t pageNumber, int32_t left, int32_t top, int32_t right, int32_t bottom,
              int32_t templateHR, int32_t templateVR, ImageControl* second, const PageAlignment* alignment)
{
    auto field = zdx.Fields().item_index(fieldIndex);
    if (!field)
        throw AppError(Err::InvalidProcedureCall, kOMRModule,
                       QStringLiteral("There is no field %1 in the ZDX.").arg(fieldIndex + 1));
    const OMRSettings settings = OMRSettingsOf(zdx, *field);

    // The border is taken off in the caller's coordinates, before the request brings in
    // resolutions and alignment, so it stays a share of the zone as drawn.
    const ZoneRequest request =
        ZoneRequestOf(zdx, pageFile, pageNumber, mode,
                      OMRInnerZone(ZoneRect{left, right, top, bottom}, settings.borderPercentage), templateHR,
                      templateVR, alignment);
    work.unload();
    work.setPageNumber(pageNumber);
    if (!work.setFileName(pageFile))
        throw AppError(
            Err::FileNotFound, kOMRModule,
            QStringLiteral("Cannot load page %1 of %2: %3").arg(pageNumber).arg(pageFile, work.lastError()));
    DropResult(Image_Code::NormaliseResolution(work), "it only fills in a missing unit or density");
    // A zone that misses the page would leave the whole page to be measured.
    QString why;
    if (!PrepareLoadedZone(work, second, request, ZonePreparation::fromField(*field), &why))
        throw AppError(Err::DivisionByZero, kOMRModule, why);
    // A printed box's frame is no mark: the box's inside is measured.
    RemoveZoneFrame(work);
    // Assigned again because the frame was removed after PrepareLoadedZone: the picture now
    // matches what is measured.
    if (second) second->assignImage(work.copyImage());

    const double fill = OMRFillPercent(work);
    OMRFillPercentText() = QString::number(fill, 'g', 15);
    const OMRDecision decision = ClassifyOMRFill(fill, settings);
    // Written for both outcomes, so a clear result also wipes an earlier mark on the field.
    field->setValidationError(decision.questionable);
    return decision.value;
}

QString DoOMR(ImageControl& work, int32_t fieldIndex, int32_t mode, const QString& pageFile,
              int32_t pageNumber, int32_t left, int32_t top, int32_t right, int32_t bottom,
              int32_t templateHR, int32_t templateVR, ImageControl* second)
{
    return DoOMR(work, currentZdxForOMR(), fieldIndex, mode, pageFile, pageNumber, left, top, right, bottom,
                 templateHR, templateVR, second);
}

// --- box detection ---------------------------------------------------------------------

bool IsOMRBoxCharacter(const QString& text)
{
    static const QStringList boxLike{
        QStringLiteral("o"), QStringLiteral("O"), QStringLiteral("0"), QStringLiteral("Q"),
        QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("U"), QStringLiteral("l"),
        QStringLiteral("L"), QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("["),
        QStringLiteral("]"), QStringLiteral("("), QStringLiteral(")"), QStringLiteral("E")};
    return boxLike.contains(text);
}

OMRBoxHandlers::OMRBoxHandlers(RecognitionGlobals& state, OCRWordTableRecord& table)
    : m_s(state), m_table(table)
{
}

void OMRBoxHandlers::clearWord()
{
    m_s.OCRCurrentWord.clear();
    m_s.CurrentWordWidth = 0;
    m_s.CurrentWordHeight = 0;
    m_s.CurrentWordTop = 0;
}

void OMRBoxHandlers::output(int32_t kind, int32_t code)
{
    m_s.CurrentWordQuestionable = false;
    switch (kind) {
    case Ocr::CharacterEvent:
        if (code > 0) {
            m_s.OCRCurrentWord += TextCodec::windows1252Char(static_cast<unsigned char>(code));
            // The engine reports a character's box after the character: the entry is stored
            // with it.
            m_pending = IsOMRBoxCharacter(m_s.OCRCurrentWord) ? m_s.OCRCurrentWord : QString();
        }
        // Emptied after each character, so the word tested above is a single character; if it were
        // kept, two boxes in a row would read "oo" and match nothing in the list.
        clearWord();
        break;
    case Ocr::LineEndEvent:
        // A character still waiting for its box at the line's end is given up, so it cannot take
        // the box of a character in the next line.
        m_pending.clear();
        clearWord();
        break;
    case Ocr::BlockEndEvent:
        m_pending.clear();
        PDF_Code::AddOcrWord(m_table, 0, QString(), 0, 0, 0, 0, QStringLiteral("Z"), false, 0);
        clearWord();
        break;
    case Ocr::UncertainEvent:
        if (code == Ocr::Rejected) {
            m_s.CurrentWordQuestionable = true;
            m_s.WordHasRejectedChar = true;
        } else if (code == Ocr::Suspect) {
            m_s.CurrentWordQuestionable = true;
            m_s.WordHasSuspectChar = true;
            m_s.LineEndPending = false;
            m_s.CurrentWordWidth = 0;
            ++m_s.OCRRejectCount;
        }
        break;
    default:
        break;
    }
    letEventsRunForOMR();
}

void OMRBoxHandlers::character(int32_t flags, int32_t confidence, int32_t left, int32_t top, int32_t width,
                               int32_t height)
{
    if (flags & Ocr::kCountOnlyFlag) {
        ++m_s.OCRCharCount;
        m_s.CurrentWordWidth += width;
        return;
    }
    m_s.LastCharLeft = static_cast<int16_t>(left);
    m_s.LastCharTop = static_cast<int16_t>(top);
    m_s.LastCharWidth = static_cast<int16_t>(width);
    if (m_s.WordConfidence == -1 || confidence < m_s.WordConfidence) m_s.WordConfidence = confidence;
    m_s.CurrentWordWidth += width;
    ++m_s.OCRCharCount;
    // Joins the character remembered by output with the box reported here. Clearing it afterwards
    // gives each character at most one entry.
    if (!m_pending.isEmpty()) {
        PDF_Code::AddOcrWord(m_table, 0, m_pending, left, top, width, height, QStringLiteral("W"), false, 0);
        ++m_boxes;
        m_pending.clear();
    }
    letEventsRunForOMR();
}

QList<QRect> OMRBoxOutlines(const PixImage& area, int32_t minSide, int32_t maxSide)
{
    QList<ImageOps::Component> parts;
    QList<QRect> boxes;
    if (!ImageOps::blackComponents(area, &parts, std::max<qint64>(4, minSide))) return boxes;
    constexpr double kSideDrawn = 0.85; // a side counts as a drawn line when it covers this much
    for (const ImageOps::Component& c : parts) {
        const int w = c.box.width(), h = c.box.height();
        if (w < minSide || h < minSide || w > maxSide || h > maxSide) continue;
        // One side may be at most twice the other: 40 by 80 passes, 40 by 81 does not.
        if (w > 2 * h || h > 2 * w) continue;
        // All four edges must be drawn: a bracket such as [ leaves its right side open and is
        // dropped.
        if (c.topCover < kSideDrawn || c.bottomCover < kSideDrawn || c.leftCover < kSideDrawn ||
            c.rightCover < kSideDrawn)
            continue;
        boxes.append(c.box);
    }
    // Reading order: rows of boxes (a box starts a new row when it lies below the row's
    // first box), each row left to right.
    std::sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    QList<std::pair<int, QRect>> rows;
    int row = -1, rowBottom = -1;
    for (const QRect& box : boxes) {
        // The row's bottom is that of its first box and is not moved by later ones, so a slanting
        // line of boxes cannot stretch one row without end. With a first box from 100 to 130, a
        // top at 110 joins the row and one at 131 opens the next. This needs the tops in rising
        // order, hence the sort above.
        if (row < 0 || box.top() > rowBottom) {
            ++row;
            rowBottom = box.bottom();
        }
        rows.append({row, box});
    }
    // The first sort went by top, so within a row a slightly higher box came before its left
    // neighbour; ordering by row and then by left edge puts them in reading order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second.left() < b.second.left();
    });
    boxes.clear();
    for (const auto& r : rows)
        boxes.append(r.second);
    return boxes;
}

void StoreOMRBoxOutlines(OCRWordTableRecord& table, const QList<QRect>& outlines)
{
    struct Stored
    {
        QString text, kind;
        QRect box;
    };
    QList<Stored> entries;
    // Entries are copied out first because the table is cleared below. They are read from index 1,
    // and OCRWordCount is one past the last, so a count of 4 means entries 1 to 3.
    for (int32_t i = 1; i < table.OCRWordCount && i <= table.upperBound(); ++i)
        entries.append({table.OCRWordText[i], table.OCRWordKind[i],
                        QRect(table.OCRWordLeft[i].toInt(), table.OCRWordTop[i].toInt(),
                              table.OCRWordWidth[i].toInt(), table.OCRWordHeight[i].toInt())});
    const int32_t start = std::min<int32_t>(table.OCRWordCount, 1);
    QList<bool> placed(outlines.size(), false);
    QList<Stored> result;
    for (const Stored& e : entries) {
        int inside = -1;
        // Only "W" entries are matched to an outline. The outline is widened by two pixels on each
        // side, and the first one holding the character's centre wins.
        if (e.kind == QStringLiteral("W"))
            for (int k = 0; k < outlines.size() && inside < 0; ++k)
                if (outlines[k].adjusted(-2, -2, 2, 2).contains(e.box.center())) inside = k;
        // The first character in an outline gives up its place to an "o" with the outline's
        // rectangle; more in the same outline are dropped, so "[" and "]" read in one box leave
        // one entry.
        if (inside < 0) {
            result.append(e);
        } else if (!placed[inside]) {
            placed[inside] = true;
            result.append({QStringLiteral("o"), QStringLiteral("W"), outlines[inside]});
        }
    }
    // Outlines in which nothing was read go to the end, after the entries carried over.
    for (int k = 0; k < outlines.size(); ++k)
        if (!placed[k]) result.append({QStringLiteral("o"), QStringLiteral("W"), outlines[k]});
    table.clearAndSize(std::max<int32_t>(1000, static_cast<int32_t>(result.size()) + 1));
    table.OCRWordCount = start;
    for (const Stored& e : result)
        PDF_Code::AddOcrWord(table, 0, e.text, e.box.left(), e.box.top(), e.box.width(), e.box.height(),
                             e.kind, false, 0);
}

// Returns "True" or "False" for whether the table holds entries, and an empty string once a
// failure has been reported. fieldIndex plays no part.
QString DetectOMRBoxes(ImageControl& work, ZDX_Class& zdx, int32_t fieldIndex, int32_t mode,
                       const QString& templateFile, int32_t pageNumber, int32_t left, int32_t top,
                       int32_t right, int32_t bottom, int32_t templateHR, int32_t templateVR,
                       ImageControl* second)
{
    Q_UNUSED(fieldIndex);
    ScreenPointer::Scope hourglass;
    RecognitionGlobals& g = Recognition();
    OCRWordTableRecord& table = OCRWordTable();
    g.OCRText.clear();
    OMRBoxHandlers handlers(g, table);
    PLOCR_DLL::OCRSetOutputHandler([&](int32_t t, int32_t v) { handlers.output(t, v); });
    PLOCR_DLL::OCRSetOutputCharHandler([&](int32_t f, int32_t c, int32_t l, int32_t tp, int32_t w,
                                           int32_t h) { handlers.character(f, c, l, tp, w, h); });
    PLOCR_DLL::OCRSetProgressHandler([&](int32_t) { return handlers.progress(); });
    struct UnregisterOMRHandlers
    {
        // The callbacks hold references to the local handlers object. Locals are destroyed in
        // reverse order, so this runs before handlers goes, on every way out, and the engine keeps
        // no callback into a dead object.
        ~UnregisterOMRHandlers()
        {
            PLOCR_DLL::OCRSetOutputHandler({});
            PLOCR_DLL::OCRSetOutputCharHandler({});
            PLOCR_DLL::OCRSetProgressHandler({});
        }
    } unregister;

    g.ZoneBlockCode = 0;
    g.WordConfidence = -1;
    g.OCRCurrentWord.clear();
    g.CurrentWordQuestionable = false;
    g.SkipPageOCR = false;
    g.CancelOCR = false;
    g.CurrentWordWidth = 0;
    g.LastCharLeft = g.LastCharTop = g.LastCharWidth = 0;
    g.CurrentWordHeight = 0;
    table.clearAndSize(1000);

    QString workFile;
    try {
        workFile = RequireUserSettings().OMRPageFile(QStringLiteral("tif"));
        Common_Functions::DeleteFileIfExists(workFile);
        const ZoneRequest request = ZoneRequestOf(zdx, templateFile, pageNumber, mode,
                                                  ZoneRect{left, right, top, bottom}, templateHR, templateVR);
        // Colours from near black to mid grey become black before the 1-bit reduction; no
        // scaling or cleaning.
        ZonePreparation prep;
        prep.redStart = prep.greenStart = prep.blueStart = 1;
        prep.redEnd = prep.greenEnd = prep.blueEnd = 200;
        QString why;
        if (!PrepareZone(work, second, request, prep, &why)) throw AppError(0, kOMRModule, why);
        work.setSaveFileName(workFile);
        if (!work.save()) throw AppError(0, kOMRModule, work.lastError());

        const int32_t image = PLOCR_DLL::LoadImg(workFile);
        if (!image) throw AppError(0, kOMRModule, PLOCR_DLL::LastError());
        PLOCR_DLL::SetOutputMode(Ocr::ZoneMode);
        bool language = false;
        if (mode == RoutingMode || mode == 3) {
            language = SetOCRLanguage(QString(), OCRProgramFolder(), true);
        } else {
            JobSettings_Class* job = CurrentJobIfLoaded();
            language = SetOCRLanguage(job ? job->OCRDictionary() : QStringLiteral("English"),
                                      OCRProgramFolder(), false);
        }
        if (!language) {
            // The image handle has no owner object, so this early exit frees it itself.
            PLOCR_DLL::FreeImg(image);
            Common_Functions::DeleteFileIfExists(workFile);
            ReportZoneReadFailure(ZoneReadKind::Marks);
            return QString();
        }
        ZoneReading().ZoneRowsComplete = QStringLiteral("False");
        g.WordConfidence = -1;
        const bool ran = PLOCR_DLL::OCROnArea(image, 1);
        // Fetched before FreeImg, a further library call that could replace the text.
        const QString error = PLOCR_DLL::LastError();
        PLOCR_DLL::FreeImg(image);
        if (!ran) throw AppError(0, kOMRModule, error);

        // Boxes drawn as outlines: the engine reads them as nothing or as a bracket over
        // part of the box, so each outline is stored with its own box, in place of the
        // box-like characters read inside it.
        const double dpi = work.xResolution() > 0 ? work.xResolution() : 300.0;
        // Sides from 0.03 to 1 inch are accepted, with 6 pixels as the floor: 9 to 300 pixels at
        // 300 dpi, 6 to 100 at 100 dpi. work still holds the image that was saved for the engine,
        // so outlines and characters share their coordinates.
        const QList<QRect> outlines =
            OMRBoxOutlines(work.image(), std::max(6, roundOMR(dpi * 0.03)), roundOMR(dpi * 1.0));
        if (!outlines.isEmpty()) StoreOMRBoxOutlines(table, outlines);
    } catch (const std::exception& e) {
        Err::trap(e);
        Debug_Code::LogError(kOMRModule, QStringLiteral("DetectOMRBoxes"));
        if (!workFile.isEmpty()) Common_Functions::DeleteFileIfExists(workFile);
        ReportZoneReadFailure(ZoneReadKind::Marks);
        return QString();
    }
    Common_Functions::DeleteFileIfExists(workFile);
    return table.OCRWordCount > 0 ? QStringLiteral("True") : QStringLiteral("False");
}

QString DetectOMRBoxes(ImageControl& work, int32_t fieldIndex, int32_t mode, const QString& templateFile,
                       int32_t pageNumber, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       int32_t templateHR, int32_t templateVR, ImageControl* second)
{
    // A missing ZDX is reported and answered with an empty string here, where the matching DoOMR
    // overload throws.
    ZDX_Class* zdx = SettingsIfLoaded() ? SettingsIfLoaded()->CurrentZDX() : nullptr;
    if (!zdx) {
        ReportZoneReadFailure(ZoneReadKind::Marks);
        return QString();
    }
    return DetectOMRBoxes(work, *zdx, fieldIndex, mode, templateFile, pageNumber, left, top, right, bottom,
                          templateHR, templateVR, second);
}

} // namespace OCR_Code
