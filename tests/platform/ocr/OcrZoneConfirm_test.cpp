// A zone reading confirmed by a second reading: characters the two readings disagree on
// lose their confidence (so the field's confidence threshold flags them), and readings
// that agree, or that are already flagged, are left as they are.

#include "OcrEngineTestPages.h"

#include "platform/ocr/OcrEngine.h"
#include "platform/ocr/OcrEnginePool.h"
#include "platform/ocr/PLOCR_DLL.h"

#include <gtest/gtest.h>

namespace {

// A stream as the engine makes it: each character with its box (confidence), words
// parted by blanks, lines by line ends.
QList<Ocr::OcrEvent> OcrZoneConfirmStream(const QString& text, int confidence = 95)
{
    QList<Ocr::OcrEvent> events{Ocr::OcrEvent::output(Ocr::BlockMarkerEvent, 1)};
    int x = 0;
    for (const QChar c : text) {
        if (c == u'|') {
            events.append(Ocr::OcrEvent::output(Ocr::LineEndEvent, Ocr::kLineEndValue));
            continue;
        }
        events.append(Ocr::OcrEvent::output(Ocr::CharacterEvent, c.unicode()));
        if (c == u' ') continue;
        events.append(Ocr::OcrEvent::box(0, confidence, QRect(x, 0, 10, 20)));
        x += 12;
    }
    events.append(Ocr::OcrEvent::output(Ocr::LineEndEvent, Ocr::kLineEndValue));
    events.append(Ocr::OcrEvent::output(Ocr::BlockEndEvent, 1));
    return events;
}

// The characters of a stream with their confidence and whether they were reported
// uncertain: "9:50?" for a 9 of confidence 50 reported suspect.
QStringList OcrZoneConfirmMarks(const QList<Ocr::OcrEvent>& events)
{
    QStringList marks;
    for (const Ocr::OcrEvent& e : events) {
        if (e.kind == Ocr::OcrEvent::CharBox)
            marks.last() += QStringLiteral(":%1").arg(e.confidence);
        else if (e.type == Ocr::CharacterEvent && e.value != Ocr::kBlank)
            marks.append(QString(QChar(e.value)));
        else if (e.type == Ocr::UncertainEvent)
            marks.last() += u'?';
    }
    return marks;
}

Ocr::PageResult OcrZoneConfirmRead(OcrEngine& engine, const PixImage& zone)
{
    Ocr::PageResult result = engine.recognise(zone, Ocr::ZoneMode);
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    return result;
}

PixImage OcrZoneConfirmZone(const QString& text)
{
    const QFont f = OcrEngineTestPages::font(QStringLiteral("DejaVu Serif"), 14);
    return OcrEngineTestPages::render({{text}}, f, 1, 0, QSize(500, 140), QPoint(30, 40)).image;
}

} // namespace

TEST(OcrZoneConfirm, CharactersTheSecondReadingDoesNotHoldAreMarked)
{
    struct Case
    {
        const char* name;
        const char* primary;
        const char* second;
        QStringList marks;
        int lookAlikes = 0; // of the marks, those reported look-alikes (confidence kept)
    };
    const QList<Case> cases{
        {"same reading", "5955.65", "5955.65", {"5:95", "9:95", "5:95", "5:95", ".:95", "6:95", "5:95"}},
        {"first digit differs",
         "9955.65",
         "5955.65",
         {"9:50?", "9:95", "5:95", "5:95", ".:95", "6:95", "5:95"}},
        {"last letter differs",
         "KOWALSKT",
         "KOWALSKI",
         {"K:95", "O:95", "W:95", "A:95", "L:95", "S:95", "K:95", "T:50?"}},
        {"a word split in two where the second reading has one: the character before the blank",
         "AB CD|EF",
         "ABCD EF",
         {"A:95", "B:50?", "C:95", "D:95", "E:95", "F:95"}},
        {"line ends, and a blank the first reading does not have, do not count",
         "ABCD|EF",
         "AB CD EF",
         {"A:95", "B:95", "C:95", "D:95", "E:95", "F:95"}},
        {"a character more in the second reading", "12", "1x2", {"1:95", "2:95"}},
        {"a character less in the second reading", "123", "13", {"1:95", "2:50?", "3:95"}},
        {"nothing read the second time", "42", "", {"4:50?", "2:50?"}},
        // A letter the second reading sees as the digit it looks like, or the other way
        // round, is reported a look-alike: the field may know which it is.
        {"an O read as a nought the second time",
         "POO87052",
         "PO087052",
         {"P:95", "O:95", "O:95?", "8:95", "7:95", "0:95", "5:95", "2:95"},
         1},
        {"a one read as an l, an S as a 5",
         "1lan S5",
         "llan 55",
         {"1:95?", "l:95", "a:95", "n:95", "S:95?", "5:95"},
         2},
        {"two letters are no look-alikes", "QO", "OO", {"Q:50?", "O:95"}},
        {"a digit the second reading has as an unlike letter", "PO4", "POA", {"P:95", "O:95", "4:50?"}},
        {"a character more is no look-alike", "POQ0", "PO0", {"P:95", "O:95", "Q:50?", "0:95"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Ocr::OcrEvent> primary = OcrZoneConfirmStream(QString::fromLatin1(c.primary));
        const QList<Ocr::OcrEvent> second =
            *c.second ? OcrZoneConfirmStream(QString::fromLatin1(c.second)) : QList<Ocr::OcrEvent>{};
        int lookAlikes = -1;
        const int marked = Ocr::markUnconfirmed(primary, second, &lookAlikes);
        EXPECT_EQ(OcrZoneConfirmMarks(primary), c.marks);
        EXPECT_EQ(marked, c.marks.filter(QStringLiteral("?")).size() - c.lookAlikes);
        EXPECT_EQ(lookAlikes, c.lookAlikes);
        for (const Ocr::OcrEvent& e : primary)
            if (e.kind == Ocr::OcrEvent::Output && e.type == Ocr::UncertainEvent && c.lookAlikes > 0 &&
                marked == 0) {
                EXPECT_EQ(e.value, Ocr::LookAlike);
            }
        EXPECT_EQ(Ocr::textOf(primary), Ocr::textOf(OcrZoneConfirmStream(QString::fromLatin1(c.primary))))
            << "the text read stays as it was";
    }
}

TEST(OcrZoneConfirm, AnUncertainCharacterIsNotReportedTwiceAndKeepsALowerConfidence)
{
    QList<Ocr::OcrEvent> primary = OcrZoneConfirmStream(QStringLiteral("AB"));
    primary[2].confidence = 20; // A's box
    primary.insert(3, Ocr::OcrEvent::output(Ocr::UncertainEvent, Ocr::Rejected));
    EXPECT_EQ(Ocr::markUnconfirmed(primary, OcrZoneConfirmStream(QStringLiteral("XY"))), 2);
    EXPECT_EQ(OcrZoneConfirmMarks(primary), (QStringList{"A:20?", "B:50?"}));
    EXPECT_EQ(Ocr::lowestConfidence(primary), 20);
    EXPECT_EQ(Ocr::lowestConfidence({}), -1);

    // Streams too long to compare are left as they are.
    QList<Ocr::OcrEvent> page = OcrZoneConfirmStream(QString(2500, u'a'));
    const QList<Ocr::OcrEvent> before = page;
    EXPECT_EQ(Ocr::markUnconfirmed(page, OcrZoneConfirmStream(QString(2500, u'b'))), 0);
    EXPECT_EQ(page, before);
}

TEST(OcrZoneConfirm, TheEngineConfirmsAReadingThatIsRightAndMarksOneThatIsNot)
{
    QString error;
    OcrEnginePool::Lease engine = OcrEnginePool::instance().acquire(QStringLiteral("eng"), &error);
    ASSERT_TRUE(engine) << error.toStdString();
    const PixImage zone = OcrZoneConfirmZone(QStringLiteral("4071.38"));

    // Read right: the second reading agrees and nothing changes.
    const Ocr::PageResult right = OcrZoneConfirmRead(*engine, zone);
    ASSERT_EQ(Ocr::textOf(right.events).trimmed(), QStringLiteral("4071.38"));
    ASSERT_GE(Ocr::lowestConfidence(right.events), 80);
    Ocr::PageResult confirmed = right;
    EXPECT_EQ(engine->confirmZone(zone, confirmed, 80), 0);
    EXPECT_EQ(confirmed.events, right.events);

    // The same reading with its first digit wrong at full confidence, as the engine
    // sometimes reads a serif 5 as 9: the second reading does not hold it.
    Ocr::PageResult wrong = right;
    for (Ocr::OcrEvent& e : wrong.events)
        if (e.kind == Ocr::OcrEvent::Output && e.type == Ocr::CharacterEvent && e.value == u'4') {
            e.value = u'9';
            break;
        }
    EXPECT_EQ(engine->confirmZone(zone, wrong, 80), 1);
    EXPECT_EQ(Ocr::lowestConfidence(wrong.events), Ocr::kUnconfirmedConfidence);
    EXPECT_EQ(Ocr::textOf(wrong.events).trimmed(), QStringLiteral("9071.38"));

    // A reading a little under the threshold that the second reading holds character for
    // character passes: its confidence rises to the threshold.
    const int lowest = Ocr::lowestConfidence(right.events);
    ASSERT_LT(lowest, 99);
    // Just under: the second reading, at two thirds of the size, need not be as sure as the
    // first to confirm it.
    const int above = std::min(99, lowest + 1);
    Ocr::PageResult nearly = right;
    EXPECT_EQ(engine->confirmZone(zone, nearly, above), 0);
    EXPECT_EQ(Ocr::lowestConfidence(nearly.events), above);
    // A threshold of 100 is never reached so.
    Ocr::PageResult perfect = right;
    EXPECT_EQ(engine->confirmZone(zone, perfect, 100), 0);
    EXPECT_EQ(perfect.events, right.events);
    EXPECT_EQ(Ocr::textOf(nearly.events), Ocr::textOf(right.events));
    // Just as far under, but with a character the second reading does not hold: it falls.
    Ocr::PageResult nearlyWrong = wrong;
    for (Ocr::OcrEvent& e : nearlyWrong.events)
        if (e.kind == Ocr::OcrEvent::CharBox) e.confidence = std::max(e.confidence, lowest);
    EXPECT_EQ(engine->confirmZone(zone, nearlyWrong, above), 1);
    EXPECT_EQ(Ocr::lowestConfidence(nearlyWrong.events), Ocr::kUnconfirmedConfidence);

    // No second reading when nothing would be flagged anyway (threshold 0), or when the
    // reading is already further below the threshold than a second reading can lift it.
    Ocr::PageResult unchecked = right;
    unchecked.events[1].value = u'9';
    const QList<Ocr::OcrEvent> before = unchecked.events;
    EXPECT_EQ(engine->confirmZone(zone, unchecked, 0), 0);
    EXPECT_EQ(engine->confirmZone(zone, unchecked, lowest + Ocr::kConfirmedMargin + 1), 0);
    EXPECT_EQ(unchecked.events, before);
}

// A character doubted for what it is (a lone dash beside a number, as a frame's stub reads)
// stays doubted when the second reading agrees with the first: it sees the same stub.
TEST(OcrZoneConfirm, AConfirmedReadingKeepsItsDoubts)
{
    QString error;
    OcrEnginePool::Lease engine = OcrEnginePool::instance().acquire(QStringLiteral("eng"), &error);
    ASSERT_TRUE(engine) << error.toStdString();
    const PixImage zone = OcrZoneConfirmZone(QStringLiteral("4071.38 -"));
    Ocr::PageResult read = OcrZoneConfirmRead(*engine, zone);
    ASSERT_EQ(Ocr::textOf(read.events).trimmed(), QStringLiteral("4071.38 -"));
    // The doubt puts the dash at kUnconfirmedConfidence, close enough under this threshold
    // for a second reading.
    const int threshold = Ocr::kUnconfirmedConfidence + Ocr::kConfirmedMargin;
    EXPECT_GE(engine->confirmZone(zone, read, threshold), 1);
    const QStringList marks = OcrZoneConfirmMarks(read.events);
    ASSERT_EQ(marks.size(), 8) << marks.join(u' ').toStdString();
    EXPECT_EQ(marks.last(), QStringLiteral("-:%1?").arg(Ocr::kUnconfirmedConfidence));
}

// Where the engine's own second choice for a shape is its look-alike, the word says whether
// that is still open: a letter in a word of letters, a digit inside a number are what they
// seem; a code's first character, and the place where its letters meet its digits, may be
// either.
TEST(OcrZoneConfirm, AWordLeavesALookAlikeOpenWhereACodeMayHoldEither)
{
    const struct
    {
        const char* word;
        int at;
        bool open;
    } cases[] = {
        {"GROVE", 2, false},      // an O among letters
        {"Ilfracombe", 0, false}, // a capital I beginning a word of letters
        {"640213", 2, false},     // a nought inside a number
        {"0600073", 0, true},     // a number's first character: an account code's letter
        {"640210", 5, true},      // and its last
        {"PO0109048", 1, true},   // letters meet digits
        {"PO0109048", 2, true},   {"PO0109048", 5, true}, // a digit of a code that holds letters
        {"Z117080", 0, true},     {"NI/19169", 1, true},  {"-", 0, false}, // no letter or digit
        {"GROVE", 9, false},                                               // no such place
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ocr::wordLeavesLookAlikeOpen(QString::fromLatin1(c.word), c.at), c.open)
            << c.word << " at " << c.at;
}

TEST(OcrZoneConfirm, WhatNoiseIsReadAsIsDoubted)
{
    // A speck beside a word reads as a full stop or a quote mark, and two readings see it
    // alike; between two characters of a word the mark is the word's own. A broken hyphen
    // or a speck reads as a tilde or a degree sign, which values hardly ever hold.
    const struct
    {
        const char* text;
        QStringList doubted; // the marks doubted
    } cases[] = {
        {"HQ/39647.", {".:50?"}},
        {"Kwame. Kowalski", {".:50?"}},
        {"'GU/60714", {"':50?"}},
        {"AB.|CD", {".:50?"}},
        {"INV~215472", {"~:50?"}},
        {"BP/50272 \u00B0", {"\u00B0:50?"}},
        {"1442.83", {}},
        {"1,234.56", {}},
        {"O'Brien", {}},
        {"INV-116545", {}},
        // A frame's stub beside a value reads as a dash; a shape the engine could not place
        // as a question mark.
        {"-NH/91963", {"-:50?"}},
        {"Llanelli _", {"_:50?"}},
        {"DI? ODK", {"?:50?"}},
        {"Ann-Marie Lloyd-Davies", {}},
        // A dollar sign is as often an S, and a small l beginning a word of small letters
        // a sans capital I: the field may decide, so they are look-alikes.
        {"$079024", {"$:95?"}},
        {"lise lvanova", {"l:95?", "l:95?"}},
        {"Llanelli lane", {"l:95?"}},
        {"l1 lO", {}},
        // A slash or a point at a word's edge, a point between a word and a number.
        {"BN/ 96668", {"/:50?"}},
        {"Station Street.90", {".:50?"}},
        {"05/02/1973", {}},
        {"St.Mary 3.5", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QList<Ocr::OcrEvent> events = OcrZoneConfirmStream(QString::fromUtf8(c.text));
        const QString text = Ocr::textOf(events);
        EXPECT_EQ(Ocr::doubtLikelyMisreads(events), c.doubted.size());
        EXPECT_EQ(OcrZoneConfirmMarks(events).filter(QStringLiteral("?")), c.doubted);
        EXPECT_EQ(Ocr::textOf(events), text) << "the text read stays as it was";
    }
}

TEST(OcrZoneConfirm, ANoughtOrAnOOfTheOtherWidthIsReportedALookAlike)
{
    // Digits 10 pixels wide: a nought as wide, an O 14. A character read as the one whose width
    // it does not have is reported a look-alike, its confidence left as it was; so is a one as
    // thin as the stem of an I.
    const struct
    {
        const char* text;
        QList<int> widths;
        QStringList lookAlikes; // the characters reported, with their confidence
    } cases[] = {
        {"PO0087052", {10, 14, 10, 10, 10, 10, 10, 10, 10}, {}},
        {"PO0087052", {10, 10, 10, 10, 10, 10, 10, 10, 10}, {"O:95?"}},
        {"P00087052", {10, 14, 10, 10, 10, 10, 10, 10, 10}, {"0:95?"}},
        {"198 11B", {2, 10, 10, 10, 10, 3, 10}, {"1:95?"}},
        {"198 11B", {7, 10, 10, 10, 7, 7, 10}, {}},
        // A short word in capitals is measured by the line's digits (a postcode's parts); a
        // longer word without a digit is not.
        {"CS0 2QL", {10, 10, 14, 10, 10, 10}, {"0:95?"}},
        {"CS0 2QL", {10, 10, 10, 10, 10, 10}, {}},
        {"OSWALD 2", {10, 10, 10, 10, 10, 10, 10}, {}},
        // No other digit to measure by: nothing is said.
        {"O1", {10, 10}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QList<Ocr::OcrEvent> events = OcrZoneConfirmStream(QString::fromUtf8(c.text));
        int k = 0;
        for (Ocr::OcrEvent& e : events)
            if (e.kind == Ocr::OcrEvent::CharBox) e.width = c.widths.value(k++);
        const QString text = Ocr::textOf(events);
        EXPECT_EQ(Ocr::doubtLikelyMisreads(events), c.lookAlikes.size());
        EXPECT_EQ(OcrZoneConfirmMarks(events).filter(QStringLiteral("?")), c.lookAlikes);
        EXPECT_EQ(Ocr::textOf(events), text) << "the text read stays as it was";
        for (const Ocr::OcrEvent& e : events)
            if (e.kind == Ocr::OcrEvent::Output && e.type == Ocr::UncertainEvent) {
                EXPECT_EQ(e.value, Ocr::LookAlike);
            }
    }
}

TEST(OcrZoneConfirm, TheFlatRoutinesConfirmZoneRunsOnlyWhenAsked)
{
    PLOCR_DLL::Reset();
    const int32_t image = PLOCR_DLL::AddImg(OcrZoneConfirmZone(QStringLiteral("2718")));
    ASSERT_NE(image, 0);
    PLOCR_DLL::SetOutputMode(Ocr::ZoneMode);
    int lowest = -1;
    PLOCR_DLL::OCRSetOutputCharHandler(
        [&](int32_t flags, int32_t confidence, int32_t, int32_t, int32_t, int32_t) {
            if (!(flags & Ocr::kCountOnlyFlag))
                lowest = lowest < 0 ? confidence : std::min(lowest, confidence);
        });
    EXPECT_EQ(PLOCR_DLL::ZoneConfirmation(), 0);
    ASSERT_TRUE(PLOCR_DLL::OCROnArea(image, 1)) << PLOCR_DLL::LastError().toStdString();
    const int unconfirmed = lowest;
    EXPECT_GT(unconfirmed, Ocr::kUnconfirmedConfidence);
    PLOCR_DLL::SetZoneConfirmation(80);
    EXPECT_EQ(PLOCR_DLL::ZoneConfirmation(), 80);
    lowest = -1;
    ASSERT_TRUE(PLOCR_DLL::OCROnArea(image, 1));
    EXPECT_EQ(lowest, unconfirmed) << "a clean zone is confirmed and keeps its confidence";
    PLOCR_DLL::Reset();
    EXPECT_EQ(PLOCR_DLL::ZoneConfirmation(), 0);
}
