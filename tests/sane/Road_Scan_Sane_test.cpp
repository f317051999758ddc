// The scan road as a new user walks it: the real start on a fresh data folder from the
// shipped settings, whose first job scans SANE's test scanner; then a new document from the
// main window (F2, or the toolbar's scan button), the job window's Scan with the number of
// pages typed in, and the scanned pages in the shown document.

#include "forms/Job_Form.h"
#include "support/SaneRoadTest.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
struct ScanStart
{
    const char* name;
    bool toolbar; // the toolbar's "Scan New Document" button, else the menu item of F2
};

class RoadScan : public SaneRoadTest, public testing::WithParamInterface<ScanStart>
{
};

TEST_P(RoadScan, ANewDocumentHoldsThePagesAskedFor)
{
    Main_Form* main = start();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(RequireSettings().CurrentJob(), nullptr);
    EXPECT_EQ(RequireSettings().CurrentJob()->name(), QStringLiteral("Scan Documents"));
    // The job window's road: a workstation set to work without the job buttons (their
    // road is the job-button tests').
    RequireUserSettings().setUseJobButtonInterface(false);

    QString jobShown;
    onWindow<Job_Form>([&](Job_Form& w) {
        jobShown = w.lblJobName->text();
        w.PagesToScan_TextBox->setText(QStringLiteral("3"));
        w.Scan_Button->click();
    });
    QAction* scan =
        GetParam().toolbar ? main->menus->button(QStringLiteral("ScanNew")) : main->menus->mnuScan[1];
    ASSERT_TRUE(use(scan));

    EXPECT_TRUE(modals.contains(QStringLiteral("Job_Form")));
    EXPECT_TRUE(jobShown.contains(QStringLiteral("Scan Documents"))) << jobShown.toStdString();
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    ASSERT_TRUE(main->isDocumentLoaded());
    EXPECT_EQ(TiffFile::pageCount(workingFile()), 3);
    EXPECT_EQ(main->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 3"));
    EXPECT_TRUE(main->doc.SourceIsScan);
    EXPECT_FALSE(main->doc.mbScanningMode);
    // The job scans at 300 dpi, black and white.
    TiffFile::PageInfo info;
    ASSERT_TRUE(TiffFile::pageInfo(workingFile(), 1, &info));
    EXPECT_EQ(info.bitsPerPixel(), 1);
    EXPECT_NEAR(info.xResolution, 300, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Starts, RoadScan,
                         testing::Values(ScanStart{"F2", false}, ScanStart{"ToolbarButton", true}),
                         [](const testing::TestParamInfo<ScanStart>& info) { return info.param.name; });
} // namespace
