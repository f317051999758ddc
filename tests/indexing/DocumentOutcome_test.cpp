// The plain parts of ending a document's indexing: output values, PDF texts, the checks
// that stop a Submit, what carries to the next document, and zone capture.

#include "indexing/DocumentOutcome.h"
#include "indexing/FieldValidation.h"
#include "indexing/ZoneCapture.h"

#include "platform/imaging/ImageControl.h"
#include "platform/imaging/PixImage.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_OMRGroups.h"
#include "support/CaptureSettingsTest.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {
// Gives each test an indexing class of its own with three new fields, numbered 0 to 2 here, so
// settings made in one test do not reach the next.
class DocumentOutcomeTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the lines below would go on to use a root that may not be set up.
        if (HasFatalFailure()) return;
        zdx = std::make_unique<ZDX_Class>(QStringLiteral("Invoices"));
        zdx->setSettingsStore(&root->MainStore());
        ASSERT_TRUE(zdx->Load());
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(zdx->Fields().AddNew(i, -1));
    }
    ZDX_Field_Class& field(int i) { return *zdx->Fields().item_index(i); }
    std::unique_ptr<ZDX_Class> zdx;
};

// One row of settings, an input and the expected output. An empty string stands for a setting that
// is not in use.
struct OutputCase
{
    const char* prefix;
    const char* suffix;
    const char* remove;
    const char* from;
    const char* to;
    const char* format;
    const char* value;
    const char* expected;
};
} // namespace

TEST_F(DocumentOutcomeTest, OutputValues)
{
    // Traced for the first row: INV- and 123 join to INV-123, then the dash goes and INV123 is
    // left. An empty search text with a replacement fills in a blank value and leaves 42 alone.
    // The search is case-sensitive, so A does not touch banana. The mask has places for ten
    // characters: ten are grouped as 12 34567890, while nine or eleven pass unchanged.
    const OutputCase cases[] = {
        // Characters are removed after prefix and suffix are added.
        {"INV-", "", "-", "", "", "", "123", "INV123"},
        // More characters to remove than the value has.
        {"", "", "-/.x ", "", "", "", "1-2/3", "123"},
        {"", "", "", "", "N/A", "", "", "N/A"},
        {"", "", "", "", "N/A", "", "42", "42"},
        {"", "", "", "a", "b", "", "banana", "bbnbnb"},
        {"", "", "", "A", "b", "", "banana", "banana"},
        {"", "", "", "", "", "99 99999999", "1234567890", "12 34567890"},
        {"", "", "", "", "", "99 99999999", "123456789", "123456789"},
        {"", "", "", "", "", "99 99999999", "12345678901", "12345678901"},
        {"<", ">", "", "", "", "", "x", "<x>"},
    };
    // The moment is passed in and fixed, so the date token below has one known result whatever day
    // the test runs.
    const QDateTime now(QDate(2024, 1, 31), QTime(9, 30, 5));
    for (const OutputCase& c : cases) {
        // The same field serves each row. That works because the six settings are all written
        // again every time, leaving nothing over from the row before.
        ZDX_Field_Class& f = field(0);
        f.setPrefixCharacters(QString::fromUtf8(c.prefix));
        f.setSuffixCharacters(QString::fromUtf8(c.suffix));
        f.setCharactersToRemove(QString::fromUtf8(c.remove));
        f.setReplaceOutputStringFrom(QString::fromUtf8(c.from));
        f.setReplaceOutputStringTo(QString::fromUtf8(c.to));
        f.setZDXOutputFieldFormat(QString::fromUtf8(c.format));
        EXPECT_EQ(DocumentOutcome::OutputValue(f, QString::fromUtf8(c.value), now),
                  QString::fromUtf8(c.expected))
            << c.value << " / " << c.prefix;
    }
    // System tokens of prefix and suffix take the moment of the Submit.
    field(1).setPrefixCharacters(QStringLiteral("<<S3>>-"));
    EXPECT_EQ(DocumentOutcome::OutputValue(field(1), QStringLiteral("7"), now), QStringLiteral("20240131-7"));
}

TEST_F(DocumentOutcomeTest, PdfTextsAreAddedToAndTrimmed)
{
    // Values are matched to fields by position: the first and third feed the keywords, the second
    // the bookmark.
    field(0).setUseFieldinPDFKeyword(true);
    field(2).setUseFieldinPDFKeyword(true);
    field(1).setUseFieldinPDFBookmark(true);
    QString keywords, bookmark;
    // The trailing space of the third value is trimmed, so the keywords end in B with nothing
    // after it.
    DocumentOutcome::AppendPdfTexts(*zdx, {QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("B ")},
                                    keywords, bookmark);
    EXPECT_EQ(keywords, QStringLiteral("A B"));
    EXPECT_EQ(bookmark, QStringLiteral("M"));
    // The strings still hold the texts of the first call, and the new values go behind them with
    // one space between. A caller starting a new PDF therefore has to pass empty strings.
    DocumentOutcome::AppendPdfTexts(*zdx, {QStringLiteral("C"), QString(), QStringLiteral("D")}, keywords,
                                    bookmark);
    EXPECT_EQ(keywords, QStringLiteral("A B C D"));
}

TEST_F(DocumentOutcomeTest, MandatoryCheck)
{
    ZDX_Field_Class& f = field(0);
    // A blank value is fine as long as the field is not mandatory, and an empty result means the
    // check passed.
    EXPECT_EQ(DocumentOutcome::MinimalFieldCheck(f, QString(), false), QString());
    f.setIsMandatory(true);
    const QString message = QStringLiteral("Mandatory field requires input!");
    EXPECT_EQ(DocumentOutcome::MinimalFieldCheck(f, QString(), false), message);
    // Spaces alone count as blank.
    EXPECT_EQ(DocumentOutcome::MinimalFieldCheck(f, QStringLiteral("  "), false), message);
    // With the last argument true, a blank mandatory field is let through.
    EXPECT_EQ(DocumentOutcome::MinimalFieldCheck(f, QString(), true), QString());
    EXPECT_EQ(DocumentOutcome::MinimalFieldCheck(f, QStringLiteral("x"), false), QString());
    // A pure OMR field whose value is neither its hit nor its miss value is blank.
    f.setUseZoneAsOMRZone(true);
    f.setHitValue(QStringLiteral("Y"));
    f.setMissValue(QStringLiteral("N"));
    EXPECT_EQ(DocumentOutcome::MinimalFieldCheck(f, QStringLiteral("?"), false), message);
    // The miss value is a real answer, an unticked box, so it satisfies a mandatory field.
    EXPECT_EQ(DocumentOutcome::MinimalFieldCheck(f, QStringLiteral("N"), false), QString());
}

TEST_F(DocumentOutcomeTest, OMRGroupHitCounts)
{
    for (int i = 0; i < 3; ++i) {
        field(i).setUseZoneAsOMRZone(true);
        field(i).setHitValue(QStringLiteral("1"));
    }
    field(2).setUseZoneAsOCRZone(true); // not a pure OMR field: any value counts
    ASSERT_TRUE(zdx->OMRGroups().AddNew(-1, -1));
    ZDX_OMRGroup_Class& g = *zdx->OMRGroups().item_index(0);
    g.setGroupName(QStringLiteral("Pay"));
    // Members are numbered from 1, so these are field(1) and field(2). The first value in the
    // lists below belongs to no member and is not counted.
    g.setMembers({2, 3});
    g.setValidHits(QStringLiteral("1"));
    int32_t first = -1;
    // The second value is a hit, and the 0 of the third field counts because that field also reads
    // text, which makes 2.
    EXPECT_EQ(FieldValidation::OMRGroupCheck(*zdx, 0, {"1", "1", "0"}, &first),
              QStringLiteral("A hit count of 2 is invalid for group Pay - valid hit counts are 1"));
    // The index handed back is counted from 0, unlike the member numbers: member 2 is reported as
    // 1. The calls below pass nullptr, so it is optional.
    EXPECT_EQ(first, 1);
    // Here 0 is not the hit value of the second field and x counts for the third, which gives the
    // one hit allowed.
    EXPECT_EQ(FieldValidation::OMRGroupCheck(*zdx, 0, {"1", "0", "x"}, nullptr), QString());
    EXPECT_EQ(FieldValidation::OMRGroupCheck(*zdx, 0, {"1", "0", ""}, nullptr),
              QStringLiteral("A hit count of 0 is invalid for group Pay - valid hit counts are 1"));
    // A range includes both its ends, so a count of 2 passes.
    g.setValidHits(QStringLiteral("0-2"));
    EXPECT_EQ(FieldValidation::OMRGroupCheck(*zdx, 0, {"1", "1", "0"}, nullptr), QString());

    // Every member ignored while the read field 1 is blank (an OMR field: its miss value):
    // any count passes; one member not ignored, or field 1 marked, and the count counts.
    g.setValidHits(QStringLiteral("1"));
    for (int i = 1; i < 3; ++i) {
        // This number also counts from 1 and names field(0). Setting it to 0 further down means no
        // rule.
        field(i).setIgnoreBasedOnField(1);
        field(i).setIgnoreWhenFieldIsBlank(true);
    }
    EXPECT_EQ(FieldValidation::OMRGroupCheck(*zdx, 0, {"0", "1", "x"}, nullptr), QString());
    EXPECT_EQ(FieldValidation::OMRGroupCheck(*zdx, 0, {"1", "1", "x"}, nullptr),
              QStringLiteral("A hit count of 2 is invalid for group Pay - valid hit counts are 1"));
    // The third field has lost its rule, so the whole count of 2 applies again although the other
    // member is still ignored.
    field(2).setIgnoreBasedOnField(0);
    EXPECT_EQ(FieldValidation::OMRGroupCheck(*zdx, 0, {"0", "1", "x"}, nullptr),
              QStringLiteral("A hit count of 2 is invalid for group Pay - valid hit counts are 1"));
    // The field the rule names must be a recognition field.
    field(2).setIgnoreBasedOnField(1);
    field(0).setUseZoneAsOMRZone(false);
    // The first value is blank, yet the rule does not take effect once field(0) is no longer read
    // by OMR.
    EXPECT_EQ(FieldValidation::OMRGroupCheck(*zdx, 0, {"", "1", "x"}, nullptr),
              QStringLiteral("A hit count of 2 is invalid for group Pay - valid hit counts are 1"));
}

TEST_F(DocumentOutcomeTest, PageOffsetsAndGlobalsCarryToTheNextDocument)
{
    ZDX_Field_Class& offset = field(0);
    offset.setUseFieldAsPageNumberOffset(true);
    offset.setZDXReusePreviousFieldValue(true);
    offset.setRetain(true);
    // The document below has 3 pages, so the retained 5 becomes 8, the offset at which the next
    // document starts.
    offset.setRetainedValue(QStringLiteral("5"));
    field(1).setGlobalVariableNumber(2);
    QStringList globals;
    DocumentOutcome::CarryValues(*zdx, {"5", "Acme", "x"}, 3, globals);
    EXPECT_EQ(offset.RetainedValue(), QStringLiteral("8"));
    // The global number is used directly as the list index, so number 2 makes an empty list grow
    // to three entries.
    ASSERT_EQ(globals.size(), 3);
    EXPECT_EQ(globals[2], QStringLiteral("Acme"));
    // Without Retain the offset does not move.
    offset.setRetain(false);
    // Another 3 pages would give 11 if the offset still moved. The global is replaced all the
    // same, as it does not depend on Retain.
    DocumentOutcome::CarryValues(*zdx, {"8", "B", "x"}, 3, globals);
    EXPECT_EQ(offset.RetainedValue(), QStringLiteral("8"));
    EXPECT_EQ(globals[2], QStringLiteral("B"));
}

TEST_F(DocumentOutcomeTest, SequenceNumbers)
{
    ZDX_Field_Class& perDoc = field(0);
    perDoc.setFieldSequenceNumber(10);
    perDoc.setIncrementSequenceAfterDoc(true);
    ZDX_Field_Class& perBatch = field(1);
    perBatch.setFieldSequenceNumber(1);
    perBatch.setIncrementSequenceAfterBatch(true);
    field(2).setIncrementSequenceAfterDoc(true); // no sequence (0): stays
    field(2).setHideFieldFromOperator(true);

    // The second argument says whether the document was output.
    EXPECT_TRUE(DocumentOutcome::AdvanceSequences(*zdx, true));
    EXPECT_EQ(perDoc.FieldSequenceNumber(), 11);
    EXPECT_EQ(perBatch.FieldSequenceNumber(), 2);
    EXPECT_EQ(field(2).FieldSequenceNumber(), 0);
    // The second document of the batch: the per-batch number stays.
    EXPECT_TRUE(DocumentOutcome::AdvanceSequences(*zdx, true));
    EXPECT_EQ(perDoc.FieldSequenceNumber(), 12);
    EXPECT_EQ(perBatch.FieldSequenceNumber(), 2);
    // Not output: only the per-document number moves; the hidden field's flag stays.
    EXPECT_FALSE(DocumentOutcome::AdvanceSequences(*zdx, false));
    EXPECT_EQ(perDoc.FieldSequenceNumber(), 13);
    EXPECT_EQ(perBatch.FieldSequenceNumber(), 2);
}

TEST_F(DocumentOutcomeTest, CaptureZoneWritesTheRectangleInEachFormat)
{
    QImage page(300, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    // The black box covers x 100 to 159 and y 50 to 79.
    for (int y = 50; y < 80; ++y)
        for (int x = 100; x < 160; ++x)
            page.setPixel(x, y, qRgb(0, 0, 0));
    ImageControl writer;
    writer.assignImage(PixImage::fromQImage(page));
    const QString source = tmp.file(QStringLiteral("page.tif"));
    writer.setSaveFileName(source);
    ASSERT_TRUE(writer.save()) << writer.lastError().toStdString();

    // One control serves each capture, so a page left from an earlier call must not disturb the
    // next.
    ImageControl work;
    for (const char* format : {"TIF", "PNG", "BMP", "JPG", "GIF"}) {
        // The format is given in capitals, while the file's extension comes out in lower case.
        const QString target = DocumentOutcome::ZoneImageFile(tmp.path(), 3, QString::fromLatin1(format));
        EXPECT_TRUE(target.endsWith(QStringLiteral("zone_3_image.") + QString::fromLatin1(format).toLower()));
        QString error;
        // The zone runs from 90, 40 to 170, 90. Its size is the plain difference of the edges, 80
        // by 50, with no pixel added for the far edge.
        ASSERT_TRUE(ZoneCapture::CaptureZone(work, source, target, 1, QStringLiteral("90"),
                                             QStringLiteral("40"), QStringLiteral("170"),
                                             QStringLiteral("90"), QString::fromLatin1(format), &error))
            << format << error.toStdString();
        ImageControl check;
        ASSERT_TRUE(check.load(target, 1)) << format;
        EXPECT_EQ(check.width(), 80) << format;
        EXPECT_EQ(check.height(), 50) << format;
        const QImage cut = check.image().toQImage();
        // In the cut the box lies at x 10 to 69 and y 10 to 39, so this pixel is well inside it.
        // The limits 64 and 192 leave room for the small changes JPG makes.
        EXPECT_LT(qGray(cut.pixel(40, 25)), 64) << format; // inside the black box
        EXPECT_GT(qGray(cut.pixel(2, 2)), 192) << format;  // white margin
    }
    // A zone outside the page, or a page the file does not have, is refused and leaves
    // no file.
    const QString target = DocumentOutcome::ZoneImageFile(tmp.path(), 1, QStringLiteral("TIF"));
    QString error;
    // The zone starts at 350, 250 on a page of 300 by 200, so no part of it overlaps the page.
    EXPECT_FALSE(ZoneCapture::CaptureZone(work, source, target, 1, QStringLiteral("350"),
                                          QStringLiteral("250"), QStringLiteral("400"), QStringLiteral("300"),
                                          QStringLiteral("TIF"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    // The zone itself fits the page, which leaves the page number as the one reason to refuse: the
    // file has a single page.
    EXPECT_FALSE(ZoneCapture::CaptureZone(work, source, target, 2, QStringLiteral("0"), QStringLiteral("0"),
                                          QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("TIF"),
                                          &error));
    EXPECT_FALSE(QFileInfo::exists(target));
}
