#pragma once
// The OCR engine: one Tesseract 5 instance (LSTM) for one language, recognising a page
// image into a stream of events.
//
// Text does not come back as a string. A run gives the events a reader sees in reading
// order, each either an output event (type, value) or the box of the character just
// reported:
//
//   type 5 (value = block number, from 1)  a text block begins
//   type 0 (value = Windows-1252 code)     a character; value 0 when the code page has no
//                                          such character (then followed by a reject)
//     box (flags, confidence 0-100, left, top, width, height) of that character, in
//     pixels of the image recognised; flags 0x8000 on the second and later characters of
//     one recognised symbol ("ﬁ" gives "f" and "i"): count them, the box belongs to the
//     first
//     type 6, value 1 (rejected) or 2 (suspect), after the box of a character the engine
//     is unsure of (confidence below kRejectBelow / kSuspectBelow, or no code); value 3
//     (look-alike) after a zone character that doubtLikelyMisreads doubts by its shape
//   type 0, value 32                       the blank between two words of a line (no box)
//   type 7, value 1                        end of a line
//   type 8 (value = block number)          end of the block
//
// Blank words are dropped, and so are lines and blocks without characters.
//
// Output modes: 1 (page) finds the text blocks, columns and lines of a page; 0 (zone)
// reads the image as one block of text, which suits a small cut-out zone.
//
// An engine is used by one thread at a time; engines of different threads run in
// parallel. Tesseract's own threads are switched off (one thread per engine): page
// parallelism is ours (OcrPageRunner). Engines are expensive to create (about 80 ms);
// take them from OcrEnginePool, which keeps them per language.

#include "platform/imaging/PixImage.h"

#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace tesseract {
class TessBaseAPI;
}

namespace Ocr {

enum EventType : int32_t {
    CharacterEvent = 0,
    BlockMarkerEvent = 5,
    UncertainEvent = 6,
    LineEndEvent = 7,
    BlockEndEvent = 8,
};
// LookAlike: the character's shape says it may be the letter or digit it looks like (a nought
// as wide as an O); its confidence is left as it is, for the reader who knows what the value
// may hold to decide.
enum Uncertainty : int32_t { Rejected = 1, Suspect = 2, LookAlike = 3 };
enum OutputMode : int32_t { ZoneMode = 0, PageMode = 1 };

inline constexpr int32_t kCountOnlyFlag = 0x8000;
inline constexpr int32_t kLineEndValue = 1;
inline constexpr int32_t kBlank = 32;
// A progress handler returns this to stop the run.
inline constexpr int32_t kStopRun = 99;
// Character confidences below these are reported as rejected / suspect.
inline constexpr int kRejectBelow = 30;
inline constexpr int kSuspectBelow = 60;
// The confidence of a zone character that a second reading of the zone does not confirm
// (OcrEngine::confirmZone): the two readings disagree about it, so it is as likely wrong
// as right.
inline constexpr int kUnconfirmedConfidence = 50;
// A zone reading whose weakest character lies at most kConfirmedMargin below the field's
// threshold, and that a second reading confirms character for character (with none of its
// own more than kSecondReadingMargin below the threshold), passes: its doubtful characters
// rise to the threshold. The engine gives many a right character a confidence in the
// seventies or eighties, on a small or thin face more often than not; two readings at
// different sizes rarely agree on the same wrong one, and the second, at two thirds of the
// size, is less sure of itself than the first. A threshold of 100 is never reached this way.
inline constexpr int kConfirmedMargin = 20;
inline constexpr int kSecondReadingMargin = 10;

struct OcrEvent
{
    enum Kind : uint8_t { Output, CharBox };
    Kind kind = Output;
    int32_t type = 0; // Output: event type
    int32_t value = 0;
    int32_t flags = 0; // CharBox
    int32_t confidence = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;

    static OcrEvent output(int32_t type, int32_t value);
    static OcrEvent box(int32_t flags, int32_t confidence, const QRect& box);
    bool operator==(const OcrEvent&) const = default;
};

// The three handlers a run calls. Any may be empty.
using OutputHandler = std::function<void(int32_t type, int32_t value)>;
using CharHandler = std::function<void(int32_t flags, int32_t confidence, int32_t left, int32_t top,
                                       int32_t width, int32_t height)>;
// Gets the percentage done (0-100); returns kStopRun to stop, anything else to go on.
using ProgressHandler = std::function<int32_t(int32_t percentage)>;

struct Handlers
{
    OutputHandler output;
    CharHandler character;
    ProgressHandler progress;
};

struct PageResult
{
    bool ok = false;      // recognition ran (a stopped run is ok, with the events so far)
    bool stopped = false; // stopped by the progress handler or a cancel
    QString error;        // why not ok
    QList<OcrEvent> events;
    int width = 0; // of the image recognised
    int height = 0;
};

// Calls the handlers with the events in order. After every line end (and at the end) the
// progress handler is asked whether to go on; returns false when it said stop.
[[nodiscard]] bool replay(const QList<OcrEvent>& events, const Handlers& handlers,
                          int32_t percentageAtEnd = 100);

// Words of an event stream, for callers and checks that want words rather than events.
struct Word
{
    QString text;   // characters of the word (code 0 characters left out)
    QRect box;      // union of its character boxes
    int confidence; // lowest character confidence, -1 when none
    int block;      // block number (from 1)
    int line;       // line number over the whole run (from 1)
    bool uncertain; // a character was rejected or suspect
};
QList<Word> wordsOf(const QList<OcrEvent>& events);
// The lowest confidence of the characters of the stream (count-only boxes left out), -1
// when it has none.
int lowestConfidence(const QList<OcrEvent>& events);
// Marks the characters of primary that the character sequence of second does not hold at
// the same place (line ends left out of both, the longest common subsequence taken as the
// places that agree): each such character's confidence falls to at most
// kUnconfirmedConfidence and it is reported suspect; for a blank second does not have (a
// word read as two), the character before it. A letter that second reads at its place as
// the digit it looks like, or a digit it reads as such a letter ("O" and "0", "l" and "1",
// "S" and "5"), is reported a look-alike instead, its confidence left as it is, and counted
// in *lookAlikes. Returns how many characters and blanks were marked suspect. Streams too
// long to compare (over 4 million character pairs) are left as they are.
int markUnconfirmed(QList<OcrEvent>& primary, const QList<OcrEvent>& second, int* lookAlikes = nullptr);
// Doubts (as markUnconfirmed does) what a zone's noise is read as far more often than
// anybody writes it: a full stop, comma, quote mark, dash, underscore or slash that does not
// stand between two characters of one word (a speck or a frame's stub beside a word, which
// two readings see alike), a full stop between a letter and a digit, and a tilde, bar, question mark, degree
// sign and their like anywhere. A nought, an O or a one among digits whose width says it may be the
// look-alike, a small l that begins a word of small letters (a sans capital I), and a dollar sign (an S as
// often as not), are reported look-alikes (type 6, value 3) with their confidence as it was. Returns how many
// were doubted.
int doubtLikelyMisreads(QList<OcrEvent>& events);
// Whether a word leaves it open that the character at `at` is the letter or digit it looks
// like, where the engine's own second choice for its shape is that look-alike: a letter in a
// word of no digit is a letter ("GROVE"), and a digit between digits in a word of no letter a
// digit; at a word's start, or where letters and digits meet ("PO0109048"), a code may hold
// either. A zone's reading reports such a character a look-alike (type 6, value 3).
[[nodiscard]] bool wordLeavesLookAlikeOpen(const QString& word, qsizetype at);
// Whether two character codes are a letter and the digit it looks like (or the other way
// round): what a field that knows where its letters and digits stand can decide.
[[nodiscard]] bool isLookAlikePair(int32_t a, int32_t b);
// The engine's strongest other choice for a character's shape, and how sure it is of it.
struct Rival
{
    QChar character;
    float confidence = 0;
};
// A rival choice as sure as this is the engine torn between a letter and its look-alike.
inline constexpr float kRivalLookAlike = 5;
// For each character of a word (one per symbol; "?" for a symbol of more), whether it is a
// look-alike by the engine's own choices: its rival, at least kRivalLookAlike sure, is its
// look-alike, and the word leaves it open (wordLeavesLookAlikeOpen).
QList<bool> lookAlikesOfWord(const QString& word, const QList<Rival>& rivals);
// The text of the stream: blanks between words, "\n" after each line, an empty line
// between blocks.
QString textOf(const QList<OcrEvent>& events);

// Language data.
// The folder holding the *.traineddata files: setDataFolder's, else $TESSDATA_PREFIX, else
// the first of Debian's folders that exists.
QString dataFolder();
// Points the engines at another folder (empty: back to the default). Engines already
// made keep theirs: clear OcrEnginePool after a change.
void setDataFolder(const QString& folder);
// Whether the data of a Tesseract language ("eng", "fra") is present; *error explains
// what is missing and which Debian package brings it.
[[nodiscard]] bool languageInstalled(const QString& language, QString* error = nullptr);
// The Tesseract language of an engine language number: 1 English, 2 French, 3 Dutch,
// 4 English (UK), 5 custom (English); "" for any other number.
QString languageOfNumber(int32_t number);

} // namespace Ocr

class OcrEngine
{
public:
    OcrEngine();
    ~OcrEngine();
    OcrEngine(const OcrEngine&) = delete;
    OcrEngine& operator=(const OcrEngine&) = delete;

    // Loads the language ("eng", "fra", "nld"; "eng+fra" for several). False with
    // lastError() when the data is missing or the engine cannot start.
    [[nodiscard]] bool init(const QString& language);
    [[nodiscard]] bool isReady() const { return m_api != nullptr; }
    QString language() const { return m_language; }
    QString lastError() const { return m_lastError; }

    // Recognises the whole image (1 bit, grey or RGB; the image's resolution guides the
    // engine, 300 dpi assumed without one). keepGoing is called now and then with the
    // percentage done, on the calling thread, and stops the run when it returns false:
    // then no events come back and stopped is set.
    // characters: when not empty, the only characters the engine may read (a zone known to
    // hold a number reads as digits, never as the letters they look like).
    Ocr::PageResult recognise(const PixImage& image, int32_t outputMode,
                              const std::function<bool(int32_t percentage)>& keepGoing = {},
                              const QString& characters = QString());

    // A second opinion on a zone reading (a result of recognise in ZoneMode). Tesseract's
    // LSTM reads some glyphs wrong with full confidence (a serif "5" as "9"), and a reading
    // of the same zone at two thirds of its size, smoothed to grey, rarely makes the same
    // mistake. Reads that copy and lowers the confidence of every character of result that
    // it does not confirm (Ocr::markUnconfirmed). Only worth it when the reading would
    // otherwise pass, or nearly: nothing is done when a character is more than
    // kConfirmedMargin below threshold, when threshold is 0 or less (nothing is flagged),
    // or when the result has no characters. A reading just below the threshold that the
    // second one confirms in full (look-alikes apart, which are reported as such) rises to
    // it. Returns the characters marked; a failing
    // second reading changes nothing.
    // characters: as for recognise, the same as the first reading's.
    int confirmZone(const PixImage& image, Ocr::PageResult& result, int32_t threshold,
                    const QString& characters = QString());

private:
    // confirmZone's second reading: returns the characters it marked.
    int confirmReading(const PixImage& image, Ocr::PageResult& result, int32_t threshold,
                       const QString& characters);

    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    QString m_language;
    QString m_lastError;
};
