// The internal OCR zone reader on drawn forms: each field's zone of the template page read in
// plain mode and corrected by its field, the omit zone that keeps a stamp out of a zone, the
// designer's mode on a page of another resolution, the row limit of the index panel,
// Discover mode's value next to a search term, and the stubs left off a value's ends.

#include "ZoneReadingFixture.h"
#include "platform/imaging/ImageControl.h"
#include "recognition/OCR_Code_Failures.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "recognition/OCR_Code_ZonePipeline.h"
#include "support/MsgBoxRecorder.h"
#include "support/TempFolder.h"

#include <QPainter>

using namespace OCR_Code;

namespace {
QString readField(ZDX_Class& zdx, int index, int mode, const QString& file, const ZoneRect& zone,
                  int dpi = 300, bool discover = false)
{
    ImageControl work, second;
    return DoOCR_Internal(work, zdx, index, mode, file, 1, zone.Left, zone.Top, zone.Right, zone.Bottom, dpi,
                          dpi, &second, discover);
}

ZoneRect zoneOf(ZDX_Field_Class& field)
{
    return field.GetZoneRect();
}

// A page with one line of text at 300 dpi; the zone of the line.
PixImage linePage(const QStringList& lines, QRect* zone)
{
    QImage canvas(ZoneFormPages::kWidth, 800, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setFont(ZoneFormPages::pixelFont(QStringLiteral("DejaVu Sans"), 12));
    int y = 200;
    for (const QString& line : lines) {
        painter.drawText(150, y, line);
        y += 150;
    }
    painter.end();
    *zone = QRect(100, 100, 1500, y - 150 + 60 - 100);
    PixImage page = PixImage::fromQImage(canvas.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
    page.setResolution(300, 300);
    return page;
}
} // namespace

TEST_F(ZoneReadingTest, EveryFieldOfTheTemplatePageReadsItsValue)
{
    const ZoneFormPages::Form form = ZoneFormPages::drawForm(1, 8);
    ZDX_Class& zdx = makeZdx(form);
    const QString file = writeScan("template.tif", {ZoneFormPages::templatePage(form)});
    for (int i = 0; i < form.fields.size(); ++i) {
        SCOPED_TRACE(form.fields[i].value.toStdString());
        ZDX_Field_Class& field = *zdx.Fields().item_index(i);
        const QString read = readField(zdx, i, IndexPanelMode, file, zoneOf(field));
        EXPECT_EQ(ValidateZone(field, read), form.fields[i].value) << read.toStdString();
        EXPECT_FALSE(field.ValidationError());
    }
    EXPECT_FALSE(QFile::exists(RequireUserSettings().OCRPageFile(QStringLiteral("tif"))));
}

TEST_F(ZoneReadingTest, TheOmitZoneKeepsTheStampOutOfTheZone)
{
    const ZoneFormPages::Form form = ZoneFormPages::drawForm(2, 2);
    const QString file = writeScan("template.tif", {ZoneFormPages::templatePage(form)});
    ZDX_Class& without = makeZdx(form, false);
    EXPECT_TRUE(readField(without, 0, IndexPanelMode, file, zoneOf(*without.Fields().item_index(0)))
                    .contains(QStringLiteral("PAID")));
    ZDX_Class& with = makeZdx(form, true);
    EXPECT_EQ(readField(with, 0, IndexPanelMode, file, zoneOf(*with.Fields().item_index(0))),
              form.fields[0].value);
}

TEST_F(ZoneReadingTest, OmitZonesFollowTheZoneOntoAPageOfAnotherResolution)
{
    // The page scanned at 200 dpi: in the designer's mode the zone is in template pixels and
    // scaled by resolution, and the omit zone must be scaled with it or the stamp stays.
    const ZoneFormPages::Form form = ZoneFormPages::drawForm(3, 2);
    ZoneFormPages::Scan scan;
    scan.dpi = 200;
    const QString file = writeScan("page200.tif", {ZoneFormPages::scanForm(form, scan)});
    ZDX_Class& zdx = makeZdx(form);
    EXPECT_EQ(readField(zdx, 0, DesignerTestMode, file, zoneOf(*zdx.Fields().item_index(0))),
              form.fields[0].value);
    // In the index panel's mode the caller gives page pixels: the omit zone is brought to the
    // page's resolution all the same.
    const PageAlignment byResolution = AlignmentByResolution(300, 300, 200, 200);
    const ZoneRect onPage = byResolution.mapZone(zoneOf(*zdx.Fields().item_index(0)));
    EXPECT_EQ(readField(zdx, 0, IndexPanelMode, file, onPage), form.fields[0].value);
}

TEST_F(ZoneReadingTest, TheRowLimitOfTheIndexPanelStopsAfterItsLines)
{
    QRect zone;
    const QString file = writeScan("lines.tif", {linePage({"first line here", "second line there"}, &zone)});
    ZoneFormPages::Form form;
    ZDX_Class& zdx = makeZdx(form);
    ASSERT_TRUE(zdx.Fields().AddNew(zdx.Fields().Count(), -1));
    ZDX_Field_Class& field = *zdx.Fields().item_index(0);
    field.setOCRConfidenceThreshold(0);
    const ZoneRect z{zone.left(), zone.right() + 1, zone.top(), zone.bottom() + 1};
    const struct
    {
        const char* name;
        bool panel;
        int rows;
        const char* expected;
    } cases[] = {
        {"panel, one row", true, 1, "first line here"},
        {"panel, no limit", true, 0, "first line here second line there"},
        {"outside the panel the limit does not apply", false, 1, "first line here second line there"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetZDXPanelVisibleQuery([&] { return c.panel; });
        ZoneReading().ZoneRowsRead = 0;
        field.setZDXRowsInZone(c.rows);
        EXPECT_EQ(readField(zdx, 0, IndexPanelMode, file, z), QString::fromLatin1(c.expected));
    }
}

TEST_F(ZoneReadingTest, AnEmptyZoneGivesNothingAndNoValidationError)
{
    const ZoneFormPages::Form form = ZoneFormPages::drawForm(4, 2);
    ZDX_Class& zdx = makeZdx(form);
    const QString file = writeScan("template.tif", {ZoneFormPages::templatePage(form)});
    ZDX_Field_Class& field = *zdx.Fields().item_index(0);
    field.setOCRConfidenceThreshold(100);
    EXPECT_EQ(readField(zdx, 0, IndexPanelMode, file, ZoneRect{800, 900, 1200, 1300}), QString());
    EXPECT_FALSE(field.ValidationError());
    // A threshold no reading reaches flags the value for the operator.
    EXPECT_FALSE(readField(zdx, 0, IndexPanelMode, file, zoneOf(field)).isEmpty());
    EXPECT_TRUE(field.ValidationError());
}

TEST_F(ZoneReadingTest, DiscoverTakesTheValueNextToTheSearchTerm)
{
    QRect zone;
    const QString file = writeScan(
        "discover.tif", {linePage({"Invoice No 58213 dated today", "Ref ABN778 Total 12.50"}, &zone)});
    ZoneFormPages::Form form;
    ZDX_Class& zdx = makeZdx(form);
    ASSERT_TRUE(zdx.Fields().AddNew(zdx.Fields().Count(), -1));
    ZDX_Field_Class& field = *zdx.Fields().item_index(0);
    const ZoneRect z{zone.left(), zone.right() + 1, zone.top(), zone.bottom() + 1};
    const struct
    {
        const char* name;
        const char* terms;
        int count, location, returnType, lines;
        const char* contains;
        const char* value;
    } cases[] = {
        {"the word after No", "Invoice No,No", 1, 0, 0, 1, "", "58213"},
        {"two words after", "No", 2, 0, 0, 1, "", "58213 dated"},
        {"the word before Total", "Total", 1, 1, 0, 1, "", "ABN778"},
        {"the term itself", "Ref", 0, 0, 0, 1, "", "Ref"},
        {"no term: the second term is tried", "Reference,Ref", 1, 0, 0, 1, "", "ABN778"},
        {"a word containing", "No", 5, 0, 0, 1, "dat", "dated"},
        {"the rest of the line", "Invoice", 1, 0, 1, 1, "", "No 58213 dated today"},
        {"nothing matches", "Nowhere", 1, 0, 0, 1, "", ""},
        {"no terms: the first word containing", "", 1, 0, 0, 1, "ABN", "ABN778"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field.setSearchTerms(QString::fromLatin1(c.terms));
        field.setTargetReturnWordCount(c.count);
        field.setTargetWordLocation(c.location);
        field.setTargetReturnType(c.returnType);
        field.setTargetReturnLineCount(c.lines);
        field.setTargetWordContains(QString::fromLatin1(c.contains));
        const QString result = readField(zdx, 0, IndexPanelMode, file, z, 300, true);
        const QStringList parts = result.split(QStringLiteral("||"));
        if (!*c.terms && !*c.value) {
            EXPECT_EQ(result, QString());
            continue;
        }
        ASSERT_EQ(parts.size(), 2) << result.toStdString();
        EXPECT_EQ(parts[1], QString::fromLatin1(c.value));
        const QStringList box = parts[0].split(u',');
        ASSERT_EQ(box.size(), 4);
        if (*c.value && *c.terms) {
            // The box lies inside the zone's image.
            EXPECT_GT(box[2].toInt(), box[0].toInt());
            EXPECT_GT(box[3].toInt(), box[1].toInt());
        } else {
            EXPECT_EQ(parts[0], QStringLiteral("0,0,0,0"));
        }
    }
}

TEST(DiscoverTable, EdgesOfTheWordTable)
{
    // Entries from 1, as the page handlers store them; entry 0 stays empty.
    OCRWordTableRecord table;
    table.clearAndSize(10);
    const char* words[] = {"Invoice", "No", "4711,", "Ref", "X9"};
    for (int i = 0; i < 5; ++i) {
        table.OCRWordText[i + 1] = QString::fromLatin1(words[i]) + u' ';
        table.OCRWordLeft[i + 1] = QString::number(10 + 100 * i);
        table.OCRWordTop[i + 1] = QStringLiteral("20");
        table.OCRWordWidth[i + 1] = QStringLiteral("80");
        table.OCRWordHeight[i + 1] = QStringLiteral("30");
    }
    table.OCRWordCount = 6;
    ZDX_Field_Class field;
    const struct
    {
        const char* name;
        const char* terms;
        int count, location;
        const char* result;
    } cases[] = {
        {"after, trailing comma dropped", "no", 1, 0, "210,20,290,50||4711"},
        {"the term itself", "ref", 0, 0, "310,20,390,50||Ref"},
        {"before the first entry: nothing", "Invoice", 1, 1, "0,0,0,0||"},
        {"after the last usable entry: nothing", "X9", 1, 0, "0,0,0,0||"},
        {"another location: nothing", "No", 1, 2, "0,0,0,0||"},
        {"backwards joins in reading order", "Ref", 2, 1, "110,20,290,50||No 4711"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        field.setSearchTerms(QString::fromLatin1(c.terms));
        field.setTargetReturnWordCount(c.count);
        field.setTargetWordLocation(c.location);
        EXPECT_EQ(DiscoverTargetValue(field, table), QString::fromLatin1(c.result));
    }
}

TEST(ZonePipelineHelpers, KeepFirstLinesAndTheCropOfTheDesignersMode)
{
    EXPECT_EQ(KeepFirstLines(QStringLiteral("a\r\nb\r\nc"), QStringLiteral("\r\n"), 2),
              QStringLiteral("a\r\nb"));
    EXPECT_EQ(KeepFirstLines(QStringLiteral("a\r\nb"), QStringLiteral("\r\n"), 2), QStringLiteral("a\r\nb"));
    EXPECT_EQ(KeepFirstLines(QStringLiteral("a"), QStringLiteral("\r\n"), 3), QStringLiteral("a"));
    ZoneRequest r;
    r.zone = ZoneRect{100, 300, 50, 150};
    r.templateHR = 200;
    r.templateVR = 200;
    r.mode = IndexPanelMode;
    EXPECT_EQ(CropRectangle(r, 300, 300), QRect(100, 50, 200, 100)); // page pixels: unscaled
    r.mode = DesignerTestMode;
    EXPECT_EQ(CropRectangle(r, 300, 300), QRect(150, 75, 300, 150));
    EXPECT_EQ(CropRectangle(r, 200, 100), QRect(100, 25, 200, 50));

    // The display copy: enlarged zones widen the control, up to its limits.
    ZDX_Field_Class field;
    ImageControl work, display;
    work.assignImage(PixImage::blank(40, 20, 1, Qt::white));
    const struct
    {
        int h, v;
        QSize control, expected;
    } sizes[] = {{0, 0, {3000, 500}, {3000, 500}},
                 {100, 150, {3000, 500}, {3000, 950}},
                 {400, 0, {3000, 500}, {8175, 500}},
                 {150, 900, {1000, 500}, {1700, 1935}}};
    for (const auto& c : sizes) {
        field.setResizeZoneHorizontally(c.h);
        field.setResizeZoneVertically(c.v);
        EXPECT_EQ(ResizeZone(work, display, field, c.control), c.expected) << c.h << " " << c.v;
        EXPECT_EQ(display.width(), 40);
    }
}

TEST_F(ZoneReadingTest, ThePreparationSizesAndColoursTheZone)
{
    // A colour page with a red square; a page 200 x 100 dpi.
    auto writePage = [&](const char* name, int bits, double hr, double vr) {
        QImage canvas(400, 200, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter(&canvas).fillRect(QRect(10, 10, 50, 50), QColor(200, 0, 0));
        QImage image = bits == 1 ? canvas.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither) : canvas;
        PixImage page = PixImage::fromQImage(image);
        page.setResolution(hr, vr);
        return writeScan(name, {page});
    };
    const QString colour = writePage("colour.tif", 32, 200, 200);
    const QString squashed = writePage("squashed.tif", 32, 200, 100);
    ZoneRequest request;
    request.pageFile = colour;
    request.zone = ZoneRect{0, 100, 0, 80};
    request.templateHR = 200;
    request.templateVR = 200;
    const struct
    {
        const char* name;
        const QString* file;
        int mode;
        int resizeH, resizeV;
        bool redToWhite;
        QSize size;
        bool squareInk; // the red square comes out black
        int reduceAt = 0;
        bool omitSquare = false; // an omit zone over the square
    } cases[] = {
        {"as is", &colour, IndexPanelMode, 0, 0, false, {100, 80}, true},
        {"150 % wide, 100 % high", &colour, IndexPanelMode, 150, 100, false, {150, 80}, true},
        {"red replaced by white before the 1-bit step",
         &colour,
         IndexPanelMode,
         0,
         0,
         true,
         {100, 80},
         false},
        {"designer's mode squares the pixels", &squashed, DesignerTestMode, 0, 0, false, {200, 160}, true},
        {"a 200 dpi page reduced at 300 dpi: the same place, half as large again",
         &colour,
         IndexPanelMode,
         0,
         0,
         false,
         {150, 120},
         true,
         300},
        {"reduced at 300 dpi, the omit zone still covers the square",
         &colour,
         IndexPanelMode,
         0,
         0,
         false,
         {150, 120},
         false,
         300,
         true},
        {"a page at the resolution already is not enlarged",
         &colour,
         IndexPanelMode,
         0,
         0,
         false,
         {100, 80},
         true,
         200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZonePreparation prep;
        prep.resizeHorizontally = c.resizeH;
        prep.resizeVertically = c.resizeV;
        prep.reduceAtDpi = c.reduceAt;
        request.omitZones = c.omitSquare ? QList<QRect>{QRect(5, 5, 60, 60)} : QList<QRect>{};
        if (c.redToWhite) {
            prep.redStart = 150, prep.redEnd = 255;
            prep.redReplace = prep.greenReplace = prep.blueReplace = 255;
        }
        request.pageFile = *c.file;
        request.mode = c.mode;
        if (c.mode == DesignerTestMode) request.templateVR = 200;
        ImageControl work;
        ASSERT_TRUE(PrepareZone(work, nullptr, request, prep));
        EXPECT_EQ(work.bitsPerPixel(), 1);
        EXPECT_EQ(QSize(work.width(), work.height()), c.size);
        const QImage zone = work.image().toQImage();
        // Most of the square's pixels dark (a dithered red) or none.
        int dark = 0, all = 0;
        for (int y = zone.height() * 20 / 100; y < zone.height() * 60 / 100; ++y)
            for (int x = zone.width() * 15 / 100; x < zone.width() * 55 / 100; ++x, ++all)
                dark += qGray(zone.pixel(x, y)) < 128;
        EXPECT_EQ(dark * 2 > all, c.squareInk) << dark << " of " << all;
        if (!c.squareInk) {
            EXPECT_EQ(dark, 0);
        }
    }
    ImageControl work;
    request.pageFile = tmp.file(QStringLiteral("missing.tif"));
    EXPECT_FALSE(PrepareZone(work, nullptr, request, ZonePreparation{}));
}

TEST_F(ZoneReadingTest, AZoneThatCannotBeReadIsToldAndGivesNothing)
{
    const ZoneFormPages::Form form = ZoneFormPages::drawForm(10, 2);
    const QString file = writeScan("template.tif", {ZoneFormPages::templatePage(form)});
    ZDX_Class& z = makeZdx(form);
    const ZoneRect zone = z.Fields().item_index(0)->GetZoneRect();
    // The job's dictionary is not installed in the program folder.
    useJob("OCRDictionary=French");
    root->setApplicationPath(programFolder.path());
    {
        MsgBoxRecorder boxes;
        EXPECT_EQ(readField(z, 0, IndexPanelMode, file, zone), QString());
        ASSERT_FALSE(boxes.requests().isEmpty());
        EXPECT_EQ(boxes.requests().last().prompt, QStringLiteral("Unable to OCR the zone"));
        EXPECT_EQ(boxes.requests().last().title, QStringLiteral("Error during OCR"));
    }
    // Routing sets no job language and reads on.
    {
        MsgBoxRecorder boxes;
        UnattendedOcrRun unattended;
        EXPECT_EQ(readField(z, 0, RoutingMode, file, zone), form.fields[0].value);
    }
    // A page that is not there: told, nothing read, no work file left.
    MsgBoxRecorder boxes;
    EXPECT_EQ(readField(z, 0, IndexPanelMode, tmp.file(QStringLiteral("gone.tif")), zone), QString());
    EXPECT_EQ(boxes.prompts().value(boxes.prompts().size() - 1), QStringLiteral("Unable to OCR the zone"));
    EXPECT_FALSE(QFile::exists(RequireUserSettings().OCRPageFile(QStringLiteral("tif"))));
}

// A step of a zone's preparation that fails (here a resize past the largest page the
// program makes) leaves the zone unread: never the zone read without that step, and never a
// value taken for one read. The index panel is told; an unattended run counts it.
TEST_F(ZoneReadingTest, AZoneWhosePreparationFailsIsNotRead)
{
    const ZoneFormPages::Form form = ZoneFormPages::drawForm(10, 2);
    const QString file = writeScan("template.tif", {ZoneFormPages::templatePage(form)});
    ZDX_Class& z = makeZdx(form);
    ZDX_Field_Class& field = *z.Fields().item_index(0);
    const ZoneRect zone = field.GetZoneRect();
    ASSERT_EQ(readField(z, 0, IndexPanelMode, file, zone), form.fields[0].value) << "control: it reads";

    field.setResizeZoneHorizontally(100000);
    ZoneRequest request = ZoneRequestOf(z, file, 1, IndexPanelMode, zone, 300, 300);
    ImageControl work;
    QString why;
    EXPECT_FALSE(PrepareZone(work, nullptr, request, ZonePreparation::fromField(field), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("resized horizontally"))) << why.toStdString();
    {
        MsgBoxRecorder boxes;
        EXPECT_EQ(readField(z, 0, IndexPanelMode, file, zone), QString());
        EXPECT_EQ(boxes.prompts().value(boxes.prompts().size() - 1),
                  QStringLiteral("Unable to OCR the zone"));
    }
    {
        MsgBoxRecorder boxes;
        UnattendedOcrRun unattended;
        EXPECT_EQ(readField(z, 0, RoutingMode, file, zone), QString());
        EXPECT_EQ(unattended.failures(), 1);
        EXPECT_TRUE(boxes.requests().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(RequireUserSettings().OCRPageFile(QStringLiteral("tif"))));
}

// Routing reads zones in the program's own language: on a station without its dictionary
// the zone is not read (logged and counted, no box), as the tick-box reader does, never
// read in whatever language the engine was left with.
TEST_F(ZoneReadingTest, RoutingWithoutTheDictionaryReadsNoZone)
{
    const ZoneFormPages::Form form = ZoneFormPages::drawForm(10, 2);
    const QString file = writeScan("template.tif", {ZoneFormPages::templatePage(form)});
    ZDX_Class& z = makeZdx(form);
    const ZoneRect zone = z.Fields().item_index(0)->GetZoneRect();
    const struct
    {
        const char* name;
        bool dictionary;
    } cases[] = {{"the dictionary installed", true}, {"no dictionary", false}};
    TempFolder bare;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root->setApplicationPath(c.dictionary ? programFolder.path() : bare.path());
        MsgBoxRecorder boxes;
        UnattendedOcrRun unattended;
        EXPECT_EQ(readField(z, 0, RoutingMode, file, zone), c.dictionary ? form.fields[0].value : QString());
        EXPECT_EQ(unattended.failures(), c.dictionary ? 0 : 1);
        EXPECT_TRUE(boxes.requests().isEmpty());
    }
}

// A frame's stub or a speck at either end of a value reads as a mark of its own ("|", "[",
// "_"): left off, and its doubt with it; the marks inside a value stay, and a zone of
// nothing but a stub reads as empty.
TEST_F(ZoneReadingTest, StubsAtAValuesEndsAreLeftOff)
{
    const struct
    {
        const char* drawn;
        const char* read;
    } cases[] = {
        {"| Saltash |", "Saltash"},
        {"[ Oona McAllister", "Oona McAllister"},
        {"Elm Grove 231 _", "Elm Grove 231"},
        {"Ann-Marie O'Neill", "Ann-Marie O'Neill"},
        {"AU/10303 - INV-7", "AU/10303 - INV-7"},
    };
    const ZoneFormPages::Form form = ZoneFormPages::drawForm(4, 2);
    ZDX_Class& zdx = makeZdx(form);
    ZDX_Field_Class& field = *zdx.Fields().item_index(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawn);
        QRect zone;
        const QString file = writeScan("stub.tif", {linePage({QString::fromUtf8(c.drawn)}, &zone)});
        field.setValidationError(false);
        const QString read = readField(zdx, 0, IndexPanelMode, file,
                                       ZoneRect{zone.left(), zone.right(), zone.top(), zone.bottom()});
        EXPECT_EQ(read, QString::fromUtf8(c.read));
        EXPECT_FALSE(field.ValidationError());
    }
}

// What the zone handlers keep of a reading for the flag: the characters under the field's
// threshold, and a character the engine read that the text cannot hold (it is not lost
// without a word).
TEST(ZoneTextHandlersTest, WeakAndUnreadableCharactersAreKept)
{
    ZoneTextState state;
    ZoneTextHandlers handlers(state, 90, 0, true);
    const auto read = [&](int32_t code, int32_t confidence) {
        handlers.output(Ocr::CharacterEvent, code);
        handlers.character(confidence);
    };
    read('A', 95);
    read('B', 40);
    read(0, 95);
    read('C', 95);
    EXPECT_EQ(state.text, QStringLiteral("ABC"));
    EXPECT_EQ(state.weak, (QList<qsizetype>{1}));
    EXPECT_TRUE(state.unreadable);
}

// A zone's text put on one line, and the places of its doubtful characters moved with it: a
// place in a stub left off goes (-1); a place in the value, first and last included, keeps
// pointing at its character.
TEST(ZoneTextHandlersTest, PlacesFollowTheirCharactersOntoOneLine)
{
    const struct
    {
        const char* text;
        QList<qsizetype> places;
        const char* line;
        QList<qsizetype> moved;
    } cases[] = {
        {"4O7", {0, 1, 2}, "4O7", {0, 1, 2}},
        {"| 4O7 |", {0, 2, 4, 6}, "4O7", {-1, 0, 2, -1}},
        {"AB\r\nCD", {1, 2, 3, 4, 5}, "AB CD", {1, -1, -1, 3, 4}},
        {"_\r\nAB\r\n.", {0, 3, 4, 7}, "AB", {-1, 0, 1, -1}},
        {"O\u2019Neill", {1, 2}, "O'Neill", {1, 2}},
        {"  ", {0}, "", {-1}},
        {"AB", {-1, 5}, "AB", {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QList<qsizetype> places = c.places, same = c.places;
        EXPECT_EQ(ZoneTextAsOneLine(QString::fromUtf8(c.text), {&places, &same}), QString::fromUtf8(c.line));
        EXPECT_EQ(places, c.moved);
        EXPECT_EQ(same, c.moved) << "every list is moved alike";
    }
}
