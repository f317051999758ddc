// File import into the working document: the File menu's "Import Image" and the job's
// import-file action, over real TIFF, JPEG, PNG, BMP, GIF and PDF files written here; the
// file dialog, the import window and the questions are answered by the fixture.
#include "audit/Audit_Code_Database.h"
#include "capture/CaptureGlobals.h"
#include "capture/CleanUp_Code.h"
#include "capture/CompanionFiles.h"
#include "capture/IndexFile_Class.h"
#include "forms/Import_Form.h"
#include "forms/Job_Form.h"
#include "forms/Progress_Dialog.h"
#include "foundation/StartupGlobals.h"
#include "indexing/IndexingGlobals.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/ProfileGlobals.h"
#include "platform/db/DbConnection.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/TiffFile.h"
#include "platform/pdf/PdfImport.h"
#include "recognition/OCR_Code_CaptureOrientation.h"
#include "settings/VelmoraSettings_Class.h"
#include "settings/ZDX_Class.h"
#include "settings/ZDX_Field_Class.h"
#include "settings/ZDX_Fields_Collection.h"
#include "support/BlackOutChecks.h"
#include "support/CoveredLetter.h"
#include "support/FileDialogAnswers.h"
#include "support/ImmutableFile.h"
#include "support/MainFormTestBase.h"
#include "support/MarksKept.h"
#include "support/OcrProgramFolder.h"
#include "support/PdfTestFiles.h"
#include "support/StateWait.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
constexpr int kHeight = 300;
// Converted PDF pages come out at this resolution, so a page of w * 0.72 points is w
// pixels wide.
constexpr int kPdfDpi = 100;
const QByteArray kImportJob = "PDFImportResolution=100";

class ImportWindowTest : public MainFormTestBase
{
protected:
    ImportWindowTest() : MainFormTestBase(MsgBoxResult::OK) {}
    void SetUp() override
    {
        MainFormTestBase::SetUp();
        if (HasFatalFailure()) return;
        Profiling() = ProfilingGlobals{};
        useImportJob("");
        ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    }
    void TearDown() override
    {
        Audit_Code::DropWriterConnection();
        MainFormTestBase::TearDown();
    }
    void useImportJob(const QByteArray& keys) { useJob(kImportJob + "\r\n" + keys); }

    int answerModal(QWidget& window) override
    {
        shown << QString::fromLatin1(window.metaObject()->className());
        if (auto* dialog = qobject_cast<QFileDialog*>(&window)) {
            dialogFilters = dialog->nameFilters();
            dialogFolder = dialog->directory().absolutePath();
            if (chosen.isEmpty()) return int(QDialog::Rejected);
            FileDialogAnswers::selectFiles(*dialog, chosen);
            return int(QDialog::Accepted);
        }
        if (auto* window_ = qobject_cast<Import_Form*>(&window)) {
            windowAction(*window_);
            return 0;
        }
        if (auto* job = qobject_cast<Job_Form*>(&window)) {
            if (jobWindowAction) jobWindowAction(*job);
            return 0;
        }
        return 0;
    }

    // Page widths tell the pages apart: every imported page has a width of its own.
    // Writes a file of one page per width (TIFF and PDF may hold several) in the format of
    // the name's extension.
    QString imageFile(const QString& name, const QList<int>& widths)
    {
        const QString path = tmp.file(name);
        const QString ext = QFileInfo(name).suffix().toLower();
        if (ext == QStringLiteral("pdf")) {
            QList<PdfTestFiles::Page> pages;
            for (int w : widths) {
                PdfTestFiles::Page page;
                page.widthPoints = w * 72.0 / kPdfDpi;
                page.heightPoints = kHeight * 72.0 / kPdfDpi;
                page.background = QColor(200, 220, 240);
                pages << page;
            }
            tmp.write(name, PdfTestFiles::document(pages));
            return path;
        }
        ImageControl control;
        control.setSaveFileName(path);
        for (int i = 0; i < widths.size(); ++i) {
            QImage canvas = TestPages::canvas(widths[i], kHeight);
            TestPages::paintText(canvas, QRect(20, 20, widths[i] - 40, kHeight - 40));
            int bits = 24;
            if (ext == QStringLiteral("tif")) {
                control.setSaveFileType(ImageControl::SaveFileType::Tiff);
                control.setTiffCompression(ImageControl::kTiffBilevel);
                bits = 1;
            } else if (ext == QStringLiteral("jpg")) {
                control.setSaveFileType(ImageControl::SaveFileType::Jpeg);
            } else if (ext == QStringLiteral("png")) {
                control.setSaveFileType(ImageControl::SaveFileType::Png);
            } else if (ext == QStringLiteral("bmp")) {
                control.setSaveFileType(ImageControl::SaveFileType::Bmp);
            } else {
                control.setSaveFileType(ImageControl::SaveFileType::Gif);
                bits = 8;
            }
            control.assignImage(TestPages::page(canvas, bits));
            control.setAppendOnSave(i > 0);
            EXPECT_TRUE(control.save()) << name.toStdString() << ": " << control.lastError().toStdString();
        }
        return path;
    }
    // The import window's answer: insert before a page (its text), or append.
    void insertBefore(const QString& page)
    {
        windowAction = [page](Import_Form& w) {
            ASSERT_TRUE(w.InsertPages_OptionButton->isEnabled());
            w.InsertPages_OptionButton->click();
            w.InsertBeforePage_TextBox->setText(page);
            w.Import_Button->click();
        };
    }
    QStringList prompts() const { return boxes.prompts(); }
    int currentWorkRows()
    {
        Db::Connection c;
        const Audit_Code::AuditDatabase db = Audit_Code::CurrentAuditDatabase();
        EXPECT_TRUE(Audit_Code::OpenAuditConnection(c, db.path, db.useOdbc, db.dsn, db.user, db.password));
        const Db::Recordset r = c.query(QStringLiteral("select count(*) from Current_Work"));
        return r.isNull() ? -1 : r.row(0)[0].toInt();
    }
    QString combinedFile() const { return QDir::temp().filePath(QStringLiteral("multi.tif")); }

    QStringList chosen; // the file dialog's answer (none: cancelled)
    std::function<void(Import_Form&)> windowAction = [](Import_Form& w) { w.Import_Button->click(); };
    std::function<void(Job_Form&)> jobWindowAction;
    QStringList shown; // modal windows by class, in order
    QStringList dialogFilters;
    QString dialogFolder;
};

// The formats, with the pages a file of each may hold.
struct FormatCase
{
    const char* ext;
    bool multiPage;
};

class ImportFormatTest : public ImportWindowTest, public ::testing::WithParamInterface<FormatCase>
{
protected:
    QList<int> widthsFor(int first) const
    {
        return GetParam().multiPage ? QList<int>{first, first + 2} : QList<int>{first};
    }
    QString name(const char* base) const
    {
        return QString::fromLatin1(base) + u'.' + QLatin1StringView(GetParam().ext);
    }
};

TEST_P(ImportFormatTest, OneFileStartsTheDocumentSeveralAreCombinedAndInsertGoesBeforeThePage)
{
    // One file with no document loaded: imported at once, without the window.
    const QList<int> a = widthsFor(310);
    chosen = {imageFile(name("first"), a)};
    form->mnuImport_Click();
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Import_Form")));
    ASSERT_TRUE(form->isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), a);
    const StartupGlobals& s = Startup();
    EXPECT_EQ(s.OpenedFilePath, chosen.front());
    EXPECT_EQ(s.InputFileName, name("first"));
    EXPECT_EQ(s.InputFileBaseName, QStringLiteral("first"));
    EXPECT_EQ(s.InputSubFolder, QFileInfo(tmp.path()).fileName());
    EXPECT_EQ(dialogFilters.size(), 7);

    // Two files appended: one question, then one combined set of pages after the others.
    const QList<int> b = widthsFor(330), c = widthsFor(350);
    chosen = {imageFile(name("second"), b), imageFile(name("third"), c)};
    ASSERT_TRUE(form->menus->mnuImport->isEnabled());
    form->menus->mnuImport->trigger();
    ASSERT_EQ(prompts(), QStringList{QStringLiteral("Combine the 2 selected files?")});
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("Multiple files selected"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Import_Form")));
    QList<int> pages = TiffTestFiles::pageWidths(workingFile());
    ASSERT_EQ(pages.size(), a.size() + b.size() + c.size());
    EXPECT_EQ(pages.mid(0, a.size()), a);
    QList<int> added = pages.mid(a.size()), expected = b + c;
    std::sort(added.begin(), added.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(added, expected);
    EXPECT_TRUE(s.OpenedFilePath.isEmpty()) << "pages added to a document come from no opened file";
    EXPECT_FALSE(QFileInfo::exists(combinedFile()));

    // Insert before page 2: the file's pages in their order in front of page 2.
    const QList<int> d = widthsFor(370);
    chosen = {imageFile(name("fourth"), d)};
    insertBefore(QStringLiteral("2"));
    form->mnuImport_Click();
    EXPECT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), pages.mid(0, 1) + d + pages.mid(1));
    EXPECT_TRUE(form->menus->mnuUndoAll->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Formats, ImportFormatTest,
                         ::testing::Values(FormatCase{"tif", true}, FormatCase{"jpg", false},
                                           FormatCase{"png", false}, FormatCase{"bmp", false},
                                           FormatCase{"gif", false}, FormatCase{"pdf", true}),
                         [](const auto& info) { return std::string(info.param.ext); });

// Files chosen together are combined in the order they were written; files written within
// one second (a scanner's output) go in by name, as the operator sees them listed.
TEST_F(ImportWindowTest, FilesWrittenInOneSecondAreCombinedInNameOrder)
{
    const QDateTime second(QDate(2024, 3, 5), QTime(10, 20, 30));
    const QDateTime earlier = second.addSecs(-60);
    struct Written
    {
        const char* name;
        int width;
        QDateTime time;
    };
    // "e" was written a minute before the others, so it comes first whatever its name.
    const Written files[] = {{"a.tif", 300, second},
                             {"b.tif", 320, second},
                             {"c.tif", 340, second.addMSecs(400)},
                             {"d.tif", 360, second.addMSecs(900)},
                             {"e.tif", 380, earlier}};
    chosen.clear();
    for (const Written& f : files) {
        chosen << imageFile(QString::fromLatin1(f.name), {f.width});
        QFile file(chosen.back());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(f.time, QFileDevice::FileModificationTime));
    }
    form->mnuImport_Click();
    ASSERT_EQ(prompts(), QStringList{QStringLiteral("Combine the 5 selected files?")});
    ASSERT_TRUE(form->isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{380, 300, 320, 340, 360}));
}

// A damaged file of each format is refused with one clear message; the working document
// and the file stay as they were, also when the job deletes imported files. In a batch it
// is left out and named, and the other files come in.
class ImportDamagedTest : public ImportWindowTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(ImportDamagedTest, LeavesTheDocumentAndTheFileAlone)
{
    useImportJob("DeleteFileAfterImporting=True");
    loadBilevel(QStringLiteral("doc.tif"), seeds(2));
    const QList<QByteArray> before = TiffTestFiles::fingerprints(workingFile());
    const QString name = QStringLiteral("damaged.") + QLatin1StringView(GetParam());
    // The right signature, then nothing usable.
    QByteArray bytes = QByteArray::fromHex(QByteArrayLiteral("49492a0008000000")) + QByteArray(64, 'x');
    if (name.endsWith(QStringLiteral("pdf"))) bytes = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog";
    if (name.endsWith(QStringLiteral("jpg"))) bytes = QByteArray::fromHex("ffd8ffe0") + QByteArray(64, 'x');
    if (name.endsWith(QStringLiteral("png")))
        bytes = QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(32, 'x');
    if (name.endsWith(QStringLiteral("gif"))) bytes = "GIF89a" + QByteArray(32, 'x');
    if (name.endsWith(QStringLiteral("bmp"))) bytes = "BM" + QByteArray(32, 'x');
    chosen = {tmp.write(name, bytes)};

    form->mnuImport_Click();
    ASSERT_FALSE(boxes.requests().isEmpty());
    const MsgBoxRequest& last = boxes.requests().back();
    EXPECT_EQ(last.prompt, QStringLiteral("Failed to import ") + name +
                               QStringLiteral(".  The file is not a supported image format or is corrupt"));
    EXPECT_EQ(last.style, MsgBoxStyle::Critical);
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), before);
    EXPECT_TRUE(QFileInfo::exists(chosen.front()));
    EXPECT_TRUE(Startup().OpenedFilePath.isEmpty());

    // With a good file beside it, the good file comes in and the damaged one is named
    // with its reason; it stays where it was while the imported one is deleted.
    chosen << imageFile(QStringLiteral("good.tif"), {300});
    const qsizetype asked = boxes.requests().size();
    form->mnuImport_Click();
    ASSERT_GT(boxes.requests().size(), asked + 1) << "the question, then the refusal";
    EXPECT_EQ(boxes.requests()[asked].prompt, QStringLiteral("Combine the 2 selected files?"));
    EXPECT_EQ(boxes.requests().back().prompt,
              QStringLiteral("1 of the 2 selected files was not imported:\r\n") + name +
                  QStringLiteral(": it is damaged or not in a supported image format"));
    EXPECT_EQ(boxes.requests().back().title, QStringLiteral("Import Image"));
    const QList<QByteArray> after = TiffTestFiles::fingerprints(workingFile());
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.mid(0, before.size()), before);
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()).back(), 300);
    EXPECT_TRUE(QFileInfo::exists(chosen[0]));
    EXPECT_FALSE(QFileInfo::exists(chosen[1]));
    EXPECT_FALSE(QFileInfo::exists(combinedFile()));
}

INSTANTIATE_TEST_SUITE_P(Formats, ImportDamagedTest,
                         ::testing::Values("tif", "jpg", "png", "bmp", "gif", "pdf"));

// Rendering a PDF takes a while: its import shows "Loading PDF" with Cancel, the window's
// events go on while the helper renders (here a helper whose rendering never ends), and
// Cancel stops the helper and leaves the working document as it was, with no message.
TEST_F(ImportWindowTest, APdfImportShowsProgressKeepsTheWindowLiveAndCancelKeepsTheDocument)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(2));
    const QList<QByteArray> before = TiffTestFiles::fingerprints(workingFile());
    const QString pdf = imageFile(QStringLiteral("slow.pdf"), {300, 320});
    // The real helper opens the file; its rendering hangs until it is killed.
    const QString helper = tmp.write(QStringLiteral("hanging-helper"),
                                     "#!/bin/sh\n[ \"$1\" = pdf-render ] && exec sleep 600\nexec \"" +
                                         QFile::encodeName(DecodeWorker::helperProgram()) + "\" \"$@\"\n");
    QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    DecodeWorker::Options options = PdfImport::importOptions();
    options.program = helper;
    const DecodeWorker::Options saved = PdfImport::Testing::setImportOptions(options);

    // When the progress window shows, a timer starts; it can only tick while the window's
    // events go on, and at its third tick it presses Cancel.
    struct Operator : QObject
    {
        QStringList shown;
        bool cancelOffered = false;
        int ticks = 0;
        QTimer timer;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* progress = qobject_cast<Progress_Dialog*>(watched);
            if (event->type() != QEvent::Show || !progress) return false;
            shown << progress->windowTitle();
            cancelOffered = progress->Cancel_Button->isEnabled();
            timer.setInterval(10);
            timer.callOnTimeout(this, [this, progress] {
                if (++ticks == 3) progress->Cancel_Button->click();
            });
            timer.start();
            return false;
        }
    } operatorAt;
    qApp->installEventFilter(&operatorAt);
    chosen = {pdf};
    form->menus->mnuImport->trigger();
    qApp->removeEventFilter(&operatorAt);
    operatorAt.timer.stop();
    PdfImport::Testing::setImportOptions(saved);

    EXPECT_EQ(operatorAt.shown.value(0), QStringLiteral("Loading PDF"));
    EXPECT_TRUE(operatorAt.cancelOffered);
    EXPECT_GE(operatorAt.ticks, 3) << "the window went on while the page was rendered";
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), before);
    EXPECT_FALSE(QFileInfo::exists(RequireUserSettings().TempFilePath(1))) << "no half document is left";

    // The next import of the same file goes through.
    form->menus->mnuImport->trigger();
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()).mid(2), (QList<int>{300, 320}));
}

// The page box: each refusal names what is wrong, nothing is asked or imported, and the
// window stays for another try.
TEST_F(ImportWindowTest, InsertBeforePageMustBeAPageNumber)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "Please insert a page number."},
        {"x", "Invalid Insert Before Page Number, please re-enter.  Value must be greater than 0."},
        {"99999999999", "Invalid Insert Before Page Number, please re-enter.  Value must be greater than 0."},
        {"0", "Insert Before Page Number must be greater than 0"},
        {"-4", "Insert Before Page Number must be greater than 0"},
    };
    loadBilevel(QStringLiteral("doc.tif"), seeds(3));
    const QList<QByteArray> before = TiffTestFiles::fingerprints(workingFile());
    chosen = {imageFile(QStringLiteral("new.tif"), {300})};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        shown.clear();
        const qsizetype asked = boxes.requests().size();
        bool stillProcessing = true;
        windowAction = [&](Import_Form& w) {
            w.InsertPages_OptionButton->click();
            w.InsertBeforePage_TextBox->setText(QString::fromLatin1(c.text));
            w.Import_Button->click();
            stillProcessing = w.StillProcessing();
        };
        form->mnuImport_Click();
        ASSERT_EQ(boxes.requests().size(), asked + 1);
        EXPECT_EQ(boxes.requests().back().prompt, QString::fromLatin1(c.message));
        EXPECT_EQ(boxes.requests().back().title, QApplication::applicationName());
        EXPECT_EQ(shown, QStringList{QStringLiteral("Import_Form")}) << "no file dialog";
        EXPECT_FALSE(stillProcessing);
    }
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), before);

    // A page past the end appends.
    insertBefore(QStringLiteral("9"));
    form->mnuImport_Click();
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()).back(), 300);
}

// Cancel at each question imports nothing and leaves no combined file behind; the job's
// action then reports that nothing was imported and, with no document, calls the job
// panel back.
TEST_F(ImportWindowTest, CancelAtAnyPointImportsNothing)
{
    loadBilevel(QStringLiteral("doc.tif"), seeds(2));
    const QList<QByteArray> before = TiffTestFiles::fingerprints(workingFile());
    const QString one = imageFile(QStringLiteral("one.tif"), {300}),
                  two = imageFile(QStringLiteral("two.tif"), {320});

    windowAction = [](Import_Form& w) { w.Cancel_Button->click(); };
    chosen = {one};
    form->mnuImport_Click();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Import_Form")});

    windowAction = [](Import_Form& w) { w.Import_Button->click(); };
    chosen.clear(); // the file dialog is cancelled
    form->mnuImport_Click();

    chosen = {one, two};
    boxes.queueAnswer(MsgBoxResult::Cancel);
    form->mnuImport_Click();
    EXPECT_EQ(prompts(), QStringList{QStringLiteral("Combine the 2 selected files?")});
    EXPECT_FALSE(QFileInfo::exists(combinedFile()));
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), before);

    form->gxClearForm(true, false);
    chosen.clear();
    EXPECT_FALSE(form->FileImport());
    EXPECT_TRUE(form->JobButton_Timer->isActive());
    EXPECT_FALSE(form->isDocumentLoaded());
}

TEST_F(ImportWindowTest, AFileOfAnUnknownTypeIsRefusedByItsExtension)
{
    chosen = {tmp.write(QStringLiteral("notes.txt"), "some text")};
    form->mnuImport_Click();
    EXPECT_EQ(prompts(),
              QStringList{QStringLiteral("Unsupported file format txt.\r\nPlease select an image based "
                                         "file to import (e.g. bmp, gif, jpg, pdf, png, tif)")});
    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_TRUE(Startup().OpenedFilePath.isEmpty());
    // The job's action reports the refused file as nothing imported.
    EXPECT_FALSE(form->FileImport());
    EXPECT_EQ(boxes.requests().size(), 2);
}

// The job's import-file action, as a job button starts it: a new capture from the job's
// input folder that the document remembers as a file import, with the work-in-progress
// row and the files that came with the image in the job's work folder, where the index
// panel finds them under the image's name.
TEST_F(ImportWindowTest, TheJobsActionImportsFromItsInputFolderWithTheFilesBesideTheImage)
{
    const QString input = tmp.file(QStringLiteral("in")), output = tmp.file(QStringLiteral("out"));
    QDir().mkpath(input);
    QDir().mkpath(output);
    useImportJob("EnableScannerProcessing=False\r\nInputSource=2\r\n"
                 "ImportZoneExceptions=True\r\nOutputOriginalDocument=True\r\nDefInputDirectory=\"" +
                 input.toUtf8() + "\"\r\nDefOutputDirectory=\"" + output.toUtf8() + "\"");
    const QString image = imageFile(QStringLiteral("in/letter.tif"), {300, 320});
    tmp.write(QStringLiteral("in/letter.txt"), "\"Smith\",\"4711\"\r\n");
    tmp.write(QStringLiteral("in/letter.ze"), "2");
    chosen = {image};
    Startup().InputFilePath = QStringLiteral("left over");
    Capture().Cleanup.CaptureOrientation = 180;

    ASSERT_TRUE(form->StartJob(QStringLiteral("Scan")));
    EXPECT_EQ(form->lastJobRun().action, Main_FormJobButtonRules::JobAction::FileImport);
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
    EXPECT_EQ(dialogFolder, input);
    ASSERT_TRUE(form->isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320}));
    EXPECT_TRUE(form->doc.SourceIsFileImport);
    EXPECT_FALSE(form->doc.DocumentOpenedFromFile);
    EXPECT_EQ(Capture().CaptureSource, CaptureSourceType::FileImport);
    EXPECT_EQ(Capture().Cleanup.CaptureOrientation, -1) << "a new capture";
    EXPECT_TRUE(Startup().InputFilePath.isEmpty());
    EXPECT_TRUE(Profiling().StopPolling);
    EXPECT_EQ(currentWorkRows(), 1);

    const QString work = RequireSettings().JobWorkFlowFolder();
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/letter.ze")));
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/~original.tif")));
    IndexFile_Class index;
    index.setFileType(IndexFile_Class::SourceToIndexFileType(2, false));
    ASSERT_TRUE(index.setFilePath(CompanionFiles::OfBase(work + u'/' + Startup().InputFileBaseName,
                                                         IndexFile_Class::IndexExtension(index.FileType()))));
    EXPECT_EQ(index.Item(QStringLiteral("2")), QStringLiteral("4711"));
}

// The import cannot bring the input's index file beside the work file: the one an earlier
// input left there cannot be replaced (the immutable attribute). Nothing is imported, the
// operator is told which file was not copied, the input is not deleted, and the earlier
// values are not taken for this document's. Once the file can be replaced, the same import
// brings the input's own values (the control).
TEST_F(ImportWindowTest, AnInputWhoseIndexFileCannotBeBroughtIsNotImported)
{
    const QString input = tmp.file(QStringLiteral("in"));
    QDir().mkpath(input);
    useImportJob("EnableScannerProcessing=False\r\nInputSource=2\r\nDeleteFileAfterImporting=True\r\n"
                 "DefInputDirectory=\"" +
                 input.toUtf8() + "\"");
    const QString image = imageFile(QStringLiteral("in/letter.tif"), {300, 320});
    const QByteArray values = "\"Smith\",\"4711\"\r\n";
    tmp.write(QStringLiteral("in/letter.txt"), values);
    const QString work = RequireSettings().JobWorkFlowFolder();
    ASSERT_TRUE(QDir().mkpath(work));
    const QString earlier = work + QStringLiteral("/letter.txt");
    const QByteArray earlierValues = "\"Jones\",\"0815\"\r\n";
    {
        QFile f(earlier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(earlierValues) == earlierValues.size());
    }
    ImmutableFile stuck(earlier);
    if (!stuck.active()) GTEST_SKIP() << stuck.reason().toStdString();
    chosen = {image};
    form->mnuImport_Click();

    ASSERT_EQ(prompts().size(), 1) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(prompts().first().startsWith(QStringLiteral("The file ") + image +
                                             QStringLiteral(" was not imported: Cannot copy ") + input +
                                             QStringLiteral("/letter.txt to ") + earlier))
        << prompts().first().toStdString();
    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_TRUE(QFileInfo::exists(image)) << "the input stays for another import";
    EXPECT_EQ(TempFolder::read(earlier), earlierValues);

    stuck.release();
    form->mnuImport_Click();
    EXPECT_EQ(prompts().size(), 1) << prompts().join(u'|').toStdString();
    ASSERT_TRUE(form->isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320}));
    EXPECT_EQ(TempFolder::read(earlier), values);
    EXPECT_FALSE(QFileInfo::exists(image)) << "deleted once its pages are in";
}

// An input whose name holds a point keeps companion files of its own: the import copies
// "A.123.txt" and "A.123.ze" beside the work file, the index panel reads exactly those,
// and the next input "A.456" brings and reads its own values and exceptions.
TEST_F(ImportWindowTest, InputsWithAPointInTheirNameKeepTheirOwnCompanionFiles)
{
    const QString input = tmp.file(QStringLiteral("in")), output = tmp.file(QStringLiteral("out"));
    QDir().mkpath(input);
    QDir().mkpath(output);
    useSettings("\r\n[ZDX]\r\nZDXNames=\"Keyed\"\r\nLastZDXName=\"Keyed\"\r\n",
                kImportJob +
                    "\r\nEnableScannerProcessing=False\r\nInputSource=2\r\nImportZoneExceptions=True\r\n"
                    "DefInputDirectory=\"" +
                    input.toUtf8() + "\"\r\nDefOutputDirectory=\"" + output.toUtf8() + "\"");
    ZDX_Class& zdx = *root->CurrentZDX();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(zdx.Fields().AddNew(i, -1));
        zdx.Fields().item_index(i)->setName(QStringLiteral("F%1").arg(i + 1));
        zdx.Fields().item_index(i)->setPositionInFile(QString::number(i + 1));
    }
    const struct
    {
        const char* name;
        const char* values;
        const char* exceptions;
        bool firstDoubted, secondDoubted;
    } inputs[] = {
        {"A.123", "\"INV-123\",\"1.23\"\r\n", "2", false, true},
        {"A.456", "\"INV-456\",\"4.56\"\r\n", "1", true, false},
    };
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.name);
        const QString name = QString::fromLatin1(in.name);
        chosen = {imageFile(QStringLiteral("in/") + name + QStringLiteral(".tif"), {300})};
        tmp.write(QStringLiteral("in/") + name + QStringLiteral(".txt"), in.values);
        tmp.write(QStringLiteral("in/") + name + QStringLiteral(".ze"), in.exceptions);
        ASSERT_TRUE(form->StartJob(QStringLiteral("Scan")));
        ASSERT_TRUE(form->isDocumentLoaded());
        EXPECT_EQ(Startup().InputFileBaseName, name);

        const QString work = RequireSettings().JobWorkFlowFolder();
        EXPECT_EQ(TempFolder::read(work + u'/' + name + QStringLiteral(".txt")), QByteArray(in.values));
        EXPECT_EQ(TempFolder::read(work + u'/' + name + QStringLiteral(".ze")), QByteArray(in.exceptions));

        // The index panel opens on the ZDX and reads the input's index and exception files.
        Indexing() = IndexingGlobals{};
        form->fraZDX->show();
        QSignalSpy loaded(form->Load_Timer, &QTimer::timeout);
        form->SelectZDX(QStringLiteral("Keyed"), true);
        ASSERT_TRUE(loaded.wait(kStateWaitMs));
        QCoreApplication::processEvents();
        EXPECT_FALSE(prompts().contains(QStringLiteral("Missing Index Import file!")));
        EXPECT_EQ(form->FieldValue(0), QStringLiteral("INV-") + name.mid(2));
        EXPECT_EQ(form->FieldValue(1), QString::fromLatin1(in.values).section(u'"', 3, 3));
        EXPECT_EQ(zdx.Fields().item_index(0)->ValidationError(), in.firstDoubted);
        EXPECT_EQ(zdx.Fields().item_index(1)->ValidationError(), in.secondDoubted);
        ASSERT_TRUE(form->CloseDocument());
    }
}

// The job's clean-up runs on the imported pages only: the job's page order turns the
// imported file round once, and the pages already there keep their order.
TEST_F(ImportWindowTest, TheJobsPageOrderAppliesToTheImportedPagesOnly)
{
    useImportJob("ImageEnhancementEnabled=1\r\nPageOrder=1");
    loadBilevel(QStringLiteral("doc.tif"), seeds(2));
    const QList<int> before = TiffTestFiles::pageWidths(workingFile());
    chosen = {imageFile(QStringLiteral("three.tif"), {300, 310, 320})};
    form->mnuImport_Click();
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), before + QList<int>({320, 310, 300}));
}

// Pages the clean-up removes entirely import nothing, and the chosen files are deleted
// only once their pages are in the document.
TEST_F(ImportWindowTest, ImportedFilesAreDeletedOnlyOnceTheirPagesAreIn)
{
    useImportJob("DeleteFileAfterImporting=True\r\nImageEnhancementEnabled=1\r\nUseBatchScanning=True\r\n"
                 "SeperatorPageWhitePercent=5000\r\nRemoveExtraSeparators=True");
    loadBilevel(QStringLiteral("doc.tif"), seeds(2));
    const QList<QByteArray> before = TiffTestFiles::fingerprints(workingFile());
    ImageControl control;
    control.setSaveFileType(ImageControl::SaveFileType::Tiff);
    for (const char* name : {"black1.tif", "black2.tif"}) {
        control.assignImage(PixImage::blank(300, kHeight, 1, Qt::black));
        control.setSaveFileName(tmp.file(QLatin1StringView(name)));
        ASSERT_TRUE(control.save());
        chosen << tmp.file(QLatin1StringView(name));
    }
    form->mnuImport_Click();
    EXPECT_EQ(prompts().last(),
              QStringLiteral(
                  "After image enhancement was applied there were no pages remaining in the imported file"));
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), before);
    EXPECT_TRUE(QFileInfo::exists(chosen[0]) && QFileInfo::exists(chosen[1]));

    chosen = {imageFile(QStringLiteral("page.tif"), {300})};
    form->mnuImport_Click();
    EXPECT_EQ(TiffFile::pageCount(workingFile()), 3);
    EXPECT_FALSE(QFileInfo::exists(chosen[0]));
}

// New Document offers the job's file import in the job window; a job that does not import
// files does not show the button.
TEST_F(ImportWindowTest, TheJobWindowOffersTheImportOfAJobThatImportsFiles)
{
    const QString folder = tmp.file(QStringLiteral("io"));
    QDir().mkpath(folder);
    useImportJob("DefInputDirectory=\"" + folder.toUtf8() + "\"\r\nDefOutputDirectory=\"" + folder.toUtf8() +
                 "\"");
    chosen = {imageFile(QStringLiteral("io/page.png"), {300})};
    bool offered = false;
    jobWindowAction = [&](Job_Form& w) {
        offered = w.cmdImportFile->isVisible() || !w.cmdImportFile->isHidden();
        w.cmdImportFile->click();
    };
    form->tbrToolbar_ButtonClick(QStringLiteral("ScanNew"));
    EXPECT_TRUE(offered);
    ASSERT_TRUE(form->isDocumentLoaded());
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), QList<int>{300});

    form->gxClearForm(true, false);
    useImportJob("EnableImportFileProcessing=False");
    jobWindowAction = [&](Job_Form& w) { offered = !w.cmdImportFile->isHidden(); };
    form->tbrToolbar_ButtonClick(QStringLiteral("ScanNew"));
    EXPECT_FALSE(offered);
}

// The job window's Commit button commits the job's output folder: its files move into the
// commit folder and the operator is told how many.
TEST_F(ImportWindowTest, TheJobWindowsCommitButtonMovesTheOutputIntoTheCommitFolder)
{
    const QString folder = tmp.file(QStringLiteral("io"));
    const QString commit = tmp.file(QStringLiteral("committed"));
    QDir().mkpath(folder);
    useImportJob("DefInputDirectory=\"" + folder.toUtf8() + "\"\r\nDefOutputDirectory=\"" + folder.toUtf8() +
                 "\"\r\nOutputCommitDocument=True\r\nOutputCommitFolder=\"" + commit.toUtf8() + "\"");
    tmp.write(QStringLiteral("io/Doc_1.tif"), "tif");
    tmp.write(QStringLiteral("io/Doc_1.txt"), "index");
    bool enabled = false;
    jobWindowAction = [&](Job_Form& w) {
        enabled = w.CommitButton->isEnabled();
        w.CommitButton->click();
    };
    const qsizetype before = prompts().size();
    form->tbrToolbar_ButtonClick(QStringLiteral("ScanNew"));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(QDir(commit).entryList(QDir::Files), (QStringList{"Doc_1.tif", "Doc_1.txt"}));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
    EXPECT_EQ(prompts().mid(before),
              QStringList{"1 document(s) were committed, 1 other file(s) were committed."});
}

// A commit job without a commit folder commits nothing and says so; the documents stay.
TEST_F(ImportWindowTest, TheJobWindowsCommitButtonWithoutACommitFolderSaysSoAndKeepsTheOutput)
{
    const QString folder = tmp.file(QStringLiteral("io"));
    QDir().mkpath(folder);
    useImportJob("DefInputDirectory=\"" + folder.toUtf8() + "\"\r\nDefOutputDirectory=\"" + folder.toUtf8() +
                 "\"\r\nOutputCommitDocument=True\r\nOutputCommitFolder=\"\"");
    tmp.write(QStringLiteral("io/Doc_1.tif"), "tif");
    jobWindowAction = [&](Job_Form& w) { w.CommitButton->click(); };
    const qsizetype before = prompts().size();
    form->tbrToolbar_ButtonClick(QStringLiteral("ScanNew"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Doc_1.tif"});
    ASSERT_EQ(prompts().mid(before).size(), 1) << prompts().join(u'|').toStdString();
    EXPECT_TRUE(prompts().mid(before)[0].startsWith(QStringLiteral("No commit folder is set for the job ")))
        << prompts().mid(before)[0].toStdString();
    EXPECT_TRUE(prompts().mid(before)[0].endsWith(folder));
}

// A job that cleans imports deletes the blank pages the import brought, without asking.
TEST_F(ImportWindowTest, TheJobsBlankPagePassRunsAfterItsImport)
{
    useImportJob("ImageEnhancementEnabled=1\r\nIEDeleteBlankPages=True");
    const QString file = imageFile(QStringLiteral("with-blank.tif"), {300});
    ImageControl control;
    control.setSaveFileType(ImageControl::SaveFileType::Tiff);
    control.setSaveFileName(file);
    control.setAppendOnSave(true);
    control.assignImage(PixImage::blank(310, kHeight, 1, Qt::white));
    ASSERT_TRUE(control.save());
    control.assignImage(TestPages::textPage(320, kHeight));
    ASSERT_TRUE(control.save());
    chosen = {file};

    ASSERT_TRUE(form->FileImport());
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
    EXPECT_EQ(TiffTestFiles::pageWidths(workingFile()), (QList<int>{300, 320}));
    EXPECT_EQ(form->doc.BlankPagesDeleted, 1);
    EXPECT_FALSE(Capture().CaptureInProgress);
}

// A job that removes the border of imported pages automatically keeps a mark saved in the
// white margin of an imported page on the page, where it lay beside the text (the control:
// without a mark the margins go all the same).
TEST_F(ImportWindowTest, TheJobsAutomaticBorderRemovalKeepsASavedMarkOnThePage)
{
    const QRect margin = MarksKept::kLetterMargin;
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "a black-out in the margin" : "control");
        useImportJob("ImageEnhancementEnabled=1\r\nIECropBorder=True\r\nIECropBorderPixels=0");
        form = std::make_unique<Main_Form>();
        const QString file = tmp.file(marked ? QStringLiteral("marked.tif") : QStringLiteral("clear.tif"));
        ImageFiles::PageTags tags;
        if (marked) tags.insert(AnnotationTag::kTiffTag, BlackOutChecks::blackOutTag(margin));
        ASSERT_TRUE(ImageFiles::writePage(file, MarksKept::letterPage(), tags, {}));
        chosen = {file};
        ASSERT_TRUE(form->FileImport());
        EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
        ASSERT_NO_FATAL_FAILURE(
            MarksKept::expectLetterCroppedKeeping(workingFile(), marked ? margin : QRect()));
    }
}

// File > Import with a job that turns pages by reading them reads each page as the operator
// sees it, as the polled import does (Main_Form_Polling_test): a letter upside down whose
// every word lies under a saved black-out is imported as it came, its black-out over the
// words; the same letter uncovered is turned.
TEST_F(ImportWindowTest, TheJobsOrientationTurnsAnImportedPageOnlyByWordsTheOperatorSees)
{
    OcrProgramFolder programFolder;
    for (const auto words : {CoveredLetter::Words::UnderABlackOut, CoveredLetter::Words::Seen}) {
        const bool covered = words == CoveredLetter::Words::UnderABlackOut;
        SCOPED_TRACE(covered ? "the words under a black-out" : "control");
        useImportJob(
            "ImageEnhancementEnabled=1\r\nIERotateAuto=True\r\nOCRDictionary=English\r\nIEDeskew=False");
        programFolder.useFor(*root);
        OCR_Code::InstallCaptureOrientation();
        form = std::make_unique<Main_Form>();
        const QString file = tmp.file(covered ? QStringLiteral("covered.tif") : QStringLiteral("clear.tif"));
        ASSERT_TRUE(CoveredLetter::write(file, words));
        chosen = {file};
        ASSERT_TRUE(form->FileImport());
        EXPECT_TRUE(prompts().isEmpty()) << prompts().join(u'|').toStdString();
        ASSERT_NO_FATAL_FAILURE(CoveredLetter::expectTurned(workingFile(), !covered, words));
        CleanUp_Code::SetRejectShareReader({});
    }
}
} // namespace
