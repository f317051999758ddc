// The scanning component over the scripted scanner: pages from test TIFFs in order,
// capability mapping onto a document scanner's options, and failures on cue.

#include "platform/imaging/ImageFiles.h"
#include "platform/scan/ScriptedScanner.h"
#include "platform/scan/TwainControl.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

using namespace Twain;

namespace {
// Checks TwainControl from both ends: what a caller gets back, and which option settings reach the
// scanner beneath it. Each test fills a Script, passes it to start(), then works through control.
// Delivered pages gather in pages and pending, while the scanner's setLog() shows what was sent to
// it. The Script has to be complete before start(), because it is moved into the scanner there.
// The fixture and the control share that one scanner, so a test can read its log or change its
// values during a session.
class ScanLayerScripted : public ::testing::Test
{
protected:
    // Returns void because the ASSERT_ macros leave a function with a plain return.
    void start(ScriptedScanner::Script script)
    {
        scanner = std::make_shared<ScriptedScanner>(std::move(script));
        // The lambda holds its own shared pointer to the same scanner, so the control does not get
        // a fresh one and setLog() shows the control's own calls.
        control = std::make_unique<TwainControl>([s = scanner] { return s; });
        ASSERT_TRUE(control->LoadSources());
        ASSERT_EQ(control->CurrentSourceName(), QStringLiteral("scripted:0"));
        ASSERT_TRUE(control->OpenSession());
        // Connected before any Acquire, so no page is missed. Without a receiver object the lambda
        // runs directly inside the signal, so PendingXfers() is read as it stands for that very
        // page.
        QObject::connect(control.get(), &TwainControl::PostScan, [this](const PixImage& page) {
            pages.append(page);
            pending.append(control->PendingXfers());
        });
    }
    // A file of bilevel pages with the given seeds.
    QString file(const QString& name, const QList<int>& seeds)
    {
        // EXPECT_ is used here because ASSERT_ cannot be used in a function that returns a value.
        const QString path = folder.file(name);
        EXPECT_TRUE(TiffTestFiles::writeBilevel(path, seeds));
        return path;
    }
    // Pages count from 1. The expected image goes through PixImage and toQImage() like a scanned
    // one, so the two can be compared for equality.
    static QImage imageOf(const QString& path, int page)
    {
        PixImage image;
        EXPECT_TRUE(ImageFiles::readPage(path, page, &image, nullptr));
        return image.toQImage();
    }

    // Declared first and so destroyed last, after the control and the scanner that use files in
    // it.
    TempFolder folder;
    std::shared_ptr<ScriptedScanner> scanner;
    std::unique_ptr<TwainControl> control;
    QList<PixImage> pages;
    // PendingXfers() as read at each page, at the same index as in pages.
    QList<int> pending;
};

TEST_F(ScanLayerScripted, FeederPagesArriveInOrderWithTheScannersResolution)
{
    ScriptedScanner::Script script = ScriptedScanner::documentScanner();
    const QString a = file(QStringLiteral("a.tif"), {1, 2, 3});
    const QString b = file(QStringLiteral("b.tif"), {4});
    // Two files make one stack: three pages from a and one from b, with no break in the batch
    // between them.
    script.pages = {a, b};
    start(script);
    ASSERT_TRUE(control->SetCapability(CAP_FEEDERENABLED, 1));
    ASSERT_TRUE(control->SetCapability(ICAP_XRESOLUTION, 300));
    ASSERT_TRUE(control->Acquire());
    ASSERT_EQ(pages.size(), 4);
    // The count stays -1 while more pages follow and turns 0 only with the last one, so a listener
    // cannot learn the batch size in advance.
    EXPECT_EQ(pending, (QList<int>{-1, -1, -1, 0}));
    const QList<QImage> expected{imageOf(a, 1), imageOf(a, 2), imageOf(a, 3), imageOf(b, 1)};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[i].toQImage(), expected[i]);
        EXPECT_EQ(pages[i].xResolution(), 300);
    }
}

TEST_F(ScanLayerScripted, AnEmptyFeederEndsTheBatchAndTheNextPassGoesOn)
{
    // Fronts, then the turned stack: two batches, as a manual duplex job scans them.
    ScriptedScanner::Script script = ScriptedScanner::documentScanner();
    const QString fronts = file(QStringLiteral("fronts.tif"), {1, 3});
    const QString backs = file(QStringLiteral("backs.tif"), {4, 2});
    // The entry between the two files ends the first batch. The first Acquire therefore stops
    // after the fronts, and the second starts with the backs. The seeds follow the sides of the
    // sheets: fronts 1, 3, then backs 4, 2 from the turned stack.
    script.pages = {fronts, QString(), backs};
    start(script);
    ASSERT_TRUE(control->SetCapability(CAP_FEEDERENABLED, 1));
    ASSERT_TRUE(control->Acquire());
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[1].toQImage(), imageOf(fronts, 2));
    ASSERT_TRUE(control->Acquire());
    // pages is not cleared between passes, so the backs begin at index 2.
    ASSERT_EQ(pages.size(), 4);
    EXPECT_EQ(pages[2].toQImage(), imageOf(backs, 1));
    // Nothing left: the feeder is empty before the first page.
    EXPECT_FALSE(control->Acquire());
    // A batch that ends after some pages is a success; one that finds no page at all is a failure
    // with the no-media condition.
    EXPECT_EQ(control->ErrorNumber(), ErrorAcquire);
    EXPECT_EQ(control->ConditionCode(), TWCC_NOMEDIA);
}

TEST_F(ScanLayerScripted, AFailedPageEndsTheBatchAfterThePagesBeforeIt)
{
    ScriptedScanner::Script script = ScriptedScanner::documentScanner();
    script.pages = {file(QStringLiteral("a.tif"), {1, 2, 3, 4})};
    // Reads count from 1: pages 1 and 2 are delivered, read 3 jams, and page 4 is not reached.
    script.failReadAt = 3;
    script.readFailure = ScanStatus::Jammed;
    start(script);
    ASSERT_TRUE(control->SetCapability(CAP_FEEDERENABLED, 1));
    int ends = 0;
    QObject::connect(control.get(), &TwainControl::EndOfBatch, [&] { ++ends; });
    EXPECT_FALSE(control->Acquire());
    EXPECT_EQ(pages.size(), 2);
    // A failed batch gives no EndOfBatch, so a listener learns of the end from the result of
    // Acquire.
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(control->ErrorNumber(), ErrorAcquire);
    EXPECT_EQ(control->ConditionCode(), TWCC_PAPERJAM);
}

// One capability setting and its outcome. An empty expectedLog can go with applied being true,
// when the value asked for is already in force.
struct ScanLayerSetCase
{
    int cap;
    double value;
    QString expectedLog; // the option set, empty when nothing is sent
    bool applied;
    int condition;
};

// Each case runs on a new fixture, so its log starts empty and no earlier case changes the
// scanner's state.
class ScanLayerScriptedCaps : public ScanLayerScripted, public ::testing::WithParamInterface<ScanLayerSetCase>
{
};

TEST_P(ScanLayerScriptedCaps, CapabilityValuesBecomeOptionValues)
{
    const ScanLayerSetCase& c = GetParam();
    start(ScriptedScanner::documentScanner());
    EXPECT_EQ(control->SetCapability(c.cap, c.value), c.applied);
    EXPECT_EQ(control->ConditionCode(), c.condition);
    const QStringList log = scanner->setLog();
    // The whole log is compared, so an extra option sent along with the expected one fails the
    // case too.
    EXPECT_EQ(log.join(QLatin1Char(' ')), c.expectedLog);
    if (c.applied) {
        EXPECT_EQ(control->Capability(c.cap).current, c.value);
    }
}

// Refused values must not reach the scanner, hence the empty logs. Brightness runs from -100 to
// 100, so -40 is sent unchanged and -2000 is refused. Resolution is a list, so 250 is refused
// although it lies between the items 200 and 300. A capability without a matching option gives a
// different condition from a bad value.
INSTANTIATE_TEST_SUITE_P(
    DocumentScanner, ScanLayerScriptedCaps,
    ::testing::Values(
        // Black and white is the scanner's lineart mode; no depth option is touched.
        ScanLayerSetCase{ICAP_PIXELTYPE, TWPT_BW, QStringLiteral("mode=Lineart"), true, 0},
        ScanLayerSetCase{ICAP_PIXELTYPE, TWPT_RGB, QStringLiteral("mode=Color"), true, 0},
        ScanLayerSetCase{ICAP_PIXELTYPE, 3, QString(), false, TWCC_BADVALUE},
        ScanLayerSetCase{CAP_FEEDERENABLED, 1, QStringLiteral("source=ADF Front"), true, 0},
        ScanLayerSetCase{CAP_DUPLEXENABLED, 1, QStringLiteral("source=ADF Duplex"), true, 0},
        ScanLayerSetCase{CAP_FEEDERENABLED, 0, QString(), true, 0}, // already the flatbed
        ScanLayerSetCase{ICAP_BRIGHTNESS, -40, QStringLiteral("brightness=-40"), true, 0},
        ScanLayerSetCase{ICAP_BRIGHTNESS, -2000, QString(), false, TWCC_BADVALUE},
        ScanLayerSetCase{ICAP_CONTRAST, 25, QStringLiteral("contrast=25"), true, 0},
        ScanLayerSetCase{ICAP_THRESHOLD, 140, QStringLiteral("threshold=140"), true, 0},
        // An enumeration takes only its items.
        ScanLayerSetCase{ICAP_XRESOLUTION, 300, QStringLiteral("resolution=300"), true, 0},
        ScanLayerSetCase{ICAP_XRESOLUTION, 250, QString(), false, TWCC_BADVALUE},
        ScanLayerSetCase{ICAP_HALFTONES, 0, QString(), false, TWCC_CAPUNSUPPORTED}));

// Feeder and duplex are both read from the one source option, so setting either can change the
// other. Duplex on implies the feeder; duplex off falls back to the front side of the feeder, not
// to the flatbed.
TEST_F(ScanLayerScripted, DuplexFlatbedAndFeederFollowEachOther)
{
    start(ScriptedScanner::documentScanner());
    EXPECT_EQ(control->Capability(CAP_DUPLEX).current, 1);
    ASSERT_TRUE(control->SetCapability(CAP_DUPLEXENABLED, 1));
    EXPECT_EQ(control->Capability(CAP_FEEDERENABLED).current, 1);
    ASSERT_TRUE(control->SetCapability(CAP_DUPLEXENABLED, 0));
    EXPECT_EQ(control->Capability(CAP_FEEDERENABLED).current, 1);
    ASSERT_TRUE(control->SetCapability(CAP_FEEDERENABLED, 0));
    EXPECT_EQ(control->Capability(CAP_DUPLEXENABLED).current, 0);
    EXPECT_EQ(scanner->setLog(),
              (QStringList{QStringLiteral("source=ADF Duplex"), QStringLiteral("source=ADF Front"),
                           QStringLiteral("source=Flatbed")}));
}

TEST_F(ScanLayerScripted, RangesAndDefaultsAreReported)
{
    start(ScriptedScanner::documentScanner());
    ASSERT_TRUE(control->SetCapability(ICAP_BRIGHTNESS, 50));
    const TwainCapability b = control->Capability(ICAP_BRIGHTNESS);
    EXPECT_EQ(b.container, TWON_RANGE);
    EXPECT_EQ(b.min, -100);
    EXPECT_EQ(b.max, 100);
    EXPECT_EQ(b.current, 50);
    // The default stays 0 although the current value is now 50.
    EXPECT_EQ(b.defaultValue, 0);
    const TwainCapability r = control->Capability(ICAP_XRESOLUTION);
    EXPECT_EQ(r.container, TWON_ENUMERATION);
    EXPECT_EQ(r.items, (QList<double>{100, 150, 200, 300, 400, 600}));
    // Compared with a tolerance because the scanner's bed is measured in millimetres: 8.5 inches
    // is 215.9 mm and 14 inches is 355.6 mm.
    EXPECT_NEAR(control->Capability(ICAP_PHYSICALWIDTH).current, 8.5, 1e-9);
    EXPECT_NEAR(control->Capability(ICAP_PHYSICALHEIGHT).current, 14, 1e-9);
}

TEST_F(ScanLayerScripted, LayoutInInchesBecomesMillimetresOnTheBed)
{
    start(ScriptedScanner::documentScanner());
    // The order is left, top, right, bottom. Each inch is 25.4 mm, so 0.5 becomes 12.7 and 8.27
    // becomes 210.058. A bottom of 20 inches would be 508 mm, so it is cut to the bed's 355.6 mm
    // and the call still succeeds.
    ASSERT_TRUE(control->SetImageLayout({0.5, 1, 8.27, 20}));
    EXPECT_EQ(scanner->setLog(), (QStringList{QStringLiteral("tl-x=12.7"), QStringLiteral("tl-y=25.4"),
                                              QStringLiteral("br-x=210.058"), QStringLiteral("br-y=355.6")}));
    TwainLayout l;
    ASSERT_TRUE(control->ImageLayout(&l));
    EXPECT_NEAR(l.right, 8.27, 1e-9);
    // Reading back gives the 14 inches in force, not the 20 asked for.
    EXPECT_NEAR(l.bottom, 14, 1e-9);
}

TEST_F(ScanLayerScripted, ScannerRefusalsGiveConditionCodes)
{
    ScriptedScanner::Script script = ScriptedScanner::documentScanner();
    // Failures are keyed by option name, so only contrast is refused. The value itself is
    // acceptable; the refusal comes from the scanner.
    script.setFailures.insert(QStringLiteral("contrast"), ScanStatus::DeviceBusy);
    start(script);
    EXPECT_FALSE(control->SetCapability(ICAP_CONTRAST, 10));
    EXPECT_EQ(control->ErrorNumber(), ErrorTwain);
    EXPECT_EQ(control->ConditionCode(), TWCC_DENIED);
}

TEST_F(ScanLayerScripted, NoSessionAndACancelledSelection)
{
    ScriptedScanner::Script script = ScriptedScanner::documentScanner();
    script.sourceNames = {QStringLiteral("scripted:0"), QStringLiteral("scripted:1")};
    start(script);
    control->CloseSession();
    EXPECT_FALSE(control->SetCapability(ICAP_XRESOLUTION, 300));
    // Setting a capability needs an open session; without one the call is reported as out of
    // sequence.
    EXPECT_EQ(control->ConditionCode(), TWCC_SEQERROR);
    EXPECT_FALSE(control->StartAcquire());

    EXPECT_FALSE(control->SelectSource()); // no chooser: taken as a cancel
    EXPECT_EQ(control->ErrorNumber(), ErrorSelectCancelled);
    QStringList offered;
    control->setSourceChooser([&](const QStringList& list, int current) {
        offered = list;
        // The chooser answers with an index into the list. start() left the first source current,
        // so current + 1 picks scripted:1.
        return current + 1;
    });
    EXPECT_TRUE(control->SelectSource());
    EXPECT_EQ(offered.size(), 2);
    EXPECT_EQ(control->CurrentSourceName(), QStringLiteral("scripted:1"));
    // A negative index means cancel and must leave the earlier choice in place.
    control->setSourceChooser([](const QStringList&, int) { return -1; });
    EXPECT_FALSE(control->SelectSource());
    EXPECT_EQ(control->ErrorNumber(), ErrorSelectCancelled);
    EXPECT_EQ(control->CurrentSourceName(), QStringLiteral("scripted:1"));
}

TEST_F(ScanLayerScripted, CapabilitiesTheDeviceCarriesItselfBehaveAsTwainOnes)
{
    ScriptedScanner::Script script = ScriptedScanner::documentScanner();
    // Adds one option and its value under the name the control looks for. It writes into script,
    // so it has to be called before start() moves script away.
    const auto carry = [&](int cap, ScanOption::Type type, const QList<double>& words, bool settable,
                           const QVariant& value) {
        ScanOption o;
        o.name = DeviceOptionName(cap);
        o.type = type;
        // Without words the option is unconstrained; with words it is reported as an enumeration.
        o.constraint = words.isEmpty() ? ScanOption::Constraint::None : ScanOption::Constraint::WordList;
        o.words = words;
        o.settable = settable;
        script.options.append(o);
        script.values.insert(o.name, value);
    };
    carry(ICAP_SUPPORTEDSIZES, ScanOption::Type::Int, {0, 1, 3}, true, 0.0);
    carry(CAP_FEEDERLOADED, ScanOption::Type::Int, {}, false, 1.0);
    // A string option holds a list: "1,2" is read as the array 1, 2.
    carry(CAP_ALARMS, ScanOption::Type::String, {}, true, QStringLiteral("1,2"));
    script.settles.insert(DeviceOptionName(ICAP_SUPPORTEDSIZES), 3.0);
    start(script);

    const TwainCapability sizes = control->Capability(ICAP_SUPPORTEDSIZES);
    EXPECT_EQ(sizes.container, TWON_ENUMERATION);
    EXPECT_EQ(sizes.items, (QList<double>{0, 1, 3}));
    EXPECT_FALSE(control->SetCapability(ICAP_SUPPORTEDSIZES, 11)); // not offered
    EXPECT_EQ(control->ConditionCode(), TWCC_BADVALUE);
    EXPECT_TRUE(control->SetCapability(ICAP_SUPPORTEDSIZES, 1)); // taken, but the scanner settles on 3
    // The value is read back from the scanner, so the caller sees the 3 it settled on and not the
    // 1 it asked for.
    EXPECT_EQ(control->Capability(ICAP_SUPPORTEDSIZES).current, 3);

    EXPECT_EQ(control->Capability(CAP_FEEDERLOADED).current, 1);
    EXPECT_FALSE(control->SetCapability(CAP_FEEDERLOADED, 0));
    // A read-only capability gives another condition than a value that is not offered.
    EXPECT_EQ(control->ConditionCode(), TWCC_CAPBADOPERATION);
    scanner->setValue(DeviceOptionName(CAP_FEEDERLOADED), 0.0); // the feeder runs empty
    EXPECT_EQ(control->Capability(CAP_FEEDERLOADED).current, 0);

    const TwainCapability alarms = control->Capability(CAP_ALARMS);
    EXPECT_EQ(alarms.container, TWON_ARRAY);
    EXPECT_EQ(alarms.items, (QList<double>{1, 2}));
    // The array is replaced as a whole, and its length may change, here from two items to three.
    EXPECT_TRUE(control->SetCapabilityArray(CAP_ALARMS, {0, 0, 0}));
    EXPECT_EQ(control->Capability(CAP_ALARMS).items, (QList<double>{0, 0, 0}));
    // A capability of the SANE mapping takes no longer array; one SANE lacks is unsupported.
    EXPECT_FALSE(control->SetCapabilityArray(ICAP_XRESOLUTION, {200, 300}));
    EXPECT_EQ(control->ConditionCode(), TWCC_BADVALUE);
    EXPECT_FALSE(control->CapSupported(ICAP_ORIENTATION));
    EXPECT_FALSE(control->SetCapability(ICAP_ORIENTATION, 0));
    EXPECT_EQ(control->ConditionCode(), TWCC_CAPUNSUPPORTED);

    // Only the two accepted settings are logged, and the size appears as the 1 that was sent.
    // Refused settings and setValue() leave no entry.
    EXPECT_EQ(scanner->setLog(), (QStringList{DeviceOptionName(ICAP_SUPPORTEDSIZES) + QStringLiteral("=1"),
                                              DeviceOptionName(CAP_ALARMS) + QStringLiteral("=0,0,0")}));
    // The name ends in the capability's TWAIN number in hexadecimal, 0x1122.
    EXPECT_EQ(DeviceOptionName(ICAP_SUPPORTEDSIZES), QStringLiteral("twain-1122"));
}
} // namespace
