// Zonal indexing of framed, scanned forms from the operator's start: the real start on a
// fresh data folder from the shipped settings with a ZDX job of the operator's own, the ZDX
// designed over a framed form (zones drawn on the printed frames, each new field left as it
// comes but for its kind, its Format and its zone; alignment by four registration words),
// the scan imported through the job's button, F4 pressed and the index panel walked with
// Next Zone.
// What the operator sees is checked: each field's value, the outline of its zone, the
// registration information and the messages shown.
//
// Cases: grey 200 dpi and 1-bit 300 dpi scans turned and shifted; a stamp on the scan that
// repeats a registration word near its mark; marks of two words and a short mark with a
// hyphen; empty and ticked boxes in printed frames read with the OMR defaults; and a page
// cut short so that the last field's zone lies below it.

#include "foundation/Debug_Code.h"
#include "indexing/IndexingGlobals.h"
#include "platform/imaging/PageView.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/FramedFormPages.h"
#include "recognition/OCR_Code_ZoneReader.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "settings/ZDX_RegistrationPoints.h"
#include "settings/ZDX_TemplatePages.h"
#include "support/BuildProgramFolder.h"
#include "support/RoadTest.h"
#include "support/StateWait.h"
#include "zdx/entry/IndexPanel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

using FramedFormPages::FramedForm;
using ZoneFormPages::Scan;

// One scan of the form as the scanner gave it.
struct FramedScanCase
{
    const char* name;
    Scan scan;
    int outlineTolerance; // pixels of the scan's resolution: the outline lies on the frame
};

// Turned 2 degrees and shifted 8 mm across and 8 mm down. On a turned page the outline,
// which keeps its template shape, is held within 1.5 mm of the zone's turned corner.
const FramedScanCase kFramedScans[] = {
    {"Grey200dpi", Scan{8, 8, 1.0, 2.0, 200, 8, 0, 21}, 2},
    {"OneBit300dpi", Scan{8, 8, 1.0, 2.0, 300, 1, 0, 22}, 2},
};

void PrintTo(const FramedScanCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string framedCaseName(const ::testing::TestParamInfo<FramedScanCase>& info)
{
    return info.param.name;
}

ZoneRect framedZoneOf(const QRect& r)
{
    return ZoneRect{r.left(), r.right() + 1, r.top(), r.bottom() + 1};
}

class FramedFormsRoad : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        if (HasFatalFailure()) return;
        out = picked.file(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
    }
    void TearDown() override
    {
        PLOCR_DLL::Reset();
        OCR_Code::ZoneReading() = OCR_Code::ZoneReadingGlobals();
        Indexing() = IndexingGlobals{};
        RoadTest::TearDown();
    }

    // The program started with the log on (-DEBUG) on the shipped settings and the operator's
    // ZDX job "Framed Forms" (it imports TIFF files) as the current job, on the fifth button.
    Main_Form* startWithFramedJob()
    {
        QFile shipped(program.file(QStringLiteral("Default.cfg")));
        EXPECT_TRUE(shipped.open(QIODevice::ReadOnly));
        QByteArray cfg = shipped.readAll();
        shipped.close();
        // The job and its button, after the shipped four.
        const QByteArray names = "Scan Documents;Import Files;Colour Scan;Barcode Separation";
        const QByteArray last = "LastSettingName=\"Scan Documents\"";
        EXPECT_EQ(cfg.count(names), 2) << "the jobs and the job buttons";
        EXPECT_TRUE(cfg.contains(last));
        cfg.replace(names, names + ";Framed Forms");
        cfg.replace(last, "LastSettingName=\"Framed Forms\"");
        cfg += "\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n"
               "\r\n[Settings_Framed Forms]\r\nIntegrationType=\"ZDX\"\r\nZDXName=\"Forms\"\r\n"
               "Scanner=\"NONE\"\r\nEnableScannerProcessing=False\r\nFilesToImport=\"*.tif\"\r\n"
               "EnableImportFileProcessing=True\r\nUseBatchScanning=True\r\nDefOutputDirectory=\"" +
               out.toUtf8() + "\"\r\nOCRDictionary=English\r\n";
        QFile::remove(program.file(QStringLiteral("Default.cfg")));
        program.write(QStringLiteral("Default.cfg"), cfg);
        Main_Form* main = start(QStringLiteral("-DEBUG"));
        if (!main) return nullptr;
        // The operator sets the log window to show every level.
        Debug_Code::SetLogLevel(4);
        // The text reader's dictionaries are those the build puts beside the program.
        RequireSettings().setApplicationPath(BuildProgramFolder());
        EXPECT_EQ(RequireSettings().CurrentJob()->name(), QStringLiteral("Framed Forms"));
        Indexing() = IndexingGlobals{};
        return main;
    }

    // The ZDX "Forms" over the template: one page at 300 dpi, aligned by the four marks when
    // asked (each point's rectangle drawn round its word, its anchor where the word's ink
    // begins, the rest of the point as it comes), the form's text fields of the given
    // indexes, then the tick boxes when asked.
    ZDX_Class& designFramedZdx(const FramedForm& form, bool byPoints, const QList<int>& fields,
                               bool withTicks = false)
    {
        ZDX_Class& z = *RequireSettings().CurrentZDX();
        EXPECT_TRUE(z.TemplatePages().AddNew(-1, -1));
        ZDX_TemplatePage_Class& page = *z.TemplatePages().item_index(0);
        page.setHorizontalResolution(ZoneFormPages::kTemplateDpi);
        page.setVerticalResolution(ZoneFormPages::kTemplateDpi);
        if (byPoints) {
            page.setTemplateAlignmentType(ZDX_TemplatePage_Class::AlignRegistrationPoints);
            for (const ZoneFormPages::RegoMark& mark : form.sheet.marks) {
                EXPECT_TRUE(page.points().AddNew(-1, -1));
                auto point = page.points().item_index(page.points().Count() - 1);
                point->SetRect(framedZoneOf(mark.box.adjusted(-30, -30, 30, 30)));
                point->setSearchText(mark.text);
                point->setposX(mark.box.left());
                point->setposY(mark.box.top());
            }
        }
        for (int i = 0; i < form.fields.size(); ++i) {
            if (!fields.contains(i)) continue;
            const FramedFormPages::FramedField& f = form.fields[i];
            ZDX_Field_Class& field = addFramedField(z, f.label, f.zone);
            field.setUseZoneAsOCRZone(true);
            field.setFormat(f.format);
            field.setIsNumeric(f.numeric);
            field.setIsDate(f.date);
            field.setInputValidationMask(f.mask);
        }
        if (withTicks)
            for (const FramedFormPages::TickBox& t : form.ticks)
                addFramedField(z, t.label, t.zone).setUseZoneAsOMRZone(true);
        return z;
    }
    static ZDX_Field_Class& addFramedField(ZDX_Class& z, const QString& name, const QRect& zone)
    {
        EXPECT_TRUE(z.Fields().AddNew(z.Fields().Count(), -1)); // a new field's defaults
        ZDX_Field_Class& f = *z.Fields().item_index(z.Fields().Count() - 1);
        f.setName(name);
        f.SetZoneRect(framedZoneOf(zone));
        return f;
    }

    // The scan written as the operator's file, imported with the job's button (chosen in its
    // file dialog) and indexed with F4; waits for the first field to be processed.
    void openAndIndex(Main_Form& main, const PixImage& page)
    {
        const QString path = picked.file(QStringLiteral("scan.tif"));
        ASSERT_TRUE(ZoneFormPages::writePages(path, {page}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.JobButtons_Frame->isVisibleTo(&main); }, kStateWaitMs));
        QPushButton* button = main.Job_Button[4];
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->text(), QStringLiteral(" 5.  Framed Forms"));
        files = {path};
        button->click();
        ASSERT_TRUE(files.isEmpty()) << "no file dialog was shown";
        ASSERT_TRUE(main.isDocumentLoaded()) << boxes.prompts().join(u'|').toStdString();
        QSignalSpy processed(main.indexPanel, &IndexPanel::fieldProcessed);
        ASSERT_TRUE(use(main.menus->mnuProfile));
        ASSERT_TRUE(main.fraZDX->isVisibleTo(&main)) << boxes.prompts().join(u'|').toStdString();
        ASSERT_TRUE(caughtOrWait(processed)) << "the first field was not processed";
    }

    // What the panel showed for a field when it was reached.
    struct FramedReading
    {
        QString value;
        QRect outline;
    };
    // Walks the panel field by field with Next Zone, keeping what each field read and where
    // its outline was; a value read wrong is keyed right by the operator before moving on, so
    // that the walk goes on. fix gives the right value of field i.
    QList<FramedReading> walkFields(Main_Form& main, int count, const std::function<QString(int)>& fix)
    {
        QList<FramedReading> read;
        for (int i = 0; i < count; ++i) {
            if (i > 0) main.indexPanel->NextZone_Button->click();
            EXPECT_EQ(main.indexPanel->PanelFieldIndex(), i) << "the panel did not move on to field " << i;
            if (main.indexPanel->PanelFieldIndex() != i) break;
            FramedReading r;
            r.value = main.FieldValue(i);
            if (!main.zoneOutline(r.outline)) r.outline = QRect();
            read << r;
            if (r.value != fix(i)) main.indexPanel->setFieldValue(i, fix(i));
        }
        return read;
    }

    // Walks the form's text fields as walkFields does, keying in the right values, and keeps
    // whether the panel flagged each field while it was on it.
    QList<FramedReading> walkFormFields(Main_Form& main, const FramedForm& form, ZDX_Class& z,
                                        QList<bool>& flagged)
    {
        flagged = QList<bool>(form.fields.size(), false);
        return walkFields(main, int(form.fields.size()), [&](int i) {
            flagged[i] = flagged[i] || z.Fields().item_index(i)->ValidationError();
            return form.fields[i].value;
        });
    }

    // The registration information the Image menu's "Registration Points" shows.
    QString registrationInformation(Main_Form& main)
    {
        const qsizetype before = boxes.requests().size();
        EXPECT_TRUE(use(main.menus->RegoInfo_MenuItem));
        for (qsizetype i = before; i < boxes.requests().size(); ++i)
            if (boxes.requests()[i].title == QStringLiteral("Registration Information"))
                return boxes.requests()[i].prompt;
        return QString();
    }

    // Registration point n (1-based) as the information gives it: where it was found, or
    // (-1, -1) when the line says it was not.
    static QPoint foundPoint(const QString& information, int n)
    {
        static const QRegularExpression found(QStringLiteral("found at \\((\\d+),(\\d+)\\)"));
        for (const QString& line : information.split(QStringLiteral("\r\n"))) {
            if (!line.startsWith(QStringLiteral("Registration Point %1 ").arg(n))) continue;
            const QRegularExpressionMatch m = found.match(line);
            if (m.hasMatch()) return QPoint(m.captured(1).toInt(), m.captured(2).toInt());
        }
        return QPoint(-1, -1);
    }

    // The indexes of every text field of the form.
    static QList<int> allFields(const FramedForm& form)
    {
        QList<int> all;
        for (int i = 0; i < form.fields.size(); ++i)
            all << i;
        return all;
    }

    QString out;
};

} // namespace

// ---- Every field read right from a turned and shifted scan --------------------------------

class FramedFormScans : public FramedFormsRoad, public ::testing::WithParamInterface<FramedScanCase>
{
};

TEST_P(FramedFormScans, EveryFieldIsReadRightAndOutlinedOnItsFrame)
{
    const FramedScanCase& c = GetParam();
    Main_Form* main = startWithFramedJob();
    ASSERT_NE(main, nullptr);
    const FramedForm form = FramedFormPages::drawFramedForm();
    designFramedZdx(form, true, allFields(form));
    openAndIndex(*main, ZoneFormPages::scanForm(form.sheet, c.scan));
    if (HasFatalFailure()) return;
    const QList<FramedReading> read =
        walkFields(*main, int(form.fields.size()), [&](int i) { return form.fields[i].value; });
    ASSERT_EQ(read.size(), form.fields.size());

    const QTransform toScan = ZoneFormPages::scanTransform(c.scan);
    for (int i = 0; i < form.fields.size(); ++i) {
        SCOPED_TRACE(form.fields[i].label.toStdString());
        EXPECT_EQ(read[i].value, form.fields[i].value);
        // The outline is upright: it holds the turned zone.
        const QRectF box = toScan.mapRect(QRectF(form.fields[i].zone));
        EXPECT_NEAR(read[i].outline.left(), box.left(), c.outlineTolerance);
        EXPECT_NEAR(read[i].outline.top(), box.top(), c.outlineTolerance);
        EXPECT_NEAR(read[i].outline.right() + 1, box.right(), c.outlineTolerance);
        EXPECT_NEAR(read[i].outline.bottom() + 1, box.bottom(), c.outlineTolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(Scans, FramedFormScans, ::testing::ValuesIn(kFramedScans), framedCaseName);

// ---- Boxes a reading gets wrong most easily ------------------------------------------------

class HardBoxScans : public FramedFormsRoad, public ::testing::WithParamInterface<FramedScanCase>
{
};

// The frame just outside a zone drawn inside it, a neighbour's label past the frame, a frame
// of one pixel, an empty box, a month-first date, a name with an apostrophe, codes that mix
// letters and digits and a postcode, on a turned scan. The boxes of words and numbers are
// read right; a code is read right or flagged for the operator (the engine now and then
// reads a nought beside an O twice, and where the field does not say whether an O is a
// letter or a digit the operator is asked); a value read wrong is always flagged; the empty
// box is read as empty and not flagged.
TEST_P(HardBoxScans, EachIsReadRightOrFlagged)
{
    const FramedScanCase& c = GetParam();
    Main_Form* main = startWithFramedJob();
    ASSERT_NE(main, nullptr);
    const FramedForm form =
        FramedFormPages::drawFramedForm(FramedFormPages::defaultMarks(), {}, FramedFormPages::hardFields());
    ZDX_Class& z = designFramedZdx(form, true, allFields(form));
    openAndIndex(*main, ZoneFormPages::scanForm(form.sheet, c.scan));
    if (HasFatalFailure()) return;
    // What the panel showed and whether it flagged it, field by field.
    QList<bool> flagged;
    const QList<FramedReading> read = walkFormFields(*main, form, z, flagged);
    ASSERT_EQ(read.size(), form.fields.size());
    for (int i = 0; i < form.fields.size(); ++i) {
        const FramedFormPages::FramedField& f = form.fields[i];
        SCOPED_TRACE(f.label.toStdString() + ": read \"" + read[i].value.toStdString() + "\"");
        const bool mayAsk =
            !f.mask.isEmpty() || f.format == QLatin1String("A-Z,0-9") || f.label == QLatin1String("Postcode");
        if (mayAsk)
            EXPECT_TRUE(read[i].value == f.value || flagged[i]);
        else
            EXPECT_EQ(read[i].value, f.value);
        if (read[i].value != f.value) {
            EXPECT_TRUE(flagged[i]) << "a wrong value was not flagged";
        }
        if (f.value.isEmpty()) {
            EXPECT_FALSE(flagged[i]) << "an empty box was flagged";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scans, HardBoxScans, ::testing::ValuesIn(kFramedScans), framedCaseName);

// The same boxes read with the field's other reading tick, "Perform ICR/OCR recognition" set to
// machine print (what a new user ticks first): the printed frame is no part of a value either,
// an empty box is read as empty, and an account code whose first letter looks like a digit is
// read right: its O is wider than the code's own noughts.
class MachinePrintIcrScans : public FramedFormsRoad, public ::testing::WithParamInterface<FramedScanCase>
{
};

TEST_P(MachinePrintIcrScans, TheFramesAreLeftOutAndAnEmptyBoxReadsEmpty)
{
    const FramedScanCase& c = GetParam();
    Main_Form* main = startWithFramedJob();
    ASSERT_NE(main, nullptr);
    QList<FramedFormPages::FramedField> fields = FramedFormPages::framedFields().mid(0, 4);
    fields << fields.first();
    fields.last().label = QStringLiteral("Notes");
    fields.last().value.clear();
    fields << fields.first();
    fields.last().label = QStringLiteral("Account");
    fields.last().value = QStringLiteral("O300330");
    const FramedForm form = FramedFormPages::drawFramedForm(FramedFormPages::defaultMarks(), {}, fields);
    ZDX_Class& z = designFramedZdx(form, true, allFields(form));
    for (int i = 0; i < z.Fields().Count(); ++i) {
        ZDX_Field_Class& f = *z.Fields().item_index(i);
        f.setUseZoneAsOCRZone(false);
        f.setUseZoneAsICRZone(true);
        f.setICROCRType(1);
    }
    openAndIndex(*main, ZoneFormPages::scanForm(form.sheet, c.scan));
    if (HasFatalFailure()) return;
    QList<bool> flagged;
    const QList<FramedReading> read = walkFormFields(*main, form, z, flagged);
    ASSERT_EQ(read.size(), form.fields.size());
    for (int i = 0; i < form.fields.size(); ++i) {
        SCOPED_TRACE(form.fields[i].label.toStdString() + ": read \"" + read[i].value.toStdString() + "\"");
        EXPECT_EQ(read[i].value, form.fields[i].value);
    }
}

INSTANTIATE_TEST_SUITE_P(Scans, MachinePrintIcrScans, ::testing::ValuesIn(kFramedScans), framedCaseName);

// ---- Registration ------------------------------------------------------------------------

// A stamp on the scan repeats the bottom-left mark's word above and to the right of it,
// inside the point's search area and before the mark in reading order. The zones stay where
// the other three points and the real mark put them.
TEST_F(FramedFormsRoad, AWrongRegistrationWordDoesNotMoveTheZones)
{
    Main_Form* main = startWithFramedJob();
    ASSERT_NE(main, nullptr);
    const FramedForm form = FramedFormPages::drawFramedForm();
    designFramedZdx(form, true, allFields(form));
    const ZoneFormPages::RegoMark& real = form.sheet.marks[2];
    const QPoint decoyAt = QPoint(real.box.left(), real.box.bottom()) + QPoint(650, -150);
    const FramedForm stamped =
        FramedFormPages::drawFramedForm(FramedFormPages::defaultMarks(), {{real.text, decoyAt}});
    const Scan scan{5, 4, 1.0, 0, 300, 1, 0, 23};
    openAndIndex(*main, ZoneFormPages::scanForm(stamped.sheet, scan));
    if (HasFatalFailure()) return;
    const QString information = registrationInformation(*main).trimmed();
    const QList<FramedReading> read =
        walkFields(*main, int(form.fields.size()), [&](int i) { return form.fields[i].value; });
    ASSERT_EQ(read.size(), form.fields.size());

    const QTransform toScan = ZoneFormPages::scanTransform(scan);
    for (int i = 0; i < form.fields.size(); ++i) {
        SCOPED_TRACE(form.fields[i].label.toStdString() + " / registration: " + information.toStdString());
        const QPointF corner = toScan.map(QPointF(form.fields[i].zone.topLeft()));
        EXPECT_NEAR(read[i].outline.left(), corner.x(), 8);
        EXPECT_NEAR(read[i].outline.top(), corner.y(), 8);
        EXPECT_EQ(read[i].value, form.fields[i].value);
    }
}

// Marks as forms print them: "PAGE 1/1" (two words) at the bottom right and the form's code
// "CL-4" at the top right, each searched for at the default match percentage. Both are found
// where the scan put them.
TEST_F(FramedFormsRoad, AMarkOfTwoWordsAndAShortMarkAreFound)
{
    Main_Form* main = startWithFramedJob();
    ASSERT_NE(main, nullptr);
    const QStringList marks{QStringLiteral("REMITTANCE"), QStringLiteral("CL-4"), QStringLiteral("CUSTOMER"),
                            QStringLiteral("PAGE 1/1")};
    const FramedForm form = FramedFormPages::drawFramedForm(marks);
    ZDX_Class& z = designFramedZdx(form, true, {0});
    ASSERT_EQ(z.TemplatePages().item_index(0)->points().item_index(1)->MatchPercentageRequired(), 100);
    const Scan scan{6, 5, 1.0, 0, 300, 1, 0, 24};
    openAndIndex(*main, ZoneFormPages::scanForm(form.sheet, scan));
    if (HasFatalFailure()) return;
    const QString information = registrationInformation(*main).trimmed();
    ASSERT_FALSE(information.isEmpty()) << "no registration information was shown";

    const QTransform toScan = ZoneFormPages::scanTransform(scan);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(marks[n - 1].toStdString() + " / registration: " + information.toStdString());
        const QPoint found = foundPoint(information, n);
        const QPointF expected = toScan.map(QPointF(form.sheet.marks[n - 1].box.topLeft()));
        EXPECT_NE(found, QPoint(-1, -1)) << "not found";
        if (found == QPoint(-1, -1)) continue;
        EXPECT_NEAR(found.x(), expected.x(), 8);
        EXPECT_NEAR(found.y(), expected.y(), 8);
    }
    EXPECT_EQ(main->FieldValue(0), form.fields[0].value);
}

// ---- Tick boxes in printed frames --------------------------------------------------------

class FramedTickBoxScans : public FramedFormsRoad, public ::testing::WithParamInterface<FramedScanCase>
{
};

// The OMR fields as they come: miss value "0", hit value "1". The empty box's printed frame
// is no tick; the pen's check mark is one.
TEST_P(FramedTickBoxScans, AnEmptyFramedBoxReadsTheMissValueAndATickedOneTheHitValue)
{
    const FramedScanCase& c = GetParam();
    Main_Form* main = startWithFramedJob();
    ASSERT_NE(main, nullptr);
    const FramedForm form = FramedFormPages::drawFramedForm();
    ZDX_Class& z = designFramedZdx(form, false, {}, true);
    ASSERT_EQ(z.Fields().Count(), form.ticks.size());
    const QString miss = z.Fields().item_index(0)->MissValue(), hit = z.Fields().item_index(0)->HitValue();
    EXPECT_EQ(miss, QStringLiteral("0"));
    EXPECT_EQ(hit, QStringLiteral("1"));
    openAndIndex(*main, ZoneFormPages::scanForm(form.sheet, c.scan));
    if (HasFatalFailure()) return;
    const QList<FramedReading> read =
        walkFields(*main, int(form.ticks.size()), [&](int i) { return form.ticks[i].ticked ? hit : miss; });
    ASSERT_EQ(read.size(), form.ticks.size());
    for (int i = 0; i < form.ticks.size(); ++i)
        EXPECT_EQ(read[i].value, form.ticks[i].ticked ? hit : miss)
            << (form.ticks[i].ticked ? "the ticked box" : "the empty box");
}

namespace {
// Straight scans: what is read is the boxes alone.
const FramedScanCase kFramedTickScans[] = {
    {"Grey200dpi", Scan{0, 0, 1.0, 0, 200, 8, 0, 25}, 0},
    {"OneBit300dpi", Scan{0, 0, 1.0, 0, 300, 1, 0, 26}, 0},
};
} // namespace

INSTANTIATE_TEST_SUITE_P(Scans, FramedTickBoxScans, ::testing::ValuesIn(kFramedTickScans), framedCaseName);

// A small box with a broad flat cross in it, whose zone the administrator drew from just
// under the box's top line and along its sides: the cross's arms run across most of the box,
// as a frame's line does, but the box's bottom line runs the whole way. The cross is the
// operator's mark.
TEST_F(FramedFormsRoad, AFlatCrossInABoxWhoseTopTheZoneCutsOffIsATick)
{
    Main_Form* main = startWithFramedJob();
    ASSERT_NE(main, nullptr);
    FramedForm form = FramedFormPages::drawFramedForm();
    FramedFormPages::TickBox& crossed = form.ticks[0];
    const QRect box(crossed.zone.topLeft() + QPoint(8, 8), QSize(48, 47));
    {
        QPainter p(&form.sheet.image);
        p.fillRect(crossed.zone, Qt::white);
        p.fillRect(QRect(box.left(), box.top(), 48, 3), Qt::black);      // top
        p.fillRect(QRect(box.left(), box.top(), 2, 46), Qt::black);      // left
        p.fillRect(QRect(box.left() + 46, box.top(), 2, 46), Qt::black); // right
        p.fillRect(QRect(box.left(), box.top() + 44, 48, 3), Qt::black); // bottom
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(box.topLeft() + QPoint(12, 12), box.topLeft() + QPoint(38, 30));
        p.drawLine(box.topLeft() + QPoint(10, 28), box.topLeft() + QPoint(38, 14));
    }
    crossed.zone = QRect(box.left(), box.top() + 3, 48, 44);
    crossed.ticked = true;
    ZDX_Class& z = designFramedZdx(form, false, {}, true);
    const QString miss = z.Fields().item_index(0)->MissValue(), hit = z.Fields().item_index(0)->HitValue();
    openAndIndex(*main, ZoneFormPages::scanForm(form.sheet, Scan{0, 0, 1.0, 0, 300, 1, 0, 27}));
    if (HasFatalFailure()) return;
    const QList<FramedReading> read =
        walkFields(*main, int(form.ticks.size()), [&](int i) { return form.ticks[i].ticked ? hit : miss; });
    ASSERT_EQ(read.size(), form.ticks.size());
    for (int i = 0; i < form.ticks.size(); ++i)
        EXPECT_EQ(read[i].value, form.ticks[i].ticked ? hit : miss) << form.ticks[i].label.toStdString();
}

// ---- A zone beside a short page ----------------------------------------------------------

namespace {
struct FramedShortPageCase
{
    const char* name;
    int rowsAboveZone; // the page ends this many rows above the last zone's top
};

// The second page ends 160 rows above the zone: its last 100 rows hold the value printed in
// the frame above, which a zone moved up onto the page would read.
const FramedShortPageCase kFramedShortPages[] = {
    {"EndsWhereTheZoneBegins", 0},
    {"EndsBelowTheFrameAbove", 160},
};

void PrintTo(const FramedShortPageCase& c, std::ostream* os)
{
    *os << c.name;
}

class FramedShortPages : public FramedFormsRoad, public ::testing::WithParamInterface<FramedShortPageCase>
{
};
} // namespace

// The scan stopped early: the last field's zone lies below the page. The field gets
// nothing, the operator is told the zone could not be read, and the log says why.
TEST_P(FramedShortPages, AZoneBelowThePageGetsNothingAndSaysWhy)
{
    const FramedShortPageCase& c = GetParam();
    Main_Form* main = startWithFramedJob();
    ASSERT_NE(main, nullptr);
    const FramedForm form = FramedFormPages::drawFramedForm();
    const int last = int(form.fields.size()) - 1;
    designFramedZdx(form, false, {0, last});
    const PixImage scan = ZoneFormPages::scanForm(form.sheet, Scan{0, 0, 1.0, 0, 300, 1, 0, 27});
    openAndIndex(*main, FramedFormPages::cutShort(scan, form.fields[last].zone.top() - c.rowsAboveZone));
    if (HasFatalFailure()) return;
    EXPECT_EQ(main->FieldValue(0), form.fields[0].value);
    const qsizetype before = boxes.requests().size();
    const size_t linesBefore = Debug_Code::lines().size();

    main->indexPanel->NextZone_Button->click();
    ASSERT_EQ(main->indexPanel->PanelFieldIndex(), 1);
    const QString value = main->FieldValue(1);
    EXPECT_EQ(value, QString());
    for (const FramedFormPages::FramedField& f : form.fields)
        for (const QString& word : f.value.split(u' '))
            EXPECT_FALSE(value.contains(word))
                << "the field got \"" << word.toStdString() << "\" of the page";

    QStringList told;
    bool toldWhy = false;
    for (qsizetype i = before; i < boxes.requests().size(); ++i) {
        const MsgBoxRequest& r = boxes.requests()[i];
        told << r.title + QStringLiteral(": ") + r.prompt;
        toldWhy = toldWhy || (r.prompt == QStringLiteral("Unable to OCR the zone") &&
                              r.title == QStringLiteral("Error during OCR"));
    }
    EXPECT_TRUE(toldWhy) << "shown: " << told.join(u'|').toStdString();

    static const QRegularExpression outside(QStringLiteral("outside.*page"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList lines;
    bool logged = false;
    const std::deque<Debug_Code::LogLine>& log = Debug_Code::lines();
    for (size_t i = std::min(linesBefore, log.size()); i < log.size(); ++i) {
        lines << log[i].text;
        logged = logged || outside.match(log[i].text).hasMatch();
    }
    EXPECT_TRUE(logged) << "logged: " << lines.join(u'|').toStdString();

    // Back to the first field and on again: the zone kept for the field is the one shown at
    // the page's edge, and it is still not read.
    main->indexPanel->PreviousZone_Button->click();
    ASSERT_EQ(main->indexPanel->PanelFieldIndex(), 0);
    main->indexPanel->NextZone_Button->click();
    ASSERT_EQ(main->indexPanel->PanelFieldIndex(), 1);
    EXPECT_EQ(main->FieldValue(1), QString());
}

INSTANTIATE_TEST_SUITE_P(Cuts, FramedShortPages, ::testing::ValuesIn(kFramedShortPages),
                         [](const ::testing::TestParamInfo<FramedShortPageCase>& info) {
                             return std::string(info.param.name);
                         });
