// The ICR zone reader: the language codes, the lines turned into the value (rows, the
// height window, "@" for unreadable characters, the verification mark and the lowest
// confidence), the pre-processing operations handed over, and fields read from pages drawn
// by the test: printed values, hand print drawn as pen strokes, a value inside a drawn box
// whose lines are removed, and the character-set mask.

#include "HandPrintPages.h"
#include "ZoneReadingFixture.h"
#include "foundation/AppError.h"
#include "platform/imaging/ImageControl.h"
#include "recognition/OCR_Code_ICR.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

using namespace OCR_Code;
using HandPrintPages::drawHandNumber;

namespace {

// The lookup is an exact, case-sensitive match on the name: "english" gives 0, and so does any
// name that is not in the list. An empty name is the one exception and counts as English.
TEST(ICRLanguageCodeTest, NamesGiveTheirCodes)
{
    // Each code is a single bit, so the values double from name to name, with 512 skipped between
    // Portuguese and Italian. The key is spelled "Norweigian"; the usual spelling "Norwegian"
    // gives 0, so correcting the key would break settings stored under it.
    const QList<std::pair<QString, int32_t>> cases{
        {"English", 1},       {"", 1},           {"Spanish", 2},
        {"French", 4},        {"German", 8},     {"Danish", 16},
        {"Norweigian", 32},   {"Swedish", 64},   {"Finnish", 128},
        {"Portuguese", 256},  {"Italian", 1024}, {"Hungarian", 2048},
        {"Czech", 4096},      {"Turkish", 8192}, {"Croatian", 65536},
        {"MICR", 1073741824}, {"english", 0},    {"Norwegian", 0},
        {"Klingon", 0}};
    for (const auto& [name, code] : cases)
        EXPECT_EQ(ICRLanguageCode(name), code) << name.toStdString();
}

// Builds one recognised character for the tests that need no page. Every box is 20 wide and starts
// at the origin, so only the text, the confidence and the height differ between characters.
Icr::Character icrChar(const QString& c, int confidence, int height = 30)
{
    Icr::Character x;
    x.candidate = c;
    x.confidence = confidence;
    x.box = QRect(0, 0, 20, height);
    return x;
}

Icr::Line icrLine(std::initializer_list<Icr::Character> chars)
{
    Icr::Line l;
    for (const auto& c : chars)
        l.characters.append(c);
    return l;
}

// Each line's text is followed by a space, the last line's too, which is why every expected value
// here and in the page tests ends in one. The third argument is the confidence carried in from an
// earlier read; -1 means there is none.
TEST(ICRTextOfLinesTest, RowsInZoneKeepsTheFirstLines)
{
    const QList<Icr::Line> lines{icrLine({icrChar("A", 99), icrChar("B", 99)}), icrLine({icrChar("C", 99)})};
    ICRLineSettings s;
    s.threshold = 90;
    EXPECT_EQ(ICRTextOfLines(lines, s, -1).text, QStringLiteral("AB C "));
    s.rowsInZone = 1;
    EXPECT_EQ(ICRTextOfLines(lines, s, -1).text, QStringLiteral("AB "));
}

// Two kinds of unreadable character are covered: a candidate holding the null character and an
// empty candidate. Outside routing both become "@".
TEST(ICRTextOfLinesTest, UnreadableCharactersBecomeAtSignsOutsideRouting)
{
    const QList<Icr::Line> lines{
        icrLine({icrChar("1", 99), icrChar(QString(QChar(0)), 99), icrChar("", 99), icrChar("2", 99)})};
    ICRLineSettings s;
    s.threshold = 0;
    EXPECT_EQ(ICRTextOfLines(lines, s, -1).text, QStringLiteral("1@@2 "));
    s.routing = true;
    // In routing the null character stays in the value and only the empty candidate becomes "@".
    // The expected text is joined from parts so that the null is a real character inside the
    // string; QString compares by length and does not stop there.
    EXPECT_EQ(ICRTextOfLines(lines, s, -1).text, QStringLiteral("1") + QChar(0) + QStringLiteral("@2 "));
}

TEST(ICRTextOfLinesTest, TheHeightWindowIsInTemplatePixels)
{
    // Minimum 10 at a 200 dpi template on a 300 dpi page: 15 page pixels, exclusive.
    const QList<Icr::Line> lines{icrLine({icrChar(".", 99, 12), icrChar("7", 99, 40), icrChar("-", 99, 15),
                                          icrChar("1", 99, 16), icrChar("W", 99, 80)})};
    // The limits are divided by verticalResize before they are compared with the box heights: 10 /
    // (200/300) = 15 and 50 / (200/300) = 75. Of the heights 12, 40, 15, 16 and 80, only 40 ("7")
    // and 16 ("1") lie inside, so the text is "71 ".
    ICRLineSettings s;
    s.threshold = 0;
    s.minimumHeight = 10;
    s.maximumHeight = 50;
    s.verticalResize = 200.0 / 300.0; // maximum: 75 page pixels
    EXPECT_EQ(ICRTextOfLines(lines, s, -1).text, QStringLiteral("71 "));
}

// A doubtful character is not replaced or dropped: the value stays whole and is only marked. The
// message names the lowest confidence of the value, here the 85 of the middle character, not the
// threshold of 90.
TEST(ICRTextOfLinesTest, ACharacterBelowTheThresholdMarksTheValue)
{
    ICRLineSettings s;
    s.threshold = 90;
    const ICRLineResult low =
        ICRTextOfLines({icrLine({icrChar("4", 99), icrChar("2", 85), icrChar("7", 95)})}, s, -1);
    EXPECT_EQ(low.text, QStringLiteral("427 "));
    EXPECT_TRUE(low.validationFlag);
    EXPECT_EQ(low.message, QStringLiteral("Verify the field value (confidence = 85%)"));
    EXPECT_EQ(low.confidence, 85);
    const ICRLineResult high = ICRTextOfLines({icrLine({icrChar("4", 99), icrChar("2", 91)})}, s, -1);
    EXPECT_FALSE(high.validationFlag);
    EXPECT_TRUE(high.message.isEmpty());
    EXPECT_EQ(high.confidence, 91);
}

// The comma is 10 high, under the minimum of 20, and is left out of the text, yet its confidence
// of 40 is still the lowest one reported.
TEST(ICRTextOfLinesTest, LowestConfidenceCountsDroppedCharactersButNotInRouting)
{
    ICRLineSettings s;
    s.threshold = 0;
    s.minimumHeight = 20;
    const QList<Icr::Line> lines{icrLine({icrChar("8", 90), icrChar(",", 40, 10)})};
    EXPECT_EQ(ICRTextOfLines(lines, s, -1).confidence, 40);
    // A carried-in confidence takes part in the minimum: the lower of 40 and 30 is 30. Had -1 been
    // treated as a confidence, the line above would give -1.
    EXPECT_EQ(ICRTextOfLines(lines, s, 30).confidence, 30);
    s.routing = true;
    // Routing hands the carried-in confidence back untouched: 70 comes back although the comma's
    // 40 is lower.
    EXPECT_EQ(ICRTextOfLines(lines, s, 70).confidence, 70);
}

using ICRPreprocessingTest = ZoneReadingTest;

// The function only lists the operations as number and argument pairs, so the order can be checked
// without reading an image. A field with no flag set gives an empty list.
TEST_F(ICRPreprocessingTest, OperationsFollowTheFieldsFlagsInOrder)
{
    ZDX_Class zdx(QStringLiteral("Ops"));
    zdx.setSettingsStore(&root->MainStore());
    ASSERT_TRUE(zdx.Load());
    ASSERT_TRUE(zdx.Fields().AddNew(0, -1));
    ZDX_Field_Class& field = *zdx.Fields().item_index(0);
    using Ops = QList<std::pair<int32_t, QString>>;
    EXPECT_EQ(ICRPreprocessingOf(field, IndexPanelMode), Ops());
    field.setEnableZoneEnhancementThicker(true);
    // Outside routing the thickening pair is handed over twice, in routing once. Both lists are
    // compared whole, so a changed order or an extra repeat fails.
    EXPECT_EQ(ICRPreprocessingOf(field, IndexPanelMode), (Ops{{32, ""}, {40, ""}, {32, ""}, {40, ""}}));
    EXPECT_EQ(ICRPreprocessingOf(field, RoutingMode), (Ops{{32, ""}, {40, ""}}));
    field.setEnableZoneEnhancementThicker(false);
    field.setEnableZoneEnhancementThinner(true);
    field.setEnableZoneRemoveCombs(true);
    field.setEnableZoneDespeckle(true);
    field.setZoneDespecklePixels(3);
    field.setEnableZoneDeskew(true);
    // With thickening switched off again, none of its entries may remain. The despeckle size 3 is
    // passed as the text "3,3"; the other operations carry an empty argument.
    EXPECT_EQ(ICRPreprocessingOf(field, DesignerTestMode),
              (Ops{{28, ""}, {36, ""}, {51, ""}, {20, "3,3"}, {49, ""}}));
}

// Fixture for reads from image files. A test draws a canvas, saves it with page(), sets up the one
// field with makeIcrField() and calls read(), which takes the zone back from that field. The
// read's side results land in the field and in the shared ICRReading() record.
class ICRReadingTest : public ZoneReadingTest
{
protected:
    // A ZDX with one ICR field over zone, on a template page of dpi.
    ZDX_Field_Class& makeIcrField(const QRect& zone, int dpi, int type)
    {
        // Each call replaces the whole ZDX, so a field reference from an earlier call is dead
        // afterwards. The checks are EXPECT and not ASSERT because a fatal assertion cannot be
        // used in a function that returns a value.
        zdx = std::make_unique<ZDX_Class>(QStringLiteral("Hand"));
        zdx->setSettingsStore(&root->MainStore());
        EXPECT_TRUE(zdx->Load());
        EXPECT_TRUE(zdx->TemplatePages().AddNew(-1, -1));
        ZDX_TemplatePage_Class& page = *zdx->TemplatePages().item_index(0);
        page.setHorizontalResolution(dpi);
        page.setVerticalResolution(dpi);
        EXPECT_TRUE(zdx->Fields().AddNew(0, -1));
        ZDX_Field_Class& field = *zdx->Fields().item_index(0);
        field.setUseZoneAsICRZone(true);
        // QRect::right() and bottom() name the last pixel inside, while the zone's edges lie one
        // past it. QRect(80, 80, 900, 130) therefore becomes Left 80, Right 980, Top 80, Bottom
        // 210.
        field.SetZoneRect(ZoneRect{zone.left(), zone.right() + 1, zone.top(), zone.bottom() + 1});
        field.setICROCRType(type);
        field.setICRConfidenceThreshold(0);
        return field;
    }
    // The dpi is the template's, in whose pixels the zone is given. It may differ from the
    // resolution of the page file, as in the Designer test at the end.
    QString read(const QString& file, int dpi, int mode = IndexPanelMode, ImageControl* display = nullptr)
    {
        const ZoneRect r = zdx->Fields().item_index(0)->GetZoneRect();
        ImageControl work;
        return DoICR(work, *zdx, 0, mode, file, 1, r.Left, r.Top, r.Right, r.Bottom, dpi, dpi, display);
    }
    QString page(const QImage& canvas, int dpi, const char* name)
    {
        PixImage p = PixImage::fromQImage(canvas);
        // The resolution must be set before the page is written, because the reader compares it
        // with the template's to scale the zone.
        p.setResolution(dpi, dpi);
        return writeScan(name, {p});
    }
};

TEST_F(ICRReadingTest, PrintedFieldReadsItsValue)
{
    QImage canvas(1400, 300, QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 12));
    p.drawText(120, 170, QStringLiteral("INV 40213"));
    p.end();
    const QString file = page(canvas, 300, "printed.tif");
    ZDX_Field_Class& field = makeIcrField(QRect(80, 80, 900, 130), 300, 1);
    // The mark is set beforehand so that the check after the read proves a good read clears it,
    // and not merely that it was never set.
    field.setValidationError(true);
    EXPECT_EQ(read(file, 300), QStringLiteral("INV 40213 "));
    EXPECT_FALSE(field.ValidationError());
    EXPECT_GE(ICRReading().ICRConfidence, 0);
    EXPECT_DOUBLE_EQ(field.ZoneHRResize(), 1.0);
}

// A resize the program refuses (past the largest page it makes) is no step passed over:
// the zone is not read, and the failure is raised as a missing page is.
TEST_F(ICRReadingTest, AZoneWhoseResizeFailsIsNotRead)
{
    QImage canvas(1400, 300, QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 12));
    p.drawText(120, 170, QStringLiteral("INV 40213"));
    p.end();
    const QString file = page(canvas, 300, "printed.tif");
    const struct
    {
        const char* name;
        int horizontally, vertically;
    } cases[] = {{"horizontally", 100000, 0}, {"vertically", 0, 100000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new field for each case keeps the horizontal resize of the first case out of the
        // second, and the control read shows that the zone is readable until the resize is set.
        ZDX_Field_Class& field = makeIcrField(QRect(80, 80, 900, 130), 300, 1);
        ASSERT_EQ(read(file, 300), QStringLiteral("INV 40213 ")) << "control: it reads";
        field.setResizeZoneHorizontally(c.horizontally);
        field.setResizeZoneVertically(c.vertically);
        // A plain EXPECT_THROW would not show the message, and the message must name the direction
        // that failed.
        try {
            const QString value = read(file, 300);
            ADD_FAILURE() << "read as \"" << value.toStdString() << "\"";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("resized ") + QLatin1String(c.name)))
                << e.description().toStdString();
        }
    }
}

TEST_F(ICRReadingTest, HandPrintedDigitsWithTheDigitMask)
{
    const QStringList values{"40715", "2389", "1047", "5903", "7281"};
    QImage canvas(1600, 260 * values.size(), QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < values.size(); ++i)
        drawHandNumber(p, values[i], QPointF(150, 80 + 260 * i), 300, i);
    p.end();
    const QString file = page(canvas, 300, "hand.tif");
    int right = 0;
    for (int i = 0; i < values.size(); ++i) {
        // The rows are 260 pixels apart and each zone is 160 high, so row 0 covers 40 to 200 and
        // row 1 covers 300 to 460. No zone touches a neighbour's digits.
        ZDX_Field_Class& field = makeIcrField(QRect(100, 40 + 260 * i, 1200, 160), 300, 0);
        field.setICRZoneRecSet(Icr::Digits);
        const QString value = read(file, 300);
        if (value == values[i] + u' ') ++right;
        // A misread digit is tolerated, one number in five, but the mask is not: even a wrong
        // value may hold only digits, "@" and spaces.
        EXPECT_FALSE(value.contains(QRegularExpression(QStringLiteral("[^0-9@ ]")))) << value.toStdString();
    }
    EXPECT_GE(right, 4) << "hand-printed numbers read right: " << right;
}

TEST_F(ICRReadingTest, TheMaskKeepsLettersOutOfADigitField)
{
    QImage canvas(1000, 260, QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 14));
    p.drawText(120, 160, QStringLiteral("2O5O")); // letter O where a digit belongs
    p.end();
    const QString file = page(canvas, 300, "mask.tif");
    ZDX_Field_Class& field = makeIcrField(QRect(80, 60, 700, 140), 300, 1);
    // With only digits allowed, the letter O has to come out as its nearest digit, so "2O5O" reads
    // as "2050".
    field.setICRZoneRecSet(Icr::Digits);
    EXPECT_EQ(read(file, 300), QStringLiteral("2050 "));

    QImage words(1000, 260, QImage::Format_Grayscale8);
    words.fill(Qt::white);
    QPainter w(&words);
    w.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 14));
    w.drawText(120, 160, QStringLiteral("SALE 42"));
    w.end();
    const QString wordsFile = page(words, 300, "words.tif");
    field.setICRZoneRecSet(Icr::AllCharacters);
    EXPECT_EQ(read(wordsFile, 300), QStringLiteral("SALE 42 "));
    field.setICRZoneRecSet(Icr::Digits);
    const QString digitsOnly = read(wordsFile, 300);
    // What the letters of SALE turn into under the mask is left open; the test only demands that
    // no letter gets through.
    EXPECT_FALSE(digitsOnly.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
        << digitsOnly.toStdString();
}

TEST_F(ICRReadingTest, BoxLinesAreRemovedBeforeReading)
{
    // Digits in a comb of cells: a box drawn round the value and a line between each digit.
    QImage canvas(1200, 300, QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans Mono"), 14));
    const QString value = QStringLiteral("83614");
    p.setPen(QPen(Qt::black, 4));
    const int cell = 80;
    p.drawRect(QRect(100, 80, cell * value.size(), 120));
    // Starts at 1 because the rectangle already draws the outer sides. With five cells the
    // dividers stand at x = 180, 260, 340 and 420.
    for (int i = 1; i < value.size(); ++i)
        p.drawLine(100 + cell * i, 80, 100 + cell * i, 200);
    for (int i = 0; i < value.size(); ++i)
        p.drawText(QRect(100 + cell * i, 80, cell, 120), Qt::AlignCenter, value.mid(i, 1));
    p.end();
    const QString file = page(canvas, 300, "comb.tif");
    ZDX_Field_Class& field = makeIcrField(QRect(80, 60, cell * value.size() + 40, 160), 300, 1);
    field.setICRZoneRecSet(Icr::Digits);
    field.setEnableZoneRemoveLines(true);
    // A line is removed when it is at least 100 long and at most 6 wide. The box sides (400 and
    // 120 long) and the dividers (120 long) are all 4 wide, so each of them qualifies.
    field.setZoneRemoveLineGteLenPixels(100);
    field.setZoneRemoveLineLteWidthPixels(6);
    EXPECT_EQ(read(file, 300), value + u' ');
}

TEST_F(ICRReadingTest, AThresholdAboveEveryConfidenceAsksForVerification)
{
    QImage canvas(1000, 260, QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 14));
    p.drawText(120, 160, QStringLiteral("5521"));
    p.end();
    const QString file = page(canvas, 300, "verify.tif");
    ZDX_Field_Class& field = makeIcrField(QRect(80, 60, 700, 140), 300, 1);
    // Confidences are percentages, so 101 marks every value whatever the reader makes of the page.
    field.setICRConfidenceThreshold(101);
    // The message lives in a record that outlasts the test, so a text left by an earlier read
    // could otherwise satisfy the check below.
    ICRReading().FieldValidationMessage.clear();
    EXPECT_EQ(read(file, 300), QStringLiteral("5521 "));
    EXPECT_TRUE(field.ValidationError());
    EXPECT_TRUE(ICRReading().FieldValidationMessage.startsWith(
        QStringLiteral("Verify the field value (confidence = ")));
    // Routing keeps the value unmarked and the confidence of the read before.
    ICRReading().ICRConfidence = 42;
    EXPECT_EQ(read(file, 300, RoutingMode), QStringLiteral("5521 "));
    EXPECT_FALSE(field.ValidationError());
    EXPECT_EQ(ICRReading().ICRConfidence, 42);
}

TEST_F(ICRReadingTest, AnEmptyZoneReadsNothingAndAMissingPageIsRaised)
{
    QImage canvas(800, 300, QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    const QString file = page(canvas, 300, "blank.tif");
    ZDX_Field_Class& field = makeIcrField(QRect(80, 60, 500, 140), 300, 0);
    field.setValidationError(true);
    // Nothing found gives a wholly empty value, without the space that ends a line, and clears the
    // mark. A missing file must not look the same, so it throws.
    EXPECT_EQ(read(file, 300), QString());
    EXPECT_FALSE(field.ValidationError());
    EXPECT_THROW(read(tmp.file(QStringLiteral("missing.tif")), 300), AppError);
}

TEST_F(ICRReadingTest, DesignerTestOnAPageOfAnotherResolutionStoresTheResizeFactors)
{
    QImage canvas(1000, 200, QImage::Format_Grayscale8);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40); // 200 dpi
    p.setFont(font);
    p.drawText(80, 110, QStringLiteral("7305"));
    p.end();
    const QString file = page(canvas, 200, "page200.tif");
    // The zone in template pixels at 300 dpi.
    ZDX_Field_Class& field = makeIcrField(QRect(90, 60, 525, 150), 300, 1);
    field.setICRZoneRecSet(Icr::Digits);
    ImageControl display;
    EXPECT_EQ(read(file, 300, DesignerTestMode, &display), QStringLiteral("7305 "));
    // The factor is template resolution over page resolution, 300 / 200 = 1.5, the same direction
    // as verticalResize in the height window test.
    EXPECT_DOUBLE_EQ(field.ZoneHRResize(), 1.5);
    EXPECT_DOUBLE_EQ(field.ZoneVRResize(), 1.5);
    EXPECT_TRUE(display.hasImage());
}

} // namespace
