#pragma once
// Ad hoc OCR of the working document, as the internal OCR window runs it: the chosen pages
// cleaned into a working copy, then read page by page with the internal engine, the text
// handed to the window as it comes and questionable words offered to the operator.
//
// The handlers follow the page handlers (OCR_Code_PageHandlers.h) with the window's
// differences: the threshold is the operator's, every character goes to the results text,
// and entries reach the OCR word table only at block ends, for a searchable PDF.

#include "recognition/OCRGlobals.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

namespace OCR_Code {

// What the window asks of a run.
// The page of the file that page `page` (from 1) of an OCR window stands for: the page-th
// of filePages (the selected document's pages under a batch-scanning job), or page itself
// when filePages is empty; 0 past its end.
int32_t FilePageOfWindowPage(const QList<int32_t>& filePages, int32_t page);

struct AdHocOptions
{
    int32_t startPage = 1;
    int32_t endPage = 1;
    QList<int32_t> filePages; // what the window's page numbers count (FilePageOfWindowPage)
    bool deskew = false;
    bool despeckleFine = false;  // "Despeckle (1x1)"
    bool despeckleRough = false; // "Despeckle (3x3)"
    bool negate = false;
    bool removeBlackBorder = false;
    bool autoZone = false;
    bool verify = false;
    int32_t confidenceThreshold = 0; // the window's slider (0-100); -1 = unreadable
};

// Where the run's text and progress go.
struct AdHocSink
{
    std::function<void(const QString& text)> insertText; // appended to the results
    std::function<void(const QString& text)> progress;   // the progress label
};

// The window's engine handlers on a run's state and table.
class AdHocOcrHandlers
{
public:
    struct Settings
    {
        int32_t confidenceThreshold = 0; // -1: unreadable, every word is questionable
        bool storeWords = false;         // the job's UseTextSearchablePDF
        bool discardQuestionableWords = false;
    };
    AdHocOcrHandlers(RecognitionGlobals& state, OCRWordTableRecord& table, Settings settings, AdHocSink sink);

    void output(int32_t eventType, int32_t value);
    void character(int32_t flags, int32_t confidence, int32_t left, int32_t top, int32_t width,
                   int32_t height);
    int32_t progress(int32_t percentage) const;

private:
    [[nodiscard]] bool isQuestionable() const;
    void insert(const QString& text);
    void storeBlockEnd(const QString& text);
    void shortReset();
    void fullReset();
    // The questionable path's end of a word; false when the operator stopped the page.
    [[nodiscard]] bool finishQuestionableWord(bool removeMarks);

    RecognitionGlobals& m_state;
    OCRWordTableRecord& m_table;
    Settings m_settings;
    AdHocSink m_sink;
};

// Writes pages startPage..endPage (as the window counts them) of workCopy, cleaned as options ask, into the
// user's OCRPageFile("tif") and moves that over workCopy. False when a page could not be read or written
// (logged as InternalOCR_Form / Cleanup_All); workCopy is then left as it was.
[[nodiscard]] bool CleanupAdHocPages(const QString& workCopy, const AdHocOptions& options);

enum class AdHocRunResult {
    Completed, // "OCR Completed" was shown
    Stopped,   // the operator cancelled, or the language or the file could not be used
    NotTiff,   // the file is no TIFF: the window closes
    Failed,    // "Unable to start OCR processing! ..." was shown: the window closes
};

// InternalOCR_Form.RunOCR: cleans the chosen pages of file into the cache folder's
// "ocrtemp.tif" and reads them in order, with the messages of the window.
AdHocRunResult RunAdHocOCR(const QString& file, const AdHocOptions& options, const AdHocSink& sink);

// The text written for accepted OCR text: the results and a final CR LF.
QByteArray AdHocOCRTextBytes(const QString& results);
} // namespace OCR_Code
