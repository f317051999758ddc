// The OMR zone reader and the OMR box detection: fill percentages against a field's bands,
// tick boxes drawn at 200 and 300 dpi in every state an operator meets (empty, ticked,
// crossed, filled, half-filled, smudged), the border inset, the form-level defaults, and
// the boxes of a group area found as characters or as drawn outlines.

#include "TickBoxPages.h"
#include "ZoneReadingFixture.h"
#include "foundation/AppError.h"
#include "platform/imaging/ImageControl.h"
#include "recognition/OCR_Code_OMR.h"
#include "settings/UserSettings_Class.h"
#include "support/MsgBoxRecorder.h"

#include <QPainter>
#include <QPainterPath>

using namespace OCR_Code;
using namespace TickBoxPages;

namespace {

// --- the bands ---------------------------------------------------------------------

struct FillCase
{
    // The fill and the three limits are percentages. q is the half-width of the doubtful band
    // around min, not a limit of its own.
    double fill;
    int min, q, max;
    const char* value;
    bool questionable;
};

class OMRFillBandTest : public ::testing::TestWithParam<FillCase>
{
};

// The value and the mark are decided separately: a fill can be a hit and still be questionable.
TEST_P(OMRFillBandTest, FillGivesTheValueAndTheMark)
{
    const FillCase c = GetParam();
    OMRSettings s;
    s.minimum = c.min;
    s.questionable = c.q;
    s.maximum = c.max;
    s.hitValue = QStringLiteral("HIT");
    s.missValue = QStringLiteral("MISS");
    const OMRDecision d = ClassifyOMRFill(c.fill, s);
    EXPECT_EQ(d.value, QString::fromLatin1(c.value)) << c.fill;
    EXPECT_EQ(d.questionable, c.questionable) << c.fill;
}

// With Min 20, Q 5 and Max 80 the doubtful band runs from 15 to 25, both ends included. Within it
// a fill up to and including 20 is a miss and anything above is a hit, so 20 and 20.001 differ in
// value but both are marked. From 80 up a hit is marked again as over-filled. With Q 0 the band
// shrinks to the single point 20, so 20 is still marked and 20.5 is not.
INSTANTIATE_TEST_SUITE_P(Bands, OMRFillBandTest,
                         ::testing::Values(
                             // Min 20, Q 5, Max 80.
                             FillCase{14, 20, 5, 80, "MISS", false}, FillCase{0, 20, 5, 80, "MISS", false},
                             FillCase{14.999, 20, 5, 80, "MISS", false},
                             FillCase{15, 20, 5, 80, "MISS", true}, FillCase{17, 20, 5, 80, "MISS", true},
                             FillCase{20, 20, 5, 80, "MISS", true}, FillCase{20.001, 20, 5, 80, "HIT", true},
                             FillCase{22, 20, 5, 80, "HIT", true}, FillCase{25, 20, 5, 80, "HIT", true},
                             FillCase{25.001, 20, 5, 80, "HIT", false}, FillCase{50, 20, 5, 80, "HIT", false},
                             FillCase{79.99, 20, 5, 80, "HIT", false}, FillCase{80, 20, 5, 80, "HIT", true},
                             FillCase{85, 20, 5, 80, "HIT", true}, FillCase{100, 20, 5, 80, "HIT", true},
                             // Max at or below Min + Q: every hit at or above Max is questionable.
                             FillCase{23, 20, 5, 22, "HIT", true}, FillCase{40, 20, 5, 22, "HIT", true},
                             FillCase{26, 20, 5, 25, "HIT", true},
                             // No questionable band.
                             FillCase{20, 20, 0, 100, "MISS", true},
                             FillCase{20.5, 20, 0, 100, "HIT", false}));

// The percentage is taken from each dimension separately and applied on both sides: 10 % of the
// width 100 moves left and right by 10, 10 % of the height 50 moves top and bottom by 5.
TEST(OMRInnerZoneTest, BorderPercentageShrinksEverySide)
{
    const ZoneRect inner = OMRInnerZone(ZoneRect{100, 200, 50, 100}, 10);
    EXPECT_EQ(inner.Left, 110);
    EXPECT_EQ(inner.Right, 190);
    EXPECT_EQ(inner.Top, 55);
    EXPECT_EQ(inner.Bottom, 95);
    const ZoneRect same = OMRInnerZone(ZoneRect{100, 200, 50, 100}, 0);
    EXPECT_EQ(same.Left, 100);
    EXPECT_EQ(same.Bottom, 100);
}

// What each mark reads as on a field with the bands below: filled is a hit, but over-filled.
struct OMRExpected
{
    const char* value;
    bool questionable;
};
OMRExpected omrExpectedFor(Mark m)
{
    // With Min 8, Q 3 and Max 90 the doubtful band is 5 to 11. Empty and smudged boxes must
    // therefore measure under 5, ticked, crossed and half-filled ones above 11 and under 90, and a
    // filled one at least 90. Changing the bands in makeOmrZdx() means checking this table again.
    switch (m) {
    case Mark::Empty:
        return {"N", false};
    case Mark::Ticked:
        return {"Y", false};
    case Mark::Crossed:
        return {"Y", false};
    case Mark::Filled:
        return {"Y", true};
    case Mark::HalfFilled:
        return {"Y", false};
    case Mark::Smudged:
        return {"N", false};
    }
    // Reached only by a value that is none of the listed marks; its empty text matches neither "Y"
    // nor "N", so a test using it fails.
    return {"", false};
}

// Fixture shared by the tick box and the box detection tests. makeOmrZdx() builds the form,
// readBox() reads one field of it, and the measured fill is left as text in the shared
// OMRFillPercentText().
class OMRReadingTest : public ZoneReadingTest
{
protected:
    // A ZDX of one OMR field per box (border 15 %, bands Min 8, Q 3, Max 90, despeckled), on
    // a template page of templateDpi.
    ZDX_Class& makeOmrZdx(const QList<QRect>& boxes, int templateDpi)
    {
        // Replaces the ZDX of an earlier call, so references into that one must not be used any
        // more. An empty list of boxes is allowed and gives a template page without fields, which
        // detect() relies on.
        zdx = std::make_unique<ZDX_Class>(QStringLiteral("Ticks"));
        zdx->setSettingsStore(&root->MainStore());
        EXPECT_TRUE(zdx->Load());
        EXPECT_TRUE(zdx->TemplatePages().AddNew(-1, -1));
        ZDX_TemplatePage_Class& page = *zdx->TemplatePages().item_index(0);
        page.setHorizontalResolution(templateDpi);
        page.setVerticalResolution(templateDpi);
        for (const QRect& box : boxes) {
            // Adding at Count() appends, so the field index equals the box index and the tests can
            // use one counter for both.
            EXPECT_TRUE(zdx->Fields().AddNew(zdx->Fields().Count(), -1));
            ZDX_Field_Class& field = *zdx->Fields().item_index(zdx->Fields().Count() - 1);
            field.setUseZoneAsOMRZone(true);
            // The zone's right and bottom edges lie one past the last pixel, while QRect's are the
            // last pixel itself.
            field.SetZoneRect(ZoneRect{box.left(), box.right() + 1, box.top(), box.bottom() + 1});
            field.setZoneOMRBorderPercentage(15);
            field.setHitFillMinimumPercentage(8);
            field.setHitFillQuestionablePercentage(3);
            field.setHitFillMaximumPercentage(90);
            field.setHitValue(QStringLiteral("Y"));
            field.setMissValue(QStringLiteral("N"));
            field.setEnableZoneDespeckle(true);
            field.setZoneDespecklePixels(3);
        }
        return *zdx;
    }

    // second, when given, receives the image that was measured, after the border has been cut off.
    // Leaving it null is allowed.
    QString readBox(ZDX_Class& z, int index, int mode, const QString& file, int templateDpi,
                    ImageControl* second = nullptr)
    {
        const ZoneRect r = z.Fields().item_index(index)->GetZoneRect();
        ImageControl work;
        return DoOMR(work, z, index, mode, file, 1, r.Left, r.Top, r.Right, r.Bottom, templateDpi,
                     templateDpi, second);
    }
};

class OMRTickBoxTest : public OMRReadingTest, public ::testing::WithParamInterface<int>
{
};

// Page and template share one resolution here, so no scaling hides an error in the measuring
// itself. The fill is printed when a check fails, which shows how far the mark was from its band.
TEST_P(OMRTickBoxTest, EveryBoxReadsRight)
{
    const int dpi = GetParam();
    const QList<Mark> marks(std::begin(kAllMarks), std::end(kAllMarks));
    const TickForm form = drawTickForm(dpi, marks);
    const QString file = writeScan("ticks.tif", {form.page});
    ZDX_Class& z = makeOmrZdx(form.boxes, dpi);
    for (int i = 0; i < marks.size(); ++i) {
        SCOPED_TRACE(markName(marks[i]));
        ZDX_Field_Class& field = *z.Fields().item_index(i);
        field.setValidationError(!omrExpectedFor(marks[i]).questionable); // the reading sets it either way
        EXPECT_EQ(readBox(z, i, IndexPanelMode, file, dpi),
                  QString::fromLatin1(omrExpectedFor(marks[i]).value))
            << OMRFillPercentText().toStdString();
        EXPECT_EQ(field.ValidationError(), omrExpectedFor(marks[i]).questionable)
            << OMRFillPercentText().toStdString();
        // The fill is handed on as text, so it must parse as a plain number, without a percent
        // sign.
        bool isNumber = false;
        OMRFillPercentText().toDouble(&isNumber);
        EXPECT_TRUE(isNumber);
    }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, OMRTickBoxTest, ::testing::Values(200, 300));

TEST_F(OMRReadingTest, DesignerTestReadsTemplateZonesOnAPageOfAnotherResolution)
{
    const QList<Mark> marks(std::begin(kAllMarks), std::end(kAllMarks));
    const TickForm templ = drawTickForm(300, marks);
    const TickForm scan = drawTickForm(200, marks);
    const QString file = writeScan("scan200.tif", {scan.page});
    // The zones come from the 300 dpi drawing while the file holds the 200 dpi one, so each zone
    // has to be scaled by 2/3 to land on its box: a left edge at 300 belongs at 200 on the page.
    // Only the values are compared here, not the marks.
    ZDX_Class& z = makeOmrZdx(templ.boxes, 300);
    for (int i = 0; i < marks.size(); ++i) {
        SCOPED_TRACE(markName(marks[i]));
        EXPECT_EQ(readBox(z, i, DesignerTestMode, file, 300),
                  QString::fromLatin1(omrExpectedFor(marks[i]).value));
    }
}

TEST_F(OMRReadingTest, BorderKeepsTheBoxOutlineOutOfTheMeasure)
{
    // A 100 x 50 zone whose outer 10 % is black: with the border 10 the inner 80 x 40 is
    // measured and is white.
    QImage canvas(400, 200, QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    // The black frame is 10 pixels wide at the sides and 5 at the top and bottom, exactly the 10 %
    // border of a 100 x 50 zone.
    p.fillRect(QRect(100, 50, 100, 50), Qt::black);
    p.fillRect(QRect(110, 55, 80, 40), Qt::white);
    p.end();
    PixImage page = PixImage::fromQImage(canvas);
    page.setResolution(300, 300);
    const QString file = writeScan("frame.tif", {page});
    ZDX_Class& z = makeOmrZdx({QRect(100, 50, 100, 50)}, 300);
    ZDX_Field_Class& field = *z.Fields().item_index(0);
    // Despeckling is off so that the result rests on the border alone. The fill must then be
    // exactly 0, as a single black row or column left in would show.
    field.setEnableZoneDespeckle(false);
    field.setZoneOMRBorderPercentage(10);
    ImageControl second;
    EXPECT_EQ(readBox(z, 0, IndexPanelMode, file, 300, &second), QStringLiteral("N"));
    EXPECT_EQ(OMRFillPercentText(), QStringLiteral("0"));
    EXPECT_EQ(second.width(), 80);
    EXPECT_EQ(second.height(), 40);
    // Without a border a band this wide is no printed line: its sides (10 pixels) count.
    field.setZoneOMRBorderPercentage(0);
    // The two sides alone hold 2 x 10 x 50 = 1000 of the zone's 5000 pixels, 20 %, well above the
    // minimum of 8, so the zone reads as a hit.
    EXPECT_EQ(readBox(z, 0, IndexPanelMode, file, 300), QStringLiteral("Y"));
}

TEST_F(OMRReadingTest, APrintedFrameIsNoMarkWithTheDefaults)
{
    // Printed tick boxes (a 3-pixel frame), empty and ticked, the zone drawn on the frame
    // with a little paper around it, every OMR setting at its default: the frame counts for
    // nothing, the tick does.
    QImage canvas(400, 200, QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(QRect(50, 50, 60, 60));
    p.drawRect(QRect(250, 50, 60, 60));
    p.setPen(QPen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(262, 82, 276, 98);
    p.drawLine(276, 98, 300, 60);
    p.end();
    PixImage page = PixImage::fromQImage(canvas);
    page.setResolution(300, 300);
    const QString file = writeScan("printed.tif", {page});
    // Each zone is 74 x 74 and the frame inside it takes up roughly 4 x 60 x 3 = 720 of its 5476
    // pixels, about 13 %. If the frame were counted, the empty box would pass the minimum of 5 and
    // read as ticked.
    ZDX_Class& z = makeOmrZdx({QRect(44, 44, 74, 74), QRect(244, 44, 74, 74)}, 300);
    for (int i = 0; i < 2; ++i) {
        ZDX_Field_Class& field = *z.Fields().item_index(i);
        // makeOmrZdx() has given the fields its own bands, border and despeckling, so each of them
        // is set again here.
        field.setEnableZoneDespeckle(false);
        field.setZoneOMRBorderPercentage(0);
        field.setHitFillMinimumPercentage(5);
        field.setHitFillQuestionablePercentage(1);
        field.setHitFillMaximumPercentage(100);
    }
    EXPECT_EQ(readBox(z, 0, IndexPanelMode, file, 300), QStringLiteral("N"));
    // The doubtful band is 4 to 6 with these settings. A rest of the frame under 2 % keeps the
    // empty box clear of it, and the tick has to measure over 8 % to be clear on the other side.
    EXPECT_LT(OMRFillPercentText().toDouble(), 2.0);
    EXPECT_FALSE(z.Fields().item_index(0)->ValidationError());
    EXPECT_EQ(readBox(z, 1, IndexPanelMode, file, 300), QStringLiteral("Y"));
    EXPECT_GT(OMRFillPercentText().toDouble(), 8.0);
}

TEST_F(OMRReadingTest, FormLevelDefaultsReplaceAllSixFieldSettings)
{
    const TickForm form = drawTickForm(300, {Mark::Empty, Mark::Ticked});
    const QString file = writeScan("ticks.tif", {form.page});
    ZDX_Class& z = makeOmrZdx(form.boxes, 300);
    // The defaults belong to the ZDX and not to a field. Their hit and miss texts differ from the
    // fields' own, so the value read shows which set of settings was used.
    ZDX_Field_Class& defaults = z.FieldDefaults();
    defaults.setZoneOMRBorderPercentage(15);
    defaults.setHitFillMinimumPercentage(8);
    defaults.setHitFillQuestionablePercentage(3);
    defaults.setHitFillMaximumPercentage(90);
    defaults.setHitValue(QStringLiteral("Ticked"));
    defaults.setMissValue(QStringLiteral("Blank"));
    for (int i = 0; i < 2; ++i) {
        ZDX_Field_Class& field = *z.Fields().item_index(i);
        // The flag is set on each field, and the choice is made for all six settings together, not
        // for one at a time.
        field.setUseFormLevelOMRZoneDefaults(true);
        // Field settings that would read both boxes the other way are ignored.
        field.setHitFillMinimumPercentage(99);
        field.setHitValue(QStringLiteral("Y"));
        field.setMissValue(QStringLiteral("N"));
    }
    EXPECT_EQ(readBox(z, 0, IndexPanelMode, file, 300), QStringLiteral("Blank"));
    EXPECT_EQ(readBox(z, 1, IndexPanelMode, file, 300), QStringLiteral("Ticked"));
    // Without the flag the field's own minimum of 99 applies. The tick fills far less than that,
    // so the same box now reads as the field's own miss text.
    z.Fields().item_index(1)->setUseFormLevelOMRZoneDefaults(false);
    EXPECT_EQ(readBox(z, 1, IndexPanelMode, file, 300), QStringLiteral("N"));
}

TEST_F(OMRReadingTest, AnOmitZoneOverTheBoxIsNotCounted)
{
    const TickForm form = drawTickForm(300, {Mark::Filled});
    const QString file = writeScan("ticks.tif", {form.page});
    ZDX_Class& z = makeOmrZdx(form.boxes, 300);
    ZDX_TemplatePage_Class& page = *z.TemplatePages().item_index(0);
    ASSERT_TRUE(page.OmitZones().AddNew(-1, -1));
    const QRect b = form.boxes[0];
    // The omit zone covers the whole box. A filled box would read "Y" without it, so "N" shows
    // that the black under the omit zone was taken out before measuring.
    page.OmitZones().item_index(0)->SetRect(ZoneRect{b.left(), b.right() + 1, b.top(), b.bottom() + 1});
    EXPECT_EQ(readBox(z, 0, IndexPanelMode, file, 300), QStringLiteral("N"));
}

TEST_F(OMRReadingTest, APageThatCannotBeLoadedReachesTheCallerAndKeepsTheMark)
{
    const TickForm form = drawTickForm(300, {Mark::Ticked});
    ZDX_Class& z = makeOmrZdx(form.boxes, 300);
    // The mark and the fill text are given known values first. After the exception both must be as
    // they were, so a failed read cannot pass for a fresh result.
    z.Fields().item_index(0)->setValidationError(true);
    OMRFillPercentText() = QStringLiteral("12");
    EXPECT_THROW(readBox(z, 0, IndexPanelMode, tmp.file(QStringLiteral("missing.tif")), 300), AppError);
    EXPECT_TRUE(z.Fields().item_index(0)->ValidationError());
    EXPECT_EQ(OMRFillPercentText(), QStringLiteral("12"));
    // A zone off the page is empty: also raised, not read as a miss.
    const QString file = writeScan("ticks.tif", {form.page});
    ImageControl work;
    // Calls DoOMR directly because readBox() would pass the field's own zone, which lies on the
    // page.
    EXPECT_THROW(DoOMR(work, z, 0, IndexPanelMode, file, 1, 90000, 90000, 90100, 90100, 300, 300, nullptr),
                 AppError);
}

// --- box detection -----------------------------------------------------------------

class OMRBoxDetectionTest : public OMRReadingTest
{
protected:
    // The "W" entries of the word table.
    struct Entry
    {
        QString text;
        QRect box;
    };
    QList<Entry> boxEntries() const
    {
        QList<Entry> entries;
        // Rows start at 1 and OCRWordCount is one past the last row: three boxes give a count of
        // 4. The upperBound() check keeps the loop inside the arrays should the count run ahead of
        // them. The numbers are stored as text, and toInt() turns anything unreadable into 0.
        const OCRWordTableRecord& t = OCRWordTable();
        for (int i = 1; i < t.OCRWordCount && i <= t.upperBound(); ++i)
            if (t.OCRWordKind[i] == QStringLiteral("W"))
                entries.append(
                    {t.OCRWordText[i], QRect(t.OCRWordLeft[i].toInt(), t.OCRWordTop[i].toInt(),
                                             t.OCRWordWidth[i].toInt(), t.OCRWordHeight[i].toInt())});
        return entries;
    }
    QString detect(const QString& file, const QRect& area)
    {
        // Detection works on an area and not on a field, so the ZDX has none. The word table is
        // shared between tests; its count is reset so that rows of an earlier detection are not
        // read as new ones.
        ZDX_Class& z = makeOmrZdx({}, 300);
        OCRWordTable().OCRWordCount = 0;
        ImageControl work, second;
        return DetectOMRBoxes(work, z, 0, IndexPanelMode, file, 1, area.left(), area.top(),
                              area.left() + area.width(), area.top() + area.height(), 300, 300, &second);
    }
};

TEST_F(OMRBoxDetectionTest, BracketedBoxesKeepTheBracketsAndTheOOfNo)
{
    QImage canvas(1600, 300, QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 14));
    p.drawText(100, 180, QStringLiteral("[  ] Yes    [  ] No"));
    p.end();
    PixImage page = PixImage::fromQImage(canvas);
    page.setResolution(300, 300);
    const QString file = writeScan("yesno.tif", {page});
    EXPECT_EQ(detect(file, QRect(50, 50, 1400, 200)), QStringLiteral("True"));
    QStringList texts;
    for (const Entry& e : boxEntries()) {
        texts.append(e.text);
        // A width or height that was never filled in would convert to 0, so this also shows that
        // the rows are complete.
        EXPECT_GT(e.box.width(), 0);
        EXPECT_GT(e.box.height(), 0);
    }
    // Brackets are reported one by one in reading order, not as pairs. The "o" of "No" stays in
    // the list too, since a small o can be a round tick box; the other letters are dropped.
    EXPECT_EQ(texts, (QStringList{"[", "]", "[", "]", "o"}));
    EXPECT_FALSE(QFile::exists(RequireUserSettings().OMRPageFile(QStringLiteral("tif"))));
}

TEST_F(OMRBoxDetectionTest, DrawnBoxesWithoutCharactersAreFoundByTheirOutlines)
{
    const TickForm form = drawTickForm(300, {Mark::Empty, Mark::Empty, Mark::Empty});
    const QString file = writeScan("boxes.tif", {form.page});
    // The group area holds the boxes only (the labels lie to their right, outside it).
    const QRect area(form.boxes[0].left() - 40, form.boxes[0].top() - 40, form.boxes[0].width() + 80,
                     form.boxes[2].bottom() - form.boxes[0].top() + 80);
    EXPECT_EQ(detect(file, area), QStringLiteral("True"));
    const QList<Entry> entries = boxEntries();
    ASSERT_EQ(entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // A box found by its outline is entered with the text "o", so later code can treat it like
        // one found as a character.
        EXPECT_EQ(entries[i].text, QStringLiteral("o"));
        // The table holds positions relative to the area's top left corner, not to the page, so
        // the drawn box is shifted before the comparison.
        const QRect expected = form.boxes[i].translated(-area.topLeft());
        // Each edge may be off by 6 pixels. A size depends on two edges, so its tolerance is twice
        // that.
        EXPECT_LE(std::abs(entries[i].box.left() - expected.left()), 6) << i;
        EXPECT_LE(std::abs(entries[i].box.top() - expected.top()), 6) << i;
        EXPECT_LE(std::abs(entries[i].box.width() - expected.width()), 12) << i;
        EXPECT_LE(std::abs(entries[i].box.height() - expected.height()), 12) << i;
    }
}

TEST_F(OMRBoxDetectionTest, AnEmptyGroupAreaFindsNothing)
{
    QImage canvas(600, 400, QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    PixImage page = PixImage::fromQImage(canvas);
    page.setResolution(300, 300);
    const QString file = writeScan("blank.tif", {page});
    // Finding nothing is an ordinary result and raises no error; the answer is "False" and the
    // table has no box rows.
    EXPECT_EQ(detect(file, QRect(50, 50, 400, 300)), QStringLiteral("False"));
    EXPECT_TRUE(boxEntries().isEmpty());
}

// Calls the outline search directly on shapes that resemble a box in one respect only: round
// letters, a long thin bar and a speck.
TEST(OMRBoxOutlinesTest, OnlySquareOutlinesCount)
{
    // A box, a letter O, a letter D, a filled square, a long bar and a speck.
    QImage canvas(900, 200, QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(QRect(20, 40, 75, 75));
    p.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 24));
    p.drawText(150, 120, QStringLiteral("O D"));
    p.fillRect(QRect(450, 40, 75, 75), Qt::black);
    p.fillRect(QRect(560, 70, 300, 4), Qt::black);
    p.fillRect(QRect(880, 10, 2, 2), Qt::black);
    p.drawRect(QRect(600, 120, 40, 40));
    p.end();
    // The search gets a one-bit image. ThresholdDither cuts at a fixed level, where another dither
    // could scatter dots along the soft edges of the letters.
    PixImage image = PixImage::fromQImage(canvas.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
    const QList<QRect> boxes = OMRBoxOutlines(image, 9, 300);
    ASSERT_EQ(boxes.size(), 3); // the two outlines and the filled square (all four sides drawn)
    // A pen 3 wide is centred on the rectangle's edge, so the outline starts one pixel outside it:
    // (20, 40) becomes (19, 39), and 600 becomes 599 for the small box. The filled square has no
    // pen and starts exactly at 450.
    EXPECT_EQ(boxes[0].topLeft(), QPoint(19, 39));
    EXPECT_EQ(boxes[1].left(), 450);
    EXPECT_EQ(boxes[2].left(), 599);
}

} // namespace
