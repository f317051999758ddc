// Scanning from SANE's test scanner on a fresh machine, through the real start-up and the
// shipped settings: a job's own pages to scan count, whether the job is named on the
// command line (-SCAN, then Scan in the job window) or pressed on its job button, although
// the job current at the start asks for more pages than the feeder holds.
#include "forms/Job_Form.h"
#include "mainwindow/Main_Form.h"
#include "platform/imaging/TiffFile.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "startup/FreshStartTest.h"
#include "support/SaneTestConfig.h"
#include "support/StateWait.h"

#include <QGroupBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {
struct StartScanCase
{
    const char* name;
    const char* commandLine; // empty: the job's button on the panel
};

class StartScanSane : public FreshStartTest, public ::testing::WithParamInterface<StartScanCase>
{
protected:
    void SetUp() override
    {
        m_sane.use();
        Main_Form::setScanBackendFactory({});
        FreshStartTest::SetUp();
    }
    void TearDown() override
    {
        FreshStartTest::TearDown();
        m_sane.restore();
    }

private:
    SaneTestConfig m_sane;
};

TEST_P(StartScanSane, AJobScansItsOwnPagesToScan)
{
    // The job current at the start asks for every sheet of the feeder (10).
    setShippedJobKey(QStringLiteral("Colour Scan"), QStringLiteral("PagesToScan"), QStringLiteral("2"));
    QStringList countsShown;
    answerWindow = [&](QWidget& window) -> std::optional<int> {
        auto* job = qobject_cast<Job_Form*>(&window);
        if (!job) return std::nullopt;
        countsShown << job->PagesToScan_TextBox->text();
        job->Scan_Button->click();
        return job->result();
    };
    const QString commandLine = QString::fromLatin1(GetParam().commandLine);
    ASSERT_TRUE(start(commandLine));
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    if (commandLine.isEmpty()) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return main->JobButtons_Frame->isVisibleTo(main); }, kStateWaitMs));
        QTest::mouseClick(main->Job_Button[2], Qt::LeftButton);
        EXPECT_TRUE(countsShown.isEmpty()) << "the button scans without the job window";
    } else {
        EXPECT_EQ(countsShown, QStringList{QStringLiteral("2")});
    }
    EXPECT_EQ(RequireSettings().CurrentJob()->name(), QStringLiteral("Colour Scan"));
    ASSERT_TRUE(main->isDocumentLoaded());
    EXPECT_EQ(TiffFile::pageCount(RequireUserSettings().TempFilePath(0)), 2);
    for (const MsgBoxRequest& r : boxes.requests())
        EXPECT_NE(r.style & 0x70, MsgBoxStyle::Critical) << r.prompt.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roads, StartScanSane,
                         ::testing::Values(StartScanCase{"ScanStart", "-SCAN \"Colour Scan\""},
                                           StartScanCase{"JobButton", ""}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
