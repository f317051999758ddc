// Fields of "scanned" forms (shifted, scaled, turned; 200 and 300 dpi; 1 bit and grey; with
// specks) read through the page's alignment: by registration points and by page margins.
// The same zones read without alignment miss, which shows that alignment is what reads them.
// Also the registration exception of page 1, the point report and the margins of a later
// page of a file.

#include "ZoneReadingFixture.h"
#include "platform/imaging/ImageControl.h"
#include "recognition/OCR_Code_RegoPoints.h"
#include "recognition/OCR_Code_ValidateZone.h"
#include "support/MsgBoxRecorder.h"

#include <QRandomGenerator>

using namespace OCR_Code;

namespace {
class ZoneAlignmentTest : public ZoneReadingTest
{
protected:
    // The designer's part: the template page's points found on the template itself give
    // their anchors, and its margins the template's LeftMargin and TopMargin.
    ZDX_Class& designForm(const ZoneFormPages::Form& form)
    {
        ZDX_Class& z = makeZdx(form);
        const QString file = writeScan("designer.tif", {ZoneFormPages::templatePage(form)});
        ImageControl work;
        const QList<ImagePoint> anchors = FindRegistrationPoints(work, z, file, 1);
        ZDX_TemplatePage_Class& page = *z.TemplatePages().item_index(0);
        for (int i = 0; i < anchors.size(); ++i) {
            EXPECT_GT(anchors[i].X, 0) << i;
            page.points().item_index(i)->setposX(anchors[i].X);
            page.points().item_index(i)->setposY(anchors[i].Y);
        }
        const ZoneRect margins = FindPageMarginsUsingOCR(work, file, 1);
        page.setLeftMargin(margins.Left);
        page.setTopMargin(margins.Top);
        return z;
    }

    // How many fields of the page read their value exactly through the alignment.
    int fieldsRead(ZDX_Class& z, const ZoneFormPages::Form& form, const QString& file, int page,
                   const PageAlignment& alignment, QStringList* misses = nullptr)
    {
        int exact = 0;
        for (int i = 0; i < form.fields.size(); ++i) {
            ZDX_Field_Class& field = *z.Fields().item_index(i);
            const ZoneRect zone = alignment.mapZone(field.GetZoneRect());
            ImageControl work, second;
            const QString read =
                DoOCR_Internal(work, z, i, IndexPanelMode, file, page, zone.Left, zone.Top, zone.Right,
                               zone.Bottom, 300, 300, &second, false, &alignment);
            const QString value = ValidateZone(field, read);
            if (value == form.fields[i].value)
                ++exact;
            else if (misses)
                misses->append(form.fields[i].value + QStringLiteral(" read as ") + value);
        }
        return exact;
    }
    MsgBoxRecorder boxes;
};

struct ScanCase
{
    const char* name;
    ZoneFormPages::Scan scan;
};
} // namespace

TEST_F(ZoneAlignmentTest, FieldsOfShiftedScaledTurnedScansReadAfterAlignmentByPoints)
{
    const ZoneFormPages::Form form = ZoneFormPages::drawForm(5, 8);
    ZDX_Class& z = designForm(form);
    ZDX_TemplatePage_Class& page = *z.TemplatePages().item_index(0);
    const ScanCase cases[] = {
        {"300 dpi 1 bit, shifted right and down", {8, 6, 1.0, 0, 300, 1, 0, 1}},
        {"300 dpi grey, shifted, scaled up, turned", {-6, 8, 1.03, 1.5, 300, 8, 0, 2}},
        {"200 dpi 1 bit, scaled down, turned back, specks", {5, -7, 0.97, -2, 200, 1, 400, 3}},
        {"200 dpi grey, shifted left, turned", {-8, -4, 1.02, 2, 200, 8, 200, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writeScan("scan.tif", {ZoneFormPages::scanForm(form, c.scan)});
        ImageControl work;
        const QList<ImagePoint> found = FindRegistrationPoints(work, z, file, 1);
        EXPECT_FALSE(z.HasRegoException());
        const PageAlignment aligned = AlignmentFromPoints(page, found, c.scan.dpi, c.scan.dpi);
        EXPECT_TRUE(aligned.aligned);
        QStringList misses;
        EXPECT_EQ(fieldsRead(z, form, file, 1, aligned, &misses), form.fields.size())
            << misses.join(u'\n').toStdString();
        const PageAlignment unaligned = AlignmentByResolution(300, 300, c.scan.dpi, c.scan.dpi);
        EXPECT_LT(fieldsRead(z, form, file, 1, unaligned), form.fields.size() / 2);
    }
}

TEST_F(ZoneAlignmentTest, FieldsOfShiftedScansReadAfterAlignmentByMargins)
{
    // Margins give the printed area's place, not its scale or turn: the scans are shifted.
    const ZoneFormPages::Form form = ZoneFormPages::drawForm(6, 8);
    ZDX_Class& z = designForm(form);
    ZDX_TemplatePage_Class& page = addPageLikeFirst(z);
    const ScanCase cases[] = {
        {"300 dpi 1 bit", {8, 7, 1.0, 0, 300, 1, 0, 1}},
        {"200 dpi grey with specks", {-7, 8, 1.0, 0, 200, 8, 300, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The form is the second page of the file: the margins are those of that page.
        const QString file =
            writeScan("scan.tif",
                      {ZoneFormPages::scanForm(form, ZoneFormPages::Scan{0, 0, 1.0, 0, c.scan.dpi, 1, 0, 9}),
                       ZoneFormPages::scanForm(form, c.scan)});
        ImageControl work;
        const ZoneRect margins = FindPageMarginsUsingOCR(work, file, 2);
        ASSERT_NE(margins, ZoneRect{});
        const PageAlignment aligned = AlignmentFromMargins(page, margins, c.scan.dpi, c.scan.dpi);
        QStringList misses;
        EXPECT_EQ(fieldsRead(z, form, file, 2, aligned, &misses), form.fields.size())
            << misses.join(u'\n').toStdString();
        EXPECT_LT(fieldsRead(z, form, file, 2, AlignmentByResolution(300, 300, c.scan.dpi, c.scan.dpi)),
                  form.fields.size() / 2);
    }
}

TEST_F(ZoneAlignmentTest, TheRegistrationExceptionComesOnlyFromPageOne)
{
    const ZoneFormPages::Form form = ZoneFormPages::drawForm(7, 2);
    ZDX_Class& z = designForm(form);
    ZDX_TemplatePage_Class& second = addPageLikeFirst(z);
    ZDX_TemplatePage_Class& first = *z.TemplatePages().item_index(0);
    const PixImage scan = ZoneFormPages::scanForm(form, ZoneFormPages::Scan{4, 4, 1.0, 0, 300, 1, 0, 1});
    const QString file = writeScan("two.tif", {scan, scan});
    ImageControl work;
    const struct
    {
        const char* name;
        int page, minimum;
        bool disableOne;
        bool exception;
    } cases[] = {
        {"page 1, all four found", 1, 4, false, false},
        {"page 1, one point off, four wanted", 1, 4, true, true},
        {"page 2, one point off, four wanted", 2, 4, true, false},
        {"page 1, one off, three wanted", 1, 3, true, false},
        {"page 1, none wanted", 1, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (ZDX_TemplatePage_Class* p : {&first, &second}) {
            p->setMinimumPoints(c.minimum);
            p->points().item_index(3)->setPointEnabled(!c.disableOne);
        }
        const QList<ImagePoint> found = FindRegistrationPoints(work, z, file, c.page);
        ASSERT_EQ(found.size(), 4);
        EXPECT_EQ(found[3].X == 0, c.disableOne);
        EXPECT_EQ(z.HasRegoException(), c.exception);
    }
    const QString info = GetRegistrationPointInfo(z, FindRegistrationPoints(work, z, file, 1), 1);
    const QStringList lines = info.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 10);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Registration Point 1 (%1,%2)  found at (")
                                        .arg(first.points().item_index(0)->posX())
                                        .arg(first.points().item_index(0)->posY())))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral(" [not enabled]")));
    EXPECT_TRUE(lines[9].isEmpty());
}

// A step of a point's search that fails (a resize past the largest page the program makes)
// leaves the point not found: never found on an area not prepared as the point asks. With
// all four points wanted, page 1 then raises the registration exception.
TEST_F(ZoneAlignmentTest, APointWhoseSearchAreaCannotBePreparedIsNotFound)
{
    const ZoneFormPages::Form form = ZoneFormPages::drawForm(7, 2);
    ZDX_Class& z = designForm(form);
    ZDX_TemplatePage_Class& first = *z.TemplatePages().item_index(0);
    first.setMinimumPoints(4);
    const PixImage scan = ZoneFormPages::scanForm(form, ZoneFormPages::Scan{4, 4, 1.0, 0, 300, 1, 0, 1});
    const QString file = writeScan("scan.tif", {scan});
    ImageControl work;
    const struct
    {
        const char* name;
        int horizontally, vertically;
        bool found;
    } cases[] = {{"as designed", 0, 0, true},
                 {"resized horizontally past the largest page", 100000, 0, false},
                 {"resized vertically past the largest page", 0, 100000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        first.points().item_index(3)->setResizeHorizontally(c.horizontally);
        first.points().item_index(3)->setResizeVertically(c.vertically);
        const QList<ImagePoint> found = FindRegistrationPoints(work, z, file, 1);
        ASSERT_EQ(found.size(), 4);
        EXPECT_EQ(found[3].X != 0 && found[3].Y != 0, c.found);
        EXPECT_NE(found[0].X, 0) << "the other points are found";
        EXPECT_EQ(z.HasRegoException(), !c.found);
    }
}

TEST_F(ZoneAlignmentTest, APageWithoutPointsRaisesTheExceptionOnlyWhenPointsAreWanted)
{
    ZoneFormPages::Form form = ZoneFormPages::drawForm(8, 2);
    form.marks.clear();
    ZDX_Class& z = makeZdx(form);
    const QString file = writeScan("page.tif", {ZoneFormPages::templatePage(form)});
    ImageControl work;
    ZDX_TemplatePage_Class& page = *z.TemplatePages().item_index(0);
    EXPECT_TRUE(FindRegistrationPoints(work, z, file, 1).isEmpty());
    EXPECT_TRUE(z.HasRegoException()); // MinimumPoints 1 by default
    page.setMinimumPoints(0);
    FindRegistrationPoints(work, z, file, 1);
    EXPECT_FALSE(z.HasRegoException());
}

TEST(RegoSearchText, MarksOfSeveralWordsAndSplitWords)
{
    // The words as the registration-point handlers store them: each with the separator that
    // ended it, the last of a line marked "L".
    OCRWordTableRecord table;
    table.clearAndSize(8);
    const struct
    {
        const char* text;
        const char* kind;
        int left;
    } words[] = {{"Page ", "W", 10}, {"count ", "W", 60}, {"PAGE ", "W", 300}, {"1/1", "L", 380},
                 {"CL-", "W", 40},   {"4", "L", 90},      {"CL-", "W", 500},   {"5", "L", 550}};
    for (int i = 0; i < 8; ++i) {
        table.OCRWordText[i] = QString::fromLatin1(words[i].text);
        table.OCRWordKind[i] = QString::fromLatin1(words[i].kind);
        table.OCRWordLeft[i] = QString::number(words[i].left);
        table.OCRWordTop[i] = QStringLiteral("20");
    }
    const struct
    {
        const char* search;
        int percentage;
        int x;
    } cases[] = {
        {"PAGE 1/1", 100, 300},                    // two words, the first "Page" not followed by "1/1"
        {"PAGE  1/1", 100, 300},                   // blanks count as one
        {"CL-4", 100, 40},                         // one mark the engine split at its hyphen
        {"CL-5", 100, 500},      {"CL-6", 100, 0}, // the line ends before a match
        {"1/1 CL", 100, 0},                        // never across a line's end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        QString found;
        int32_t x = -1, y = -1, confidence = -1;
        MatchRegoSearchText(table, QString::fromLatin1(c.search), c.percentage, found, x, y, confidence);
        EXPECT_EQ(x, c.x) << found.toStdString();
        EXPECT_EQ(y, c.x ? 20 : 0);
    }
}

TEST(RegoSearchText, PrefixByPercentage)
{
    OCRWordTableRecord table;
    table.clearAndSize(4);
    table.OCRWordText[1] = QStringLiteral("Invoke ");
    table.OCRWordText[2] = QStringLiteral("invoice ");
    table.OCRWordLeft[1] = QStringLiteral("10");
    table.OCRWordTop[1] = QStringLiteral("11");
    table.OCRWordLeft[2] = QStringLiteral("20");
    table.OCRWordTop[2] = QStringLiteral("21");
    const struct
    {
        const char* search;
        int percentage;
        const char* found;
        int x;
    } cases[] = {
        {"INVOICE", 50, "Invoke ", 10},  // round(3.5) = 4 characters: INVO
        {"INVOICE", 80, "invoice ", 20}, // round(5.6) = 6: INVOIC
        {"INVOICE", 0, "Invoke ", 10},   // at least the first letter
        {"RECEIPT", 100, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        QString found;
        int32_t x = -1, y = -1, confidence = -1;
        MatchRegoSearchText(table, QString::fromLatin1(c.search), c.percentage, found, x, y, confidence);
        EXPECT_EQ(found, QString::fromLatin1(c.found));
        EXPECT_EQ(x, c.x);
    }
}

// A form on which the engine reads some values wrong with full confidence (a serif "5" as
// "9"): with the fields' confidence threshold at 90, every value that is not the one
// printed is flagged for the operator by the index panel's reader, and most right values
// pass unflagged.
TEST_F(ZoneAlignmentTest, AWrongReadIsFlaggedForTheOperator)
{
    const ZoneFormPages::Form form = ZoneFormPages::drawForm(28, 20);
    ZDX_Class& z = designForm(form);
    for (int i = 0; i < form.fields.size(); ++i)
        z.Fields().item_index(i)->setOCRConfidenceThreshold(90);
    // The scan of form 28 of the zone-reading benchmark: 300 dpi, 1 bit.
    QRandomGenerator random(1028);
    auto between = [&](double low, double high) { return low + (high - low) * random.generateDouble(); };
    ZoneFormPages::Scan scan;
    scan.dxMm = between(-8, 8);
    scan.dyMm = between(-8, 8);
    scan.scale = between(0.97, 1.03);
    scan.degrees = between(-2, 2);
    scan.dpi = 300;
    scan.bits = 1;
    scan.specks = 200;
    scan.seed = 77 + 28;
    const QString file = writeScan("scan.tif", {ZoneFormPages::scanForm(form, scan)});
    ImageControl work;
    const QList<ImagePoint> found = FindRegistrationPoints(work, z, file, 1);
    const PageAlignment aligned = AlignmentFromPoints(*z.TemplatePages().item_index(0), found, 300, 300);
    int wrong = 0, rightFlagged = 0;
    for (int i = 0; i < form.fields.size(); ++i) {
        SCOPED_TRACE(form.fields[i].value.toStdString());
        // The index panel's reader, through the page's alignment.
        ZDX_Field_Class& field = *z.Fields().item_index(i);
        field.setValidationError(false);
        const ZoneRect zone = aligned.mapZone(field.GetZoneRect());
        ImageControl one, second;
        const QString read = DoOCR_Internal(one, z, i, IndexPanelMode, file, 1, zone.Left, zone.Top,
                                            zone.Right, zone.Bottom, 300, 300, &second, false, &aligned);
        EXPECT_EQ(PLOCR_DLL::ZoneConfirmation(), 0) << "the reader switches confirmation off again";
        if (ValidateZone(field, read) == form.fields[i].value) {
            rightFlagged += field.ValidationError();
            continue;
        }
        ++wrong;
        EXPECT_TRUE(field.ValidationError()) << "read as " << ValidateZone(field, read).toStdString();
    }
    EXPECT_GE(wrong, 1) << "the engine reads this form right now: the test needs a form it misreads";
    EXPECT_LE(rightFlagged, 4);
    EXPECT_TRUE(boxes.prompts().isEmpty());
}
