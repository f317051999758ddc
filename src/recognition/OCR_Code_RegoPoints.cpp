/*
 * Finds a page's registration marks by OCR and works out from them how the template lies on the
 * page. FindRegistrationPoints prepares the page once; each enabled point's search area is then
 * cropped, cleaned, saved to a temporary file and read by OCR_Rego_Point into the global word
 * table, where the mark's text is looked up. A position of (0,0) means not found.
 * AlignmentFromPoints fits the found positions to the template's, and AlignmentFromMargins works
 * from the page margins instead. The searches share the global state, word table and temporary
 * files, so one must end before the next begins.
 */
#include "recognition/OCR_Code_RegoPoints.h"

#include "foundation/AppError.h"
#include "foundation/Common_Functions_Files.h"
#include "foundation/Debug_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageOps.h"
#include "platform/ocr/OcrEnginePool.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "platform/text/TextCodec.h"
#include "recognition/OCR_Code_Failures.h"
#include "recognition/OCR_Code_Page.h"
#include "recognition/OCR_Code_PageHandlers.h"
#include "recognition/OCR_Code_Services.h"
#include "recognition/OCR_Code_WordTable.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Alignment.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_TemplatePages.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

#include <cmath>
#include <numbers>

namespace OCR_Code {
namespace {

const QString kRegoModule = QStringLiteral("OCR_Code");
// How far (inches) a found point may lie from where the other points put it.
constexpr double kPointTolerance = 1.0 / 75.0;
// A row or column of the page this dark (share of its pixels) is a scanner's edge.
constexpr double kDarkEdgeShare = 0.5;

QString regoApplicationTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Velmora") : name;
}

QString regoJobDictionary()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    return job ? job->OCRDictionary() : QStringLiteral("English");
}

int32_t regoJobThreshold()
{
    JobSettings_Class* job = CurrentJobIfLoaded();
    return TrapOr(kRegoModule, QStringLiteral("RegoPointOutputHandler"), 0,
                  [&] { return job ? job->OCRConfidenceThreshold() : 0; });
}

// The word state keeps 16-bit positions: a plain cast would turn 40000 into -25536, while the
// clamp gives 32767.
int16_t clamp16(int32_t v)
{
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// QColor makes an invalid colour of a component outside 0 to 255, so the settings' numbers are
// clamped first.
QColor regoRgb(int32_t r, int32_t g, int32_t b)
{
    return QColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

// Clears what an earlier run left in the shared state. Skip and Cancel matter most: with either
// still set, output would ignore each event and progress would stop the engine at once.
void resetRegoState(RecognitionGlobals& s)
{
    s.ZoneBlockCode = 0;
    s.WordConfidence = -1;
    s.OCRCurrentWord.clear();
    s.CurrentWordQuestionable = false;
    s.SkipPageOCR = false;
    s.CancelOCR = false;
    s.CurrentWordWidth = 0;
    s.LastCharLeft = s.LastCharTop = s.LastCharWidth = 0;
    s.CurrentWordHeight = 0;
    s.CurrentWordTop = 0;
    s.LineEndPending = false;
    // Positions are read relative to the cropped search area; cropAndGetPoint adds the area's
    // corner afterwards.
    s.AreaOffsetX = s.AreaOffsetY = 0;
}

// The page at the template's resolution, as the search runs in template pixels; false
// (the reason in lastError()) when it could not be resized.
[[nodiscard]] bool toTemplateResolution(ImageControl& work, int32_t templateHR, int32_t templateVR)
{
    const double hr = work.xResolution(), vr = work.yResolution();
    // With a resolution unknown on either side there is nothing to scale by, so the page stays as
    // it is and the step counts as done.
    if (templateHR <= 0 || templateVR <= 0 || hr <= 0 || vr <= 0) return true;
    // Compared as rounded whole numbers, so a page at 299.9 dpi is not resampled for a template at
    // 300.
    if (std::lround(hr) == templateHR && std::lround(vr) == templateVR) return true;
    // Pixels divided by the page's resolution are inches, and times the template's they are
    // template pixels: 1700 pixels at 200 dpi become 2550 at 300. Width and height are scaled
    // apart, as a fax may differ in the two directions.
    if (!work.resize(static_cast<int>(std::nearbyint(work.width() / hr * templateHR)),
                     static_cast<int>(std::nearbyint(work.height() / vr * templateVR))))
        return false;
    // The new resolution must be recorded with the new size, or a second call would scale the page
    // again.
    work.setXResolution(templateHR);
    work.setYResolution(templateVR);
    return true;
}

// Raises the control's error when a step on its page failed.
void regoStepDone(bool done, const ImageControl& work)
{
    if (!done) throw AppError(0, QString(), work.lastError());
}

QRect searchRectangle(ZDX_Point_Class& point, int width, int height)
{
    return QRect(point.SearchLeft(), point.SearchTop(), point.CalculateMaxWidth(width),
                 point.CalculateMaxHeight(height));
}

// The engine's callbacks are lambdas without captures and reach the handlers through this static,
// so it must hold an object before they are registered.
std::unique_ptr<RegoPointHandlers>& regoHandlers()
{
    static std::unique_ptr<RegoPointHandlers> handlers;
    return handlers;
}

} // namespace

RegoPointHandlers::RegoPointHandlers(RecognitionGlobals& state, OCRWordTableRecord& table, int32_t threshold,
                                     bool letEventsRun)
    : m_s(state), m_table(table), m_threshold(threshold), m_letEventsRun(letEventsRun)
{
}

// Stores the gathered word and starts the next one. Its position is the left of its first
// character and the top of its last, moved by the area offsets.
void RegoPointHandlers::store(const QString& kind)
{
    PDF_Code::AddOcrWord(m_table, m_s.OCRPageNumber, m_s.OCRCurrentWord,
                         m_s.CurrentWordLeft + m_s.AreaOffsetX, m_s.LastCharTop + m_s.AreaOffsetY,
                         m_s.CurrentWordWidth, m_s.CurrentWordHeight, kind, false, m_s.WordConfidence);
    m_s.LineEndPending = false;
    m_s.SkipPageOCR = false;
    m_s.CurrentWordQuestionable = false;
    m_s.OCRCurrentWord.clear();
    m_s.CurrentWordWidth = 0;
    m_s.CurrentWordHeight = 0;
    m_s.CurrentWordTop = 0;
    // The next word starts at 100, which its characters can lower but not raise. Unlike -1, it
    // does not fall below a threshold of 0 to 100, so output does not mark the word questionable
    // before its first box is in.
    m_s.WordConfidence = 100;
    if (m_letEventsRun) LetEventsRun();
}

void RegoPointHandlers::output(int32_t kind, int32_t code)
{
    if (m_s.SkipPageOCR || m_s.CancelOCR) return;
    if (m_s.WordConfidence < m_threshold) m_s.CurrentWordQuestionable = true;
    if (kind == Ocr::CharacterEvent) {
        if (code < 1) return;
        // The low byte of the code is read as Windows-1252, so 0x80 becomes the euro sign.
        const QChar c = TextCodec::windows1252Char(static_cast<unsigned char>(code));
        m_s.OCRCurrentWord += c;
        // A full stop, comma or hyphen ends a word as a blank does and stays in it: "CL-4" is
        // stored as "CL-" and "4", each with its own position, and MatchRegoSearchText joins them
        // again.
        if (m_s.LineEndPending || c == u' ' || c == u'.' || c == u',' || c == u'-')
            store(QStringLiteral("W"));
    } else if (kind == Ocr::LineEndEvent) {
        // store runs even when a blank has just closed the last word, so the text may be empty;
        // the kind "L" is what stops the matching from joining words across lines.
        m_s.LineEndPending = true;
        store(QStringLiteral("L"));
    } else if (kind == Ocr::BlockEndEvent) {
        m_s.LineEndPending = true;
        store(QStringLiteral("Z"));
    }
}

void RegoPointHandlers::character(int32_t flags, int32_t confidence, int32_t left, int32_t top, int32_t width,
                                  int32_t height)
{
    m_s.LastCharLeft = clamp16(left);
    if (!(flags & Ocr::kCountOnlyFlag)) {
        // Taken while the word holds one character, so the box is expected after that character's
        // output event; a second character does not move the left edge.
        if (m_s.OCRCurrentWord.size() == 1) m_s.CurrentWordLeft = clamp16(left);
        m_s.LastCharTop = clamp16(top);
        m_s.LastCharWidth = clamp16(width);
        if (m_s.CurrentWordTop == 0 || top < m_s.CurrentWordTop) m_s.CurrentWordTop = clamp16(top);
        if (height > m_s.CurrentWordHeight) m_s.CurrentWordHeight = clamp16(height);
        // -1 is the unset value left by resetRegoState and gives way to any confidence; after that
        // the lowest one stays.
        if (m_s.WordConfidence == -1 || m_s.WordConfidence > confidence) m_s.WordConfidence = confidence;
    }
    // Widths are added up, for count-only characters too, and gaps are left out: characters 10 and
    // 9 wide give 19 however far apart they stand.
    m_s.CurrentWordWidth += width;
    ++m_s.OCRCharCount;
    if (m_letEventsRun) LetEventsRun();
}

int32_t RegoPointHandlers::progress() const
{
    return m_s.SkipPageOCR || m_s.CancelOCR ? Ocr::kStopRun : 0;
}

// Reads one page of a file into the global word table through the registration point handlers. The
// handlers object is built before the callbacks that use it are registered, and the state and
// table are cleared before the engine starts. A failure is reported here and not passed on, so a
// caller sees it as a table without the mark.
void OCR_Rego_Point(const QString& file, int32_t page)
{
    ScreenPointer::Scope hourglass;
    RecognitionGlobals& g = Recognition();
    OCRWordTableRecord& table = OCRWordTable();
    QString workFile;
    try {
        workFile = RequireUserSettings().OCRPageFile(QStringLiteral("tif"));
        Common_Functions::DeleteFileIfExists(workFile);
        g.OCRText.clear();
        regoHandlers() = std::make_unique<RegoPointHandlers>(g, table, regoJobThreshold());
        PLOCR_DLL::OCRSetOutputHandler([](int32_t k, int32_t c) { regoHandlers()->output(k, c); });
        PLOCR_DLL::OCRSetOutputCharHandler([](int32_t f, int32_t c, int32_t l, int32_t t, int32_t w,
                                              int32_t h) { regoHandlers()->character(f, c, l, t, w, h); });
        PLOCR_DLL::OCRSetProgressHandler([](int32_t) { return regoHandlers()->progress(); });
        resetRegoState(g);
        table.clearAndSize(10);
        // The count is the index of the next free entry and words start at 1, so 1 means an empty
        // table.
        table.OCRWordCount = 1;
        // The engine works on a copy under the user's own page file name, which can be deleted
        // afterwards without touching the caller's file.
        if (!Common_Functions::CopyFileOver(file, workFile))
            throw AppError(0, QString(), QStringLiteral("The page could not be copied."));
        const int32_t document = PLOCR_DLL::LoadMultipleImg(workFile);
        if (!document) {
            ReportOcrFailure(
                QStringLiteral("OCR processing for this registration point has failed. Please restart ") +
                    regoApplicationTitle() + QStringLiteral(" to clear this error."),
                MsgBoxStyle::Critical, QString());
            Common_Functions::DeleteFileIfExists(workFile);
            return;
        }
        PLOCR_DLL::SetOutputMode(Ocr::PageMode);
        if (!SetOCRLanguage(regoJobDictionary(), OCRProgramFolder(), false)) {
            g.OCRCurrentWord.clear();
            // The document is freed before its file is deleted, since an open file cannot be
            // deleted on Windows.
            PLOCR_DLL::FreeMultipleImg(document);
            Common_Functions::DeleteFileIfExists(workFile);
            return;
        }
        // The engine counts pages from 0, the caller from 1.
        const int32_t image = PLOCR_DLL::GetImage(document, page - 1);
        bool ran = false;
        QString error;
        // Without the page's facts the area read would be that of an earlier page.
        if (image && PLOCR_DLL::GetImgRes(image, g.OCRImageXResolution, g.OCRImageYResolution) &&
            PLOCR_DLL::GetImgSize(image, g.OCRImageWidth, g.OCRImageHeight)) {
            // The corners are inclusive: a page 400 pixels wide is read from 0 to 399.
            const int32_t area =
                PLOCR_DLL::ExtractImgArea(image, 0, 0, g.OCRImageWidth - 1, g.OCRImageHeight - 1);
            ran = area && PLOCR_DLL::OCROnArea(area, 1);
            // The message is fetched before anything is freed, so that the calls that free cannot
            // replace it.
            error = PLOCR_DLL::LastError();
            if (area) PLOCR_DLL::FreeImg(area);
        } else {
            error = PLOCR_DLL::LastError();
        }
        PLOCR_DLL::FreeMultipleImg(document);
        Common_Functions::DeleteFileIfExists(workFile);
        // Thrown after the document and the file are gone, so the handler below has just the
        // message left to deal with.
        if (!ran) throw AppError(0, QString(), error);
    } catch (const std::exception& e) {
        Err::trap(e);
        Debug_Code::LogError(kRegoModule, QStringLiteral("OCR_Rego_Point"));
        g.OCRCurrentWord.clear();
        // The wait cursor is taken down before the message, which waits for the operator.
        ScreenPointer::set(ScreenPointer::Default);
        // The name is still empty when the user settings could not be had, and then there is no
        // file to delete.
        if (!workFile.isEmpty()) Common_Functions::DeleteFileIfExists(workFile);
        ReportOcrFailure(
            QStringLiteral("Unable to start OCR processing on a registration point! Please close and "
                           "restart ") +
                regoApplicationTitle() + QStringLiteral(" to correct this problem .."),
            MsgBoxStyle::Critical, QStringLiteral("Error during OCR"));
    }
}

namespace {
// Runs of white space as one blank.
QString singleBlanks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!blank) out += u' ';
            blank = true;
            continue;
        }
        out += c;
        blank = false;
    }
    return out;
}
} // namespace

// Looks for the first place in the word table where the text of one line begins with the required
// share of the search text, ignoring case. Without a match the text stays empty and the position
// and confidence stay 0, which callers read as not found.
void MatchRegoSearchText(const OCRWordTableRecord& table, const QString& searchText, int32_t percentage,
                         QString& foundText, int32_t& x, int32_t& y, int32_t& confidence)
{
    // The share is counted in characters: 80 % of "INVOICE" is 5.6, rounded to 6, so "INVOIC" is
    // enough. The minimum of 1 keeps a percentage of 0 from matching each word; above 100 % the
    // whole text is wanted.
    const int32_t length = static_cast<int32_t>(
        std::max<double>(1, std::nearbyint(percentage * static_cast<double>(searchText.size()) / 100.0)));
    const QString prefix = searchText.left(length);
    Debug_Code::LogMessage(QStringLiteral("Search = ") + table.OCRWordText.join(QString()), Debug_Code::Info);
    foundText.clear();
    x = y = confidence = 0;
    // With nothing to search for, the caller gets the words that were read, each after a blank,
    // and the zero position still says that no mark was found.
    if (searchText.trimmed().isEmpty()) {
        for (const QString& word : table.OCRWordText)
            foundText += u' ' + word;
        return;
    }
    // A mark may be several words ("PAGE 1/1") or a word the engine's words are split in
    // ("CL-" and "4"): the words of one line are taken together from each word on, as long
    // as they are the start of what is searched for. Blanks count as one.
    const QString wanted = singleBlanks(prefix);
    for (int32_t n = 0; n <= table.upperBound(); ++n) {
        QString words;
        // For "CL-4" the entry "CL-" alone is too short but is a start of the wanted text, so "4"
        // is added and "CL-4" matches.
        for (int32_t m = n; m <= table.upperBound(); ++m) {
            words += table.OCRWordText[m];
            const QString joined = singleBlanks(words);
            if (joined.startsWith(wanted, Qt::CaseInsensitive)) {
                foundText = m == n ? table.OCRWordText[n] : words;
                // The position is that of the first word joined, where the mark begins, however
                // many words it took.
                x = table.OCRWordLeft[n].toInt();
                y = table.OCRWordTop[n].toInt();
                confidence = table.OCRWordConfidence.value(n);
                return;
            }
            const QString kind = table.OCRWordKind.value(m);
            // Stops at a line or block end, or once the joined text has left the wanted one. Blank
            // text must stop too: it would be the start of anything, and a mark would then get the
            // position of an empty entry, such as entry 0, before it.
            if (joined.trimmed().isEmpty() || kind == QLatin1String("L") || kind == QLatin1String("Z") ||
                !wanted.startsWith(joined, Qt::CaseInsensitive))
                break;
        }
    }
}

void MatchRegoSearchText(const QString& searchText, int32_t percentage, QString& foundText, int32_t& x,
                         int32_t& y, int32_t& confidence)
{
    MatchRegoSearchText(OCRWordTable(), searchText, percentage, foundText, x, y, confidence);
}

namespace {
// Step 6's clean-up of a point's search area; raises when a step failed.
void cleanSearchArea(ImageControl& work, ZDX_Point_Class& point)
{
    // The setting is a percentage, and below 1 it leaves the width alone: 200 takes 300 pixels to
    // 600. Resizing comes first, so the filters below work on the resized pixels.
    if (point.ResizeHorizontally() >= 1)
        regoStepDone(
            work.resize(static_cast<int>(std::nearbyint(work.width() * point.ResizeHorizontally() / 100.0)),
                        work.height()),
            work);
    if (point.ResizeVertically() >= 1)
        regoStepDone(work.resize(work.width(), static_cast<int>(std::nearbyint(
                                                   work.height() * point.ResizeVertically() / 100.0))),
                     work);
    // Two strengths reach the filter: a setting of 1 or less gives 1, and a larger one gives 3.
    if (point.Despeckle()) regoStepDone(work.despeckle(point.DespecklePixels() <= 1 ? 1 : 3), work);
    if (point.Deskew()) regoStepDone(work.deskew(0), work);
    if (point.ThickenLines()) regoStepDone(work.thicken(), work);
    if (point.ThinLines()) regoStepDone(work.thin(), work);
    if (point.Negate()) regoStepDone(work.negate(), work);
}

// A range exists as soon as one channel's start differs from its end; equal values in all three
// mean that none is set.
bool hasColourRange(ZDX_Point_Class& point)
{
    return point.ColourRedStart() != point.ColourRedEnd() ||
           point.ColourGreenStart() != point.ColourGreenEnd() ||
           point.ColourBlueStart() != point.ColourBlueEnd();
}

// The page as steps 1 to 3 leave it for a point without a colour range: 1 bit, at the
// template's resolution. The points of a page share it rather than load it each. It is
// also turned straight: a word's position is taken from its first character's left and
// its last character's top, which on a turned page lie apart from where they lie on the
// straight template by the word's width times the turn, a few pixels at 2 degrees; found
// on the straightened page and turned back, a position is where the template's corner
// really is.
struct PreparedPointPage
{
    // Null when the page could not be prepared; each point then loads and prepares the page
    // itself.
    PixImage image;
    double turn = 0; // degrees the page was turned by, anticlockwise positive

    // A position found on the straightened page, on the page as it came.
    ImagePoint unturned(ImagePoint p) const
    {
        // A coordinate of 0 marks a point not found and must stay 0: turned about the centre, it
        // would come out as an ordinary position and pass for a find.
        if (turn == 0 || p.X == 0 || p.Y == 0) return p;
        // Turns the point about the page's centre, with y running downwards. On a page of 2000 by
        // 3000 turned by 2 degrees, (1000,500) lies 1000 above the centre and goes to x = 1000 +
        // 34.9 and y = 1500 - 999.4, so (1035,501).
        const double radians = turn * std::numbers::pi / 180.0;
        const double cx = image.width() / 2.0, cy = image.height() / 2.0;
        const double dx = p.X - cx, dy = p.Y - cy;
        const double x = cx + dx * std::cos(radians) - dy * std::sin(radians);
        const double y = cy + dx * std::sin(radians) + dy * std::cos(radians);
        return ImagePoint{static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y))};
    }
};

// Does once what each point without a colour range would need. Each early return leaves the image
// null, which sends the points back to loading the page themselves.
PreparedPointPage preparedPointPage(const QString& file, int32_t page, int32_t templateHR, int32_t templateVR)
{
    PreparedPointPage prepared;
    ImageControl work;
    work.setPageNumber(page);
    // A page that cannot be prepared once is left to each point to prepare (no shared page).
    if (!work.setFileName(file)) return prepared;
    if (work.bitsPerPixel() != 1 && !work.convertTo1Bit(3)) return prepared;
    // A scanner's dark edge next to a mark would be read as part of its first letter.
    if (!work.whitenDarkEdges(kDarkEdgeShare)) return prepared;
    if (!toTemplateResolution(work, templateHR, templateVR)) return prepared;
    PixImage image = work.copyImage();
    const double turn = ImageOps::skewAngle(image, ImageOps::NormalPage);
    // The turn is recorded only when the straightening succeeded; otherwise unturned would shift
    // positions found on a page that was not turned.
    if (turn != 0 && ImageOps::straighten(image, ImageOps::NormalPage, turn)) prepared.turn = turn;
    prepared.image = std::move(image);
    return prepared;
}

ImagePoint cropAndGetPoint(ImageControl& work, ZDX_Point_Class& point, int32_t templateHR, int32_t templateVR,
                           const QString& file, int32_t page, ImageControl* display, QString& foundText,
                           int32_t& confidence, const PreparedPointPage* prepared);
} // namespace

// Searches a single point without a shared page: the page is loaded for this call and not
// straightened, so the position needs no turning back.
ImagePoint CropAndGetPoint(ImageControl& work, ZDX_Point_Class& point, int32_t templateHR, int32_t templateVR,
                           const QString& file, int32_t page, ImageControl* display, QString& foundText,
                           int32_t& confidence)
{
    return cropAndGetPoint(work, point, templateHR, templateVR, file, page, display, foundText, confidence,
                           nullptr);
}

namespace {
ImagePoint cropAndGetPoint(ImageControl& work, ZDX_Point_Class& point, int32_t templateHR, int32_t templateVR,
                           const QString& file, int32_t page, ImageControl* display, QString& foundText,
                           int32_t& confidence, const PreparedPointPage* prepared)
{
    const QString procedure = QStringLiteral("CropAndGetPoint");
    // A step that fails leaves the point not found: a position read off a search area that
    // was not prepared as the point asks (the whole page, when the cut failed) is none of it.
    bool ok = true;
    // Runs a step under Trap and skips it once an earlier one has failed. The steps can thus rely
    // on those before them, and the first error is the one logged.
    auto step = [&](auto&& fn) {
        if (ok) ok = Trap(kRegoModule, procedure, fn);
    };
    QString zoneFile;
    step([&] {
        zoneFile = RequireUserSettings().ZoneTempFile();
        Common_Functions::DeleteFileIfExists(zoneFile);
    });
    // A point with a colour range needs the page's own colours, which the shared 1-bit page no
    // longer has, so it loads the file again.
    const bool shared = prepared && !prepared->image.isNull() && !hasColourRange(point);
    step([&] {
        if (shared) {
            work.assignImage(prepared->image);
        } else {
            work.setPageNumber(page);
            regoStepDone(work.setFileName(file), work);
        }
        work.setSaveFileName(zoneFile);
    });
    step([&] {
        work.setTiffCompression(ImageControl::kTiffBilevel);
        work.setSaveFileType(ImageControl::SaveFileType::Tiff);
        if (work.bitsPerPixel() == 1) return;
        // The colours must be replaced before the conversion to 1 bit, after which there are none
        // left to tell apart.
        if (hasColourRange(point))
            regoStepDone(
                work.colourRange(
                    regoRgb(point.ColourRedStart(), point.ColourGreenStart(), point.ColourBlueStart()),
                    regoRgb(point.ColourRedEnd(), point.ColourGreenEnd(), point.ColourBlueEnd()),
                    regoRgb(point.ColourRedReplace(), point.ColourGreenReplace(), point.ColourBlueReplace())),
                work);
        regoStepDone(work.convertTo1Bit(3), work);
        work.setTiffCompression(ImageControl::kTiffBilevel);
        work.setSaveFileType(ImageControl::SaveFileType::Tiff);
    });
    if (!shared) step([&] { regoStepDone(work.whitenDarkEdges(kDarkEdgeShare), work); });
    // The point's search area is given in template pixels, so the page must have the template's
    // resolution before the area is cut.
    step([&] { regoStepDone(toTemplateResolution(work, templateHR, templateVR), work); });
    QRect area;
    step([&] { area = searchRectangle(point, work.width(), work.height()); });
    // An all-zero rectangle means the point has no search area; it counts as not found and the
    // engine is not started.
    if (!ok || (area.x() == 0 && area.y() == 0 && area.width() == 0 && area.height() == 0))
        return ImagePoint{0, 0};
    step([&] {
        regoStepDone(work.crop(area), work);
        // Specks of the scan beside a mark are read as part of its first letter, whose box
        // then starts at the speck: they go before the area is read.
        regoStepDone(
            work.removeIsolatedSpecks(std::max(2, static_cast<int>(std::lround(templateVR * kSpeckInches)))),
            work);
    });
    // The designer's picture of the area: when it cannot be shown the search still runs.
    if (display && ok)
        TrapAndGoOn(kRegoModule, procedure, [&] {
            // Saved before the point's own clean-up, so the designer sees the area as it was cut.
            // The later save puts the cleaned picture under the same name for OCR.
            regoStepDone(work.save(), work);
            regoStepDone(display->load(zoneFile, 1), *display);
        });
    step([&] {
        cleanSearchArea(work, point);
        regoStepDone(work.save(), work);
    });
    // Left here so that OCR does not read a file that was not written by the steps above.
    if (!ok) return ImagePoint{0, 0};
    int32_t x = 0, y = 0;
    step([&] {
        OCRWordTable().OCRWordCount = 1;
        OCR_Rego_Point(zoneFile, 1);
        MatchRegoSearchText(point.SearchText(), point.MatchPercentageRequired(), foundText, x, y, confidence);
        // Moves the find from the search area to the page: 35 in an area that starts at 200 is
        // 235. A 0 is left alone, as adding the offset would make a missing mark look found.
        if (x > 0) x += point.SearchLeft();
        if (y > 0) y += point.SearchTop();
    });
    // A find on the shared page is turned back onto the page as it came; a page loaded for this
    // point was not straightened. Both results are in pixels at the template's resolution.
    return shared ? prepared->unturned(ImagePoint{x, y}) : ImagePoint{x, y};
}
} // namespace

namespace {
// Only page 1 can raise the exception: fewer points found than the page's MinimumPoints.
void setRegoException(ZDX_Class& zdx, ZDX_TemplatePage_Class* templatePage, int32_t page,
                      const QList<ImagePoint>& found)
{
    // Cleared on each call, whatever the page, so the result for page 1 has to be read before
    // another page is searched.
    zdx.setHasRegoException(false);
    if (page != 1 || !templatePage || templatePage->MinimumPoints() <= 0) return;
    QList<int32_t> indexes;
    for (int32_t i = 0; i < found.size(); ++i)
        indexes.append(i);
    if (Point_Code::FoundPointIndexes(indexes, found).size() < templatePage->MinimumPoints())
        zdx.setHasRegoException(true);
}
} // namespace

// Searches the enabled points of the template page that belongs to this page. The result is
// indexed like the template's points, with (0,0) for a point that is disabled or not found; it is
// empty when the template has no such page or no points.
QList<ImagePoint> FindRegistrationPoints(ImageControl& work, ZDX_Class& zdx, const QString& file,
                                         int32_t page)
{
    QList<ImagePoint> found;
    std::shared_ptr<ZDX_TemplatePage_Class> templatePage;
    const bool searched = Trap(kRegoModule, QStringLiteral("FindRegistrationPoints"), [&] {
        templatePage = zdx.TemplatePages().item_index(page - 1);
        if (!templatePage) return;
        ZDX_Point_Collection& points = templatePage->points();
        if (points.Indexes().isEmpty()) return;
        // Filled beforehand, so that a point skipped below keeps its place and later indexes still
        // match the template's.
        found = QList<ImagePoint>(points.Count(), ImagePoint{0, 0});
        const PreparedPointPage prepared = preparedPointPage(file, page, templatePage->HorizontalResolution(),
                                                             templatePage->VerticalResolution());
        for (const int32_t index : points.Indexes()) {
            auto point = points.item_index(index);
            // The index comes from the collection's own list while the result is sized by its
            // count, so an index beyond the count is passed over.
            if (!point || !point->PointEnabled() || index < 0 || index >= found.size()) continue;
            QString text;
            int32_t confidence = 0;
            found[index] = cropAndGetPoint(work, *point, templatePage->HorizontalResolution(),
                                           templatePage->VerticalResolution(), file, page, nullptr, text,
                                           confidence, &prepared);
        }
    });
    // Stands outside the Trap so that it also runs after a search that broke off, when
    // templatePage may still be null.
    setRegoException(zdx, templatePage.get(), page, found);
    // A search that broke off is no page without points: the page is not aligned by chance.
    if (!searched) zdx.setHasRegoException(true);
    return found;
}

// Uses the current settings' ZDX; without one the list is empty and no exception flag is touched.
QList<ImagePoint> FindRegistrationPoints(ImageControl& work, const QString& file, int32_t page)
{
    ZDX_Class* zdx = SettingsIfLoaded() ? SettingsIfLoaded()->CurrentZDX() : nullptr;
    if (!zdx) return {};
    return FindRegistrationPoints(work, *zdx, file, page);
}

// Saves the page as a 1-bit work file and asks the engine for its margins, without recognising any
// text. The result is in pixels of the page as stored, as nothing is resized here.
ZoneRect FindPageMarginsUsingOCR(ImageControl& work, const QString& file, int32_t page)
{
    ScreenPointer::Scope hourglass;
    ZoneRect margins;
    QString workFile;
    // A search that failed (logged) leaves no margins, as a page where none are found.
    DropResult(Trap(kRegoModule, QStringLiteral("FindPageMarginsUsingOCR"),
                    [&] {
                        workFile = RequireUserSettings().OCRPageFile(QStringLiteral("tif"));
                        Common_Functions::DeleteFileIfExists(workFile);
                        work.setPageNumber(page);
                        if (!work.setFileName(file)) throw AppError(0, QString(), work.lastError());
                        if (work.bitsPerPixel() != 1) {
                            // Shades from 1 to 175 are turned black before the conversion, so that
                            // grey or coloured print counts as ink when the margins are measured.
                            regoStepDone(
                                work.colourRange(QColor(1, 1, 1), QColor(175, 175, 175), QColor(0, 0, 0)),
                                work);
                            regoStepDone(work.convertTo1Bit(3), work);
                        }
                        work.setTiffCompression(ImageControl::kTiffBilevel);
                        work.setSaveFileType(ImageControl::SaveFileType::Tiff);
                        work.setSaveFileName(workFile);
                        if (!work.save()) throw AppError(0, QString(), work.lastError());
                        const int32_t document = PLOCR_DLL::LoadMultipleImg(workFile);
                        if (!document) throw AppError(0, QString(), PLOCR_DLL::LastError());
                        // The work file holds the one page saved, whatever its number in the document.
                        const int32_t image = PLOCR_DLL::GetImage(document, 0);
                        int16_t left = 0, top = 0, right = 0, bottom = 0;
                        // The engine gives left, top, right, bottom, while ZoneRect takes left,
                        // right, top, bottom, so the order changes on the way. If the call fails
                        // the margins stay empty.
                        if (image && PLOCR_DLL::GetImgPageMargins(image, left, top, right, bottom))
                            margins = ZoneRect{left, right, top, bottom};
                        PLOCR_DLL::FreeMultipleImg(document);
                    }),
               "the margins stay empty, which callers take as none found");
    // Stands after the Trap so that the file goes on both paths; the name is empty when the user
    // settings could not be had.
    if (!workFile.isEmpty()) Common_Functions::DeleteFileIfExists(workFile);
    return margins;
}

QString GetRegistrationPointInfo(ZDX_Class& zdx, const QList<ImagePoint>& found, int32_t page)
{
    auto templatePage = zdx.TemplatePages().item_index(page - 1);
    if (!templatePage) return QString();
    ZDX_Point_Collection& points = templatePage->points();
    // One line for each point and six more; lines that are not filled come out empty in the joined
    // text.
    QStringList lines(points.Count() + 6);
    for (const int32_t index : points.Indexes()) {
        auto point = points.item_index(index);
        if (!point || index < 0 || index >= lines.size()) continue;
        QString line = QStringLiteral("Registration Point %1 (%2,%3) ")
                           .arg(index + 1)
                           .arg(point->posX())
                           .arg(point->posY());
        // value gives a default point when the list is shorter than the template's points, as
        // after a search that found no template page, where an index access would be out of range.
        const ImagePoint at = found.value(index);
        if (point->PointEnabled() && at.X > 0 && at.Y > 0)
            line += QStringLiteral(" found at (%1,%2)").arg(at.X).arg(at.Y);
        else if (point->PointEnabled())
            line += QStringLiteral(" was not found");
        else
            line += QStringLiteral(" [not enabled]");
        // Placed by index, so the lines follow the point numbers even when the collection lists
        // them in another order.
        lines[index] = line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

void CropAnShowPoint(ImageControl& control, ZDX_Point_Class& point, int32_t templateHR, int32_t templateVR,
                     const QString& file, int32_t page)
{
    // The designer's picture of a point's search area: a failure is logged and shows no area.
    TrapAndGoOn(kRegoModule, QStringLiteral("CropAnShowPoint"), [&] {
        const QString zoneFile = RequireUserSettings().ZoneTempFile();
        Common_Functions::DeleteFileIfExists(zoneFile);
        control.setPageNumber(page);
        regoStepDone(control.setFileName(file), control);
        control.setSaveFileName(zoneFile);
        // The search area is in template pixels, so without this step a page of another resolution
        // would show the wrong part.
        regoStepDone(toTemplateResolution(control, templateHR, templateVR), control);
        const QRect area = searchRectangle(point, control.width(), control.height());
        // A point without a search area leaves the page in the control uncropped.
        if (area.x() == 0 && area.y() == 0 && area.width() == 0 && area.height() == 0) return;
        regoStepDone(control.crop(area), control);
    });
}

// Fits the template's points to those found and returns the transform from template to page.
// Without a usable fit it returns the alignment by resolution alone, with aligned left as
// AlignmentByResolution set it.
PageAlignment AlignmentFromPoints(ZDX_TemplatePage_Class& templatePage, const QList<ImagePoint>& found,
                                  double pageHR, double pageVR)
{
    const int32_t tHR = templatePage.HorizontalResolution(), tVR = templatePage.VerticalResolution();
    PageAlignment alignment = AlignmentByResolution(tHR, tVR, pageHR, pageVR);
    // Only enabled points take part.
    ZDX_Point_Collection& points = templatePage.points();
    // Two lists under the same index: where the template has a point and where it was found.
    // Disabled points stay (0,0) in both.
    Point_Code::Points anchors(points.Count(), ImagePoint{0, 0}), at(points.Count(), ImagePoint{0, 0});
    for (const int32_t index : points.Indexes()) {
        auto point = points.item_index(index);
        if (!point || !point->PointEnabled() || index < 0 || index >= anchors.size()) continue;
        anchors[index] = Point_Code::PointFromRegistrationPoint(*point);
        at[index] = found.value(index);
    }
    // 300 stands in when the template has no resolution. The tolerance is then 300 / 75 = 4
    // pixels; at 200 dpi it would be 2.7, and the floor of 3 applies.
    const double dpi = std::max(tHR, tVR) > 0 ? std::max(tHR, tVR) : 300.0;
    const Point_Code::PointFit fit = Point_Code::FitPoints(anchors, at, std::max(3.0, dpi * kPointTolerance));
    alignment.pointsFound = static_cast<int>(fit.agreeing.size() + fit.disagreeing.size());
    // Without a fit no point counts as agreeing, even if some were found.
    alignment.pointsAgreeing = fit.ok ? static_cast<int>(fit.agreeing.size()) : 0;
    if (!fit.disagreeing.isEmpty()) {
        QStringList which;
        // Numbered from 1 in the log, as GetRegistrationPointInfo names them.
        for (const int32_t k : fit.disagreeing)
            which << QString::number(k + 1);
        Debug_Code::LogMessage(
            QStringLiteral("Registration points %1 of %2 found are not where the others put "
                           "them and are left out: %3")
                .arg(fit.disagreeing.size())
                .arg(alignment.pointsFound)
                .arg(which.join(QStringLiteral(", "))),
            Debug_Code::Warning);
    }
    if (!fit.ok) return alignment;
    const Point_Code::Similarity& t = fit.transform;
    // QTransform applies the left factor first: x becomes a*x - b*y + tx and y becomes b*x + a*y +
    // ty in template pixels, where the points were found, and then the resolution step takes the
    // result to page pixels. Swapped factors would apply the shift at the wrong scale.
    alignment.templateToPage = QTransform(t.a, t.b, -t.b, t.a, t.tx, t.ty) * alignment.templateToPage;
    alignment.aligned = true;
    return alignment;
}

// Aligns by the top left margin alone: it shifts and scales the page but does not correct a turn.
PageAlignment AlignmentFromMargins(ZDX_TemplatePage_Class& templatePage, const ZoneRect& margins,
                                   double pageHR, double pageVR)
{
    PageAlignment alignment = AlignmentByResolution(templatePage.HorizontalResolution(),
                                                    templatePage.VerticalResolution(), pageHR, pageVR);
    // Empty margins are what FindPageMarginsUsingOCR returns when nothing was found, so the page
    // keeps its alignment by resolution.
    if (margins == ZoneRect{}) return alignment;
    // Read from left to right: the template's margin corner goes to the origin, is scaled, and
    // then moves to the page's corner. With a template margin of 150, a scale of 2/3 and a page
    // margin of 110, template x 450 becomes 300, then 200, then 310.
    alignment.templateToPage =
        QTransform::fromTranslate(-templatePage.LeftMargin(), -templatePage.TopMargin()) *
        alignment.templateToPage * QTransform::fromTranslate(margins.Left, margins.Top);
    alignment.aligned = true;
    return alignment;
}

} // namespace OCR_Code
