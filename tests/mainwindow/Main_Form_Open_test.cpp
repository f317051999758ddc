// Opening files for viewing: the close questions before the shown document goes, the
// type check, files that cannot be opened, combining, the recent-file menu and the
// progress of a PDF load.
#include "audit/Audit_Code_Database.h"
#include "forms/Progress_Dialog.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/TiffFile.h"
#include "platform/pdf/PdfImageWriter.h"
#include "platform/system/Shell.h"
#include "settings/UserSettings_Class.h"
#include "support/FileDialogAnswers.h"
#include "support/MainFormTestBase.h"
#include "support/MsgBoxRecorder.h"
#include "support/SmallFileSystem.h"
#include "support/TempFolder.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
class OpenFormTest : public MainFormTestBase
{
protected:
    OpenFormTest()
    {
        settingsBeforeForm = "Use Batch Scanning Interface=False";
        recordShell = true;
    }
    // The open dialog's answer: these files.
    void answerOpenDialog(const QStringList& files)
    {
        MsgBoxTesting::setModalHook([files](QWidget& window) {
            auto* dialog = qobject_cast<QFileDialog*>(&window);
            if (!dialog) return 0;
            FileDialogAnswers::selectFiles(*dialog, files);
            return int(QDialog::Accepted);
        });
    }
    // A scanned document of two pages, not yet output.
    void loadScan()
    {
        form->gxLoadImageFile(bilevelTiff(QStringLiteral("scan.tif"), {3, 4}));
        ASSERT_TRUE(form->isDocumentLoaded());
        form->doc.SourceIsScan = true;
    }
};

// "&Open" without the batch-scanning interface asks the close questions before the
// scanned pages go: Cancel leaves everything, No opens the file.
TEST_F(OpenFormTest, OpeningAFileAsksBeforeScannedPagesGo)
{
    ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    loadScan();
    const QList<QByteArray> scanned = TiffTestFiles::fingerprints(workingFile());
    const QString other = bilevelTiff(QStringLiteral("other.tif"), {7, 8, 9});
    answerOpenDialog({other});

    boxes.queueAnswer(MsgBoxResult::Cancel);
    form->menus->mnuOpenImage->trigger();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt,
              QStringLiteral("Do you want to save the changes you made to this document?"));
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::YesNoCancel);
    EXPECT_TRUE(form->isDocumentLoaded());
    EXPECT_TRUE(form->doc.SourceIsScan);
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), scanned);
    EXPECT_EQ(RequireUserSettings().RecentFileCount(), 0) << "nothing was opened";

    // Under the job-button interface the close would call the panel back; the opened
    // file takes its place instead.
    RequireUserSettings().setUseJobButtonInterface(true);
    boxes.queueAnswer(MsgBoxResult::No);
    form->menus->mnuOpenImage->trigger();
    ASSERT_EQ(boxes.requests().size(), 2) << boxes.prompts().join(u'|').toStdString();
    // The discarded scan is kept in the Deleted folder.
    const QStringList kept = QDir(RequireUserSettings().DeleteDirectory()).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1) << kept.join(u' ').toStdString();
    EXPECT_EQ(
        TiffTestFiles::fingerprints(QDir(RequireUserSettings().DeleteDirectory()).filePath(kept.front())),
        scanned);
    EXPECT_FALSE(form->JobButton_Timer->isActive());
    EXPECT_TRUE(form->isDocumentLoaded());
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 3);
    EXPECT_FALSE(form->doc.SourceIsScan);
    EXPECT_TRUE(form->doc.SourceIsFileImport);
    EXPECT_TRUE(form->doc.DocumentOpenedFromFile);
    EXPECT_EQ(form->doc.mcOriginalFileName, other);
    EXPECT_EQ(RequireUserSettings().RecentFileList().value(0), other);
    EXPECT_EQ(form->PreviousOpenFolder, tmp.path());
}

// A path given to Open is checked by its type: documents go to the desktop's program,
// images replace the shown document only after the discard question, anything else is
// refused.
struct OpenTypeCase
{
    const char* name;
    const char* file;
    int answer;         // to the discard question, when asked
    const char* prompt; // the one message, or "" for none
    bool toDesktop;
    bool opened;
};

class OpenFormTypeTest : public OpenFormTest, public ::testing::WithParamInterface<OpenTypeCase>
{
};

TEST_P(OpenFormTypeTest, ChecksTheTypeOfAGivenPath)
{
    const OpenTypeCase& c = GetParam();
    ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
    loadScan();
    const QString file = tmp.file(QString::fromLatin1(c.file));
    if (file.endsWith(QStringLiteral(".tif")))
        ASSERT_TRUE(TiffTestFiles::writeBilevel(file, {5, 6, 7}));
    else
        tmp.write(QString::fromLatin1(c.file), "some content");
    boxes.queueAnswer(c.answer);
    form->OpenImage(file);

    const QString prompt = QString::fromLatin1(c.prompt);
    if (prompt.isEmpty()) {
        EXPECT_TRUE(boxes.requests().isEmpty());
    } else {
        ASSERT_EQ(boxes.requests().size(), 1) << boxes.prompts().join(u'|').toStdString();
        EXPECT_EQ(boxes.requests()[0].prompt, prompt);
    }
    EXPECT_EQ(shellRequests, c.toDesktop
                                 ? QStringList{QStringLiteral("open ") + QUrl::fromLocalFile(file).toString()}
                                 : QStringList());
    EXPECT_TRUE(form->isDocumentLoaded());
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), c.opened ? 3 : 2);
    // The scanned pages the operator agreed to discard are kept in the Deleted folder.
    const QDir deleted(RequireUserSettings().DeleteDirectory());
    const QStringList kept = deleted.entryList(QDir::Files);
    ASSERT_EQ(kept.size(), c.opened ? 1 : 0) << kept.join(u' ').toStdString();
    if (c.opened) {
        EXPECT_EQ(ImageFiles::pageCount(deleted.filePath(kept.front())), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Types, OpenFormTypeTest,
    ::testing::Values(
        OpenTypeCase{"PdfToTheDesktop", "letter.pdf", MsgBoxResult::Yes, "", true, false},
        OpenTypeCase{"TextToTheDesktop", "notes.TXT", MsgBoxResult::Yes, "", true, false},
        OpenTypeCase{"Unsupported", "photo.psd", MsgBoxResult::Yes,
                     "The file cannot be opened as the file format is not supported by this application",
                     false, false},
        OpenTypeCase{"DiscardRefused", "next.tif", MsgBoxResult::No,
                     "You are about to discard the current thumbnail pages!  Continue?", false, false},
        OpenTypeCase{"DiscardAgreed", "next.tif", MsgBoxResult::Yes,
                     "You are about to discard the current thumbnail pages!  Continue?", false, true}),
    [](const ::testing::TestParamInfo<OpenTypeCase>& info) { return std::string(info.param.name); });

// A file named on the command line (the view mode opens it through OpenImage) that
// cannot be opened is named in a message with the reason, and logged.
struct OpenFailureCase
{
    const char* name;
    const char* reason; // the start of the reason given
};

class OpenFormFailureTest : public OpenFormTest, public ::testing::WithParamInterface<OpenFailureCase>
{
protected:
    QString make(const std::string& name)
    {
        if (name == "Missing") return tmp.file(QStringLiteral("missing.tif"));
        if (name == "TextNamedTif") return tmp.write(QStringLiteral("text.tif"), "This is only text.\n");
        if (name == "Empty") return tmp.write(QStringLiteral("empty.tif"), QByteArray());
        if (name == "Folder") {
            QDir().mkpath(tmp.file(QStringLiteral("folder.tif")));
            return tmp.file(QStringLiteral("folder.tif"));
        }
        const QString cut = bilevelTiff(QStringLiteral("cut.tif"), {1, 2, 3});
        QFile file(cut);
        file.resize(file.size() / 3);
        return cut;
    }
};

TEST_P(OpenFormFailureTest, SaysWhichFileAndWhy)
{
    const OpenFailureCase& c = GetParam();
    const QString file = make(c.name);
    clearLog();
    form->OpenImage(file);
    ASSERT_EQ(boxes.requests().size(), 1);
    const QString prompt = boxes.requests()[0].prompt;
    EXPECT_TRUE(
        prompt.startsWith(QStringLiteral("The file ") + file + QStringLiteral(" could not be opened.")))
        << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QString::fromLatin1(c.reason))) << prompt.toStdString();
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Critical);
    EXPECT_FALSE(form->isDocumentLoaded());
    bool inLog = false;
    for (const QString& line : texts())
        inLog = inLog || line.contains(file);
    EXPECT_TRUE(inLog) << logged().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, OpenFormFailureTest,
                         ::testing::Values(OpenFailureCase{"Missing", "does not exist"},
                                           OpenFailureCase{"TextNamedTif", "not an image file"},
                                           OpenFailureCase{"Truncated", "cannot be read as an image"},
                                           OpenFailureCase{"Empty", "is empty"},
                                           OpenFailureCase{"Folder", "is a folder"}),
                         [](const ::testing::TestParamInfo<OpenFailureCase>& info) {
                             return std::string(info.param.name);
                         });

// A file that cannot be opened never replaces the shown document.
TEST_F(OpenFormTest, AFileThatCannotBeOpenedLeavesTheShownDocument)
{
    loadScan();
    const QList<QByteArray> scanned = TiffTestFiles::fingerprints(workingFile());
    answerOpenDialog({tmp.write(QStringLiteral("bad.tif"), "not an image")});
    form->menus->mnuOpenImage->trigger();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(boxes.requests()[0].prompt.contains(QStringLiteral("could not be opened")));
    EXPECT_TRUE(form->isDocumentLoaded());
    EXPECT_TRUE(form->doc.SourceIsScan);
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), scanned);
}

// Several paths given together are combined without a question, and the combination is
// not a recent file; several files from the dialog need the answer OK.
TEST_F(OpenFormTest, SeveralFilesAreCombined)
{
    const QString a = bilevelTiff(QStringLiteral("a.tif"), {1, 2});
    const QString b = bilevelTiff(QStringLiteral("b.tif"), {3, 4, 5});
    // Another run's combination in the shared temporary folder is none of this open's.
    const QString shared = QDir::temp().filePath(QStringLiteral("multi.tif"));
    QFile other(shared);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("another run's pages");
    other.close();
    form->OpenImage(a + u';' + b);
    EXPECT_TRUE(boxes.requests().isEmpty());
    EXPECT_TRUE(form->isDocumentLoaded());
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 5);
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("another run's pages"));
    other.close();
    EXPECT_EQ(RequireUserSettings().RecentFileCount(), 0);

    form->gxClearForm(true, false);
    answerOpenDialog({a, b});
    boxes.queueAnswer(MsgBoxResult::Cancel);
    form->OpenImage(QString());
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("Combine the 2 selected files?"));
    EXPECT_EQ(boxes.requests()[0].title, QStringLiteral("Multiple files selected"));
    EXPECT_FALSE(form->isDocumentLoaded());
}

// The recent files show relative to the first one, as many as the user setting allows;
// an item opens its file, which then comes first.
TEST_F(OpenFormTest, RecentFileMenuCaptionsAndClicks)
{
    QDir().mkpath(tmp.file(QStringLiteral("a/b/c")));
    const QString one = bilevelTiff(QStringLiteral("a/b/one.tif"), {1});
    const QString two = bilevelTiff(QStringLiteral("a/two.tif"), {2, 3});
    const QString three = bilevelTiff(QStringLiteral("a/b/c/three.tif"), {4});
    const QString four = bilevelTiff(QStringLiteral("four.tif"), {5});
    UserSettings_Class& user = RequireUserSettings();
    user.setRecentFiles(QStringList{one, two, three, four}.join(u';'));
    const QList<QAction*>& items = form->menus->RecentFile_MenuItem;

    user.setRecentFilesToShow(0);
    form->RefreshRecentFilesMenu(true, true);
    for (QAction* item : items)
        EXPECT_FALSE(item->isVisible());
    EXPECT_FALSE(form->menus->FileMenu_Seperator_3->isVisible());

    user.setRecentFilesToShow(3);
    form->RefreshRecentFilesMenu(true, true);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&1 one.tif"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("&2 ../two.tif"));
    EXPECT_EQ(items[2]->text(), QStringLiteral("&3 c/three.tif"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(items[i]->isVisible() && items[i]->isEnabled()) << i;
    EXPECT_FALSE(items[3]->isVisible());
    EXPECT_TRUE(form->menus->FileMenu_Seperator_3->isVisible());

    // Paths of another drive show in full.
    user.setRecentFiles(QStringLiteral("C:\\Scans\\x.tif;D:\\Other\\y.tif"));
    form->RefreshRecentFilesMenu(true, false);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&1 x.tif"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("&2 D:\\Other\\y.tif"));
    EXPECT_FALSE(Main_FormMenus::itemEnabled(items[1]));

    user.setRecentFiles(QStringList{one, two}.join(u';'));
    form->RefreshRecentFilesMenu(true, true);
    items[1]->trigger();
    EXPECT_TRUE(form->isDocumentLoaded());
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 2);
    EXPECT_EQ(user.RecentFileList(), (QStringList{two, one}));
}

// Rendering a PDF can take seconds: its load counts the pages off in the progress window.
TEST_F(OpenFormTest, APdfLoadShowsItsProgress)
{
    const QString source = bilevelTiff(QStringLiteral("pages.tif"), {1, 2, 3});
    const QString pdf = tmp.file(QStringLiteral("pages.pdf"));
    ASSERT_TRUE(PdfImageWriter::writeTiff(source, pdf));

    struct ShowRecorder : QObject
    {
        QStringList captions;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show)
                if (auto* progress = qobject_cast<Progress_Dialog*>(watched))
                    captions << progress->windowTitle() + u'|' + progress->Status_Label->text();
            return false;
        }
    } shown;
    qApp->installEventFilter(&shown);
    form->gxLoadImageFile(pdf);
    qApp->removeEventFilter(&shown);

    ASSERT_FALSE(shown.captions.isEmpty());
    EXPECT_TRUE(shown.captions[0].startsWith(QStringLiteral("Loading PDF|")))
        << shown.captions[0].toStdString();
    EXPECT_TRUE(form->isDocumentLoaded());
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 3);

    shown.captions.clear();
    qApp->installEventFilter(&shown);
    form->gxLoadImageFile(source);
    qApp->removeEventFilter(&shown);
    EXPECT_TRUE(shown.captions.isEmpty()) << "a TIFF loads without the window";
}
} // namespace

namespace {
// Closing a batch taken from the input folder: keep it (its pages replace the input
// file), release it back into the job's input folder, delete it, or cancel.
struct CloseBatchCase
{
    const char* name;
    int button; // 0 Keep, 1 Release, 2 Delete, 3 Cancel
    bool closed;
    bool inputStays; // the input file is where it was
    int inputPages;  // its pages afterwards (when it stays)
    bool released;   // the input file is in the job's input folder
};

class OpenFormCloseBatchTest : public OpenFormTest, public ::testing::WithParamInterface<CloseBatchCase>
{
};

TEST_P(OpenFormCloseBatchTest, KeepReleaseDeleteOrCancel)
{
    const CloseBatchCase& c = GetParam();
    JobSettings_Class* job = RequireSettings().CurrentJob();
    job->setDefInputDirectory(tmp.file(QStringLiteral("queue")));
    job->setUpdateAuditDatabase(false);
    ASSERT_TRUE(QDir().mkpath(tmp.file(QStringLiteral("queue/Invoices"))));
    ASSERT_TRUE(QDir().mkpath(tmp.file(QStringLiteral("work"))));
    const QString input = bilevelTiff(QStringLiteral("work/batch.tif"), {1, 2, 3});
    Startup().InputFilePath = input;
    Startup().InputSubFolder = QStringLiteral("Invoices");
    form->gxLoadImageFile(input);
    ASSERT_TRUE(form->isDocumentLoaded());
    form->doc.SourceIsFolderImport = true;
    // Profiling took the first page already.
    ASSERT_TRUE(TiffFile::deletePage(workingFile(), 1));

    QStringList captions;
    bool deleteEnabled = false;
    MsgBoxTesting::setModalHook([&](QWidget& window) {
        for (int i = 0; i < 4; ++i) {
            auto* b = window.findChild<QPushButton*>(QStringLiteral("cmdButton_%1").arg(i));
            if (!b) return 0;
            captions << b->text();
            if (i == 2) deleteEnabled = b->isEnabled();
        }
        window.findChild<QPushButton*>(QStringLiteral("cmdButton_%1").arg(c.button))->click();
        return 0;
    });
    const bool closed = form->CloseDocument();

    EXPECT_EQ(captions, (QStringList{QStringLiteral("&Keep"), QStringLiteral("&Release"),
                                     QStringLiteral("&Delete"), QStringLiteral("&Cancel")}));
    EXPECT_TRUE(deleteEnabled);
    EXPECT_EQ(closed, c.closed);
    EXPECT_EQ(form->isDocumentLoaded(), !c.closed);
    EXPECT_EQ(QFileInfo::exists(input), c.inputStays);
    if (c.inputStays) {
        EXPECT_EQ(ImageFiles::pageCount(input), c.inputPages);
    }
    EXPECT_TRUE(boxes.requests().isEmpty()) << boxes.requests().value(0).prompt.toStdString();
    EXPECT_EQ(QFileInfo::exists(tmp.file(QStringLiteral("queue/Invoices/batch.tif"))), c.released);
    EXPECT_EQ(QFileInfo::exists(workingFile()), !c.closed);
}

INSTANTIATE_TEST_SUITE_P(Buttons, OpenFormCloseBatchTest,
                         ::testing::Values(CloseBatchCase{"Keep", 0, true, true, 2, false},
                                           CloseBatchCase{"Release", 1, true, false, 0, true},
                                           CloseBatchCase{"Delete", 2, true, false, 0, false},
                                           CloseBatchCase{"Cancel", 3, false, true, 3, false}),
                         [](const ::testing::TestParamInfo<CloseBatchCase>& info) {
                             return std::string(info.param.name);
                         });

// "&Delete" is offered only when the job allows deleting; a batch whose pages cannot be
// kept stays open, since the working file then holds the only copy of them.
TEST_F(OpenFormTest, ABatchThatCannotBeKeptStaysOpen)
{
    RequireSettings().CurrentJob()->setDisableDelete(true);
    const QString blocker = tmp.write(QStringLiteral("blocker"), "a file");
    const QString source = bilevelTiff(QStringLiteral("batch.tif"), {1, 2});
    form->gxLoadImageFile(source);
    form->doc.SourceIsFolderImport = true;
    Startup().InputFilePath = blocker + QStringLiteral("/batch.tif");
    bool deleteEnabled = true;
    MsgBoxTesting::setModalHook([&](QWidget& window) {
        auto* del = window.findChild<QPushButton*>(QStringLiteral("cmdButton_2"));
        auto* keep = window.findChild<QPushButton*>(QStringLiteral("cmdButton_0"));
        if (!del || !keep) return 0;
        deleteEnabled = del->isEnabled();
        keep->click();
        return 0;
    });
    EXPECT_FALSE(form->CloseDocument());
    EXPECT_FALSE(deleteEnabled);
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(boxes.requests()[0].prompt.startsWith(QStringLiteral("The batch could not be kept")));
    EXPECT_TRUE(form->isDocumentLoaded());
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 2);
}

// File > Close, Release, with the job's input folder on a full disk: the batch cannot go
// back there. The close stops, says so, and the batch stays open with its pages and its
// input file where it was (before, the window closed as if released and the working
// file, the only copy of the pages left, went with it).
TEST_F(OpenFormTest, AReleaseThatCannotMoveTheBatchKeepsItOpen)
{
    JobSettings_Class* job = RequireSettings().CurrentJob();
    job->setDefInputDirectory(tmp.file(QStringLiteral("queue")));
    job->setUpdateAuditDatabase(false);
    SmallFileSystem queue(tmp.file(QStringLiteral("queue")), 256);
    if (!queue.mounted()) GTEST_SKIP() << queue.failure().toStdString();
    ASSERT_TRUE(QDir().mkpath(tmp.file(QStringLiteral("queue/Invoices"))));
    ASSERT_TRUE(queue.fill());
    ASSERT_TRUE(QDir().mkpath(tmp.file(QStringLiteral("work"))));
    const QString input = bilevelTiff(QStringLiteral("work/batch.tif"), {1, 2, 3});
    const QByteArray inputBytes = TempFolder::read(input);
    Startup().InputFilePath = input;
    Startup().InputSubFolder = QStringLiteral("Invoices");
    form->gxLoadImageFile(input);
    ASSERT_TRUE(form->isDocumentLoaded());
    form->doc.SourceIsFolderImport = true;
    ASSERT_TRUE(TiffFile::deletePage(workingFile(), 1)); // profiling took the first page
    MsgBoxTesting::setModalHook([](QWidget& window) {
        if (auto* release = window.findChild<QPushButton*>(QStringLiteral("cmdButton_1"))) release->click();
        return 0;
    });

    form->menus->mnuClose->trigger();

    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(boxes.requests()[0].prompt.startsWith(QStringLiteral("Failed to Release file ")))
        << boxes.requests()[0].prompt.toStdString();
    EXPECT_TRUE(boxes.requests()[0].prompt.contains(QStringLiteral("The batch stays open")));
    EXPECT_TRUE(form->isDocumentLoaded());
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 2) << "the pages left stay in the working file";
    EXPECT_EQ(TempFolder::read(input), inputBytes) << "the input file stays where it was";
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("queue/Invoices/batch.tif"))));
}
} // namespace
