// The decisions of the working document's life cycle, without a window: the menu state
// after a load, the end of a batch whose pages are all separators, what the display
// shows, and the questions of closing.
#include "foundation/MsgBox.h"
#include "mainwindow/Main_FormDocumentRules.h"

#include <gtest/gtest.h>

namespace {
namespace Rules = Main_FormDocumentRules;

// Checks the rule functions with tables of cases: a row is turned into a CurrentDocumentState and
// a few inputs, one function is called, and its answer is compared. Loading, closing the document
// and closing the window are parameterized suites whose rows become separate tests; the other
// tests loop over a local table. Paths are plain text and the look at the disk is a lambda, so
// nothing depends on real files. Since the state is made anew for nearly all cases, they can be
// reordered or extended freely. The prompts below are compared in full, and an empty one means
// that no question is asked.
const QString kUnprofiled =
    QStringLiteral("Do you want save these unprofiled scanned pages for reuse later on?\r\n"
                   "Otherwise the images will be discarded and you'll need to rescan them later on.");
// Asked when the document is closed; the next text, without its last words, belongs to closing the
// window. The two are easily mixed up in the tables.
const QString kSaveDocument = QStringLiteral("Do you want to save the changes you made to this document?");
const QString kSaveChanges = QStringLiteral("Do you want to save the changes you made?");

// ---- Menu state after a load ------------------------------------------------------------

struct LoadCase
{
    // Becomes the test's name, so it must be unique and made of letters, digits or underscores.
    // Rows are filled by position: several neighbouring fields are bool, and a swapped pair would
    // compile unnoticed.
    const char* name;
    // Zero is a document without pages, -1 a file that could not be read; both lead to NO_IMAGE
    // unless the source is a JPEG.
    int pages;
    bool jpeg;
    bool edit;
    bool noDocs;
    const char* batch;
    // Rights and lock count only in edit mode with a page to show, where missing rights or a lock
    // make the document read-only.
    bool rights;
    bool locked;
    const char* token;
    bool readOnly;
};

class LoadMenuStateTest : public ::testing::TestWithParam<LoadCase>
{
};

// The rows fix an order of precedence: no page comes first unless the source is a JPEG, then edit
// mode, then a batch name, and only then stand-alone or library. With edit and batch B1 both
// given, two pages yield EDIT_INITIAL; without edit, the same batch yields BATCH_INITIAL even in
// stand-alone mode.
TEST_P(LoadMenuStateTest, ChoosesTheTokenForHowTheDocumentWasOpened)
{
    const LoadCase& c = GetParam();
    CurrentDocumentState doc;
    doc.mcBatchName = QString::fromLatin1(c.batch);
    doc.mbReadOnly = true; // what an earlier load left is not read
    Rules::LoadMenuInputs in;
    in.pageCount = c.pages;
    in.sourceIsJpeg = c.jpeg;
    in.IsEditMode = c.edit;
    in.IsNoDocsMode = c.noDocs;
    in.mbEditDocumentRights = c.rights;
    in.EditDocumentLocked = c.locked;
    const Rules::LoadMenuDecision d = Rules::LoadMenuState(doc, in);
    EXPECT_EQ(d.token, QString::fromLatin1(c.token));
    EXPECT_EQ(d.mbReadOnly, c.readOnly);
}

// JPEG sources have rows of their own with a page count of 0, which still open the document where
// another source would give NO_IMAGE. The lambda at the end names the tests after their rows, so a
// failure shows its case by name.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadMenuStateTest,
    ::testing::Values(
        // name, pages, jpeg, edit, noDocs, batch, rights, locked: token, readOnly
        LoadCase{"StandAlone", 3, false, false, true, "", true, false, "NODOCS_OPEN_FULL", false},
        LoadCase{"LibraryWithoutBatch", 3, false, false, false, "", true, false, "STANDALONE_OPEN", false},
        LoadCase{"LibraryBatch", 3, false, false, false, "B1", true, false, "BATCH_INITIAL", false},
        LoadCase{"BatchNameWinsInStandAlone", 1, false, false, true, "B1", true, false, "BATCH_INITIAL",
                 false},
        LoadCase{"EditWithRights", 2, false, true, false, "", true, false, "EDIT_INITIAL", false},
        LoadCase{"EditWithoutRights", 2, false, true, false, "", false, false, "EDIT_INITIAL", true},
        LoadCase{"EditLocked", 2, false, true, false, "", true, true, "EDIT_INITIAL", true},
        LoadCase{"EditWinsOverBatch", 2, false, true, false, "B1", true, false, "EDIT_INITIAL", false},
        LoadCase{"NoPage", 0, false, false, true, "", true, false, "NO_IMAGE", false},
        LoadCase{"UnreadableFile", -1, false, false, false, "B1", true, false, "NO_IMAGE", false},
        LoadCase{"NoPageInEditIsNotReadOnly", 0, false, true, false, "", false, true, "NO_IMAGE", false},
        LoadCase{"JpegWithoutPage", 0, true, false, true, "", true, false, "NODOCS_OPEN_FULL", false},
        LoadCase{"JpegWithoutPageLibrary", 0, true, false, false, "", true, false, "STANDALONE_OPEN", false}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// ---- A batch of separators only --------------------------------------------------------

TEST(DocumentRules, AnAgreedBatchDeletionEndsTheLoadByMode)
{
    struct Case
    {
        // The fields stand in the order of the arguments to AfterDisplay; deleteBatch goes into
        // the document state instead.
        bool deleteBatch, openOnly, noDocs;
        Rules::DeleteBatchAction action;
    };
    using A = Rules::DeleteBatchAction;
    // An action needs an agreed deletion and a load that is not a plain open. The mode then picks
    // it: stand-alone only closes the document, the library also deletes the batch.
    const Case cases[] = {
        {false, false, true, A::None},         {false, false, false, A::None},
        {true, false, true, A::CloseDocument}, {true, false, false, A::DeleteBatchAndUnload},
        {true, true, true, A::None}, // a plain open never splits, so never ends a batch
        {true, true, false, A::None},
    };
    for (const Case& c : cases) {
        CurrentDocumentState doc;
        doc.mbDeleteBatch = c.deleteBatch;
        EXPECT_EQ(Rules::AfterDisplay(doc, c.openOnly, c.noDocs), c.action)
            << c.deleteBatch << c.openOnly << c.noDocs;
    }
}

TEST(DocumentRules, OnlyAnInputFileFromAWorkflowFolderIsDeletedWithTheBatch)
{
    // One whole folder name on the way to the file must be Workflow, in upper or lower case and
    // with either kind of slash. Workflows and MyWorkflow only contain the word and do not count,
    // so their input files are kept.
    const std::pair<const char*, bool> cases[] = {
        {"C:\\Velmora\\Workflow\\Job 1\\in.tif", true},
        {"/srv/velmora/workflow/Job 1/in.tif", true},
        {"/srv/velmora/WORKFLOW/in.tif", true},
        {"/srv/velmora/Workflows/in.tif", false},
        {"/srv/velmora/MyWorkflow/in.tif", false},
        {"/srv/velmora/Workflow", false}, // a file named so, not a folder on the way
        {"/home/scan/in.tif", false},
        {"", false},
    };
    for (const auto& [path, deleted] : cases)
        EXPECT_EQ(Rules::DeletesInputFile(QString::fromLatin1(path)), deleted) << path;
}

// ---- What the display shows -------------------------------------------------------------

TEST(DocumentRules, QAMarksSurviveADisplayOnlyInQAMode)
{
    struct Case
    {
        bool qa, haveMarks, fresh;
    };
    // All four combinations are listed. Marks are kept only when QA mode is on and marks exist
    // already; the other three start afresh.
    const Case cases[] = {
        {false, false, true}, {false, true, true}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        CurrentDocumentState doc;
        doc.mbQA = c.qa;
        // Creates marks that are present but hold nothing yet: their presence decides, not their
        // content.
        if (c.haveMarks) doc.moPageQAd.emplace();
        EXPECT_EQ(Rules::StartsNewQAMarks(doc), c.fresh) << c.qa << c.haveMarks;
    }
}

TEST(DocumentRules, StatusPanelsNameTheDocumentAndCountItsPages)
{
    struct Case
    {
        // Listed by precedence: the document's name wins over the batch, and the batch over the
        // original file. From a path only the file name is shown, so /in/scan.tif gives scan.tif.
        const char *docName, *batch, *original, *shown;
    };
    const Case cases[] = {
        {"/library/docs/Report 7.tif", "B1", "/in/scan.tif", "Report 7.tif"},
        {"", "B1", "/in/scan.tif", "Batch: B1"},
        {"", "", "/in/scan.tif", "scan.tif"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        CurrentDocumentState doc;
        doc.mcDocName = QString::fromLatin1(c.docName);
        doc.mcBatchName = QString::fromLatin1(c.batch);
        doc.mcOriginalFileName = QString::fromLatin1(c.original);
        EXPECT_EQ(Rules::NamePanelText(doc), QString::fromLatin1(c.shown));
    }
    EXPECT_EQ(Rules::CountPanelText(12), QStringLiteral("Pages: 12"));
    EXPECT_EQ(Rules::CountPanelText(0), QStringLiteral("Pages: 0"));
    // A negative count comes from a failed read and must not reach the operator as -1.
    EXPECT_EQ(Rules::CountPanelText(-1), QStringLiteral("Pages: 0")) << "an unreadable file counts 0";
}

// ---- Closing ------------------------------------------------------------------------------

struct Origin
{
    // The defaults let a row name only the flags it sets. Designated initializers must keep the
    // order of declaration, so moving a field here can stop rows from compiling.
    bool scan = false, fileImport = false, folderImport = false;
    bool allOutput = false, saved = false;
    bool changed = false, modified = false, qa = false;
};

// Copies the flags one for one into a new state; the remaining fields keep their defaults, so no
// document or batch name plays a part in the closing tests.
CurrentDocumentState documentOf(const Origin& o)
{
    CurrentDocumentState doc;
    doc.SourceIsScan = o.scan;
    doc.SourceIsFileImport = o.fileImport;
    doc.SourceIsFolderImport = o.folderImport;
    doc.AllPagesOutput = o.allOutput;
    doc.DocumentSaved = o.saved;
    // Two separate signs of a change. Either one is enough for the window's question: the row
    // PageEditInEdit sets only this one, ChangedInStandAlone only the next.
    doc.mbChanged = o.changed;
    doc.mbDocumentModified = o.modified;
    doc.mbQA = o.qa;
    return doc;
}

struct DocumentCloseCase
{
    const char* name;
    Origin origin;
    // Filled by position in this order; batchInterface does not decide whether to ask, only which
    // of the two texts is used.
    bool loaded, noDocs, batchInterface;
    QString prompt; // empty: nothing asked
};

class DocumentCloseQuestionTest : public ::testing::TestWithParam<DocumentCloseCase>
{
};

// A question needs a shown document, stand-alone mode and a scan that is not both fully output and
// saved. One of the two is not enough: output but not saved still asks, and so does saved but not
// fully output. An opened file is not asked about here even when modified.
TEST_P(DocumentCloseQuestionTest, AsksOnlyForScannedPagesNotYetOutput)
{
    const DocumentCloseCase& c = GetParam();
    Rules::CloseInputs in;
    in.isDocumentLoaded = c.loaded;
    in.IsNoDocsMode = c.noDocs;
    in.UseBatchScanningInterface = c.batchInterface;
    const Rules::CloseQuestion q = Rules::DocumentCloseQuestion(documentOf(c.origin), in);
    EXPECT_EQ(q.prompt, c.prompt);
    // Checked beside the text so that asked() and the prompt cannot disagree.
    EXPECT_EQ(q.asked(), !c.prompt.isEmpty());
    if (q.asked()) {
        // An exact comparison: an added icon would change the number, as it does for the window's
        // question about changes.
        EXPECT_EQ(q.style, MsgBoxStyle::YesNoCancel) << "three buttons, no icon";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentCloseQuestionTest,
    ::testing::Values(
        DocumentCloseCase{"ScanBatchInterface", {.scan = true}, true, true, true, kUnprofiled},
        DocumentCloseCase{"ScanPlainInterface", {.scan = true}, true, true, false, kSaveDocument},
        DocumentCloseCase{
            "ScanOutputButNotSaved", {.scan = true, .allOutput = true}, true, true, true, kUnprofiled},
        DocumentCloseCase{
            "ScanSavedButNotAllOutput", {.scan = true, .saved = true}, true, true, false, kSaveDocument},
        DocumentCloseCase{
            "ScanFullyOutput", {.scan = true, .allOutput = true, .saved = true}, true, true, true, {}},
        DocumentCloseCase{"OpenedFile", {.fileImport = true, .modified = true}, true, true, true, {}},
        DocumentCloseCase{"LibraryMode", {.scan = true}, true, false, true, {}},
        DocumentCloseCase{"NothingShown", {.scan = true}, false, true, true, {}}),
    [](const ::testing::TestParamInfo<DocumentCloseCase>& info) { return std::string(info.param.name); });

TEST(DocumentRules, TheWindowClosesTheDocumentFirstUnlessABatchInterfaceDocumentWasNotCaptured)
{
    struct Case
    {
        bool batchInterface;
        Origin origin;
        bool first;
    };
    // Without the batch interface the document is closed first whatever its origin. With it, one
    // of the three origins must be set; the row with none of them is the one that gives false.
    const Case cases[] = {
        {false, {}, true},
        {true, {}, false},
        {true, {.scan = true}, true},
        {true, {.fileImport = true}, true},
        {true, {.folderImport = true}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rules::WindowClosesDocumentFirst(documentOf(c.origin), c.batchInterface), c.first);
}

struct WindowCloseCase
{
    const char* name;
    Origin origin;
    // Filled by position in this order. In rows that expect no question the style is 0 and is not
    // compared.
    bool loaded, edit, noDocs, dontPrompt;
    QString prompt;
    int style;
};

class WindowCloseQuestionTest : public ::testing::TestWithParam<WindowCloseCase>
{
};

// Unprofiled scanned pages are looked at first and are asked about even when mbDontPrompt is set.
// Otherwise a changed document is asked about only in edit, stand-alone or QA mode and only
// without mbDontPrompt; a modified library document outside edit and QA closes silently.
TEST_P(WindowCloseQuestionTest, AsksToSaveAChangedOrUnprofiledDocument)
{
    const WindowCloseCase& c = GetParam();
    Rules::CloseInputs in;
    in.isDocumentLoaded = c.loaded;
    in.IsEditMode = c.edit;
    in.IsNoDocsMode = c.noDocs;
    in.mbDontPrompt = c.dontPrompt;
    const Rules::CloseQuestion q = Rules::WindowCloseQuestion(documentOf(c.origin), in);
    EXPECT_EQ(q.prompt, c.prompt);
    if (q.asked()) {
        EXPECT_EQ(q.style, c.style);
    }
}

// The style tells the two questions apart as well: the one about unprofiled pages has no icon, the
// one about changes adds the information icon.
constexpr int kYesNoCancel = MsgBoxStyle::YesNoCancel;
constexpr int kYesNoCancelInfo = MsgBoxStyle::YesNoCancel + MsgBoxStyle::Information;

// ChangedUnprofiledScan meets both conditions and expects the text and style for unprofiled pages,
// so one question is asked and not two.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowCloseQuestionTest,
    ::testing::Values(
        WindowCloseCase{"ChangedInStandAlone",
                        {.modified = true},
                        true,
                        false,
                        true,
                        false,
                        kSaveChanges,
                        kYesNoCancelInfo},
        WindowCloseCase{
            "PageEditInEdit", {.changed = true}, true, true, false, false, kSaveChanges, kYesNoCancelInfo},
        WindowCloseCase{"ChangedInQA",
                        {.modified = true, .qa = true},
                        true,
                        false,
                        false,
                        false,
                        kSaveChanges,
                        kYesNoCancelInfo},
        WindowCloseCase{"ChangedInBatchModeIsNotAsked", {.modified = true}, true, false, false, false, {}, 0},
        WindowCloseCase{"DontPrompt", {.modified = true}, true, true, false, true, {}, 0},
        WindowCloseCase{"UnchangedIsNotAsked", {}, true, false, true, false, {}, 0},
        WindowCloseCase{"NothingShown", {.modified = true}, false, false, true, false, {}, 0},
        WindowCloseCase{
            "UnprofiledScan", {.scan = true}, true, false, true, false, kUnprofiled, kYesNoCancel},
        WindowCloseCase{"ChangedUnprofiledScan",
                        {.scan = true, .modified = true},
                        true,
                        false,
                        true,
                        false,
                        kUnprofiled,
                        kYesNoCancel},
        WindowCloseCase{"UnprofiledScanDespiteDontPrompt",
                        {.scan = true},
                        true,
                        false,
                        true,
                        true,
                        kUnprofiled,
                        kYesNoCancel},
        WindowCloseCase{
            "OutputScan", {.scan = true, .allOutput = true, .saved = true}, true, false, true, false, {}, 0}),
    [](const ::testing::TestParamInfo<WindowCloseCase>& info) { return std::string(info.param.name); });

// Discarded pages never take the place of pages discarded before them in the same second.
TEST(DocumentRules, AnEditedLibraryDocumentIsNamedByItsNumberAndVersion)
{
    // The name is the number after the # sign, a point, and the digits after the -V that follows
    // it: LIB-#12-V3-.tif gives 12.3. Upper or lower case of the V makes no difference, nor does a
    // hyphen after the version or a folder that repeats the name.
    struct Case
    {
        const char* path;
        const char* name;
    };
    for (const Case& c : {
             Case{"/home/me/DOCS/LIB-#12-V3-.tif", "12.3"},
             // The DM client's local copies: the folder names the document too.
             Case{"/store/local/LIB/LIB-#12-V3/LIB-#12-V3.tif", "12.3"},
             // A "-v" in a folder before the number is not the version.
             Case{"/tmp/t-vault/LIB-#7-v2.tif", "7.2"},
             Case{"C:\\DOCS\\LIB-#40-V11\\LIB-#40-V11.TIF", "40.11"},
         }) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Rules::EditDocumentName(QString::fromLatin1(c.path)), QString::fromLatin1(c.name));
    }
}

TEST(DocumentRules, DiscardedPagesTakeTheNextFreeNameInTheDeletedFolder)
{
    // A fixed time makes the expected names exact: 4 March 2026, 5:06:07 appears as
    // 20260304-050607, with leading zeros.
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    QStringList taken;
    // Plays the disk. The list is captured by reference, so a name added after one call counts as
    // taken in the next.
    const auto exists = [&taken](const QString& path) { return taken.contains(path); };
    const QString first = Rules::DiscardedDocumentPath(QStringLiteral("/data/Deleted"), at, exists);
    EXPECT_EQ(first, QStringLiteral("/data/Deleted/Discarded pages 20260304-050607.tif"));
    taken << first;
    // The same second again: the plain name is taken, and numbering starts at 2 because the
    // unnumbered file counts as the first.
    const QString second = Rules::DiscardedDocumentPath(QStringLiteral("/data/Deleted"), at, exists);
    EXPECT_EQ(second, QStringLiteral("/data/Deleted/Discarded pages 20260304-050607-2.tif"));
    taken << second;
    // Now the plain name and the one ending in -2 are both taken, so the search has to go on to 3
    // instead of stopping after one try.
    EXPECT_EQ(Rules::DiscardedDocumentPath(QStringLiteral("/data/Deleted"), at, exists),
              QStringLiteral("/data/Deleted/Discarded pages 20260304-050607-3.tif"));
    // An empty folder must give an empty path; a bare file name would put the pages into whatever
    // folder is current.
    EXPECT_EQ(Rules::DiscardedDocumentPath(QString(), at, exists), QString()) << "no folder: nowhere to keep";
}

} // namespace
