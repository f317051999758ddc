// Paper to file without an operator at the pages: a job button scans SANE's test scanner's
// feeder into a job that profiles the whole batch automatically, and every document of the
// batch lands in the output folder with its audit row in the real SQLite audit file.

#include "audit/Audit_Code_Database.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/OutputGlobals.h"
#include "output/ProfileGlobals.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/system/FileSystem.h"
#include "support/MainFormTestBase.h"
#include "support/ProfileWindowTestBase.h"
#include "support/SaneTestConfig.h"
#include "support/StateWait.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

namespace {
// Runs a whole batch from the scanner's feeder to the output folder for two job set-ups and
// compares what was delivered with what was scanned. The fixture builds settings, folders, audit
// database and window anew for each case, and reads pages back as images so that files of
// different layout can be compared. The test clicks the job button, keeps the working document's
// pages, triggers profiling and then checks files, pages, window state and audit rows. The scanned
// pages must be read before profiling, which empties the working document.
class SaneProfileRun : public ProfileWindowTestBase
{
protected:
    void SetUp() override
    {
        m_sane.use();
        Main_Form::setScanBackendFactory({});
        ProfileWindowTestBase::SetUp();
    }
    void TearDown() override
    {
        // The reverse of the set-up: the base is torn down while the scanner configuration is
        // still in use.
        ProfileWindowTestBase::TearDown();
        m_sane.restore();
    }
    // The job "Scan" on the first job button: the test scanner's feeder in black and
    // white, more pages asked for than the feeder holds, three pages a document, every
    // document profiled in one run, into a fresh output folder.
    void useProfilingButtonJob(const QByteArray& jobKeys)
    {
        // The window of the previous case goes before its settings and output folder are replaced.
        form.reset();
        out = tmp.file(QStringLiteral("out"));
        // The file list is compared exactly, so files of the previous case must not remain. This
        // removes the folder itself too, hence the mkpath after it.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const QByteArray in = tmp.file(QStringLiteral("in")).toUtf8();
        QDir().mkpath(QString::fromUtf8(in));
        useSettings("UseJobButtonInterface=True\r\nJobButtonNames=\"Scan\"",
                    "Scanner=test:0\r\nUseADF=True\r\nPagesToScan=25\r\nUseColour=0\r\n"
                    "Density=100\r\nImageEnhancementEnabled=0\r\nDisplayScanCount=True\r\n"
                    "UseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=3\r\n"
                    "UseAutoProfiling=True\r\nDefInputDirectory=\"" +
                        in + "\"\r\nDefOutputDirectory=\"" + out.toUtf8() + "\"\r\n" + jobKeys);
        // A fatal failure inside a helper leaves only that helper, so it is checked here before
        // going on, and again by the test after this method.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
        form = std::make_unique<Main_Form>();
    }
    // Page numbers start at 1. All pages are converted to one pixel format, so that scanned and
    // delivered images can be compared directly.
    static QList<QImage> pageImagesOf(const QString& path)
    {
        QList<QImage> images;
        const int pages = ImageFiles::pageCount(path);
        for (int page = 1; page <= pages; ++page) {
            PixImage image;
            EXPECT_TRUE(ImageFiles::readPage(path, page, &image, nullptr)) << page;
            images.append(image.toQImage().convertToFormat(QImage::Format_Mono));
        }
        return images;
    }
    // Hidden files are listed too, so one left in the folder fails the exact comparison.
    QStringList outputFiles() const { return QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

private:
    SaneTestConfig m_sane;
};
} // namespace

TEST_F(SaneProfileRun, ScannedFeederIsProfiledIntoNamedFilesHeadless)
{
    struct Case
    {
        const char* name;
        QByteArray keys;
        QStringList files;
        // Runs parallel to `files`. Ten sheets at three pages a document make 3, 3, 3 and 1; with
        // one file per page the same four documents make ten files.
        QList<int> pagesPerFile;
        int documents;
    };
    const Case cases[] = {
        {"one multi-page file per document",
         "MultiPage=True",
         {QStringLiteral("Image_1.tif"), QStringLiteral("Image_2.tif"), QStringLiteral("Image_3.tif"),
          QStringLiteral("Image_4.tif")},
         {3, 3, 3, 1},
         4},
        {"one file per page",
         "MultiPage=False\r\nPageNumberFormat=\"_0\"",
         {QStringLiteral("Image_1_1.tif"), QStringLiteral("Image_1_2.tif"), QStringLiteral("Image_1_3.tif"),
          QStringLiteral("Image_2_1.tif"), QStringLiteral("Image_2_2.tif"), QStringLiteral("Image_2_3.tif"),
          QStringLiteral("Image_3_1.tif"), QStringLiteral("Image_3_2.tif"), QStringLiteral("Image_3_3.tif"),
          QStringLiteral("Image_4_1.tif")},
         {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         4},
    };
    for (const Case& c : cases) {
        useProfilingButtonJob(c.keys);
        ASSERT_FALSE(HasFatalFailure()) << c.name;
        // Only the difference is checked later, so rows already in the audit file do not count.
        const int rowsBefore = completedRows();
        // isVisibleTo asks whether the frame would show if the window did, so the window itself
        // need not be shown.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return form->JobButtons_Frame->isVisibleTo(form.get()); }, kStateWaitMs))
            << c.name;
        form->Job_Button[0]->click();
        ASSERT_TRUE(form->isDocumentLoaded()) << c.name << ": " << prompts().join(u'|').toStdString();
        const QList<QImage> scanned = pageImagesOf(workingFile());
        ASSERT_EQ(scanned.size(), 10) << c.name << ": the feeder's ten sheets";

        // F4 profiles every document of the batch.
        ASSERT_TRUE(form->menus->mnuProfile->isEnabled()) << c.name;
        form->menus->mnuProfile->trigger();

        // Stops the test on a mismatch, since the loop below opens the files by their expected
        // names.
        ASSERT_EQ(outputFiles(), c.files) << c.name << ": " << prompts().join(u'|').toStdString();
        QList<QImage> delivered;
        QList<int> pagesPerFile;
        for (const QString& name : c.files) {
            const QList<QImage> pages = pageImagesOf(FileSystem::BuildPath(out, name));
            pagesPerFile << int(pages.size());
            // Joined in the order of the expected names, which is document and then page order, so
            // one comparison finds a lost, doubled or misplaced page.
            delivered += pages;
        }
        EXPECT_EQ(pagesPerFile, c.pagesPerFile) << c.name;
        EXPECT_EQ(delivered, scanned) << c.name << ": every scanned page once, in scanning order";
        EXPECT_FALSE(form->isDocumentLoaded()) << c.name;
        EXPECT_FALSE(QFile::exists(workingFile())) << c.name << ": the working document is empty";
        EXPECT_EQ(Main_Form::instance(), form.get()) << c.name << ": the window stays loaded";
        EXPECT_FALSE(form->doc.IsBusy) << c.name;
        // Counts documents and not files: four rows in both cases, even where ten files were
        // written.
        EXPECT_EQ(completedRows() - rowsBefore, c.documents) << c.name << ": one audit row a document";
    }
}
