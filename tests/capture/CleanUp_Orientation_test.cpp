/*
 * Runs the clean-up chain with page reading switched on, over drawn text pages, and checks that an
 * upside-down page comes out upright while a straight one is left alone. The fixture prepares the
 * job, the dictionary and the reader; each test then takes its settings from that job and passes a
 * page through CleanPage, which changes the page in place and records the turn in the
 * CleanUpState.
 */
#include "capture/CleanUp_Code.h"
#include "platform/imaging/ImageOps.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/OCR_Code_CaptureOrientation.h"
#include "recognition/PageOcrTestPages.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/OcrProgramFolder.h"
#include "support/TestPages.h"

#include <gtest/gtest.h>

using namespace CleanUp_Code;

namespace {
// A current job that turns pages by reading them, with its dictionary in the program
// folder, and the engine's reader installed in the chain.
class CleanUpChainReadOrientation : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        // Deskew and despeckle are off so that turning is the step under test and the pixels can
        // be compared exactly.
        useJob("OCRDictionary=English\r\nIERotateAuto=True\r\nIEDeskew=False\r\nIEDespeckle1=False");
        programFolder.useFor(*root);
        OCR_Code::InstallCaptureOrientation();
    }
    void TearDown() override
    {
        // An empty reader replaces the one SetUp installed, so that later tests in the same
        // process do not read pages through it.
        SetRejectShareReader({});
        PLOCR_DLL::Reset();
        CaptureSettingsTest::TearDown();
    }
    OcrProgramFolder programFolder;
    MsgBoxRecorder boxes;
};
} // namespace

TEST_F(CleanUpChainReadOrientation, UpsideDownPageIsTurnedUprightAndFixesTheScan)
{
    const CleanUpSettings settings = CleanUpSettings::FromJob(*root->CurrentJob());
    ASSERT_TRUE(settings.IERotateAuto);
    ASSERT_FALSE(settings.IEDeskew);
    const PixImage upsideDown =
        PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1, 0, true).image;
    CleanUpState state;
    PixImage page = upsideDown;
    ASSERT_TRUE(CleanPage(page, 1, settings, state, ChainKind::Scan, "Main_Form", "ApplyImageEnhancement"));
    EXPECT_EQ(state.CaptureOrientation, 180);
    PixImage upright = upsideDown;
    ASSERT_TRUE(ImageOps::rotate(upright, 180));
    EXPECT_EQ(TestPages::pixels(page), TestPages::pixels(upright));
    EXPECT_LE(OCR_Code::CaptureRejectShare(page), 5.0) << "the turned page reads well";
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(CleanUpChainReadOrientation, UprightPageStaysAndBlankPageReadsAsNothing)
{
    const CleanUpSettings settings = CleanUpSettings::FromJob(*root->CurrentJob());
    const PixImage straight = PageOcrTestPages::textPage(QStringLiteral("DejaVu Sans"), 12, 1).image;
    CleanUpState state;
    PixImage page = straight;
    ASSERT_TRUE(CleanPage(page, 1, settings, state, ChainKind::Import, "Main_Form", "Cleanup_Image"));
    EXPECT_EQ(state.CaptureOrientation, 0);
    EXPECT_EQ(TestPages::pixels(page), TestPages::pixels(straight));
    // 101 lies above the 0 to 100 of a percentage, so a page with nothing on it cannot pass for
    // one that reads well.
    EXPECT_EQ(OCR_Code::CaptureRejectShare(PageOcrTestPages::blankPage(1)), 101.0);
    EXPECT_FALSE(QFile::exists(RequireUserSettings().TempFilePath(5)));
}
