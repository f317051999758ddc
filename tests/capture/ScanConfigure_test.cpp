// Sending a job's scanner settings to the scripted scanner: what is set on it, in order,
// what the operator is asked, the scanner models that are treated differently, and the
// driver settings file of the Canon DR scanners.

#include "capture/CaptureGlobals.h"
#include "capture/ScanImport_Code_Configure.h"
#include "capture/ScanImport_Code_Negotiate.h"
#include "foundation/CurrentDocumentState.h"
#include "foundation/ScreenPointer.h"
#include "platform/ini/ProfileFile.h"
#include "platform/scan/ScriptedScanner.h"
#include "platform/scan/TwainControl.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <optional>

using namespace Twain;
using ScanImport_Code::ScannerModelRule;

namespace {

// Runs ScanImport_Code::ConfigureScanner against a scripted scanner and checks what reached it. A
// test builds a script of options and start values, and the fixture's configure lays job keys over
// a base job, opens a session and runs the configuration. The results are read from the scanner's
// list of settings, the recorded message boxes, the log and the layout read back. Scanner name,
// half spans and the back-pass flag are global state that must be set before configure, and they
// hold until changed or until the next SetUp. The scaling, frame, model and driver file rules are
// also called directly.
constexpr double kMm = 25.4;

// A capability the scripted scanner carries itself: an enumeration of the values given
// (any value when the list is empty), read-only when not settable.
void ScanConfigureAddCap(ScriptedScanner::Script& s, int cap, const QList<double>& values, double current,
                         bool settable = true)
{
    // The option says what the scanner accepts, while the entry in values says what it holds now.
    // Both use the same DeviceOptionName, which is also the name that appears in the list of
    // settings.
    ScanOption o;
    o.name = DeviceOptionName(cap);
    o.type = ScanOption::Type::Int;
    o.constraint = values.isEmpty() ? ScanOption::Constraint::None : ScanOption::Constraint::WordList;
    o.words = values;
    o.settable = settable;
    s.options.append(o);
    s.values.insert(o.name, current);
}

// The document scanner with a glass of the size given (inches).
ScriptedScanner::Script ScanConfigureScanner(double glassWidth = 8.5, double glassHeight = 14)
{
    ScriptedScanner::Script s = ScriptedScanner::documentScanner();
    // The frame corners are held in millimetres, so the glass is converted: 8.5 inches become
    // 215.9 mm and 14 inches 355.6 mm. Both corners get the new limit, because a frame may begin
    // as well as end anywhere on the glass.
    for (ScanOption& o : s.options) {
        if (o.name == QLatin1String("tl-x") || o.name == QLatin1String("br-x")) o.max = glassWidth * kMm;
        if (o.name == QLatin1String("tl-y") || o.name == QLatin1String("br-y")) o.max = glassHeight * kMm;
    }
    // The lower right corner starts at the full glass, so the start frame agrees with the limits
    // just set.
    s.values[QStringLiteral("br-x")] = glassWidth * kMm;
    s.values[QStringLiteral("br-y")] = glassHeight * kMm;
    return s;
}

// Builds a line as the scripted scanner records it. The value must be written the way the record
// shows it, so a whole number is "1" and not "1.0".
QString ScanConfigureSent(int cap, const QString& value)
{
    return DeviceOptionName(cap) + u'=' + value;
}

// Base job: the job's own settings, black and white at 200 dpi, flatbed, nothing else.
const QByteArray kScanConfigureJob =
    "UseTWAINSettings=True\r\nUseColour=0\r\nDensity=200\r\nBrightness=0\r\n"
    "Contrast=0\r\nThreshold=0\r\nPaperSize=AUTO\r\nUseADF=False\r\n"
    "UseDuplex=False\r\nScannerHasManualDuplex=False\r\nUseManualDuplex=False";

// The base job with the keys given put in ("Key=Value" lines joined by CR LF).
QByteArray ScanConfigureJobKeys(const QByteArray& extra)
{
    // Splitting at LF leaves the CR on all lines but the last, which is why the comparisons below
    // trim and the CR is put back at the end.
    QList<QByteArray> lines = kScanConfigureJob.split('\n');
    for (QByteArray line : extra.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty()) continue;
        // The key keeps its equals sign so that it cannot match a longer key that begins with the
        // same letters. "Density=300" gives "Density=" and takes the place of "Density=200". Each
        // line passed in needs an equals sign: without one the key is empty and would match every
        // line.
        const QByteArray key = line.left(line.indexOf('=') + 1);
        bool replaced = false;
        for (QByteArray& l : lines)
            if (l.trimmed().startsWith(key)) {
                l = line + '\r';
                replaced = true;
            }
        // A key the base job lacks goes to the end. If a key is passed twice, the second finds the
        // first one's line and replaces it, so the last value wins.
        if (!replaced) lines.append(line + '\r');
    }
    // The last line of the base job has no CR; it needs one as soon as another line follows it.
    for (QByteArray& l : lines)
        if (!l.endsWith('\r')) l += '\r';
    // Cuts the CR of the final line again, so the text ends without a line end just as the base
    // job does.
    return lines.join('\n').chopped(1);
}

// Holds one scanner and one control at a time, replaced on each configure, while the message box
// recorder and the document live for the whole test. Tests that configure more than once therefore
// compare box counts with an earlier count and reset document flags themselves.
class ScanConfigureTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        // Wipes the model name and the half spans a previous test may have left. The name set next
        // is a neutral one, so that a test gets model rules only by choosing another name.
        ScanImport_Code::Scanner() = {};
        ScanImport_Code::Scanner().CurrentScannerName = QStringLiteral("Office Scanner");
        Capture().ManualDuplexBackPass = false;
        ScreenPointer::set(ScreenPointer::Default);
    }
    void TearDown() override
    {
        // The control would otherwise live until the fixture is destroyed, after TearDown.
        // Releasing it here ends it while the job settings of the base fixture are still in place.
        control.reset();
        Capture().ManualDuplexBackPass = false;
        ScreenPointer::set(ScreenPointer::Default);
        CaptureSettingsTest::TearDown();
    }
    // The base job with the keys given, then ConfigureScanner on an open session with the
    // script.
    bool configure(ScriptedScanner::Script script, const QByteArray& jobKeys, int32_t pagesToScan = 5)
    {
        // The job must be in place before ConfigureScanner runs, since that call receives only the
        // control, the page count and the document.
        useJob(ScanConfigureJobKeys(jobKeys));
        scanner = std::make_shared<ScriptedScanner>(std::move(script));
        // The factory holds its own shared pointer and hands out the very scanner the fixture
        // keeps, so the test can read what was set on it. A control from an earlier call keeps its
        // own scanner alive until it is replaced here.
        control = std::make_unique<TwainControl>([s = scanner] { return s; });
        // This function returns a value, so the ASSERT form cannot be used; a failed opening is
        // recorded and the run goes on.
        EXPECT_TRUE(control->OpenSession());
        // Drops the lines of the opening and of earlier configurations, so that a log check sees
        // only what the coming call writes.
        clearLog();
        return ScanImport_Code::ConfigureScanner(*control, pagesToScan, doc);
    }
    // What was set on the scanner, keeping only the options whose names start so.
    QStringList sent(const QStringList& prefixes) const
    {
        // Keeps the order in which the settings were made and keeps repeats, because the tests
        // check both. The break lists a line once even if two prefixes fit it.
        QStringList out;
        for (const QString& line : scanner->setLog())
            for (const QString& p : prefixes)
                if (line.startsWith(p)) {
                    out.append(line);
                    break;
                }
        return out;
    }
    // Relies on DeviceOptionName giving names with this prefix for the added capabilities; plain
    // options such as mode, source or resolution stay out.
    QStringList sentCaps() const { return sent({QStringLiteral("twain-")}); }
    // The left edge stands for the whole frame: if it was set, a frame was sent.
    bool frameSent() const { return !sent({QStringLiteral("tl-x=")}).isEmpty(); }
    TwainLayout layout() const
    {
        // Read back through the control, so this is the frame the scanner holds, not the one that
        // was asked for.
        TwainLayout l;
        EXPECT_TRUE(control->ImageLayout(&l));
        return l;
    }
    QStringList prompts() const { return boxes.prompts(); }

    MsgBoxRecorder boxes;
    CurrentDocumentState doc;
    std::shared_ptr<ScriptedScanner> scanner;
    std::unique_ptr<TwainControl> control;
};

// ---- The whole order

TEST_F(ScanConfigureTest, AColourDuplexFeederJobIsSentInOrder)
{
    ScriptedScanner::Script script = ScanConfigureScanner();
    ScanConfigureAddCap(script, ICAP_SUPPORTEDSIZES, {0, 1, 3, 4}, 0);
    ScanConfigureAddCap(script, ICAP_ORIENTATION, {0, 3}, 0);
    // The feeder reports paper, which keeps the empty-feeder prompt away; the test expects no
    // message box at all.
    ScanConfigureAddCap(script, CAP_FEEDERLOADED, {}, 1, false);
    // A half span of 100 stands for a scale from -100 to 100, with the job's 128 as its zero. Both
    // must be set before configure, which reads them while scaling.
    ScanImport_Code::Scanner().BrightnessHalfSpan = 100;
    ScanImport_Code::Scanner().ContrastHalfSpan = 100;
    ASSERT_TRUE(configure(script,
                          "UseColour=2\r\nUseADF=True\r\nScannerHasADF=True\r\nUseDuplex=True\r\n"
                          "PaperSize=A4\r\nDensity=300\r\nBrightness=200\r\nScannerHasBrightness=True\r\n"
                          "Contrast=100\r\nScannerHasContrast=True\r\nThreshold=0"));
    // The complete record is compared, so an extra setting fails as much as a missing one. The
    // feeder is chosen before duplex, orientation before size, and the resolution is expected
    // twice. The threshold of 0 leaves no entry.
    EXPECT_EQ(
        scanner->setLog(),
        (QStringList{
            "mode=Color", "source=ADF Front", "source=ADF Duplex", ScanConfigureSent(ICAP_ORIENTATION, "0"),
            ScanConfigureSent(ICAP_SUPPORTEDSIZES, "1"), "resolution=300", "resolution=300",
            "brightness=56.69291339", // (200 - 128) x 100 / 127
            "contrast=-22.04724409",  // (100 - 128) x 100 / 127
        }));
    EXPECT_FALSE(control->ShowUI());
    EXPECT_TRUE(boxes.requests().isEmpty());
    // The units appear in the log alone; the record above holds no setting for them.
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Setting Units to Inches (0) on the scanner")));
}

// ---- Paper size, orientation and the layout frame

struct ScanConfigurePaperCase
{
    const char* name;
    ScriptedScanner::Script script;
    QByteArray job;
    QStringList caps;                 // capabilities the scanner carries itself that were set, in order
    std::optional<TwainLayout> frame; // the frame sent, or none
    QString layoutLog;                // "Image layout set to: ..." (empty: not logged)
    QString error;                    // an error line that holds this (empty: no error)
};

// A size code is enough when the scanner knows the size and can turn it itself. In the other rows
// the paper goes as a frame, and a scanner that has size codes is first set to size 0. The
// script's size list leaves out A3 on purpose, to force that path.
TEST_F(ScanConfigureTest, PaperSizeGoesAsASizeCodeOrAsAFrame)
{
    // Paper sizes: none, A4, Letter and Legal (no A3); both orientations.
    const auto withSizes = [](ScriptedScanner::Script s, QList<double> orientations) {
        ScanConfigureAddCap(s, ICAP_SUPPORTEDSIZES, {0, 1, 3, 4}, 0);
        ScanConfigureAddCap(s, ICAP_ORIENTATION, orientations, 0);
        return s;
    };
    // Feeder alignment 1 is the left-aligned case. Paper of 6 inches on a glass of 8.5 then starts
    // at (8.5 - 6) / 2 = 1.25, and the expected right edge is 7.23, which is 0.02 less than 1.25 +
    // 6.
    auto feeder = withSizes(ScanConfigureScanner(8.5, 14), {0, 3});
    ScanConfigureAddCap(feeder, CAP_FEEDERLOADED, {}, 1, false);
    ScanConfigureAddCap(feeder, CAP_FEEDERALIGNMENT, {0, 1, 2, 3}, 1);

    // When the landscape orientation is refused, the frame itself is turned: A4 becomes 11.69 wide
    // and 8.26 high. In the A3 row the log gives the size asked for, 11.69 by 16.53, while the
    // scanner ends 0.01 inside its glass, at 8.49 by 11.68.
    const QList<ScanConfigurePaperCase> cases{
        {"A4 portrait: the size code, no frame",
         withSizes(ScanConfigureScanner(), {0, 3}),
         "PaperSize=a4",
         {ScanConfigureSent(ICAP_ORIENTATION, "0"), ScanConfigureSent(ICAP_SUPPORTEDSIZES, "1")},
         std::nullopt,
         {},
         {}},
        {"A4 landscape turned by the scanner: no size code, no frame",
         withSizes(ScanConfigureScanner(), {0, 3}),
         "PaperSize=A4\r\nUseLandscape=True",
         {ScanConfigureSent(ICAP_ORIENTATION, "3")},
         std::nullopt,
         {},
         {}},
        {"A4 landscape refused: a frame 11.69 wide and 8.26 high",
         withSizes(ScanConfigureScanner(12, 17), {0}),
         "PaperSize=A4\r\nUseLandscape=True",
         {ScanConfigureSent(ICAP_SUPPORTEDSIZES, "0")},
         TwainLayout{0, 0, 11.69, 8.26},
         "Image layout set to: 0,0,11.69,8.26",
         {}},
        {"Custom 10 x 6 in the feeder, left aligned: centred on the glass",
         feeder,
         "PaperSize=Custom\r\nCustomHeight=10\r\nCustomWidth=6\r\nUseADF=True\r\nScannerHasADF=True",
         {ScanConfigureSent(ICAP_ORIENTATION, "0"), ScanConfigureSent(ICAP_SUPPORTEDSIZES, "0")},
         TwainLayout{1.25, 0, 7.23, 10},
         "Image layout set to: 1.25,0,7.23,10",
         {}},
        {"A3 refused on a Letter glass: the frame is clipped to the glass",
         withSizes(ScanConfigureScanner(8.5, 11.69), {0, 3}),
         "PaperSize=A3",
         {ScanConfigureSent(ICAP_ORIENTATION, "0"), ScanConfigureSent(ICAP_SUPPORTEDSIZES, "0")},
         TwainLayout{0, 0, 8.49, 11.68},
         "Image layout set to: 0,0,11.69,16.53",
         "ScanImport_Code.ConfigureScanner: Paper dimensions exceed glass width - 8.5"},
        {"A scanner without size codes gets the frame",
         ScanConfigureScanner(9, 14),
         "PaperSize=Letter",
         {},
         TwainLayout{0, 0, 8.5, 11},
         "Image layout set to: 0,0,8.5,11",
         {}},
    };
    for (const ScanConfigurePaperCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(configure(c.script, c.job));
        // Checked apart from the frame, because a row may send capabilities, a frame, both or,
        // with other settings left out of view, only one of them.
        EXPECT_EQ(sentCaps(), c.caps);
        EXPECT_EQ(frameSent(), c.frame.has_value());
        if (c.frame) {
            const TwainLayout l = layout();
            // The frame passes through millimetres on its way to the scanner and back, so the
            // edges are compared with a tolerance.
            EXPECT_NEAR(l.left, c.frame->left, 1e-3);
            EXPECT_NEAR(l.top, c.frame->top, 1e-3);
            EXPECT_NEAR(l.right, c.frame->right, 1e-3);
            EXPECT_NEAR(l.bottom, c.frame->bottom, 1e-3);
        }
        // Comparing the filtered list also catches a layout line written twice, or written in a
        // row where no frame is due.
        const QStringList layoutLines = texts().filter(QStringLiteral("Image layout set to:"));
        EXPECT_EQ(layoutLines, c.layoutLog.isEmpty() ? QStringList() : QStringList{c.layoutLog});
        const QStringList errors = logged().filter(QStringLiteral("Paper dimensions"));
        EXPECT_EQ(errors.size(), c.error.isEmpty() ? 0 : 1);
        if (!c.error.isEmpty() && !errors.isEmpty()) {
            EXPECT_TRUE(errors.first().contains(c.error)) << errors.first().toStdString();
        }
    }
}

TEST_F(ScanConfigureTest, WithoutAPaperSizeTheScannerFindsTheSizeItselfAsTheModelAllows)
{
    struct Case
    {
        const char* scannerName;
        QStringList caps;
    };
    // The equals sign belongs to these strings, so adding the value gives the complete line of the
    // record.
    const QString undefined = DeviceOptionName(ICAP_UNDEFINEDIMAGESIZE) + u'=';
    const QString border = DeviceOptionName(ICAP_AUTOMATICBORDERDETECTION) + u'=';
    const QString sizes = DeviceOptionName(ICAP_SUPPORTEDSIZES) + u'=';
    // The neutral name switches both automatic functions on. The first Kodak goes without the
    // undefined size, the second without border detection, and the Fujitsu keeps both and is sent
    // size 11 in addition.
    const QList<Case> cases{
        {"Office Scanner", {undefined + "1", border + "1"}},
        {"Kodak i4200", {undefined + "0", border + "1"}},
        {"KODAK Scanner 1500", {undefined + "1", border + "0"}},
        {"Fujitsu fi-5750Cdj", {undefined + "1", border + "1", sizes + "11"}},
    };
    ScriptedScanner::Script script = ScanConfigureScanner();
    ScanConfigureAddCap(script, ICAP_UNDEFINEDIMAGESIZE, {0, 1}, 0);
    ScanConfigureAddCap(script, ICAP_AUTOMATICBORDERDETECTION, {0, 1}, 0);
    ScanConfigureAddCap(script, ICAP_SUPPORTEDSIZES, {0, 1, 11}, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scannerName);
        ScanImport_Code::Scanner().CurrentScannerName = QString::fromLatin1(c.scannerName);
        // Both words mean that no paper size is given and must lead to the same settings.
        for (const QByteArray& paper : {QByteArray("AUTO"), QByteArray("Unknown")}) {
            ASSERT_TRUE(configure(script, "PaperSize=" + paper));
            EXPECT_EQ(sentCaps(), c.caps);
            EXPECT_FALSE(frameSent());
            // The last character of the first expected setting is its value, so the log has to
            // name the same 0 or 1 that was sent.
            EXPECT_TRUE(loggedLine(8, QStringLiteral("Setting ICAP_UNDEFINEDIMAGESIZE = ") +
                                          c.caps.first().right(1)));
        }
    }
}

// ---- The scanner's own dialog

TEST_F(ScanConfigureTest, WithTheScannersOwnDialogOnlySizeAndBordersAreSentAndTheDialogIsShown)
{
    ScriptedScanner::Script script = ScanConfigureScanner();
    ScanConfigureAddCap(script, ICAP_UNDEFINEDIMAGESIZE, {0, 1}, 0);
    ScanConfigureAddCap(script, ICAP_AUTOMATICBORDERDETECTION, {0, 1}, 0);
    // This model turns border detection off, which shows that the model rules still hold when the
    // scanner's own dialog is used.
    ScanImport_Code::Scanner().CurrentScannerName = QStringLiteral("KODAK SCANNER 1500");
    ASSERT_TRUE(configure(script, "UseTWAINSettings=False\r\nUseColour=2\r\nDensity=300\r\nUseADF=True"));
    // Colour, resolution and feeder are in the job but missing from the record, since with the
    // dialog they are left to the operator.
    EXPECT_EQ(scanner->setLog(), (QStringList{ScanConfigureSent(ICAP_UNDEFINEDIMAGESIZE, "1"),
                                              ScanConfigureSent(ICAP_AUTOMATICBORDERDETECTION, "0")}));
    EXPECT_TRUE(control->ShowUI());
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Setting ICAP_AUTOMATICBORDERDETECTION = 0")));

    // The job's own settings hide it again.
    useJob(ScanConfigureJobKeys("UseTWAINSettings=True"));
    // Called directly on the same control, because a new one from configure would not show that an
    // earlier request for the dialog is withdrawn.
    ASSERT_TRUE(ScanImport_Code::ConfigureScanner(*control, 5, doc));
    EXPECT_FALSE(control->ShowUI());
}

// ---- Feeder, duplex and the load prompts

TEST_F(ScanConfigureTest, FeederAndDuplexFollowTheJob)
{
    struct Case
    {
        const char* name;
        QByteArray job;
        // The source the scanner stands at beforehand. It differs from the one the job wants, so a
        // skipped setting shows up in the record.
        QString startSource;
        QStringList sources; // "source=" settings, in order
        QString log;         // a line that is logged
    };
    // Duplex takes two settings, first the feeder and then both sides, while the flatbed takes one
    // even from a duplex start. The manual duplex row leaves UseManualDuplex at False, so no load
    // prompt appears. The last row logs the feeder line although nothing is sent.
    const QList<Case> cases{
        {"flatbed, simplex",
         "UseADF=False\r\nUseDuplex=False",
         "ADF Duplex",
         {"source=Flatbed"},
         "Setting Flatbed (0) on the scanner"},
        {"feeder, duplex",
         "UseADF=True\r\nScannerHasADF=True\r\nUseDuplex=True",
         "Flatbed",
         {"source=ADF Front", "source=ADF Duplex"},
         "Setting Duplex (1) on the scanner"},
        // The program turns the stack itself: the scanner scans one side.
        {"feeder, manual duplex",
         "UseADF=True\r\nScannerHasADF=True\r\nUseDuplex=True\r\nScannerHasManualDuplex=True",
         "ADF Duplex",
         {"source=ADF Front"},
         "Setting Manual Duplex (0) on the scanner"},
        // A job that believes the scanner has no feeder sends nothing for it.
        {"feeder wanted, none found",
         "UseADF=True\r\nScannerHasADF=False\r\nUseDuplex=False",
         "Flatbed",
         {},
         "Setting ADF on the scanner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedScanner::Script script = ScanConfigureScanner();
        // Paper is reported as loaded, so a message box in these rows could not come from an empty
        // feeder.
        ScanConfigureAddCap(script, CAP_FEEDERLOADED, {}, 1, false);
        script.values[QStringLiteral("source")] = c.startSource;
        ASSERT_TRUE(configure(script, c.job));
        EXPECT_EQ(sent({QStringLiteral("source=")}), c.sources);
        EXPECT_TRUE(loggedLine(8, c.log));
        EXPECT_TRUE(boxes.requests().isEmpty());
    }
}

TEST_F(ScanConfigureTest, ManualDuplexAsksForTheFrontsThenTheTurnedStack)
{
    struct Case
    {
        double loaded;
        bool backPass;
        QString prompt;
        bool separatorsByHand;
    };
    // The feeder reading picks the wording and the pass picks the side. With an empty feeder the
    // document is also marked for separator pages by hand, and the one prompt covers both matters:
    // no second prompt for the missing paper follows.
    const QList<Case> cases{
        {1, false, "Load pages Front First into the ADF, then press OK to continue", false},
        {1, true, "Turn document over, reload into the ADF, then press OK to continue", false},
        {0, false, "Load pages with Front page first, then press OK to continue!", true},
        {0, true, "Load pages with Back page first, then press OK to continue!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt.toStdString());
        ScriptedScanner::Script script = ScanConfigureScanner();
        ScanConfigureAddCap(script, CAP_FEEDERLOADED, {}, c.loaded, false);
        Capture().ManualDuplexBackPass = c.backPass;
        // The document is shared by all rows, so a flag set by one row would otherwise still be
        // there in the next.
        doc.ManualSeparatorPages = false;
        const qsizetype before = boxes.requests().size();
        ASSERT_TRUE(configure(script, "UseADF=True\r\nScannerHasADF=True\r\nUseDuplex=True\r\n"
                                      "ScannerHasManualDuplex=True\r\nUseManualDuplex=True"));
        // Stops before last() is used on a list that may have gained no entry.
        ASSERT_EQ(boxes.requests().size(), before + 1);
        const MsgBoxRequest& r = boxes.requests().last();
        EXPECT_EQ(r.prompt, c.prompt);
        EXPECT_EQ(r.style, MsgBoxStyle::OKCancel | MsgBoxStyle::SystemModal);
        EXPECT_EQ(r.title, QCoreApplication::applicationName() + QStringLiteral(" - Office Scanner"));
        EXPECT_EQ(doc.ManualSeparatorPages, c.separatorsByHand);
        // The pointer began as the default, so the hourglass was put there by the configuration
        // and must still be on after the prompt.
        EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Hourglass);
        // Configuration goes on after the prompt.
        EXPECT_EQ(sent({QStringLiteral("resolution=")}).size(), 2);
    }
}

TEST_F(ScanConfigureTest, CancelAtALoadPromptClosesTheSessionAndStopsTheConfiguration)
{
    ScriptedScanner::Script script = ScanConfigureScanner();
    ScanConfigureAddCap(script, CAP_FEEDERLOADED, {}, 0, false);
    // Answers are taken when a box appears, so this one has to be queued before configure runs.
    boxes.queueAnswer(MsgBoxResult::Cancel);
    // Starting from the hourglass makes the check below meaningful: the default pointer can then
    // only come from the cancelled configuration.
    ScreenPointer::set(ScreenPointer::Hourglass);
    EXPECT_FALSE(configure(script, "UseADF=True\r\nScannerHasADF=True\r\nDensity=300"));
    EXPECT_EQ(prompts(), QStringList{"Please load your pages into the ADF, and then press OK to continue!"});
    EXPECT_FALSE(control->IsSessionOpen());
    EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Default);
    // The feeder is dealt with before the resolution, so a cancelled prompt must leave the
    // resolution untouched.
    EXPECT_TRUE(sent({QStringLiteral("resolution=")}).isEmpty());
}

TEST_F(ScanConfigureTest, AnEmptyFeederIsPromptedForUntilPaperIsThere)
{
    // The operator puts the paper in at the second prompt.
    ScriptedScanner::Script script = ScanConfigureScanner();
    ScanConfigureAddCap(script, CAP_FEEDERLOADED, {}, 0, false);
    int asked = 0;
    // This hook takes over from the fixture's recorder. It may use the scanner member, because
    // configure fills it before a prompt can appear.
    const MsgBoxHook previous = MsgBoxTesting::setMsgBoxHook([&](const MsgBoxRequest&) {
        // Changes the reading from the scanner's side, as if paper had been put in. The first OK
        // leaves the feeder empty, so the configuration has to read it again and ask once more.
        if (++asked == 2) scanner->setValue(DeviceOptionName(CAP_FEEDERLOADED), 1.0);
        return int(MsgBoxResult::OK);
    });
    // Uses EXPECT so that a failure still reaches the next line; leaving the test here would keep
    // a hook that refers to a local counter.
    EXPECT_TRUE(configure(script, "UseADF=True\r\nScannerHasADF=True"));
    MsgBoxTesting::setMsgBoxHook(previous);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(sent({QStringLiteral("resolution=")}).size(), 2);
}

TEST_F(ScanConfigureTest, NoEmptyFeederPromptForVrsSourcesOrScannersThatCannotTell)
{
    // Cancel would stop the configuration: any prompt shows as a false result.
    MsgBoxRecorder cancelling(MsgBoxResult::Cancel);
    // This feeder reports that it is empty and would normally lead to a prompt, so it is the
    // scanner's name alone that prevents it.
    ScriptedScanner::Script sensing = ScanConfigureScanner();
    ScanConfigureAddCap(sensing, CAP_FEEDERLOADED, {}, 0, false);
    ScanImport_Code::Scanner().CurrentScannerName = QStringLiteral("Kofax VRS TWAIN");
    EXPECT_TRUE(configure(sensing, "UseADF=True\r\nScannerHasADF=True"));

    ScanImport_Code::Scanner().CurrentScannerName = QStringLiteral("Office Scanner");
    // This script has no feeder-loaded capability, so there is no reading that could say the
    // feeder is empty.
    EXPECT_TRUE(configure(ScanConfigureScanner(), "UseADF=True\r\nScannerHasADF=True"));
    EXPECT_TRUE(cancelling.requests().isEmpty());
}

// ---- Colour, resolution and the values on the scanner's scale

TEST_F(ScanConfigureTest, ColourThatIsRefusedOrNotKeptIsReported)
{
    struct Case
    {
        const char* name;
        ScriptedScanner::Script script;
        QString message;
    };
    ScriptedScanner::Script greyOnly = ScanConfigureScanner();
    // Relies on the scan mode being the first option of the document scanner script. With Color
    // gone from its list, the setting is refused.
    greyOnly.options[0].strings = {QStringLiteral("Lineart"), QStringLiteral("Gray")};
    ScriptedScanner::Script fallsBack = ScanConfigureScanner();
    // The scanner accepts the setting but then holds Gray, which shows only when the value is read
    // back.
    fallsBack.settles.insert(QStringLiteral("mode"), QStringLiteral("Gray"));
    const QList<Case> cases{
        {"taken", ScanConfigureScanner(), {}},
        {"refused", greyOnly, "Failed setting colour to 24 Bit"},
        {"not kept", fallsBack, "Failed to verify colour after setting colour to 24 Bit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = boxes.requests().size();
        // The result is true in all three rows: a colour problem is reported, but it does not stop
        // the configuration.
        ASSERT_TRUE(configure(c.script, "UseColour=2"));
        if (c.message.isEmpty()) {
            EXPECT_EQ(boxes.requests().size(), before);
            EXPECT_EQ(sent({QStringLiteral("mode=")}), QStringList{"mode=Color"});
            continue;
        }
        ASSERT_EQ(boxes.requests().size(), before + 1);
        // The box ends with an exclamation mark that the log line checked below does not have.
        EXPECT_EQ(boxes.requests().last().prompt, c.message + u'!');
        EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::Critical);
        EXPECT_TRUE(texts().contains(QStringLiteral("ScanImport_Code.ConfigureScanner: ") + c.message))
            << texts().join(u'\n').toStdString();
    }
}

TEST_F(ScanConfigureTest, AResolutionTheScannerDoesNotKeepIsReportedWithWhatItKept)
{
    ScriptedScanner::Script settling = ScanConfigureScanner();
    // Whatever resolution is set, the scanner ends at 200, so 300 is accepted and then found
    // changed.
    settling.settles.insert(QStringLiteral("resolution"), 200.0);
    ASSERT_TRUE(configure(settling, "Density=300"));
    EXPECT_EQ(sent({QStringLiteral("resolution=")}), (QStringList{"resolution=300", "resolution=300"}));
    EXPECT_EQ(prompts(), QStringList{"Resolution setting of 300 dpi is not supported by this scanner!\r\n"
                                     "Resolution is currently set to 200 by 200 dpi."});
    EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::Critical);
    // The log holds the same two sentences as the box, with a space where the box breaks the line.
    EXPECT_TRUE(
        loggedLine(1, QStringLiteral("Resolution setting of 300 dpi is not supported by this scanner! "
                                     "Resolution is currently set to 200 by 200 dpi.")));

    // A resolution the scanner keeps, and one it refuses outright, say nothing.
    ASSERT_TRUE(configure(ScanConfigureScanner(), "Density=300"));
    ASSERT_TRUE(configure(ScanConfigureScanner(), "Density=250"));
    // The recorder still holds the one box of the first configuration; the two that followed added
    // nothing.
    EXPECT_EQ(boxes.requests().size(), 1);
}

// The scale is (value - 128) x half span / 127, so 255 reaches the full half span and 128 becomes
// 0. The value 0 lies 128 steps below the middle and gives -1007.87 for a half span of 1000,
// slightly past it.
TEST_F(ScanConfigureTest, JobValuesAreScaledToTheScannersRange)
{
    struct Case
    {
        double value;
        long halfSpan;
        const char* scannerName;
        double expected;
    };
    // The two Image Scanner models multiply the scaled value by ten: 255 gives 100 and then 1000.
    // For the KV-S2026C, 56.69 / 8 = 7.09 rounds to 7 and gives 56. Its neighbour KV-S1025C gets
    // the job's value because of the half span of 128.
    const QList<Case> cases{
        {255, 1000, "Office Scanner", 1000},
        {0, 1000, "Office Scanner", -128000.0 / 127},
        {128, 1000, "Office Scanner", 0},
        {200, 128, "Office Scanner", 200}, // a 0 ... 255 scanner takes the job's value
        {200, 128, "Panasonic KV-S1025C", 200},
        {255, 100, "Image Scanner IS200E(USB)", 1000},
        {255, 100, "color scanner is760", 1000},
        {200, 100, "PANASONIC KV-S2026C", 56}, // 56.69 to a multiple of 8
        {255, 100, "Panasonic kv-S2026C", 96}, // 100 / 8 = 12.5 rounds to the even 12
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scannerName);
        EXPECT_NEAR(
            ScanImport_Code::ScaleToScannerRange(c.value, c.halfSpan, QString::fromLatin1(c.scannerName)),
            c.expected, 1e-9)
            << c.value;
    }
}

TEST_F(ScanConfigureTest, BrightnessIsSentOnTheScannersScaleUnlessTheJobLeavesItAt0)
{
    struct Case
    {
        QByteArray brightness;
        QStringList sent;
    };
    // The job's 128 is the middle and is sent as 0, while the job's 0 means that brightness is
    // left alone. The two must not be mixed up, as the second sends nothing.
    const QList<Case> cases{
        {"255", {"brightness=1000"}},
        {"128", {"brightness=0"}},
        {"0", {}},
    };
    ScriptedScanner::Script wide = ScanConfigureScanner();
    // The option's own limits are widened to match the half span of 1000, so the scaled value lies
    // within what the scanner takes.
    for (ScanOption& o : wide.options)
        if (o.name == QLatin1String("brightness")) o.min = -1000, o.max = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness.constData());
        ScanImport_Code::Scanner().BrightnessHalfSpan = 1000;
        ASSERT_TRUE(configure(wide, "ScannerHasBrightness=True\r\nBrightness=" + c.brightness));
        EXPECT_EQ(sent({QStringLiteral("brightness=")}), c.sent);
    }
    // A job that found no brightness on the scanner sends none.
    ASSERT_TRUE(configure(wide, "ScannerHasBrightness=False\r\nBrightness=255"));
    EXPECT_TRUE(sent({QStringLiteral("brightness=")}).isEmpty());
}

// ---- Alarms, dropout, negative, deskew and scan ahead

TEST_F(ScanConfigureTest, AlarmsDropoutNegativeDeskewAndScanAheadGoInOrder)
{
    ScriptedScanner::Script script = ScanConfigureScanner();
    // Built by hand because the helper above makes whole-number options, while the alarms are a
    // list held as text.
    ScanOption alarms;
    alarms.name = DeviceOptionName(CAP_ALARMS);
    alarms.type = ScanOption::Type::String;
    script.options.append(alarms);
    script.values.insert(alarms.name, QStringLiteral("1,2,3"));
    // The filter stands at 3, the value that also belongs to no dropout colour. It is set to 3
    // first and then to 4 for White, so the record shows two filter settings.
    ScanConfigureAddCap(script, ICAP_FILTER, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 3);
    ScanConfigureAddCap(script, ICAP_PIXELFLAVOR, {0, 1}, 1);
    ScanConfigureAddCap(script, ICAP_AUTOMATICDESKEW, {0, 1}, 0);
    ScanConfigureAddCap(script, CAP_AUTOSCAN, {0, 1}, 0);
    ASSERT_TRUE(configure(script, "Dropout=White\r\nUseScannerNegateImage=True\r\nUseScannerDeskew=True\r\n"
                                  "UseScannerScanAhead=True"));
    // The three alarms in the script become three zeros, one for each. The pixel flavour starts at
    // 1, so the negative image is reached by sending 0.
    EXPECT_EQ(sentCaps(), (QStringList{
                              ScanConfigureSent(CAP_ALARMS, "0,0,0"),
                              ScanConfigureSent(ICAP_FILTER, "3"),
                              ScanConfigureSent(ICAP_FILTER, "4"),
                              ScanConfigureSent(ICAP_PIXELFLAVOR, "0"), // the default is inverted
                              ScanConfigureSent(ICAP_AUTOMATICDESKEW, "1"),
                              ScanConfigureSent(CAP_AUTOSCAN, "1"),
                          }));
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Resetting 3 Alarms")));
    EXPECT_TRUE(boxes.requests().isEmpty());

    // Colour jobs and single pages do not scan ahead.
    ASSERT_TRUE(configure(script, "UseScannerScanAhead=True\r\nUseColour=1"));
    EXPECT_TRUE(sent({DeviceOptionName(CAP_AUTOSCAN)}).isEmpty());
    ASSERT_TRUE(configure(script, "UseScannerScanAhead=True", 1));
    EXPECT_TRUE(sent({DeviceOptionName(CAP_AUTOSCAN)}).isEmpty());
}

TEST_F(ScanConfigureTest, DeskewAndScanAheadTheScannerLacksAreReportedAndConfigurationGoesOn)
{
    // The plain document scanner has none of these capabilities, and the call must still return
    // true.
    ASSERT_TRUE(configure(ScanConfigureScanner(),
                          "Dropout=Red\r\nUseScannerDeskew=True\r\nUseScannerScanAhead=True"));
    // Deskew and scan ahead are told to the operator in the order they are tried, whereas the
    // missing alarms and dropout only reach the log.
    EXPECT_EQ(prompts(), (QStringList{"Scanner Deskew is not properly supported by this scanner!",
                                      "Scan Ahead is not properly supported by this scanner!"}));
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Resetting Alarms is not supported!")));
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Not supported - Dropout (0) on the scanner")));
    // Not supported is no error.
    EXPECT_TRUE(logged().filter(QStringLiteral("ScanImport_Code.")).isEmpty())
        << logged().join(u'\n').toStdString();

    // Switched off, a lacking capability tells the operator nothing.
    ASSERT_TRUE(configure(ScanConfigureScanner(), "UseScannerDeskew=False\r\nUseScannerScanAhead=False"));
    // Still the two boxes of the first run, as the recorder is not emptied between configurations.
    EXPECT_EQ(boxes.requests().size(), 2);
}

// ---- Halftones of the Kodak i-series

TEST_F(ScanConfigureTest, KodakHalftonesAreChosenByNameInBlackAndWhite)
{
    struct Case
    {
        const char* scannerName;
        QByteArray job;
        QStringList sent;
        bool unsupportedLogged;
    };
    // The job's word is translated into the scanner's own pattern name: iThresholding becomes Auto
    // ATP and (None) becomes Fixed Thresholding. Error Diffusion finds no pattern in the script's
    // list and is only logged. A colour job or another model name neither sends nor logs anything.
    const QList<Case> cases{
        {"Kodak Scanner: i660", "HalfTones=iThresholding", {"halftone-pattern=Auto ATP"}, false},
        {"Kodak Scanner: i660", "HalfTones=(None)", {"halftone-pattern=Fixed Thresholding"}, false},
        {"Kodak Scanner: i660", "HalfTones=dither", {"halftone-pattern=Dither 4x4"}, false},
        {"Kodak Scanner: i660", "HalfTones=Error Diffusion", {}, true},
        {"Kodak Scanner: i660", "HalfTones=iThresholding\r\nUseColour=1", {}, false},
        {"KODAK SCANNER: I660", "HalfTones=iThresholding", {}, false}, // exact case only
        {"Office Scanner", "HalfTones=iThresholding", {}, false},
    };
    ScriptedScanner::Script script = ScanConfigureScanner();
    ScanOption pattern;
    pattern.name = QStringLiteral("halftone-pattern");
    pattern.type = ScanOption::Type::String;
    pattern.constraint = ScanOption::Constraint::StringList;
    // These are the patterns the scanner offers; the list is what makes one of the job's halftones
    // unsupported.
    pattern.strings = {QStringLiteral("Fixed Thresholding"), QStringLiteral("Auto ATP"),
                       QStringLiteral("Dither 4x4")};
    script.options.append(pattern);
    script.values.insert(pattern.name, pattern.strings.first());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scannerName) + " " + c.job.toStdString());
        ScanImport_Code::Scanner().CurrentScannerName = QString::fromLatin1(c.scannerName);
        ASSERT_TRUE(configure(script, c.job));
        EXPECT_EQ(sent({QStringLiteral("halftone-pattern=")}), c.sent);
        // Compares two truth values, so the line must be there in the one row that expects it and
        // absent from the others.
        EXPECT_EQ(loggedLine(
                      1, QStringLiteral("Halftone setting Error Diffusion is not supported by this scanner")),
                  c.unsupportedLogged);
    }
}

// ---- The model table

TEST(ScanConfigureModels, EachModelSwitchesOnItsOwnRules)
{
    using R = ScannerModelRule;
    struct Case
    {
        const char* scannerName;
        QList<R> rules;
    };
    // Some names match in any case and others only as written: the capital I660 loses its halftone
    // rule, and the mixed-case DR-3060 loses the fixed section. Position matters too, since
    // "wia-Office" needs a driver and "Office WIA" does not. One name may switch on several rules.
    const QList<Case> cases{
        {"HP Scanjet 5590", {}},
        {"Kodak i4200", {R::NoUndefinedImageSize}},
        {"Kodak Scanner: i660", {R::NoUndefinedImageSize, R::HalftonesByName}},
        {"KODAK SCANNER: I660", {R::NoUndefinedImageSize}},
        {"Kodak Scanner: i600", {R::NoUndefinedImageSize, R::HalftonesByName, R::ForceFeeder}},
        {"Kodak Scanner 1500", {R::NoBorderDetection}},
        {"Canon DR-5080C TWAIN", {R::DriverSettingsFile, R::IgnoreConditionCode5, R::LayoutShift}},
        {"canon dr-5020 twain", {R::DriverSettingsFile, R::IgnoreConditionCode5, R::LayoutShift}},
        {"CANON DR-3060 TWAIN",
         {R::DriverSettingsFile, R::DriverSettingsFixedSection, R::IgnoreConditionCode5}},
        {"Canon DR-3060 TWAIN", {R::DriverSettingsFile, R::IgnoreConditionCode5}},
        {"CANON DR-9080C", {R::DriverSettingsFile, R::DriverSettingsBrightnessKeys, R::IgnoreConditionCode5}},
        {"CANON DR3020", {R::FinishingCallAfterAcquire}},
        {"CFM-TWAIN DR-3020", {R::FinishingCallAfterAcquire, R::IgnoreConditionCode0}},
        {"Canon DR-3020", {R::DriverSettingsFile, R::IgnoreConditionCode0, R::IgnoreConditionCode5}},
        {"Fujitsu fi-5650C", {R::A3WithoutPaperSize}},
        {"FUJITSU fi-5750Cdj 9.12", {R::A3WithoutPaperSize, R::NoWidthOffset}},
        {"Avision Scanner/32 V2", {R::PaperSizeAsFrame, R::VanillaPixelFlavorNative}},
        {"IS330DC(SCSI/IEEE1394)", {R::PaperSizeAsFrame}},
        {"AV220 C2", {R::VanillaPixelFlavorNative}},
        {"Lexmark X342n", {R::VanillaPixelFlavorMemory}},
        {"Image Scanner IS200E(USB)", {R::ScaleTimesTen}},
        {"Panasonic KV-S2026C", {R::RoundToMultipleOf8}},
        {"Kofax vrs TWAIN", {R::NoLoadPromptWhenEmpty}},
        {"KofaxVRS", {}},
        {"Minolta PS7000 32bit", {R::RestartAfterEachBatch}},
        {"WideTWAIN 2", {R::CloseAfterEachBatch}},
        {"IBCR II", {R::ColourAlwaysAvailable}},
        {"wia-Office", {R::NeedsTwainDriver}},
        {"Office WIA", {}},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.scannerName);
        SCOPED_TRACE(c.scannerName);
        // The second argument is the name as the driver settings know it, with "Scanner: " in
        // front. Lists are compared element by element, so the order of the rules counts as well.
        EXPECT_EQ(ScanImport_Code::ModelRulesFor(name, QStringLiteral("Scanner: ") + name), c.rules);
    }
    // Every rule is switched on by some row.
    for (int r = int(R::DriverSettingsFile); r <= int(R::NeedsTwainDriver); ++r)
        EXPECT_TRUE(std::any_of(
            ScanImport_Code::ScannerModelTable().begin(), ScanImport_Code::ScannerModelTable().end(),
            [&](const ScanImport_Code::ScannerModelRow& row) { return int(row.rule) == r; }))
            << r;
}

TEST_F(ScanConfigureTest, ACanonDR5080CIsShiftedAndAnAvisionFramesItsPaperSize)
{
    ScriptedScanner::Script script = ScanConfigureScanner(8.5, 14);
    // Letter is among these sizes, so it is the Avision rule and not a missing code that leads to
    // size 0 and a frame below.
    ScanConfigureAddCap(script, ICAP_SUPPORTEDSIZES, {0, 1, 3, 4}, 0);
    ScanConfigureAddCap(script, ICAP_ORIENTATION, {0, 3}, 0);

    ScanImport_Code::Scanner().CurrentScannerName = QStringLiteral("Avision Scanner/32");
    ASSERT_TRUE(configure(script, "PaperSize=Letter"));
    EXPECT_EQ(sentCaps(), (QStringList{ScanConfigureSent(ICAP_ORIENTATION, "0"),
                                       ScanConfigureSent(ICAP_SUPPORTEDSIZES, "0")}));
    EXPECT_TRUE(frameSent());

    // The shift moves the frame only in the feeder or in landscape; on the flatbed in
    // portrait it only raises the bottom.
    ScanImport_Code::Scanner().CurrentScannerName = QStringLiteral("CANON DR-5080C TWAIN");
    // On the flatbed in portrait the left edge stays at 0, and the bottom comes out at 9.92
    // instead of 10.
    ASSERT_TRUE(configure(script, "PaperSize=Custom\r\nCustomHeight=10\r\nCustomWidth=6"));
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Image layout set to: 0,0,6,9.92")));
    // Landscape turns 6 x 10 into 10 high and 6 wide.
    ASSERT_TRUE(
        configure(script, "PaperSize=Custom\r\nCustomHeight=6\r\nCustomWidth=10\r\nUseLandscape=True"));
    // The same 0.08 is taken from the bottom, and here both side edges move right by 0.12, so the
    // frame keeps its width of 6.
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Image layout set to: 0.12,0,6.12,9.92")));
    const TwainLayout l = layout();
    EXPECT_NEAR(l.left, 0.12, 1e-3);
    EXPECT_NEAR(l.right, 6.12, 1e-3);
    EXPECT_NEAR(l.bottom, 9.92, 1e-3);
}

TEST_F(ScanConfigureTest, AnAvisionInBlackAndWhiteGetsVanillaPixelsInNativeTransfer)
{
    ScriptedScanner::Script script = ScanConfigureScanner();
    // The flavour starts at 0, so a setting of 1 is a real change made for this model.
    ScanConfigureAddCap(script, ICAP_PIXELFLAVOR, {0, 1}, 0);
    ScanImport_Code::Scanner().CurrentScannerName = QStringLiteral("AV210");
    ASSERT_TRUE(configure(script, "UseColour=0"));
    EXPECT_EQ(sentCaps(), QStringList{ScanConfigureSent(ICAP_PIXELFLAVOR, "1")});
    // The rule is limited to black and white: the same model with a colour setting of 1 is sent no
    // capability.
    ASSERT_TRUE(configure(script, "UseColour=1"));
    EXPECT_TRUE(sentCaps().isEmpty());
}

// ---- Frame arithmetic and the named values

TEST(ScanConfigureFrame, WidthOffsetAndAGlassOfUnknownSize)
{
    // The first argument turns centring on; without it the offset is 0. Otherwise it is half the
    // free width, (8.5 - 6) / 2 = 1.25. An unknown glass, paper as wide as the glass and paper
    // wider than it all give 0.01, so the offset does not become negative.
    EXPECT_EQ(ScanImport_Code::CalculateWidthOffset(false, 8.5, 6), 0);
    EXPECT_EQ(ScanImport_Code::CalculateWidthOffset(true, 0, 6), 0.01);
    EXPECT_DOUBLE_EQ(ScanImport_Code::CalculateWidthOffset(true, 8.5, 6), 1.25);
    EXPECT_EQ(ScanImport_Code::CalculateWidthOffset(true, 8.5, 8.5), 0.01);
    EXPECT_EQ(ScanImport_Code::CalculateWidthOffset(true, 8.5, 11), 0.01);

    // A scanner that does not tell its glass size (0): the frame is the paper, not clipped
    // to a glass of no size.
    ScanImport_Code::ScanFrameInput in;
    in.Height = 11;
    in.Width = 8.5;
    const ScanImport_Code::ScanFrame f = ScanImport_Code::MakeScanFrame(in);
    EXPECT_FALSE(f.ExceedsGlass);
    EXPECT_EQ(f.Right, 8.5);
    EXPECT_EQ(f.Bottom, 11);
    // Now only the height of the glass is known, and 11 inches do not fit into 10. The bottom
    // moves to 10 - 0.01 = 9.99, and the right edge is also drawn in by 0.01, from 8.5 to 8.49.
    in.GlassHeight = 10;
    const ScanImport_Code::ScanFrame g = ScanImport_Code::MakeScanFrame(in);
    EXPECT_TRUE(g.ExceedsGlass);
    EXPECT_DOUBLE_EQ(g.Right, 8.49);
    EXPECT_DOUBLE_EQ(g.Bottom, 9.99);
}

TEST(ScanConfigureFrame, NamedSizesColoursAndDropouts)
{
    // The height of 1 and the width of 2 are there to be ignored, since a named size brings its
    // own. Custom uses them, and AUTO returns 0 by 0 even though a size is passed in.
    const ScanImport_Code::PaperSizeLayout a5 =
        ScanImport_Code::GetPaperSizeLayout(QStringLiteral("a5"), 1, 2);
    EXPECT_EQ(a5.Code, 5);
    EXPECT_EQ(a5.Height, 8.26);
    EXPECT_EQ(a5.Width, 5.83);
    const ScanImport_Code::PaperSizeLayout custom =
        ScanImport_Code::GetPaperSizeLayout(QStringLiteral("Custom"), 10, 6);
    EXPECT_EQ(custom.Code, 0);
    EXPECT_EQ(custom.Height, 10);
    EXPECT_EQ(custom.Width, 6);
    const ScanImport_Code::PaperSizeLayout none =
        ScanImport_Code::GetPaperSizeLayout(QStringLiteral("AUTO"), 10, 6);
    EXPECT_EQ(none.Height, 0);
    EXPECT_EQ(none.Width, 0);

    EXPECT_EQ(ScanImport_Code::ColourModeText(3), QStringLiteral("Pallete"));
    // Colour names match in any case. A name that is not known gets 3, the same value as (None),
    // so it selects no dropout.
    const QList<std::pair<const char*, int>> dropouts{{"Red", 0},   {"BLUE", 2},   {"white", 4},
                                                      {"Black", 8}, {"(None)", 3}, {"orange", 3}};
    for (const auto& [colour, value] : dropouts)
        EXPECT_EQ(ScanImport_Code::DropoutFilterValue(QString::fromLatin1(colour)), value) << colour;
}

// ---- The Canon DR driver settings file

TEST_F(ScanConfigureTest, CanonDriverSettingsGoIntoTheSettingsFolder)
{
    struct Case
    {
        const char* source;
        QByteArray paperSize;
        QString section;
        QStringList lines;
    };
    // These lines do not depend on the paper size or the model, and they follow the three that
    // depend on the paper size.
    const QStringList common{"ScanType=3", "TagBlankSkip=0", "BlankSkip=0", "TagSpreadSize=0",
                             "ScanningSpeed=1"};
    // Without a paper size the file gets page size -1 and automatic sizing; A4 gives 1 and turns
    // it off. The section joins the model without its hyphen to the name without "Scanner: " and
    // the trailing word, except that the DR-3060 row has a fixed section. The DR-9080C adds
    // brightness and contrast keys after the common lines.
    const QList<Case> cases{
        {"Scanner: CANON DR-5080C TWAIN", "auto", "DR5080C-CANON DR-5080C",
         QStringList{"Pagesize=-1", "TagAutoSize=1", "CropDetect=3"} + common},
        {"Scanner: Canon DR-2580C USB", "A4", "DR2580C-Canon DR-2580C",
         QStringList{"Pagesize=1", "TagAutoSize=0", "CropDetect=0"} + common},
        {"Scanner: CANON DR-3060 TWAIN", "A4", "DR3080-Canon DR-3060",
         QStringList{"Pagesize=1", "TagAutoSize=0", "CropDetect=0"} + common},
        {"Scanner: CANON DR-9080C TWAIN", "AUTO", "DR9080C-CANON DR-9080C",
         QStringList{"Pagesize=-1", "TagAutoSize=1", "CropDetect=3"} + common +
             QStringList{"BrightnessAuto(0)=0", "BrightnessManual(-2)=128", "BrightnessManual(-1)=128",
                         "BrightnessManual(0)=0", "BrightnessManual(1)=128", "BrightnessManual(2)=128",
                         "ContrastAuto(0)=0", "ContrastManual(0)=0"}},
    };
    const QString file = tmp.file(QStringLiteral("SetScan.ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The job holds nothing but the paper size, so the remaining values in the file do not
        // come from job keys set here.
        useJob("PaperSize=" + c.paperSize);
        ScanImport_Code::WriteScannerDriverSettings(QString::fromLatin1(c.source));
        EXPECT_EQ(ScanImport_Code::DriverSettingsFile(), file);
        // The whole section is compared in order, so a surplus key or a changed sequence fails
        // too.
        EXPECT_EQ(ProfileFile::ReadSection(file, c.section), c.lines);
    }
    // One section per model, nothing written beside the data.
    EXPECT_EQ(ProfileFile::SectionNames(file).size(), cases.size());
    EXPECT_FALSE(QFileInfo::exists(data.file(QStringLiteral("SetScan.ini"))));

    // Another scanner leaves the file alone.
    ScanImport_Code::WriteScannerDriverSettings(QStringLiteral("Scanner: Fujitsu fi-6130"));
    // The count is unchanged, so a name without a driver settings rule has not added a section.
    EXPECT_EQ(ProfileFile::SectionNames(file).size(), cases.size());
}

} // namespace
