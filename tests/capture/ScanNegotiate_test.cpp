// Scanner selection and capability detection against the scripted scanner: what is set
// on the scanner, in order, and what the job learns about it.

#include "capture/ScanImport_Code_Negotiate.h"
#include "foundation/StartupGlobals.h"
#include "platform/scan/ScriptedScanner.h"
#include "platform/scan/TwainControl.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"

#include <gtest/gtest.h>

using namespace Twain;

namespace {

// Drives the scanner negotiation code through a TwainControl backed by a scripted scanner, then
// checks what it leaves behind: values set on the device, fields of the current job, the selected
// scanner name, log lines and message boxes. Each test passes a script to start(), which builds
// the scanner and loads its sources, and then calls the ScanImport_Code function under test.
// ScanImport_Code::Scanner() and Startup().ScannerChanged are global, so SetUp resets both before
// each test.
ScanOption ScanNegotiateStrings(const QString& name, const QStringList& strings)
{
    ScanOption o;
    o.name = name;
    o.type = ScanOption::Type::String;
    o.constraint = ScanOption::Constraint::StringList;
    o.strings = strings;
    return o;
}

// The document scanner with one option replaced (or removed, for an empty list).
ScriptedScanner::Script ScanNegotiateScanner(const QString& option, const QStringList& strings)
{
    ScriptedScanner::Script s = ScriptedScanner::documentScanner();
    for (int i = 0; i < s.options.size(); ++i) {
        if (s.options[i].name != option) continue;
        if (strings.isEmpty()) {
            s.options.removeAt(i);
            // The stored value goes with its option, so the script holds no value for an option
            // the scanner no longer offers.
            s.values.remove(option);
        } else {
            s.options[i] = ScanNegotiateStrings(option, strings);
            // The current value must be one of the new strings, so the first is taken: with
            // Flatbed and ADF the scanner starts at Flatbed. first() needs a non-empty list, which
            // the branch above ensures.
            s.values[option] = strings.first();
        }
        // Removing an entry shifts the later indices, so the loop ends at the first match. A name
        // that matches nothing returns the script unchanged.
        break;
    }
    return s;
}

class ScanNegotiateTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        ScanImport_Code::Scanner() = {};
        // Starts as true so that a test can see detection clear it.
        Startup().ScannerChanged = true;
    }
    void start(ScriptedScanner::Script script)
    {
        scanner = std::make_shared<ScriptedScanner>(std::move(script));
        // The lambda holds its own shared pointer to the same scanner the fixture keeps, so a test
        // can read setLog() from the very object that the control drives.
        control = std::make_unique<TwainControl>([s = scanner] { return s; });
        ASSERT_TRUE(control->LoadSources());
    }
    // Looks the job up on each call instead of keeping a reference, so it follows whichever job is
    // current. The pointer is dereferenced directly, so a job must be loaded first.
    JobSettings_Class& job() { return *CurrentJobIfLoaded(); }

    MsgBoxRecorder boxes;
    std::shared_ptr<ScriptedScanner> scanner;
    std::unique_ptr<TwainControl> control;
};

struct ScanNegotiateCase
{
    const char* name;
    ScriptedScanner::Script script;
    QStringList setLog; // what detection sets on the scanner, in order
    // Flags expected in the job after detection.
    bool colour, duplex, adf;
};

TEST_F(ScanNegotiateTest, DetectionSetsColourThenBlackAndWhiteThenTheFeederAndFillsTheJob)
{
    // Shared by the four cases whose mode option still offers Color. Where a feeder exists, its
    // source entry is appended, because the feeder is set after the modes.
    const QStringList colourTwiceThenLineart{QStringLiteral("mode=Color"), QStringLiteral("mode=Color"),
                                             QStringLiteral("mode=Lineart")};
    const QList<ScanNegotiateCase> cases{
        {"feeder and duplex", ScriptedScanner::documentScanner(),
         colourTwiceThenLineart + QStringList{QStringLiteral("source=ADF Front")}, true, true, true},
        {"feeder without duplex",
         ScanNegotiateScanner(QStringLiteral("source"), {QStringLiteral("Flatbed"), QStringLiteral("ADF")}),
         colourTwiceThenLineart + QStringList{QStringLiteral("source=ADF")}, true, false, true},
        // No feeder: the feeder capability is not supported, so the flag stays on.
        {"flatbed only", ScanNegotiateScanner(QStringLiteral("source"), {QStringLiteral("Flatbed")}),
         colourTwiceThenLineart, true, false, true},
        {"no source option", ScanNegotiateScanner(QStringLiteral("source"), {}), colourTwiceThenLineart, true,
         false, true},
        // A grey-only scanner refuses colour: nothing is set for it.
        {"no colour",
         ScanNegotiateScanner(QStringLiteral("mode"), {QStringLiteral("Lineart"), QStringLiteral("Gray")}),
         {QStringLiteral("mode=Lineart"), QStringLiteral("source=ADF Front")},
         false,
         true,
         true},
    };
    for (const ScanNegotiateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All three flags start as False, so a true found afterwards was written by detection,
        // including the feeder flag of the cases without a feeder.
        useJob("ScannerHasColour=False\r\nScannerHasDuplex=False\r\nScannerHasADF=False");
        start(c.script);
        ASSERT_TRUE(ScanImport_Code::DetectScannerCapabilities(*control));
        // Compares the whole list, so an extra, repeated or reordered set fails. start() builds a
        // new scanner for each case, which keeps earlier cases out of the log.
        EXPECT_EQ(scanner->setLog(), c.setLog);
        EXPECT_EQ(job().ScannerHasColour(), c.colour);
        EXPECT_EQ(job().ScannerHasDuplex(), c.duplex);
        EXPECT_EQ(job().ScannerHasADF(), c.adf);
        EXPECT_FALSE(Startup().ScannerChanged);
        EXPECT_FALSE(control->IsSessionOpen());
        // The scanner has no paper-size capability: that is logged, not an error.
        EXPECT_TRUE(loggedLine(8, QStringLiteral("Not supported - Paper Size (1) on the scanner")));
    }
}

TEST_F(ScanNegotiateTest, HalfSpansComeFromTheRangesAndHalvesRoundToEven)
{
    ScriptedScanner::Script script = ScriptedScanner::documentScanner();
    start(script);
    ASSERT_TRUE(ScanImport_Code::DetectScannerCapabilities(*control));
    EXPECT_EQ(ScanImport_Code::Scanner().BrightnessHalfSpan, 100);
    EXPECT_EQ(ScanImport_Code::Scanner().ContrastHalfSpan, 100);
    // Half of 255 is 127.5, which becomes 128, the even neighbour; truncation would give 127.
    EXPECT_EQ(ScanImport_Code::Scanner().ThresholdHalfSpan, 128); // 0 ... 255
    EXPECT_TRUE(job().ScannerHasBrightness());
    EXPECT_TRUE(job().ScannerHasThreshold());
    EXPECT_TRUE(job().ScannerHasContrast());
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Threshold Min = 0 ,Max = 255")));
}

TEST_F(ScanNegotiateTest, AScannerWithoutBrightnessThresholdOrContrastGetsAllThreeSwitchedOn)
{
    ScriptedScanner::Script script = ScriptedScanner::documentScanner();
    const QStringList gone{QStringLiteral("brightness"), QStringLiteral("contrast"),
                           QStringLiteral("threshold")};
    // Both the options and, below, their stored values are removed, so that the scanner has no
    // trace of the three.
    script.options.removeIf([&](const ScanOption& o) { return gone.contains(o.name); });
    for (const QString& name : gone)
        script.values.remove(name);
    // Starting from False shows that detection itself switches the three on, rather than leaving
    // them as they were.
    useJob("ScannerHasBrightness=False\r\nScannerHasThreshold=False\r\nScannerHasContrast=False");
    start(script);
    ASSERT_TRUE(ScanImport_Code::DetectScannerCapabilities(*control));
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Brightness capability = False")));
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Enabling Brightness, Threshold and Contrast")));
    EXPECT_TRUE(job().ScannerHasBrightness());
    EXPECT_TRUE(job().ScannerHasThreshold());
    EXPECT_TRUE(job().ScannerHasContrast());
}

TEST_F(ScanNegotiateTest, AnUnsupportedCapabilityIsSkippedAndARefusedValueCountsOnlyInQuietMode)
{
    start(ScanNegotiateScanner(QStringLiteral("source"), {}));
    // SetScannerCapability is called directly here, so the test opens the session itself. The
    // detection tests hand over a control without opening one.
    ASSERT_TRUE(control->OpenSession());
    EXPECT_FALSE(ScanImport_Code::SetScannerCapability(*control, CAP_FEEDERENABLED, true, 1,
                                                       QStringLiteral("ADF"), false));
    EXPECT_TRUE(loggedLine(8, QStringLiteral("Not supported - ADF (1) on the scanner")));
    // The missing "Setting" line shows that the capability was skipped before any attempt to set
    // it.
    EXPECT_FALSE(loggedLine(8, QStringLiteral("Setting ADF (1) on the scanner")));

    // 450 dpi is not among the scanner's resolutions: the condition code is TWCC_BADVALUE.
    clearLog();
    // The last argument selects quiet mode: the refused value still returns true and logs nothing.
    // The same call with false returns false and logs one line.
    EXPECT_TRUE(
        ScanImport_Code::SetScannerCapability(*control, ICAP_XRESOLUTION, true, 450, QString(), true));
    EXPECT_TRUE(logged().filter(QStringLiteral("SetScannerCapability")).isEmpty());
    EXPECT_FALSE(
        ScanImport_Code::SetScannerCapability(*control, ICAP_XRESOLUTION, true, 450, QString(), false));
    EXPECT_EQ(logged().filter(QStringLiteral("ScanImport_Code.SetScannerCapability")).size(), 1);
    // Covers the whole test: neither the unsupported feeder nor the refused resolution changed
    // anything on the scanner.
    EXPECT_TRUE(scanner->setLog().isEmpty());
}

TEST_F(ScanNegotiateTest, SelectionIgnoresLetterCaseAndAMissingSourceLeavesNone)
{
    ScriptedScanner::Script script = ScriptedScanner::documentScanner();
    script.sourceNames = {QStringLiteral("scripted:0"), QStringLiteral("Office Feeder")};
    start(script);
    // Clears the true left by SetUp, so the true expected below can only come from the selection.
    Startup().ScannerChanged = false;
    EXPECT_TRUE(ScanImport_Code::SelectTwainSource(*control, QStringLiteral("OFFICE FEEDER")));
    EXPECT_EQ(control->CurrentSourceName(), QStringLiteral("Office Feeder"));
    // The name is kept as the caller spelled it, while the control reports the source's own
    // spelling.
    EXPECT_EQ(ScanImport_Code::GetCurrentScannerName(), QStringLiteral("OFFICE FEEDER"));
    EXPECT_TRUE(Startup().ScannerChanged);

    // A failed selection does not keep the previous scanner: the name becomes NONE and the flag
    // raised by the selection above is cleared.
    EXPECT_FALSE(ScanImport_Code::SelectTwainSource(*control, QStringLiteral("Gone")));
    EXPECT_EQ(ScanImport_Code::GetCurrentScannerName(), QStringLiteral("NONE"));
    EXPECT_FALSE(ScanImport_Code::IsScannerSelected());
    EXPECT_FALSE(Startup().ScannerChanged);
}

TEST_F(ScanNegotiateTest, AWiaSourceIsWarnedAboutAndStillStoredInTheJob)
{
    ScriptedScanner::Script script = ScriptedScanner::documentScanner();
    script.sourceNames = {QStringLiteral("wia-Office")};
    start(script);
    ScanImport_Code::SetScannerName(*control);
    EXPECT_EQ(ScanImport_Code::GetCurrentScannerName(), QStringLiteral("wia-Office"));
    EXPECT_EQ(job().Scanner(), QStringLiteral("wia-Office"));
    // Must stop the test on failure, since first() below needs a recorded request.
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(
        boxes.requests().first().prompt.contains(QStringLiteral("Please alter the job 'Scan' scanner\r\n")));
    EXPECT_EQ(boxes.requests().first().style, MsgBoxStyle::Critical);
}

} // namespace
