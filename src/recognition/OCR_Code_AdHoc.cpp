/*
 * Reads the pages of a TIFF file with the OCR engine and passes the text to the caller's sink as
 * it comes in. RunAdHocOCR works on a copy, which CleanupAdHocPages replaces with the cleaned
 * pages of the chosen range; the engine then reads that copy page by page, whole or by drawn
 * areas. Its events go to one AdHocOcrHandlers, which builds each word in the shared
 * RecognitionGlobals and stores block ends in the word table. A failure inside an engine callback
 * is only remembered there and thrown once the engine call has returned.
 */
#include "recognition/OCR_Code_AdHoc.h"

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
#include "platform/ocr/PLOCR_DLL.h"
#include "platform/text/TextCodec.h"
#include "recognition/OCR_Code_Page.h"
#include "recognition/OCR_Code_PageHandlers.h"
#include "recognition/OCR_Code_WordTable.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace OCR_Code {
namespace {
const QString kAdHocModule = QStringLiteral("InternalOCR_Form");
constexpr int kAdHocDitherThreshold = 3;
constexpr int kAdHocDespeckleFine = 1;
constexpr int kAdHocDespeckleRough = 3;
constexpr double kLowResolution = 300.0;

QString adHocApplicationTitle()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Velmora") : name;
}

QString adHocCharacter(int32_t code)
{
    // The engine reports characters by their Windows-1252 code.
    if (code >= 0x80 && code <= 0x9F)
        return QString(TextCodec::windows1252Char(static_cast<unsigned char>(code)));
    // Outside 0x80 to 0x9F the Windows-1252 code is also the Unicode code point, so 0xE9 can be
    // used as it stands, while 0x80 (the euro sign) needs the table above.
    const char32_t c = static_cast<char32_t>(code);
    return QString::fromUcs4(&c, 1);
}

QString cacheFile(const QString& name)
{
    return QDir(RequireUserSettings().CachePath()).filePath(name);
}

// The picture of the area being read, for the operator checking its words. When it cannot
// be written, the picture of an earlier area is taken away rather than shown for this one.
void showAdHocZonePicture(int32_t image)
{
    const QString path = cacheFile(QStringLiteral("VelmoraOCRZone.tif"));
    if (PLOCR_DLL::SaveImg(path, image)) return;
    // A failed picture is logged and does not end the run, unlike a failed engine step.
    Debug_Code::LogError(kAdHocModule, QStringLiteral("RunOCR"),
                         QStringLiteral("The picture of the area read could not be written to %1: %2")
                             .arg(path, PLOCR_DLL::LastError()));
    QFile::remove(path);
}

// A step of the engine on a page: its failure ends the run as failed, never as completed
// with the text read so far.
void adHocEngineStep(bool done)
{
    if (!done) throw AppError(0, QString(), PLOCR_DLL::LastError());
}

void sinkProgress(const AdHocSink& sink, const QString& text)
{
    // The functions of the sink are optional: an unset one is skipped here and in insert().
    if (sink.progress) sink.progress(text);
}

// Frees the engine document on every way out.
class AdHocDocument
{
public:
    explicit AdHocDocument(int32_t handle) : m_handle(handle) {}
    ~AdHocDocument()
    {
        // A handle of 0 means that loading failed, so there is nothing to free.
        if (m_handle) PLOCR_DLL::FreeMultipleImg(m_handle);
    }
    // A copy would free the same engine document a second time.
    AdHocDocument(const AdHocDocument&) = delete;
    AdHocDocument& operator=(const AdHocDocument&) = delete;
    int32_t get() const { return m_handle; }

private:
    int32_t m_handle;
};

// Removes the run's working copy on every way out (after the engine let go of it).
class AdHocWorkCopy
{
public:
    explicit AdHocWorkCopy(QString path) : m_path(std::move(path)) {}
    ~AdHocWorkCopy()
    {
        // Until arm() is called the file is left alone, so a run that ends before it starts
        // copying deletes nothing here.
        if (m_armed) Common_Functions::DeleteFileIfExists(m_path);
    }
    AdHocWorkCopy(const AdHocWorkCopy&) = delete;
    AdHocWorkCopy& operator=(const AdHocWorkCopy&) = delete;
    void arm() { m_armed = true; }

private:
    QString m_path;
    bool m_armed = false;
};
} // namespace

AdHocOcrHandlers::AdHocOcrHandlers(RecognitionGlobals& state, OCRWordTableRecord& table, Settings settings,
                                   AdHocSink sink)
    : m_state(state), m_table(table), m_settings(settings), m_sink(std::move(sink))
{
}

bool AdHocOcrHandlers::isQuestionable() const
{
    // A negative threshold makes every word questionable. A confidence of -1 (no character yet)
    // lies below any threshold from 0 up, so it counts as questionable as well.
    return m_settings.confidenceThreshold < 0 || m_state.WordConfidence < m_settings.confidenceThreshold;
}

void AdHocOcrHandlers::insert(const QString& text)
{
    if (m_sink.insertText && !text.isEmpty()) m_sink.insertText(text);
}

// Adds a "Z" entry for the end of a text block, and only when the job wants the words kept. The
// left edge is worked back from the last character: a last character at 500 and an accumulated
// width of 80 give 420.
void AdHocOcrHandlers::storeBlockEnd(const QString& text)
{
    if (!m_settings.storeWords) return;
    const RecognitionGlobals& s = m_state;
    PDF_Code::AddOcrWord(m_table, s.OCRPageNumber, text, s.LastCharLeft - s.CurrentWordWidth, s.LastCharTop,
                         s.CurrentWordWidth, s.CurrentWordHeight, QStringLiteral("Z"), false, 0);
}

// Leaves WordConfidence and the rejected and suspect marks as they are; fullReset() clears those
// too.
void AdHocOcrHandlers::shortReset()
{
    m_state.ClearCurrentWord();
}

void AdHocOcrHandlers::fullReset()
{
    m_state.ClearCurrentWordAndMarks();
}

// Folds the box and confidence of one character into the current word. The word's text is built
// separately in output(), so the two handlers meet only in the shared state.
void AdHocOcrHandlers::character(int32_t flags, int32_t confidence, int32_t left, int32_t top, int32_t width,
                                 int32_t height)
{
    RecognitionGlobals& s = m_state;
    s.LastCharLeft = static_cast<int16_t>(left);
    // Such a character adds to the width and the count but leaves the word's top, height and
    // confidence untouched.
    if (flags & CountOnlyFlag) {
        s.CurrentWordWidth += width;
        ++s.OCRCharCount;
        return;
    }
    // The word's left edge is taken while its text is exactly one character long; later characters
    // do not move it.
    if (s.OCRCurrentWord.size() == 1) s.CurrentWordLeft = s.LastCharLeft;
    s.LastCharTop = static_cast<int16_t>(top);
    // 0 stands for no top yet, and after that the smallest value wins: tops of 40, 37 and 42 leave
    // 37. The height below keeps the largest value in the same way.
    if (s.CurrentWordTop == 0 || s.CurrentWordTop >= top) s.CurrentWordTop = static_cast<int16_t>(top);
    s.LastCharWidth = static_cast<int16_t>(width);
    if (s.CurrentWordHeight == 0 || height >= s.CurrentWordHeight)
        s.CurrentWordHeight = static_cast<int16_t>(height);
    // A word is as certain as its weakest character: confidences of 90, 62 and 75 leave 62. The -1
    // has to be replaced first, since it would win every minimum.
    s.WordConfidence = s.WordConfidence == -1 ? confidence : std::min(s.WordConfidence, confidence);
    s.CurrentWordWidth += width;
    ++s.OCRCharCount;
    LetEventsRun();
}

// The percentage is not used: the engine's progress call serves only to ask it to stop once the
// operator has skipped the page or cancelled.
int32_t AdHocOcrHandlers::progress(int32_t) const
{
    return m_state.SkipPageOCR || m_state.CancelOCR ? StopRun : GoOn;
}

// Puts the finished word into OCRWordToStore and, when verifying, offers it to the operator, who
// may change it there. Returns false after a skip or cancel; the caller then neither inserts the
// word nor resets the state.
bool AdHocOcrHandlers::finishQuestionableWord(bool removeMarks)
{
    RecognitionGlobals& s = m_state;
    s.OCRWordToStore = s.OCRCurrentWord;
    if (removeMarks) s.OCRWordToStore.remove(QChar(1));
    if (s.VerifyOCRWords && !s.OCRWordToStore.isEmpty()) {
        // A suspect character alone does not bring up the form: the word needs a rejected
        // character or a confidence below the threshold.
        if (s.WordHasRejectedChar || isQuestionable())
            DropResult(ShowOCRCorrectionsForm(s, m_table),
                       "false only without a window to show; the word stays as read");
        // The old confidence belongs to the word as read, so it is dropped once the word has been
        // through verification, whether or not the form was shown.
        s.WordConfidence = -1;
        s.WordHasRejectedChar = false;
    }
    if (s.SkipPageOCR || s.CancelOCR) {
        s.WordHasSuspectChar = false;
        return false;
    }
    return true;
}

// Takes in one engine event. Characters of a plain word go to the sink one by one, while those of
// a questionable word are collected until a space, line end or block end, because verification
// works on the whole word.
void AdHocOcrHandlers::output(int32_t eventType, int32_t value)
{
    RecognitionGlobals& s = m_state;
    if (s.SkipPageOCR || s.CancelOCR) return;
    // The mark stays until a reset, so a word that was questionable once is treated so to its end.
    if (isQuestionable()) s.CurrentWordQuestionable = true;
    // Worked out before the switch, so a mark set by an UncertainEvent counts from the next event
    // on. AcceptAllOCRWords makes questionable words plain and so passes by the corrections form.
    const bool plain = !s.CurrentWordQuestionable || s.AcceptAllOCRWords;
    switch (eventType) {
    case CharacterEvent: {
        if (value < 1) break;
        const QString ch = adHocCharacter(value);
        s.OCRCurrentWord += ch;
        if (plain) {
            insert(ch);
            if (ch == QStringLiteral(" ") || s.LineEndPending) shortReset();
        } else if (ch == QStringLiteral(" ") || s.LineEndPending) {
            if (finishQuestionableWord(true)) {
                insert(s.OCRWordToStore);
                fullReset();
            }
        }
        break;
    }
    case LineEndEvent:
        // Both resets clear this flag again, so it outlives the event only when a skip or cancel
        // keeps the word from being finished.
        s.LineEndPending = true;
        if (plain) {
            // A line end becomes a space, so the lines of a block run on as one paragraph; only a
            // block end writes a line break.
            insert(QStringLiteral(" "));
            shortReset();
        } else {
            if (value >= 1) s.OCRCurrentWord += adHocCharacter(value);
            if (finishQuestionableWord(true)) {
                insert(s.OCRWordToStore + QStringLiteral(" "));
                fullReset();
            }
        }
        break;
    case BlockEndEvent:
        s.LineEndPending = true;
        if (plain) {
            insert(QStringLiteral("\r\n"));
            storeBlockEnd(s.OCRCurrentWord);
            shortReset();
        } else if (finishQuestionableWord(false)) {
            insert(QStringLiteral(" ") + s.OCRWordToStore + QStringLiteral("\r\n"));
            // Applies to the word table only, as the text has already gone to the sink. Without
            // verification, a word with a suspect character and confidence 40 under a threshold of
            // 60 is left out of the table when the job discards questionable words.
            const bool drop = s.WordConfidence < m_settings.confidenceThreshold &&
                              m_settings.discardQuestionableWords && s.WordHasSuspectChar;
            if (!drop) storeBlockEnd(s.OCRWordToStore);
            fullReset();
        }
        break;
    case UncertainEvent:
        if (value == RejectedChar || value == SuspectChar) s.MarkUncertainCharacter(value == RejectedChar);
        break;
    default:
        break;
    }
    LetEventsRun();
}

// Translates a page number of the window into one of the file. With filePages 3, 5, 9, page 2
// gives 5 and page 4 gives 0, meaning no such page; an empty list means that both number alike.
int32_t FilePageOfWindowPage(const QList<int32_t>& filePages, int32_t page)
{
    if (filePages.isEmpty()) return page;
    return page >= 1 && page <= filePages.size() ? filePages[page - 1] : 0;
}

// Writes the cleaned pages to a separate file and puts it in place of workCopy only after the last
// page is saved, so a failure part way leaves workCopy as it was. Afterwards workCopy holds only
// startPage to endPage: with a range of 4 to 6, its page 1 is page 4 of the window. Returns false
// when any step throws.
bool CleanupAdHocPages(const QString& workCopy, const AdHocOptions& options)
{
    return Trap(kAdHocModule, QStringLiteral("Cleanup_All"), [&] {
        const QString cleaned = RequireUserSettings().OCRPageFile(QStringLiteral("tif"));
        // Saving appends, so a file left from an earlier run would put its old pages in front of
        // the new ones.
        Common_Functions::DeleteFileIfExists(cleaned);
        ImageControl control;
        control.setSaveFileName(cleaned);
        control.setAppendOnSave(true);
        for (int32_t page = options.startPage; page <= options.endPage; ++page) {
            // The engine reads the page as the operator sees it: no word under a black-out
            // gets into the text.
            QString why;
            if (!Image_Code::LoadPageAsSeen(control, workCopy, FilePageOfWindowPage(options.filePages, page),
                                            Image_Code::OutgoingMarks::BlackOuts, &why))
                throw AppError(0, QString(), why);
            DropResult(Image_Code::NormaliseResolution(control),
                       "it only fills in a missing unit or density");
            // A page the clean-up could not treat is not read as if it had been.
            const auto cleanedUp = [&](bool done) {
                if (!done) throw AppError(0, QString(), control.lastError());
            };
            // Colour and grey pages are brought down to one bit per pixel before the optional
            // steps; pages that have one bit already skip this.
            if (control.bitsPerPixel() > 1) {
                cleanedUp(control.colourRange(QColor(1, 1, 1), QColor(175, 175, 175), QColor(0, 0, 0)));
                cleanedUp(control.convertTo1Bit(kAdHocDitherThreshold));
            }
            if (options.negate) cleanedUp(control.negate());
            if (options.deskew) cleanedUp(control.deskew(ImageOps::NormalPage));
            if (options.despeckleFine) cleanedUp(control.despeckle(kAdHocDespeckleFine));
            if (options.despeckleRough) cleanedUp(control.despeckle(kAdHocDespeckleRough));
            // Both directions must be low: 200 by 200 is enhanced, 200 by 300 is not. The check
            // relies on NormaliseResolution having filled in missing values above.
            if (control.xResolution() < kLowResolution && control.yResolution() < kLowResolution)
                cleanedUp(control.lowResolutionEnhancement());
            if (!control.save()) throw AppError(0, QString(), control.lastError());
        }
        control.unload();
        if (!Common_Functions::MoveFileOver(cleaned, workCopy))
            throw AppError(0, QString(), QStringLiteral("The cleaned pages could not replace ") + workCopy);
    });
}

// Runs on the global state and word table, so the results stay there after the return. Failures
// thrown inside the try block are reported to the operator and come back as Failed. NotTiff and a
// language that cannot be set return without a message from here.
AdHocRunResult RunAdHocOCR(const QString& file, const AdHocOptions& options, const AdHocSink& sink)
{
    RecognitionGlobals& g = Recognition();
    OCRWordTableRecord& table = OCRWordTable();
    sinkProgress(sink, QString());
    ScreenPointer::Scope hourglass;
    const QString workCopy = cacheFile(QStringLiteral("ocrtemp.tif"));
    // Declared outside the try block, so the engine document inside it is freed first and the file
    // is deleted only after that.
    AdHocWorkCopy workCopyGuard(workCopy);
    g.OCRText.clear();
    try {
        AdHocOcrHandlers::Settings settings;
        settings.confidenceThreshold = options.confidenceThreshold;
        // Without a loaded job the settings keep their defaults.
        if (JobSettings_Class* job = CurrentJobIfLoaded()) {
            settings.storeWords = job->UseTextSearchablePDF();
            settings.discardQuestionableWords = job->DiscardQuestionableWords();
        }
        // The window's handlers are registered for this run. Without "Verify" the character
        // handler only keeps the boxes: no word of the run is offered.
        auto handlers = std::make_shared<AdHocOcrHandlers>(g, table, settings, sink);
        // An event the handlers could not take in leaves the text short: the run fails.
        auto missed = std::make_shared<bool>(false);
        // Exceptions are caught here so that none passes through the engine's own code; missed
        // carries the failure to takenIn(). The shared pointers keep the handlers and the flag
        // alive for as long as the engine holds the callback, even after this function returns.
        PLOCR_DLL::OCRSetOutputHandler([handlers, missed](int32_t type, int32_t value) {
            if (!Trap(kAdHocModule, QStringLiteral("OutputHandler"), [&] { handlers->output(type, value); }))
                *missed = true;
        });
        PLOCR_DLL::OCRSetOutputCharHandler([handlers, missed](int32_t flags, int32_t confidence, int32_t left,
                                                              int32_t top, int32_t width, int32_t height) {
            if (!Trap(kAdHocModule, QStringLiteral("CharHandler"),
                      [&] { handlers->character(flags, confidence, left, top, width, height); }))
                *missed = true;
        });
        // Called after each engine run. The flag is not cleared again, so one lost event fails the
        // whole run.
        const auto takenIn = [missed] {
            if (*missed) throw AppError(0, QString(), QStringLiteral("Words of the page were not taken in"));
        };
        PLOCR_DLL::OCRSetProgressHandler(
            [handlers](int32_t percentage) { return handlers->progress(percentage); });

        // The state is shared between runs, so what the last one left is cleared before the engine
        // sends its first event. CancelOCR is cleared only here, SkipPageOCR again for each page.
        g.ZoneBlockCode = 0;
        g.WordConfidence = -1;
        g.OCRCurrentWord.clear();
        g.CurrentWordQuestionable = false;
        g.SkipPageOCR = false;
        g.CancelOCR = false;
        g.CurrentWordWidth = 0;
        g.LastCharLeft = g.LastCharTop = g.LastCharWidth = 0;
        g.CurrentWordHeight = 0;
        g.AcceptAllOCRWords = false;
        g.MakeSearchablePdf = false;

        // Goes by the file's suffix alone, without regard to case: "scan.TIF" passes, "scan.pdf"
        // returns before anything is copied.
        const QString suffix = QFileInfo(file).suffix();
        if (suffix.compare(QLatin1String("tif"), Qt::CaseInsensitive) != 0 &&
            suffix.compare(QLatin1String("tiff"), Qt::CaseInsensitive) != 0)
            return AdHocRunResult::NotTiff;

        Common_Functions::DeleteFileIfExists(workCopy);
        // Armed before the copy starts, so a partly written file is removed as well.
        workCopyGuard.arm();
        if (!Common_Functions::CopyFileOver(file, workCopy))
            throw AppError(0, QString(), QStringLiteral("The file could not be copied to ") + workCopy);
        sinkProgress(sink, QStringLiteral("Performing Image Cleanup"));
        if (!CleanupAdHocPages(workCopy, options))
            throw AppError(0, QString(), QStringLiteral("The pages could not be cleaned."));
        sinkProgress(sink, QStringLiteral("Commencing OCR"));

        AdHocDocument document(PLOCR_DLL::LoadMultipleImg(workCopy));
        // Returns instead of throwing, since the catch block below would show a second message.
        if (!document.get()) {
            MsgBox(QStringLiteral("OCR processing for the first document page has failed. Please restart ") +
                       adHocApplicationTitle() + QStringLiteral(" to clear this error."),
                   MsgBoxStyle::Critical);
            return AdHocRunResult::Stopped;
        }
        PLOCR_DLL::SetOutputMode(Ocr::PageMode);
        JobSettings_Class* job = CurrentJobIfLoaded();
        const QString dictionary = job ? job->OCRDictionary() : QStringLiteral("English");
        if (!SetOCRLanguage(dictionary, OCRProgramFolder(), false)) return AdHocRunResult::Stopped;

        const int32_t pages = PLOCR_DLL::GetNbImages(document.get());
        for (int32_t n = 1; n <= pages; ++n) {
            g.OCRVerifyPageNumber = 1;
            g.OCRWordToStore.clear();
            // Catches a cancel made on the page before; one made on the last page is caught after
            // the loop.
            if (g.CancelOCR) {
                sinkProgress(sink, QStringLiteral("Operator aborted OCR"));
                MsgBox(QStringLiteral("OCR Aborted by Operator"), MsgBoxStyle::Information);
                return AdHocRunResult::Stopped;
            }
            g.SkipPageOCR = false;
            // The engine counts pages from 0, the loop and the zone designer from 1.
            const int32_t page = PLOCR_DLL::GetImage(document.get(), n - 1);
            if (!page) throw AppError(0, QString(), PLOCR_DLL::LastError());
            if (options.removeBlackBorder) adHocEngineStep(PLOCR_DLL::EraseBlackBordersImg(page));
            g.VerifyOCRWords = options.verify;
            if (options.autoZone) {
                g.AreaOffsetX = g.AreaOffsetY = 0;
                if (g.VerifyOCRWords) {
                    showAdHocZonePicture(page);
                    // The operator may have to work in the corrections form during the engine
                    // call, so the hourglass is taken away until it returns.
                    ScreenPointer::set(ScreenPointer::Default);
                }
                adHocEngineStep(PLOCR_DLL::OCR(page, 1));
                takenIn();
                if (g.VerifyOCRWords) ScreenPointer::set(ScreenPointer::Hourglass);
            } else {
                ScreenPointer::set(ScreenPointer::Default);
                // The zone designer takes its input from these fields and leaves the areas in
                // DefinedZones. The page is numbered within the working copy, and the old areas
                // are cleared so that those of the page before are not read again.
                g.ZoneImagePath = workCopy;
                g.ActiveZonePage = n;
                g.DefinedZones.clear();
                g.TemplateZoneMode = false;
                // Without the window no area is chosen, and the page would pass for read.
                if (!ShowDefineZonesForm())
                    throw AppError(0, QString(), QStringLiteral("The areas to read could not be chosen"));
                ScreenPointer::set(ScreenPointer::Hourglass);
                // An item such as "100,50,400,300,200,200:" ends with a colon, so the empty part
                // after the last one is skipped. A page without areas is passed over with no text
                // read.
                for (const QString& item : g.DefinedZones.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
                    const QStringList v = item.split(QLatin1Char(','));
                    if (v.size() < 4) throw AppError(13, QString(), QStringLiteral("Type mismatch"));
                    // Text that is not a number counts as 0, and negative left and right edges are
                    // raised to 0. The two resolutions may be absent, which leaves them at 0.
                    const int32_t left = std::max(v[0].trimmed().toInt(), 0);
                    const int32_t top = v[1].trimmed().toInt();
                    int32_t right = std::max(v[2].trimmed().toInt(), 0);
                    const int32_t bottom = v[3].trimmed().toInt();
                    const int32_t xdpi = v.size() > 4 ? v[4].trimmed().toInt() : 0;
                    const int32_t ydpi = v.size() > 5 ? v[5].trimmed().toInt() : 0;
                    // Runs only when the x resolution is above the y resolution: a right edge of
                    // 400 at 200 by 100 dpi becomes 800.
                    if (ydpi > 0 && ydpi < xdpi)
                        right = static_cast<int32_t>(std::nearbyint(right * double(xdpi) / double(ydpi)));
                    const int32_t area =
                        PLOCR_DLL::ExtractImgArea(page, left, top, right - left, bottom - top);
                    // An area the engine cannot cut out is passed over, and the remaining ones are
                    // still read.
                    if (!area) continue;
                    g.AreaOffsetX = static_cast<int16_t>(left);
                    g.AreaOffsetY = static_cast<int16_t>(top);
                    if (g.VerifyOCRWords) {
                        showAdHocZonePicture(area);
                        ScreenPointer::set(ScreenPointer::Default);
                    }
                    // The result is kept until the area image has been freed, because
                    // adHocEngineStep throws on failure and the image has no guard object.
                    const bool ran = PLOCR_DLL::OCROnArea(area, 1);
                    if (g.VerifyOCRWords) ScreenPointer::set(ScreenPointer::Hourglass);
                    PLOCR_DLL::FreeImg(area);
                    adHocEngineStep(ran);
                    takenIn();
                }
                g.AreaOffsetX = g.AreaOffsetY = 0;
            }
            sinkProgress(sink,
                         QStringLiteral("Page ") + QString::number(n) + QStringLiteral(" OCR completed"));
            LetEventsRun();
            // With drawn areas, accepting all words holds for one page only; with automatic zones
            // it holds to the end of the run.
            if (!options.autoZone) g.AcceptAllOCRWords = false;
        }
        if (g.CancelOCR) {
            // Cancelled on the last page: the run ends as a cancelled one does.
            sinkProgress(sink, QStringLiteral("Operator aborted OCR"));
            MsgBox(QStringLiteral("OCR Aborted by Operator"), MsgBoxStyle::Information);
            return AdHocRunResult::Stopped;
        }
        MsgBox(QStringLiteral("OCR Completed"), MsgBoxStyle::Information);
        return AdHocRunResult::Completed;
    } catch (...) {
        TrapDetail::recordCurrent();
        Debug_Code::LogError(kAdHocModule, QStringLiteral("RunOCR"));
        // The failure may have come while the hourglass was showing, and the operator now has a
        // message to answer.
        ScreenPointer::set(ScreenPointer::Default);
        MsgBox(QStringLiteral("Unable to start OCR processing! Please close and restart ") +
                   adHocApplicationTitle() + QStringLiteral(" to correct this problem ."),
               MsgBoxStyle::Critical, QStringLiteral("Error during OCR"));
        return AdHocRunResult::Failed;
    }
}

// Gives every line a CR LF ending and adds one at the end, so an empty result yields a single line
// break. Going through LF first keeps an existing CR LF from turning into CR CR LF: "a\r\nb\nc"
// becomes "a\r\nb\r\nc\r\n".
QByteArray AdHocOCRTextBytes(const QString& results)
{
    QString text = results;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return (text + QStringLiteral("\r\n")).toUtf8();
}
} // namespace OCR_Code
