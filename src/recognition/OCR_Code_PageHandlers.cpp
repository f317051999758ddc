/*
 * Turns the engine's output, character and progress callbacks into boxed words for the OCR word
 * table, or into plain text and counts for the lighter runs. Characters gather in the recognition
 * state until a blank, line end or block end closes the word; a plain word is then stored
 * directly, while a questionable one may first be offered to the operator. The page functions
 * forward to one global PageOcrHandlers object that takes the job's settings when it is
 * registered, so a run with new settings needs a new registration. Skip and Cancel sit in the same
 * state and end both storing and the run.
 */
#include "recognition/OCR_Code_PageHandlers.h"

#include "foundation/ScreenPointer.h"
#include "foundation/Trap.h"
#include "recognition/OCR_Code_WordTable.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"

#include <QCoreApplication>
#include <QThread>

namespace OCR_Code {
namespace {
const QString kOCRCodePageHandlersModule = QStringLiteral("OCR_Code");

// A function-local static exists from its first use on, so the dialog can be installed whatever
// the order in which other files' statics are set up. An empty function means that none is
// installed.
CorrectionsDialog& correctionsDialog()
{
    static CorrectionsDialog dialog;
    return dialog;
}

std::unique_ptr<PageOcrHandlers>& globalPageHandlers()
{
    static std::unique_ptr<PageOcrHandlers> handlers;
    return handlers;
}

// An event that arrives before any registration creates the handlers here instead of meeting a
// null pointer. The reference holds until the next RegisterPageHandlers, which replaces the
// object.
PageOcrHandlers& pageHandlers()
{
    auto& handlers = globalPageHandlers();
    if (!handlers) RegisterPageHandlers();
    return *handlers;
}

// The text of a character the engine reported by its code.
QString characterText(int32_t code)
{
    const char32_t c = static_cast<char32_t>(code);
    return QString::fromUcs4(&c, 1);
}

// Tests for U+0020 alone: a tab or a no-break space does not close a word.
[[nodiscard]] bool isBlank(const QString& text)
{
    return text == QStringLiteral(" ");
}
} // namespace

void SetCorrectionsDialog(CorrectionsDialog dialog)
{
    correctionsDialog() = std::move(dialog);
}

bool HasCorrectionsDialog()
{
    return static_cast<bool>(correctionsDialog());
}

bool ShowOCRCorrectionsForm(RecognitionGlobals& state, OCRWordTableRecord& table)
{
    if (!correctionsDialog()) return false;
    ScreenPointer::Scope normal(ScreenPointer::Default);
    correctionsDialog()(state, table);
    return true;
}

void LetEventsRun()
{
    QCoreApplication* app = QCoreApplication::instance();
    // processEvents may run other window code before it returns, so Skip or Cancel can be set by
    // the time the caller goes on.
    if (app && QThread::currentThread() == app->thread()) QCoreApplication::processEvents();
}

// The state and the table are held by reference and must outlive the handlers; the settings are a
// copy, so a job changed during a run does not reach them.
PageOcrHandlers::PageOcrHandlers(RecognitionGlobals& state, OCRWordTableRecord& table, Settings settings)
    : m_state(state), m_table(table), m_settings(settings)
{
}

void PageOcrHandlers::yield()
{
    if (m_settings.letEventsRun) LetEventsRun();
}

void PageOcrHandlers::store(const QString& text, const QString& kind, bool questionable)
{
    // The box runs from the highest character top to the lowest character bottom of the word,
    // and from its first character's left to its rightmost character edge: a suspect
    // character restarts CurrentWordWidth after its own box is counted, so that width alone
    // may cover only the end of the word, or nothing.
    const RecognitionGlobals& s = m_state;
    const int32_t top = s.CurrentWordTop != 0 ? s.CurrentWordTop : s.LastCharTop;
    const int32_t height =
        s.CurrentWordTop != 0 ? std::max<int32_t>(s.CurrentWordHeight, s.CurrentWordBottom - s.CurrentWordTop)
                              : s.CurrentWordHeight;
    // With a word from 50 to 130 the width is 80, even when CurrentWordWidth was restarted and
    // covers just the last 30 pixels.
    const int32_t width =
        s.CurrentWordRight > s.CurrentWordLeft ? s.CurrentWordRight - s.CurrentWordLeft : s.CurrentWordWidth;
    PDF_Code::AddOcrWord(m_table, s.OCRPageNumber, text, s.CurrentWordLeft + s.AreaOffsetX,
                         top + s.AreaOffsetY, width, height, kind, questionable, 0);
}

void PageOcrHandlers::shortReset()
{
    m_state.ClearCurrentWord();
}

void PageOcrHandlers::fullReset()
{
    m_state.ClearCurrentWordAndMarks();
}

void PageOcrHandlers::character(int32_t flags, int32_t confidence, int32_t left, int32_t top, int32_t width,
                                int32_t height)
{
    RecognitionGlobals& s = m_state;
    s.LastCharLeft = static_cast<int16_t>(left);
    if (flags & CountOnlyFlag) {
        // A further character of one recognised symbol: its box is the first one's.
        ++s.OCRCharCount;
        return;
    }
    // The word's left edge is taken while the word holds exactly one character, so a character's
    // box is expected after its output event.
    if (s.OCRCurrentWord.size() == 1) s.CurrentWordLeft = s.LastCharLeft;
    s.LastCharTop = static_cast<int16_t>(top);
    // 0 stands for no top yet; after that the smallest top wins.
    if (s.CurrentWordTop == 0 || s.CurrentWordTop >= top) s.CurrentWordTop = static_cast<int16_t>(top);
    s.LastCharWidth = static_cast<int16_t>(width);
    if (s.CurrentWordHeight == 0 || height >= s.CurrentWordHeight)
        s.CurrentWordHeight = static_cast<int16_t>(height);
    // The bottom is kept apart from the height because the tallest character need not be the
    // lowest: tops 100 and 110 with heights 20 and 15 give a height of 20 but a bottom of 125,
    // from which store makes 25.
    if (top + height > s.CurrentWordBottom) s.CurrentWordBottom = static_cast<int16_t>(top + height);
    // -1 means no confidence yet and must not enter the minimum, or it would stay. The weakest
    // character decides for the word.
    s.WordConfidence = s.WordConfidence == -1 ? confidence : std::min(s.WordConfidence, confidence);
    // The width runs from the first character counted (the word's first, or the first after
    // a suspect one) to the rightmost character edge: the engine's character boxes may
    // overlap or leave gaps, so their widths are not added up.
    if (s.CurrentWordWidth == 0) s.CurrentWordWidthStart = static_cast<int16_t>(left);
    // Boxes at 50 (10 wide) and 62 (9 wide) give 62 + 9 - 50 = 21, gap included.
    s.CurrentWordWidth = std::max<int32_t>(s.CurrentWordWidth, left + width - s.CurrentWordWidthStart);
    s.CurrentWordRight = std::max<int32_t>(s.CurrentWordRight, left + width);
    ++s.OCRCharCount;
    yield();
}

int32_t PageOcrHandlers::progress(int32_t)
{
    yield();
    return m_state.SkipPageOCR || m_state.CancelOCR ? StopRun : GoOn;
}

// Closes a word that is not plain: it may be offered to the operator, then is dropped or stored,
// and the word state is cleared for the next one.
void PageOcrHandlers::finishQuestionableWord(const QString& kind)
{
    RecognitionGlobals& s = m_state;
    const int32_t threshold = m_settings.confidenceThreshold;
    s.OCRWordToStore = s.OCRCurrentWord;
    // Characters of code 1 are taken out of the copy that is shown and stored; OCRCurrentWord
    // keeps them.
    s.OCRWordToStore.remove(QChar(1));
    bool shown = false;
    if (s.VerifyOCRWords && !s.OCRWordToStore.isEmpty()) {
        if (s.WordHasRejectedChar || s.WordConfidence < threshold) {
            // The corrections dialog is the window layer's; without one the word is kept as read.
            if (m_settings.mayShowCorrections) shown = ShowOCRCorrectionsForm(s, m_table);
        }
        // After verification the confidence counts as unset, so the low confidence test below
        // cannot drop a word that has been through this step; a suspect character still can.
        s.WordConfidence = -1;
        s.WordHasRejectedChar = false;
    }
    // The dialog may have set Skip or Cancel, and then the word is not stored.
    if (s.SkipPageOCR || s.CancelOCR) {
        s.WordHasSuspectChar = false;
        return;
    }
    if (s.MakeSearchablePdf) {
        const bool lowConfidence = s.WordConfidence >= 0 && s.WordConfidence < threshold;
        if (m_settings.discardQuestionableWords && (lowConfidence || s.WordHasSuspectChar)) {
            s.OCRWordToStore.clear();
            s.WordHasSuspectChar = false;
        } else {
            // The questionable flag in the table records that the word was really shown in the
            // dialog, not that it was doubtful.
            store(s.OCRWordToStore, kind, shown);
        }
    }
    fullReset();
}

void PageOcrHandlers::output(int32_t eventType, int32_t value)
{
    RecognitionGlobals& s = m_state;
    if (s.SkipPageOCR || s.CancelOCR) return;
    if (s.WordConfidence < m_settings.confidenceThreshold) s.CurrentWordQuestionable = true;
    // AcceptAllOCRWords sends doubtful words down the plain path, so no further dialog opens.
    const bool plain = !s.CurrentWordQuestionable || s.AcceptAllOCRWords;
    switch (eventType) {
    case CharacterEvent: {
        if (value < 1) break;
        const QString ch = characterText(value);
        if (plain) {
            if (s.MakeSearchablePdf) {
                s.OCRCurrentWord += ch;
                s.OCRWordToStore = s.OCRCurrentWord;
                // The blank has already been appended, so it is part of the stored word.
                if (isBlank(ch) || s.LineEndPending) {
                    store(s.OCRWordToStore, QStringLiteral("W"), false);
                    shortReset();
                }
            }
        } else {
            s.OCRCurrentWord += ch;
            if (isBlank(ch) || s.LineEndPending) finishQuestionableWord(QStringLiteral("W"));
        }
        break;
    }
    case LineEndEvent:
    case BlockEndEvent: {
        const QString kind = eventType == LineEndEvent ? QStringLiteral("L") : QStringLiteral("Z");
        s.LineEndPending = true;
        if (plain) {
            if (s.MakeSearchablePdf) {
                s.OCRWordToStore = s.OCRCurrentWord;
                store(s.OCRWordToStore, kind, false);
                shortReset();
            }
        } else {
            if (eventType == LineEndEvent && value >= 1) s.OCRCurrentWord += characterText(value);
            finishQuestionableWord(kind);
        }
        break;
    }
    case UncertainEvent:
        if (value == RejectedChar || value == SuspectChar) s.MarkUncertainCharacter(value == RejectedChar);
        break;
    default:
        break;
    }
    yield();
}

PageOcrHandlers::Settings PageHandlerSettingsFromJob()
{
    PageOcrHandlers::Settings settings;
    // Without the job's settings the program's own threshold judges the words.
    TrapAndGoOn(kOCRCodePageHandlersModule, QStringLiteral("PageOutputHandler"), [&] {
        if (JobSettings_Class* job = CurrentJobIfLoaded()) {
            settings.confidenceThreshold = job->OCRConfidenceThreshold();
            settings.discardQuestionableWords = job->DiscardQuestionableWords();
        }
    });
    return settings;
}

namespace {
// Set when an exception swallowed by a handler cost an event; registration clears it, so it speaks
// for the latest run.
bool& missedAnEvent()
{
    static bool missed = false;
    return missed;
}
} // namespace

bool PageHandlersMissedAnEvent()
{
    return missedAnEvent();
}

void RegisterPageHandlers()
{
    missedAnEvent() = false;
    globalPageHandlers() =
        std::make_unique<PageOcrHandlers>(Recognition(), OCRWordTable(), PageHandlerSettingsFromJob());
}

// The error is caught here because an exception must not travel back through the engine that made
// the call; the lost event is remembered instead.
void PageOutputHandler(int32_t eventType, int32_t value)
{
    if (!Trap(kOCRCodePageHandlersModule, QStringLiteral("PageOutputHandler"),
              [&] { pageHandlers().output(eventType, value); }))
        missedAnEvent() = true;
}

void PageCharHandler(int32_t flags, int32_t confidence, int32_t left, int32_t top, int32_t width,
                     int32_t height)
{
    if (!Trap(kOCRCodePageHandlersModule, QStringLiteral("PageCharHandler"),
              [&] { pageHandlers().character(flags, confidence, left, top, width, height); }))
        missedAnEvent() = true;
}

// An error lets the run go on and does not count as a missed event, since progress carries no
// text.
int32_t PageProgressHandler(int32_t percentage)
{
    return TrapOr(kOCRCodePageHandlersModule, QStringLiteral("PageProgressHandler"), int32_t{GoOn},
                  [&] { return pageHandlers().progress(percentage); });
}

void RoutingOutputHandler(RecognitionGlobals& state, int32_t eventType, int32_t value)
{
    if (eventType == CharacterEvent && value >= 1)
        state.OCRText += characterText(value);
    else if (eventType == UncertainEvent && (value == RejectedChar || value == SuspectChar))
        ++state.OCRRejectCount;
    LetEventsRun();
}

// A count-only character raises the count but leaves the confidence alone.
void RoutingCharHandler(RecognitionGlobals& state, int32_t flags, int32_t confidence)
{
    ++state.OCRCharCount;
    if (flags & CountOnlyFlag) return;
    state.WordConfidence =
        state.WordConfidence == -1 ? confidence : std::min(state.WordConfidence, confidence);
    LetEventsRun();
}

int32_t RoutingProgressHandler(const RecognitionGlobals& state)
{
    return state.SkipPageOCR || state.CancelOCR ? StopRun : GoOn;
}

void CountingOutputHandler(RecognitionGlobals& state, int32_t eventType, int32_t value)
{
    if (eventType == UncertainEvent && (value == RejectedChar || value == SuspectChar))
        ++state.OCRRejectCount;
    LetEventsRun();
}

void CountingCharHandler(RecognitionGlobals& state)
{
    ++state.OCRCharCount;
    LetEventsRun();
}

// Skip and Cancel are not consulted here, so a counting run is not cut short by them.
int32_t NeverStopProgressHandler()
{
    return GoOn;
}
} // namespace OCR_Code
