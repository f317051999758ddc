// An import batch as the operator brings it in on a fresh machine: the shipped settings,
// the "Import Files" job, its Import (File > Import Image once a document is open) and
// the files chosen in the file dialog,
// among them files that cannot be imported (empty, not an image) and a JPEG cut short in
// a transfer. The good files' pages arrive in their order, each refused file is named
// with its reason in one message, and the part of the cut-short JPEG that is there is
// kept with a word that it was cut short. Combining uses a file of the run's own.
#include "capture/CaptureGlobals.h"
#include "forms/Import_Form.h"
#include "forms/Job_Form.h"
#include "foundation/DateTime_Code.h"
#include "foundation/MsgBox.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "settings/VelmoraSettings_Class.h"
#include "startup/StartUpTestSupport.h"
#include "support/FileDialogAnswers.h"
#include "support/MsgBoxRecorder.h"
#include "support/PdfTestFiles.h"
#include "support/TempFolder.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {
constexpr int kHeight = 400;
// The "Import Files" job of the shipped settings renders PDF pages at this resolution.
constexpr int kPdfDpi = 200;

enum class Kind { Tiff, Png, Pdf, Jpeg, CutJpeg, Empty, NotAnImage };

// A file of the batch: its kind and the widths of its pages (every page of the test has
// a width of its own, so the pages that arrive tell which file they came from).
struct BatchFile
{
    const char* name;
    Kind kind;
    QList<int> widths;
};

class ImportBatchTest : public StartUpRunTest<>
{
protected:
    void SetUp() override
    {
        removeDataFolders();
        StartUpRunTest::SetUp();
        baseHook = MsgBoxTesting::setModalHook([this](QWidget& window) {
            modals << window.objectName();
            if (auto* import = qobject_cast<Import_Form*>(&window)) {
                import->Import_Button->click();
                return 0;
            }
            if (auto* jobWindow = qobject_cast<Job_Form*>(&window)) {
                EXPECT_TRUE(jobWindow->cmdImportFile->isEnabled());
                jobWindow->cmdImportFile->click();
                return 0;
            }
            auto* dialog = qobject_cast<QFileDialog*>(&window);
            if (!dialog || files.isEmpty()) return 0;
            FileDialogAnswers::selectFiles(*dialog, files);
            return int(QDialog::Accepted);
        });
        // The operator's job: the shipped "Import Files", started from the command line
        // (its first file dialog closed without a choice).
        int exitCode = -1;
        ASSERT_TRUE(Globals_Code::StartUp(QStringLiteral("-IMPORT \"Import Files\""), &exitCode, program.path()));
        main = Main_Form::instance();
        ASSERT_NE(main, nullptr);
        job = RequireSettings().CurrentJob();
        ASSERT_NE(job, nullptr);
        ASSERT_EQ(job->name(), QStringLiteral("Import Files"));
        ASSERT_FALSE(main->isDocumentLoaded());
        boxes = std::make_unique<MsgBoxRecorder>(MsgBoxResult::OK);
    }
    void TearDown() override
    {
        boxes.reset();
        MsgBoxTesting::setModalHook(baseHook);
        StartUpRunTest::TearDown();
    }

    // Writes the files, each made a minute after the one before, and returns their paths.
    QStringList write(const QList<BatchFile>& batch)
    {
        QStringList paths;
        QDateTime made(QDate(2024, 3, 1), QTime(9, 0));
        for (const BatchFile& f : batch) {
            const QString path = picked.file(QLatin1String(f.name));
            paths << path;
            switch (f.kind) {
            case Kind::Empty:
                picked.write(QLatin1String(f.name), QByteArray());
                break;
            case Kind::NotAnImage:
                picked.write(QLatin1String(f.name),
                             "<html><body>The document you asked for has moved.</body></html>\n");
                break;
            case Kind::Pdf: {
                QList<PdfTestFiles::Page> pages;
                for (int w : f.widths) {
                    PdfTestFiles::Page page;
                    page.widthPoints = w * 72.0 / kPdfDpi;
                    page.heightPoints = kHeight * 72.0 / kPdfDpi;
                    page.background = QColor(200, 220, 240);
                    pages << page;
                }
                picked.write(QLatin1String(f.name), PdfTestFiles::document(pages));
                break;
            }
            default: {
                ImageControl control;
                control.setSaveFileName(path);
                control.setSaveFileType(f.kind == Kind::Tiff  ? ImageControl::SaveFileType::Tiff
                                        : f.kind == Kind::Png ? ImageControl::SaveFileType::Png
                                                              : ImageControl::SaveFileType::Jpeg);
                for (int i = 0; i < f.widths.size(); ++i) {
                    // Text from top to bottom, so that every part of a page holds something.
                    QImage canvas = TestPages::canvas(f.widths[i], kHeight);
                    TestPages::paintText(canvas, QRect(10, 10, f.widths[i] - 20, kHeight - 20));
                    control.assignImage(TestPages::page(canvas, f.kind == Kind::Tiff ? 1 : 24));
                    control.setAppendOnSave(i > 0);
                    EXPECT_TRUE(control.save()) << f.name << ": " << control.lastError().toStdString();
                }
                if (f.kind == Kind::CutJpeg) {
                    const QByteArray whole = TempFolder::read(path);
                    picked.write(QLatin1String(f.name), whole.left(whole.size() / 2));
                }
            }
            }
            EXPECT_TRUE(DateTime_Code::SetFileCreationDateTime(path, made)) << f.name;
            made = made.addSecs(60);
        }
        return paths;
    }

    QString workingFile() const { return RequireUserSettings().TempFilePath(0); }

    // File > Import Image, as the operator chooses it; with no document it is off, and
    // the operator presses the job's button (or, without the job buttons, takes the job
    // window's Import through the toolbar's New Document).
    void importFromTheMenu()
    {
        QAction* import = main->menus->mnuImport;
        if (import->isEnabled()) {
            import->trigger();
            return;
        }
        // The shipped settings show the job buttons: the operator presses the job's own.
        if (main->JobButtons_Frame->isVisibleTo(main)) {
            for (QPushButton* button : main->Job_Button)
                if (button->isVisible() && button->text().contains(job->name())) {
                    button->click();
                    return;
                }
        }
        QAction* newDocument = main->menus->button(QStringLiteral("ScanNew"));
        ASSERT_NE(newDocument, nullptr);
        ASSERT_TRUE(newDocument->isEnabled());
        newDocument->trigger();
    }

    ModalHook baseHook;
    std::unique_ptr<MsgBoxRecorder> boxes;
    Main_Form* main = nullptr;
    JobSettings_Class* job = nullptr;
    TempFolder picked;
    QStringList files; // the file dialog's answer
};

struct BatchCase
{
    const char* label;
    QList<BatchFile> batch; // in the order the files were made
    bool deleteAfterImport;
    QList<int> pages;     // the widths of the pages that arrive, in order
    QStringList prompts;  // the messages, in order
    QStringList imported; // the files that went in (deleted when the job deletes them)
};

class ImportBatchCases : public ImportBatchTest, public ::testing::WithParamInterface<BatchCase>
{
};

const QString kCutJpegWord = QStringLiteral(
    "photo.jpg was cut short: the part of the picture that the file holds was imported, the rest of its "
    "page is left blank.");

TEST_P(ImportBatchCases, TheGoodFilesComeInAndEachRefusedFileIsNamedWithItsReason)
{
    const BatchCase& c = GetParam();
    job->setDeleteFileAfterImporting(c.deleteAfterImport);
    files = write(c.batch);
    // The operator picks them in an order of their own; the pages come in the files' order.
    std::reverse(files.begin(), files.end());

    importFromTheMenu();

    EXPECT_EQ(boxes->prompts(), c.prompts);
    for (const MsgBoxRequest& r : boxes->requests()) {
        if (r.prompt.contains(QStringLiteral(" not imported")) || r.prompt.contains(QStringLiteral("cut short"))) {
            EXPECT_EQ(r.title, QStringLiteral("Import Image"));
        }
    }
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), c.pages);
    EXPECT_EQ(main->isDocumentLoaded(), !c.pages.isEmpty());
    for (const BatchFile& f : c.batch) {
        const bool imported = c.imported.contains(QLatin1String(f.name));
        EXPECT_EQ(QFileInfo::exists(picked.file(QLatin1String(f.name))), !(imported && c.deleteAfterImport))
            << f.name << (imported ? " went in" : " was refused: it stays where it was");
    }
    if (!c.pages.isEmpty()) {
        EXPECT_TRUE(c.imported.contains(QFileInfo(Startup().OpenedFilePath).fileName()))
            << "the document is named after a file that went in";
    }

    // The cut-short JPEG's page: the part the file holds, then white paper (never the
    // middle grey of data that is not there).
    const qsizetype cut =
        std::find_if(c.batch.begin(), c.batch.end(), [](const BatchFile& f) { return f.kind == Kind::CutJpeg; }) -
        c.batch.begin();
    if (cut == c.batch.size()) return;
    const qsizetype page = c.pages.indexOf(c.batch[cut].widths.front());
    ASSERT_GE(page, 0);
    ImageControl control;
    ASSERT_TRUE(control.load(workingFile(), int(page) + 1));
    const QImage pixels = TestPages::pixels(control.image());
    const auto inkInRows = [&](int from, int to) {
        int ink = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < pixels.width(); ++x)
                if (qGray(pixels.pixel(x, y)) < 100) ++ink;
        return ink;
    };
    const auto greyRows = [&] {
        int rows = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            bool grey = true;
            for (int x = 0; x < pixels.width() && grey; ++x)
                grey = std::abs(qGray(pixels.pixel(x, y)) - 128) < 8;
            rows += grey;
        }
        return rows;
    };
    EXPECT_GT(inkInRows(0, kHeight / 5), 0) << "the top of the picture is kept";
    EXPECT_EQ(inkInRows(kHeight * 9 / 10, kHeight), 0) << "the part that is not there is blank";
    EXPECT_EQ(greyRows(), 0);
}

const QString kCombine6 = QStringLiteral("Combine the 6 selected files?");

INSTANTIATE_TEST_SUITE_P(
    Batches, ImportBatchCases,
    ::testing::Values(
        BatchCase{"GoodBadAndCutShort",
                  {{"letter.tif", Kind::Tiff, {300, 302}},
                   {"empty.tif", Kind::Empty, {}},
                   {"photo.png", Kind::Png, {500}},
                   {"invoice.pdf", Kind::NotAnImage, {}},
                   {"form.pdf", Kind::Pdf, {420}},
                   {"photo.jpg", Kind::CutJpeg, {360}}},
                  false,
                  {300, 302, 500, 420, 360},
                  {kCombine6, QStringLiteral("2 of the 6 selected files were not imported:\r\n"
                                             "empty.tif: the file is empty\r\n"
                                             "invoice.pdf: it is not an image or PDF file\r\n\r\n") +
                                  kCutJpegWord},
                  {"letter.tif", "photo.png", "form.pdf", "photo.jpg"}},
        // The job deletes what it imported: the refused files stay.
        BatchCase{"DeletedAfterImportOnlyTheGoodOnes",
                  {{"empty.tif", Kind::Empty, {}},
                   {"a.tif", Kind::Tiff, {310}},
                   {"notes.png", Kind::NotAnImage, {}},
                   {"b.png", Kind::Png, {330}},
                   {"c.pdf", Kind::Pdf, {350, 352}},
                   {"d.tif", Kind::Tiff, {370}}},
                  true,
                  {310, 330, 350, 352, 370},
                  {kCombine6, QStringLiteral("2 of the 6 selected files were not imported:\r\n"
                                             "empty.tif: the file is empty\r\n"
                                             "notes.png: it is not an image or PDF file")},
                  {"a.tif", "b.png", "c.pdf", "d.tif"}},
        BatchCase{"NothingUsable",
                  {{"empty.tif", Kind::Empty, {}}, {"invoice.pdf", Kind::NotAnImage, {}}},
                  true,
                  {},
                  {QStringLiteral("Combine the 2 selected files?"),
                   QStringLiteral("None of the 2 selected files could be imported:\r\n"
                                  "empty.tif: the file is empty\r\n"
                                  "invoice.pdf: it is not an image or PDF file")},
                  {}},
        BatchCase{"OneFileCutShort",
                  {{"photo.jpg", Kind::CutJpeg, {360}}},
                  false,
                  {360},
                  {kCutJpegWord},
                  {"photo.jpg"}},
        BatchCase{"OneEmptyFile",
                  {{"empty.tif", Kind::Empty, {}}},
                  true,
                  {},
                  {QStringLiteral("Failed to import empty.tif.  The file is empty")},
                  {}}),
    [](const auto& info) { return std::string(info.param.label); });

// Pages imported by a job that deletes the files it imported exist only in the working
// document: File > Close asks before they go, as it does for scanned pages, and pages the
// operator discards are kept in the Deleted folder. Files that stay where they were need
// no question.
class ImportThenClose : public ImportBatchTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ImportThenClose, ClosingAsksBeforePagesWhoseFilesWereDeletedGo)
{
    const bool deleteAfterImport = GetParam();
    job->setDeleteFileAfterImporting(deleteAfterImport);
    files = write({{"letter.tif", Kind::Tiff, {300, 302}}});
    importFromTheMenu();
    ASSERT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 302})) << boxes->prompts().join(u'|').toStdString();
    ASSERT_EQ(QFileInfo::exists(files.front()), !deleteAfterImport);
    const QStringList importPrompts = boxes->prompts();
    boxes->queueAnswer(MsgBoxResult::No); // discard the pages

    main->menus->mnuClose->trigger();
    const QStringList prompts = boxes->prompts().mid(importPrompts.size());

    EXPECT_FALSE(main->isDocumentLoaded());
    const QDir deleted(RequireUserSettings().DeleteDirectory());
    const QStringList kept = deleted.entryList(QDir::Files);
    if (deleteAfterImport) {
        ASSERT_EQ(prompts.size(), 1) << prompts.join(u'|').toStdString();
        EXPECT_TRUE(prompts.front().startsWith(QStringLiteral("Do you want save these unprofiled")));
        ASSERT_EQ(kept.size(), 1) << kept.join(u' ').toStdString();
        EXPECT_EQ(TiffFile::pageCount(deleted.filePath(kept.front())), 2);
    } else {
        EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'|').toStdString();
        EXPECT_TRUE(kept.isEmpty()) << kept.join(u' ').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Import, ImportThenClose, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "FilesDeletedAfterImport" : "FilesKept");
});

// Combining uses a file of the run's own in the cache folder: a "multi.tif" of another
// run (or another program) in the temporary or cache folder is left alone, two runs never
// share a file, and nothing is left behind.
TEST_F(ImportBatchTest, CombiningRunsEachUseAPrivateFileAndLeaveNothingBehind)
{
    const QString cache = RequireUserSettings().CachePath();
    const QStringList folders = {QDir::tempPath(), cache};
    const QByteArray another = "another run's combined file";
    for (const QString& folder : folders) {
        QFile sentinel(QDir(folder).filePath(QStringLiteral("multi.tif")));
        ASSERT_TRUE(sentinel.open(QIODevice::WriteOnly));
        sentinel.write(another);
    }
    const auto listing = [&] {
        std::set<QString> names;
        for (const QString& folder : folders)
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                names.insert(QDir(folder).filePath(name));
        return names;
    };
    // The files that appear while an import runs (the window's events flow while the
    // combination shows its progress).
    const auto filesDuringImport = [&] {
        const std::set<QString> before = listing();
        std::set<QString> seen;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (const QString& name : listing())
                if (!before.count(name)) seen.insert(name);
        });
        watch.start(0);
        importFromTheMenu();
        watch.stop();
        return seen;
    };

    files = write({{"one.tif", Kind::Tiff, {300}}, {"two.png", Kind::Png, {320}}});
    const std::set<QString> first = filesDuringImport();
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320}));
    files = write({{"three.tif", Kind::Tiff, {340}}, {"four.png", Kind::Png, {360}}});
    const std::set<QString> second = filesDuringImport();
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320, 340, 360}));

    EXPECT_FALSE(first.empty()) << "the combination was watched";
    EXPECT_FALSE(second.empty());
    for (const QString& name : first)
        EXPECT_FALSE(second.count(name)) << name.toStdString() << " served both runs";
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_EQ(TempFolder::read(QDir(folder).filePath(QStringLiteral("multi.tif"))), another);
        // Only the working document's own files stay.
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            EXPECT_FALSE(name.startsWith(QStringLiteral("~Velmora"))) << name.toStdString() << " left behind";
    }
}
} // namespace
