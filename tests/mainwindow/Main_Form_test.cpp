// The main window's working document: load, reload, clear, and the questions and
// clean-up of closing the window.
#include "capture/Pages_Code.h"
#include "foundation/ScreenPointer.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Globals_Code_Status.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "support/MainFormTestBase.h"
#include "support/MsgBoxRecorder.h"
#include "support/TiffTestFiles.h"

#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {
// The plain tests and the parameterised classes below share this fixture, so they all start from
// the window, temporary folder and message recorder of the base class.
class MainFormTest : public MainFormTestBase
{
protected:
    // Writes a bilevel TIFF with the given number of pages under the test's temporary folder and
    // returns its path, ready to be loaded.
    QString tiff(const QString& name, int pages) { return bilevelTiff(name, seeds(pages)); }
};

TEST_F(MainFormTest, LoadingAFileMakesItTheWorkingDocument)
{
    // Seven pages are more than the five thumbnail boxes, so the last box, index 4, is in use and
    // the scroll bar is needed.
    const QString source = tiff(QStringLiteral("in.tif"), 7);
    form->gxLoadImageFile(source);
    EXPECT_TRUE(form->isDocumentLoaded());
    // The window works on its own converted copy. The path of the source is only remembered, in
    // mcOriginalFileName.
    EXPECT_EQ(form->doc.mcFileName, workingFile());
    EXPECT_TRUE(QFileInfo::exists(workingFile()));
    EXPECT_TRUE(QFileInfo::exists(source)) << "the source is converted, not moved";
    EXPECT_EQ(form->doc.mcOriginalFileName, source);
    // The load was given no batch name as its second argument, so none is set.
    EXPECT_EQ(form->doc.mcBatchName, QString());
    EXPECT_EQ(form->doc.mnViewedPage, 1);
    EXPECT_EQ(form->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 7"));
    EXPECT_FALSE(form->picThumb[4]->isHidden());
    EXPECT_FALSE(form->vscThumb->isHidden()) << "more pages than thumbnail boxes";
    // The crash-recovery page is written back to 0 at once.
    EXPECT_TRUE(QString::fromUtf8(TempFolder::read(tmp.file(QStringLiteral("Velmora.cfg"))))
                    .contains(QStringLiteral("LastPageProcessed=0")));
}

// The menus follow the document's life: nothing loaded, a document open, closed again.
// Each status panel is the label its objectName names; a clear keeps the pointer it
// found (the hourglass of a caller stays on).
TEST_F(MainFormTest, StatusPanelsAreTheirNamedLabelsAndAClearKeepsTheCallersPointer)
{
    using P = Main_Form::StatusPanel;
    // Each key is the ending of the label's object name, so renaming a label in the window breaks
    // the lookup below.
    const std::pair<P, const char*> panels[] = {{P::Name, "Name"},
                                                {P::Count, "Count"},
                                                {P::Zoom, "Zoom"},
                                                {P::Source, "Source"},
                                                {P::Annotate, "Annotate"}};
    for (const auto& [panel, key] : panels) {
        const QString text = QString::fromUtf8(key) + QStringLiteral(" text");
        form->setStatusPanelText(panel, text);
        const auto* label = form->findChild<QLabel*>(QStringLiteral("staStatus_") + QString::fromUtf8(key));
        // The label is dereferenced next, so a missing one has to end the test here.
        ASSERT_NE(label, nullptr) << key;
        EXPECT_EQ(label->text(), text) << key;
        EXPECT_EQ(form->statusPanelText(panel), text) << key;
    }
    {
        // The scope holds the hourglass until the closing brace. The clear runs inside it and must
        // leave it on, and the check after the block sees the pointer restored.
        const ScreenPointer::Scope busy;
        form->gxClearForm(false, false);
        EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Hourglass);
        EXPECT_EQ(form->statusPanelText(P::Count), QString());
    }
    EXPECT_EQ(ScreenPointer::current(), ScreenPointer::Default);
}

TEST_F(MainFormTest, MenusFollowTheDocumentsLife)
{
    // The same menus object serves the window through the load and the clear, so this reference
    // stays good for the whole test.
    Main_FormMenus& m = *form->menus;
    auto on = [](QAction* item) { return Main_FormMenus::itemEnabled(item); };
    EXPECT_FALSE(on(m.mnuSaveImage));
    EXPECT_FALSE(on(m.mnuProfile));
    EXPECT_TRUE(on(m.button(QStringLiteral("ScanNew"))));
    EXPECT_TRUE(on(m.button(QStringLiteral("Open"))));
    EXPECT_FALSE(m.mnuAnnotate->menuAction()->isVisible()) << "annotation editing is for EDIT mode";
    EXPECT_FALSE(on(m.button(QStringLiteral("OCR"))));

    // The states above are those of an empty window. The load has to turn the document items on,
    // and the clear further down has to turn them off again.
    form->gxLoadImageFile(tiff(QStringLiteral("in.tif"), 3));
    EXPECT_TRUE(on(m.mnuProfile));
    EXPECT_TRUE(on(m.mnuSaveImage)) << "a page is shown";
    EXPECT_TRUE(on(m.button(QStringLiteral("CloseImages"))));
    EXPECT_FALSE(on(m.Admin_MenuItem[4])) << "no routing set-up while a document is loaded";
    EXPECT_EQ(m.txtPageNum->text(), QStringLiteral("1"));

    form->gxClearForm(true, false);
    EXPECT_FALSE(on(m.mnuProfile));
    EXPECT_FALSE(on(m.button(QStringLiteral("CloseImages"))));
    EXPECT_EQ(m.txtPageNum->text(), QString());
}

TEST_F(MainFormTest, AZdxJobCannotMailItsDocuments)
{
    // The job is put in place before a new window is built, because the fixture's window was made
    // without it. The assignment builds the new window first and destroys the old one afterwards.
    useJob("IntegrationType=\"ZDX\"");
    form = std::make_unique<Main_Form>();
    EXPECT_FALSE(Main_FormMenus::itemEnabled(form->menus->button(QStringLiteral("Email"))));
}

TEST_F(MainFormTest, PagePropertiesDescribeThePageShown)
{
    // The third argument is the page to show first, which is where "Page 2 of 3" below comes from.
    form->gxLoadImageFile(tiff(QStringLiteral("in.tif"), 3), QString(), 2);
    form->menus->mnuProperties->trigger();
    ASSERT_EQ(boxes.requests().size(), 1);
    const QStringList lines = boxes.requests()[0].prompt.split(QStringLiteral("\r\n"));
    // Ends the test before the lines are indexed, should the text be shorter than expected.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Batch Document 1 of 1, Page 2 of 3"));
    EXPECT_EQ(lines[1], QStringLiteral("This is a bitonal image."));
    // Only the start is compared, since the time that follows differs from run to run.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Scanned at "))) << lines[2].toStdString();
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Information);
}

// Long work over the shown document reports its pages in the shared progress window.
TEST_F(MainFormTest, PageProgressFollowsTheShownDocument)
{
    // The first call is made with no document loaded and must not create the progress window. The
    // same call after the load must.
    Globals_Code::ShowPageStatus(4, QStringLiteral("Deskewing Document(s) ... Please Wait"));
    EXPECT_EQ(StatusDisplay_Form::loaded(), nullptr) << "nothing to report on without a document";

    form->gxLoadImageFile(tiff(QStringLiteral("in.tif"), 4));
    Globals_Code::ShowPageStatus(4, QStringLiteral("Deskewing Document(s) ... Please Wait"));
    StatusDisplay_Form* status = StatusDisplay_Form::loaded();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->windowTitle(), QStringLiteral("Deskewing Document(s) ... Please Wait"));
    // The page total passed to ShowPageStatus becomes both the end of the bar and the "end page"
    // label, so a value of 3 stands for page 3 of 4.
    EXPECT_EQ(status->prgProgress->maximum(), 4);
    EXPECT_EQ(status->lblEndPage->text(), QStringLiteral("4"));
    Globals_Code::UpdateStatusPage(3);
    EXPECT_EQ(status->prgProgress->value(), 3);
    EXPECT_EQ(status->lblCurrentPage->text(), QStringLiteral("3"));
    // The status pointer must not be used after this call, as the window it points to is no longer
    // the loaded one.
    Globals_Code::CloseStatusDisplayIfDocumentLoaded();
    EXPECT_EQ(StatusDisplay_Form::loaded(), nullptr);
}

TEST_F(MainFormTest, HelpWindowsOpenModallyAndExitClosesTheWindow)
{
    QStringList shown;
    // The hook writes into a local list by reference, so the previous hook is put back before the
    // list goes out of scope.
    const ModalHook previous = MsgBoxTesting::setModalHook([&](QWidget& window) {
        shown << window.objectName();
        // A result of 0 lets the modal call return at once, without a person to close the window.
        return 0;
    });
    form->menus->mnuAbout->trigger();
    form->menus->mnuShortcutKeys->trigger();
    MsgBoxTesting::setModalHook(previous);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("About_Form"), QStringLiteral("ShortcutKeys_Form")}));

    // The window is shown first, as otherwise its being hidden after Exit would prove nothing.
    form->show();
    form->menus->mnuFile_Exit->trigger();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MainFormTest, AFewPagesShowOnlyTheirThumbnails)
{
    // With two pages, boxes 0 and 1 are filled and box 2 is the first one left hidden.
    form->gxLoadImageFile(tiff(QStringLiteral("two.tif"), 2), QString(), 2);
    EXPECT_FALSE(form->picThumb[1]->isHidden());
    EXPECT_TRUE(form->picThumb[2]->isHidden());
    EXPECT_TRUE(form->vscThumb->isHidden());
    EXPECT_EQ(form->doc.mnViewedPage, 2);
}

TEST_F(MainFormTest, ReloadingTheWorkingFileKeepsItsPagesAndSourceFlags)
{
    form->gxLoadImageFile(tiff(QStringLiteral("in.tif"), 3));
    // This is a reference into the window and not a copy, so the checks after the reload read the
    // state the reload left.
    CurrentDocumentState& d = form->doc;
    // The values are set away from what a clear leaves, so that each check shows whether the
    // reload kept or reset it. The scan flag is the one that survives.
    d.SourceIsScan = true;
    d.DocumentOpenedFromFile = true;
    d.DocumentSaved = true;
    d.BlankPagesDeleted = 4;
    EXPECT_TRUE(form->ReloadImage());
    EXPECT_TRUE(form->isDocumentLoaded());
    EXPECT_EQ(form->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 3"));
    EXPECT_TRUE(d.SourceIsScan);
    EXPECT_FALSE(d.DocumentOpenedFromFile);
    EXPECT_FALSE(d.DocumentSaved) << "the clear resets the output flags";
    // A reload puts the count back to -1, not to 0, so "not counted" stays distinct from "none
    // deleted".
    EXPECT_EQ(d.BlankPagesDeleted, -1);
    // A reload reads the working file as its source, so the name of the file first opened is
    // replaced by the working file's.
    EXPECT_EQ(form->doc.mcOriginalFileName, workingFile());
}

TEST_F(MainFormTest, AFileWithoutPagesLeavesNoDocumentShown)
{
    // The length is given because the text holds a zero byte, at which a plain string would end: 3
    // + 1 + 7 = 11 bytes. The first four are a valid little-endian TIFF signature, and the rest
    // gives no readable page directory.
    const QString bad = tmp.write(QStringLiteral("bad.tif"), QByteArray("II*\0garbage", 11));
    form->gxLoadImageFile(bad);
    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_TRUE(QFileInfo::exists(bad)) << "a file that could not be read is never consumed";
}

// A file that gives no page replaces a shown document by nothing: no old thumbnails or
// page count over a working file that is gone, and nothing to save when the window closes.
TEST_F(MainFormTest, AFailedLoadOverAShownDocumentLeavesNoDocument)
{
    form->gxLoadImageFile(tiff(QStringLiteral("in.tif"), 3));
    ASSERT_TRUE(form->isDocumentLoaded());
    // Marked as a scan, because unsaved scanned pages are what makes the closing window ask. The
    // silent close at the end then shows that no document is left.
    form->doc.SourceIsScan = true;
    const QString bad = tmp.write(QStringLiteral("bad.tif"), QByteArray("II*\0garbage", 11));
    form->gxLoadImageFile(bad);

    // Either outcome will do: the working file is gone, or it is there without a page.
    EXPECT_FALSE(QFileInfo::exists(workingFile()) && ImageFiles::pageCount(workingFile()) > 0);
    EXPECT_FALSE(form->isDocumentLoaded());
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(form->picThumb[i]->isHidden()) << i;
        EXPECT_TRUE(form->picThumbBorder[i]->isHidden()) << i;
        EXPECT_TRUE(form->lblPageNum[i]->isHidden()) << i;
    }
    EXPECT_TRUE(form->vscThumb->isHidden());
    EXPECT_TRUE(form->picImage->image().isNull()) << "the old page is not left in the page view";
    // A load that finds no page shows a count of 0, whereas gxClearForm leaves this panel empty.
    EXPECT_EQ(form->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 0"));
    // The menu state of a load without a page.
    Main_FormMenus& m = *form->menus;
    EXPECT_FALSE(Main_FormMenus::itemEnabled(m.mnuProfile));
    EXPECT_FALSE(Main_FormMenus::itemEnabled(m.button(QStringLiteral("CloseImages"))));
    EXPECT_FALSE(Main_FormMenus::itemEnabled(m.mnuSaveImage));
    EXPECT_TRUE(Main_FormMenus::itemEnabled(m.button(QStringLiteral("Open"))));
    EXPECT_EQ(m.txtPageNum->text(), QString());

    form->show();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(boxes.requests().isEmpty()) << "no pages left to save";
}

// Every display starts the QA marks afresh, but for a document in QA mode that has them.
TEST_F(MainFormTest, QAMarksSurviveADisplayOnlyInQAMode)
{
    form->gxLoadImageFile(tiff(QStringLiteral("in.tif"), 3));
    ASSERT_TRUE(form->doc.moPageQAd.has_value());
    // The marks are keyed by the page number as text, so page 2 is looked up as "2".
    form->doc.moPageQAd->Add(2, QStringLiteral("2"));
    form->DisplayDocument(workingFile(), 1, false);
    ASSERT_TRUE(form->doc.moPageQAd.has_value());
    EXPECT_EQ(form->doc.moPageQAd->Count(), 0) << "outside QA mode the marks go";

    form->doc.mbQA = true;
    // The display before this one emptied the marks, so the mark is set again for the QA case.
    form->doc.moPageQAd->Add(2, QStringLiteral("2"));
    form->DisplayDocument(workingFile(), 1, false);
    ASSERT_TRUE(form->doc.moPageQAd.has_value());
    EXPECT_TRUE(form->doc.moPageQAd->HasKey(QStringLiteral("2"))) << "QA mode keeps its marks";

    // This empties the optional itself, which is not the same as a collection without marks. The
    // display has to create the collection anew.
    form->doc.moPageQAd.reset();
    form->DisplayDocument(workingFile(), 1, false);
    ASSERT_TRUE(form->doc.moPageQAd.has_value()) << "QA mode without marks starts with none marked";
    EXPECT_EQ(form->doc.moPageQAd->Count(), 0);
}

// Every load starts the page view and the off-screen images with undo off and their
// working area and merging at rest.
TEST_F(MainFormTest, ALoadSwitchesUndoOffOnTheImageControls)
{
    // All three controls are given undo, a working area and a merge in progress, so that the load
    // has something to put back.
    for (ImageControl* image : {&form->picImageControl, &form->picTMP, &form->picTmp1}) {
        image->setUndoEnabled(true);
        image->setWorkingArea(QRect(1, 2, 30, 40));
        image->startMerge();
    }
    form->gxLoadImageFile(tiff(QStringLiteral("in.tif"), 2));
    for (ImageControl* image : {&form->picImageControl, &form->picTMP, &form->picTmp1}) {
        // The display switches the page view's undo on again for the page it loads, with
        // nothing to undo yet.
        if (image != &form->picImageControl) {
            EXPECT_FALSE(image->undoEnabled());
        }
        // The page view may have undo enabled again by now, but with a freshly loaded page there
        // is no step to take back.
        EXPECT_FALSE(image->canUndo());
        EXPECT_TRUE(image->workingArea().isNull());
        EXPECT_FALSE(image->merging());
    }
}

// A reload starts the index entry afresh for the current ZDX.
struct ReloadZdxCase
{
    const char* name;
    // The text is appended straight after the [ZDX_Forms] header, so its keys belong to that
    // section.
    const char* zdxKeys; // of the current ZDX "Forms"
    // The value expected in FirstDocumentOfBatch after the reload, which starts out false.
    bool firstDocument;
    // The value expected in InputFileBaseName after the reload, which starts out as "scan0001".
    const char* baseName;
};

class MainFormReloadZdxTest : public MainFormTest, public ::testing::WithParamInterface<ReloadZdxCase>
{
};

TEST_P(MainFormReloadZdxTest, ResetsTheIndexEntryOfTheCurrentZdx)
{
    const ReloadZdxCase& c = GetParam();
    // LastZDXName picks "Forms" as the current ZDX, and the keys under test go into its own
    // section.
    useSettings(
        QByteArray("\r\n[ZDX]\r\nZDXNames=\"Forms\"\r\nLastZDXName=\"Forms\"\r\n\r\n[ZDX_Forms]\r\n") +
            c.zdxKeys,
        QByteArray());
    form->gxLoadImageFile(tiff(QStringLiteral("in.tif"), 2));
    StartupGlobals& s = Startup();
    // The entry is marked as loaded and not the first of its batch, so the reload has to clear the
    // one in all cases and set the other only where the case asks for it.
    s.ZDXLoaded = true;
    s.FirstDocumentOfBatch = false;
    s.InputFileBaseName = QStringLiteral("scan0001");
    EXPECT_TRUE(form->ReloadImage());
    EXPECT_FALSE(s.ZDXLoaded);
    EXPECT_EQ(s.FirstDocumentOfBatch, c.firstDocument);
    EXPECT_EQ(s.InputFileBaseName, QString::fromLatin1(c.baseName));
    EXPECT_TRUE(form->isDocumentLoaded());
}

// The two options act independently. The hidden-zones key turns FirstDocumentOfBatch on, and the
// import-name key replaces "scan0001" by the last output name. In "Both" that name is empty and
// still replaces it, so an empty name is not skipped.
INSTANTIATE_TEST_SUITE_P(
    Options, MainFormReloadZdxTest,
    ::testing::Values(ReloadZdxCase{"Neither", "NoOutputFile=False", false, "scan0001"},
                      ReloadZdxCase{"HiddenFieldsFirstDocumentOnly",
                                    "ZDXShowHiddenZonesAfterScanOrImport=True", true, "scan0001"},
                      ReloadZdxCase{
                          "ImportNameAsOutputName",
                          "UseImportFileNameAsZDXOutputFileName=True\r\nLastZDXOutPutFileName=\"INV-7\"",
                          false, "INV-7"},
                      ReloadZdxCase{"Both",
                                    "ZDXShowHiddenZonesAfterScanOrImport=True\r\n"
                                    "UseImportFileNameAsZDXOutputFileName=True\r\nLastZDXOutPutFileName=\"\"",
                                    true, ""}),
    [](const ::testing::TestParamInfo<ReloadZdxCase>& info) { return std::string(info.param.name); });

// The display found that every remaining page is a separator and the deletion was agreed:
// in stand-alone mode the load closes the document, and the input file goes with it when
// it came from a workflow folder.
struct DeleteBatchCase
{
    const char* name;
    // Relative to the temporary folder. Its path decides whether the input file counts as coming
    // from a workflow.
    const char* folder; // of the input file
    bool inputDeleted;
};

class MainFormDeleteBatchTest : public MainFormTest, public ::testing::WithParamInterface<DeleteBatchCase>
{
};

TEST_P(MainFormDeleteBatchTest, AStandAloneLoadClosesTheDocument)
{
    const DeleteBatchCase& c = GetParam();
    // The whole folder chain is made first, since the page file is written into it.
    QDir().mkpath(tmp.file(QString::fromLatin1(c.folder)));
    const QString input = tmp.file(QString::fromLatin1(c.folder) + QStringLiteral("/in.tif"));
    ASSERT_TRUE(TiffTestFiles::writeBilevel(input, {1, 2}));
    // The later load names the working file, so the path of the input is recorded here beforehand.
    Startup().InputFilePath = input;
    form->gxLoadImageFile(input);
    ASSERT_TRUE(form->isDocumentLoaded());

    // The flag is set by hand in place of the display's finding. The next load acts on it and
    // clears it, so it works once.
    form->doc.mbDeleteBatch = true;
    form->gxLoadImageFile(workingFile());
    EXPECT_FALSE(form->doc.mbDeleteBatch);
    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_FALSE(QFileInfo::exists(workingFile())) << "closed, not only cleared";
    // The two sides are opposites: the input must still exist exactly when the case does not
    // expect its deletion.
    EXPECT_EQ(QFileInfo::exists(input), !c.inputDeleted);
    EXPECT_FALSE(Main_FormMenus::itemEnabled(form->menus->mnuProfile));
    EXPECT_TRUE(form->isEnabled());
    EXPECT_TRUE(boxes.requests().isEmpty());
}

// "data/WORKFLOW" shows that the folder is recognised in any case and below another folder.
// "Imports/Invoices" shares only the last name with the first case, and its file stays.
INSTANTIATE_TEST_SUITE_P(Folders, MainFormDeleteBatchTest,
                         ::testing::Values(DeleteBatchCase{"Workflow", "Workflow/Invoices", true},
                                           DeleteBatchCase{"WorkflowAnyCase", "data/WORKFLOW", true},
                                           DeleteBatchCase{"Elsewhere", "Imports/Invoices", false}),
                         [](const ::testing::TestParamInfo<DeleteBatchCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(MainFormTest, APlainOpenNeverEndsABatch)
{
    form->doc.mbDeleteBatch = true;
    // The last argument makes this a plain open. The load then shows the document and leaves the
    // flag alone, where a load with the default arguments would act on it.
    form->gxLoadImageFile(tiff(QStringLiteral("in.tif"), 2), QString(), 1, false, true);
    EXPECT_TRUE(form->isDocumentLoaded());
    EXPECT_TRUE(form->doc.mbDeleteBatch) << "left for the next load that splits";
}

TEST_F(MainFormTest, ABatchModeLoadUnloadsTheWindowWhenTheBatchIsDeleted)
{
    // With the batch-scanning interface a batch document is not closed before the window.
    useSettings(QByteArray("Use Batch Scanning Interface=True"), QByteArray());
    // Both globals are set before the load, because they select the batch branch in place of the
    // stand-alone one, which closes the document and keeps the window.
    Startup().IsNoDocsMode = false;
    Startup().IsBatchMode = true;
    form->show();
    form->doc.mbDeleteBatch = true;
    // The second argument is the batch name, which makes the loaded file a batch document.
    form->gxLoadImageFile(tiff(QStringLiteral("in.tif"), 2), QStringLiteral("B7"));
    EXPECT_FALSE(form->doc.mbDeleteBatch);
    EXPECT_TRUE(form->doc.mbDontUnlock) << "the batch lock is not released for a deleted batch";
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(MainFormTest, ClearingKeepsSeparatorsOnlyWhenAsked)
{
    form->gxLoadImageFile(tiff(QStringLiteral("in.tif"), 4));
    // The page collections are shared and not owned by the window. The second fill finds separator
    // 3 still there after the first clear, so a key is added only when it is absent.
    auto fill = [] {
        if (!Pages_Code::SelectedPages().HasKey(QStringLiteral("1")))
            Pages_Code::SelectedPages().Add(1, QStringLiteral("1"));
        if (!Pages_Code::SeparatorPages().HasKey(QStringLiteral("3")))
            Pages_Code::SeparatorPages().Add(3, QStringLiteral("3"));
    };
    fill();
    // The second argument asks to keep the separators. The selected pages and the QA marks go all
    // the same.
    form->gxClearForm(false, true);
    EXPECT_FALSE(form->isDocumentLoaded());
    EXPECT_EQ(Pages_Code::SelectedPages().Count(), 0);
    EXPECT_EQ(Pages_Code::SeparatorPages().Count(), 1);
    EXPECT_FALSE(form->doc.moPageQAd.has_value());
    EXPECT_TRUE(QFileInfo::exists(workingFile())) << "a clear leaves the working file";
    fill();
    // The same fill is cleared with the second argument false, and now the separator goes as well.
    form->gxClearForm(true, false);
    EXPECT_EQ(Pages_Code::SeparatorPages().Count(), 0);
    form->doc.InsertTargetFile = QStringLiteral("/x.tif");
    form->gxClearForm(true, false);
    EXPECT_EQ(form->doc.InsertTargetFile, QString());
}

TEST_F(MainFormTest, CombiningJobsKeepTheInsertTargetAcrossAClear)
{
    // The window already exists here, so the clear itself has to take the job's setting into
    // account. Without it, the same clear empties the insert target, as the test above shows.
    useJob("CombineDocuments=True");
    form->doc.InsertTargetFile = QStringLiteral("/x.tif");
    form->gxClearForm(true, false);
    EXPECT_EQ(form->doc.InsertTargetFile, QStringLiteral("/x.tif"));
}

// Closing the window with scanned pages that were never output.
struct CloseCase
{
    const char* name;
    // Selects the setting, and with it which of the two questions the window asks.
    bool batchInterface;
    int answer; // to the first question
    bool staysOpen;
    // The working file must outlast a close that did not go through, as it holds the pages that
    // were not output.
    bool workingFileKept;
};

class MainFormCloseTest : public MainFormTest, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(MainFormCloseTest, ScannedPagesAreOnlyDiscardedWhenTheOperatorSaysSo)
{
    const CloseCase& c = GetParam();
    useSettings(c.batchInterface ? QByteArray("Use Batch Scanning Interface=True")
                                 : QByteArray("Use Batch Scanning Interface=False"),
                QByteArray());
    form->gxLoadImageFile(tiff(QStringLiteral("scan.tif"), 2));
    // The load alone does not count as a scan. With this flag set, the close finds scanned pages
    // that were not output and asks about them.
    form->doc.SourceIsScan = true;
    QDir().mkpath(cacheFolder() + QStringLiteral("/Output"));
    tmp.write(QStringLiteral("junk"), "x");
    // A leftover temporary file is planted in the cache. It shows whether the clean-up ran: it
    // must be gone after a real close and still be there after a refused one.
    QFile::copy(tmp.file(QStringLiteral("junk")), cacheFolder() + QStringLiteral("/~Velmoratmp6.tif"));
    // The answer is queued before the close, because the question is asked inside close().
    boxes.queueAnswer(c.answer);
    form->show();
    // Qt returns false here when the window refused the close event.
    const bool closed = form->close();

    EXPECT_EQ(!closed, c.staysOpen);
    EXPECT_EQ(QFileInfo::exists(workingFile()), c.workingFileKept);
    // At least one box and not exactly one, since the case answered with Yes goes on into the
    // save. The first box is the one checked.
    ASSERT_GE(boxes.requests().size(), 1);
    const QString expected =
        c.batchInterface
            ? QStringLiteral(
                  "Do you want save these unprofiled scanned pages for reuse later on?\r\n"
                  "Otherwise the images will be discarded and you'll need to rescan them later on.")
            : QStringLiteral("Do you want to save the changes you made to this document?");
    EXPECT_EQ(boxes.requests()[0].prompt, expected);
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::YesNoCancel);
    if (closed) {
        // Only files are listed, so an empty subfolder such as Output does not count against the
        // clean-up.
        EXPECT_EQ(QDir(cacheFolder()).entryList(QDir::Files), QStringList()) << "closing empties the cache";
    } else {
        EXPECT_TRUE(form->isDocumentLoaded());
        EXPECT_TRUE(QFileInfo::exists(cacheFolder() + QStringLiteral("/~Velmoratmp6.tif")));
    }
}

// No and Cancel differ in whether the pages go. Yes discards nothing by itself: where no file gets
// saved, the window stays open and the working file is kept, just as after Cancel.
INSTANTIATE_TEST_SUITE_P(
    Answers, MainFormCloseTest,
    ::testing::Values(CloseCase{"CancelKeepsEverything", true, MsgBoxResult::Cancel, true, true},
                      CloseCase{"NoDiscards", true, MsgBoxResult::No, false, false},
                      CloseCase{"NoWithoutBatchInterface", false, MsgBoxResult::No, false, false},
                      // The save is cancelled or fails: the pages must survive.
                      CloseCase{"YesWithoutASaveKeepsThePages", true, MsgBoxResult::Yes, true, true}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(MainFormTest, SavingScannedPagesOnCloseWritesThemBeforeTheWorkingFileGoes)
{
    form->gxLoadImageFile(tiff(QStringLiteral("scan.tif"), 2));
    form->doc.SourceIsScan = true;
    // The target lies outside the cache, which a close empties and into which a save is refused.
    const QString target = tmp.file(QStringLiteral("kept.tif"));
    // The hook plays the operator in the file dialog: it selects the target and accepts. It holds
    // the target by reference, so it is replaced again before the test ends.
    const ModalHook previous = MsgBoxTesting::setModalHook([&](QWidget& window) {
        auto* dialog = qobject_cast<QFileDialog*>(&window);
        if (!dialog) return 0;
        dialog->selectFile(target);
        return int(QDialog::Accepted);
    });
    boxes.queueAnswer(MsgBoxResult::Yes);
    form->show();
    const bool closed = form->close();
    MsgBoxTesting::setModalHook(previous);
    EXPECT_TRUE(closed);
    // Both pages are counted after the close, when the working file is gone, so the save must have
    // been finished before the clean-up.
    EXPECT_EQ(ImageFiles::pageCount(target), 2);
    EXPECT_FALSE(QFileInfo::exists(workingFile()));
}

TEST_F(MainFormTest, TheWorkingFileCannotBeSavedOverItself)
{
    form->gxLoadImageFile(tiff(QStringLiteral("in.tif"), 1));
    // The dialog is answered with the working file itself, so the refusal has to come from the
    // window after the dialog was accepted.
    const ModalHook previous = MsgBoxTesting::setModalHook([&](QWidget& window) {
        if (auto* dialog = qobject_cast<QFileDialog*>(&window)) dialog->selectFile(workingFile());
        return int(QDialog::Accepted);
    });
    form->SaveImage(true);
    MsgBoxTesting::setModalHook(previous);
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("You may not save using this file name"));
    EXPECT_FALSE(form->doc.DocumentSaved);
    // The refused save must leave the page intact, since writing a file over its own source could
    // destroy it.
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 1);
}

TEST_F(MainFormTest, NothingIsSavedIntoTheCacheFolders)
{
    form->gxLoadImageFile(tiff(QStringLiteral("in.tif"), 1));
    // The target is in a subfolder of the cache, so the refusal has to cover more than the top
    // folder.
    const QString target = cacheFolder() + QStringLiteral("/Output/kept.tif");
    const ModalHook previous = MsgBoxTesting::setModalHook([&](QWidget& window) {
        if (auto* dialog = qobject_cast<QFileDialog*>(&window)) dialog->selectFile(target);
        return int(QDialog::Accepted);
    });
    form->SaveImage(true);
    MsgBoxTesting::setModalHook(previous);
    EXPECT_FALSE(QFileInfo::exists(target));
    // The document must not count as saved, or a later close could discard its pages without a
    // question.
    EXPECT_FALSE(form->doc.DocumentSaved);
}

TEST_F(MainFormTest, ClosingWithoutADocumentAsksNothingAndSavesTheSettings)
{
    form->show();
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(boxes.requests().isEmpty());
    // The settings are read from disk after the close, since closing is what writes them. Only the
    // key is looked for, as the position itself can vary.
    const QString cfg = QString::fromUtf8(TempFolder::read(tmp.file(QStringLiteral("Velmora.cfg"))));
    EXPECT_TRUE(cfg.contains(QStringLiteral("Main_Left="))) << "the window's place is stored";
}

TEST_F(MainFormTest, ASecondStartIsRefusedWithAMessage)
{
    EXPECT_FALSE(form->Form_LinkExecute(QStringLiteral("[PRINT(\"/tmp/a.tif\")]")));
    // The message may wait in the event queue until the call has returned, so the queue is run
    // before the boxes are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests()[0].prompt, QStringLiteral("You are already running a copy of Velmora!"));
    EXPECT_EQ(boxes.requests()[0].style, MsgBoxStyle::Critical);
}
} // namespace
