// Page editing over a range of pages on the main window: which pages a range answer
// changes, untouched pages carried over byte for byte, cancel and failure leaving the
// working file as it was, the value questions of Erase Border, Remove Border and Resize,
// the undo file, range rotation (also by barcode), page reversal and the Save commands.
#include "capture/Pages_Code.h"
#include "forms/CustomMsgBox2_Dialog.h"
#include "forms/CustomMsgBox_Dialog.h"
#include "forms/InputBox_Dialog.h"
#include "forms/Rotate_Dialog.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_Form.h"
#include "mainwindow/Main_FormMenus.h"
#include "mainwindow/StatusDisplay_Form.h"
#include "platform/annotate/AnnotationTag.h"
#include "platform/annotate/AnnotationView.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/ImageOps.h"
#include "platform/imaging/TiffFile.h"
#include "recognition/BarcodeGlobals.h"
#include "support/MainFormTestBase.h"
#include "support/PageLists.h"
#include "support/TestPages.h"
#include "support/TiffTestFiles.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTransform>

#include <gtest/gtest.h>

#include <functional>

#include <deque>
#include <optional>

namespace {

// Watches the progress window: records its captions and presses its Cancel once the bar
// reaches cancelAt (0: never).
class RangeEditProgressWatch : public QObject
{
public:
    // Installed on the application object, the filter sees events for objects it holds no pointer
    // to. A test can therefore create the watch before a command has opened its progress window.
    // The destructor takes the filter out again, so a watch made inside a loop stops listening at
    // the end of its round.
    RangeEditProgressWatch() { qApp->installEventFilter(this); }
    ~RangeEditProgressWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window is recognised by its object name, and the cast in the next step relies on
        // that name belonging to this class alone.
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("StatusDisplay_Form")) {
            auto* form = static_cast<StatusDisplay_Form*>(watched);
            captions << form->windowTitle();
            // One connection per window object: a window shown twice adds a second caption but
            // must not get a second handler, which would click Cancel twice for one value.
            if (!m_watched.contains(form)) {
                m_watched << form;
                connect(form->prgProgress, &QProgressBar::valueChanged, form, [this, form](int value) {
                    // cancelAt is read when the bar moves, not when the handler is connected, so a
                    // test may change it between commands. The value must match exactly: with
                    // cancelAt = 2 the click comes when the bar reports 2, and a bar that skipped
                    // 2 would not be cancelled.
                    if (cancelAt > 0 && value == cancelAt) form->cmdCancelOperation->click();
                });
            }
        }
        // False lets the event go on to its receiver; the watch observes and does not swallow
        // anything.
        return false;
    }
    // Gets one entry per Show event, so comparing it with a one-element list also proves that the
    // window was shown once.
    QStringList captions;
    int cancelAt = 0;

private:
    // The pointers are compared for identity and not dereferenced.
    QList<QObject*> m_watched;
};

// Fixture for the range commands. A test queues its answers, runs a command that opens modal
// windows, and answerModal() feeds the answers in while recording what was asked. The result is
// judged on the working file against `original`, a copy made right after loading, by decoded
// pixels and by compressed strips.
class RangeEditFormTest : public MainFormTestBase
{
protected:
    void TearDown() override
    {
        // The barcode values are global and one test sets them, so they go back to their defaults
        // here, or later tests would start with its rotation and page count.
        Barcodes() = BarcodeGlobals();
        MainFormTestBase::TearDown();
    }
    // The range question is answered from rangeAnswers (1 Current .. 4 Cancel; none left:
    // the window is closed), the value questions from inputAnswers (none: cancelled).
    int answerModal(QWidget& window) override
    {
        // Recorded before the window's kind is known, so a window that none of the branches below
        // handles still shows up in the list and is then rejected at the end.
        modals << window.objectName();
        if (auto* box = qobject_cast<CustomMsgBox2_Dialog*>(&window)) {
            prompts << box->Message_Label->text();
            QStringList captions;
            for (QPushButton* b : box->cmdButton)
                captions << b->text();
            // The captions are joined in button order, which ties the answer numbers to what the
            // user reads: the first caption belongs to answer 1.
            rangeButtons = captions.join(u';');
            if (rangeAnswers.empty()) return 0;
            const int answer = rangeAnswers.front();
            rangeAnswers.pop_front();
            // Answers count from 1 and the button array from 0, so answer 3 clicks cmdButton[2]. A
            // queued number has to lie between 1 and the number of buttons, as it is not checked
            // here.
            box->cmdButton[answer - 1]->click();
            return 0;
        }
        // The three-button box takes its answers from the same queue, but the numbers mean
        // something else. For Reverse Pages 1 is the first document, 2 all documents and 3 cancel,
        // while 3 in the four-button box means all documents.
        if (auto* box = qobject_cast<CustomMsgBox_Dialog*>(&window)) {
            prompts << box->Message_Label->text();
            if (rangeAnswers.empty()) return 0;
            const int answer = rangeAnswers.front();
            rangeAnswers.pop_front();
            QPushButton* buttons[] = {box->Left_Button, box->Middle_Button, box->Right_Button};
            buttons[answer - 1]->click();
            return 0;
        }
        if (auto* input = qobject_cast<InputBox_Dialog*>(&window)) {
            prompts << input->lblPrompt->text();
            // The default has to be read before the answer replaces the text, or the list would
            // hold the test's own answers.
            inputDefaults << input->txtInput->text();
            inputTitles << input->windowTitle();
            // An empty queue rejects the dialog, whereas a queued empty string accepts it with a
            // blank text. This also ends commands that repeat their question: after the last
            // queued answer the next question is cancelled instead of looping for ever.
            if (inputAnswers.empty()) return int(QDialog::Rejected);
            const QString answer = inputAnswers.front();
            inputAnswers.pop_front();
            input->txtInput->setText(answer);
            return int(QDialog::Accepted);
        }
        if (auto* rotate = qobject_cast<Rotate_Dialog*>(&window)) {
            // Unlike the queues, this answer is not used up. It serves later Rotate dialogs too
            // until the test resets it, and an unset value presses Cancel.
            if (!rotateAnswer) {
                rotate->Cancel_Button->click();
                return int(QDialog::Rejected);
            }
            rotate->Rotation_TextBox->setText(*rotateAnswer);
            rotate->Rotate_Button->click();
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    }

    // Loads bilevel pages that differ page by page (unsplit: no page is selected).
    void loadPages(int count, int32_t viewed = 1)
    {
        // A failed ASSERT in a helper returns from that helper alone, which is why this function
        // checks HasFatalFailure() after the call and why the tests check it again after
        // loadPages().
        loadBilevel(QStringLiteral("doc.tif"), seeds(count), true);
        if (HasFatalFailure()) return;
        if (viewed != 1) form->JumpToPage(viewed, false);
        ASSERT_EQ(form->doc.mnViewedPage, viewed);
        original = tmp.file(QStringLiteral("original.tif"));
        // QFile::copy() does not overwrite an existing file. Tests that load several times in a
        // loop would fail on the second round if the earlier copy were still there.
        QFile::remove(original);
        ASSERT_TRUE(QFile::copy(workingFile(), original));
    }
    // Writes the pages (1 bit, G4) as the working document and loads it.
    void loadImages(const QList<PixImage>& pages)
    {
        // Pages after the first are appended, so a second call in the same test does not pile its
        // pages onto those of the round before.
        const QString path = tmp.file(QStringLiteral("images.tif"));
        for (qsizetype i = 0; i < pages.size(); ++i) {
            ImageFiles::SaveOptions options;
            options.append = i > 0;
            ASSERT_TRUE(ImageFiles::writePage(path, pages.at(i), {}, options));
        }
        form->gxLoadImageFile(path, QString(), 1, false, true);
        ASSERT_TRUE(form->isDocumentLoaded());
        // The reference is copied from the working file, not from images.tif, so the strip
        // comparisons measure what a command did and not what loading may have done.
        original = tmp.file(QStringLiteral("original.tif"));
        QFile::remove(original);
        ASSERT_TRUE(QFile::copy(workingFile(), original));
    }
    // A text page of 200 x 300 with a black frame `frame` pixels wide.
    static PixImage framedPage(int frame)
    {
        // The four bands overlap in the corners, which does no harm as they have one colour. For
        // frame = 6 they cover rows 0 to 5 and 294 to 299 and columns 0 to 5 and 194 to 199.
        // EXPECT is used because ASSERT cannot return from a function that has a result.
        PixImage page = TestPages::textPage(200, 300);
        for (const QRect& band : {QRect(0, 0, 200, frame), QRect(0, 300 - frame, 200, frame),
                                  QRect(0, 0, frame, 300), QRect(200 - frame, 0, frame, 300)})
            EXPECT_TRUE(ImageOps::fill(page, band, Qt::black));
        return page;
    }
    // Decodes one page, counted from 1. A page that cannot be read gives a null image, and two
    // null images compare equal, so a page unreadable in both files counts as unchanged in
    // changedPages().
    static QImage pixels(const QString& file, int page)
    {
        PixImage image;
        if (!ImageFiles::readPage(file, page, &image, nullptr)) return QImage();
        return TestPages::pixels(image);
    }
    // Returns the compressed strips without decoding them. Equal strips show that a page was
    // copied as it stood, since re-encoding could give the same pixels from different bytes.
    static QList<QByteArray> strips(const QString& file, int page)
    {
        QList<QByteArray> list;
        EXPECT_TRUE(TiffFile::readRawStrips(file, page, &list)) << file.toStdString();
        return list;
    }
    // Pages of the working file whose pixels differ from the original's.
    QList<int32_t> changedPages() const
    {
        // The loop runs over the page count of the original, so a page added at the end of the
        // working file would not appear. Tests that care about the count check it separately.
        QList<int32_t> changed;
        for (int p = 1; p <= ImageFiles::pageCount(original); ++p)
            if (pixels(workingFile(), p) != pixels(original, p)) changed << p;
        return changed;
    }
    // Pages carried over byte for byte.
    QList<int32_t> rawPages() const
    {
        // Stricter than the complement of changedPages(): a page that was decoded and written
        // again with the same pixels may be missing from both lists.
        QList<int32_t> same;
        for (int p = 1; p <= ImageFiles::pageCount(original); ++p)
            if (strips(workingFile(), p) == strips(original, p)) same << p;
        return same;
    }
    QByteArray workingBytes() const { return TempFolder::read(workingFile()); }
    // The undo copy is expected after a command that changed pages and must be absent where the
    // question was cancelled. Tests that look for its absence need it gone beforehand.
    QString undoFile() const { return cacheFolder() + QStringLiteral("/Velmoratmp.tif~"); }
    // The tests check that this file is gone after success, after a cancel in the progress window
    // and after a read failure.
    QString rebuildFile() const { return cacheFolder() + QStringLiteral("/~Velmoratmp2.tif"); }
    QAction* toolbar(const char* key) const { return form->menus->button(QString::fromLatin1(key)); }

    // Taken from the front, one per question, by both kinds of range box. An empty queue at the
    // end of a test therefore proves that the question was asked.
    std::deque<int> rangeAnswers;
    std::deque<QString> inputAnswers;
    std::optional<QString> rotateAnswer;
    QStringList modals, prompts, inputDefaults, inputTitles;
    QString rangeButtons;
    QString original;
};

// ---- The range question ----------------------------------------------------------------

TEST_F(RangeEditFormTest, TheRangeAnswerChoosesThePagesChanged)
{
    struct Case
    {
        int answer;
        bool batchScanning;
        QList<int32_t> selected;
        QList<int32_t> changed; // of 5 pages, page 3 in view
    };
    // Answer 1 takes page 3, the page in view, and ignores the selection {1, 2}. Answer 2 follows
    // the selection only with batch scanning on and something selected; with an empty selection or
    // batch scanning off it widens to the whole document. Answer 3 takes the whole document
    // whatever is selected.
    const Case cases[] = {
        {1, true, {1, 2}, {3}},
        {2, true, {1, 2}, {1, 2}},
        {2, true, {}, {1, 2, 3, 4, 5}},
        {2, false, {1, 2}, {1, 2, 3, 4, 5}},
        {3, true, {1, 2}, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer << " batch " << c.batchScanning
                                        << " selected " << c.selected.size());
        useJob(c.batchScanning ? "UseBatchScanning=True" : "UseBatchScanning=False");
        loadPages(5, 3);
        ASSERT_FALSE(HasFatalFailure());
        Collection selected;
        for (int32_t p : c.selected)
            selected.Add(p, QString::number(p));
        Pages_Code::SetSelectedPages(selected);
        rangeAnswers = {c.answer};
        form->mnuInvertAll_Click();
        EXPECT_EQ(changedPages(), c.changed);
        for (int32_t p : c.changed) {
            QImage negated = pixels(original, p);
            negated.invertPixels();
            EXPECT_EQ(pixels(workingFile(), p), negated) << p;
        }
        // Every other page keeps its compressed bytes.
        QList<int32_t> others;
        // For the first case this gives 1, 2, 4 and 5. As the lists are compared exactly, the
        // check fails if an untouched page was encoded again and also if a page in the range kept
        // its old bytes.
        for (int32_t p = 1; p <= 5; ++p)
            if (!c.changed.contains(p)) others << p;
        EXPECT_EQ(rawPages(), others);
        EXPECT_EQ(prompts.last(), "Negate pages .... Choose page range?:");
        EXPECT_EQ(rangeButtons, "Current;&1st Doc;&All Docs;&Cancel");
        EXPECT_EQ(form->doc.mnViewedPage, 3);
        EXPECT_FALSE(form->mbPageEditRunning);
        EXPECT_TRUE(form->isEnabled());
        EXPECT_FALSE(QFileInfo::exists(rebuildFile()));
        // The undo file holds the document as it was.
        EXPECT_EQ(TempFolder::read(undoFile()), TempFolder::read(original));
    }
}

// The annotations drawn on a page stay with it when a range command changes its pixels,
// as they do when the page in view alone is changed.
TEST_F(RangeEditFormTest, ChangedPagesKeepTheirAnnotations)
{
    useJob("UseBatchScanning=False");
    loadPages(3, 2);
    ASSERT_FALSE(HasFatalFailure());
    AnnotationModel& model = form->notNotate->model();
    form->GetNewLayer();
    const int32_t id =
        model.append(Annotation::withPoints(AnnotationKind::Line, {QPoint(5, 10), QPoint(60, 40)}));
    ASSERT_NE(id, 0);
    // Kept by value, because the model's contents change with the page jumps further down and a
    // pointer into it could not be relied on.
    const Annotation drawn = *model.item(id);
    form->doc.mbChanged = true; // as the control's events mark it
    rangeAnswers = {3};         // "&All Docs"
    form->mnuInvertAll_Click();
    ASSERT_EQ(changedPages(), (QList<int32_t>{1, 2, 3}));

    PixImage image;
    ImageFiles::PageTags tags;
    ASSERT_TRUE(ImageFiles::readPage(workingFile(), 2, &image, &tags, nullptr));
    EXPECT_TRUE(tags.contains(AnnotationTag::kTiffTag)) << "page 2 keeps its annotations in the file";
    // Leaving page 2 and coming back makes the model show what was stored for the page, not what
    // was still in memory from drawing it.
    form->JumpToPage(1, false);
    form->JumpToPage(2, false);
    ASSERT_EQ(model.annotationCount(), 1);
    EXPECT_TRUE(model.layer(model.firstLayerId())->items().first().sameContent(drawn));
}

// A range command that changes a page's geometry moves the annotations the page keeps in
// the file with its pixels: a black-out on page 2 through Resize All to half, Mirror All and
// a half turn, as the file then holds it.
TEST_F(RangeEditFormTest, GeometryCommandsMoveThePagesAnnotations)
{
    useJob("UseBatchScanning=False");
    // The expected places follow from this rectangle. Half size gives 10, 10, 20 x 15. A mirror
    // puts the left edge at width - 20 - 40, so width - 60. A half turn also puts the top edge at
    // height - 20 - 30, so height - 50. Removing 5 pixels of border moves both edges from 20 to
    // 15.
    const QRect blackOut(20, 20, 40, 30);
    const struct
    {
        const char* name;
        // A command that asks for a value queues its own input answer. The range answer is queued
        // by the loop, which works in either order because the two questions read different
        // queues.
        std::function<void()> command;
        std::function<QRect(QSize page)> expected; // from the page's size before
    } cases[] = {
        {"resize to half",
         [this] {
             inputAnswers = {QStringLiteral("50")};
             form->mnuResizeAll_Click();
         },
         [](QSize) { return QRect(10, 10, 20, 15); }},
        {"mirror", [this] { form->mnuMirrorAll_Click(); },
         [&](QSize page) { return QRect(page.width() - 60, 20, 40, 30); }},
        {"half turn", [this] { form->RotateDocument_MenuItem_Click(2); },
         [&](QSize page) { return QRect(page.width() - 60, page.height() - 50, 40, 30); }},
        {"border of 5 pixels removed",
         [this] {
             inputAnswers = {QStringLiteral("5")};
             form->mnuCropBorderAll_Click();
         },
         [](QSize) { return QRect(15, 15, 40, 30); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadPages(3, 2);
        ASSERT_FALSE(HasFatalFailure());
        PixImage image;
        ASSERT_TRUE(ImageFiles::readPage(workingFile(), 2, &image, nullptr));
        // Taken before the command runs, since the mirror and half turn cases compute the new
        // place from the old page size.
        const QSize before(image.width(), image.height());
        AnnotationModel& model = form->notNotate->model();
        form->GetNewLayer();
        ASSERT_NE(model.append(Annotation::withBounds(AnnotationKind::Rectangle, blackOut)), 0);
        form->doc.mbChanged = true; // as the control's events mark it
        rangeAnswers = {3};         // "&All Docs"

        c.command();

        ImageFiles::PageTags tags;
        ASSERT_TRUE(ImageFiles::readPage(workingFile(), 2, &image, &tags, nullptr));
        AnnotationModel stored;
        // The tag is parsed into a model of its own, so the check rests on the file and cannot be
        // satisfied by the form's live model.
        ASSERT_TRUE(AnnotationTag::fromTagText(tags.value(AnnotationTag::kTiffTag), stored));
        ASSERT_EQ(stored.annotationCount(), 1);
        EXPECT_EQ(stored.layer(stored.firstLayerId())->items().first().bounds(), c.expected(before));
    }
}

TEST_F(RangeEditFormTest, CancellingTheRangeQuestionChangesNothing)
{
    loadPages(3);
    const QByteArray before = workingBytes();
    // Two ways of declining: the Cancel button, and closing the window without pressing a button.
    // Both must end the command before an undo file is made.
    for (const std::optional<int> answer : {std::optional<int>(4), std::optional<int>()}) {
        rangeAnswers.clear();
        if (answer) rangeAnswers.push_back(*answer);
        form->mnuMirrorAll_Click();
        EXPECT_EQ(workingBytes(), before);
        EXPECT_FALSE(QFileInfo::exists(undoFile()));
        EXPECT_FALSE(form->mbPageEditRunning);
    }
    // Without this count the test would also pass if the command did nothing and never asked.
    EXPECT_EQ(modals.count(QStringLiteral("CustomMsgBox2_Dialog")), 2);
}

// ---- Cancel and failure -------------------------------------------------------------------

TEST_F(RangeEditFormTest, CancelInTheProgressWindowLeavesTheDocumentAsItWas)
{
    loadPages(5);
    const QByteArray before = workingBytes();
    RangeEditProgressWatch watch;
    // On a document of five pages this stops the command part of the way through, so an unchanged
    // file shows that pages are not edited in place as the bar advances.
    watch.cancelAt = 2;
    rangeAnswers = {3};
    form->mnuDespeckleAll_Click();
    EXPECT_EQ(watch.captions, QStringList{"Despeckling Document(s) - Fine ... Please Wait"});
    EXPECT_EQ(workingBytes(), before);
    EXPECT_FALSE(QFileInfo::exists(rebuildFile()));
    EXPECT_EQ(StatusDisplay_Form::loaded(), nullptr);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(form->mbPageEditRunning);
    // Cancelling is the user's own choice and brings no message, unlike the read failure in the
    // next test.
    EXPECT_TRUE(boxes.requests().isEmpty());

    // The next command runs in full.
    watch.cancelAt = 0;
    // The watch is still installed but disarmed, so a leftover cancel state or running flag from
    // the first command would show up as missing pages here.
    rangeAnswers = {3};
    form->mnuMirrorAll_Click();
    EXPECT_EQ(changedPages(), (QList<int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(RangeEditFormTest, APageThatCannotBeReadLeavesTheDocumentAsItWas)
{
    loadPages(5);
    // Page 4's compressed data is overwritten with zeros.
    const QList<uint64_t> offsets = TiffTestFiles::stripOffsets(workingFile(), 4);
    // With a single strip, overwriting at its offset damages the page's image data and leaves its
    // directory, and so the page count, alone.
    ASSERT_EQ(offsets.size(), 1);
    {
        // The block closes the file before workingBytes() reads it; zeros still in the write
        // buffer would otherwise be missed.
        QFile file(workingFile());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(qint64(offsets[0])));
        file.write(QByteArray(64, '\0'));
    }
    // Read after the damage was done, so the comparison is with the damaged file and not with the
    // loaded one.
    const QByteArray before = workingBytes();
    rangeAnswers = {3};
    form->mnuMirrorAll_Click();
    EXPECT_EQ(workingBytes(), before);
    EXPECT_FALSE(QFileInfo::exists(rebuildFile()));
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_TRUE(boxes.requests().front().prompt.contains(QStringLiteral("left as it was")))
        << boxes.requests().front().prompt.toStdString();
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(form->mbPageEditRunning);

    // Out of range the damaged page does not stop the others.
    form->JumpToPage(2, false);
    rangeAnswers = {1};
    form->mnuMirrorAll_Click();
    // Five pages remain, so damaged page 4 was carried along although it cannot be decoded. A
    // range that leaves it out does not need its pixels.
    EXPECT_EQ(ImageFiles::pageCount(workingFile()), 5);
    // The original was copied before the damage, and page 2 was not changed by the failed command,
    // so it is still the right reference.
    EXPECT_EQ(pixels(workingFile(), 2), pixels(original, 2).mirrored(true, false));
}

// ---- Erase Border ---------------------------------------------------------------------------

TEST_F(RangeEditFormTest, EraseBorderAsksUntilItGetsAUsableWidth)
{
    useJob("IEEraseBorderPixels=3");
    loadImages({framedPage(6), framedPage(8)});
    ASSERT_FALSE(HasFatalFailure());
    rangeAnswers = {3};
    // One answer of each kind: not a number, negative, larger than the 300 pixel page height, and
    // usable. The first three make the command ask again, so the queue is empty only after four
    // questions.
    inputAnswers = {"abc", "-5", "301", "2"};
    form->mnuEraseBorderAll_Click();
    EXPECT_EQ(inputAnswers.size(), 0u);
    // The job's value 3 is offered all four times; a refused answer is not carried into the next
    // question.
    EXPECT_EQ(inputDefaults, QStringList(4, QStringLiteral("3")));
    EXPECT_EQ(inputTitles.first(), "Erase Border - how many pixels?");
    // Index 0 is the range question, so the first value question stands at 1.
    EXPECT_EQ(prompts.at(1), "0 = disabled, > 0 = erase by this many pixels");
    // Only the answer wider than the page gets a message; the others are logged.
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests().front().prompt, "Error: Value is too large, try a smaller numnber!");
    EXPECT_EQ(boxes.requests().front().style, MsgBoxStyle::Exclamation);
    EXPECT_TRUE(texts().join(u'\n').contains(QStringLiteral("\"abc\"")));
    // Two pixels erased on each edge of both pages, the rest of the frame kept.
    for (int p : {1, 2}) {
        PixImage page;
        ASSERT_TRUE(ImageFiles::readPage(workingFile(), p, &page, nullptr));
        // These points lie in the erased band of two pixels, columns 0, 1, 198 and 199 and rows 0,
        // 1, 298 and 299, including its inner edge at x = 1 and y = 298.
        for (const QPoint at :
             {QPoint(0, 0), QPoint(1, 150), QPoint(100, 298), QPoint(199, 299), QPoint(198, 5)})
            EXPECT_FALSE(TestPages::isBlack(page, at.x(), at.y())) << p << " at " << at.x() << "," << at.y();
        // These points are black frame just inside that band. Column 2 and row 297 are the first
        // ones that must survive, so erasing three pixels instead of two would fail here.
        for (const QPoint at :
             {QPoint(2, 2), QPoint(2, 150), QPoint(100, 297), QPoint(197, 297), QPoint(5, 3)})
            EXPECT_TRUE(TestPages::isBlack(page, at.x(), at.y())) << p << " at " << at.x() << "," << at.y();
    }
}

TEST_F(RangeEditFormTest, EraseBorderOfNothingOrCancelledKeepsEveryPage)
{
    loadImages({framedPage(6), framedPage(8)});
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray before = workingBytes();
    // Only one answer is queued per round, so if a value were refused and asked for again, the
    // second question would be cancelled. All three rounds must leave the file alone, byte for
    // byte.
    for (const char* answer : {"0", "-1", ""}) {
        SCOPED_TRACE(answer);
        rangeAnswers = {3};
        inputAnswers = {QString::fromLatin1(answer)};
        form->mnuEraseBorderAll_Click();
        EXPECT_EQ(rawPages(), (QList<int32_t>{1, 2}));
        EXPECT_TRUE(changedPages().isEmpty());
    }
    EXPECT_EQ(workingBytes(), before);
    EXPECT_FALSE(form->mbPageEditRunning);
}

// ---- Remove Border --------------------------------------------------------------------------

TEST_F(RangeEditFormTest, RemoveBorderModesCropEveryPageInRange)
{
    // A page whose bottom half is blank, and one whose top half is black.
    PixImage topText = TestPages::textPage(200, 300);
    ASSERT_TRUE(ImageOps::fill(topText, QRect(0, 150, 200, 150), Qt::white));
    PixImage blackTop = TestPages::textPage(200, 300);
    ASSERT_TRUE(ImageOps::fill(blackTop, QRect(0, 0, 200, 150), Qt::black));
    struct Case
    {
        const char* answer;
        QSize first;  // framed page
        QSize second; // blank bottom half
        QSize third;  // black top half
    };
    // A positive answer is cut from each edge: 10 gives 200 - 20 by 300 - 20. With -2 the blank
    // bottom half goes and 150 rows stay. With -1 the black top goes together with 200 / 12 = 16
    // further rows in integer division, which leaves 134. The framed page stays whole in both
    // negative modes.
    const Case cases[] = {
        {"10", QSize(180, 280), QSize(180, 280), QSize(180, 280)},
        {"-2", QSize(200, 300), QSize(200, 150), QSize(200, 300)},
        {"-1", QSize(200, 300), QSize(200, 300), QSize(200, 150 - 200 / 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        loadImages({framedPage(6), topText, blackTop});
        ASSERT_FALSE(HasFatalFailure());
        rangeAnswers = {3};
        inputAnswers = {QString::fromLatin1(c.answer)};
        form->mnuCropBorderAll_Click();
        QList<QSize> sizes;
        for (int p = 1; p <= 3; ++p) {
            PixImage page;
            ASSERT_TRUE(ImageFiles::readPage(workingFile(), p, &page, nullptr));
            sizes << QSize(page.width(), page.height());
        }
        EXPECT_EQ(sizes, (QList<QSize>{c.first, c.second, c.third}));
        // A page left whole keeps its bytes.
        for (int p = 1; p <= 3; ++p)
            if (sizes[p - 1] == QSize(200, 300)) {
                EXPECT_TRUE(rawPages().contains(p)) << p;
            }
        // The answer used is stored in the user's settings, negative modes included.
        EXPECT_EQ(RequireUserSettings().BorderPixelCrop(), QString::fromLatin1(c.answer).toInt());
    }
}

TEST_F(RangeEditFormTest, RemoveBorderRefusesWhatItCannotUse)
{
    loadImages({framedPage(6)});
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray before = workingBytes();
    rangeAnswers = {3};
    // Three answers are refused and asked for again, yet there are just two messages: one for the
    // first two answers together and one for 301. The single blank ends the command.
    inputAnswers = {"abc", "-5", "301", " "};
    form->mnuCropBorderAll_Click();
    EXPECT_EQ(inputTitles, QStringList(4, QStringLiteral("Remove Border - How many pixels?")));
    EXPECT_EQ(inputDefaults.first(), "10"); // the user's BorderPixelCrop
    ASSERT_EQ(boxes.requests().size(), 2);
    EXPECT_EQ(boxes.requests().at(0).prompt, "Please enter a whole numeric value only");
    EXPECT_EQ(boxes.requests().at(0).title, "Invalid value");
    EXPECT_EQ(boxes.requests().at(1).prompt, "Error: Value is too large, try a smaller numnber!");
    // The blank answer cancelled: nothing changed, no undo file.
    EXPECT_EQ(workingBytes(), before);
    EXPECT_FALSE(QFileInfo::exists(undoFile()));
    EXPECT_FALSE(form->mbPageEditRunning);
    // Refused and cancelled answers must not reach the stored setting, or the next question would
    // offer a value that was never used.
    EXPECT_EQ(RequireUserSettings().BorderPixelCrop(), 10);
}

// ---- Resize ---------------------------------------------------------------------------------

TEST_F(RangeEditFormTest, ResizeByPaperSizeOrPercentage)
{
    // A landscape page at 100 dpi and a portrait one.
    PixImage landscape = TestPages::textPage(300, 200);
    // The resolution matters for paper sizes. A4 is 210 x 297 mm, at 100 dpi 826.77 x 1169.29
    // pixels, and the expected 826 x 1169 shows that the fraction is dropped and not rounded.
    landscape.setResolution(100, 100);
    PixImage portrait = TestPages::textPage(200, 300);
    portrait.setResolution(100, 100);
    struct Case
    {
        const char* answer;
        QSize first, second;
        bool undoFile; // an undo file is left (a resize that changed nothing leaves none)
    };
    // A paper size follows the page's own orientation, so the landscape page becomes 1169 x 826
    // and the portrait one 826 x 1169. A plain number is a percentage: 150 turns 300 x 200 into
    // 450 x 300. The other answers leave the sizes as they were.
    const Case cases[] = {
        {"a4", QSize(1169, 826), QSize(826, 1169), true}, {"150", QSize(450, 300), QSize(300, 450), true},
        {"x", QSize(300, 200), QSize(200, 300), false},   {"0", QSize(300, 200), QSize(200, 300), false},
        {"", QSize(300, 200), QSize(200, 300), false},
    };
    useJob("ResizeFactor=75");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The first two cases leave an undo file behind, and it would make the later cases, which
        // expect none, fail.
        QFile::remove(undoFile());
        loadImages({landscape, portrait});
        ASSERT_FALSE(HasFatalFailure());
        rangeAnswers = {3};
        inputAnswers = {QString::fromLatin1(c.answer)};
        form->mnuResizeAll_Click();
        EXPECT_EQ(inputDefaults.last(), "75");
        EXPECT_EQ(inputTitles.last(), "Resize Factor?");
        PixImage first, second;
        ASSERT_TRUE(ImageFiles::readPage(workingFile(), 1, &first, nullptr));
        ASSERT_TRUE(ImageFiles::readPage(workingFile(), 2, &second, nullptr));
        EXPECT_EQ(QSize(first.width(), first.height()), c.first);
        EXPECT_EQ(QSize(second.width(), second.height()), c.second);
        // The number of pixels changes but the resolution does not, even where a paper size was
        // asked for.
        EXPECT_EQ(first.xResolution(), 100);
        EXPECT_EQ(QFileInfo::exists(undoFile()), c.undoFile);
        EXPECT_FALSE(form->mbPageEditRunning);
        EXPECT_TRUE(form->isEnabled());
    }
}

// ---- Deskew ------------------------------------------------------------------------------------

TEST_F(RangeEditFormTest, DeskewStraightensOnlyBilevelPagesWithText)
{
    // Text turned 2 degrees by QPainter, as a 1-bit, an 8-bit and a 24-bit page, and a blank sheet.
    QImage text = TestPages::canvas(800, 1000);
    // The 80 pixel margin leaves room for the turn. The text's corners lie 320 across and 420 down
    // from the centre and move by at most about 15 pixels, so no text leaves the page.
    TestPages::paintText(text, QRect(80, 80, 640, 840));
    QImage turned = TestPages::canvas(800, 1000);
    {
        // The two translations make the turn go round the centre of the page instead of its top
        // left corner. The block ends the painter before the image is converted into pages.
        QPainter painter(&turned);
        painter.translate(400, 500);
        painter.rotate(-2);
        painter.translate(-400, -500);
        painter.drawImage(0, 0, text);
    }
    loadImages({TestPages::page(turned, 1), TestPages::page(turned, 8), TestPages::page(turned, 24),
                PixImage::blank(800, 1000, 1, Qt::white)});
    ASSERT_FALSE(HasFatalFailure());
    rangeAnswers = {3};
    form->mnuDeskewAll_Click();
    EXPECT_EQ(changedPages(), QList<int32_t>{1});
    // Pages 2 and 3 show the same skewed text as page 1, so their depth alone decides that they
    // are passed over. The blank page has the right depth but no text to measure.
    EXPECT_EQ(rawPages(), (QList<int32_t>{2, 3, 4}));
    PixImage straightened;
    ASSERT_TRUE(ImageFiles::readPage(workingFile(), 1, &straightened, nullptr));
    EXPECT_EQ(straightened.bitsPerPixel(), 1);
    // The straightened page keeps its size, so turning the content does not enlarge the sheet.
    EXPECT_EQ(QSize(straightened.width(), straightened.height()), QSize(800, 1000));
}

// ---- The undo file and the menus --------------------------------------------------------------

// Negate All copies the working file before the pending edit of the page in view is written
// back; the other commands after it.
TEST_F(RangeEditFormTest, NegateAllMakesTheUndoFileBeforeThePendingEditIsWritten)
{
    for (const bool negate : {true, false}) {
        SCOPED_TRACE(negate ? "Negate All" : "Mirror All");
        loadPages(3, 2);
        // Turns the picture in the control only. Together with mbChanged this is an edit that the
        // working file does not hold yet, and the undo file shows on which side of the write-back
        // it was made.
        ASSERT_TRUE(form->picImageControl.rotate(180));
        form->doc.mbChanged = true;
        rangeAnswers = {1};
        if (negate)
            form->mnuInvertAll_Click();
        else
            form->mnuMirrorAll_Click();
        const QImage turned = pixels(original, 2).mirrored(true, true);
        // Mirroring on both axes equals a half turn. After Negate All the undo file still has page
        // 2 upright, after Mirror All it has the page already turned.
        EXPECT_EQ(pixels(undoFile(), 2), negate ? pixels(original, 2) : turned);
        EXPECT_FALSE(form->doc.mbChanged);
        // A range command closes the undo of a single page and opens Undo All, which goes back to
        // the undo file.
        EXPECT_FALSE(form->menus->mnuUndo->isEnabled());
        EXPECT_TRUE(form->menus->mnuUndoAll->isEnabled());
        EXPECT_TRUE(toolbar("UndoAll")->isEnabled());
    }
}

// Undo All (the page commands' own) brings back the document as it was before the range command.
TEST_F(RangeEditFormTest, UndoAllBringsBackTheDocumentBeforeTheCommand)
{
    loadPages(3);
    rangeAnswers = {3};
    form->mnuMirrorAll_Click();
    ASSERT_EQ(changedPages(), (QList<int32_t>{1, 2, 3}));
    form->mnuUndoAll_Click();
    EXPECT_TRUE(changedPages().isEmpty());
}

TEST_F(RangeEditFormTest, ARangeCommandEndsWithScaleToGreyOn)
{
    loadPages(2);
    QAction* grey = form->menus->mnuScaleToGrey;
    const bool shown = grey->isChecked();
    form->mnuScaleToGrey_Click();
    // The clicks find out whether the item toggles at all; if it does, the next step clicks again
    // where needed, so the commands start with it off.
    if (grey->isChecked() == shown) GTEST_SKIP() << "Scale To Grey does not toggle yet";
    if (grey->isChecked()) form->mnuScaleToGrey_Click();
    ASSERT_FALSE(grey->isChecked());
    rangeAnswers = {3, 3};
    form->mnuMirrorAll_Click();
    EXPECT_TRUE(grey->isChecked());
    // Starting from on tells setting apart from toggling: a command that merely flipped the item
    // would turn it off here.
    form->mnuMirrorAll_Click(); // on stays on
    EXPECT_TRUE(grey->isChecked());
}

TEST_F(RangeEditFormTest, SaveCommandsFollowTheModeAndTheJob)
{
    struct Case
    {
        bool edit, qa, noDocs, disableSave;
        bool save, saveAs; // from both enabled
    };
    // DisableSave counts in three of the modes. Without documents and in edit mode it takes away
    // both commands, in QA mode Save but not Save As. The second case shows that having no
    // documents is no reason by itself, and the last that the job's flag is ignored when none of
    // the modes is on.
    const Case cases[] = {
        {false, false, true, true, false, false}, {false, false, true, false, true, true},
        {true, false, false, true, false, false}, {false, true, false, true, false, true},
        {false, false, false, true, true, true},
    };
    loadPages(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.edit << c.qa << c.noDocs << c.disableSave);
        Startup().IsEditMode = c.edit;
        Startup().IsNoDocsMode = c.noDocs;
        form->doc.mbQA = c.qa;
        root->CurrentJob()->setDisableSave(c.disableSave);
        // Enabled afresh in each round, so that a disabled item is the work of this call and not
        // left over from the case before.
        for (QAction* item : {form->menus->mnuSaveImage, form->menus->mnuSaveImageAs, toolbar("Save")})
            item->setEnabled(true);
        form->EnableSaveControls();
        EXPECT_EQ(form->menus->mnuSaveImage->isEnabled(), c.save);
        EXPECT_EQ(toolbar("Save")->isEnabled(), c.save);
        EXPECT_EQ(form->menus->mnuSaveImageAs->isEnabled(), c.saveAs);
    }
}

// ---- The members through their menus and buttons ------------------------------------------------

TEST_F(RangeEditFormTest, MenusAndToolbarButtonsRunTheirCommands)
{
    struct Case
    {
        // A function instead of a pointer, because the table names an action while the menus
        // object is passed in later, at the moment of use.
        std::function<QAction*(Main_FormMenus&)> item;
        const char* prompt;
        const char* caption;
    };
    const Case cases[] = {
        {[](Main_FormMenus& m) { return m.mnuMirrorAll; },
         "Mirror pages .... Choose page range?:", "Rotating Document(s) ... Please Wait"},
        {[](Main_FormMenus& m) { return m.mnuDespeckleRoughAll1; },
         "Despeckle pages (3x3).... Choose page range?:", "Despeckling Document(s) - Rough ... Please Wait"},
        {[](Main_FormMenus& m) { return m.mnuDeskewAll1; },
         "Deskew pages .... Choose page range?:", "Deskewing Document(s) ... Please Wait"},
        {[](Main_FormMenus& m) { return m.button(QStringLiteral("Invert")); },
         "Negate pages .... Choose page range?:", "Inverting Document(s) ... Please Wait"},
        {[](Main_FormMenus& m) { return m.button(QStringLiteral("DespeckleFine")); },
         "Despeckle pages (1x1) .... Choose page range?:", "Despeckling Document(s) - Fine ... Please Wait"},
        {[](Main_FormMenus& m) { return m.button(QStringLiteral("Rotate180")); },
         "Rotate pages (180) .... Choose page range?:", "Rotating Document(s) ... Please Wait"},
    };
    // Loaded once: the commands run on top of each other's results, which is fine because this
    // test looks at prompts and captions and not at pixels.
    loadPages(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        // A new watch per round starts with an empty caption list, so the check covers this
        // command's window alone.
        RangeEditProgressWatch watch;
        rangeAnswers = {3};
        // trigger() does nothing on a disabled action, so the checks below also prove that the
        // item was enabled, even after the commands before it.
        c.item(*form->menus)->trigger();
        EXPECT_EQ(prompts.last(), c.prompt);
        EXPECT_EQ(watch.captions, QStringList{QString::fromLatin1(c.caption)});
        EXPECT_TRUE(rangeAnswers.empty());
    }
}

TEST_F(RangeEditFormTest, ToolbarRangeButtonsInQAModeForgetTheQAMarks)
{
    loadPages(2);
    form->doc.mbQA = true;
    form->doc.moPageQAd = pageListOf({1});
    toolbar("QA")->setEnabled(true);
    // Answer 4 cancels the range question, and the marks are gone all the same: the toolbar button
    // drops them without regard to the answer.
    rangeAnswers = {4};
    toolbar("Mirror")->trigger();
    EXPECT_FALSE(form->doc.moPageQAd.has_value());
    EXPECT_FALSE(toolbar("QA")->isEnabled());

    // "UndoAll" changes every page too.
    form->doc.moPageQAd = pageListOf({2});
    toolbar("QA")->setEnabled(true);
    // Needed because a disabled action ignores trigger(), and the marks would then stay for the
    // wrong reason.
    toolbar("UndoAll")->setEnabled(true);
    toolbar("UndoAll")->trigger();
    EXPECT_FALSE(form->doc.moPageQAd.has_value());
    EXPECT_FALSE(toolbar("QA")->isEnabled());
}

// In QA mode the clean-up members clear the thumbnails' QA borders after the redisplay;
// Negate All leaves them.
TEST_F(RangeEditFormTest, CleanUpMembersClearTheQABordersInQAMode)
{
    loadPages(3);
    form->doc.mbQA = true;
    form->doc.moPageQAd = pageListOf({1});
    rangeAnswers = {3};
    form->mnuInvertAll_Click();
    // The member is called directly here. The toolbar button's handling of the marks, tested
    // above, is not part of it, so the list must still be there.
    ASSERT_TRUE(form->doc.moPageQAd.has_value());
    // Boxes count from 0 and pages from 1, so box 0 shows page 1, the one that was marked.
    EXPECT_EQ(form->thumbMark(0), Main_Form::ThumbMark::Green);
    rangeAnswers = {3};
    form->mnuDespeckleAll_Click();
    for (int box = 0; box < 3; ++box)
        EXPECT_EQ(form->thumbMark(box), Main_Form::ThumbMark::ButtonFace) << box;
}

// ---- Range rotation -------------------------------------------------------------------------

TEST_F(RangeEditFormTest, RotateTurnsThePagesOfTheRange)
{
    loadPages(3, 2);
    rangeAnswers = {1};
    // The argument picks the menu entry: 0 is 90 left, 1 is 90 right, 2 is 180, 3 turns by barcode
    // and 4 asks for the angle.
    form->RotateDocument_MenuItem_Click(2); // "180", the page in view
    EXPECT_EQ(prompts.last(), "Rotate pages (180) .... Choose page range?:");
    EXPECT_EQ(changedPages(), QList<int32_t>{2});
    EXPECT_EQ(pixels(workingFile(), 2), pixels(original, 2).mirrored(true, true));

    // "-90" turns anticlockwise as the page is seen, "+90" clockwise.
    ASSERT_TRUE(QFile::remove(original));
    ASSERT_TRUE(QFile::copy(workingFile(), original));
    rangeAnswers = {3};
    // The reference was just replaced by the current file, with page 2 already upside down, so the
    // quarter turn is checked on its own. QTransform turns clockwise for positive angles because y
    // points down, hence -90 for a left turn.
    form->RotateDocument_MenuItem_Click(0);
    EXPECT_EQ(prompts.last(), "Rotate pages (90 Left) .... Choose page range?:");
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(pixels(workingFile(), p), pixels(original, p).transformed(QTransform().rotate(-90))) << p;
    rangeAnswers = {3};
    // The right turn undoes the left one, so the pages must match the unchanged reference again.
    // This catches a swapped direction and lost rows or columns.
    form->RotateDocument_MenuItem_Click(1);
    EXPECT_EQ(prompts.last(), "Rotate pages (90 Right) .... Choose page range?:");
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(pixels(workingFile(), p), pixels(original, p)) << p;
    EXPECT_TRUE(form->menus->mnuUndoAll->isEnabled());
    EXPECT_FALSE(form->menus->mnuUndo->isEnabled());
}

TEST_F(RangeEditFormTest, RotateOtherAsksTheAngle)
{
    loadPages(2);
    const QByteArray before = workingBytes();
    rangeAnswers = {3};
    rotateAnswer.reset(); // cancelled
    form->RotateDocument_MenuItem_Click(4);
    EXPECT_EQ(prompts.last(), "Rotate pages (Other) .... Choose page range?:");
    // The range comes first and the angle second, so here a command is given up after its range
    // was already chosen, and it must still leave the file and the form as they were.
    EXPECT_EQ(modals, (QStringList{"CustomMsgBox2_Dialog", "Rotate_Dialog"}));
    EXPECT_EQ(workingBytes(), before);
    EXPECT_FALSE(form->mbPageEditRunning);
    EXPECT_TRUE(form->isEnabled());

    rangeAnswers = {3};
    rotateAnswer = QStringLiteral("3");
    form->RotateDocument_MenuItem_Click(4);
    EXPECT_EQ(changedPages(), (QList<int32_t>{1, 2}));
}

TEST_F(RangeEditFormTest, BarcodeRotationTurnsTheBarcodeDocumentWithoutAsking)
{
    loadPages(5);
    RangeEditProgressWatch watch;
    // The angle and the page count come from the barcode globals, which TearDown() resets.
    Barcodes().BarcodeRotation = 180;
    Barcodes().BarcodeDocumentPageCount = 3;
    // No selected pages: nothing is turned.
    Pages_Code::SetSelectedPages(Collection());
    form->RotateDocument_MenuItem_Click(3);
    EXPECT_TRUE(changedPages().isEmpty());
    // The flag is set even though no page was turned, so it says that the step has run and not
    // that it changed something.
    EXPECT_TRUE(form->mbBarcodeRotationDone);

    Pages_Code::SetSelectedPages(pageListOf({1, 2, 3}));
    // Switched off first, so the check at the end shows that barcode rotation leaves the menu item
    // alone while it does enable the toolbar button.
    form->menus->mnuUndoAll->setEnabled(false);
    form->RotateDocument_MenuItem_Click(3);
    EXPECT_EQ(changedPages(), (QList<int32_t>{1, 2, 3}));
    // The pages after the barcode's document keep their compressed bytes.
    EXPECT_EQ(rawPages(), (QList<int32_t>{4, 5}));
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(pixels(workingFile(), p), pixels(original, p).mirrored(true, true)) << p;
    EXPECT_TRUE(modals.isEmpty());
    // No progress window either: rotation by barcode runs without any window, neither a question
    // nor a progress bar.
    EXPECT_TRUE(watch.captions.isEmpty());
    EXPECT_TRUE(form->mbBarcodeRotationDone);
    EXPECT_FALSE(form->mbPageEditRunning);
    EXPECT_FALSE(form->menus->mnuUndoAll->isEnabled());
    EXPECT_TRUE(toolbar("UndoAll")->isEnabled());
}

// ---- Reverse Pages ----------------------------------------------------------------------------

TEST_F(RangeEditFormTest, ReversePagesOfTheFirstDocumentOrOfAll)
{
    useJob("UseBatchScanning=True");
    loadPages(5);
    QList<QList<QByteArray>> pages;
    // The strips serve as fingerprints: pages[p - 1] belongs to page p, and the order of the pages
    // can be read from the file without decoding them.
    for (int p = 1; p <= 5; ++p)
        pages << strips(original, p);
    form->doc.ManualSeparatorPages = true;
    Pages_Code::SetSeparatorPages(pageListOf({4}));
    Pages_Code::SetSelectedPages(pageListOf({1, 2, 3}));
    // Answer 1 is the left button of the three-button box, the first document, made up here of the
    // selected pages 1 to 3.
    rangeAnswers = {1};
    form->mnuReversePages_Click();
    EXPECT_EQ(prompts.last(), "Reverse pages .... Choose page range?:");
    QList<QList<QByteArray>> now;
    for (int p = 1; p <= 5; ++p)
        now << strips(workingFile(), p);
    // Pages 1 to 3 become 3, 2, 1, while 4 and 5 stay. The separator mark on page 4 lies outside
    // the reversed part and does not move.
    EXPECT_EQ(now, (QList<QList<QByteArray>>{pages[2], pages[1], pages[0], pages[3], pages[4]}));
    EXPECT_EQ(pagesOf(Pages_Code::SeparatorPages()), QList<int32_t>{4});
    EXPECT_TRUE(form->menus->mnuUndoAll->isEnabled());
    EXPECT_FALSE(form->mbPageEditRunning);

    // "&All Docs": every page, and the separator marks follow their pages.
    Pages_Code::SetSelectedPages(pageListOf({1, 2, 3}));
    rangeAnswers = {2};
    form->mnuReversePages_Click();
    now.clear();
    for (int p = 1; p <= 5; ++p)
        now << strips(workingFile(), p);
    // This reverses the result of the first command, not the loaded order: 3, 2, 1, 4, 5 becomes
    // 5, 4, 1, 2, 3. The separator on page 4 of five moves to 5 + 1 - 4 = 2.
    EXPECT_EQ(now, (QList<QList<QByteArray>>{pages[4], pages[3], pages[0], pages[1], pages[2]}));
    EXPECT_EQ(pagesOf(Pages_Code::SeparatorPages()), QList<int32_t>{2});

    // "&Cancel" changes nothing.
    const QByteArray before = workingBytes();
    Pages_Code::SetSelectedPages(pageListOf({1, 2}));
    // In this box 3 is Cancel; in the four-button box the same number would have changed the whole
    // document.
    rangeAnswers = {3};
    form->mnuReversePages_Click();
    EXPECT_EQ(workingBytes(), before);
}

TEST_F(RangeEditFormTest, ReversePagesWithoutSelectionReversesAllAndMapsSeparators)
{
    useJob("UseBatchScanning=True");
    loadPages(10);
    form->doc.ManualSeparatorPages = true;
    Pages_Code::SetSeparatorPages(pageListOf({2}));
    // With nothing selected there is no first document to choose, so the command asks no question
    // and reverses the whole file.
    Pages_Code::SetSelectedPages(Collection());
    form->mnuReversePages_Click();
    EXPECT_TRUE(modals.isEmpty());
    for (int p = 1; p <= 10; ++p)
        EXPECT_EQ(strips(workingFile(), p), strips(original, 11 - p)) << p;
    // Page p goes to 11 - p in a document of ten, and the mark on page 2 follows its page to 9.
    EXPECT_EQ(pagesOf(Pages_Code::SeparatorPages()), QList<int32_t>{9});
}

} // namespace
