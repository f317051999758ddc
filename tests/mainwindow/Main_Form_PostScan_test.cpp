// The scanner's per-page handler driven by the window's real scanning component over a
// scripted scanner: pages taken in and stored as a new document, appended, inserted and
// in place of a range; the replace question; the QA display's thumbnail boxes; pages
// without a resolution; the clean-up chain and the split; book scanning's restart; and
// pages that cannot be stored, which stay in the scan file and are reported.
#include "capture/CaptureGlobals.h"
#include "capture/CleanUp_Code.h"
#include "capture/ScanImport_Code_Negotiate.h"
#include "forms/Progress_Dialog.h"
#include "foundation/Debug_Code.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "platform/imaging/ImageControl.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/scan/ScriptedScanner.h"
#include "platform/scan/TwainControl.h"
#include "settings/JobSettings_Class.h"
#include "settings/RootSettings.h"
#include "settings/UserSettings_Class.h"
#include "support/MainFormTestBase.h"
#include "support/TestPages.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Drives the window's real scanning component over a scripted scanner. A test loads job keys with
// job(), rebuilds the window with remakeForm() where those keys must reach it, feeds pages through
// scanner(), says what the batch is for with setAction() and runs it with scan(). Pages pass
// through the scan file, sessionFile(), into workingFile(), and the tests compare both with the
// source pages pixel by pixel. scanner() has to come after remakeForm(), because it sets up the
// scanning component of the window that exists at that moment.
class PostScanTest : public MainFormTestBase
{
protected:
    void SetUp() override
    {
        // The capture state and the current scanner's name live outside the window, so they are
        // reset here and again in TearDown; otherwise one test's scanner or import flag would
        // reach the next.
        Capture() = CaptureGlobals{};
        ScanImport_Code::ResetCurrentScannerName();
        MainFormTestBase::SetUp();
        job("");
    }
    void TearDown() override
    {
        // The timer goes before anything else: its check holds references to locals of the test
        // body, which no longer exist here, so it must not fire if the teardown lets events
        // through.
        poll.reset();
        MainFormTestBase::TearDown();
        // The factory is static and its lambda shares ownership of the scripted scanner, so both
        // would live on into the next test if it were not emptied.
        Main_Form::setScanBackendFactory({});
        Capture() = CaptureGlobals{};
        ScanImport_Code::ResetCurrentScannerName();
    }

    // The window's scanning component over a scripted feeder holding these pages ("" ends
    // a batch), its source made the current scanner and its session open. Without
    // resolution the scanner reports none.
    TwainControl& scanner(const QStringList& pages, const QString& source = QStringLiteral("scripted:0"),
                          bool resolution = true)
    {
        ScriptedScanner::Script script = ScriptedScanner::documentScanner();
        script.sourceNames = {source};
        script.pages = pages;
        script.values.insert(QStringLiteral("source"), QStringLiteral("ADF Front"));
        // Both the current value and the entry in the option list have to go, so that the scanner
        // neither reports a resolution nor offers one to set.
        if (!resolution) {
            script.values.remove(QStringLiteral("resolution"));
            script.options.removeIf(
                [](const ScanOption& o) { return o.name == QStringLiteral("resolution"); });
        }
        // The factory hands out this same object on each call, so the place in the page list
        // carries on when a session is closed and opened again. That is how one list with ""
        // separators serves several calls of scan().
        auto backend = std::make_shared<ScriptedScanner>(script);
        Main_Form::setScanBackendFactory([backend] { return backend; });
        TwainControl& twain = form->twnTwain();
        ScanImport_Code::SetScannerName(twain);
        EXPECT_EQ(ScanImport_Code::GetCurrentScannerName(), source);
        EXPECT_TRUE(twain.OpenSession());
        return twain;
    }
    // One batch, as the scan session starts it.
    bool scan()
    {
        TwainControl& twain = form->twnTwain();
        // With the default job the session is closed after each batch, so a second batch in the
        // same test needs it opened again. The result is Acquire's own: it is false when reading a
        // page fails.
        if (!twain.IsSessionOpen()) {
            EXPECT_TRUE(twain.OpenSession());
        }
        return twain.Acquire();
    }
    void setAction(const QString& name, int32_t start = 0, int32_t count = 0)
    {
        // An empty name means a new document. For REPLACE, start and count give the selected
        // range: 3 and 4 stand for pages 3 to 6. The image count starts from zero because the
        // tests read it afterwards as the number of scanned pages stored.
        form->doc.ActionName = name;
        form->doc.mnStart = start;
        form->doc.mnNumPages = count;
        form->doc.mnImageCount = 0;
    }
    // The job's keys; the clean-up steps that are on by default (deskew, despeckle) are
    // off, so that stored pages can be compared with the scanned ones.
    void job(const QByteArray& keys)
    {
        useJob("IEDeskew=False\r\nIEDespeckle1=False" + (keys.isEmpty() ? QByteArray() : "\r\n" + keys));
    }
    // A window over the job keys loaded since the last one.
    void remakeForm()
    {
        // The old window is destroyed before the new one is built; assigning alone would have both
        // alive for a while. A TwainControl reference taken from the old window is dangling after
        // this.
        form.reset();
        form = std::make_unique<Main_Form>();
    }
    // Scanned pages wait in this file until they are stored. After a successful batch it is gone;
    // after a failure it holds the pages that are not in the document.
    QString sessionFile() const { return RequireUserSettings().TempFilePath(7); }

    // A check that runs whenever the window lets events through (between pages, in the
    // progress window, in the book-scanning wait).
    void pollWhileScanning(std::function<void()> check)
    {
        poll = std::make_unique<QTimer>();
        // The timer is also the connection's context, so destroying it ends the check. An interval
        // of 0 makes it fire on every pass of the event loop, which is what lets it see
        // short-lived states between two pages.
        QObject::connect(poll.get(), &QTimer::timeout, std::move(check));
        poll->start(0);
    }

    static QImage pixelsOf(const PixImage& page) { return TestPages::pixels(page); }
    static QList<QImage> pixels(const QString& file)
    {
        QList<QImage> pages;
        for (int p = 1; p <= ImageFiles::pageCount(file); ++p) {
            PixImage image;
            // A page that cannot be read ends the list early instead of failing here, so a damaged
            // file shows up as too few pages in the caller's comparison.
            if (!ImageFiles::readPage(file, p, &image, nullptr)) return pages;
            pages << pixelsOf(image);
        }
        return pages;
    }
    // Pages of a: the list of a's pages at the given (1-based) numbers.
    static QList<QImage> pick(const QList<QImage>& pages, const QList<int>& numbers)
    {
        QList<QImage> picked;
        // value() gives a null image for a number outside the list, so a wrong page count ends in
        // a failed comparison and not in an access out of range.
        for (int n : numbers)
            picked << pages.value(n - 1);
        return picked;
    }
    // The message boxes (from the one numbered first on) whose text or title contains text.
    QList<MsgBoxRequest> boxesWith(const QString& text, qsizetype first = 0) const
    {
        QList<MsgBoxRequest> found;
        // Requests pile up over a whole test. A test that loops over cases passes the number of
        // boxes shown so far, to search only those of the current case.
        for (const MsgBoxRequest& r : boxes.requests().mid(first))
            if (r.prompt.contains(text) || r.title.contains(text)) found << r;
        return found;
    }

    std::unique_ptr<QTimer> poll;
};

using PostScanStoring = PostScanTest;

TEST_F(PostScanStoring, PagesGoIntoANewDocumentAfterTheDocumentOrBeforeAPage)
{
    struct Case
    {
        const char* name;
        int docPages; // 0: no document
        QString action;
        int32_t start, count;
        int scanned;
        // Expected pages: positive numbers are old pages, negative ones scanned pages.
        QList<int> expected;
    };
    const Case cases[] = {
        {"new document", 0, QString(), 0, 0, 3, {-1, -2, -3}},
        {"append", 2, QStringLiteral("APPEND"), 0, 0, 2, {1, 2, -1, -2}},
        {"insert 3 before page 2 of 5", 5, QStringLiteral("INSERT"), 2, 3, 3, {1, -1, -2, -3, 2, 3, 4, 5}},
    };
    const QString scanFile = bilevelTiff(QStringLiteral("scan.tif"), seeds(3, 50));
    // Three batches, in the order of the cases: pages 1 to 3, pages 1 and 2, then the file without
    // a page number, which feeds all three of its pages. A case added or moved above needs its
    // batch added or moved here.
    TwainControl& twain = scanner(
        {scanFile + QStringLiteral("#1"), scanFile + QStringLiteral("#2"), scanFile + QStringLiteral("#3"),
         QString(), scanFile + QStringLiteral("#1"), scanFile + QStringLiteral("#2"), QString(), scanFile});
    Q_UNUSED(twain);
    const QList<QImage> scanned = pixels(scanFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QImage> old;
        if (c.docPages > 0) {
            loadBilevel(QStringLiteral("doc.tif"), seeds(c.docPages, 10));
            old = pixels(tmp.file(QStringLiteral("doc.tif")));
        }
        setAction(c.action, c.start, c.count);
        ASSERT_TRUE(scan());

        // The sign picks the source: 2 is the old document's second page, old.value(1), and -2 is
        // the second scanned page, scanned.value(1).
        QList<QImage> expected;
        for (int n : c.expected)
            expected << (n > 0 ? old.value(n - 1) : scanned.value(-n - 1));
        const QList<QImage> result = pixels(workingFile());
        ASSERT_EQ(result.size(), expected.size());
        for (int i = 0; i < result.size(); ++i)
            EXPECT_TRUE(result[i] == expected[i]) << "page " << i + 1;
        EXPECT_EQ(form->doc.mnImageCount, c.scanned);
        // The scan file must be gone once its pages are stored, or the next batch would find them
        // there.
        EXPECT_FALSE(QFileInfo::exists(sessionFile()));
        EXPECT_TRUE(form->isDocumentLoaded());
        EXPECT_EQ(form->doc.mcFileName, workingFile());
        EXPECT_TRUE(form->doc.mbDocumentModified);
        EXPECT_TRUE(form->doc.SourceIsScan);
        // The job closes the scanner's session after each batch by default.
        EXPECT_FALSE(form->twnTwain().IsSessionOpen());
        EXPECT_TRUE(boxes.requests().isEmpty());
    }
}

TEST_F(PostScanStoring, ReplacingFourPagesWithTwoAsksAboutTheRest)
{
    struct Case
    {
        int answer;
        QList<int> expected; // old pages positive, scanned negative
    };
    // Pages 3 to 6 are selected and two are scanned, which take the places of 3 and 4. Yes also
    // removes 5 and 6 and leaves 8 pages; No keeps them and leaves 10.
    const Case cases[] = {
        {MsgBoxResult::Yes, {1, 2, -1, -2, 7, 8, 9, 10}},
        {MsgBoxResult::No, {1, 2, -1, -2, 5, 6, 7, 8, 9, 10}},
    };
    const QString scanFile = bilevelTiff(QStringLiteral("scan.tif"), seeds(2, 50));
    scanner({scanFile, QString(), scanFile});
    const QList<QImage> scanned = pixels(scanFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        loadBilevel(QStringLiteral("doc.tif"), seeds(10, 10));
        const QList<QImage> old = pixels(tmp.file(QStringLiteral("doc.tif")));
        setAction(QStringLiteral("REPLACE"), 3, 4);
        const qsizetype asked = boxes.requests().size();
        // The answer is queued ahead because the question comes up inside scan(), which does not
        // return before it is answered.
        boxes.queueAnswer(c.answer);
        ASSERT_TRUE(scan());

        ASSERT_EQ(boxes.requests().size(), asked + 1);
        const MsgBoxRequest& question = boxes.requests().last();
        EXPECT_EQ(question.title, QStringLiteral("Delete remaining pages?"));
        EXPECT_EQ(question.prompt,
                  QStringLiteral("4 pages were selected to be replaced however only 2 pages were "
                                 "scanned.  Would you like to remove the remaining 2 pages?"));
        EXPECT_EQ(question.style, MsgBoxStyle::YesNo + MsgBoxStyle::Question);
        QList<QImage> expected;
        for (int n : c.expected)
            expected << (n > 0 ? old.value(n - 1) : scanned.value(-n - 1));
        const QList<QImage> result = pixels(workingFile());
        ASSERT_EQ(result.size(), expected.size());
        for (int i = 0; i < result.size(); ++i)
            EXPECT_TRUE(result[i] == expected[i]) << "page " << i + 1;
    }
}

TEST_F(PostScanStoring, ReplacedPagesLoseTheirQAMarks)
{
    struct Case
    {
        QStringList marks;
        QStringList left;
        bool qaCommandsOn;
    };
    // The replaced range is pages 3 to 6, so the marks on 1 and 8 outlive the first case, while in
    // the second case every mark lies in the range.
    const Case cases[] = {
        {{"1", "3", "4", "5", "6", "8"}, {"1", "8"}, true},
        {{"3", "4", "5", "6"}, {}, false}, // nothing left to mark: the QA commands go off
    };
    const QString scanFile = bilevelTiff(QStringLiteral("scan.tif"), seeds(2, 50));
    scanner({scanFile, QString(), scanFile});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marks.join(u',').toStdString());
        loadBilevel(QStringLiteral("doc.tif"), seeds(10, 10));
        form->doc.mbQA = true;
        // emplace() starts a new, empty collection and so drops what the previous case left. Each
        // mark is added with its page number as text for the key, which is what HasKey() looks up
        // below.
        form->doc.moPageQAd.emplace();
        for (const QString& page : c.marks)
            form->doc.moPageQAd->Add(page.toInt(), page);
        QAction* qaButton = form->menus->button(QStringLiteral("QA"));
        ASSERT_NE(qaButton, nullptr);
        // Switched on by hand, so that finding the button off after the scan can only be the work
        // of the batch.
        qaButton->setEnabled(true);
        setAction(QStringLiteral("REPLACE"), 3, 4);
        boxes.queueAnswer(MsgBoxResult::Yes);
        ASSERT_TRUE(scan());

        ASSERT_TRUE(form->doc.moPageQAd.has_value());
        QStringList left;
        for (const QString& page : c.marks)
            if (form->doc.moPageQAd->HasKey(page)) left << page;
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(qaButton->isEnabled(), c.qaCommandsOn);
        EXPECT_EQ(ImageFiles::pageCount(workingFile()), 8);
    }
}

TEST_F(PostScanStoring, AFinishingCallAfterAFailedBatchStoresWithoutAsking)
{
    // The read of the third page fails: the two pages before it wait in the scan file.
    const QString scanFile = bilevelTiff(QStringLiteral("scan.tif"), seeds(4, 50));
    // The script is built here and not through scanner(), because it needs a failing read. The
    // session is left closed; scan() opens it.
    ScriptedScanner::Script script = ScriptedScanner::documentScanner();
    script.pages = {scanFile};
    script.values.insert(QStringLiteral("source"), QStringLiteral("ADF Front"));
    script.failReadAt = 3;
    auto backend = std::make_shared<ScriptedScanner>(script);
    Main_Form::setScanBackendFactory([backend] { return backend; });
    loadBilevel(QStringLiteral("doc.tif"), seeds(10, 10));
    const QList<QImage> old = pixels(tmp.file(QStringLiteral("doc.tif")));
    ScanImport_Code::SetScannerName(form->twnTwain());
    setAction(QStringLiteral("REPLACE"), 3, 4);
    // The failed batch stores nothing: two pages are in the scan file and the document still has
    // its 10. The call below has to pick them up from there.
    EXPECT_FALSE(scan());
    EXPECT_EQ(ImageFiles::pageCount(sessionFile()), 2);
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 10);

    // With this flag set, a direct call of the handler stores the waiting pages as a finishing
    // step and clears the flag itself.
    Capture().ImportThroughPostScan = true;
    form->twnTwain_PostScan();

    EXPECT_TRUE(boxesWith(QStringLiteral("Delete remaining pages?")).isEmpty());
    EXPECT_FALSE(Capture().ImportThroughPostScan);
    EXPECT_FALSE(QFileInfo::exists(sessionFile()));
    const QList<QImage> scanned = pixels(scanFile);
    // Unasked, the handler does what the answer No would do: the two scanned pages replace 3 and
    // 4, while 5 and 6 stay, so the document still has 10 pages.
    const QList<QImage> expected = pick(old, {1, 2}) + pick(scanned, {1, 2}) + pick(old, {5, 6, 7, 8, 9, 10});
    EXPECT_TRUE(pixels(workingFile()) == expected);
    EXPECT_EQ(form->doc.mnImageCount, 2);
}

using PostScanIntake = PostScanTest;

TEST_F(PostScanIntake, QADisplayUsesFourBoxesInPairsWithDuplexAndFiveWithout)
{
    const QString scanFile = bilevelTiff(QStringLiteral("scan.tif"), seeds(12, 50));
    for (const bool duplex : {true, false}) {
        SCOPED_TRACE(duplex);
        job(duplex ? "UseDuplex=True\r\nDisplayImagesForHighSpeedQA=True"
                   : "UseDuplex=False\r\nDisplayImagesForHighSpeedQA=True");
        remakeForm();
        QFile::remove(workingFile());
        setAction(QString());
        scanner({scanFile});
        // What the strip shows once each page is in the scan file: every box's number,
        // "-" for a hidden one.
        QMap<int, QStringList> shown;
        // The number of pages in the scan file tells which page has just arrived. Only the first
        // sight of each number is kept, so the snapshot shows the strip before the next page
        // changes it.
        pollWhileScanning([&] {
            const int n = ImageFiles::pageCount(sessionFile());
            if (n < 1 || shown.contains(n)) return;
            QStringList boxes;
            for (QLabel* label : form->lblPageNum)
                boxes << (label->isHidden() ? QStringLiteral("-") : label->text());
            shown.insert(n, boxes);
        });
        ASSERT_TRUE(scan());
        poll.reset();
        ASSERT_EQ(shown.size(), 12);
        const int used = duplex ? 4 : 5;
        // Every box is emptied before pages 1, 5, 9 (duplex) or 1, 6, 11; pages then fill
        // the boxes from the first.
        for (int n = 1; n <= 12; ++n) {
            SCOPED_TRACE(n);
            // The first page of the group that n belongs to. For n = 7 with duplex, 6 / 4 * 4 + 1
            // = 5, so the boxes show 5, 6, 7 and two hidden ones; without duplex, 6 / 5 * 5 + 1 =
            // 6, so they show 6, 7 and three hidden ones.
            const int first = (n - 1) / used * used + 1;
            QStringList expected(5, QStringLiteral("-"));
            for (int p = first; p <= n; ++p)
                expected[p - first] = QString::number(p);
            EXPECT_EQ(shown.value(n), expected);
        }
        EXPECT_EQ(ImageFiles::pageCount(workingFile()), 12);
    }
}

TEST_F(PostScanIntake, PagesWithoutResolutionGetTheJobsLastDensity)
{
    job("LastDensity=300");
    const QString scanFile = bilevelTiff(QStringLiteral("scan.tif"), seeds(2, 50));
    // The last argument takes the resolution away from the scanner, which leaves the job's density
    // of 300 as the source of the value in the stored pages.
    scanner({scanFile}, QStringLiteral("scripted:0"), false);
    setAction(QString());
    ASSERT_TRUE(scan());
    ASSERT_EQ(ImageFiles::pageCount(workingFile()), 2);
    for (int p = 1; p <= 2; ++p) {
        ImageControl page;
        ASSERT_TRUE(page.load(workingFile(), p));
        EXPECT_EQ(page.xResolution(), 300);
        EXPECT_EQ(page.yResolution(), 300);
    }
}

TEST_F(PostScanIntake, ZeroResolutionInEitherDirectionBecomesTheLastDensityInBoth)
{
    job("LastDensity=240");
    struct Case
    {
        double x, y, expectX, expectY;
    };
    // One zero is enough to replace both values, so 200 x 0 becomes 240 x 240 and not 200 x 240.
    // The last case has no zero and keeps its two different values.
    const Case cases[] = {{0, 200, 240, 240}, {200, 0, 240, 240}, {0, 0, 240, 240}, {150, 200, 150, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "x" << c.y);
        ImageControl control;
        PixImage page = PixImage::blank(20, 20, 1, Qt::white);
        page.setResolution(c.x, c.y);
        page.setResolutionUnit(3);
        control.assignImage(page);
        form->ResetZeroResolution(control);
        EXPECT_EQ(control.xResolution(), c.expectX);
        EXPECT_EQ(control.yResolution(), c.expectY);
        // The unit ends as 2 in every case, even where the resolution is kept, and the numbers are
        // not converted along with it: 150 x 200 stays 150 x 200.
        EXPECT_EQ(control.resolutionUnit(), 2);
    }
}

TEST_F(PostScanIntake, TheModelWithoutResolutionsHasItGuessedFromThePageSize)
{
    job("UseTWAINSettings=False\r\nLastDensity=100");
    // An A4 page at 200 dpi.
    const QString a4 = tmp.file(QStringLiteral("a4.tif"));
    // At 200 dpi, 1654 x 2339 pixels make about 8.27 x 11.7 inches, the size of A4. The job's
    // density of 100 would make the sheet twice as wide and high, so a result of 200 cannot come
    // from the old setting.
    PixImage blank = PixImage::blank(1654, 2339, 1, Qt::white);
    ImageFiles::SaveOptions options;
    ASSERT_TRUE(ImageFiles::writePage(a4, blank, {}, options));
    scanner({a4}, QStringLiteral("MINOLTA PS7000 32BIT"), false);
    setAction(QString());
    ASSERT_TRUE(scan());
    // The estimate is written back to the job as its last density, besides being set on the stored
    // page.
    EXPECT_EQ(CurrentJobIfLoaded()->LastDensity(), 200);
    ImageControl page;
    ASSERT_TRUE(page.load(workingFile(), 1));
    EXPECT_EQ(page.xResolution(), 200);
    EXPECT_TRUE(
        loggedLine(Debug_Code::Info, QStringLiteral("Estimated Scanned Resolution Setting = 200 dpi.")));
}

using PostScanCleanUp = PostScanTest;

TEST_F(PostScanCleanUp, TheChainRunsOnlyWithTheScanningBitAndShowsItsProgress)
{
    struct Case
    {
        int bits;
        bool negated;
    };
    // The value 4 is the bit that counts for scanning: 4 and 6 (4 + 2) contain it, 2 and 0 do not.
    // Negation is switched on in all four cases, so an unchanged page proves that the chain did
    // not run.
    const Case cases[] = {{4, true}, {6, true}, {2, false}, {0, false}};
    const QString scanFile = bilevelTiff(QStringLiteral("scan.tif"), seeds(2, 50));
    QList<QImage> negated;
    for (int p = 1; p <= 2; ++p) {
        ImageControl page;
        ASSERT_TRUE(page.load(scanFile, p));
        ASSERT_TRUE(page.negate());
        negated << pixelsOf(page.image());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        job("IENegate=True\r\nImageEnhancementEnabled=" + QByteArray::number(c.bits));
        remakeForm();
        QFile::remove(workingFile());
        scanner({scanFile});
        setAction(QString());
        QStringList captions;
        // The status window exists only while the chain is at work, so its caption has to be
        // caught during the scan. After the scan it must be unloaded again, whether or not it was
        // shown.
        pollWhileScanning([&] {
            if (StatusDisplay_Form::loaded() && !captions.contains(StatusDisplay_Form::mcCaption))
                captions << StatusDisplay_Form::mcCaption;
        });
        ASSERT_TRUE(scan());
        poll.reset();
        EXPECT_TRUE(pixels(workingFile()) == (c.negated ? negated : pixels(scanFile)));
        EXPECT_EQ(captions.contains(QStringLiteral("Applying Enhancement(s) ... Please Wait")), c.negated);
        EXPECT_EQ(StatusDisplay_Form::loaded(), nullptr);
    }
}

TEST_F(PostScanCleanUp, SplitPagesAreInsertedWithTheirPartsTogetherAndInOrder)
{
    job("ImageEnhancementEnabled=4\r\nSplitPercentage=50\r\nSplitHorizontal=True");
    remakeForm();
    const QString scanFile = bilevelTiff(QStringLiteral("scan.tif"), seeds(2, 50));
    scanner({scanFile});
    loadBilevel(QStringLiteral("doc.tif"), seeds(3, 10));
    const QList<QImage> old = pixels(tmp.file(QStringLiteral("doc.tif")));
    setAction(QStringLiteral("INSERT"), 2, 2);
    ASSERT_TRUE(scan());

    QList<QImage> parts;
    for (int p = 1; p <= 2; ++p) {
        PixImage page;
        ASSERT_TRUE(ImageFiles::readPage(scanFile, p, &page, nullptr));
        // Each page is cut at half its height, so the document becomes old page 1, top and bottom
        // of the first scan, top and bottom of the second, then old pages 2 and 3. The insertion
        // point has to move on by two for each scanned page; moving it by one would put the second
        // page's parts between those of the first.
        const auto [top, bottom] = CleanUp_Code::SplitImage(page, 50, true, false);
        parts << pixelsOf(top) << pixelsOf(bottom);
    }
    const QList<QImage> expected = pick(old, {1}) + parts + pick(old, {2, 3});
    EXPECT_TRUE(pixels(workingFile()) == expected);
    // Scanned pages are counted, not the four parts they were split into.
    EXPECT_EQ(form->doc.mnImageCount, 2);
}

using PostScanBookScanning = PostScanTest;

TEST_F(PostScanBookScanning, ANegativeDelayKeepsTheSessionWithoutRestarting)
{
    job("UseADF=True\r\nCloseTwainAfterScan=False\r\nScanDelaySeconds=-1");
    const QString first = bilevelTiff(QStringLiteral("first.tif"), seeds(2, 50));
    const QString second = bilevelTiff(QStringLiteral("second.tif"), seeds(1, 70));
    // The second batch is there as bait: a restart would take it in and the working file would no
    // longer equal the first batch.
    TwainControl& twain = scanner({first, QString(), second});
    setAction(QString());
    bool dialogSeen = false;
    pollWhileScanning([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Progress_Dialog*>(w) && w->isVisible()) dialogSeen = true;
    });
    ASSERT_TRUE(scan());
    EXPECT_FALSE(dialogSeen);
    EXPECT_TRUE(pixels(workingFile()) == pixels(first));
    EXPECT_TRUE(twain.IsSessionOpen());
}

TEST_F(PostScanBookScanning, ZeroDelayAppendsTheNextBatchAtOnce)
{
    job("UseADF=True\r\nCloseTwainAfterScan=False\r\nScanDelaySeconds=0");
    const QString first = bilevelTiff(QStringLiteral("first.tif"), seeds(2, 50));
    const QString second = bilevelTiff(QStringLiteral("second.tif"), seeds(1, 70));
    // The feeder is empty after the second batch: the third start ends the restarts.
    scanner({first, QString(), second});
    setAction(QString());
    // Should a third batch find pages after all, its countdown is cancelled.
    pollWhileScanning([&] {
        if (ImageFiles::pageCount(workingFile()) < 3) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<Progress_Dialog*>(w); dialog && dialog->isVisible())
                dialog->Cancel_Button->click();
    });
    // The result is not checked, since the last restart runs into an empty feeder. What counts is
    // that the first batch made the document, the action then turned to APPEND and the image count
    // went on from 2 to 3.
    scan();
    poll.reset();
    EXPECT_TRUE(pixels(workingFile()) == pixels(first) + pixels(second));
    EXPECT_EQ(form->doc.ActionName, QStringLiteral("APPEND"));
    EXPECT_EQ(form->doc.mnImageCount, 3);
}

TEST_F(PostScanBookScanning, CancelInTheCountdownStopsTheRestartAndKeepsThePages)
{
    job("UseADF=True\r\nCloseTwainAfterScan=False\r\nScanDelaySeconds=5");
    const QString first = bilevelTiff(QStringLiteral("first.tif"), seeds(2, 50));
    const QString second = bilevelTiff(QStringLiteral("second.tif"), seeds(1, 70));
    TwainControl& twain = scanner({first, QString(), second});
    setAction(QString());
    QString title;
    QStringList statuses;
    pollWhileScanning([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<Progress_Dialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            title = dialog->windowTitle();
            // On the empty list value(-1) gives an empty string, so the first status is recorded
            // as well. After that a text is added only when it differs from the last one.
            if (statuses.value(statuses.size() - 1) != dialog->Status_Label->text())
                statuses << dialog->Status_Label->text();
            // The text is read before the click, so the waiting message is recorded first and the
            // cancelled one on a later tick, while the window is still visible. The check on
            // UserCancelled() keeps the button from being clicked twice.
            if (!dialog->UserCancelled()) dialog->Cancel_Button->click();
        }
    });
    ASSERT_TRUE(scan());
    poll.reset();
    EXPECT_EQ(title, QStringLiteral("Book Scanning Mode"));
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Place the next document on the scanner now ..."),
                                     QStringLiteral("User Cancelled Operation ...")}));
    EXPECT_TRUE(pixels(workingFile()) == pixels(first));
    // Cancelling closes the session even though the job says to keep it open after a scan.
    EXPECT_FALSE(twain.IsSessionOpen());
}

using PostScanFailure = PostScanTest;

TEST_F(PostScanFailure, PagesThatCannotBeStoredStayInTheScanFileAndAreReported)
{
    struct Case
    {
        const char* name;
        QString action;
        int32_t start, count;
        QByteArray job;
    };
    // Each case reaches the document by a different way of storing. The third also negates the
    // pages, yet the scan file must still hold them as they were scanned, not as the clean-up left
    // them.
    const Case cases[] = {
        {"insert", QStringLiteral("INSERT"), 2, 2, "ImageEnhancementEnabled=6"},
        {"replace", QStringLiteral("REPLACE"), 2, 3, "ImageEnhancementEnabled=6"},
        {"append through the clean-up", QStringLiteral("APPEND"), 0, 0,
         "ImageEnhancementEnabled=6\r\nIENegate=True"},
        {"append without the clean-up", QStringLiteral("APPEND"), 0, 0, "ImageEnhancementEnabled=0"},
    };
    const QString scanFile = bilevelTiff(QStringLiteral("scan.tif"), seeds(2, 50));
    // The data begins like a TIFF file, but what follows leads to no readable page. The length 4
    // is given because the text contains a zero byte, at which a plain conversion would stop.
    const QByteArray damaged = QByteArray("II*\0", 4) + QByteArray(200, 'x');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        job(c.job);
        remakeForm();
        scanner({scanFile});
        loadBilevel(QStringLiteral("doc.tif"), seeds(5, 10));
        // The working file is damaged behind the window's back.
        {
            // The inner block closes the file before the scan, so the damage is on disk by the
            // time the handler opens it.
            QFile working(workingFile());
            ASSERT_TRUE(working.open(QIODevice::WriteOnly | QIODevice::Truncate));
            working.write(damaged);
        }
        clearLog();
        const qsizetype before = boxes.requests().size();
        setAction(c.action, c.start, c.count);
        scan();

        // Nothing is lost: the scanned pages wait in the scan file, the working file is
        // as it was, and no page counts as stored.
        EXPECT_TRUE(pixels(sessionFile()) == pixels(scanFile));
        QFile working(workingFile());
        ASSERT_TRUE(working.open(QIODevice::ReadOnly));
        EXPECT_EQ(working.readAll(), damaged);
        EXPECT_EQ(form->doc.mnImageCount, 0);
        const QList<MsgBoxRequest> told = boxesWith(QStringLiteral("could not be stored"), before);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].prompt.startsWith(QStringLiteral("2 scanned pages could not be stored")))
            << told[0].prompt.toStdString();
        EXPECT_TRUE(told[0].prompt.contains(sessionFile()));
        EXPECT_EQ(told[0].style, MsgBoxStyle::Critical);
        // Two pages were scanned for three selected ones, which would normally bring up the
        // question, but it makes no sense when nothing was replaced.
        EXPECT_TRUE(boxesWith(QStringLiteral("Delete remaining pages?"), before).isEmpty());
        bool inLog = false;
        for (const QString& line : logged())
            inLog = inLog || line.contains(QStringLiteral("2 scanned pages could not be stored"));
        EXPECT_TRUE(inLog);
        // The leftover pages are removed, or the next case would find them in the scan file next
        // to its own.
        QFile::remove(sessionFile());
    }
}

TEST_F(PostScanFailure, OnlyThePagesThatFailedStayInTheScanFile)
{
    const QString scanFile = bilevelTiff(QStringLiteral("scan.tif"), seeds(3, 50));
    scanner({scanFile});
    loadBilevel(QStringLiteral("doc.tif"), seeds(5, 10));
    setAction(QStringLiteral("INSERT"), 2, 3);
    // Once the first scanned page is in, the working file is damaged: the next two fail.
    bool damaged = false;
    pollWhileScanning([&] {
        // Six pages are the five old ones and the first scanned one. The flag makes the damage
        // happen once only.
        if (damaged || ImageFiles::pageCount(workingFile()) != 6) return;
        QFile working(workingFile());
        if (working.open(QIODevice::WriteOnly | QIODevice::Truncate)) working.write("damaged");
        damaged = true;
    });
    scan();
    poll.reset();
    ASSERT_TRUE(damaged);
    EXPECT_EQ(form->doc.mnImageCount, 1);
    // The stored page has left the scan file, so storing the rest later would not bring it in a
    // second time.
    EXPECT_TRUE(pixels(sessionFile()) == pick(pixels(scanFile), {2, 3}));
    const QList<MsgBoxRequest> told = boxesWith(QStringLiteral("could not be stored"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].prompt.startsWith(QStringLiteral("2 scanned pages could not be stored")));
}

} // namespace

// Once the application has been asked to end (the main window unloading), a nested
// exec() returns at once: waiting for a batch must not depend on it.
TEST_F(PostScanStoring, ABatchIsWaitedForAfterTheApplicationWasAskedToEnd)
{
    QCoreApplication::exit(0);
    const QString scanFile = bilevelTiff(QStringLiteral("scan.tif"), seeds(2, 50));
    scanner({scanFile});
    setAction(QString());
    ASSERT_TRUE(scan());
    // If the wait ended early, the pages would not be in the working file yet and this comparison
    // would fail.
    EXPECT_EQ(pixels(workingFile()), pixels(scanFile));
}
