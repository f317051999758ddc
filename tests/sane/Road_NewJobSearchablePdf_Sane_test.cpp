// A new user's first job, made in the job editor alone: the real start from the build's
// program folder on a fresh data folder from the shipped settings; the job-button panel closed; Run Jobs
// opens the job editor, where the operator makes a new job, chooses SANE's test scanner with Select Scanner,
// PDF output made text-searchable (OCR) through Options..., saves and scans; F4 delivers the scanned document
// as a PDF into the job's output folder. No file is edited by hand.

#include "forms/InputBox_Dialog.h"
#include "forms/Job_Form.h"
#include "forms/OutputImageOptions_Form.h"
#include "forms/SelectSource_Form.h"
#include "settings/JobsSettings_Collection.h"
#include "support/BuildProgramFolder.h"
#include "support/PdfReadBack.h"
#include "support/SaneRoadTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {
class RoadNewJobSearchablePdf : public SaneRoadTest
{
};

TEST_F(RoadNewJobSearchablePdf, ANewJobScansTheTestScannerIntoASearchablePdf)
{
    // Started from the build's program folder: the shipped settings and dictionaries.
    int exitCode = -1;
    ASSERT_TRUE(Globals_Code::StartUp(QString(), &exitCode, BuildProgramFolder()));
    Main_Form* main = Main_Form::instance();
    ASSERT_NE(main, nullptr);
    const QString jobName = QStringLiteral("Searchable Letters");

    onWindow<InputBox_Dialog>([&](InputBox_Dialog& d) {
        d.txtInput->setText(jobName);
        d.accept();
    });
    QStringList offered;
    onWindow<SelectSource_Form>([&](SelectSource_Form& d) {
        for (int i = 0; i < d.Sources_List->count(); ++i)
            offered << d.Sources_List->item(i)->text();
        const QList<QListWidgetItem*> test =
            d.Sources_List->findItems(QStringLiteral("test:0"), Qt::MatchExactly);
        ASSERT_EQ(test.size(), 1);
        d.Sources_List->setCurrentItem(test.front());
        d.OK_Button->click();
    });
    onWindow<OutputImageOptions_Form>([&](OutputImageOptions_Form& d) {
        d.chkTextSearchable->setChecked(true);
        d.OK_Button->click();
    });
    QString scanner, folder;
    bool adf = false;
    onWindow<Job_Form>([&](Job_Form& w) {
        if (w.cmdDetails->text() == QLatin1String("Show")) w.cmdDetails->click(); // the full layout
        ASSERT_TRUE(!w.New_Button->isHidden() && w.New_Button->isEnabled());
        w.New_Button->click();
        ASSERT_EQ(w.lstSettings->currentText(), jobName);
        w.Scan_SSTab->setCurrentIndex(0);
        w.cmdSelectScanner->click();
        scanner = w.txtScanner->text();
        adf = w.chkUseADF->isEnabled(); // the test scanner's feeder was read
        // One document per scan (the test scanner's sheets are nearly blank: as separator
        // sheets they would leave no document).
        w.Scan_SSTab->setCurrentIndex(3);
        if (w.ChkUseBatchScanning->isChecked()) w.ChkUseBatchScanning->click();
        w.Scan_SSTab->setCurrentIndex(4);
        w.FileFormat_ComboBox->setCurrentText(QStringLiteral("PDF"));
        w.FileFormat_ComboBox->activated(w.FileFormat_ComboBox->currentIndex());
        w.FileOptions_Button->click();
        if (!w.chkAutoNaming->isChecked()) w.chkAutoNaming->click();
        folder = w.txtOutputPath->text();
        w.cmdSaveSettings->click();
        w.Scan_Button->click();
    });
    ASSERT_TRUE(main->Close_Button->isVisibleTo(main)) << "the fresh workstation shows the job-button panel";
    main->Close_Button->click();
    ASSERT_TRUE(use(main->menus->mnuRun.value(0)));

    EXPECT_TRUE(offered.contains(QStringLiteral("test:0"))) << offered.join(u' ').toStdString();
    EXPECT_EQ(scanner, QStringLiteral("test:0"));
    EXPECT_TRUE(adf);
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    ASSERT_TRUE(main->isDocumentLoaded()) << "the scan ran";
    EXPECT_EQ(RequireSettings().CurrentJob()->name(), jobName);

    ASSERT_TRUE(use(main->menus->mnuProfile));
    EXPECT_TRUE(complaints().isEmpty()) << complaints().join(u'|').toStdString();
    const QStringList pdfs = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1) << folder.toStdString() << ": "
                              << QDir(folder).entryList(QDir::Files).join(u' ').toStdString();
    const PdfReadBack::Document pdf = PdfReadBack::read(QDir(folder).filePath(pdfs.front()));
    EXPECT_TRUE(pdf.loaded);
    EXPECT_EQ(pdf.pageTexts.size(), 1);

    // The job as the editor stored it.
    auto stored = RequireUserSettings().Jobs().Item(jobName);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Scanner(), QStringLiteral("test:0"));
    EXPECT_TRUE(stored->ScannerHasADF());
    EXPECT_EQ(stored->ProfileFileType(), QStringLiteral("PDF"));
    EXPECT_TRUE(stored->UseTextSearchablePDF());
}
} // namespace
