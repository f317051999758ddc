#pragma once
// Shared state of page OCR with the internal engine: the OCR word table, the run state the
// engine handlers keep between events, the flags callers set around a run and read after
// it, and what the zone designer hands over (the zones the operator drew for a page).
//
// The handlers of one run work on one RecognitionGlobals and one OCRWordTableRecord. The
// program's own runs on the user-interface thread use the global instances below; page
// recognition on worker threads gives every page its own pair and hands the results back
// in page order.

#include <QString>
#include <QStringList>

#include <cstdint>

// The words of the last OCR run that filled it, with their boxes, kinds and confidences.
// Entries are numbered from 1; all eight lists always have the same size (upper bound + 1).
struct OCRWordTableRecord
{
    QStringList OCRWordText;
    QStringList OCRWordLeft;
    QStringList OCRWordTop;
    QStringList OCRWordWidth;
    QStringList OCRWordHeight;
    QStringList OCRWordKind; // "W" word, "L" end of a line, "Z" end of a text block
    QList<int32_t> OCRWordConfidence;
    QList<int16_t> OCRWordQuestionable; // VB True (-1) or False (0)
    // Next free index: entries are 1 .. OCRWordCount - 1; 1 = empty; 0 after the operator
    // cancelled verification.
    int32_t OCRWordCount = 1;

    // The largest index the lists hold (-1 when they are empty).
    int32_t upperBound() const { return static_cast<int32_t>(OCRWordText.size()) - 1; }
    // Empties the lists and sizes them for entries 0 .. upper (the count is kept).
    void clearAndSize(int32_t upper);
    // Grows every list together to upper, keeping their contents.
    void growTo(int32_t upper);
};

// The one word table of the program's own runs.
OCRWordTableRecord& OCRWordTable();

struct RecognitionGlobals
{
    // Run state of the page handlers.
    QString OCRCurrentWord;
    QString OCRWordToStore;
    bool CurrentWordQuestionable = false;
    bool LineEndPending = false;
    bool WordHasRejectedChar = false;
    bool WordHasSuspectChar = false;
    int32_t WordConfidence = -1; // lowest character confidence of the word; -1 = none yet
    int16_t CurrentWordLeft = 0;
    int16_t CurrentWordTop = 0;
    int32_t CurrentWordWidth = 0;
    int16_t CurrentWordHeight = 0;
    int16_t CurrentWordBottom = 0;     // lowest character bottom of the word (0 = none yet)
    int16_t CurrentWordWidthStart = 0; // left of the first character the width counts from
    int32_t CurrentWordRight = 0;      // rightmost character edge of the word (0 = none yet)
    int16_t LastCharLeft = 0;
    int16_t LastCharTop = 0;
    int16_t LastCharWidth = 0;
    int16_t AreaOffsetX = 0;
    int16_t AreaOffsetY = 0;
    int16_t OCRImageXResolution = 0;
    int16_t OCRImageYResolution = 0;
    int16_t OCRImageWidth = 0;
    int16_t OCRImageHeight = 0;
    int32_t OCRVerifyPageNumber = 0;
    int32_t ZoneBlockCode = 0;

    // Counters and text the callers reset and read.
    int32_t OCRCharCount = 0;
    int32_t OCRRejectCount = 0;
    QString OCRText;

    // Flags set by the callers (and by the corrections dialog) and read by the handlers.
    bool MakeSearchablePdf = false;
    bool VerifyOCRWords = false;
    bool AcceptAllOCRWords = false;
    int32_t OCRPageNumber = 0;
    bool SkipPageOCR = false;
    bool CancelOCR = false;
    bool OCRAborted = false;

    // What the zone designer hands over: the image and page it shows, the zones drawn
    // (items "left,top,right,bottom,xdpi,ydpi" each ended by ":"), and whether it works on
    // template zones.
    QString ZoneImagePath;
    int32_t ActiveZonePage = 0;
    QString DefinedZones;
    bool TemplateZoneMode = false;

    // The handlers' resets between words: the word's text and box, and with the marks also
    // what its characters said of it (rejected, suspect, confidence).
    void ClearCurrentWord()
    {
        OCRCurrentWord.clear();
        LineEndPending = false;
        CurrentWordQuestionable = false;
        CurrentWordWidth = 0;
        CurrentWordRight = 0;
        CurrentWordHeight = 0;
        CurrentWordTop = 0;
        CurrentWordBottom = 0;
    }
    // An uncertain character of the current word: a rejected one marks the word; a suspect
    // one also ends a pending line end, restarts the word's width and is counted. (The mark
    // comes after the character's box: the word's stored box runs to CurrentWordRight,
    // which the restart leaves alone.)
    void MarkUncertainCharacter(bool rejected)
    {
        CurrentWordQuestionable = true;
        if (rejected) {
            WordHasRejectedChar = true;
            return;
        }
        WordHasSuspectChar = true;
        LineEndPending = false;
        CurrentWordWidth = 0;
        ++OCRRejectCount;
    }
    void ClearCurrentWordAndMarks()
    {
        ClearCurrentWord();
        WordHasRejectedChar = false;
        WordHasSuspectChar = false;
        WordConfidence = -1;
    }
};

// The state of the program's own runs on the user-interface thread.
RecognitionGlobals& Recognition();
