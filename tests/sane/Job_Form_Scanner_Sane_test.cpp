// The job editor's scanner part against the SANE test scanner: "Select Scanner" chooses the
// source and reads its capabilities into the edited job; Save stores them, Close does not;
// a cancelled choice changes nothing.

#include "forms/FormsTestSupport.h"
#include "capture/ScanImport_Code_Negotiate.h"
#include "forms/Job_Form.h"
#include "foundation/StartupGlobals.h"
#include "platform/ini/ProfileFile.h"
#include "platform/scan/TwainControl.h"
#include "settings/JobSettings_Class.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/SaneTestConfig.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class JobEditorScannerSane : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        m_sane.use();
        ScanImport_Code::ResetCurrentScannerName();
        Startup().ScannerChanged = false;
    }
    void TearDown() override
    {
        ScanImport_Code::ResetCurrentScannerName();
        Startup().ScannerChanged = false;
        CaptureSettingsTest::TearDown();
    }
    void inEditor(TwainControl& twain, const std::function<void(Job_Form&)>& steps)
    {
        Job_Form window;
        window.setTwainControl(&twain);
        ModalAnswer answer([&](QWidget& w) {
            if (&w != &window) return int(QDialog::Rejected);
            steps(window);
            window.cmdExit->click();
            return window.result();
        });
        EXPECT_FALSE(window.ShowActionsForm(QString(), -1, 0));
    }
    JobSettings_Class& reread()
    {
        const QString file = tmp.file(QStringLiteral("Velmora.cfg"));
        InstallSettings(nullptr);
        root.reset();
        ProfileFile::DropCache();
        root = std::make_unique<VelmoraSettings_Class>();
        root->MainStore().setFileName(file);
        EXPECT_TRUE(root->Load());
        InstallSettings(root.get());
        return *root->CurrentJob();
    }
    // The settings file but the editor's place ("Actions_..."), which every close keeps.
    QByteArray storedSettings() const
    {
        QByteArray kept;
        for (const QByteArray& line : TempFolder::read(tmp.file(QStringLiteral("Velmora.cfg"))).split('\n'))
            if (!line.startsWith("Actions_")) kept += line + '\n';
        return kept;
    }
    SaneTestConfig m_sane;
};

TEST_F(JobEditorScannerSane, SelectScannerReadsTheCapabilitiesIntoTheJobOnSave)
{
    useJob("Scanner=\"NONE\"\r\nScannerHasADF=False\r\nScannerHasBrightness=False");
    TwainControl twain;
    twain.setSourceChooser([](const QStringList& sources, int) { return int(sources.indexOf(QStringLiteral("test:0"))); });
    MsgBoxRecorder boxes;
    bool adfInEditor = false;
    inEditor(twain, [&](Job_Form& w) {
        w.cmdSelectScanner->click();
        EXPECT_EQ(w.txtScanner->text(), QStringLiteral("test:0"));
        adfInEditor = w.EditedJob()->ScannerHasADF();
        EXPECT_TRUE(w.chkUseADF->isEnabled());
        // Until Save the stored job keeps its flags.
        EXPECT_FALSE(root->CurrentJob()->ScannerHasADF());
        w.cmdSaveSettings->click();
    });
    EXPECT_TRUE(adfInEditor);
    JobSettings_Class& job = reread();
    EXPECT_EQ(job.Scanner(), QStringLiteral("test:0"));
    EXPECT_TRUE(job.ScannerHasADF());
    EXPECT_TRUE(job.ScannerHasBrightness());
    EXPECT_FALSE(boxes.prompts().contains(QStringLiteral("Error detecting scanner, aborting operation!")));
}

TEST_F(JobEditorScannerSane, CloseOrACancelledChoiceStoresNoScanner)
{
    useJob("Scanner=\"NONE\"\r\nScannerHasADF=False");
    const QByteArray before = storedSettings();
    TwainControl twain;
    twain.setSourceChooser([](const QStringList&, int) { return -1; });
    MsgBoxRecorder boxes;
    inEditor(twain, [&](Job_Form& w) {
        w.cmdSelectScanner->click(); // cancelled
        EXPECT_EQ(w.txtScanner->text(), QStringLiteral("NONE"));
        twain.setSourceChooser([](const QStringList& sources, int) { return int(sources.indexOf(QStringLiteral("test:1"))); });
        w.cmdSelectScanner->click();
        EXPECT_EQ(w.txtScanner->text(), QStringLiteral("test:1"));
    });
    EXPECT_EQ(storedSettings(), before);
    EXPECT_FALSE(root->CurrentJob()->ScannerHasADF());
    EXPECT_EQ(root->CurrentJob()->Scanner(), QStringLiteral("NONE"));
}

// Showing a job that scans with a scanner makes it the current source and reads its
// capabilities into the edited job once (the changed mark is cleared); Save stores them.
TEST_F(JobEditorScannerSane, ShowingAJobReadsItsScannersCapabilitiesOnce)
{
    useJob("Scanner=\"test:0\"\r\nScannerHasADF=False\r\nUseADF=True");
    TwainControl twain;
    MsgBoxRecorder boxes;
    inEditor(twain, [&](Job_Form& w) {
        EXPECT_EQ(w.txtScanner->text(), QStringLiteral("test:0"));
        EXPECT_EQ(ScanImport_Code::GetCurrentScannerName(), QStringLiteral("test:0"));
        EXPECT_TRUE(w.EditedJob()->ScannerHasADF());
        EXPECT_TRUE(w.chkUseADF->isEnabled());
        EXPECT_TRUE(w.chkUseADF->isChecked());
        EXPECT_FALSE(Startup().ScannerChanged);
        EXPECT_FALSE(root->CurrentJob()->ScannerHasADF()) << "the stored job waits for Save";
        w.cmdSaveSettings->click();
    });
    EXPECT_FALSE(boxes.prompts().join(u'|').contains(QStringLiteral("Error detecting scanner")))
        << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(reread().ScannerHasADF());
}

// After "Select Scanner" the pages box shows what the chosen scanner will scan for a new
// document: the job's count with the feeder on (the test scanner has one), else one page.
TEST_F(JobEditorScannerSane, SelectScannerShowsThePagesTheFeederWillScan)
{
    const struct
    {
        const char* keys;
        const char* pages;
    } cases[] = {
        {"Scanner=\"NONE\"\r\nPagesToScan=10\r\nUseADF=True\r\nScannerHasADF=False", "10"},
        {"Scanner=\"NONE\"\r\nPagesToScan=10\r\nUseADF=False\r\nScannerHasADF=False", "1"},
    };
    for (const auto& c : cases) {
        useJob(c.keys);
        TwainControl twain;
        twain.setSourceChooser(
            [](const QStringList& sources, int) { return int(sources.indexOf(QStringLiteral("test:0"))); });
        MsgBoxRecorder boxes;
        QString pages;
        inEditor(twain, [&](Job_Form& w) {
            w.cmdSelectScanner->click();
            pages = w.PagesToScan_TextBox->text();
        });
        EXPECT_EQ(pages, QString::fromLatin1(c.pages)) << c.keys;
    }
}

} // namespace
