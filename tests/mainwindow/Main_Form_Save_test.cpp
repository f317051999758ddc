// Saving the working document: the page in view written back into the working file,
// Save and Save As to TIFF, text-searchable and image-only PDF, and saves that fail without losing
// anything or pretending to have saved; the commands after a write-back that failed.
#include "audit/Audit_Code_Database.h"
#include "capture/Image_Code_PagesAsSeen.h"
#include "capture/Pages_Code.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/OutgoingRoads.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "platform/imaging/PixImage.h"
#include "platform/imaging/TiffFile.h"
#include "platform/ocr/OcrEngineTestPages.h"
#include "platform/pdf/PdfPages.h"
#include "settings/UserSettings_Class.h"
#include "support/MainFormTestBase.h"
#include "support/BlackOutChecks.h"
#include "support/MsgBoxRecorder.h"
#include "support/OcrProgramFolder.h"
#include "support/PdfReadBack.h"
#include "support/ProfileWindowTestBase.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <functional>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {
class SaveFormTest : public MainFormTestBase
{
protected:
    SaveFormTest() { settingsBeforeForm = "Use Batch Scanning Interface=False"; }
    // Loads a document of bilevel pages that differ page by page.
    void loadPages(const QList<int>& seeds)
    {
        loadBilevel(QStringLiteral("source.tif"), seeds);
        if (HasFatalFailure()) return;
        ASSERT_EQ(ImageFiles::pageCount(workingFile()), seeds.size());
    }
    // The save dialog's answer: the file and the file type whose name starts so.
    void answerSaveDialog(const QString& path, const QString& type = QString())
    {
        MsgBoxTesting::setModalHook([path, type](QWidget& window) {
            auto* dialog = qobject_cast<QFileDialog*>(&window);
            if (!dialog) return 0;
            if (!type.isEmpty())
                for (const QString& filter : dialog->nameFilters())
                    if (filter.startsWith(type)) dialog->selectNameFilter(filter);
            dialog->selectFile(path);
            return int(QDialog::Accepted);
        });
    }
    static QImage pagePixels(const QString& file, int page)
    {
        PixImage image;
        if (!ImageFiles::readPage(file, page, &image, nullptr)) return QImage();
        return TestPages::pixels(image);
    }
    static QList<QImage> allPixels(const QString& file)
    {
        QList<QImage> pages;
        for (int p = 1; p <= ImageFiles::pageCount(file); ++p)
            pages << pagePixels(file, p);
        return pages;
    }
};

// ---- The page in view written back ------------------------------------------------

// The edited page takes its own place; the other pages keep their bytes. A document of
// one page is never left without it.
TEST_F(SaveFormTest, AnEditedPageReplacesItsOwnPageOnly)
{
    for (const QList<int>& seeds : {QList<int>{3, 4, 5}, QList<int>{7}}) {
        loadPages(seeds);
        const int viewed = seeds.size() == 3 ? 2 : 1;
        form->JumpToPage(viewed, false);
        ASSERT_EQ(form->doc.mnViewedPage, viewed);
        const QList<QByteArray> before = TiffTestFiles::fingerprints(workingFile());
        ASSERT_TRUE(form->picImageControl.negate());
        const QImage edited = TestPages::pixels(form->picImageControl.image());
        form->doc.mbChanged = true;

        EXPECT_TRUE(form->SaveAnyChanges());
        EXPECT_FALSE(form->doc.mbChanged);
        const QList<QByteArray> after = TiffTestFiles::fingerprints(workingFile());
        ASSERT_EQ(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            if (i + 1 == viewed) continue;
            EXPECT_EQ(after[i], before[i]) << "page " << i + 1;
        }
        EXPECT_EQ(pagePixels(workingFile(), viewed), edited);
        EXPECT_FALSE(QFileInfo::exists(cacheFolder() + QStringLiteral("/~Velmoratmp2.tif")));
    }
}

// A write-back that cannot be made leaves the working file as it was (every page
// there) and keeps the edits pending, so the next save tries again.
TEST_F(SaveFormTest, AFailedWriteBackLosesNoPage)
{
    loadPages({3, 4, 5});
    form->JumpToPage(2, false);
    const QList<QByteArray> before = TiffTestFiles::fingerprints(workingFile());
    ASSERT_TRUE(form->picImageControl.negate());
    form->doc.mbChanged = true;
    // A folder where the write-back file goes: the page cannot be written there.
    const QString writeBack = cacheFolder() + QStringLiteral("/~Velmoratmp2.tif");
    ASSERT_TRUE(QDir().mkpath(writeBack + QStringLiteral("/x")));

    EXPECT_FALSE(form->SaveAnyChanges());
    EXPECT_TRUE(form->doc.mbChanged);
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), before);

    ASSERT_TRUE(QDir(writeBack).removeRecursively());
    EXPECT_TRUE(form->SaveAnyChanges());
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 3);
    EXPECT_NE(TiffTestFiles::fingerprint(workingFile(), 2), before[1]);
}

// ---- Save and Save As ---------------------------------------------------------------

struct SaveTypeCase
{
    const char* name;
    const char* type;  // the file type chosen in the dialog
    const char* file;  // the name given in the dialog
    const char* saved; // the file written
    bool pdf;
};

class SaveFormTypeTest : public SaveFormTest, public ::testing::WithParamInterface<SaveTypeCase>
{
};

// Every page arrives in its order with its content; the document counts as saved and
// names the saved file.
TEST_P(SaveFormTypeTest, KeepsPageOrderAndContent)
{
    const SaveTypeCase& c = GetParam();
    loadPages({3, 4, 5});
    const QList<QImage> pages = allPixels(workingFile());
    const QString target = tmp.file(QString::fromLatin1(c.saved));
    answerSaveDialog(tmp.file(QString::fromLatin1(c.file)), QString::fromLatin1(c.type));
    form->menus->mnuSaveImageAs->trigger();

    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.requests().value(0).prompt.toStdString();
    ASSERT_TRUE(QFileInfo::exists(target));
    if (c.pdf) {
        PdfPages pdf;
        ASSERT_TRUE(pdf.open(target));
        ASSERT_EQ(pdf.pageCount(), 3);
        for (int i = 0; i < 3; ++i) {
            PixImage rendered;
            ASSERT_TRUE(pdf.renderPage(i, 200, true, &rendered));
            EXPECT_EQ(TestPages::pixels(rendered), pages[i]) << "page " << i + 1;
        }
        // The G4 pages of the document go in as they are.
        const QByteArray bytes = TempFolder::read(target);
        for (int page = 1; page <= 3; ++page) {
            TiffFile::FaxStrip strip;
            ASSERT_TRUE(TiffFile::readFaxStrip(workingFile(), page, &strip));
            EXPECT_TRUE(bytes.contains(strip.data)) << "page " << page;
        }
    } else {
        EXPECT_EQ(allPixels(target), pages);
        QString software;
        EXPECT_TRUE(TiffFile::readTag(target, 1, 305, &software));
        EXPECT_TRUE(software.startsWith(QStringLiteral("Velmora"))) << software.toStdString();
    }
    EXPECT_TRUE(form->doc.DocumentSaved);
    EXPECT_TRUE(form->doc.AllPagesOutput);
    EXPECT_EQ(form->doc.mcOriginalFileName, target);
    EXPECT_TRUE(form->isDocumentLoaded()) << "the document stays loaded";
    EXPECT_TRUE(RequireUserSettings().DefaultSaveFileType().startsWith(QString::fromLatin1(c.type)));
    EXPECT_FALSE(QFileInfo::exists(cacheFolder() + QStringLiteral("/~Velmoraprofile.tif")));
}

INSTANTIATE_TEST_SUITE_P(
    Types, SaveFormTypeTest,
    ::testing::Values(SaveTypeCase{"Tiff", "TIFF Image", "kept.tif", "kept.tif", false},
                      SaveTypeCase{"ImageOnlyPdf", "PDF [Image Only]", "kept.pdf", "kept.pdf", true},
                      SaveTypeCase{"PdfNamedWithoutExtension", "PDF [Image Only]", "kept", "kept.pdf", true},
                      SaveTypeCase{"TiffNamedWithoutExtension", "TIFF Image", "kept", "kept.tif", false}),
    [](const ::testing::TestParamInfo<SaveTypeCase>& info) { return std::string(info.param.name); });

// "PDF [Text Searchable]": every page's image with the words the OCR engine read on it,
// as PDF/A when the user setting asks for it.
TEST_F(SaveFormTest, TextSearchablePdfHoldsTheRecognisedWords)
{
    OcrProgramFolder program;
    program.useFor(*root);
    const QString source = tmp.file(QStringLiteral("letter.tif"));
    QList<QList<OcrEngineTestPages::DrawnWord>> drawn;
    for (int i = 0; i < 2; ++i) {
        const auto page =
            OcrEngineTestPages::render(OcrEngineTestPages::textLines(4, 5, unsigned(40 + i)),
                                       OcrEngineTestPages::font(QStringLiteral("DejaVu Sans"), 12), 1);
        ImageFiles::SaveOptions options;
        options.compression = ImageFiles::TiffCompression::G4;
        options.append = i > 0;
        ASSERT_TRUE(ImageFiles::writePage(source, page.image, {}, options));
        drawn << page.words;
    }
    form->gxLoadImageFile(source, QString(), 1, false, false);
    ASSERT_TRUE(form->isDocumentLoaded());
    ASSERT_EQ(ImageFiles::pageCount(source), 2);
    ASSERT_EQ(ImageFiles::pageCount(workingFile()), 2);
    for (const bool pdfA : {false, true}) {
        RequireUserSettings().setUsePDFA(pdfA);
        const QString target = tmp.file(pdfA ? QStringLiteral("archive.pdf") : QStringLiteral("letter.pdf"));
        answerSaveDialog(target, QStringLiteral("PDF [Text Searchable]"));
        form->menus->mnuSaveImageAs->trigger();
        EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.requests().value(0).prompt.toStdString();
        ASSERT_TRUE(QFileInfo::exists(target));
        PdfPages pdf;
        ASSERT_TRUE(pdf.open(target));
        ASSERT_EQ(pdf.pageCount(), 2) << "pdfA " << pdfA;
        for (int p = 0; p < 2; ++p) {
            QStringList found;
            for (const auto& word : PdfReadBack::wordBoxes(target, p))
                found << word.text;
            int whole = 0;
            for (const auto& word : drawn[p])
                whole += found.contains(word.text) ? 1 : 0;
            EXPECT_GE(whole * 10, drawn[p].size() * 9)
                << "page " << p + 1 << ": " << found.join(u' ').toStdString();
        }
        EXPECT_EQ(TempFolder::read(target).contains("/GTS_PDFA1"), pdfA);
        EXPECT_EQ(form->doc.mcOriginalFileName, target);
    }
}

// Saving where the file cannot be written: the operator is told, the working file and
// an existing file of that name are as they were, nothing half-written is left, and
// the document is not marked saved, so closing still asks about its pages.
class SaveFormBlockedTest : public SaveFormTest
{
protected:
    void SetUp() override
    {
        SaveFormTest::SetUp();
        loadPages({3, 4});
        form->doc.SourceIsScan = true;
        working = TiffTestFiles::fingerprints(workingFile());
    }
    void saveFails(const QString& file, const char* type)
    {
        const int shown = int(boxes.requests().size());
        answerSaveDialog(file, QString::fromLatin1(type));
        form->SaveImage(true);
        ASSERT_EQ(boxes.requests().size(), shown + 1) << file.toStdString();
        EXPECT_TRUE(
            boxes.requests().back().prompt.startsWith(QStringLiteral("The document could not be saved as ")));
        EXPECT_EQ(boxes.requests().back().style, MsgBoxStyle::Critical);
        EXPECT_FALSE(form->doc.DocumentSaved) << file.toStdString();
        EXPECT_FALSE(form->doc.AllPagesOutput) << file.toStdString();
        EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), working);
        EXPECT_TRUE(form->isDocumentLoaded());
    }
    QList<QByteArray> working;
};

// A file stands where the folder should be (refused to every user, root too).
TEST_F(SaveFormBlockedTest, ASaveThatCannotBeWrittenFailsCleanly)
{
    const QString blocker = tmp.write(QStringLiteral("blocker"), "a file");
    saveFails(blocker + QStringLiteral("/new.tif"), "TIFF Image");
    saveFails(blocker + QStringLiteral("/new.pdf"), "PDF [Image Only]");
    EXPECT_EQ(TempFolder::read(blocker), QByteArray("a file"));
    boxes.queueAnswer(MsgBoxResult::Cancel);
    EXPECT_FALSE(form->CloseDocument()) << "the unsaved scan is still asked about";
    EXPECT_EQ(boxes.requests().back().prompt,
              QStringLiteral("Do you want to save the changes you made to this document?"));
    EXPECT_TRUE(form->isDocumentLoaded());
}

TEST_F(SaveFormBlockedTest, ASaveIntoAReadOnlyFolderFailsCleanly)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders: the permission case needs a user";
    const QString folder = tmp.file(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString existing = tmp.write(QStringLiteral("locked/old.pdf"), "%PDF-old");
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    saveFails(tmp.file(QStringLiteral("locked/new.tif")), "TIFF Image");
    saveFails(tmp.file(QStringLiteral("locked/new.pdf")), "PDF [Image Only]");
    saveFails(existing, "PDF [Image Only]");
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.pdf")});
    EXPECT_EQ(TempFolder::read(existing), QByteArray("%PDF-old"));
}

// A page that cannot be read fails the whole save: no file with the other pages only,
// nothing marked saved.
TEST_F(SaveFormTest, APartlyFailedSaveWritesNothingAndIsNotSaved)
{
    loadPages({3, 4, 5});
    // Page 2's compressed data is overwritten with noise.
    const QList<uint64_t> offsets = TiffTestFiles::stripOffsets(workingFile(), 2);
    ASSERT_EQ(offsets.size(), 1);
    {
        QFile file(workingFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(qint64(offsets[0])));
        file.write(QByteArray(64, '\0'));
    }
    for (const char* type : {"TIFF Image", "PDF [Image Only]"}) {
        const QString target = tmp.file(QStringLiteral("partial") + (type[0] == 'T' ? ".tif" : ".pdf"));
        const int shown = int(boxes.requests().size());
        answerSaveDialog(target, QString::fromLatin1(type));
        form->SaveImage(true);
        EXPECT_FALSE(QFileInfo::exists(target)) << type;
        EXPECT_FALSE(form->doc.DocumentSaved) << type;
        EXPECT_FALSE(form->doc.AllPagesOutput) << type;
        ASSERT_EQ(boxes.requests().size(), shown + 1) << type;
        EXPECT_TRUE(boxes.requests().back().prompt.contains(QStringLiteral("Page 2")))
            << boxes.requests().back().prompt.toStdString();
    }
    EXPECT_EQ(QDir(tmp.path()).entryList({QStringLiteral("partial*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

// The working file cannot be chosen as the target, in any letter case.
TEST_F(SaveFormTest, TheWorkingFileIsRefusedInAnyLetterCase)
{
    loadPages({3});
    for (const QString& name : {QStringLiteral("Velmoratmp.tif"), QStringLiteral("VELMORATMP.TIF")}) {
        const int shown = int(boxes.requests().size());
        answerSaveDialog(cacheFolder() + u'/' + name, QStringLiteral("TIFF Image"));
        form->SaveImage(false);
        ASSERT_EQ(boxes.requests().size(), shown + 1);
        EXPECT_EQ(boxes.requests().back().prompt, QStringLiteral("You may not save using this file name"));
        EXPECT_FALSE(form->doc.DocumentSaved);
    }
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 1);
}

// A job's output density applies per axis: 0 keeps the page's own, so only the height
// of a 200-dpi page is resampled for a vertical density of 300.
TEST_F(SaveFormTest, OutputDensityChangesOnlyTheAxesItSets)
{
    form.reset();
    useJob("OutputDensityH=0\r\nOutputDensityV=300");
    form = std::make_unique<Main_Form>();
    loadPages({3});
    TiffFile::PageInfo source;
    ASSERT_TRUE(TiffFile::pageInfo(workingFile(), 1, &source));
    const QString copy = tmp.file(QStringLiteral("copy.tif"));
    ASSERT_TRUE(form->SaveCurrentImage(copy));
    TiffFile::PageInfo saved;
    ASSERT_TRUE(TiffFile::pageInfo(copy, 1, &saved));
    EXPECT_EQ(saved.width, source.width);
    EXPECT_EQ(saved.height, source.height * 3 / 2);
    EXPECT_DOUBLE_EQ(saved.xResolution, 200);
    EXPECT_DOUBLE_EQ(saved.yResolution, 300);
}

// A job whose output density differs from the page's resamples the page as it is written;
// the black-out the operator drew is scaled with it and covers, on the written page, what it
// covered on the page in view. The roads that write the document at the job's density: File >
// Save to a TIFF (where the black-out stays a tag, read back as seen), to an image-only PDF
// (where it is burnt in, rendered back), and Close > Keep of a folder-import batch (its pages
// written back over the input file). The rows at the page's own density are the control.
enum class DensityRoad { SaveTiff, SavePdf, CloseKeep };
struct SavedDensityRow
{
    const char* name;
    DensityRoad road;
    const char* jobKeys;
    double scale; // written page width / page width
};
class SaveDensityAsSeenTest : public SaveFormTest, public ::testing::WithParamInterface<SavedDensityRow>
{
};

TEST_P(SaveDensityAsSeenTest, TheWrittenBlackOutCoversWhatItCovered)
{
    const SavedDensityRow row = GetParam();
    form.reset();
    useJob(row.jobKeys);
    form = std::make_unique<Main_Form>();
    loadPages({3, 4});
    if (HasFatalFailure()) return;
    const int w = form->picImageControl.width(), h = form->picImageControl.height();
    const QRect area(w / 2, h / 2, w / 4, h / 4);
    OutgoingRoads::drawBlackOut(*form, area);
    QString target;
    if (row.road == DensityRoad::CloseKeep) {
        JobSettings_Class* job = RequireSettings().CurrentJob();
        job->setDefInputDirectory(tmp.file(QStringLiteral("queue")));
        job->setUpdateAuditDatabase(false);
        target = tmp.file(QStringLiteral("source.tif"));
        Startup().InputFilePath = target;
        form->doc.SourceIsFolderImport = true;
        MsgBoxTesting::setModalHook([](QWidget& window) {
            if (auto* keep = window.findChild<QPushButton*>(QStringLiteral("cmdButton_0"))) keep->click();
            return 0;
        });
        ASSERT_TRUE(form->CloseDocument());
    } else {
        const bool pdf = row.road == DensityRoad::SavePdf;
        target = tmp.file(QLatin1String(pdf ? "saved.pdf" : "saved.tif"));
        answerSaveDialog(target, QLatin1String(pdf ? "PDF [Image Only]" : "TIFF Image"));
        form->menus->mnuSaveImage->trigger();
    }
    ASSERT_TRUE(QFileInfo::exists(target)) << boxes.prompts().join(u'|').toStdString();
    // (The saved PDF is opened as the document, which asks for its import resolution.)
    if (row.road != DensityRoad::SavePdf)
        EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.prompts().join(u'|').toStdString();
    QImage written;
    if (row.road == DensityRoad::SavePdf) {
        PdfPages pdf;
        ASSERT_TRUE(pdf.open(target));
        PixImage rendered;
        ASSERT_TRUE(pdf.renderPage(0, 200 * row.scale, true, &rendered));
        written = rendered.toQImage();
    } else {
        PixImage seen;
        QString why;
        ASSERT_TRUE(Image_Code::ReadPageAsSeen(target, 1, Image_Code::OutgoingMarks::BlackOuts, &seen, &why))
            << why.toStdString();
        written = seen.toQImage();
    }
    ASSERT_NEAR(written.width(), w * row.scale, 2) << "the page was written at the job's density";
    const QRect scaled(int(area.x() * row.scale), int(area.y() * row.scale), int(area.width() * row.scale),
                       int(area.height() * row.scale));
    EXPECT_GT(BlackOutChecks::darkShare(written, scaled.adjusted(2, 2, -2, -2)), 0.95)
        << "the written black-out no longer covers the area it covered on the page";
}

#define DENSITY_ROWS(road, name)                                                                              \
    SavedDensityRow{name "PagesOwnDensity", road, "OutputDensityH=0\r\nOutputDensityV=0", 1.0},               \
        SavedDensityRow{name "HalfTheDensity", road, "OutputDensityH=100\r\nOutputDensityV=100", 0.5}
INSTANTIATE_TEST_SUITE_P(Roads, SaveDensityAsSeenTest,
                         ::testing::Values(DENSITY_ROWS(DensityRoad::SaveTiff, "SaveTiff"),
                                           DENSITY_ROWS(DensityRoad::SavePdf, "SavePdf"),
                                           DENSITY_ROWS(DensityRoad::CloseKeep, "CloseKeep")),
                         [](const auto& info) { return std::string(info.param.name); });
#undef DENSITY_ROWS
} // namespace

namespace {
// A named batch is saved as its batch row in the library and then its image in the job's
// output folder, and only while it is open for QA; Save As outside stand-alone mode does
// nothing. Without the library the image is not written either: only the batch's holder
// writes it, and a holder that cannot be confirmed is none.
TEST_F(SaveFormTest, ABatchIsSavedAsItsImageOnlyInQA)
{
    JobSettings_Class* job = RequireSettings().CurrentJob();
    job->setDefOutputDirectory(tmp.file(QStringLiteral("out")));
    ASSERT_TRUE(QDir().mkpath(tmp.file(QStringLiteral("out"))));
    const QString source = tmp.file(QStringLiteral("batch.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(source, {3, 4}));
    Startup().IsNoDocsMode = false;
    Startup().IsBatchMode = true;
    form->gxLoadImageFile(source, QStringLiteral("B7"));
    const QString image = tmp.file(QStringLiteral("out/B7.tif"));

    form->SaveImage(false);
    EXPECT_FALSE(QFileInfo::exists(image)) << "not open for QA";
    form->doc.mbQA = true;
    form->SaveImage(true);
    EXPECT_FALSE(QFileInfo::exists(image)) << "Save As belongs to stand-alone mode";
    form->SaveImage(false);
    EXPECT_FALSE(QFileInfo::exists(image)) << "the row could not be written: nor is the image";
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()).size(), 2) << "the pages stay open";
    // The operator hears that the library cannot be reached, and that nothing was written.
    const QStringList prompts = boxes.prompts();
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_TRUE(prompts.last().startsWith(QStringLiteral("The batch B7 was not written")) &&
                prompts.last().contains(QStringLiteral("could not be reached")))
        << prompts.last().toStdString();
    for (const QString& prompt : prompts.mid(0, prompts.size() - 1))
        EXPECT_TRUE(prompt.startsWith(QStringLiteral("Unable to establish"))) << prompt.toStdString();
}

// With the batch-scanning interface the dialog proposes the document's own name with
// one file type, and the saved file becomes the document shown.
TEST_F(SaveFormTest, WithTheBatchInterfaceTheSavedFileIsShown)
{
    form.reset();
    useJob("");
    ASSERT_TRUE(RequireUserSettings().UseBatchScanningInterface());
    form = std::make_unique<Main_Form>();
    loadPages({3, 4, 5});
    form->doc.SourceIsScan = true;
    const QString target = tmp.file(QStringLiteral("saved.tif"));
    QString proposed;
    QStringList types;
    MsgBoxTesting::setModalHook([&](QWidget& window) {
        auto* dialog = qobject_cast<QFileDialog*>(&window);
        if (!dialog) return 0;
        types = dialog->nameFilters();
        proposed = dialog->selectedFiles().value(0);
        dialog->selectFile(target);
        return int(QDialog::Accepted);
    });
    form->menus->mnuSaveImage->trigger();

    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("source.tif"));
    EXPECT_EQ(types, QStringList{QStringLiteral("TIFF Images (*.tif)")});
    EXPECT_EQ(ImageFiles::pageCount(target), 3);
    EXPECT_TRUE(form->isDocumentLoaded());
    EXPECT_EQ(form->doc.mcOriginalFileName, target);
    EXPECT_FALSE(form->doc.SourceIsScan) << "the saved file is a document of its own";
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()).size(), 3);
    EXPECT_TRUE(boxes.requests().isEmpty());
}
} // namespace

// ---- Commands after a write-back that failed ---------------------------------------------
// An edit of the page in view that cannot be written back into the working document: each
// command that would read the working file next (a thumbnail click, the next-page button,
// scrolling the thumbnail strip, inserting or appending a separator sheet, profiling) stops,
// tells the operator, and leaves the edit in the view and the working file as it was. The
// write-back is made to fail by a folder standing where its one-page file goes, which stops
// it for any user, root too.

namespace {
struct WriteBackCommand
{
    const char* name;
    std::function<void(Main_Form&)> run;
};

class WriteBackFailure : public ProfileWindowTestBase, public testing::WithParamInterface<WriteBackCommand>
{
protected:
    void SetUp() override
    {
        ProfileWindowTestBase::SetUp();
        if (HasFatalFailure()) return;
        // A batch-scanning job that splits every two pages, with its separator sheet.
        useJob("DefOutputDirectory=\"" + out.toUtf8() +
               "\"\r\nUseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=2\r\n");
        ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
        QDir().mkpath(data.file(QStringLiteral("Samples")));
        PixImage sheet = PixImage::blank(400, 300, 1, Qt::white);
        sheet.setResolution(200, 200);
        ImageFiles::SaveOptions options;
        options.compression = ImageFiles::TiffCompression::G4;
        QString error;
        ASSERT_TRUE(ImageFiles::writePage(data.file(QStringLiteral("Samples/def_sep.tif")), sheet, {},
                                          options, &error))
            << error.toStdString();
        form->show();
    }
    // The page the write-back writes first becomes a folder with a file in it: no one
    // can delete or write it.
    void blockWriteBack()
    {
        const QString writeBack = RequireUserSettings().TempFilePath(2);
        QFile::remove(writeBack);
        ASSERT_TRUE(QDir().mkpath(writeBack));
        QFile held(QDir(writeBack).filePath(QStringLiteral("held")));
        ASSERT_TRUE(held.open(QIODevice::WriteOnly));
    }
    QStringList critical() const
    {
        QStringList texts;
        for (const MsgBoxRequest& r : boxes.requests())
            if ((r.style & 0x70) == MsgBoxStyle::Critical) texts << r.prompt;
        return texts;
    }
};

TEST_P(WriteBackFailure, TheCommandStopsSaysSoAndTheEditStays)
{
    loadBilevel(QStringLiteral("batch.tif"), seeds(7));
    const QList<QByteArray> pages = TiffTestFiles::fingerprints(workingFile());
    ASSERT_EQ(pages.size(), 7);
    // The operator goes to page 2 and turns it by +90 (the page popup's "+90").
    ASSERT_TRUE(form->menus->button(QStringLiteral("NextPage"))->isEnabled());
    form->menus->button(QStringLiteral("NextPage"))->trigger();
    ASSERT_EQ(form->doc.mnViewedPage, 2);
    const QSize before(form->picImageControl.width(), form->picImageControl.height());
    form->menus->mnuRotate[1]->trigger();
    ASSERT_TRUE(form->doc.mbChanged);
    const QSize turned(form->picImageControl.width(), form->picImageControl.height());
    ASSERT_EQ(turned, before.transposed());
    blockWriteBack();

    GetParam().run(*form);

    const QStringList told = critical();
    ASSERT_EQ(told.size(), 1) << boxes.prompts().join(u'|').toStdString();
    EXPECT_TRUE(told.front().startsWith(
        QStringLiteral("The changes to the page in view could not be written into the document")))
        << told.front().toStdString();
    EXPECT_TRUE(form->doc.mbChanged);
    EXPECT_EQ(form->doc.mnViewedPage, 2);
    EXPECT_EQ(QSize(form->picImageControl.width(), form->picImageControl.height()), turned)
        << "the turned page is still in view";
    EXPECT_EQ(form->thumbnailPage(0), 1) << "the strip stays where it was";
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), pages);
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty()) << "nothing was output";
}

INSTANTIATE_TEST_SUITE_P(
    Commands, WriteBackFailure,
    testing::Values(
        WriteBackCommand{"ThumbnailClick",
                         [](Main_Form& m) {
                             QWidget* box = m.picThumb[3]->viewport();
                             QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, box->rect().center());
                         }},
        WriteBackCommand{"NextPageButton",
                         [](Main_Form& m) { m.menus->button(QStringLiteral("NextPage"))->trigger(); }},
        WriteBackCommand{"ThumbnailScroll",
                         [](Main_Form& m) { m.vscThumb->triggerAction(QAbstractSlider::SliderPageStepAdd); }},
        WriteBackCommand{"InsertSeparator",
                         [](Main_Form& m) {
                             m.menus->mnuInsertSeparator->setEnabled(true);
                             m.menus->mnuInsertSeparator->trigger();
                         }},
        WriteBackCommand{"AppendSeparator",
                         [](Main_Form& m) {
                             m.menus->mnuAppendSeparator->setEnabled(true);
                             m.menus->mnuAppendSeparator->trigger();
                         }},
        WriteBackCommand{"Profile", [](Main_Form& m) { m.menus->mnuProfile->trigger(); }}),
    [](const testing::TestParamInfo<WriteBackCommand>& info) { return info.param.name; });
} // namespace
