// A new user's first start from the shipped settings: the job-button panel with one button
// for each shipped job, a button making its job current and running it, the job window
// showing each job's own pages to scan, and the ready "Barcode Separation" job importing a
// batch with Code 39 sheets and profiling one file for each document, named after its
// barcode.
#include "forms/Job_Form.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/TiffFile.h"
#include "settings/JobSettings_Class.h"
#include "settings/JobsSettings_Collection.h"
#include "settings/NamedCollection.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/FreshStartTest.h"
#include "support/BarcodeTestPages.h"
#include "support/StateWait.h"
#include "support/TempFolder.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QMap>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace {
const QStringList kShippedJobs = {QStringLiteral("Scan Documents"), QStringLiteral("Import Files"),
                                  QStringLiteral("Colour Scan"), QStringLiteral("Barcode Separation")};

class JobButtonStartTest : public FreshStartTest
{
protected:
    // Starts, and waits for the panel the start brings up.
    Main_Form& startWithPanel()
    {
        EXPECT_TRUE(start());
        Main_Form* main = Main_Form::instance();
        EXPECT_NE(main, nullptr);
        EXPECT_TRUE(panelShown(*main));
        return *main;
    }
    static bool panelShown(Main_Form& main)
    {
        return QTest::qWaitFor([&] { return main.JobButtons_Frame->isVisibleTo(&main); }, kStateWaitMs);
    }
    static int buttonOf(Main_Form& main, const QString& job)
    {
        for (int i = 0; i < 14; ++i)
            if (main.Job_Button[i]->text().endsWith(QStringLiteral(".  ") + job)) return i;
        ADD_FAILURE() << "no button for " << job.toStdString();
        return 0;
    }

    // Imports a batch through the "Barcode Separation" button: for each document a Code 39
    // sheet (widths 1701, 1702, ...) and its pages (widths 1500, 1510, ...). The widths of
    // the file each document should go out as, by its name.
    QMap<QString, QList<int>> importBarcodeBatch(Main_Form& main,
                                                 const std::vector<std::pair<const char*, int>>& documents)
    {
        using F = ZXing::BarcodeFormat;
        std::vector<PixImage> pages;
        QMap<QString, QList<int>> expected;
        int sheet = 0, page = 0;
        for (const auto& [barcode, pagesAfterSheet] : documents) {
            const int width = 1701 + sheet++;
            pages.push_back(barcodeScannedPage(
                barcodeSheet({width, 2200}, {{barcodeSymbol(F::Code39, barcode, 3), {200, 150}}}).image,
                picked.path()));
            QList<int>& widths = expected[QString::fromLatin1(barcode) + QStringLiteral(".tif")];
            widths << width;
            for (int i = 0; i < pagesAfterSheet; ++i) {
                const int w = 1500 + 10 * page++;
                pages.push_back(TestPages::textPage(w, 2000));
                widths << w;
            }
        }
        const QString batch = picked.file(QStringLiteral("batch.tif"));
        EXPECT_TRUE(barcodeAppendPages(batch, pages));
        files = {batch};
        QTest::mouseClick(main.Job_Button[buttonOf(main, QStringLiteral("Barcode Separation"))],
                          Qt::LeftButton);
        EXPECT_TRUE(main.isDocumentLoaded());
        return expected;
    }
    // Profile: every document goes out, as the files expected.
    static void profileAll(Main_Form& main, const QMap<QString, QList<int>>& expected)
    {
        ASSERT_TRUE(main.menus->mnuProfile->isEnabled());
        main.menus->mnuProfile->trigger();
        const QString out = RequireSettings().CurrentJob()->DefOutputDirectory();
        EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), QStringList(expected.keys()));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_EQ(TiffTestFiles::pageWidths(out + u'/' + it.key()), it.value()) << it.key().toStdString();
        EXPECT_FALSE(main.isDocumentLoaded()) << "every page went out";
    }

    TempFolder picked;
};

TEST_F(JobButtonStartTest, TheFirstStartShowsOneButtonForEachShippedJobBehindTheHints)
{
    bool panelBehindHints = false;
    answerWindow = [&](QWidget& window) -> std::optional<int> {
        if (window.objectName() == QStringLiteral("StartupHints_Form") && Main_Form::instance())
            panelBehindHints = Main_Form::instance()->JobButtons_Frame->isVisible();
        return std::nullopt;
    };
    Main_Form& main = startWithPanel();
    EXPECT_TRUE(modals.contains(QStringLiteral("StartupHints_Form")));
    EXPECT_TRUE(panelBehindHints) << "the buttons are there when the hints show";

    QStringList jobs = RequireUserSettings().Jobs().jobnames();
    jobs.removeIf([](const QString& name) { return name == DefaultItemName; });
    EXPECT_EQ(jobs, kShippedJobs);
    QStringList captions;
    for (int i = 0; i < 14; ++i) {
        QPushButton& button = *main.Job_Button[i];
        if (button.isEnabled())
            captions << button.text();
        else
            EXPECT_TRUE(button.text().isEmpty()) << i;
    }
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral(" 1.  Scan Documents"), QStringLiteral(" 2.  Import Files"),
                           QStringLiteral(" 3.  Colour Scan"), QStringLiteral(" 4.  Barcode Separation")}));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Velmora - Viewer"));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.requests().value(0).prompt.toStdString();

    // The whole panel shows, its bottom row too, and nothing beneath shows through it.
    QWidget& panel = *main.JobButtons_Frame;
    EXPECT_TRUE(panel.autoFillBackground());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.childrenRect().bottom() < panel.height(); }, kStateWaitMs))
        << "Close at " << main.Close_Button->geometry().bottom() << " of a panel " << panel.height()
        << " high";
    for (QWidget* bottomRow :
         {static_cast<QWidget*>(main.Close_Button), static_cast<QWidget*>(main.AssignButtons_Button)})
        EXPECT_TRUE(panel.rect().contains(bottomRow->geometry())) << bottomRow->objectName().toStdString();
}

// A button makes its job the current job, names it in the caption and runs it: the import
// of "Import Files" asks for the files; cancelled, the panel comes back; with a file, the
// document is shown in its place.
TEST_F(JobButtonStartTest, AButtonMakesItsJobCurrentAndRunsIt)
{
    int fileDialogs = 0;
    answerWindow = [&](QWidget& window) -> std::optional<int> {
        if (qobject_cast<QFileDialog*>(&window)) ++fileDialogs;
        return std::nullopt;
    };
    Main_Form& main = startWithPanel();
    const int button = buttonOf(main, QStringLiteral("Import Files"));
    QTest::mouseClick(main.Job_Button[button], Qt::LeftButton);
    EXPECT_EQ(RequireSettings().CurrentJob()->name(), QStringLiteral("Import Files"));
    EXPECT_EQ(RequireUserSettings().JobButtonIndex(), button);
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Velmora - Viewer - Import Files"));
    EXPECT_EQ(fileDialogs, 1);
    EXPECT_FALSE(main.isDocumentLoaded());
    EXPECT_TRUE(panelShown(main)) << "a cancelled import brings the panel back";

    const QString file = picked.file(QStringLiteral("letter.tif"));
    ASSERT_TRUE(barcodeAppendPages(file, {TestPages::textPage(640, 400), TestPages::textPage(660, 400)}));
    files = {file};
    QTest::mouseClick(main.Job_Button[button], Qt::LeftButton);
    ASSERT_TRUE(main.isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::pageWidths(RequireUserSettings().TempFilePath(0)), (QList<int>{640, 660}));
    EXPECT_FALSE(main.JobButtons_Frame->isVisibleTo(&main));
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.requests().value(0).prompt.toStdString();
}

// Pages to scan are each job's own: the job a SCAN start names shows its count, and each
// job chosen in the job window's list shows its own (a job without a feeder scans one page).
TEST_F(JobButtonStartTest, TheJobWindowShowsEachJobsOwnPagesToScan)
{
    setShippedJobKey(QStringLiteral("Scan Documents"), QStringLiteral("PagesToScan"), QStringLiteral("5"));
    setShippedJobKey(QStringLiteral("Colour Scan"), QStringLiteral("PagesToScan"), QStringLiteral("2"));
    QList<std::pair<QString, QString>> seen; // job shown, pages to scan
    answerWindow = [&](QWidget& window) -> std::optional<int> {
        auto* job = qobject_cast<Job_Form*>(&window);
        if (!job) return std::nullopt;
        auto note = [&] { seen.append({job->lstSettings->currentText(), job->PagesToScan_TextBox->text()}); };
        note();
        EXPECT_TRUE(job->lstSettings->isEnabled());
        // Down once, then up to the top of the list: each job chosen as the operator does.
        QTest::keyClick(job->lstSettings, Qt::Key_Down);
        note();
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(job->lstSettings, Qt::Key_Up);
            note();
        }
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(start(QStringLiteral("-SCAN \"Colour Scan\"")));
    const QList<std::pair<QString, QString>> expected = {
        {QStringLiteral("Colour Scan"), QStringLiteral("2")},
        {QStringLiteral("Barcode Separation"), QStringLiteral("1")},
        {QStringLiteral("Colour Scan"), QStringLiteral("2")},
        {QStringLiteral("Import Files"), QStringLiteral("1")},
        {QStringLiteral("Scan Documents"), QStringLiteral("5")},
    };
    EXPECT_EQ(seen, expected);
    // The last job chosen is the current job.
    EXPECT_EQ(RequireSettings().CurrentJob()->name(), QStringLiteral("Scan Documents"));
}

// The ready job splits a batch at each Code 39 sheet: imported through its button from the
// file dialog and profiled once, it gives one file for each document, named after its
// barcode, holding the sheet and the pages up to the next sheet.
TEST_F(JobButtonStartTest, TheBarcodeSeparationButtonSplitsABatchAtEachBarcodeSheet)
{
    Main_Form& main = startWithPanel();
    const QMap<QString, QList<int>> expected = importBarcodeBatch(main, {{"INV-0001", 2}, {"INV-0002", 1}, {"INV-0003", 3}});
    EXPECT_EQ(TiffFile::pageCount(RequireUserSettings().TempFilePath(0)), 9);
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.requests().value(0).prompt.toStdString();
    profileAll(main, expected);
    for (const MsgBoxRequest& r : boxes.requests())
        EXPECT_NE(r.style & 0x70, MsgBoxStyle::Critical) << r.prompt.toStdString();
}

// A separator sheet that no barcode reader can read (every reader of the helper used here
// stops on that sheet alone): its document joins the one before, nothing is lost, and the
// operator is told which page could not be read, once, when the batch is shown.
TEST_F(JobButtonStartTest, TheBarcodeSeparationButtonNamesASheetNoReaderCouldRead)
{
    qputenv("VELMORA_DECODE_HELPER",
            QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/decode_test_jobs")));
    qputenv("DECODE_TEST_BARCODE_FAULT", "abort:*:1702");
    const auto restore = qScopeGuard([] {
        qunsetenv("VELMORA_DECODE_HELPER");
        qunsetenv("DECODE_TEST_BARCODE_FAULT");
    });
    Main_Form& main = startWithPanel();
    QMap<QString, QList<int>> expected = importBarcodeBatch(main, {{"INV-0001", 1}, {"INV-0002", 1}, {"INV-0003", 1}});
    ASSERT_EQ(boxes.requests().size(), 1) << boxes.prompts().join(u'|').toStdString();
    const MsgBoxRequest& told = boxes.requests()[0];
    EXPECT_EQ(told.title, QStringLiteral("Barcode Separation"));
    EXPECT_TRUE(told.prompt.startsWith(QStringLiteral("The barcodes of page 3 could not be read:\r\n\r\nPage 3: ")))
        << told.prompt.toStdString();

    // The second document's pages go out with the first one.
    expected[QStringLiteral("INV-0001.tif")] += expected.take(QStringLiteral("INV-0002.tif"));
    profileAll(main, expected);
    EXPECT_EQ(boxes.requests().size(), 1) << boxes.prompts().join(u'|').toStdString();
}
} // namespace
