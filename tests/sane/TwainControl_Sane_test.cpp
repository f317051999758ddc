// The scanning component over SANE, with the SANE test scanner in a configuration folder
// of the test's own.

#include "forms/ScannerOptions_Form.h"
#include "foundation/MsgBox.h"
#include "platform/scan/SaneScanner.h"
#include "platform/scan/TwainControl.h"
#include "support/SaneTestConfig.h"
#include "support/StateWait.h"
#include "support/TempFolder.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <leptonica/allheaders.h>

using namespace Twain;

namespace {
class ScanLayerSane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sane.use();
        control = std::make_unique<TwainControl>();
        ASSERT_TRUE(control->LoadSources()) << control->ErrorText().toStdString();
        ASSERT_TRUE(control->SelectSourceByName(QStringLiteral("test:0")));
        ASSERT_TRUE(control->OpenSession()) << control->ErrorText().toStdString();
        // A small frame at 254 dpi (10 pixels a millimetre): 200 x 100 pixels.
        ASSERT_TRUE(control->SetCapability(ICAP_XRESOLUTION, 254));
        ASSERT_TRUE(control->SetCapability(ICAP_UNITS, TWUN_CENTIMETERS));
        ASSERT_TRUE(control->SetImageLayout({0, 0, 2, 1}));
        QObject::connect(control.get(), &TwainControl::PostScan, [this](const PixImage& page) {
            pages.append(page);
            pending.append(control->PendingXfers());
            onUiThread = onUiThread && QThread::currentThread() == qApp->thread();
        });
    }
    void TearDown() override
    {
        control.reset();
        m_sane.restore();
    }

    SaneTestConfig m_sane;
    std::unique_ptr<TwainControl> control;
    QList<PixImage> pages;
    QList<int> pending;
    bool onUiThread = true;
};

TEST_F(ScanLayerSane, ListsTheTestScannersAndTakesTheFirstAsDefault)
{
    EXPECT_TRUE(control->SourceNames().contains(QStringLiteral("test:0")));
    TwainControl fresh;
    ASSERT_TRUE(fresh.LoadSources());
    EXPECT_EQ(fresh.CurrentSourceName(), QStringLiteral("test:0"));
    EXPECT_FALSE(fresh.SelectSourceByName(QStringLiteral("no such scanner")));
    EXPECT_EQ(fresh.ConditionCode(), TWCC_NODS);
    EXPECT_TRUE(fresh.SelectSourceByName(QStringLiteral("TEST:1")));
    EXPECT_EQ(fresh.CurrentSourceName(), QStringLiteral("test:1"));
}

TEST_F(ScanLayerSane, ResolutionIsARangeAndTakesItsValue)
{
    ASSERT_TRUE(control->SetCapability(ICAP_XRESOLUTION, 200));
    const TwainCapability x = control->Capability(ICAP_XRESOLUTION);
    ASSERT_TRUE(x.supported);
    EXPECT_EQ(x.container, TWON_RANGE);
    EXPECT_EQ(x.min, 1);
    EXPECT_EQ(x.max, 1200);
    EXPECT_EQ(x.current, 200);
    // One resolution option: Y follows X.
    EXPECT_EQ(control->Capability(ICAP_YRESOLUTION).current, 200);
    EXPECT_FALSE(control->SetCapability(ICAP_XRESOLUTION, 5000));
    EXPECT_EQ(control->ErrorNumber(), ErrorTwain);
    EXPECT_EQ(control->ConditionCode(), TWCC_BADVALUE);
    EXPECT_EQ(control->Capability(ICAP_XRESOLUTION).current, 200);
}

TEST_F(ScanLayerSane, CapabilitiesTheTestScannerLacksAreNotSupported)
{
    for (int cap :
         {ICAP_BRIGHTNESS, ICAP_CONTRAST, ICAP_THRESHOLD, CAP_DUPLEXENABLED, ICAP_HALFTONES, 0x1150}) {
        SCOPED_TRACE(cap);
        EXPECT_FALSE(control->CapSupported(cap));
        EXPECT_FALSE(control->Capability(cap).supported);
        EXPECT_EQ(control->ConditionCode(), TWCC_CAPUNSUPPORTED);
        EXPECT_FALSE(control->SetCapability(cap, 10));
        EXPECT_EQ(control->ErrorNumber(), ErrorTwain);
        EXPECT_EQ(control->ConditionCode(), TWCC_CAPUNSUPPORTED);
    }
    // Duplex is known (none) but cannot be set.
    const TwainCapability duplex = control->Capability(CAP_DUPLEX);
    EXPECT_TRUE(duplex.supported);
    EXPECT_EQ(duplex.current, 0);
    EXPECT_FALSE(control->SetCapability(CAP_DUPLEX, 1));
    EXPECT_EQ(control->ConditionCode(), TWCC_CAPBADOPERATION);
    // A success clears the last failure.
    EXPECT_TRUE(control->SetCapability(ICAP_XRESOLUTION, 254));
    EXPECT_EQ(control->ConditionCode(), TWCC_SUCCESS);
    EXPECT_EQ(control->ErrorNumber(), 0);
}

struct ScanLayerModeCase
{
    int pixelType;
    const char* mode;
    int depth;
    int pageBits;
    int bitDepth;
};

class ScanLayerSaneModes : public ScanLayerSane, public ::testing::WithParamInterface<ScanLayerModeCase>
{
};

TEST_P(ScanLayerSaneModes, PixelTypeSetsModeAndDepthAndThePageFollows)
{
    const ScanLayerModeCase& c = GetParam();
    const TwainCapability type = control->Capability(ICAP_PIXELTYPE);
    EXPECT_EQ(type.container, TWON_ENUMERATION);
    EXPECT_EQ(type.items, (QList<double>{TWPT_BW, TWPT_GRAY, TWPT_RGB}));
    ASSERT_TRUE(control->SetCapability(ICAP_PIXELTYPE, c.pixelType));
    EXPECT_EQ(control->Capability(ICAP_PIXELTYPE).current, c.pixelType);
    EXPECT_EQ(control->Capability(ICAP_BITDEPTH).current, c.bitDepth);
    bool modeSeen = false;
    for (const ScanOption& o : control->DeviceOptions())
        if (o.name == QLatin1String("mode")) modeSeen = true;
    EXPECT_TRUE(modeSeen);
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("test-picture"), QStringLiteral("Grid")));
    ASSERT_TRUE(control->Acquire()) << control->ErrorText().toStdString();
    ASSERT_EQ(pages.size(), 1); // a flatbed gives one page
    EXPECT_EQ(pending, QList<int>{0});
    EXPECT_EQ(pages[0].width(), 200);
    EXPECT_EQ(pages[0].height(), 100);
    EXPECT_EQ(pages[0].bitsPerPixel(), c.pageBits);
    EXPECT_EQ(pages[0].xResolution(), 254);
    EXPECT_EQ(pages[0].yResolution(), 254);
    // The grid has white and black squares of 10 mm: the page is neither blank nor black.
    const QImage image = pages[0].toQImage().convertToFormat(QImage::Format_Grayscale8);
    EXPECT_GT(qGray(image.pixel(5, 5)), 192);
    EXPECT_LT(qGray(image.pixel(150, 5)), 64);
}

INSTANTIATE_TEST_SUITE_P(Modes, ScanLayerSaneModes,
                         ::testing::Values(ScanLayerModeCase{TWPT_BW, "Gray", 1, 1, 1},
                                           ScanLayerModeCase{TWPT_GRAY, "Gray", 8, 8, 8},
                                           ScanLayerModeCase{TWPT_RGB, "Color", 8, 24, 24}));

TEST_F(ScanLayerSane, FeederGivesTenPagesThenTheBatchEndsAndRefills)
{
    ASSERT_TRUE(control->Capability(CAP_FEEDERENABLED).supported);
    ASSERT_TRUE(control->SetCapability(CAP_FEEDERENABLED, 1));
    EXPECT_EQ(control->Capability(CAP_FEEDERENABLED).current, 1);
    EXPECT_EQ(control->Capability(CAP_FEEDERENABLED).defaultValue, 0);
    int ends = 0;
    QObject::connect(control.get(), &TwainControl::EndOfBatch, [&] { ++ends; });
    ASSERT_TRUE(control->Acquire()) << control->ErrorText().toStdString();
    EXPECT_EQ(pages.size(), 10);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(pending.value(9), 0);
    EXPECT_EQ(pending.mid(0, 9), QList<int>(9, -1));
    EXPECT_TRUE(onUiThread);
    for (const PixImage& p : pages)
        EXPECT_EQ(p.width(), 200);

    // The feeder is full again, and a transfer count stops the batch early.
    pages.clear();
    pending.clear();
    ASSERT_TRUE(control->SetCapability(CAP_XFERCOUNT, 3));
    ASSERT_TRUE(control->Acquire());
    EXPECT_EQ(pages.size(), 3);
    EXPECT_EQ(pending, (QList<int>{2, 1, 0}));
    EXPECT_EQ(ends, 2);
}

TEST_F(ScanLayerSane, TheLastPagesHandlerMayStartTheNextBatch)
{
    ASSERT_TRUE(control->SetCapability(CAP_FEEDERENABLED, 1));
    ASSERT_TRUE(control->SetCapability(CAP_XFERCOUNT, 2));
    QStringList events;
    int batches = 0;
    QObject::connect(control.get(), &TwainControl::PostScan, [&] {
        events << QStringLiteral("page %1").arg(control->PendingXfers());
        if (control->PendingXfers() == 0 && ++batches < 3) {
            EXPECT_FALSE(control->IsAcquiring());
            // Nested, as a book scan restarts from its page handler.
            EXPECT_TRUE(control->Acquire());
        }
    });
    QObject::connect(control.get(), &TwainControl::EndOfBatch, [&] { events << QStringLiteral("end"); });
    ASSERT_TRUE(control->Acquire());
    EXPECT_EQ(events,
              (QStringList{"page 1", "page 0", "page 1", "page 0", "page 1", "page 0", "end", "end", "end"}));
    EXPECT_EQ(pages.size(), 6);
}

struct ScanLayerFrameCase
{
    const char* option;
    QVariant value;
    int pixelType;
    int bitDepth;
    int pageBits;
    int height;
};

class ScanLayerSaneFrames : public ScanLayerSane, public ::testing::WithParamInterface<ScanLayerFrameCase>
{
};

TEST_P(ScanLayerSaneFrames, OtherFramesOfTheScannerGiveTheSamePage)
{
    const ScanLayerFrameCase& c = GetParam();
    ASSERT_TRUE(control->SetCapability(ICAP_PIXELTYPE, c.pixelType));
    ASSERT_TRUE(control->SetCapability(ICAP_BITDEPTH, c.bitDepth));
    EXPECT_EQ(control->Capability(ICAP_BITDEPTH).current, c.bitDepth);
    ASSERT_TRUE(control->SetDeviceOption(QString::fromLatin1(c.option), c.value));
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("test-picture"), QStringLiteral("Grid")));
    ASSERT_TRUE(control->Acquire()) << control->ErrorText().toStdString();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].bitsPerPixel(), c.pageBits);
    EXPECT_EQ(pages[0].height(), c.height);
    const QImage image = pages[0].toQImage().convertToFormat(QImage::Format_Grayscale8);
    EXPECT_GT(qGray(image.pixel(5, 5)), 192);
    EXPECT_LT(qGray(image.pixel(150, 5)), 64);
}

INSTANTIATE_TEST_SUITE_P(Frames, ScanLayerSaneFrames,
                         ::testing::Values(
                             // 16 bits a sample become 8.
                             ScanLayerFrameCase{"depth", 16.0, TWPT_GRAY, 16, 8, 100},
                             ScanLayerFrameCase{"depth", 16.0, TWPT_RGB, 48, 24, 100},
                             // Red, green and blue in three frames.
                             ScanLayerFrameCase{"three-pass", true, TWPT_RGB, 24, 24, 100},
                             ScanLayerFrameCase{"three-pass", true, TWPT_RGB, 48, 24, 100},
                             // A hand scanner does not know the page length before the page ends (the test
                             // scanner then scans 170 mm).
                             ScanLayerFrameCase{"hand-scanner", true, TWPT_GRAY, 8, 8, 1700}));

TEST_F(ScanLayerSane, ThreePassColourMatchesOnePass)
{
    ASSERT_TRUE(control->SetCapability(ICAP_PIXELTYPE, TWPT_RGB));
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("test-picture"), QStringLiteral("Color pattern")));
    ASSERT_TRUE(control->Acquire());
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("three-pass"), true));
    ASSERT_TRUE(control->Acquire());
    ASSERT_EQ(pages.size(), 2);
    const QImage one = pages[0].toQImage();
    EXPECT_EQ(pages[1].toQImage(), one);
    // The pattern has colours, not only greys.
    bool colour = false;
    for (int y = 0; y < one.height() && !colour; ++y)
        for (int x = 0; x < one.width() && !colour; ++x) {
            const QRgb px = one.pixel(x, y);
            colour = qRed(px) != qGreen(px) || qGreen(px) != qBlue(px);
        }
    EXPECT_TRUE(colour);
}

// The pages of a batch come while the window goes on: its timers run between one page and
// the next. A scan that held the window thread until the batch was over (or that handed its
// pages over at its end, all at once) leaves no tick between the first page and the end.
TEST_F(ScanLayerSane, TheWindowKeepsRunningWhilePagesArrive)
{
    ASSERT_TRUE(control->SetCapability(CAP_FEEDERENABLED, 1));
    // Slow pages: 200 x 400 bilevel pixels, whose data the scanner hands over in two
    // buffers with 200 ms after each, so 0.4 s a page.
    ASSERT_TRUE(control->SetImageLayout({0, 0, 2, 4}));
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("read-delay"), true));
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("read-delay-duration"), 200000));
    // A window timer: a tick after the first page, with the batch still running (the rest
    // of the feeder takes 3.6 s), is what the test waits for; it then cancels the rest.
    int ticksBetweenPages = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (pages.isEmpty() || !control->IsAcquiring()) return;
        ++ticksBetweenPages;
        control->Cancel();
    });
    timer.start(5);
    ASSERT_TRUE(control->StartAcquire());
    EXPECT_TRUE(control->IsAcquiring());
    // While a batch runs, the scanner takes no capability calls.
    EXPECT_FALSE(control->SetCapability(ICAP_XRESOLUTION, 100));
    EXPECT_EQ(control->ConditionCode(), TWCC_SEQERROR);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !control->IsAcquiring(); }, kStateWaitMs));
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(onUiThread);
    EXPECT_GT(ticksBetweenPages, 0) << pages.size() << " pages came with no tick of the window between them";
}

TEST_F(ScanLayerSane, CancelBetweenPagesStopsTheBatchAndTheNextBatchRuns)
{
    ASSERT_TRUE(control->SetCapability(CAP_FEEDERENABLED, 1));
    // Slow pages (200 x 400 bilevel pixels, handed over in two buffers with 200 ms after
    // each), so that the scanner cannot run through the rest of the feeder (two seconds)
    // before the cancel reaches it, even when the window thread waits for a core a while.
    ASSERT_TRUE(control->SetImageLayout({0, 0, 2, 4}));
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("read-delay"), true));
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("read-delay-duration"), 200000));
    bool cancelled = false;
    QObject::connect(control.get(), &TwainControl::PostScan, [&] {
        if (pages.size() == 5 && !cancelled) {
            cancelled = true;
            control->Cancel();
        }
    });
    QList<int> failures;
    QObject::connect(control.get(), &TwainControl::AcquireFailed,
                     [&](int number, int code, const QString&) { failures << number << code; });
    EXPECT_FALSE(control->Acquire());
    EXPECT_EQ(pages.size(), 5);
    EXPECT_EQ(failures, (QList<int>{ErrorTwain, TWCC_SUCCESS}));
    EXPECT_FALSE(control->IsAcquiring());

    // As with a real feeder, the sheets not scanned stay in it; once it has run empty it
    // is filled again.
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("read-delay"), false));
    pages.clear();
    EXPECT_TRUE(control->Acquire());
    EXPECT_GE(pages.size(), 1);
    EXPECT_LE(pages.size(), 5);
    pages.clear();
    EXPECT_TRUE(control->Acquire());
    EXPECT_EQ(pages.size(), 10);
}

TEST_F(ScanLayerSane, TheScanFrameIsBroughtOntoTheBed)
{
    ASSERT_TRUE(control->SetImageLayout({0, 0, 20, 20})); // the bed is 200 mm
    TwainLayout layout;
    ASSERT_TRUE(control->ImageLayout(&layout));
    EXPECT_DOUBLE_EQ(layout.right, 20);
    EXPECT_DOUBLE_EQ(layout.bottom, 20);
}

struct ScanLayerCancelCase
{
    const char* name;
    int pixelType;
    const char* option; // the kind of page, or nullptr for a plain grey page
    int pageBits;
    int width;
    int height;
};

class ScanLayerSaneCancel : public ScanLayerSane, public ::testing::WithParamInterface<ScanLayerCancelCase>
{
};

// The scanner's reader thread must not be stopped in the middle of a page: a cancelled
// page is read to its end (all frames of a three-pass page, the unknown length of a hand
// scanner's page) and thrown away, and the scanner is ready for the next batch.
TEST_P(ScanLayerSaneCancel, CancelDuringAPageEndsTheBatchAndTheNextBatchScans)
{
    const ScanLayerCancelCase& c = GetParam();
    ASSERT_TRUE(control->SetCapability(ICAP_PIXELTYPE, c.pixelType));
    if (c.option) {
        ASSERT_TRUE(control->SetDeviceOption(QString::fromLatin1(c.option), true));
    }
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("test-picture"), QStringLiteral("Grid")));
    ASSERT_TRUE(control->SetCapability(CAP_FEEDERENABLED, 1));
    ASSERT_TRUE(control->SetCapability(CAP_XFERCOUNT, 3));
    // Slow pages, so that the cancel given with the first page meets the second one
    // (already started when the first is handed over) in the middle of its transfer.
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("read-limit"), true));
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("read-limit-size"), 1024));
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("read-delay"), true));
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("read-delay-duration"), 50000));
    const QMetaObject::Connection cancel =
        QObject::connect(control.get(), &TwainControl::PostScan, [&] { control->Cancel(); });
    QList<int> failures;
    QObject::connect(control.get(), &TwainControl::AcquireFailed,
                     [&](int number, int code, const QString&) { failures << number << code; });
    EXPECT_FALSE(control->Acquire());
    EXPECT_EQ(pages.size(), 1);
    EXPECT_EQ(failures, (QList<int>{ErrorTwain, TWCC_SUCCESS}));
    EXPECT_EQ(control->ErrorNumber(), ErrorTwain);
    EXPECT_FALSE(control->IsAcquiring());

    QObject::disconnect(cancel);
    pages.clear();
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("read-delay"), false));
    ASSERT_TRUE(control->SetCapability(CAP_XFERCOUNT, 1));
    ASSERT_TRUE(control->Acquire()) << control->ErrorText().toStdString();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].bitsPerPixel(), c.pageBits);
    EXPECT_EQ(pages[0].width(), c.width);
    EXPECT_EQ(pages[0].height(), c.height);
    const QImage image = pages[0].toQImage().convertToFormat(QImage::Format_Grayscale8);
    EXPECT_GT(qGray(image.pixel(5, 5)), 192);
    EXPECT_LT(qGray(image.pixel(150, 5)), 64);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ScanLayerSaneCancel,
    ::testing::Values(ScanLayerCancelCase{"Grey", TWPT_GRAY, nullptr, 8, 200, 100},
                      ScanLayerCancelCase{"ThreePass", TWPT_RGB, "three-pass", 24, 200, 100},
                      // a hand scanner's page is 110 x 170 mm
                      ScanLayerCancelCase{"HandScanner", TWPT_GRAY, "hand-scanner", 8, 1100, 1700}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScanLayerSane, ClosingTheControlDuringAPageLeavesTheScannerReady)
{
    // Ten slow pages: the batch is still running when the first page is in.
    ASSERT_TRUE(control->SetCapability(CAP_FEEDERENABLED, 1));
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("read-limit"), true));
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("read-limit-size"), 1024));
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("read-delay"), true));
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("read-delay-duration"), 50000));
    ASSERT_TRUE(control->StartAcquire());
    while (pages.isEmpty() && control->IsAcquiring())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_FALSE(pages.isEmpty());
    ASSERT_TRUE(control->IsAcquiring());
    // A page is being read: the control goes, the scanner stays usable.
    control.reset();

    TwainControl next;
    ASSERT_TRUE(next.LoadSources());
    ASSERT_TRUE(next.SelectSourceByName(QStringLiteral("test:0")));
    ASSERT_TRUE(next.OpenSession()) << next.ErrorText().toStdString();
    ASSERT_TRUE(next.SetCapability(ICAP_XRESOLUTION, 254));
    ASSERT_TRUE(next.SetCapability(ICAP_UNITS, TWUN_CENTIMETERS));
    ASSERT_TRUE(next.SetImageLayout({0, 0, 2, 1}));
    int delivered = 0;
    QObject::connect(&next, &TwainControl::PostScan, [&](const PixImage& page) {
        ++delivered;
        EXPECT_EQ(page.width(), 200);
    });
    EXPECT_TRUE(next.Acquire()) << next.ErrorText().toStdString();
    EXPECT_EQ(delivered, 1);
}

struct ScanLayerFailureCase
{
    const char* readReturn;
    int errorNumber;
    int conditionCode;
};

class ScanLayerSaneFailures : public ScanLayerSane, public ::testing::WithParamInterface<ScanLayerFailureCase>
{
};

TEST_P(ScanLayerSaneFailures, AFailedReadEndsTheBatchWithItsConditionCode)
{
    const ScanLayerFailureCase& c = GetParam();
    ASSERT_TRUE(control->SetCapability(CAP_FEEDERENABLED, 1));
    ASSERT_TRUE(
        control->SetDeviceOption(QStringLiteral("read-return-value"), QString::fromLatin1(c.readReturn)));
    int ends = 0;
    QList<int> failures;
    QObject::connect(control.get(), &TwainControl::EndOfBatch, [&] { ++ends; });
    QObject::connect(control.get(), &TwainControl::AcquireFailed,
                     [&](int number, int code, const QString&) { failures << number << code; });
    EXPECT_FALSE(control->Acquire());
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(failures, (QList<int>{c.errorNumber, c.conditionCode}));
    EXPECT_EQ(control->ConditionCode(), c.conditionCode);
    EXPECT_FALSE(control->ErrorText().isEmpty());

    // The scanner recovers: the next batch scans the sheets after the failed one.
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("read-return-value"), QStringLiteral("Default")));
    EXPECT_TRUE(control->Acquire());
    EXPECT_EQ(pages.size(), 9);
}

INSTANTIATE_TEST_SUITE_P(
    ReadReturns, ScanLayerSaneFailures,
    ::testing::Values(ScanLayerFailureCase{"SANE_STATUS_JAMMED", ErrorAcquire, TWCC_PAPERJAM},
                      ScanLayerFailureCase{"SANE_STATUS_COVER_OPEN", ErrorAcquire, TWCC_INTERLOCK},
                      ScanLayerFailureCase{"SANE_STATUS_IO_ERROR", ErrorAcquire, TWCC_CHECKDEVICEONLINE},
                      ScanLayerFailureCase{"SANE_STATUS_NO_MEM", ErrorAcquire, TWCC_LOWMEMORY},
                      ScanLayerFailureCase{"SANE_STATUS_DEVICE_BUSY", ErrorAcquire, TWCC_DENIED},
                      // A page that ends at once is a failed transfer, not an empty page.
                      ScanLayerFailureCase{"SANE_STATUS_EOF", ErrorAcquire, TWCC_CHECKDEVICEONLINE},
                      ScanLayerFailureCase{"SANE_STATUS_CANCELLED", ErrorTwain, TWCC_SUCCESS}));

TEST_F(ScanLayerSane, PixelsLostAtLineEndsDoNotShiftTheLines)
{
    ASSERT_TRUE(control->SetCapability(ICAP_PIXELTYPE, TWPT_GRAY));
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("test-picture"), QStringLiteral("Grid")));
    ASSERT_TRUE(control->Acquire());
    ASSERT_EQ(pages.size(), 1);
    const PixImage whole = pages.takeFirst();
    ASSERT_TRUE(control->SetDeviceOption(QStringLiteral("ppl-loss"), 8));
    ASSERT_TRUE(control->Acquire());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].width(), 192);
    EXPECT_EQ(pages[0].height(), 100);
    // Every line starts where the whole page's line starts.
    const QImage a = whole.toQImage().copy(0, 0, 192, 100).convertToFormat(QImage::Format_Grayscale8);
    const QImage b = pages[0].toQImage().convertToFormat(QImage::Format_Grayscale8);
    EXPECT_EQ(a, b);
}

// The settings dialog over the test scanner's own option descriptions.
TEST_F(ScanLayerSane, TheSettingsDialogShowsTheScannersOptionsAndReadsBackItsChanges)
{
    ScannerOptions_Form form(*control);
    const auto previous = MsgBoxTesting::setModalHook([&](QWidget&) {
        QGroupBox* scanMode = form.GroupBox(QStringLiteral("Scan Mode"));
        EXPECT_TRUE(scanMode && !scanMode->isHidden());
        auto* mode = qobject_cast<QComboBox*>(form.Editor(QStringLiteral("mode")));
        EXPECT_TRUE(mode && scanMode && scanMode->isAncestorOf(mode));
        auto* resolution = qobject_cast<QDoubleSpinBox*>(form.Editor(QStringLiteral("resolution")));
        EXPECT_TRUE(resolution && resolution->minimum() == 1 && resolution->maximum() == 1200 &&
                    resolution->singleStep() == 1 && resolution->value() == 254 &&
                    resolution->suffix() == QStringLiteral(" dpi"));
        EXPECT_TRUE(qobject_cast<QCheckBox*>(form.Editor(QStringLiteral("hand-scanner"))));
        // Grey: no three-pass option; the test options are all switched off.
        EXPECT_TRUE(form.Editor(QStringLiteral("three-pass"))->isHidden());
        QGroupBox* boolTests = form.GroupBox(QStringLiteral("Bool test options"));
        EXPECT_TRUE(boolTests && boolTests->isHidden());
        // A gamma table is shown by its size, not edited.
        auto* gamma = qobject_cast<QLineEdit*>(form.Editor(QStringLiteral("gamma-table")));
        EXPECT_TRUE(gamma && !gamma->isHidden() && !gamma->isEnabled() &&
                    gamma->text() == QStringLiteral("4096 values"));
        if (mode) mode->setCurrentText(QStringLiteral("Color"));
        form.OK_Button->click();
        return form.result();
    });
    EXPECT_TRUE(form.ShowDialog());
    MsgBoxTesting::setModalHook(previous);
    // Read back: colour mode has switched the three-pass option on.
    EXPECT_FALSE(form.Editor(QStringLiteral("three-pass"))->isHidden());
    EXPECT_EQ(control->Capability(ICAP_PIXELTYPE).current, TWPT_RGB);
    ASSERT_TRUE(control->Acquire());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].bitsPerPixel(), 24);
}

TEST_F(ScanLayerSane, BuiltInConfigurationIsUsedOnlyWhenNoneIsSet)
{
    TempFolder shipped;
    shipped.write(QStringLiteral("dll.conf"), "test\n");
    // The fixture has set SANE_CONFIG_DIR: it is left alone.
    EXPECT_FALSE(SaneScanner::useBuiltInConfiguration(shipped.path()));
    qunsetenv("SANE_CONFIG_DIR");
    TempFolder empty;
    EXPECT_FALSE(SaneScanner::useBuiltInConfiguration(empty.path()));
    EXPECT_FALSE(qEnvironmentVariableIsSet("SANE_CONFIG_DIR"));
    EXPECT_TRUE(SaneScanner::useBuiltInConfiguration(shipped.path()));
    EXPECT_EQ(qEnvironmentVariable("SANE_CONFIG_DIR"),
              QDir(shipped.path()).absolutePath() + QLatin1Char(':'));
}

TEST(ScanLayerResources, TheShippedConfigurationOffersTheTestScanner)
{
    const QString dir = QStringLiteral(VELMORA_SOURCE_DIR "/resources/sane");
    EXPECT_TRUE(QFile(dir + QStringLiteral("/dll.conf")).open(QIODevice::ReadOnly));
    QFile dll(dir + QStringLiteral("/dll.conf"));
    ASSERT_TRUE(dll.open(QIODevice::ReadOnly));
    bool test = false;
    for (const QByteArray& line : dll.readAll().split('\n'))
        if (line.trimmed() == "test") test = true;
    EXPECT_TRUE(test);
}
} // namespace
