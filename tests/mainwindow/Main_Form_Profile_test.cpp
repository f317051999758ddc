// Profiling from the main window on real documents: the first document of a split working
// document goes to the output folder and leaves the working document, an automatic run
// outputs every document, a failed write keeps every page, and a run that removes the
// last page closes the document but keeps the window. Audit rows go to the real SQLite
// audit file.

#include "audit/Audit_Code_Database.h"
#include "capture/CaptureGlobals.h"
#include "capture/Pages_Code.h"
#include "capture/ScanImport_Code_Negotiate.h"
#include "foundation/Crypt_Code.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/OutputGlobals.h"
#include "output/ProfileGlobals.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"
#include "platform/ocr/OcrEngineTestPages.h"
#include "platform/scan/ScriptedScanner.h"
#include "platform/system/FileSystem.h"
#include "support/MainFormTestBase.h"
#include "support/MsgBoxRecorder.h"
#include "support/OcrProgramFolder.h"
#include "support/PageLists.h"
#include "support/PdfReadBack.h"
#include "support/ProfileWindowTestBase.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Page numbers count from 1 and both ends belong to the range: first 3 and last 5 give mid(2, 3),
// the third to fifth prints. mid() cuts a range that runs past the end, so too few pages make a
// comparison fail instead of reading outside the list.
QList<QByteArray> profilePrints(const QList<QByteArray>& all, int first, int last)
{
    return all.mid(first - 1, last - first + 1);
}
} // namespace

// A test sets the job first, then loads the pages, because the job's split is applied to the
// loaded document. It then runs profiling and compares the output folder and the working file with
// the prints in original, so each page can be followed to where it ended up.
class ProfileWindowTest : public ProfileWindowTestBase
{
protected:
    // A batch-scanning job that splits every two pages, writing into folder (the test's
    // output folder when empty).
    void useProfileJob(const QByteArray& keys, const QString& folder = QString())
    {
        // The caller's keys come after the fixed ones. A test passing UseFixedPageCount=False
        // therefore has that key twice in the job text, with its own line last.
        useJob("DefOutputDirectory=\"" + (folder.isEmpty() ? out : folder).toUtf8() +
               "\"\r\nUseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=2\r\n" + keys);
        // A failed ASSERT in a helper leaves only the helper; the test body that called it runs
        // on.
        ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    }
    // Loads pages as the working document, split by the job.
    void loadPages(int pages)
    {
        loadBilevel(QStringLiteral("batch.tif"), seeds(pages));
        // The prints come from the working file, not from batch.tif, because the later checks read
        // the working file and the files written from it. They must be taken before the run, which
        // removes pages.
        original = TiffTestFiles::fingerprints(workingFile());
        ASSERT_EQ(original.size(), pages);
    }
    // Hidden files are listed too, so a leftover dot file breaks the exact comparisons. Sorting by
    // name keeps the result independent of the folder's own order.
    QStringList outputFiles() const { return QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QString outputFile(const QString& name) const { return FileSystem::BuildPath(out, name); }

    // Entry 0 is page 1. Each loadPages() call replaces the list, so a test that loops over cases
    // compares with the pages of its current load.
    QList<QByteArray> original;
};

TEST_F(ProfileWindowTest, FirstDocumentGoesToTheOutputFolderAndTheNextIsShown)
{
    useProfileJob("");
    // Five pages split by two make the documents 1-2, 3-4 and 5, so the last one is shorter than
    // the fixed count.
    loadPages(5);
    ASSERT_EQ(pagesOf(Pages_Code::SelectedPages()), (QList<int32_t>{1, 2}));
    pressProfile();

    ASSERT_EQ(outputFiles(), QStringList{QStringLiteral("Image_1.tif")});
    EXPECT_EQ(TiffTestFiles::fingerprints(outputFile(QStringLiteral("Image_1.tif"))),
              profilePrints(original, 1, 2));
    ASSERT_TRUE(form->isDocumentLoaded());
    // The remaining pages move up: original page 3 is now page 1 of the working file. The
    // selection {1, 2} checked next therefore means original pages 3 and 4, although the numbers
    // are the same as before the run.
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), profilePrints(original, 3, 5));
    EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), (QList<int32_t>{1, 2}))
        << "the next document is selected";
    EXPECT_EQ(form->doc.mnViewedPage, 1);
    EXPECT_EQ(completedRows(), 1);
    EXPECT_EQ(root->CurrentJob()->ImageBaseNumber(), 2) << "the next document gets the next number";
    EXPECT_FALSE(form->doc.IsBusy);
    // The lock has to be back at 0 after a run, because StartProfiling() refuses to start while it
    // is set, and the second run below would then output nothing.
    EXPECT_EQ(form->IsProcessingLocked, 0);
    EXPECT_TRUE(form->menus->mnuProfile->isEnabled());

    // The toolbar button profiles the next one.
    form->tbrToolbar_ButtonClick(QStringLiteral("Profile"));
    EXPECT_EQ(outputFiles(), (QStringList{QStringLiteral("Image_1.tif"), QStringLiteral("Image_2.tif")}));
    // The second run took original pages 3 and 4, so only the one-page third document is left.
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), profilePrints(original, 5, 5));
    EXPECT_EQ(completedRows(), 2);
}

// The type may be spelt in any case or in full: the document is the ".tif" file written.
TEST_F(ProfileWindowTest, TiffTypeInAnySpellingOutputsTheTifFile)
{
    // The count runs over both spellings because the rows of the first pass stay in the audit
    // file: 1 is expected after "TIFF" and 2 after "tif".
    int rows = 0;
    for (const char* type : {"TIFF", "tif"}) {
        SCOPED_TRACE(type);
        useProfileJob(QByteArray("ProfileFileType=\"") + type + "\"");
        // Two pages are exactly one document, so a single run without automatic profiling empties
        // the working document and the form must have closed it.
        loadPages(2);
        pressProfile();
        ASSERT_EQ(outputFiles(), QStringList{QStringLiteral("Image_1.tif")});
        EXPECT_EQ(TiffTestFiles::fingerprints(outputFile(QStringLiteral("Image_1.tif"))), original);
        EXPECT_FALSE(form->isDocumentLoaded());
        EXPECT_EQ(completedRows(), ++rows);
        // The name must be free again for the next pass. With the file still there the document
        // would be stored as a sub-version, Image_1(1).tif, and the list check would fail.
        ASSERT_TRUE(QFile::remove(outputFile(QStringLiteral("Image_1.tif"))));
    }
}

TEST_F(ProfileWindowTest, AutomaticRunOutputsEveryDocumentAndEmptiesTheWorkingDocument)
{
    struct Case
    {
        const char* name;
        QByteArray keys;
        QStringList files;
        // The entries stand in the same order as files, and a pair with equal numbers is a file of
        // one page.
        QList<QPair<int, int>> pages; // first and last original page of each file
    };
    // Both cases split the same five pages into three documents. With one file per page, the name
    // holds the document number and then the page number inside that document, which starts again
    // at 1: original page 3 is the first page of document 2 and becomes Image_2_1.tif.
    const Case cases[] = {
        {"one multi-page file per document",
         "MultiPage=True",
         {QStringLiteral("Image_1.tif"), QStringLiteral("Image_2.tif"), QStringLiteral("Image_3.tif")},
         {{1, 2}, {3, 4}, {5, 5}}},
        {"one file per page",
         "MultiPage=False\r\nPageNumberFormat=\"_0\"",
         {QStringLiteral("Image_1_1.tif"), QStringLiteral("Image_1_2.tif"), QStringLiteral("Image_2_1.tif"),
          QStringLiteral("Image_2_2.tif"), QStringLiteral("Image_3_1.tif")},
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
    };
    for (const Case& c : cases) {
        // The folder is emptied for each case, since files of the case before would take the names
        // and also show up in the list.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        useProfileJob("UseAutoProfiling=True\r\n" + c.keys);
        loadPages(5);
        // Rows of the earlier case are still in the audit file, so only the difference made by
        // this run is checked.
        const int rowsBefore = completedRows();
        pressProfile();
        EXPECT_EQ(outputFiles(), c.files) << c.name;
        // The check above does not stop the test when the lists differ. The bound on both lists
        // keeps the loop inside the table whatever its row holds.
        for (int i = 0; i < c.files.size() && i < c.pages.size(); ++i)
            EXPECT_EQ(TiffTestFiles::fingerprints(outputFile(c.files[i])),
                      profilePrints(original, c.pages[i].first, c.pages[i].second))
                << c.name << " " << c.files[i].toStdString();
        EXPECT_FALSE(form->isDocumentLoaded()) << c.name;
        EXPECT_FALSE(QFile::exists(workingFile())) << c.name;
        EXPECT_EQ(Main_Form::instance(), form.get()) << c.name << ": the window stays loaded";
        // The audit gets one row per document, not per file: the second case writes five files and
        // still adds three rows.
        EXPECT_EQ(completedRows() - rowsBefore, 3) << c.name;
        EXPECT_FALSE(form->doc.IsBusy) << c.name;
    }
}

TEST_F(ProfileWindowTest, FailedWriteKeepsEveryPageAndConfirmsNothing)
{
    // No file can be created in /proc, not even by root; the confirmation is on.
    useProfileJob("SuppressProfileMessages=False", QStringLiteral("/proc"));
    loadPages(4);
    pressProfile();

    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/Image_1.tif")));
    ASSERT_TRUE(form->isDocumentLoaded());
    // Pages leave the working document only once their output is written. The run failed at the
    // first document, so all four pages must still be there with unchanged prints, and the same
    // two pages stay selected.
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original);
    EXPECT_EQ(pagesOf(Pages_Code::SelectedPages()), (QList<int32_t>{1, 2}));
    EXPECT_EQ(completedRows(), 0);
    // Other prompts may appear during a failed run. Only the confirmation is ruled out, since it
    // would tell the operator that a file exists which was never stored.
    for (const QString& prompt : prompts())
        EXPECT_FALSE(prompt.startsWith(QLatin1String("Document stored in"))) << prompt.toStdString();
    EXPECT_TRUE(Profiling().StopPolling);
    EXPECT_FALSE(form->doc.IsBusy);
    // The number is not used up by a failed run, so the next try still writes Image_1. After a
    // successful run it is 2.
    EXPECT_EQ(root->CurrentJob()->ImageBaseNumber(), 1);
}

TEST_F(ProfileWindowTest, ConfirmationNamesTheStoredFileAfterItWasStored)
{
    useProfileJob("SuppressProfileMessages=False");
    loadPages(3);
    // The name is taken already: the document is stored as a sub-version.
    ASSERT_TRUE(TiffTestFiles::writeBilevel(outputFile(QStringLiteral("Image_1.tif")), {1}));
    pressProfile();
    // The sub-version number goes in front of the extension. The prompt has to carry this name and
    // not the one first planned, or the operator would be sent to the older file.
    const QString stored = outputFile(QStringLiteral("Image_1(1).tif"));
    ASSERT_TRUE(QFile::exists(stored));
    EXPECT_TRUE(prompts().contains(QStringLiteral("Document stored in ") + QDir::toNativeSeparators(stored)))
        << prompts().join(u'|').toStdString();
}

TEST_F(ProfileWindowTest, PdfOutputNamedByItsDigest)
{
    useProfileJob("ProfileFileType=\"PDF\"\r\nUseMD5_AsFilename=True");
    loadPages(3);
    pressProfile();
    const QStringList files = outputFiles();
    ASSERT_EQ(files.size(), 1) << prompts().join(u'|').toStdString();
    // The name is the MD5 of the finished file, so the test cannot know it beforehand and takes it
    // from the folder. Hashing that file again proves that its bytes did not change after it was
    // named.
    EXPECT_EQ(files[0], Crypt_Code::GetFileMD5String(outputFile(files[0])) + QStringLiteral(".pdf"));
    EXPECT_EQ(PdfReadBack::read(outputFile(files[0])).pageSizes.size(), 2);
    EXPECT_TRUE(QDir(RequireUserSettings().CacheOutputFolder()).entryList(QDir::Files).isEmpty())
        << "neither the TIFF nor the PDF stays behind in the cache";
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), profilePrints(original, 3, 3));
}

// A job writing text-searchable PDF: the document's pages are read by the OCR engine while
// the window goes on handling its events, and the PDF in the output folder holds the
// words of both pages.
TEST_F(ProfileWindowTest, SearchablePdfJobWritesTheRecognisedTextIntoThePdf)
{
    useProfileJob("ProfileFileType=\"PDF\"\r\nUseTextSearchablePDF=True\r\nOCRDictionary=English\r\n"
                  "AutoZone=True");
    OcrProgramFolder programFolder;
    programFolder.useFor(*root);
    const QString batch = tmp.file(QStringLiteral("letters.tif"));
    QList<QList<OcrEngineTestPages::DrawnWord>> drawn;
    // Three pages are drawn although a document has two: the third shows that only the first
    // document is read and output. Each page gets its own number (30, 31, 32) for its text lines.
    for (int i = 0; i < 3; ++i) {
        const auto page = OcrEngineTestPages::render(
            OcrEngineTestPages::textLines(5, 5, unsigned(30 + i)),
            OcrEngineTestPages::font(QStringLiteral("DejaVu Serif"), 12), 1, i == 1 ? 2.0 : 0.0);
        ImageFiles::SaveOptions options;
        options.compression = ImageFiles::TiffCompression::G4;
        // The first page creates the file and the later ones are added to it; without append each
        // page would replace the one before.
        options.append = i > 0;
        ASSERT_TRUE(ImageFiles::writePage(batch, page.image, {}, options));
        drawn << page.words;
    }
    form->gxLoadImageFile(batch, QString(), 1, false, false);
    ASSERT_TRUE(form->isDocumentLoaded());
    // loadPages() is not used for these drawn pages, so original stays empty and this list takes
    // its place.
    const QList<QByteArray> pages = TiffTestFiles::fingerprints(workingFile());

    // The test never returns to an event loop of its own while pressProfile() runs. The timer can
    // therefore only count if the form handles events during the run, and a blocking run would
    // leave 0.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(1);
    pressProfile();
    timer.stop();
    EXPECT_GT(ticks, 0) << "the window handled its events while the pages were read";

    ASSERT_EQ(outputFiles(), QStringList{QStringLiteral("Image_1.pdf")})
        << prompts().join(u'|').toStdString();
    const QString pdf = outputFile(QStringLiteral("Image_1.pdf"));
    const PdfReadBack::Document read = PdfReadBack::read(pdf);
    ASSERT_EQ(read.pageTexts.size(), 2);
    for (int p = 0; p < 2; ++p) {
        QStringList found;
        for (const auto& word : PdfReadBack::wordBoxes(pdf, p))
            found << word.text;
        int whole = 0;
        // Order does not matter here, and a word drawn twice counts twice even if it was read
        // once.
        for (const auto& word : drawn[p])
            whole += found.contains(word.text) ? 1 : 0;
        // Nine tenths of the drawn words must be found whole, reckoned in integers to avoid
        // rounding: of 25 words, 23 pass (230 against 225) and 22 do not (220).
        EXPECT_GE(whole * 10, drawn[p].size() * 9)
            << "page " << p + 1 << ": " << found.join(u' ').toStdString();
    }
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), pages.mid(2))
        << "the third page waits for the next run";
}

TEST_F(ProfileWindowTest, RemovingTheLastPageClosesTheDocumentAndKeepsTheWindow)
{
    useProfileJob("UseFixedPageCount=False");
    loadPages(3);
    // Pages 1 and 2 selected; page 3 separates them from a separator the list still
    // names past the end of the document.
    Pages_Code::SetSelectedPages(pageListOf({1, 2}));
    Pages_Code::SetSeparatorPages(pageListOf({3, 9}));
    // The lists were set directly through Pages_Code, without the form's commands, so the test
    // also has to set the form's flag for separators placed by hand.
    form->doc.ManualSeparatorPages = true;
    pressProfile();

    ASSERT_EQ(outputFiles(), QStringList{QStringLiteral("Image_1.tif")});
    EXPECT_EQ(TiffTestFiles::fingerprints(outputFile(QStringLiteral("Image_1.tif"))),
              profilePrints(original, 1, 2));
    // Page 3 is not in the output file, yet no document is left: the separator page is dropped
    // together with the document it ends.
    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_EQ(Main_Form::instance(), form.get());
    EXPECT_FALSE(Globals_Code::ProcessEnded());
    EXPECT_FALSE(form->doc.IsBusy);
}

TEST_F(ProfileWindowTest, SelectionHoldingTheSeparatorKeepsThePagesAfterIt)
{
    useProfileJob("UseFixedPageCount=False");
    loadPages(4);
    // The operator added the separator page to the selection: pages 1 and 2 are the
    // document, page 3 its separator, page 4 was never output and must stay.
    Pages_Code::SetSelectedPages(pageListOf({1, 2, 3}));
    Pages_Code::SetSeparatorPages(pageListOf({3}));
    form->doc.ManualSeparatorPages = true;
    pressProfile();

    ASSERT_EQ(outputFiles(), QStringList{QStringLiteral("Image_1.tif")});
    EXPECT_EQ(TiffTestFiles::fingerprints(outputFile(QStringLiteral("Image_1.tif"))),
              profilePrints(original, 1, 2));
    ASSERT_TRUE(form->isDocumentLoaded());
    // Page 3 is neither in the output nor here, because a separator is removed even when it was
    // selected. Only page 4 is left.
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), profilePrints(original, 4, 4));
}

TEST_F(ProfileWindowTest, SelectedPagesAfterTheSeparatorGoOnlyWhenTheOperatorSaysSo)
{
    struct Case
    {
        const char* name;
        int answer;
        QList<int> output;  // original pages in the output file (none: no file)
        QList<int> working; // original pages left in the working document
    };
    // The separator, page 3, is in neither list for Yes and No, since it goes with the document.
    // With Yes, page 5 leaves from between pages 4 and 6, which stay. With No, page 5 stays
    // although it was selected. Cancel stops before anything is written or removed, so page 3
    // stays as well.
    const Case cases[] = {
        {"Yes", MsgBoxResult::Yes, {1, 2, 5}, {4, 6}},
        {"No", MsgBoxResult::No, {1, 2}, {4, 5, 6}},
        {"Cancel", MsgBoxResult::Cancel, {}, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        useProfileJob("UseFixedPageCount=False");
        loadPages(6);
        Pages_Code::SetSelectedPages(pageListOf({1, 2, 5}));
        Pages_Code::SetSeparatorPages(pageListOf({3}));
        form->doc.ManualSeparatorPages = true;
        // The recorder keeps the requests of the earlier cases, so this count is the index of the
        // first prompt this run raises. The answer has to be queued before the run, because the
        // box is answered while pressProfile() is still working.
        const qsizetype before = boxes.requests().size();
        boxes.queueAnswer(c.answer);
        pressProfile();
        // This has to be an ASSERT: the next check reads the entry at this index, which does not
        // exist if the run asked nothing.
        ASSERT_GT(boxes.requests().size(), before) << c.name;
        EXPECT_EQ(
            boxes.requests()[before].prompt,
            QStringLiteral("You have selected pages after the separator page.  Do you wish to profile these "
                           "pages?"));
        QList<QByteArray> expected;
        for (const int p : c.output)
            expected << original[p - 1];
        if (c.output.isEmpty()) {
            EXPECT_TRUE(outputFiles().isEmpty()) << c.name;
        } else {
            EXPECT_EQ(TiffTestFiles::fingerprints(outputFile(QStringLiteral("Image_1.tif"))), expected)
                << c.name;
        }
        QList<QByteArray> left;
        for (const int p : c.working)
            left << original[p - 1];
        EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), left) << c.name;
    }
}

TEST_F(ProfileWindowTest, RefusalsChangeNothing)
{
    struct Case
    {
        const char* name;
        QByteArray keys;
        QString folder;
        QString message;
    };
    // Each row stops the run for a different reason. In the discard row every document has two
    // pages and two are to be discarded, which leaves nothing to output; the message asks for 3
    // pages, one more than the number discarded.
    const Case cases[] = {
        {"missing output folder", "", QStringLiteral("/nonexistent/out"),
         QStringLiteral(
             "Unable to properly access your output directory /nonexistent/out, please confirm your "
             "output directory setting, profiling aborted")},
        {"forced QA", "ForceQA=True", QString(),
         QStringLiteral("Profiling is disabled, until the first document is QA'ed")},
        {"discarding every page", "DiscardFirstPage=True\r\nDiscardNumberOfPages=2", QString(),
         QStringLiteral(
             "Unable to discard the first page of documents that only have 2 page(s)!\r\nPlease alter the "
             "job type settings or process documents with at least\r\n3 pages per document.")},
        {"a text format", "ProfileFileType=\"RTF\"", QString(),
         QStringLiteral("Error creating output RTF: this output type is not available in this version")},
    };
    for (const Case& c : cases) {
        useProfileJob(c.keys, c.folder);
        loadPages(4);
        const int before = int(boxes.requests().size());
        pressProfile();
        EXPECT_TRUE(outputFiles().isEmpty()) << c.name;
        // A refusal must come before any page is removed, so the prints of all four pages are
        // compared and not just their number.
        EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), original) << c.name;
        ASSERT_GT(boxes.requests().size(), before) << c.name;
        EXPECT_EQ(boxes.requests().last().prompt, c.message) << c.name;
        EXPECT_FALSE(form->doc.IsBusy) << c.name;
        // A refused run must hand the menu item back, or the operator could not try again after
        // changing the settings.
        EXPECT_TRUE(form->menus->mnuProfile->isEnabled()) << c.name;
    }
}

TEST_F(ProfileWindowTest, ProcessingLockRefusesASecondRun)
{
    useProfileJob("");
    loadPages(4);
    form->IsProcessingLocked = 1;
    EXPECT_FALSE(form->StartProfiling(false));
    EXPECT_TRUE(outputFiles().isEmpty());
    form->IsProcessingLocked = 0;
    // The same call now succeeds with nothing changed but the lock, which shows that the lock
    // alone caused the refusal.
    EXPECT_TRUE(form->StartProfiling(false));
    EXPECT_EQ(outputFiles(), QStringList{QStringLiteral("Image_1.tif")});
}

// ---- From the scanner to the output folder

namespace {
// The decoded pages of a file, for pages that went through the scanner (which stores
// them anew).
QList<QImage> profileImages(const QString& path)
{
    QList<QImage> images;
    for (int page = 1; page <= ImageFiles::pageCount(path); ++page) {
        PixImage image;
        EXPECT_TRUE(ImageFiles::readPage(path, page, &image, nullptr)) << page;
        // All pages are brought to one pixel format, because QImage counts images of different
        // formats as unequal even when they look the same.
        images << image.toQImage().convertToFormat(QImage::Format_Mono);
    }
    return images;
}
} // namespace

// The form gets a scripted scanner through the backend factory. It is built when the form first
// asks for a backend, so a test can still fill script after SetUp(), but has to do so before it
// starts scanning.
class ProfileScanTest : public ProfileWindowTest
{
protected:
    void SetUp() override
    {
        ProfileWindowTest::SetUp();
        // A failed ASSERT in the base SetUp() returns only from there, so this one has to stop by
        // itself.
        if (HasFatalFailure()) return;
        script = ScriptedScanner::documentScanner();
        script.values.insert(QStringLiteral("source"), QStringLiteral("ADF Front"));
        Main_Form::setScanBackendFactory([this] {
            if (!m_scanner) m_scanner = std::make_shared<ScriptedScanner>(script);
            return std::static_pointer_cast<ScanBackend>(m_scanner);
        });
        Capture() = CaptureGlobals{};
        ScanImport_Code::ResetCurrentScannerName();
    }
    // The order matters: the window goes first, while its factory and scanner still exist. The
    // factory holds a pointer to this fixture and must then be cleared, or a later test would call
    // into a destroyed object.
    void TearDown() override
    {
        ProfileWindowTest::TearDown();
        Main_Form::setScanBackendFactory({});
        m_scanner.reset();
        Capture() = CaptureGlobals{};
    }
    ScriptedScanner::Script script;

private:
    std::shared_ptr<ScriptedScanner> m_scanner;
};

TEST_F(ProfileScanTest, ScannedBatchIsProfiledDocumentByDocument)
{
    const QString feed = bilevelTiff(QStringLiteral("feed.tif"), seeds(5, 40));
    const QList<QImage> fed = profileImages(feed);
    script.pages = {feed};
    useProfileJob("UseAutoProfiling=True\r\nScanner=scripted:0\r\nUseADF=True\r\nImageEnhancementEnabled=0");

    ASSERT_TRUE(form->StartScanning(0, 5)) << prompts().join(u'|').toStdString();
    ASSERT_TRUE(form->isDocumentLoaded());
    // The scan is checked on its own first, so that a difference found further down comes from
    // profiling and not from the scanner.
    ASSERT_EQ(profileImages(workingFile()), fed);
    pressProfile();

    const QStringList expected{QStringLiteral("Image_1.tif"), QStringLiteral("Image_2.tif"),
                               QStringLiteral("Image_3.tif")};
    ASSERT_EQ(outputFiles(), expected) << prompts().join(u'|').toStdString();
    QList<QImage> delivered;
    // The files are joined in name order and compared with the whole feed at once, which catches a
    // page that is lost, doubled, or put into the wrong document.
    for (const QString& name : expected)
        delivered += profileImages(outputFile(name));
    EXPECT_EQ(delivered, fed) << "every scanned page once, in scanning order";
    EXPECT_EQ(ImageFiles::pageCount(outputFile(expected[2])), 1);
    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_EQ(completedRows(), 3);
}
