/*
 * Draws pages whose words and ink boxes are known, has them read by the real engine and compares
 * what comes back with what was drawn. The same reading is checked through several layers: an
 * engine leased from the pool, the flat PLOCR_DLL routines that work on integer handles and
 * callbacks, and the runner that spreads pages over workers. The flat routines, the data folder
 * and the shared pool keep their state for the whole process. Tests that touch the flat routines
 * therefore begin and end with Reset(), and the one that changes the data folder also clears the
 * pool after each change.
 */
#include "OcrEngineTestPages.h"

#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/ocr/OcrEngine.h"
#include "platform/ocr/OcrEnginePool.h"
#include "platform/ocr/OcrPageRunner.h"
#include "platform/ocr/PLOCR_DLL.h"

#include "support/StateWait.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using OcrEngineTestPages::DrawnWord;
using OcrEngineTestPages::Page;

// The tally of one comparison of drawn words with recognised ones. The worst differences cover
// matched words only; a word that was not found shows up in misses and lowers recall().
struct OcrEngineMatch
{
    int matched = 0;
    int drawn = 0;
    // Gives 0 when nothing was drawn, which avoids a division by zero and makes an empty page fail
    // a check for high recall.
    double recall() const { return drawn ? double(matched) / drawn : 0; }
    QStringList misses;     // for the failure message
    double worstEdge = 0;   // largest edge difference of a matched word (straight pages)
    double worstCentre = 0; // largest centre difference of a matched word
};

// Each drawn word counts as found when a recognised word of the same text has its centre
// within centreTolerance pixels of the drawn word's centre.
OcrEngineMatch OcrEngineMatchWords(const QList<DrawnWord>& drawn, const QList<Ocr::Word>& found,
                                   bool straight, double centreTolerance = 6)
{
    OcrEngineMatch m;
    m.drawn = int(drawn.size());
    // The word list is short, so the same word is often drawn more than once. Marking a recognised
    // word as used keeps it from serving two drawn ones: "the" drawn twice and read once gives 1
    // of 2, not 2 of 2.
    QList<bool> used(found.size(), false);
    for (const DrawnWord& d : drawn) {
        int best = -1;
        // Larger than any distance on these pages, so the first candidate with the same text
        // replaces it.
        double bestDistance = 1e9;
        for (qsizetype i = 0; i < found.size(); ++i) {
            if (used[i] || found[i].text != d.text) continue;
            const QPointF c = QRectF(found[i].box).center();
            const double distance = std::hypot(c.x() - d.centre.x(), c.y() - d.centre.y());
            if (distance < bestDistance) {
                bestDistance = distance;
                best = int(i);
            }
        }
        // A miss is either a text with no unused match or a nearest match that lies too far off.
        // In both cases the recognised word stays free for a later drawn word.
        if (best < 0 || bestDistance > centreTolerance) {
            m.misses << d.text;
            continue;
        }
        used[best] = true;
        ++m.matched;
        m.worstCentre = std::max(m.worstCentre, bestDistance);
        // DrawnWord::box is measured on the straight page, while the centre has been carried
        // through the turn. On a turned page only the centres can be compared.
        if (straight) {
            const QRect f = found[best].box;
            const QRect b = d.box;
            for (int diff :
                 {f.left() - b.left(), f.top() - b.top(), f.right() - b.right(), f.bottom() - b.bottom()})
                m.worstEdge = std::max(m.worstEdge, double(std::abs(diff)));
        }
    }
    return m;
}

// A page fixed by its arguments: the same seed gives the same words. The defaults draw 6 lines of
// 7 words, 42 in all.
OcrEngineTestPages::Page OcrEnginePage(const char* family, double points, int bits, double degrees = 0,
                                       unsigned seed = 1, int lines = 6, int wordsPerLine = 7)
{
    return OcrEngineTestPages::render(OcrEngineTestPages::textLines(lines, wordsPerLine, seed),
                                      OcrEngineTestPages::font(QString::fromLatin1(family), points), bits,
                                      degrees);
}

// The result is returned by value, so it outlives the lease, which ends with this function. When
// no engine can be had, a default PageResult comes back, so callers should check ok before using
// the events.
Ocr::PageResult OcrEngineRecognise(const PixImage& image, int32_t mode = Ocr::PageMode)
{
    OcrEnginePool::Lease engine = OcrEnginePool::instance().acquire(QStringLiteral("eng"));
    if (!engine) return {};
    return engine->recognise(image, mode);
}

// One page to draw. Points become pixels at 300 dpi, so 10 points make a 42 pixel font; bits is 1
// or 8, and positive degrees turn the page anticlockwise.
struct OcrEngineCase
{
    const char* family;
    double points;
    int bits;
    double degrees;
};

class OcrEngineWords : public ::testing::TestWithParam<OcrEngineCase>
{
};

// The words come back with their text, their boxes where they were drawn (within a few
// pixels) and confidences, for several fonts, sizes, depths and skews.
TEST_P(OcrEngineWords, WordsComeBackWhereTheyWereDrawn)
{
    const OcrEngineCase c = GetParam();
    // The seed comes from size and depth, which varies the words between cases: 10 points at 1 bit
    // gives 101, at 8 bits 108. Cases equal in both, whatever their font or skew, share their
    // words.
    const Page page = OcrEnginePage(c.family, c.points, c.bits, c.degrees, unsigned(c.points * 10 + c.bits));
    const Ocr::PageResult result = OcrEngineRecognise(page.image);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.width, page.image.width());
    const QList<Ocr::Word> words = Ocr::wordsOf(result.events);
    const bool straight = c.degrees == 0;
    const OcrEngineMatch m = OcrEngineMatchWords(page.words, words, straight);
    // With 42 words drawn, 0.95 allows two misses (40 / 42 is about 0.952) but not three (39 / 42
    // is about 0.929).
    EXPECT_GE(m.recall(), 0.95) << "missed: " << m.misses.join(QLatin1Char(' ')).toStdString()
                                << "\nread: " << Ocr::textOf(result.events).toStdString();
    EXPECT_LE(m.worstCentre, 6.0);
    if (straight) {
        EXPECT_LE(m.worstEdge, 3.0);
    }
    int confident = 0;
    for (const Ocr::Word& w : words) {
        EXPECT_GE(w.confidence, 0);
        EXPECT_LE(w.confidence, 100);
        if (w.confidence >= Ocr::kSuspectBelow) ++confident;
    }
    // The division is in whole numbers and rounds down: of 42 words, 42 * 9 / 10 = 37 must reach
    // kSuspectBelow.
    EXPECT_GE(confident, int(words.size() * 9 / 10)) << "clean print is read with confidence";
}

INSTANTIATE_TEST_SUITE_P(
    Pages, OcrEngineWords,
    ::testing::Values(OcrEngineCase{"DejaVu Sans", 10, 1, 0}, OcrEngineCase{"DejaVu Sans", 10, 8, 0},
                      OcrEngineCase{"DejaVu Serif", 12, 1, 0}, OcrEngineCase{"DejaVu Serif", 9, 8, 0},
                      OcrEngineCase{"DejaVu Sans Mono", 11, 1, 0}, OcrEngineCase{"DejaVu Sans", 16, 8, 0},
                      OcrEngineCase{"DejaVu Sans", 11, 1, 3}, OcrEngineCase{"DejaVu Serif", 12, 8, -3},
                      OcrEngineCase{"DejaVu Sans Mono", 10, 8, 1.5},
                      OcrEngineCase{"DejaVu Serif", 14, 1, -2}),
    [](const ::testing::TestParamInfo<OcrEngineCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, and the
        // names must differ within the suite. That is why the blank goes from the family, a minus
        // becomes m and a decimal point p: DejaVu Serif, 12, 8, -3 gives
        // DejaVuSerif_12pt_8bit_m3deg, and 1.5 degrees ends in 1p5deg.
        QString name = QStringLiteral("%1_%2pt_%3bit_%4deg")
                           .arg(QString::fromLatin1(info.param.family).remove(QLatin1Char(' ')))
                           .arg(info.param.points)
                           .arg(info.param.bits)
                           .arg(info.param.degrees);
        name.replace(QLatin1Char('-'), QLatin1Char('m')).replace(QLatin1Char('.'), QLatin1Char('p'));
        return name.toStdString();
    });

// A full page of dense text turned by 2 or 3 degrees either way is read whole, with the
// boxes where the words lie on the turned page (Tesseract alone finds no text on it).
TEST(OcrEngineSkew, FullTurnedPageIsReadWithBoxesOnThePageAsGiven)
{
    for (double degrees : {-3.0, 2.0}) {
        // 2480 by 3508 pixels is an A4 sheet at 300 dpi. The page turned by -3 degrees is drawn in
        // 1 bit and the one turned by 2 degrees in grey, so both depths are covered.
        const Page page = OcrEngineTestPages::render(
            OcrEngineTestPages::textLines(45, 10, 77),
            OcrEngineTestPages::font(QStringLiteral("DejaVu Serif"), 10), degrees < 0 ? 1 : 8, degrees,
            QSize(2480, 3508), QPoint(250, 250), 1.25);
        const Ocr::PageResult result = OcrEngineRecognise(page.image);
        ASSERT_TRUE(result.ok);
        const OcrEngineMatch m = OcrEngineMatchWords(page.words, Ocr::wordsOf(result.events), false);
        // The page holds 45 * 10 = 450 words, so at most 22 of them may be missed.
        EXPECT_GE(m.recall(), 0.95) << degrees << " degrees, missed " << m.misses.size() << " of " << m.drawn;
        EXPECT_LE(m.worstCentre, 6.0);
    }
}

// The stream has the shape callers rely on: each character's box right after it, blanks
// between words without boxes, one line end per line drawn, blocks opened and closed with
// the same number, uncertainty only right after a box.
TEST(OcrEngineEvents, StreamHasCharactersBoxesLinesAndBlocks)
{
    // Two paragraphs far apart: two blocks.
    QList<QStringList> first = OcrEngineTestPages::textLines(3, 6, 7);
    QList<QStringList> second = OcrEngineTestPages::textLines(2, 6, 8);
    const QFont f = OcrEngineTestPages::font(QStringLiteral("DejaVu Sans"), 12);
    // Both pages have the same size, with the first paragraph starting at y = 150 and the second
    // at y = 900. The band from y = 800 down can then be moved from b to the same place in a,
    // leaving a wide gap between the paragraphs.
    Page a = OcrEngineTestPages::render(first, f, 8, 0, QSize(2000, 1400), QPoint(150, 150), 1.15);
    const Page b = OcrEngineTestPages::render(second, f, 8, 0, QSize(2000, 1400), QPoint(150, 900), 1.15);
    // Both paragraphs on one page: take b's pixels into a.
    ASSERT_TRUE(ImageOps::paste(a.image, QRect(0, 800, 2000, 600), [&] {
        // crop() changes the image it is given, and b is still const, so the cut is made on a
        // copy.
        PixImage part = b.image;
        // EXPECT_TRUE rather than ASSERT_TRUE, because a failing ASSERT returns without a value
        // and this lambda has to return an image.
        EXPECT_TRUE(ImageOps::crop(part, QRect(0, 800, 2000, 600)));
        return part;
    }()));
    const Ocr::PageResult result = OcrEngineRecognise(a.image);
    ASSERT_TRUE(result.ok);
    const QList<Ocr::OcrEvent>& ev = result.events;
    ASSERT_FALSE(ev.isEmpty());

    // openBlock holds the number of the block that is open, with 0 for none. This works because
    // blocks are expected to be numbered from 1.
    int lineEnds = 0, openBlock = 0, blocks = 0, characters = 0;
    for (qsizetype i = 0; i < ev.size(); ++i) {
        const Ocr::OcrEvent& e = ev[i];
        // Boxes are dealt with here and skipped, so the switch below sees only the other events.
        // The check on i comes first because the lines after it read the event before.
        if (e.kind == Ocr::OcrEvent::CharBox) {
            ASSERT_GT(i, 0);
            EXPECT_EQ(ev[i - 1].kind, Ocr::OcrEvent::Output);
            EXPECT_EQ(ev[i - 1].type, Ocr::CharacterEvent) << "a box follows its character";
            EXPECT_NE(ev[i - 1].value, Ocr::kBlank) << "blanks have no box";
            continue;
        }
        switch (e.type) {
        case Ocr::BlockMarkerEvent:
            EXPECT_EQ(openBlock, 0) << "blocks do not nest";
            openBlock = e.value;
            // Blocks must be numbered 1, 2 and so on in the order they open, without a gap.
            EXPECT_EQ(e.value, ++blocks);
            break;
        case Ocr::BlockEndEvent:
            EXPECT_EQ(e.value, openBlock);
            openBlock = 0;
            break;
        case Ocr::LineEndEvent:
            EXPECT_EQ(e.value, Ocr::kLineEndValue);
            ++lineEnds;
            break;
        case Ocr::CharacterEvent:
            EXPECT_NE(openBlock, 0) << "characters lie inside a block";
            if (e.value != Ocr::kBlank) {
                ++characters;
                // Fatal, since the next line reads the event after this one. A stream that ended
                // on a character without a box would otherwise be read past its end.
                ASSERT_LT(i + 1, ev.size());
                EXPECT_EQ(ev[i + 1].kind, Ocr::OcrEvent::CharBox) << "every character has its box next";
            } else {
                EXPECT_NE(ev[i - 1].type, Ocr::LineEndEvent) << "no blank starts a line";
            }
            break;
        case Ocr::UncertainEvent:
            EXPECT_EQ(ev[i - 1].kind, Ocr::OcrEvent::CharBox) << "uncertainty follows the character's box";
            // Only Rejected and Suspect are expected in this stream; a LookAlike value here would
            // fail the test.
            EXPECT_TRUE(e.value == Ocr::Rejected || e.value == Ocr::Suspect);
            break;
        default:
            ADD_FAILURE() << "unexpected event type " << e.type;
        }
    }
    EXPECT_EQ(openBlock, 0);
    EXPECT_EQ(blocks, 2) << Ocr::textOf(ev).toStdString();
    EXPECT_EQ(lineEnds, 5);
    // Counts the letters drawn without the blanks between words, to match the counter above, which
    // leaves out kBlank. The tolerance is one in fifty, rounded down: 170 letters would allow 3
    // more or fewer.
    int drawnCharacters = 0;
    for (const QStringList& l : first + second)
        for (const QString& w : l)
            drawnCharacters += int(w.size());
    EXPECT_NEAR(characters, drawnCharacters, drawnCharacters / 50);

    // Lines come back in the order drawn, with their words.
    const QStringList text = Ocr::textOf(ev).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three lines of the first paragraph and two of the second. The size is settled first because
    // text[4], the last line of the second paragraph, is read below.
    ASSERT_EQ(text.size(), 5);
    EXPECT_EQ(text[0], first[0].join(QLatin1Char(' ')));
    EXPECT_EQ(text[4], second[1].join(QLatin1Char(' ')));
}

// A page with nothing on it gives no events; an upside-down page is read with many more
// uncertain characters than the upright one, which reads with few.
TEST(OcrEngineEvents, BlankAndUpsideDownPages)
{
    const PixImage blank = PixImage::blank(1600, 1200, 1, Qt::white);
    const Ocr::PageResult none = OcrEngineRecognise(blank);
    // Finding no text counts as success: ok is true and only the list of events is empty.
    ASSERT_TRUE(none.ok) << none.error.toStdString();
    EXPECT_TRUE(none.events.isEmpty());

    const Page page = OcrEnginePage("DejaVu Serif", 11, 1, 0, 5, 8, 7);
    // The uncertain characters as a percentage of the boxed ones, so 3 marks on 200 boxes give
    // 1.5. A page on which nothing was read counts as 100, the worst share, which keeps an unread
    // upright page from passing as a good one.
    const auto rejectShare = [](const Ocr::PageResult& r) {
        int chars = 0, uncertain = 0;
        for (const Ocr::OcrEvent& e : r.events) {
            if (e.kind == Ocr::OcrEvent::CharBox) ++chars;
            if (e.kind == Ocr::OcrEvent::Output && e.type == Ocr::UncertainEvent) ++uncertain;
        }
        return chars ? 100.0 * uncertain / chars : 100.0;
    };
    const double upright = rejectShare(OcrEngineRecognise(page.image));
    // rotate() works on the image it is given, so it gets a copy, and page keeps the upright one.
    PixImage turned = page.image;
    ASSERT_TRUE(ImageOps::rotate(turned, 180));
    const double upsideDown = rejectShare(OcrEngineRecognise(turned));
    EXPECT_LT(upright, 5.0);
    EXPECT_GT(upsideDown, upright + 10) << "upright " << upright << "%, upside down " << upsideDown << "%";
}

// The flat routines: an area cut from a page and read as a zone gives that line's text,
// with boxes in pixels of the area.
TEST(OcrEngineFlat, AreaOfAPageReadsAsAZone)
{
    // Images and handlers stay with the flat routines between calls instead of in an object of the
    // test, so the test starts from a reset state and leaves one behind.
    PLOCR_DLL::Reset();
    const Page page = OcrEnginePage("DejaVu Sans", 12, 1, 0, 11, 5, 6);
    const int32_t image = PLOCR_DLL::AddImg(page.image);
    ASSERT_NE(image, 0);
    // The area around line 2.
    QRect lineBox;
    // Uniting an empty QRect with a word's box gives that box, so the first word of the line sets
    // lineBox and the others widen it.
    for (const DrawnWord& w : page.words)
        if (w.line == 2) lineBox = lineBox.united(w.box);
    // The margin leaves white around the line without reaching its neighbours: lines are drawn 1.6
    // font heights apart, which leaves more than 15 pixels between them at this size.
    const QRect area = lineBox.adjusted(-20, -15, 20, 15);
    const int32_t cut =
        PLOCR_DLL::ExtractImgArea(image, area.left(), area.top(), area.width(), area.height());
    ASSERT_NE(cut, 0) << PLOCR_DLL::LastError().toStdString();
    int16_t w = 0, h = 0, xr = 0, yr = 0;
    ASSERT_TRUE(PLOCR_DLL::GetImgSize(cut, w, h));
    EXPECT_EQ(QSize(w, h), area.size());
    ASSERT_TRUE(PLOCR_DLL::GetImgRes(cut, xr, yr));
    EXPECT_EQ(xr, 300);
    EXPECT_EQ(yr, 300);

    QString text;
    QList<QRect> boxes;
    int progressCalls = 0;
    // The bar marks a line end, so the comparison below also shows that exactly one line was read.
    // A neighbouring line caught by the area would add its own text and a second bar.
    PLOCR_DLL::OCRSetOutputHandler([&](int32_t type, int32_t value) {
        if (type == Ocr::CharacterEvent && value > 0) text += QChar(value);
        if (type == Ocr::LineEndEvent) text += QLatin1Char('|');
    });
    PLOCR_DLL::OCRSetOutputCharHandler(
        [&](int32_t flags, int32_t, int32_t l, int32_t t, int32_t wd, int32_t ht) {
            // Calls that carry kCountOnlyFlag are left out, so boxes holds only the rectangles
            // meant as places of characters.
            if (!(flags & Ocr::kCountOnlyFlag)) boxes.append(QRect(l, t, wd, ht));
        });
    // Returning 0 lets the run go on; the value that ends it is Ocr::kStopRun.
    PLOCR_DLL::OCRSetProgressHandler([&](int32_t) {
        ++progressCalls;
        return 0;
    });
    PLOCR_DLL::SetOutputMode(Ocr::ZoneMode);
    ASSERT_TRUE(PLOCR_DLL::SetLanguage(1, QString()));
    ASSERT_TRUE(PLOCR_DLL::OCROnArea(cut, 1)) << PLOCR_DLL::LastError().toStdString();
    EXPECT_EQ(text, page.lines[2].join(QLatin1Char(' ')) + QLatin1Char('|'));
    EXPECT_GT(progressCalls, 0);
    ASSERT_FALSE(boxes.isEmpty());
    // The first character's box lies at the first word's place within the area.
    const QRect firstWord = page.words[0].box; // any word of line 0 starts at the same x
    // The area starts 20 pixels left of the line's ink, so the first box should start near x = 20.
    // The 3 pixels leave room for first letters whose ink starts a little further in or out.
    EXPECT_NEAR(boxes.first().left(), firstWord.left() - area.left(), 3);
    for (const QRect& b : boxes)
        EXPECT_TRUE(QRect(0, 0, w, h).contains(b)) << b.x() << "," << b.y();

    // An area that misses the page gives no image.
    EXPECT_EQ(PLOCR_DLL::ExtractImgArea(image, 5000, 5000, 10, 10), 0);
    PLOCR_DLL::Reset();
}

// The progress handler stops a run: asked after each line end, 99 ends the events there
// (a zone read to a row limit); 99 while the engine reads ends the run without events.
TEST(OcrEngineFlat, ProgressHandlerStopsTheRun)
{
    PLOCR_DLL::Reset();
    const Page page = OcrEnginePage("DejaVu Sans", 12, 8, 0, 3, 4, 5);
    const int32_t image = PLOCR_DLL::AddImg(page.image);
    int lines = 0, characters = 0;
    PLOCR_DLL::OCRSetOutputHandler([&](int32_t type, int32_t value) {
        if (type == Ocr::LineEndEvent) ++lines;
        if (type == Ocr::CharacterEvent && value > 0) ++characters;
    });
    // Captured by reference, as is lines, so one handler serves both runs: it never stops the
    // first and stops the second once two lines have ended.
    bool stopAfterLine = false;
    PLOCR_DLL::OCRSetProgressHandler(
        [&](int32_t) { return stopAfterLine && lines >= 2 ? Ocr::kStopRun : 0; });
    ASSERT_TRUE(PLOCR_DLL::OCR(image, 1));
    EXPECT_EQ(lines, 4);
    // The count has to start again at 0. Left at 4 from the first run, it would make the handler
    // stop the second run at its first call.
    lines = 0;
    stopAfterLine = true;
    ASSERT_TRUE(PLOCR_DLL::OCR(image, 1)) << "a stopped run is no failure";
    // The handler is asked after the second line end and returns kStopRun, so the other two of the
    // four lines are not sent.
    EXPECT_EQ(lines, 2);

    lines = characters = 0;
    // Stops at the first call, before a character or line end has been sent, yet OCR() still
    // returns true.
    PLOCR_DLL::OCRSetProgressHandler([](int32_t) { return Ocr::kStopRun; });
    ASSERT_TRUE(PLOCR_DLL::OCR(image, 1));
    EXPECT_EQ(characters, 0);
    EXPECT_EQ(lines, 0);
    PLOCR_DLL::Reset();
}

// Documents: pages by 0-based index, owned by the document; resolution, size, margins,
// black borders, rotation and saving.
TEST(OcrEngineFlat, DocumentsAndImageOperations)
{
    PLOCR_DLL::Reset();
    TempFolder folder;
    const QString path = folder.file(QStringLiteral("doc.tif"));
    ImageFiles::SaveOptions options;
    // Width and black area differ from page to page (1000, 1100, 1200 wide; left edge 200, 201,
    // 202), so a page fetched by the wrong index would show. The first page is written with append
    // off and the other two are added to the same file.
    for (int p = 0; p < 3; ++p) {
        PixImage page = PixImage::blank(1000 + 100 * p, 800, 1, Qt::white);
        page.setResolution(300, 300);
        ASSERT_TRUE(ImageOps::fill(page, QRect(200 + p, 150, 400, 300), Qt::black));
        options.append = p > 0;
        ASSERT_TRUE(ImageFiles::writePage(path, page, {}, options));
    }
    const int32_t doc = PLOCR_DLL::LoadMultipleImg(path);
    ASSERT_NE(doc, 0);
    EXPECT_EQ(PLOCR_DLL::GetNbImages(doc), 3);
    const int32_t second = PLOCR_DLL::GetImage(doc, 1);
    ASSERT_NE(second, 0);
    EXPECT_EQ(PLOCR_DLL::GetImage(doc, 1), second) << "the document keeps its pages";
    EXPECT_EQ(PLOCR_DLL::GetImage(doc, 3), 0);
    int16_t w = 0, h = 0, l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(PLOCR_DLL::GetImgSize(second, w, h));
    EXPECT_EQ(w, 1100);
    EXPECT_EQ(h, 800);
    ASSERT_NE(PLOCR_DLL::GetImgPageMargins(second, l, t, r, b), 0);
    // Margins are the first and last black pixel on each axis, both included: 201 + 400 - 1 = 600
    // and 150 + 300 - 1 = 449.
    EXPECT_EQ(QList<int>({l, t, r, b}), QList<int>({201, 150, 600, 449}));

    // A speck is no print; a blank page has no margins.
    const int32_t blank = PLOCR_DLL::AddImg(PixImage::blank(500, 500, 8, Qt::white));
    EXPECT_EQ(PLOCR_DLL::GetImgPageMargins(blank, l, t, r, b), 0);
    // If the 2 by 2 speck counted, left and top would both be 10. Expected are the edges of the
    // larger area: 100 to 149 across and 120 to 139 down.
    PixImage specked = PixImage::blank(500, 500, 1, Qt::white);
    ASSERT_TRUE(ImageOps::fill(specked, QRect(10, 10, 2, 2), Qt::black));
    ASSERT_TRUE(ImageOps::fill(specked, QRect(100, 120, 50, 20), Qt::black));
    ASSERT_NE(PLOCR_DLL::GetImgPageMargins(PLOCR_DLL::AddImg(specked), l, t, r, b), 0);
    EXPECT_EQ(QList<int>({l, t, r, b}), QList<int>({100, 120, 149, 139}));

    // Black borders along two edges are made white; the print inside stays; the size too.
    for (int bits : {1, 8, 24}) {
        PixImage bordered = PixImage::blank(600, 400, bits, Qt::white);
        ASSERT_TRUE(ImageOps::fill(bordered, QRect(0, 0, 30, 400), Qt::black));
        // The bottom border is a very dark grey, not pure black, so at 8 and 24 bits the routine
        // also has to take nearly black pixels as border.
        ASSERT_TRUE(ImageOps::fill(bordered, QRect(0, 380, 600, 20), QColor(20, 20, 20)));
        ASSERT_TRUE(ImageOps::fill(bordered, QRect(200, 100, 100, 50), Qt::black));
        const int32_t handle = PLOCR_DLL::AddImg(bordered);
        ASSERT_TRUE(PLOCR_DLL::EraseBlackBordersImg(handle)) << bits;
        ASSERT_NE(PLOCR_DLL::GetImgPageMargins(handle, l, t, r, b), 0);
        EXPECT_EQ(QList<int>({l, t, r, b}), QList<int>({200, 100, 299, 149})) << bits;
        ASSERT_TRUE(PLOCR_DLL::GetImgSize(handle, w, h));
        EXPECT_EQ(QSize(w, h), QSize(600, 400));
    }

    // Turned by 180 degrees the print moves to the opposite corner.
    ASSERT_TRUE(PLOCR_DLL::RotateImg(second, 180));
    ASSERT_NE(PLOCR_DLL::GetImgPageMargins(second, l, t, r, b), 0);
    // A half turn sends x to 1099 - x and y to 799 - y, which swaps the sides: the old right edge
    // 600 becomes the left edge 499, the old left edge 201 the right edge 898, and 150 to 449 down
    // becomes 350 to 649.
    EXPECT_EQ(QList<int>({l, t, r, b}), QList<int>({1100 - 601, 800 - 450, 1100 - 202, 800 - 151}));
    const QString saved = folder.file(QStringLiteral("saved.tif"));
    ASSERT_TRUE(PLOCR_DLL::SaveImg(saved, second));
    const int32_t reloaded = PLOCR_DLL::LoadImg(saved);
    ASSERT_NE(reloaded, 0);
    ASSERT_NE(PLOCR_DLL::GetImgPageMargins(reloaded, l, t, r, b), 0);
    // The left edge is 499 only if the turned image was saved; the page as it was in the document
    // has 201.
    EXPECT_EQ(l, 1100 - 601);

    PLOCR_DLL::FreeMultipleImg(doc);
    // The handle came from GetImage() and belongs to the document, so it must not be used once the
    // document has been freed.
    EXPECT_FALSE(PLOCR_DLL::GetImgSize(second, w, h)) << "pages go with their document";
    EXPECT_EQ(PLOCR_DLL::LoadImg(folder.file(QStringLiteral("missing.tif"))), 0);
    EXPECT_FALSE(PLOCR_DLL::LastError().isEmpty());
    PLOCR_DLL::Reset();
}

// A language whose data is not installed gives a clear error naming the data and the
// Debian package, and runs fail with it instead of reading with another language.
TEST(OcrEngineLanguages, MissingLanguageGivesAClearError)
{
    // Several numbers may share a language: 1, 4 and 5 all give English. A number without a
    // language gives an empty name.
    EXPECT_EQ(Ocr::languageOfNumber(1), QStringLiteral("eng"));
    EXPECT_EQ(Ocr::languageOfNumber(2), QStringLiteral("fra"));
    EXPECT_EQ(Ocr::languageOfNumber(3), QStringLiteral("nld"));
    EXPECT_EQ(Ocr::languageOfNumber(4), QStringLiteral("eng"));
    EXPECT_EQ(Ocr::languageOfNumber(5), QStringLiteral("eng"));
    EXPECT_EQ(Ocr::languageOfNumber(9), QString());
    for (int32_t n = 1; n <= 5; ++n) {
        QString error;
        EXPECT_TRUE(Ocr::languageInstalled(Ocr::languageOfNumber(n), &error)) << error.toStdString();
    }

    // A data folder holding English only.
    TempFolder folder;
    // Links to the installed English data, so it has to be made while dataFolder() still names the
    // folder in use before the change.
    ASSERT_TRUE(QFile::link(Ocr::dataFolder() + QStringLiteral("/eng.traineddata"),
                            folder.file(QStringLiteral("eng.traineddata"))));
    Ocr::setDataFolder(folder.path());
    // An engine already made from the earlier folder could otherwise be leased again, and the new
    // folder would not be put to the test.
    OcrEnginePool::instance().clear();
    PLOCR_DLL::Reset();
    int events = 0;
    PLOCR_DLL::OCRSetOutputHandler([&](int32_t, int32_t) { ++events; });
    const int32_t image = PLOCR_DLL::AddImg(OcrEnginePage("DejaVu Sans", 12, 1, 0, 1, 2, 3).image);

    EXPECT_FALSE(PLOCR_DLL::SetLanguage(2, QStringLiteral("/opt/velmora")));
    const QString error = PLOCR_DLL::LastError();
    EXPECT_TRUE(error.contains(QStringLiteral("fra.traineddata"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("tesseract-ocr-fra"))) << error.toStdString();
    // The failed SetLanguage() has a lasting effect: the next run fails with the same message and
    // sends no event.
    EXPECT_FALSE(PLOCR_DLL::OCR(image, 1));
    EXPECT_EQ(PLOCR_DLL::LastError(), error);
    EXPECT_EQ(events, 0);

    OcrEngine engine;
    EXPECT_FALSE(engine.init(QStringLiteral("nld")));
    EXPECT_TRUE(engine.lastError().contains(QStringLiteral("tesseract-ocr-nld")));
    // An engine whose init() failed can still be asked to read; it answers with a result that is
    // not ok.
    EXPECT_FALSE(engine.recognise(PixImage::blank(10, 10, 1, Qt::white), Ocr::PageMode).ok);

    // English is there: it reads.
    EXPECT_TRUE(PLOCR_DLL::SetLanguage(4, QStringLiteral("/opt/velmora")));
    EXPECT_TRUE(PLOCR_DLL::OCR(image, 1)) << PLOCR_DLL::LastError().toStdString();
    EXPECT_GT(events, 0);

    // The temporary folder goes away with this test, so the setting is changed first. Clearing the
    // pool keeps engines made under that folder from being leased by later tests.
    Ocr::setDataFolder(QString());
    OcrEnginePool::instance().clear();
    PLOCR_DLL::Reset();
}

// Engines are made once per language and reused.
TEST(OcrEnginePooling, EnginesAreReusedPerLanguage)
{
    // A pool of its own rather than the shared instance(), so that the counts are not affected by
    // engines other tests have made.
    OcrEnginePool pool;
    QString error;
    {
        OcrEnginePool::Lease a = pool.acquire(QStringLiteral("eng"), &error);
        ASSERT_TRUE(a) << error.toStdString();
        OcrEnginePool::Lease b = pool.acquire(QStringLiteral("eng"));
        ASSERT_TRUE(b);
        EXPECT_NE(a.get(), b.get()) << "a busy engine is not handed out twice";
        // Both leases are alive at once, so the second could not reuse the first engine and a
        // second one had to be made.
        EXPECT_EQ(pool.created(QStringLiteral("eng")), 2);
    }
    // The leases ended with the block above, and each gave its engine back to the pool instead of
    // destroying it.
    EXPECT_EQ(pool.idle(QStringLiteral("eng")), 2);
    // Each lease ends with its pass of the loop, so an idle engine is there every time; the count
    // of 2 checked further down shows that none was added.
    for (int i = 0; i < 3; ++i) {
        OcrEnginePool::Lease again = pool.acquire(QStringLiteral("eng"));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->language(), QStringLiteral("eng"));
    }
    OcrEnginePool::Lease french = pool.acquire(QStringLiteral("fra"));
    ASSERT_TRUE(french);
    EXPECT_EQ(pool.created(QStringLiteral("eng")), 2);
    EXPECT_EQ(pool.created(QStringLiteral("fra")), 1);
    // Gives the French engine back before the pool is cleared, so no lease is out at that moment.
    french.reset();
    pool.clear();
    EXPECT_EQ(pool.idle(QStringLiteral("eng")), 0);
    EXPECT_FALSE(pool.acquire(QStringLiteral("xx-none"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("tesseract-ocr-xx-none"))) << error.toStdString();
}

// Many pages in parallel: results come in page order with the same events as one engine
// reading them one after another.
TEST(OcrEngineRunner, ParallelResultsComeInPageOrderAndMatchTheSerialRun)
{
    QList<PixImage> pages;
    QList<QList<QStringList>> texts;
    // Pages 0 and 3 are grey and the others 1 bit; even pages have 7 lines and odd ones 2. The
    // seed changes with p, so each page has words of its own.
    for (int p = 0; p < 6; ++p) {
        // Pages of different lengths, so they finish out of order.
        const Page page = OcrEnginePage(p % 2 ? "DejaVu Serif" : "DejaVu Sans", 11, p % 3 ? 1 : 8, 0, 100 + p,
                                        p % 2 ? 2 : 7, 6);
        pages.append(page.image);
        texts.append(page.lines);
    }
    QList<Ocr::PageResult> serial;
    {
        // One engine reads all the pages in turn to give the reference. The inner block hands it
        // back to the pool before the runner starts.
        OcrEnginePool::Lease engine = OcrEnginePool::instance().acquire(QStringLiteral("eng"));
        ASSERT_TRUE(engine);
        for (const PixImage& p : pages)
            serial.append(engine->recognise(p, Ocr::PageMode));
    }

    OcrPageRunner runner;
    runner.setMaxWorkers(3);
    QList<int> order;
    QList<Ocr::PageResult> delivered;
    // A lambda connected without a context object runs directly in the thread that emits the
    // signal. It appends to plain lists, and their order is what the test checks.
    QObject::connect(&runner, &OcrPageRunner::pageRecognised, [&](int index, const Ocr::PageResult& r) {
        order.append(index);
        delivered.append(r);
    });
    // Made before start(), so the signal cannot be missed however soon the run ends.
    QSignalSpy finished(&runner, &OcrPageRunner::finished);
    ASSERT_TRUE(runner.start(pages));
    EXPECT_EQ(runner.workersUsed(), 3);
    EXPECT_FALSE(runner.start(pages)) << "one run at a time";
    ASSERT_TRUE(caughtOrWait(finished));
    EXPECT_EQ(finished.size(), 1);
    // The signal's argument tells whether the run was cancelled.
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(order, QList<int>({0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(delivered.size(), 6);
    for (int p = 0; p < 6; ++p) {
        ASSERT_TRUE(delivered[p].ok) << p << delivered[p].error.toStdString();
        // Events must be equal one by one, boxes and uncertainty included, so a reading may not
        // depend on which worker did it or on what its engine read before.
        EXPECT_EQ(delivered[p].events, serial[p].events) << "page " << p;
        // Compares with the text drawn on page p as well, since equality with the serial run alone
        // would not show that the reading is right.
        EXPECT_TRUE(Ocr::textOf(delivered[p].events).startsWith(texts[p][0].join(QLatin1Char(' '))))
            << Ocr::textOf(delivered[p].events).toStdString();
    }
    EXPECT_EQ(runner.results().size(), 6);

    // The blocking form gives the same. The loader runs on the workers: it reads the list
    // without detaching it (the runner above still shares it).
    const QList<Ocr::PageResult> all = OcrPageRunner::recogniseAll(
        int(pages.size()), [&](int i, PixImage* page, QString*) { return *page = pages.at(i), true; },
        QStringLiteral("eng"), Ocr::PageMode, 4);
    ASSERT_EQ(all.size(), 6);
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(all[p].events, serial[p].events) << "page " << p;
}

// A page that cannot be loaded fails alone; cancelling stops the run and says so.
TEST(OcrEngineRunner, LoadFailureAndCancel)
{
    const Page page = OcrEnginePage("DejaVu Sans", 12, 1, 0, 9, 3, 5);
    OcrPageRunner runner;
    runner.setMaxWorkers(2);
    // The index starts at 0, so i == 1 is the second page. Returning false fails that page, and
    // the text put into error becomes the error of its result.
    ASSERT_TRUE(runner.start(3, [&](int i, PixImage* p, QString* error) {
        if (i == 1) {
            *error = QStringLiteral("page 2 is unreadable");
            return false;
        }
        *p = page.image;
        return true;
    }));
    runner.wait();
    const QList<Ocr::PageResult> results = runner.results();
    // The failed page keeps its place in the list, so an index into results is still the page's
    // index.
    ASSERT_EQ(results.size(), 3);
    EXPECT_TRUE(results[0].ok);
    EXPECT_FALSE(results[1].ok);
    EXPECT_EQ(results[1].error, QStringLiteral("page 2 is unreadable"));
    EXPECT_TRUE(results[2].ok);
    EXPECT_FALSE(runner.isRunning());

    // Forty copies of a page of 12 * 8 = 96 words make the run long enough for cancel() to arrive
    // while pages are still unread.
    QList<PixImage> many(40, OcrEnginePage("DejaVu Serif", 10, 8, 0, 4, 12, 8).image);
    // The runner is used a second time here, and the spies are made only now, so they count the
    // signals of this run alone.
    QSignalSpy finished(&runner, &OcrPageRunner::finished);
    QSignalSpy pagesDone(&runner, &OcrPageRunner::pageRecognised);
    ASSERT_TRUE(runner.start(many));
    runner.cancel();
    ASSERT_TRUE(caughtOrWait(finished));
    EXPECT_TRUE(finished.first().first().toBool()) << "finished says cancelled";
    // A cancelled run still emits pageRecognised for the pages it did not read, so a caller that
    // counts pages reaches the full number.
    EXPECT_EQ(pagesDone.size(), 40) << "every page is accounted for, in order";
    // Counts pages that were read to their end: ok and not stopped. How many there are depends on
    // timing, so the test asks only that they are fewer than all 40.
    int read = 0;
    for (const Ocr::PageResult& r : runner.results())
        read += r.ok && !r.stopped;
    EXPECT_LT(read, 40);
}

} // namespace
