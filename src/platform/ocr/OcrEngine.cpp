#include "platform/ocr/OcrEngine.h"

#include "platform/ocr/LookAlikeShapes.h"
#include "platform/ocr/TesseractChoices.h"

#include "platform/imaging/ImageOps.h"
#include "platform/text/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

QMutex g_folderMutex;
QString g_dataFolder;

// Tesseract runs parts of its networks on OpenMP threads. Pages already run in parallel,
// one engine per worker, and more threads per engine only slow the machine down, so
// parallel regions are switched off for the thread about to recognise (libgomp keeps
// this setting per thread). OMP_THREAD_LIMIT=1 in the environment does the same for the
// whole process, but only when set before the program starts.
void oneThreadPerEngine()
{
    using SetLevels = void (*)(int);
    static const SetLevels setLevels =
        reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (setLevels) setLevels(0);
}

// Called by Tesseract between words while it recognises.
struct Monitor
{
    const std::function<bool(int32_t)>* keepGoing = nullptr;
    tesseract::ETEXT_DESC* desc = nullptr;
    bool stopped = false;
};

[[nodiscard]] bool cancelRun(void* data, int)
{
    auto* monitor = static_cast<Monitor*>(data);
    if (monitor->stopped) return true;
    if (*monitor->keepGoing && !(*monitor->keepGoing)(monitor->desc->progress)) monitor->stopped = true;
    return monitor->stopped;
}

QString debianPackage(const QString& language)
{
    return QStringLiteral("tesseract-ocr-") + language.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

QRect boxOf(const tesseract::ResultIterator& it, tesseract::PageIteratorLevel level)
{
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!it.BoundingBox(level, &left, &top, &right, &bottom)) return {};
    return QRect(left, top, right - left, bottom - top);
}

QString textAt(const tesseract::ResultIterator& it, tesseract::PageIteratorLevel level)
{
    std::unique_ptr<char[]> text(it.GetUTF8Text(level));
    return text ? QString::fromUtf8(text.get()) : QString();
}

struct Symbol
{
    QString text;
    QRect box;
    int confidence;
    // The engine's strongest other choice for the shape (a zone's reading only).
    Ocr::Rival rival;
    // The rival is the letter or digit this one looks like, and the word leaves it open.
    bool lookAlike = false;
};
struct Line
{
    QList<QList<Symbol>> words;
};
struct Block
{
    QList<Line> lines;
};

// Blocks of lines of words of symbols, blank words, empty lines and blocks left out.
QList<Block> readResults(tesseract::TessBaseAPI& api, bool rivals)
{
    QList<Block> blocks;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) return blocks;
    it->Begin();
    bool newBlock = true;
    bool newLine = true;
    do {
        if (it->IsAtBeginningOf(tesseract::RIL_BLOCK)) newBlock = true;
        if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) newLine = true;
        if (it->Empty(tesseract::RIL_WORD)) continue;
        QList<Symbol> word;
        // The LSTM engine is sure of each character of garbage as much as of real words
        // (upside-down text reads at 95 %); the word's confidence tells them apart
        // (garbage 0-55, clean print above 90). A character is as sure as its word and
        // itself.
        const float wordConfidence = it->Confidence(tesseract::RIL_WORD);
        tesseract::ResultIterator symbol(*it);
        do {
            const float confidence = std::min(wordConfidence, symbol.Confidence(tesseract::RIL_SYMBOL));
            Symbol s{textAt(symbol, tesseract::RIL_SYMBOL), boxOf(symbol, tesseract::RIL_SYMBOL),
                     int(std::lround(std::clamp(confidence, 0.0f, 100.0f))), {}};
            if (rivals) s.rival = TesseractChoices::strongestRival(symbol, s.text);
            if (!s.text.trimmed().isEmpty()) word.append(s);
        } while (!symbol.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) &&
                 symbol.Next(tesseract::RIL_SYMBOL));
        if (word.isEmpty()) continue;
        if (rivals) {
            QString text;
            QList<Ocr::Rival> rivalsOf;
            for (const Symbol& s : word) {
                text += s.text.size() == 1 ? s.text[0] : QChar(u'?');
                rivalsOf.append(s.rival);
            }
            const QList<bool> lookAlikes = Ocr::lookAlikesOfWord(text, rivalsOf);
            for (qsizetype k = 0; k < word.size(); ++k)
                word[k].lookAlike = lookAlikes[k];
        }
        if (newBlock || blocks.isEmpty()) blocks.append(Block{});
        if (newLine || newBlock || blocks.last().lines.isEmpty()) blocks.last().lines.append(Line{});
        newBlock = newLine = false;
        blocks.last().lines.last().words.append(word);
    } while (it->Next(tesseract::RIL_WORD));
    return blocks;
}

void appendSymbol(QList<Ocr::OcrEvent>& events, const Symbol& symbol)
{
    // Compatibility forms (ligatures, full-width letters) as their plain letters.
    const QString text = symbol.text.normalized(QString::NormalizationForm_KC);
    bool first = true;
    for (const QChar c : text) {
        if (c.isSpace()) continue;
        const int code = TextCodec::windows1252Byte(c);
        events.append(Ocr::OcrEvent::output(Ocr::CharacterEvent, code > 0 ? code : 0));
        QRect box = symbol.box;
        if (!first) box.setWidth(0);
        events.append(Ocr::OcrEvent::box(first ? 0 : Ocr::kCountOnlyFlag, symbol.confidence, box));
        first = false;
        if (code <= 0 || symbol.confidence < Ocr::kRejectBelow) {
            events.append(Ocr::OcrEvent::output(Ocr::UncertainEvent, Ocr::Rejected));
        } else if (symbol.confidence < Ocr::kSuspectBelow) {
            events.append(Ocr::OcrEvent::output(Ocr::UncertainEvent, Ocr::Suspect));
        } else if (symbol.lookAlike) {
            events.append(Ocr::OcrEvent::output(Ocr::UncertainEvent, Ocr::LookAlike));
        }
    }
}

QList<Ocr::OcrEvent> eventsOf(const QList<Block>& blocks)
{
    QList<Ocr::OcrEvent> events;
    int blockNumber = 0;
    for (const Block& block : blocks) {
        ++blockNumber;
        events.append(Ocr::OcrEvent::output(Ocr::BlockMarkerEvent, blockNumber));
        for (const Line& line : block.lines) {
            for (qsizetype w = 0; w < line.words.size(); ++w) {
                if (w > 0) events.append(Ocr::OcrEvent::output(Ocr::CharacterEvent, Ocr::kBlank));
                for (const Symbol& symbol : line.words[w])
                    appendSymbol(events, symbol);
            }
            events.append(Ocr::OcrEvent::output(Ocr::LineEndEvent, Ocr::kLineEndValue));
        }
        events.append(Ocr::OcrEvent::output(Ocr::BlockEndEvent, blockNumber));
    }
    return events;
}

constexpr double kStraightenFrom = 0.5; // degrees

// The second reading of a zone: two thirds of the size, smoothed to grey.
constexpr float kConfirmScale = 2.0f / 3.0f;
// Zones with more characters than this (a whole page drawn as a zone) are not confirmed:
// the comparison grows with the square of the length.
constexpr qsizetype kConfirmMaxCharacters = 2000;
// The most cells of the comparison table (4 bytes each).
constexpr qsizetype kMarkMaxCells = 4 * 1000 * 1000;

// Where the characters of a stream are: the indexes of their output events (with the
// blanks between words when `blanks`).
QList<qsizetype> characterEventsOf(const QList<Ocr::OcrEvent>& events, bool blanks = false)
{
    QList<qsizetype> at;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const Ocr::OcrEvent& e = events[i];
        if (e.kind == Ocr::OcrEvent::Output && e.type == Ocr::CharacterEvent &&
            (blanks || e.value != Ocr::kBlank))
            at.append(i);
    }
    return at;
}

PixImage confirmCopyOf(const PixImage& image)
{
    PIX* source = image.get();
    PIX* out = nullptr;
    if (pixGetDepth(source) == 1) {
        out = pixScaleToGray(source, kConfirmScale);
    } else {
        PIX* grey = pixConvertTo8(source, 0);
        out = grey ? pixScale(grey, kConfirmScale, kConfirmScale) : nullptr;
        pixDestroy(&grey);
    }
    PixImage copy(out);
    if (!copy.isNull())
        copy.setResolution(image.xResolution() * kConfirmScale, image.yResolution() * kConfirmScale);
    return copy;
}

// The straightened copy was turned by degrees (anticlockwise on screen) about the page's
// centre; each box moves back with its centre and keeps its size.
void turnBoxesBack(QList<Ocr::OcrEvent>& events, double degrees, int width, int height)
{
    const double a = degrees * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double cx = width / 2.0, cy = height / 2.0;
    for (Ocr::OcrEvent& e : events) {
        if (e.kind != Ocr::OcrEvent::CharBox) continue;
        const double x = e.left + e.width / 2.0 - cx;
        const double y = e.top + e.height / 2.0 - cy;
        const double ox = cx + x * c - y * s;
        const double oy = cy + x * s + y * c;
        e.left = int32_t(std::lround(ox - e.width / 2.0));
        e.top = int32_t(std::lround(oy - e.height / 2.0));
    }
}

// Doubts the character whose box is the event at `box` (its output event stands just
// before): the box's confidence falls to kUnconfirmedConfidence at most and the character
// is reported suspect, once.
void doubtAt(QList<Ocr::OcrEvent>& events, qsizetype box)
{
    if (box < events.size() && events[box].kind == Ocr::OcrEvent::CharBox) {
        events[box].confidence = std::min(events[box].confidence, int32_t(Ocr::kUnconfirmedConfidence));
        ++box;
    }
    const bool reported = box < events.size() && events[box].kind == Ocr::OcrEvent::Output &&
                          events[box].type == Ocr::UncertainEvent;
    if (!reported) events.insert(box, Ocr::OcrEvent::output(Ocr::UncertainEvent, Ocr::Suspect));
}

// Reports the character whose output event is at `output` a look-alike, its confidence left
// as it is, unless a doubt of it is reported already.
void reportLookAlikeAt(QList<Ocr::OcrEvent>& events, qsizetype output)
{
    qsizetype after = output + 1;
    if (after < events.size() && events[after].kind == Ocr::OcrEvent::CharBox) ++after;
    const bool reported = after < events.size() && events[after].kind == Ocr::OcrEvent::Output &&
                          events[after].type == Ocr::UncertainEvent;
    if (!reported) events.insert(after, Ocr::OcrEvent::output(Ocr::UncertainEvent, Ocr::LookAlike));
}

} // namespace

namespace Ocr {

OcrEvent OcrEvent::output(int32_t type, int32_t value)
{
    OcrEvent e;
    e.kind = Output;
    e.type = type;
    e.value = value;
    return e;
}

OcrEvent OcrEvent::box(int32_t flags, int32_t confidence, const QRect& box)
{
    OcrEvent e;
    e.kind = CharBox;
    e.flags = flags;
    e.confidence = confidence;
    e.left = box.left();
    e.top = box.top();
    e.width = box.width();
    e.height = box.height();
    return e;
}

bool replay(const QList<OcrEvent>& events, const Handlers& handlers, int32_t percentageAtEnd)
{
    for (const OcrEvent& e : events) {
        if (e.kind == OcrEvent::CharBox) {
            if (handlers.character)
                handlers.character(e.flags, e.confidence, e.left, e.top, e.width, e.height);
            continue;
        }
        if (handlers.output) handlers.output(e.type, e.value);
        if (e.type == LineEndEvent && handlers.progress && handlers.progress(percentageAtEnd) == kStopRun)
            return false;
    }
    return !(handlers.progress && handlers.progress(percentageAtEnd) == kStopRun);
}

QList<Word> wordsOf(const QList<OcrEvent>& events)
{
    QList<Word> words;
    int block = 0;
    int line = 1;
    bool inWord = false;
    const auto startWord = [&]() {
        if (!inWord) words.append(Word{QString(), QRect(), -1, block, line, false});
        inWord = true;
    };
    for (const OcrEvent& e : events) {
        if (e.kind == OcrEvent::CharBox) {
            if (!inWord) continue;
            Word& w = words.last();
            if (!(e.flags & kCountOnlyFlag)) {
                const QRect box(e.left, e.top, e.width, e.height);
                w.box = w.box.isNull() ? box : w.box.united(box);
                w.confidence = w.confidence < 0 ? e.confidence : std::min(w.confidence, int(e.confidence));
            }
            continue;
        }
        switch (e.type) {
        case CharacterEvent:
            if (e.value == kBlank) {
                inWord = false;
            } else {
                startWord();
                if (e.value > 0)
                    words.last().text += TextCodec::windows1252Char(static_cast<unsigned char>(e.value));
            }
            break;
        case UncertainEvent:
            if (inWord) words.last().uncertain = true;
            break;
        case BlockMarkerEvent:
            block = e.value;
            inWord = false;
            break;
        case LineEndEvent:
            ++line;
            inWord = false;
            break;
        case BlockEndEvent:
            inWord = false;
            break;
        default:
            break;
        }
    }
    return words;
}

int lowestConfidence(const QList<OcrEvent>& events)
{
    int lowest = -1;
    for (const OcrEvent& e : events)
        if (e.kind == OcrEvent::CharBox && !(e.flags & kCountOnlyFlag))
            lowest = lowest < 0 ? e.confidence : std::min(lowest, int(e.confidence));
    return lowest;
}

int markUnconfirmed(QList<OcrEvent>& primary, const QList<OcrEvent>& second, int* lookAlikes)
{
    if (lookAlikes) *lookAlikes = 0;
    const QList<qsizetype> a = characterEventsOf(primary, true);
    const QList<qsizetype> b = characterEventsOf(second, true);
    if (a.isEmpty()) return 0;
    // Streams too long to compare (a second reading of garbage) confirm nothing and mark
    // nothing.
    if ((a.size() + 1) * (b.size() + 1) > kMarkMaxCells) return 0;
    // Longest common subsequence of the two character sequences, by its length table.
    const qsizetype n = a.size(), m = b.size();
    std::vector<int32_t> lengths((n + 1) * (m + 1), 0);
    auto at = [&](qsizetype i, qsizetype j) -> int32_t& { return lengths[i * (m + 1) + j]; };
    for (qsizetype i = n - 1; i >= 0; --i)
        for (qsizetype j = m - 1; j >= 0; --j)
            at(i, j) = primary[a[i]].value == second[b[j]].value ? at(i + 1, j + 1) + 1
                                                                 : std::max(at(i + 1, j), at(i, j + 1));
    std::vector<bool> confirmed(n, false);
    // Where each character of primary stands in second: its match, or for a character
    // between two matches that second replaces by one of its own, that one.
    std::vector<qsizetype> partner(n, -1);
    qsizetype lastI = -1, lastJ = -1;
    const auto pairGap = [&](qsizetype i, qsizetype j) {
        // The characters between the matches before (lastI, lastJ) and these (i, j): one
        // for one when both readings hold as many there.
        if (i - lastI == j - lastJ)
            for (qsizetype k = 1; lastI + k < i; ++k)
                partner[lastI + k] = lastJ + k;
    };
    for (qsizetype i = 0, j = 0; i < n && j < m;) {
        if (primary[a[i]].value == second[b[j]].value) {
            pairGap(i, j);
            confirmed[i] = true;
            partner[i] = j;
            lastI = i++;
            lastJ = j++;
        } else if (at(i + 1, j + 1) == at(i, j)) {
            // One character for another loses no agreement: taken as such, so the two
            // can be paired.
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            ++i;
        } else {
            ++j;
        }
    }
    pairGap(n, m);
    // From the end, so the suspect events put in do not move the places still to do.
    int marked = 0;
    for (qsizetype i = n - 1; i >= 0; --i) {
        if (confirmed[i]) continue;
        // A letter the other reading sees as the digit it looks like (or the other way
        // round) is a look-alike: the field may know which it is.
        if (partner[i] >= 0 && isLookAlikePair(primary[a[i]].value, second[b[partner[i]]].value)) {
            reportLookAlikeAt(primary, a[i]);
            if (lookAlikes) ++*lookAlikes;
            continue;
        }
        ++marked;
        qsizetype next = a[i] + 1;
        if (primary[a[i]].value == kBlank) {
            // A blank the other reading does not have (a word split in two) has no box:
            // the character before it carries the doubt.
            qsizetype box = a[i] - 1;
            while (box >= 0 && primary[box].kind != OcrEvent::CharBox)
                --box;
            if (box < 0) continue;
            next = box;
        }
        doubtAt(primary, next);
    }
    return marked;
}

// Widths against a word's other digits (0 and 1 left out of them) past which a nought, an O
// and a one are doubted: an O is a third wider than a digit in most faces, a nought a few
// hundredths at most, so one width parts them; a one has a flag or a foot that an I or an l
// lacks in a sans face.
constexpr double kNoughtOrO = 1.22;
constexpr double kThinOne = 0.4;
// The longest word in capitals measured without a digit of its own.
constexpr qsizetype kShortCode = 4;

bool isLookAlikePair(int32_t a, int32_t b)
{
    static const char* const groups[] = {"0OoQD", "1Ili|", "2Zz", "5Ss$", "6Gb", "8B", "9gq"};
    if (a == b || a <= 0 || b <= 0 || a > 0x7F || b > 0x7F) return false;
    for (const char* group : groups)
        if (std::strchr(group, char(a)) && std::strchr(group, char(b)) &&
            (std::isdigit(a) != 0) != (std::isdigit(b) != 0))
            return true;
    return false;
}

QList<bool> lookAlikesOfWord(const QString& word, const QList<Rival>& rivals)
{
    QList<bool> lookAlikes(word.size(), false);
    for (qsizetype k = 0; k < word.size() && k < rivals.size(); ++k)
        lookAlikes[k] = rivals[k].confidence >= kRivalLookAlike &&
                        isLookAlikePair(TextCodec::windows1252Byte(word[k]),
                                        TextCodec::windows1252Byte(rivals[k].character)) &&
                        wordLeavesLookAlikeOpen(word, k);
    return lookAlikes;
}

bool wordLeavesLookAlikeOpen(const QString& word, qsizetype at)
{
    if (at < 0 || at >= word.size()) return false;
    const auto kindOf = [&](qsizetype k) {
        const QChar c = k >= 0 && k < word.size() ? word[k] : QChar();
        return c.isDigit() ? 1 : c.isLetter() ? 2 : 0;
    };
    bool digits = false, letters = false;
    for (qsizetype k = 0; k < word.size(); ++k) {
        digits = digits || kindOf(k) == 1;
        letters = letters || kindOf(k) == 2;
    }
    const int kind = kindOf(at);
    if (kind == 2) return digits;
    if (kind == 1) return letters || kindOf(at - 1) != 1 || kindOf(at + 1) != 1;
    return false;
}

int doubtLikelyMisreads(QList<OcrEvent>& events)
{
    // What a speck or a stub of a frame line beside a word reads as.
    static const QString dots = QStringLiteral(".,'`-_/\u2018\u2019\u00B7\u2013\u2014");
    // Signs that noise and broken strokes read as far more often than anybody writes them
    // in a value, and the engine's own mark for a shape it could not place.
    static const QString noise = QStringLiteral("~|?\u00A6\u00AC\u00B0^\u00A8\u00B4");
    const QList<qsizetype> at = characterEventsOf(events, true);
    const auto characterAt = [&](qsizetype k) {
        const int32_t v = events[at[k]].value;
        return v > 0 && v <= 0xFF ? TextCodec::windows1252Char(static_cast<unsigned char>(v)) : QChar();
    };
    const auto isWordCharacter = [&](qsizetype k) {
        return k >= 0 && k < at.size() && events[at[k]].value != kBlank;
    };
    // Whether two neighbours in the character sequence stand on one line.
    const auto sameLine = [&](qsizetype from, qsizetype to) {
        for (qsizetype e = at[from] + 1; e < at[to]; ++e)
            if (events[e].kind == OcrEvent::Output && events[e].type != CharacterEvent &&
                events[e].type != UncertainEvent)
                return false;
        return true;
    };
    // A nought, a capital O and a one set among digits: by its width against the line's other
    // digits, a nought as wide as an O (or wider) or an O no wider than a digit is doubted, and
    // so is a one as thin as the stem of an I or l. The engine takes the look-alike from its
    // neighbours' kind; its width is the shape's own.
    const auto widthAt = [&](qsizetype k) {
        const qsizetype box = at[k] + 1;
        return box < events.size() && events[box].kind == OcrEvent::CharBox ? int(events[box].width) : 0;
    };
    std::vector<bool> shapeDoubt(size_t(at.size()), false);
    // The digits of a line give the width to measure by; the characters measured are those of
    // its words that hold a digit, or that are short and in capitals (the parts of a postcode).
    for (qsizetype first = 0; first < at.size();) {
        qsizetype last = first;
        while (last + 1 < at.size() && sameLine(last, last + 1))
            ++last;
        std::vector<int> digitWidths;
        for (qsizetype k = first; k <= last; ++k) {
            const QChar c = characterAt(k);
            if (c.isDigit() && c != u'0' && c != u'1' && widthAt(k) > 0) digitWidths.push_back(widthAt(k));
        }
        if (!digitWidths.empty()) {
            std::nth_element(digitWidths.begin(), digitWidths.begin() + digitWidths.size() / 2,
                             digitWidths.end());
            const double digit = digitWidths[digitWidths.size() / 2];
            for (qsizetype w = first; w <= last;) {
                qsizetype end = w;
                if (isWordCharacter(w))
                    while (end + 1 <= last && isWordCharacter(end + 1))
                        ++end;
                bool hasDigit = false, capitals = true;
                for (qsizetype k = w; k <= end; ++k) {
                    const QChar c = characterAt(k);
                    hasDigit = hasDigit || c.isDigit();
                    capitals = capitals && (c.isDigit() || c.isUpper());
                }
                if (isWordCharacter(w) && (hasDigit || (capitals && end - w + 1 <= kShortCode)))
                    for (qsizetype k = w; k <= end; ++k) {
                        const QChar c = characterAt(k);
                        const double ratio = widthAt(k) / digit;
                        if ((c == u'0' && ratio >= kNoughtOrO) || (c == u'O' && ratio < kNoughtOrO) ||
                            (c == u'1' && ratio < kThinOne))
                            shapeDoubt[size_t(k)] = true;
                    }
                w = end + 1;
            }
        }
        first = last + 1;
    }
    // A small l that begins a word of small letters: in a sans face it is the capital I's
    // very shape, and a word (a name, a street) begins with a capital far more often.
    const auto smallLBeginning = [&](qsizetype k) {
        return characterAt(k) == u'l' && !(isWordCharacter(k - 1) && sameLine(k - 1, k)) &&
               isWordCharacter(k + 1) && sameLine(k, k + 1) && characterAt(k + 1).isLower();
    };
    int doubted = 0;
    // From the end, so the suspect events put in do not move the places still to do.
    for (qsizetype k = at.size() - 1; k >= 0; --k) {
        if (!isWordCharacter(k)) continue;
        const QChar c = characterAt(k);
        bool doubtful = noise.contains(c);
        if (!doubtful && dots.contains(c)) {
            const bool before = isWordCharacter(k - 1) && sameLine(k - 1, k);
            const bool after = isWordCharacter(k + 1) && sameLine(k, k + 1);
            doubtful = !(before && after);
            // A point parts digits (an amount) or letters, hardly ever a word from a number
            // ("Street.90" is a speck in the blank).
            if (!doubtful && c == u'.')
                doubtful = characterAt(k - 1).isDigit() != characterAt(k + 1).isDigit();
        }
        if (doubtful) {
            doubtAt(events, at[k] + 1);
        } else if (shapeDoubt[size_t(k)] || c == u'$' || smallLBeginning(k)) {
            reportLookAlikeAt(events, at[k]);
        } else {
            continue;
        }
        ++doubted;
    }
    return doubted;
}

QString textOf(const QList<OcrEvent>& events)
{
    QString text;
    for (const OcrEvent& e : events) {
        if (e.kind != OcrEvent::Output) continue;
        if (e.type == CharacterEvent && e.value > 0)
            text += TextCodec::windows1252Char(static_cast<unsigned char>(e.value));
        else if (e.type == LineEndEvent)
            text += QLatin1Char('\n');
        else if (e.type == BlockEndEvent)
            text += QLatin1Char('\n');
    }
    return text;
}

QString dataFolder()
{
    {
        QMutexLocker lock(&g_folderMutex);
        if (!g_dataFolder.isEmpty()) return g_dataFolder;
    }
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty()) return QDir::cleanPath(prefix);
    for (const char* folder : {"/usr/share/tesseract-ocr/5/tessdata",
                               "/usr/share/tesseract-ocr/4.00/tessdata", "/usr/share/tessdata"}) {
        if (QFileInfo(QString::fromLatin1(folder)).isDir()) return QString::fromLatin1(folder);
    }
    return QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");
}

void setDataFolder(const QString& folder)
{
    QMutexLocker lock(&g_folderMutex);
    g_dataFolder = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

bool languageInstalled(const QString& language, QString* error)
{
    const QString folder = dataFolder();
    const QStringList parts = language.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        if (error) *error = QStringLiteral("No OCR language was given.");
        return false;
    }
    for (const QString& part : parts) {
        const QString file = QDir(folder).filePath(part + QStringLiteral(".traineddata"));
        if (!QFileInfo(file).isFile()) {
            if (error)
                *error = QStringLiteral("The OCR language data \"%1\" is not installed: %2 is missing. "
                                        "Install the Debian package %3.")
                             .arg(part, file, debianPackage(part));
            return false;
        }
    }
    return true;
}

QString languageOfNumber(int32_t number)
{
    switch (number) {
    case 1:
    case 4:
    case 5:
        return QStringLiteral("eng");
    case 2:
        return QStringLiteral("fra");
    case 3:
        return QStringLiteral("nld");
    default:
        return {};
    }
}

} // namespace Ocr

OcrEngine::OcrEngine() = default;

OcrEngine::~OcrEngine()
{
    if (m_api) m_api->End();
}

bool OcrEngine::init(const QString& language)
{
    if (m_api) {
        m_api->End();
        m_api.reset();
    }
    m_language = language;
    QString error;
    if (!Ocr::languageInstalled(language, &error)) {
        m_lastError = error;
        return false;
    }
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    const QByteArray folder = QFile::encodeName(Ocr::dataFolder());
    const QByteArray lang = language.toUtf8();
    // Tesseract's own messages (resolution guesses, empty pages) stay out of our output.
    api->SetVariable("debug_file", "/dev/null");
    if (api->Init(folder.constData(), lang.constData(), tesseract::OEM_LSTM_ONLY) != 0) {
        m_lastError = QStringLiteral("The OCR engine could not start with the language \"%1\" from %2.")
                          .arg(language, Ocr::dataFolder());
        return false;
    }
    api->SetVariable("debug_file", "/dev/null");
    m_api = std::move(api);
    m_lastError.clear();
    return true;
}

Ocr::PageResult OcrEngine::recognise(const PixImage& image, int32_t outputMode,
                                     const std::function<bool(int32_t)>& keepGoing, const QString& characters)
{
    Ocr::PageResult result;
    if (!m_api) {
        result.error =
            m_lastError.isEmpty() ? QStringLiteral("The OCR engine has no language loaded.") : m_lastError;
        return result;
    }
    if (image.isNull() || image.width() < 1 || image.height() < 1) {
        result.error = QStringLiteral("There is no image to recognise.");
        return result;
    }
    PixImage::quietLeptonica();
    oneThreadPerEngine();
    result.width = image.width();
    result.height = image.height();

    // A page turned by a degree or more defeats Tesseract's layout analysis: at 2-3
    // degrees a full page of text often reads as an empty page. Page mode reads a
    // straightened copy and gives the boxes back in pixels of the image as it came. The
    // skew is measured first, so a page that is straight enough is never copied.
    const PixImage* source = &image;
    PixImage straightened;
    double turn = 0;
    if (outputMode != Ocr::ZoneMode) {
        turn = ImageOps::skewAngle(image, ImageOps::NormalPage);
        if (std::abs(turn) >= kStraightenFrom) {
            straightened = image;
            if (ImageOps::straighten(straightened, ImageOps::NormalPage, turn))
                source = &straightened;
            else
                turn = 0;
        } else {
            turn = 0;
        }
    }

    m_api->SetPageSegMode(outputMode == Ocr::ZoneMode ? tesseract::PSM_SINGLE_BLOCK : tesseract::PSM_AUTO);
    // The engine is shared: the set of characters holds for this run only.
    m_api->SetVariable("tessedit_char_whitelist", characters.toUtf8().constData());
    // A zone's reading weighs the engine's other choices for each shape.
    m_api->SetVariable("lstm_choice_mode", outputMode == Ocr::ZoneMode ? "1" : "0");
    m_api->SetImage(source->get());
    const double dpi = image.yResolution() > 0 ? image.yResolution() : image.xResolution();
    m_api->SetSourceResolution(dpi >= 20 ? int(std::lround(dpi)) : 300);

    tesseract::ETEXT_DESC desc;
    Monitor monitor{&keepGoing, &desc, false};
    desc.cancel = &cancelRun;
    desc.cancel_this = &monitor;
    const int rc = m_api->Recognize(&desc);
    if (monitor.stopped) {
        result.ok = true;
        result.stopped = true;
    } else if (rc != 0) {
        result.error = QStringLiteral("The OCR engine could not recognise the image.");
    } else {
        result.events = eventsOf(readResults(*m_api, outputMode == Ocr::ZoneMode));
        if (turn != 0) turnBoxesBack(result.events, turn, image.width(), image.height());
        result.ok = true;
    }
    m_api->Clear();
    if (!characters.isEmpty()) m_api->SetVariable("tessedit_char_whitelist", "");
    return result;
}

int OcrEngine::confirmZone(const PixImage& image, Ocr::PageResult& result, int32_t threshold,
                           const QString& characters)
{
    if (!result.ok || result.stopped || threshold <= 0 || image.isNull()) return 0;
    const int doubted = Ocr::doubtLikelyMisreads(result.events);
    const int confirmed = confirmReading(image, result, threshold, characters);
    // The look-alikes of both readings, settled where the zone's own print shows which.
    Ocr::settleLookAlikesByShape(result.events, image);
    return doubted + confirmed;
}

int OcrEngine::confirmReading(const PixImage& image, Ocr::PageResult& result, int32_t threshold,
                              const QString& characters)
{
    const int lowest = Ocr::lowestConfidence(result.events);
    if (lowest < 0 || lowest < threshold - Ocr::kConfirmedMargin) return 0;
    if (characterEventsOf(result.events).size() > kConfirmMaxCharacters) return 0;
    PixImage::quietLeptonica();
    const PixImage copy = confirmCopyOf(image);
    if (copy.isNull()) return 0;
    const Ocr::PageResult check = recognise(copy, Ocr::ZoneMode, {}, characters);
    if (!check.ok || check.stopped) return 0;
    int lookAlikes = 0;
    const int marked = Ocr::markUnconfirmed(result.events, check.events, &lookAlikes);
    // A letter the other reading sees as its look-alike digit is confirmed but for which of
    // the two it is, and is reported a look-alike for that.
    const bool confirmedInFull =
        marked == 0 &&
        characterEventsOf(check.events, true).size() == characterEventsOf(result.events, true).size() &&
        Ocr::lowestConfidence(check.events) >= threshold - Ocr::kSecondReadingMargin;
    // A threshold of 100 asks for the operator's eye on every value: nothing rises to it. A
    // character doubted for its kind (a speck's point, a stub's bar) stays doubted: the second
    // reading sees the same speck.
    if (lowest < threshold && threshold < 100 && confirmedInFull)
        for (qsizetype i = 0; i < result.events.size(); ++i) {
            Ocr::OcrEvent& e = result.events[i];
            if (e.kind != Ocr::OcrEvent::CharBox || (e.flags & Ocr::kCountOnlyFlag) ||
                e.confidence >= threshold)
                continue;
            const bool doubted = i + 1 < result.events.size() &&
                                 result.events[i + 1].kind == Ocr::OcrEvent::Output &&
                                 result.events[i + 1].type == Ocr::UncertainEvent &&
                                 result.events[i + 1].value != Ocr::LookAlike;
            if (!doubted) e.confidence = threshold;
        }
    return marked + lookAlikes;
}
