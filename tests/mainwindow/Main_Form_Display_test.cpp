// Showing the working document and splitting it: real multi-page TIFFs with white and
// black separator sheets and fixed page counts, the marks of the thumbnail boxes, the
// page lists across scans, the separator commands of the thumbnail popup and the
// barcode index file.
#include "capture/Pages_Code.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "pageedit/Separators_Code.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PageView.h"
#include "support/MainFormTestBase.h"
#include "support/MsgBoxRecorder.h"
#include "support/PageLists.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
using Mark = Main_Form::ThumbMark;
// Yellow marks a page selected for the first document, red the separator that ends it, and
// ButtonFace a box without a mark.
constexpr Mark kY = Mark::Yellow, kR = Mark::Red, kF = Mark::ButtonFace;

// Writes a document page by page: 't' a typed page (different for each position),
// 'W' a white separator sheet, 'B' a black one.
void writeDisplayDocument(const QString& path, const char* pages)
{
    for (int i = 0; pages[i]; ++i) {
        // The first page creates the file and later ones are added to it, so writing to an
        // existing path replaces the old document.
        const char* mode = i == 0 ? "w" : "a";
        if (pages[i] == 't') {
            // ASSERT needs a function that returns void, and on failure it leaves only this
            // helper; the calling test runs on. The seed 30 + i gives page 1 the value 30 and page
            // 3 the value 32, which is what keeps the fingerprints of typed pages apart.
            ASSERT_TRUE(TiffTestFiles::write(path, {{TiffTestFiles::Kind::Bilevel, 30 + i}}, mode));
            continue;
        }
        // Any letter other than 't' and 'W' ends up here as a black sheet.
        PixImage sheet = PixImage::blank(400, 300, 1, pages[i] == 'W' ? Qt::white : Qt::black);
        sheet.setResolution(200, 200);
        ImageFiles::SaveOptions options;
        options.compression = ImageFiles::TiffCompression::G4;
        // Follows the same rule as mode above: only position 0 starts a new file.
        options.append = i > 0;
        QString error;
        ASSERT_TRUE(ImageFiles::writePage(path, sheet, {}, options, &error)) << error.toStdString();
    }
}

// Records the captions of the progress windows shown meanwhile.
class DisplayProgressWatcher : public QObject
{
public:
    // A filter on the application object sees the events of its widgets, so the tests need no
    // pointer to a progress window that the form creates and removes within one call.
    DisplayProgressWatcher() { qApp->installEventFilter(this); }
    ~DisplayProgressWatcher() override { qApp->removeEventFilter(this); }
    QStringList captions;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // One caption for each window, however often it is shown.
        if (event->type() == QEvent::Show)
            if (auto* status = qobject_cast<StatusDisplay_Form*>(watched);
                status && !m_seen.contains(status)) {
                m_seen << status;
                // The title is read at the first Show event, so a caption set later would not be
                // recorded.
                captions << status->windowTitle();
            }
        // Returning false passes the event on; the watcher only looks and must not keep a window
        // from being shown.
        return false;
    }

private:
    QList<QObject*> m_seen;
};

// The page lists live in Pages_Code and not in the form, so a test can plant a selection or
// separators before a load and read back afterwards what the display made of them. The helpers
// turn those lists and the thumbnail boxes into plain QLists that compare with one EXPECT_EQ.
class DisplayFormTest : public MainFormTestBase
{
protected:
    // A job of batch scanning with white (9900) or black (100) separator sheets.
    void useSeparatorJob(int whitePercent, const QByteArray& more = QByteArray())
    {
        // The job text has one key on each line, and the line break before the extra keys is added
        // only when there are some. A call with 9900 alone gives "UseBatchScanning=True" and
        // "PctWhite=9900".
        useJob("UseBatchScanning=True\r\nPctWhite=" + QByteArray::number(whitePercent) +
               (more.isEmpty() ? QByteArray() : "\r\n" + more));
        // The window reads the job whenever it needs it; a new one replaces the old.
    }
    QString document(const char* pages)
    {
        // The counter gives each document of a test its own name, doc1.tif, doc2.tif and so on, so
        // the cases of a loop never overwrite each other's source file.
        const QString path = tmp.file(QStringLiteral("doc%1.tif").arg(++m_documents));
        writeDisplayDocument(path, pages);
        return path;
    }
    QList<Mark> marks() const
    {
        QList<Mark> shown;
        // Stops at the first box without a page, so the length of the result is checked too: a
        // document of four pages gives four marks, one of seven pages gives five.
        for (int i = 0; i < 5 && form->thumbnailPage(i) > 0; ++i)
            shown << form->thumbMark(i);
        return shown;
    }
    static QList<int32_t> selected() { return pagesOf(Pages_Code::SelectedPages()); }
    static QList<int32_t> separators() { return pagesOf(Pages_Code::SeparatorPages()); }
    static QList<int32_t> range(int32_t first, int32_t last)
    {
        QList<int32_t> pages;
        // A last page below the first gives an empty list. The tests rely on this for a separator
        // on page 1, where range(1, 0) stands for no selection.
        for (int32_t p = first; p <= last; ++p)
            pages << p;
        return pages;
    }
    bool selectItemsShown() const
    {
        // One hidden or disabled item is enough for false, so a false result does not prove that
        // all of them are hidden.
        for (QAction* item : form->menus->mnuSelect)
            if (!item->isVisible() || !item->isEnabled()) return false;
        // Without this check an empty item list would count as shown, because the loop would find
        // nothing to object to.
        return !form->menus->mnuSelect.isEmpty();
    }
    QString barcodeFile() const { return cacheFolder() + QStringLiteral("/barcode_indexes.csv"); }
    QString separatorSample() const
    {
        // Creates only the folder, so that a test can write the sample into it. The path comes
        // back whether or not the sheet exists, which the test of the missing sample uses for its
        // expected message.
        QDir().mkpath(data.file(QStringLiteral("Samples")));
        return data.file(QStringLiteral("Samples/def_sep.tif"));
    }
    // The thumbnail popup's item, enabled as the batch modes' menu state leaves it.
    void popupCommand(QAction* item)
    {
        // QAction::trigger does nothing on a disabled action, so without this line a command could
        // be skipped silently.
        item->setEnabled(true);
        item->trigger();
    }

    int m_documents = 0;
};
} // namespace

// The first document is made of the pages before the first separator, and only that separator gets
// the red mark. Later separators are listed but stay unmarked, even when their page has a box.
TEST_F(DisplayFormTest, WhiteAndBlackSheetsEndTheFirstDocument)
{
    struct Case
    {
        int whitePercent;
        const char* pages;
        QList<int32_t> separators;
        QList<Mark> marks;
    };
    // In "ttWttWt" the sheets are pages 3 and 6: pages 1 and 2 are yellow, 3 is red, 4 and 5 are
    // plain, and page 6 lies beyond the five boxes, so it shows only in the separator list.
    const Case cases[] = {
        {9900, "ttWttWt", {3, 6}, {kY, kY, kR, kF, kF}},
        {100, "tttBtBt", {4, 6}, {kY, kY, kY, kR, kF}},
        {100, "ttWtt", {}, {kY, kY, kY, kY, kY}}, // a white sheet is no black separator
        {9900, "Wttt", {1}, {kR, kF, kF, kF}},    // a separator on page 1: nothing selected
    };
    for (const Case& c : cases) {
        useSeparatorJob(c.whitePercent);
        // A new watcher for each case starts with no captions, so the single caption expected
        // below belongs to this load alone.
        DisplayProgressWatcher progress;
        form->gxLoadImageFile(document(c.pages));
        EXPECT_EQ(separators(), c.separators) << c.pages;
        // The selection ends one page before the first separator. Without separators the length
        // plus one stands in for it: "ttWtt" gives 6 - 1 = 5, so all pages. "Wttt" gives 1 - 1 = 0
        // and an empty range.
        EXPECT_EQ(selected(),
                  range(1, (c.separators.isEmpty() ? int(strlen(c.pages)) + 1 : c.separators.first()) - 1))
            << c.pages;
        EXPECT_EQ(marks(), c.marks) << c.pages;
        EXPECT_EQ(progress.captions, QStringList{QStringLiteral("Locating Separator Pages ... Please Wait")})
            << c.pages;
        EXPECT_EQ(StatusDisplay_Form::loaded(), nullptr) << "the progress window goes when the search ends";
        EXPECT_FALSE(selectItemsShown()) << "a separator search hides the selection items";
        EXPECT_TRUE(boxes.requests().isEmpty());
    }
}

TEST_F(DisplayFormTest, OpenOnlyShowsTheFileUnsplit)
{
    useSeparatorJob(9900);
    // The lists and the flag are planted as leftovers of an earlier document. The flag matters
    // most, since it makes an ordinary display keep the separator list.
    Pages_Code::SetSelectedPages(pageListOf({1, 2}));
    Pages_Code::SetSeparatorPages(pageListOf({3}));
    form->doc.ManualSeparatorPages = true;
    DisplayProgressWatcher progress;
    // The last argument asks for opening only. Page 3 is a white sheet that this job would find,
    // so the empty separator list below shows that no search ran.
    form->gxLoadImageFile(document("ttWtt"), QString(), 1, false, true);
    EXPECT_TRUE(form->isDocumentLoaded());
    EXPECT_EQ(separators(), QList<int32_t>{});
    EXPECT_EQ(selected(), QList<int32_t>{});
    EXPECT_EQ(marks(), QList<Mark>(5, kF));
    EXPECT_TRUE(progress.captions.isEmpty()) << "no separator search";
}

TEST_F(DisplayFormTest, SeparatorsSetByHandSurviveTheDisplay)
{
    useSeparatorJob(9900);
    form->gxLoadImageFile(document("ttWttt"));
    ASSERT_EQ(separators(), QList<int32_t>{3});
    // Page 5 is a typed page, so a search could never report it; finding it in the list after the
    // display proves that the list was kept.
    Pages_Code::SetSeparatorPages(pageListOf({5}));
    form->doc.ManualSeparatorPages = true;
    form->DisplayDocument(form->doc.mcFileName, 1, false);
    EXPECT_EQ(separators(), QList<int32_t>{5});
    // The test sets only the separator; the display works out the selection from it, here the four
    // pages before page 5.
    EXPECT_EQ(selected(), range(1, 4));
    EXPECT_EQ(marks(), (QList<Mark>{kY, kY, kY, kY, kR}));
    // Without the flag the next display searches again.
    form->doc.ManualSeparatorPages = false;
    form->DisplayDocument(form->doc.mcFileName, 1, false);
    EXPECT_EQ(separators(), QList<int32_t>{3});
}

// With a fixed count the first document is the first pages up to that count, or the whole file if
// it is shorter. No separators are looked for, and a list left from before is emptied.
TEST_F(DisplayFormTest, FixedPageCountsSelectTheFirstPages)
{
    struct Case
    {
        int count;
        const char* pages;
        int32_t last;
        QList<Mark> marks;
    };
    const Case cases[] = {
        {3, "ttWtttt", 3, {kY, kY, kY, kF, kF}}, // a white sheet is no separator here
        {10, "tttt", 4, {kY, kY, kY, kY}},       // fewer pages than the count: all of them
        {1, "tt", 1, {kY, kF}},
    };
    for (const Case& c : cases) {
        // The white percentage stays in the job, so a search would find page 3 of the first case;
        // the fixed count has to win over it.
        useSeparatorJob(9900, "UseFixedPageCount=True\r\nFixedPageCount=" + QByteArray::number(c.count));
        Pages_Code::SetSeparatorPages(pageListOf({2}));
        form->gxLoadImageFile(document(c.pages));
        EXPECT_EQ(separators(), QList<int32_t>{}) << c.count;
        EXPECT_EQ(selected(), range(1, c.last)) << c.count;
        EXPECT_EQ(marks(), c.marks) << c.count;
        EXPECT_TRUE(selectItemsShown()) << "jobs split by count offer the selection items";
    }
}

// The white sheet on page 3 is selected like any other page. The selection alone does not colour
// the boxes here: all four pages are selected and all four marks stay plain.
TEST_F(DisplayFormTest, WithoutBatchScanningEveryPageIsSelectedAndNoneMarked)
{
    useJob("UseBatchScanning=False\r\nPctWhite=9900");
    form->gxLoadImageFile(document("ttWt"));
    EXPECT_EQ(separators(), QList<int32_t>{});
    EXPECT_EQ(selected(), range(1, 4));
    EXPECT_EQ(marks(), QList<Mark>(4, kF));
}

TEST_F(DisplayFormTest, InsertedPagesMoveSeparatorsAndQAMarks)
{
    struct Case
    {
        const char* action;
        QList<int32_t> separators;
        QList<int32_t> qaMarks;
    };
    // The file now has 8 pages against 6 before, so the shift is 2. With INSERT at page 2, page 1
    // lies before the insertion and stays, while page 4 becomes 4 + 2 = 6.
    const Case cases[] = {
        {"INSERT", {1, 6}, {1, 6}}, // pages 2 and 3 of the old file gained 2 pages before them
        {"APPEND", {1, 4}, {1, 4}}, // appended pages move nothing
    };
    for (const Case& c : cases) {
        useSeparatorJob(9900);
        // The document held 6 pages with separators at 1 and 4 and QA marks on 1 and 4; a
        // scan put two pages in at page 2. The file itself has no sheet left to find, so
        // the list can only come from the one kept across the scan.
        Pages_Code::SetSeparatorPages(pageListOf({1, 4}));
        form->doc.mbKeepSeparator = true;
        form->doc.mnInsertStart = 2;
        form->doc.mnOldPageCount = 6;
        form->doc.ActionName = QString::fromLatin1(c.action);
        // QA mode is what lets the marks outlive the load; without it the display starts an empty
        // list, as the next test shows.
        form->doc.mbQA = true;
        form->doc.moPageQAd = pageListOf({1, 4});
        form->gxLoadImageFile(document("tttttttt"));
        EXPECT_EQ(separators(), c.separators) << c.action;
        EXPECT_EQ(pagesOf(*form->doc.moPageQAd), c.qaMarks) << c.action;
        expectKeyedByNumber(Pages_Code::SeparatorPages());
        EXPECT_FALSE(form->doc.mbKeepSeparator) << "the separator list is kept once";
        // The action is used up together with the kept list, so a later display does not shift the
        // same pages again.
        EXPECT_EQ(form->doc.ActionName, QString());
        EXPECT_EQ(selected(), QList<int32_t>{}) << "a separator on page 1 leaves an empty first document";
    }
}

TEST_F(DisplayFormTest, QAMarksStartAfreshOutsideQAMode)
{
    useSeparatorJob(9900);
    form->doc.moPageQAd = pageListOf({2});
    form->gxLoadImageFile(document("ttt"));
    // The list must exist and be empty, not be absent; the check also guards the access through
    // the optional on the next line.
    ASSERT_TRUE(form->doc.moPageQAd.has_value());
    EXPECT_EQ(form->doc.moPageQAd->Count(), 0);
}

// The name panel takes the document name first, then the batch name, then the name of the file.
// The displays below remove them in that order of rank.
TEST_F(DisplayFormTest, StatusPanelsNameAndCount)
{
    useSeparatorJob(9900);
    const QString file = document("ttt");
    form->gxLoadImageFile(file, QStringLiteral("B-17"));
    EXPECT_EQ(form->statusPanelText(Main_Form::StatusPanel::Name), QStringLiteral("Batch: B-17"));
    EXPECT_EQ(form->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 3"));
    // The batch name is still set here, so this shows that the document name wins, cut down to the
    // part after the last slash.
    form->doc.mcDocName = QStringLiteral("/library/cases/Claim 9.tif");
    form->DisplayDocument(form->doc.mcFileName, 1, false);
    EXPECT_EQ(form->statusPanelText(Main_Form::StatusPanel::Name), QStringLiteral("Claim 9.tif"));
    form->doc.mcDocName.clear();
    form->doc.mcBatchName.clear();
    form->DisplayDocument(form->doc.mcFileName, 1, false);
    EXPECT_EQ(form->statusPanelText(Main_Form::StatusPanel::Name), QFileInfo(file).fileName());
    EXPECT_TRUE(
        form->statusPanelText(Main_Form::StatusPanel::Zoom).startsWith(QStringLiteral("Zoom factor: ")));
    EXPECT_TRUE(form->statusPanelText(Main_Form::StatusPanel::Zoom).endsWith(u'%'));

    // A working file that is no image counts no pages and shows none.
    ASSERT_FALSE(tmp.write(QStringLiteral("junk.tif"), "not an image").isEmpty());
    // The display has to replace the state of the three-page document before it: the count falls
    // to 0 and the first box is hidden.
    form->DisplayDocument(tmp.file(QStringLiteral("junk.tif")), 1, false);
    EXPECT_EQ(form->statusPanelText(Main_Form::StatusPanel::Count), QStringLiteral("Pages: 0"));
    EXPECT_TRUE(form->picThumb[0]->isHidden());
}

TEST_F(DisplayFormTest, ABatchOfOnlySeparatorsAsksToDeleteTheRest)
{
    struct Case
    {
        bool removeExtra;
        int answer;
        bool asked, deleteBatch;
    };
    const Case cases[] = {
        {false, MsgBoxResult::Yes, true, true},
        {false, MsgBoxResult::No, true, false},
        {true, MsgBoxResult::No, false, true}, // the job deletes them without asking
    };
    for (const Case& c : cases) {
        useSeparatorJob(100, c.removeExtra ? "RemoveExtraSeparators=True" : "RemoveExtraSeparators=False");
        // An ordinary document is loaded first, and the working file is then overwritten with
        // separators only. This imitates a batch whose real pages have already gone.
        form->gxLoadImageFile(document("tt"));
        writeDisplayDocument(workingFile(), "BBB");
        // Created after the load, so it counts only the questions asked by the display below.
        MsgBoxRecorder answers(c.answer);
        // Cleared in each round, so that a true value can only come from this display and not from
        // the case before.
        form->doc.mbDeleteBatch = false;
        form->DisplayDocument(workingFile(), 1, false);
        EXPECT_EQ(separators(), (QList<int32_t>{1, 2, 3}));
        EXPECT_EQ(form->doc.mbDeleteBatch, c.deleteBatch) << c.removeExtra << c.answer;
        // This has to be an ASSERT, because first() below must not be called on an empty list.
        ASSERT_EQ(answers.requests().size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(
                answers.requests().first().prompt,
                QStringLiteral("All remaining pages appear to be separators.  Do you wish to delete the "
                               "remainder of this batch?"));
            EXPECT_EQ(answers.requests().first().style, MsgBoxStyle::YesNo + MsgBoxStyle::Question);
        }
    }
}

TEST_F(DisplayFormTest, BarcodeIndexFileOfAnEarlierDocumentGoes)
{
    // A file left by a barcode document before: no display that finds no barcode
    // document may leave it for profiling to take as this document's values.
    const char* jobs[] = {
        "UseBatchScanning=True\r\nPctWhite=9900\r\nCreateBarcodeCSVOutput=True",
        "UseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=-1\r\nCreateBarcodeCSVOutput="
        "True\r\n"
        "BarcodeType=CODE39\r\nBarcode2Type=NONE",
    };
    for (const char* job : jobs) {
        useJob(job);
        ASSERT_FALSE(tmp.write(QStringLiteral("old.csv"), "\"INV\",\"1\"\r\n").isEmpty());
        // QFile::copy does not overwrite an existing file, so the copy in the second round
        // succeeds only if the first display really removed the index file.
        ASSERT_TRUE(QFile::copy(tmp.file(QStringLiteral("old.csv")), barcodeFile()));
        form->gxLoadImageFile(document("ttWt"));
        EXPECT_FALSE(QFileInfo::exists(barcodeFile())) << job;
    }
}

TEST_F(DisplayFormTest, BarcodeSplitOffersTheSelectionItemsAndChecksTheTypes)
{
    struct Case
    {
        const char* doc1;
        const char* doc2;
        bool message;
    };
    // Only the first case breaks the rule: a type for Doc (2) needs one for Doc (1). Both set or
    // both NONE pass without a message.
    const Case cases[] = {
        {"NONE", "CODE128", true},
        {"CODE39", "CODE128", false},
        {"NONE", "NONE", false},
    };
    for (const Case& c : cases) {
        // The fixed page count of -1 turns the job into a barcode split. The first piece is
        // wrapped in QByteArray because two plain C strings cannot be joined with +.
        useJob(QByteArray("UseBatchScanning=True\r\nUseFixedPageCount=True\r\nFixedPageCount=-1\r\n") +
               "BatchHeaderBarcodeType=NONE\r\nBarcodeType=" + c.doc1 + "\r\nBarcode2Type=" + c.doc2);
        MsgBoxRecorder answers;
        form->gxLoadImageFile(document("tttt"));
        EXPECT_TRUE(selectItemsShown()) << c.doc1 << c.doc2;
        EXPECT_EQ(selected(), QList<int32_t>{}) << "no page carries a barcode, so nothing is selected";
        EXPECT_EQ(marks(), QList<Mark>(4, kF));
        ASSERT_EQ(answers.requests().size(), c.message ? 1 : 0) << c.doc1 << c.doc2;
        if (c.message) {
            EXPECT_EQ(
                answers.requests().first().prompt,
                QStringLiteral(
                    "Doc (1) barcode type must not be set to NONE if Doc (2) barcode type is not NONE!"));
            EXPECT_EQ(answers.requests().first().style, MsgBoxStyle::Critical);
        }
    }
}

// Make replaces the whole separator list with the chosen page, so the sheets found on pages 2 and
// 8 are dropped and not added to.
TEST_F(DisplayFormTest, MakeAndClearSeparatorFromTheThumbnailPopup)
{
    useSeparatorJob(9900);
    form->gxLoadImageFile(document("tWtttttWt"));
    ASSERT_EQ(separators(), (QList<int32_t>{2, 8}));
    // Make on the third box: exactly that page, the pages before it selected.
    form->mnPopupThumb = 3;
    popupCommand(form->menus->mnuMakeSeparator);
    EXPECT_EQ(separators(), QList<int32_t>{3});
    EXPECT_EQ(selected(), range(1, 2));
    EXPECT_EQ(marks(), (QList<Mark>{kY, kY, kR, kF, kF}));
    // Make on the fifth box moves the red mark there.
    form->mnPopupThumb = 5;
    popupCommand(form->menus->mnuMakeSeparator);
    EXPECT_EQ(separators(), QList<int32_t>{5});
    EXPECT_EQ(marks(), (QList<Mark>{kY, kY, kY, kY, kR}));
    // Clear it: no separator, pages 1 to 5 selected, all five yellow.
    popupCommand(form->menus->mnuClearSeparator);
    EXPECT_EQ(separators(), QList<int32_t>{});
    EXPECT_EQ(selected(), range(1, 5));
    EXPECT_EQ(marks(), QList<Mark>(5, kY));
    EXPECT_TRUE(boxes.requests().isEmpty());
}

TEST_F(DisplayFormTest, InsertSeparatorPutsTheSheetBeforeThePageInView)
{
    useSeparatorJob(9900);
    // The command takes its sheet from this sample file, so the file has to exist before the item
    // is triggered.
    writeDisplayDocument(separatorSample(), "W");
    form->gxLoadImageFile(document("tttttt"));
    const QList<QByteArray> before = TiffTestFiles::fingerprints(workingFile());
    ASSERT_EQ(before.size(), 6);
    // A separator placed by hand on page 5 moves on with the inserted sheet.
    Pages_Code::SetSeparatorPages(pageListOf({5}));
    form->JumpToPage(4, false);
    ASSERT_EQ(form->doc.mnViewedPage, 4);
    popupCommand(form->menus->mnuInsertSeparator);

    EXPECT_TRUE(boxes.requests().isEmpty());
    ASSERT_EQ(ImageFiles::pageCount(workingFile()), 7);
    EXPECT_EQ(Separators_Code::WhiteShare(workingFile(), 4), 100.0) << "the sheet is page 4";
    const QList<QByteArray> after = TiffTestFiles::fingerprints(workingFile());
    EXPECT_EQ(after.mid(0, 3), before.mid(0, 3));
    // Index 4 is the fifth page, so pages 5 to 7 of the new file are compared with pages 4 to 6 of
    // the old one.
    EXPECT_EQ(after.mid(4), before.mid(3)) << "the old page 4 is page 5 now";
    // The new sheet is added as page 4, and the separator at 5 moves to 5 + 1 = 6.
    EXPECT_EQ(separators(), (QList<int32_t>{4, 6}));
    expectKeyedByNumber(Pages_Code::SeparatorPages());
    EXPECT_EQ(selected(), range(1, 3));
    EXPECT_TRUE(form->doc.ManualSeparatorPages);
    EXPECT_TRUE(form->doc.mbChanged);
    EXPECT_TRUE(QFileInfo::exists(RequireUserSettings().UndoFilePath())) << "Undo All can take it back";
    // Six pages, one fewer than the working file, show that the undo copy was taken before the
    // sheet went in.
    EXPECT_EQ(ImageFiles::pageCount(RequireUserSettings().UndoFilePath()), 6);
    EXPECT_FALSE(QFileInfo::exists(RequireUserSettings().TempFilePath(2)));
    EXPECT_EQ(marks(), (QList<Mark>{kY, kY, kY, kR, kF}));
}

TEST_F(DisplayFormTest, AppendSeparatorAddsTheSheetAfterTheLastPage)
{
    useSeparatorJob(9900);
    writeDisplayDocument(separatorSample(), "W");
    form->gxLoadImageFile(document("tttt"));
    const QList<QByteArray> before = TiffTestFiles::fingerprints(workingFile());
    popupCommand(form->menus->mnuAppendSeparator);
    ASSERT_EQ(ImageFiles::pageCount(workingFile()), 5);
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()).mid(0, 4), before);
    EXPECT_EQ(Separators_Code::WhiteShare(workingFile(), 5), 100.0);
    EXPECT_EQ(separators(), QList<int32_t>{5});
    EXPECT_EQ(selected(), range(1, 4));
    EXPECT_EQ(marks(), (QList<Mark>{kY, kY, kY, kY, kR}));
    // The range to delete covers the first document and the separator that ends it, here four
    // pages and the sheet on page 5.
    EXPECT_EQ(form->Trash_Which_Documents(), QStringLiteral("1-5"));
}

TEST_F(DisplayFormTest, InsertSeparatorIsRefusedOnPageOneAndWithoutTheSampleSheet)
{
    useSeparatorJob(9900);
    form->gxLoadImageFile(document("ttt"));
    const QList<QByteArray> before = TiffTestFiles::fingerprints(workingFile());

    // The sample sheet is missing here as well, yet only one message appears: the page is checked
    // before the sheet is looked for.
    popupCommand(form->menus->mnuInsertSeparator); // the view is on page 1
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests().at(0).prompt,
              QStringLiteral("Sorry, you are not supposed to insert a separator before the 1st page!"));
    EXPECT_EQ(boxes.requests().at(0).style, MsgBoxStyle::Exclamation);

    form->JumpToPage(2, false);
    popupCommand(form->menus->mnuInsertSeparator);
    popupCommand(form->menus->mnuAppendSeparator);
    ASSERT_EQ(boxes.requests().size(), 3);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(
            boxes.requests().at(i).prompt,
            QStringLiteral(
                "Unable to locate a default separator file, please scan a separator page and save as: ") +
                separatorSample());
        EXPECT_EQ(boxes.requests().at(i).style, MsgBoxStyle::Critical);
    }
    EXPECT_EQ(TiffTestFiles::fingerprints(workingFile()), before);
    EXPECT_EQ(separators(), QList<int32_t>{});
    // A refused command must leave the flag off, or the next display would keep the old list
    // instead of searching.
    EXPECT_FALSE(form->doc.ManualSeparatorPages);
}

TEST_F(DisplayFormTest, TrashCanRangeFollowsTheSplit)
{
    useSeparatorJob(9900);
    form->gxLoadImageFile(document("WtttWtttWt"));
    ASSERT_EQ(separators(), (QList<int32_t>{1, 5, 9}));
    // With a separator on page 1 the range does not stop there but runs on to the next one, on
    // page 5.
    EXPECT_EQ(form->Trash_Which_Documents(), QStringLiteral("1-5"));
    // Only the job changes and the document is not loaded again, so the range depends on the job
    // in force at the time of the call. Without batch scanning it covers all ten pages.
    useJob("UseBatchScanning=False");
    EXPECT_EQ(form->Trash_Which_Documents(), QStringLiteral("1-10"));
}

TEST_F(DisplayFormTest, ASeparatorSampleOfTwoSheetsMovesLaterSeparatorsByTwo)
{
    useSeparatorJob(9900);
    writeDisplayDocument(separatorSample(), "WW");
    form->gxLoadImageFile(document("tttttt"));
    Pages_Code::SetSeparatorPages(pageListOf({5}));
    form->JumpToPage(4, false);
    popupCommand(form->menus->mnuInsertSeparator);
    ASSERT_EQ(ImageFiles::pageCount(workingFile()), 8);
    EXPECT_EQ(Separators_Code::WhiteShare(workingFile(), 4), 100.0);
    EXPECT_EQ(Separators_Code::WhiteShare(workingFile(), 5), 100.0);
    // Only the first of the two inserted sheets enters the list, although page 5 is white too. The
    // old separator moves by the number of sheets inserted, 5 + 2 = 7.
    EXPECT_EQ(separators(), (QList<int32_t>{4, 7})) << "the old page 5 is page 7";
}

TEST_F(DisplayFormTest, ABatchOpenForProfilingSearchesAgainAfterAKeptList)
{
    useSeparatorJob(9900);
    // A kept list is used up by the profiling batch's first search; the second one
    // looks at the pages.
    Pages_Code::SetSeparatorPages(pageListOf({2}));
    form->doc.mbKeepSeparator = true;
    form->doc.mbProfile = true;
    form->doc.mbDeleteBatch = true;
    Startup().IsNoDocsMode = false;
    Startup().IsBatchMode = true;
    DisplayProgressWatcher progress;
    form->gxLoadImageFile(document("tttWt"), QStringLiteral("B-3"));
    EXPECT_EQ(separators(), QList<int32_t>{4});
    EXPECT_EQ(selected(), range(1, 3));
    EXPECT_FALSE(form->doc.mbKeepSeparator);
    EXPECT_FALSE(form->doc.mbDeleteBatch) << "the profiling display starts without a batch to delete";
    // Using the kept list opens no progress window, so the one caption comes from the second
    // search.
    EXPECT_EQ(progress.captions.size(), 1);
    // Opened only, a batch for profiling still gets its marks (nothing is selected).
    form->gxLoadImageFile(document("tWt"), QStringLiteral("B-3"), 1, false, true);
    EXPECT_EQ(separators(), QList<int32_t>{});
    // All three boxes turn yellow, the white sheet on page 2 included, while an ordinary document
    // that is only opened keeps its boxes plain.
    EXPECT_EQ(marks(), QList<Mark>(3, kY));
}

TEST_F(DisplayFormTest, TheUsersFitChoosesTheZoomItem)
{
    struct Case
    {
        QByteArray setting;
        int item;
        PageView::FitMode fit;
    };
    // The number is the position in the zoom menu's item array: 8 fits the whole page into the
    // window, 7 fits its width.
    const Case cases[] = {
        {"FitToWindow=True", 8, PageView::FitMode::Window},
        {"FitToWindow=False", 7, PageView::FitMode::Width},
    };
    for (const Case& c : cases) {
        useSettings(c.setting, "UseBatchScanning=True");
        form->gxLoadImageFile(document("tt"));
        EXPECT_TRUE(form->menus->mnuZoomPercentage[c.item]->isChecked()) << c.setting.constData();
        EXPECT_EQ(form->picImage->fitMode(), c.fit) << c.setting.constData();
        // The zoom depends on the size of the view, so only the format is checked: digits, a point
        // and exactly two decimals, as in "Zoom factor: 37.25%".
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Zoom factor: \\d+\\.\\d\\d%$"))
                        .match(form->statusPanelText(Main_Form::StatusPanel::Zoom))
                        .hasMatch())
            << form->statusPanelText(Main_Form::StatusPanel::Zoom).toStdString();
    }
}
