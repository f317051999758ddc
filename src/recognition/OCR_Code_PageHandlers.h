#pragma once
// The engine handlers of page OCR: they turn the engine's events (characters with their
// boxes, uncertainty marks, line and block ends) into the words of the OCR word table,
// offer questionable words to the operator, and stop a run on Skip or Cancel.
//
// PageOcrHandlers works on the state and table it is given, so a worker thread can run
// one page with its own pair; the OCR_Code functions are the handlers of the program's own
// runs (the global state and table, the current job's settings).

#include "recognition/OCRGlobals.h"

#include <cstdint>
#include <functional>

namespace OCR_Code {

// Event types of the output handler.
enum OcrEventType : int32_t {
    CharacterEvent = 0,
    BlockMarkerEvent = 5,
    UncertainEvent = 6,
    LineEndEvent = 7,
    BlockEndEvent = 8,
};
// Values of an uncertainty event.
enum : int32_t { RejectedChar = 1, SuspectChar = 2 };
// Flag of the character handler: only count the character and add its width.
inline constexpr int32_t CountOnlyFlag = 0x8000;
// What the progress handler returns.
enum : int32_t { GoOn = 0, StopRun = 99 };

// The corrections dialog offered a questionable word: it may change OCRWordToStore,
// AcceptAllOCRWords, SkipPageOCR and CancelOCR (and on Cancel OCRAborted, OCRCurrentWord,
// the table's count and LineEndPending). The window layer installs it; without one no
// word is shown and every word is stored as the engine read it.
using CorrectionsDialog = std::function<void(RecognitionGlobals& state, OCRWordTableRecord& table)>;
void SetCorrectionsDialog(CorrectionsDialog dialog);
[[nodiscard]] bool HasCorrectionsDialog();
// Shows the installed corrections dialog for the live word of state (normal cursor while it
// is open). False when no dialog is installed: the word stays as the engine read it.
[[nodiscard]] bool ShowOCRCorrectionsForm(RecognitionGlobals& state, OCRWordTableRecord& table);

class PageOcrHandlers
{
public:
    struct Settings
    {
        int32_t confidenceThreshold = 0; // the job's OCRConfidenceThreshold (0-100)
        bool discardQuestionableWords = false;
        bool letEventsRun = true;       // yield to window events (user-interface thread only)
        bool mayShowCorrections = true; // worker threads never show a window
    };

    PageOcrHandlers(RecognitionGlobals& state, OCRWordTableRecord& table, Settings settings);

    void output(int32_t eventType, int32_t value);
    void character(int32_t flags, int32_t confidence, int32_t left, int32_t top, int32_t width,
                   int32_t height);
    int32_t progress(int32_t percentage);

    RecognitionGlobals& state() { return m_state; }
    OCRWordTableRecord& table() { return m_table; }

private:
    void store(const QString& text, const QString& kind, bool questionable);
    void shortReset();
    void fullReset();
    void finishQuestionableWord(const QString& kind);
    void yield();

    RecognitionGlobals& m_state;
    OCRWordTableRecord& m_table;
    Settings m_settings;
};

// The current job's settings for the page handlers (threshold 0 when it cannot be read).
PageOcrHandlers::Settings PageHandlerSettingsFromJob();

// Makes the global page handlers work with the current job's settings on the program's
// state and table (OCR_Page calls it when it registers them).
void RegisterPageHandlers();
// True when an event of the engine could not be taken in by the global page handlers since
// they were last registered (the error is logged): the text of that run is not whole.
[[nodiscard]] bool PageHandlersMissedAnEvent();
void PageOutputHandler(int32_t eventType, int32_t value);
void PageCharHandler(int32_t flags, int32_t confidence, int32_t left, int32_t top, int32_t width,
                     int32_t height);
int32_t PageProgressHandler(int32_t percentage);

// Routing handlers: the recognised characters into OCRText, rejects and characters counted.
void RoutingOutputHandler(RecognitionGlobals& state, int32_t eventType, int32_t value);
void RoutingCharHandler(RecognitionGlobals& state, int32_t flags, int32_t confidence);
int32_t RoutingProgressHandler(const RecognitionGlobals& state);

// Counting handlers of rotated-page OCR: characters and rejects only.
void CountingOutputHandler(RecognitionGlobals& state, int32_t eventType, int32_t value);
void CountingCharHandler(RecognitionGlobals& state);
int32_t NeverStopProgressHandler();

// Lets pending window events run when called on the user-interface thread.
void LetEventsRun();
} // namespace OCR_Code
