// The main window's OCR button on a five-page document: the OCR window reads the chosen
// pages into its results, checks the page range it is given, stops when the operator
// cancels, and Accept leaves the text in "ocroutput.txt" for profiling; under a
// batch-scanning job it reads the selected document's pages.
#include "audit/Audit_Code_Database.h"
#include "forms/InternalOCR_Form.h"
#include "forms/OCRCorrections_Form.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/ProfileGlobals.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/OCRGlobals.h"
#include "support/MainFormTestBase.h"
#include "support/OcrProgramFolder.h"
#include "support/ProfileWindowTestBase.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>

#include <functional>

namespace {
// Two words a page, large and clean, so each page's text tells which page was read.
const QStringList kPageWords = {QStringLiteral("invoice number"), QStringLiteral("payment received"),
                                QStringLiteral("delivery address"), QStringLiteral("contract agreement"),
                                QStringLiteral("customer service")};

// The page at position n holds kPageWords[n-1], which is how the tests tell from a result which
// page was read. The first page that cannot be written ends the work with false, and the callers
// assert on that.
bool writeWordPages(const QString& path)
{
    for (qsizetype i = 0; i < kPageWords.size(); ++i) {
        QImage canvas(1700, 800, QImage::Format_RGB32);
        // A new QImage has undefined pixels, so the white ground must be laid before the words are
        // drawn.
        canvas.fill(Qt::white);
        {
            // The inner block ends the painter before the canvas is converted below, so the
            // drawing is finished by then.
            QPainter painter(&canvas);
            QFont font(QStringLiteral("DejaVu Sans"));
            // The size is in pixels, not points, so the letters come out the same whatever the
            // screen's resolution: 70 pixels at 300 dpi is about 17 points.
            font.setPixelSize(70);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(150, 300, kPageWords[i]);
        }
        // The threshold turns the grey edges of the smoothed letters plain black or white; a
        // diffusing dither would scatter dots around them for the OCR to stumble on.
        PixImage page =
            PixImage::fromQImage(canvas.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
        page.setResolution(300, 300);
        ImageFiles::SaveOptions options;
        // Page 1 is written without append and the other four with it, so the pages stand in the
        // order of kPageWords.
        options.append = i > 0;
        if (!ImageFiles::writePage(path, page, {}, options)) return false;
    }
    return true;
}

// A test sets operate, and correct if it needs it, before it calls pressOCR. The toolbar action
// opens the window, answerModal runs operate on it, and pressOCR returns when the window has
// closed. What the test wants to check afterwards is copied into its own locals inside operate.
class OCRDocumentTest : public MainFormTestBase
{
protected:
    void SetUp() override
    {
        MainFormTestBase::SetUp();
        JobSettings_Class* job = root->CurrentJob();
        job->setOCRDictionary(QStringLiteral("English"));
        job->setUseBatchScanning(false);
        job->setOCRConfidenceThreshold(0);
        OcrProgramFolder().useFor(*root);
        // Both flags are global. They are cleared so that a true after Accept comes from this
        // test's Accept, and a false after Reject means that Reject left them alone.
        Startup().OCRTextAvailable = false;
        Profiling().DocumentOCRDone = false;
        const QString path = tmp.file(QStringLiteral("five.tif"));
        // A fatal failure in SetUp keeps the test body from running; TearDown still runs.
        ASSERT_TRUE(writeWordPages(path));
        form->gxLoadImageFile(path, QString(), 1, false, false);
        ASSERT_TRUE(form->isDocumentLoaded());
    }
    // The OCR state is cleared before the base class takes its own part down. Recognition() is
    // global, and a cancelled run leaves OCRAborted true in it, which the next test would
    // otherwise inherit.
    void TearDown() override
    {
        OCRWindowOpened = false;
        PLOCR_DLL::Reset();
        Recognition() = RecognitionGlobals{};
        MainFormTestBase::TearDown();
    }
    // This can be entered again while it is still running: operate clicks OCR, the run opens the
    // corrections dialog, and that arrives here as a second call before the first has returned.
    // The value returned is the result that the button pressed in operate or correct gave the
    // window.
    int answerModal(QWidget& window) override
    {
        if (auto* ocr = qobject_cast<InternalOCR_Form*>(&window)) {
            OCRWindowOpened = true;
            if (operate) operate(*ocr);
            return ocr->result();
        }
        if (auto* corrections = qobject_cast<OCRCorrections_Form*>(&window)) {
            if (correct) correct(*corrections);
            return corrections->result();
        }
        // Windows of other kinds get the base class's answer.
        return MainFormTestBase::answerModal(window);
    }
    // Presses the toolbar's OCR button as the operator does.
    void pressOCR()
    {
        QAction* button = form->menus->button(QStringLiteral("OCR"));
        // A disabled action ignores trigger(), so without this check a greyed button would show up
        // later as a window that never opened.
        ASSERT_TRUE(button->isEnabled());
        button->trigger();
        // A fatal failure here leaves pressOCR alone; the calling test goes on to its own checks.
        ASSERT_TRUE(OCRWindowOpened);
    }
    // Pages first..last read with "Auto Zone" (no zone designer on this system).
    static void readPages(InternalOCR_Form& w, const QString& first, const QString& last)
    {
        w.StartPage_TextBox->setText(first);
        w.EndPage_TextBox->setText(last);
        // The box is ticked on each call, so a test that wants a run without it must clear it
        // afterwards and click OCR itself.
        w.AutoZone_CheckBox->setChecked(true);
        // The click returns when the run has ended, so callers can read the results and the
        // progress text on the next line. Boxes shown by the run are answered from the queue
        // during the click.
        w.OCR_Button->click();
    }
    QString ocrOutputPath() const { return QDir(cacheFolder()).filePath(QStringLiteral("ocroutput.txt")); }

    // Called at each opening of the window; a test that opens it twice puts in a new function
    // between the two.
    std::function<void(InternalOCR_Form&)> operate;
    // Called while operate is still inside its OCR click. If it is not set, the dialog is answered
    // with no button pressed.
    std::function<void(OCRCorrections_Form&)> correct;
    bool OCRWindowOpened = false;
};

// Runs of spaces and line ends become one space and the ends are trimmed, so "payment
// received\ndelivery address\n" compares equal to "payment received delivery address". The tests
// then do not depend on how the OCR lays out its lines.
QString simplifiedWords(const QString& text)
{
    return text.simplified();
}
} // namespace

TEST_F(OCRDocumentTest, PagesTwoToThreeAreReadAndAcceptWritesTheText)
{
    QString results, progress;
    operate = [&](InternalOCR_Form& w) {
        EXPECT_EQ(w.windowTitle(), QCoreApplication::applicationName() + QStringLiteral(" - OCR Document"));
        // The window opens on the loaded file with the whole document as its range, 1 to 5, before
        // anything is typed.
        EXPECT_EQ(w.FilePath_TextBox->text(), form->doc.mcFileName);
        EXPECT_EQ(w.StartPage_TextBox->text(), QStringLiteral("1"));
        EXPECT_EQ(w.EndPage_TextBox->text(), QStringLiteral("5"));
        readPages(w, QStringLiteral("2"), QStringLiteral("3"));
        results = w.OCRResults_TextBox->toPlainText();
        progress = w.ProgressUpdate_Label->text();
        w.Accept_Button->click();
    };
    pressOCR();
    EXPECT_EQ(simplifiedWords(results), QStringLiteral("payment received delivery address"));
    // Page numbers count the chosen pages.
    EXPECT_EQ(progress, QStringLiteral("Page 2 OCR completed"));
    // Comparing the whole list also shows that a first run, with the results still empty, does not
    // ask about appending.
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("OCR Completed")});
    // The accepted text, CR LF line ends and one at the end.
    QString expected = results;
    // The text box gives its line ends as a bare LF, so "a\nb" in the window has to be
    // "a\r\nb\r\n" in the file.
    expected.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    EXPECT_EQ(TempFolder::read(ocrOutputPath()), (expected + QStringLiteral("\r\n")).toUtf8());
    EXPECT_TRUE(Startup().OCRTextAvailable);
    EXPECT_TRUE(Profiling().DocumentOCRDone);
    EXPECT_FALSE(InternalOCR_Form::OCRFormOpen());
    // The working copy of the run is gone; the options are kept for the next time.
    EXPECT_FALSE(QFileInfo::exists(QDir(cacheFolder()).filePath(QStringLiteral("ocrtemp.tif"))));
    // readPages ticked the box, and the setting holds it after Accept.
    EXPECT_TRUE(RequireUserSettings().OCR1AutoZone());
}

// Each run option the operator changes, the user setting it is kept in, and the control
// showing it again at the next opening (each value differs from the setting's default).
TEST_F(OCRDocumentTest, TheRunOptionsAreKeptForTheNextOpening)
{
    // One row follows one option all the way: set works the control at the first opening, stored
    // reads the user setting after it has closed, and shown reads the control at the second
    // opening. Both readings must equal expected; the threshold, for instance, is moved to 42,
    // stored as 42 and shown as 42.
    struct Option
    {
        const char* name;
        std::function<void(InternalOCR_Form&)> set;
        std::function<QVariant(UserSettings_Class&)> stored;
        std::function<QVariant(InternalOCR_Form&)> shown;
        QVariant expected;
    };
    const std::vector<Option> options = {
        {"OCR1Deskew", [](InternalOCR_Form& w) { w.Deskew_CheckBox->setChecked(false); },
         [](UserSettings_Class& u) { return QVariant(u.OCR1Deskew()); },
         [](InternalOCR_Form& w) { return QVariant(w.Deskew_CheckBox->isChecked()); }, false},
        {"OCR1AutoZone", [](InternalOCR_Form& w) { w.AutoZone_CheckBox->setChecked(true); },
         [](UserSettings_Class& u) { return QVariant(u.OCR1AutoZone()); },
         [](InternalOCR_Form& w) { return QVariant(w.AutoZone_CheckBox->isChecked()); }, true},
        {"OCR1Verify", [](InternalOCR_Form& w) { w.Verify_CheckBox->setChecked(true); },
         [](UserSettings_Class& u) { return QVariant(u.OCR1Verify()); },
         [](InternalOCR_Form& w) { return QVariant(w.Verify_CheckBox->isChecked()); }, true},
        {"OCR1ConfidenceThreshold", [](InternalOCR_Form& w) { w.OCRConfidence_HScrollBar->setValue(42); },
         [](UserSettings_Class& u) { return QVariant(int(u.OCR1ConfidenceThreshold())); },
         [](InternalOCR_Form& w) { return QVariant(w.OCRConfidence_HScrollBar->value()); }, 42},
    };
    operate = [&](InternalOCR_Form& w) {
        for (const Option& o : options)
            o.set(w);
        // No run is made and the window is rejected, yet the options must be kept: Reject throws
        // away the text, not the settings.
        w.Reject_Button->click();
    };
    pressOCR();
    for (const Option& o : options)
        EXPECT_EQ(o.stored(RequireUserSettings()), o.expected)
            << o.name << ": " << o.stored(RequireUserSettings()).toString().toStdString();
    // The second opening changes nothing; it only reads what the window filled in from the user
    // settings.
    operate = [&](InternalOCR_Form& w) {
        for (const Option& o : options)
            EXPECT_EQ(o.shown(w), o.expected) << o.name << ": " << o.shown(w).toString().toStdString();
        w.Reject_Button->click();
    };
    pressOCR();
}

TEST_F(OCRDocumentTest, TheTextCanBeTidiedAppendedCopiedOrRejected)
{
    operate = [&](InternalOCR_Form& w) {
        // The results are empty at this point, so this run does not ask about appending and needs
        // no queued answer for that.
        readPages(w, QStringLiteral("1"), QStringLiteral("1"));
        // A second run asks whether to append: Yes appends.
        boxes.queueAnswer(MsgBoxResult::Yes);
        // The Yes is queued after the first run's "OCR Completed" box has gone, so the append
        // question is the next box and takes it. Queued before the first run, it would have gone
        // to that box.
        readPages(w, QStringLiteral("5"), QStringLiteral("5"));
        EXPECT_EQ(simplifiedWords(w.OCRResults_TextBox->toPlainText()),
                  QStringLiteral("invoice number customer service"));
        // No overwrites.
        boxes.queueAnswer(MsgBoxResult::No);
        readPages(w, QStringLiteral("4"), QStringLiteral("4"));
        EXPECT_EQ(simplifiedWords(w.OCRResults_TextBox->toPlainText()), QStringLiteral("contract agreement"));
        // The untidy text is put in by hand, so the check of the button does not rest on what the
        // OCR happened to read.
        w.OCRResults_TextBox->setPlainText(QStringLiteral("  contract   agreement \r\n\r\n"));
        w.CleanText_Button->click();
        // trimmed() takes space from the ends alone, so it is the button that must have made the
        // three inner spaces one.
        EXPECT_EQ(w.OCRResults_TextBox->toPlainText().trimmed(), QStringLiteral("contract agreement"));
        w.CopyToClipboard_Button->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), w.OCRResults_TextBox->toPlainText());
        w.EraseText_Button->click();
        EXPECT_TRUE(w.OCRResults_TextBox->toPlainText().isEmpty());
        w.Reject_Button->click();
    };
    pressOCR();
    EXPECT_TRUE(boxes.prompts().contains(
        QStringLiteral("Do you want to append to the existing text? (Yes to append, No to overwrite)")));
    EXPECT_TRUE(boxes.prompts().contains(QStringLiteral("Copied to clipboard completed")));
    // Three runs have completed by now, but the window was rejected, so there is no output file
    // and both flags are as SetUp left them.
    EXPECT_FALSE(QFileInfo::exists(ocrOutputPath()));
    EXPECT_FALSE(Startup().OCRTextAvailable);
    EXPECT_FALSE(Profiling().DocumentOCRDone);
}

TEST_F(OCRDocumentTest, BadPageRangesAreRefusedWithTheirMessages)
{
    // Messages are compared letter for letter, so the table must match the window's texts exactly.
    // An end of 0 under a start of 2 and an end of 3 under a start of 4 are both below the start,
    // yet they give different messages and put the focus in different boxes.
    const struct
    {
        const char* start;
        const char* end;
        const char* message;
        const char* focus;
    } cases[] = {
        {"", "5", "Invalid start page, must be >= 1", "StartPage_TextBox"},
        {"0", "5", "Invalid start page, must be >= 1", "StartPage_TextBox"},
        {"1", "", "Invalid end page, must be >= 1", "EndPage_TextBox"},
        {"2", "0", "invalid end page, nust be >= start page", "EndPage_TextBox"},
        {"4", "3", "Invalid start page, must be <= end page", "StartPage_TextBox"},
        {"1", "6", "Invalid end page, must be <= number of pages", "EndPage_TextBox"},
    };
    operate = [&](InternalOCR_Form& w) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.message);
            // The requests pile up over the cases, so each case counts from where the one before
            // it ended.
            const qsizetype before = boxes.requests().size();
            w.StartPage_TextBox->setText(QString::fromLatin1(c.start));
            w.EndPage_TextBox->setText(QString::fromLatin1(c.end));
            w.OCR_Button->click();
            // Without this stop, a case that showed no box would be checked against the box of the
            // case before. It leaves the lambda, not the test.
            ASSERT_EQ(boxes.requests().size(), before + 1);
            EXPECT_EQ(boxes.requests().last().prompt, QString::fromLatin1(c.message));
            EXPECT_EQ(boxes.requests().last().style, MsgBoxStyle::Exclamation);
            // focusWidget() gives the child that last asked for the focus even if the window is
            // not the active one, so this works without a real desktop. With no such child the
            // empty name fails the comparison.
            EXPECT_EQ(w.focusWidget() ? w.focusWidget()->objectName() : QString(),
                      QString::fromLatin1(c.focus));
            EXPECT_TRUE(w.OCRResults_TextBox->toPlainText().isEmpty());
        }
        // Only digits can be typed into the page boxes.
        w.StartPage_TextBox->clear();
        // Key events go through the box's input check as an operator's typing does. The box was
        // cleared first because the last case left "1" in it, which would have made the result
        // "112".
        QTest::keyClicks(w.StartPage_TextBox, QStringLiteral("1a-2"));
        EXPECT_EQ(w.StartPage_TextBox->text(), QStringLiteral("12"));
        w.Reject_Button->click();
    };
    pressOCR();
}

TEST_F(OCRDocumentTest, CancelInTheCorrectionsDialogStopsTheRun)
{
    QString results, progress;
    int corrections = 0;
    // This runs nested inside the OCR click made by readPages below.
    correct = [&](OCRCorrections_Form& c) {
        ++corrections;
        c.Cancel_Button->click();
    };
    operate = [&](InternalOCR_Form& w) {
        w.Verify_CheckBox->setChecked(true);
        // The high threshold brings up the corrections dialog for the first page read; it and
        // "Verify" must be set before readPages, which starts the run.
        w.OCRConfidence_HScrollBar->setValue(100);
        EXPECT_EQ(w.OCRConfidence_TextBox->text(), QStringLiteral("100"));
        readPages(w, QStringLiteral("2"), QStringLiteral("4"));
        results = w.OCRResults_TextBox->toPlainText();
        progress = w.ProgressUpdate_Label->text();
        w.Reject_Button->click();
    };
    pressOCR();
    // Three pages were asked for, so a single dialog shows that the run did not go on to the next
    // page after Cancel.
    EXPECT_EQ(corrections, 1);
    EXPECT_TRUE(results.trimmed().isEmpty()) << results.toStdString();
    EXPECT_EQ(progress, QStringLiteral("Operator aborted OCR"));
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("OCR Aborted by Operator")});
    // The flag is still set after the window has closed; TearDown clears it.
    EXPECT_TRUE(Recognition().OCRAborted);
}

TEST_F(OCRDocumentTest, ClosingTheWindowDuringTheRunStopsIt)
{
    QString results;
    bool stillOpen = false;
    // It starts as true so that the test fails if the timer never fires. The timer is queued
    // before the run and can fire only if the run lets events through while it reads.
    bool acceptDuringRun = true;
    operate = [&](InternalOCR_Form& w) {
        // The close box while page 1 of 3 is being read; the buttons wait meanwhile.
        QTimer::singleShot(0, &w, [&w, &acceptDuringRun] {
            acceptDuringRun = w.Accept_Button->isEnabled();
            // During a run this must stop the reading and leave the window open, not close it.
            w.reject();
        });
        readPages(w, QStringLiteral("1"), QStringLiteral("3"));
        results = w.OCRResults_TextBox->toPlainText();
        // A result of 0 is also what a rejected dialog has, so it is OCRFormOpen() that tells an
        // open window from a closed one.
        stillOpen = w.result() == 0 && InternalOCR_Form::OCRFormOpen();
        w.Reject_Button->click();
    };
    pressOCR();
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(acceptDuringRun);
    // The words of pages 2 and 3 must be missing. Page 1 is left unchecked, since the stop comes
    // while it is being read.
    EXPECT_FALSE(results.contains(QStringLiteral("payment"))) << results.toStdString();
    EXPECT_FALSE(results.contains(QStringLiteral("delivery"))) << results.toStdString();
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("OCR Aborted by Operator")});
}

TEST_F(OCRDocumentTest, WithoutAutoZoneAndNoZoneDrawnNothingIsReadAndAnEmptyAcceptIsOneLineEnd)
{
    QString results;
    operate = [&](InternalOCR_Form& w) {
        readPages(w, QStringLiteral("1"), QStringLiteral("2"));
        // No zone designer draws a zone here: the pages give no text.
        w.AutoZone_CheckBox->setChecked(false);
        // The first run left text in the box, so this click asks about appending before it reads.
        w.OCR_Button->click();
        results = w.OCRResults_TextBox->toPlainText();
        w.Accept_Button->click();
    };
    // readPages ticks "Auto Zone": the first run reads; Erase is not pressed, so "No"
    // (overwrite) empties the results before the run without it.
    boxes.queueAnswer(MsgBoxResult::OK);
    // Answers are taken in the order they were queued. The OK goes to the first run's "OCR
    // Completed" box, which comes before the append question; without it the No would be used up
    // there.
    boxes.queueAnswer(MsgBoxResult::No);
    pressOCR();
    EXPECT_TRUE(results.isEmpty()) << results.toStdString();
    // Accept adds a line end after the text, so an empty text leaves a file of just CR LF.
    EXPECT_EQ(TempFolder::read(ocrOutputPath()), QByteArray("\r\n"));
    EXPECT_FALSE(RequireUserSettings().OCR1AutoZone());
}

TEST_F(OCRDocumentTest, BatchScanningJobWithNoPageSelectedCannotBeRead)
{
    root->CurrentJob()->setUseBatchScanning(true);
    // An empty collection stands for no selection, and the page count shown below is then 0
    // although the file has five pages.
    Pages_Code::SetSelectedPages(Collection());
    QStringList disabled;
    operate = [&](InternalOCR_Form& w) {
        // All push buttons are looked through, not a chosen few, so one disabled beyond the list
        // fails the test too. Reject is not in the list: the operator must still be able to leave.
        // The labels are compared with their "&" and spaces, in the order the window holds its
        // buttons.
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (!b->isEnabled()) disabled << b->text();
        EXPECT_EQ(w.EndPage_TextBox->text(), QStringLiteral("0"));
        w.Reject_Button->click();
    };
    pressOCR();
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests().first().prompt, QStringLiteral("There are no pages selected for OCR"));
    EXPECT_EQ(boxes.requests().first().style, MsgBoxStyle::Critical);
    EXPECT_EQ(disabled, (QStringList{QStringLiteral("&OCR"), QStringLiteral("Clean &Text"),
                                     QStringLiteral("&Erase Text"), QStringLiteral("&Clipboard "),
                                     QStringLiteral("&Accept")}));
}

// Under a batch-scanning job the window counts the selected document's pages: its pages 1
// and 2 are pages 4 and 5 of the working file, and Accept gives their text.
TEST_F(OCRDocumentTest, BatchScanningJobReadsTheSelectedDocumentsPages)
{
    root->CurrentJob()->setUseBatchScanning(true);
    Collection selected;
    // The pages are added backwards on purpose. The text must still come in page order, "contract
    // agreement" from page 4 before "customer service" from page 5.
    for (int32_t page : {5, 4})
        selected.Add(page, QString::number(page));
    Pages_Code::SetSelectedPages(selected);
    QString results;
    operate = [&](InternalOCR_Form& w) {
        // The range ends at the number of selected pages, 2, not at the file's 5.
        EXPECT_EQ(w.EndPage_TextBox->text(), QStringLiteral("2"));
        readPages(w, QStringLiteral("1"), QStringLiteral("2"));
        results = w.OCRResults_TextBox->toPlainText();
        w.Accept_Button->click();
    };
    pressOCR();
    EXPECT_EQ(simplifiedWords(results), QStringLiteral("contract agreement customer service"));
    EXPECT_EQ(simplifiedWords(QString::fromUtf8(TempFolder::read(ocrOutputPath()))),
              QStringLiteral("contract agreement customer service"));
    EXPECT_TRUE(Profiling().DocumentOCRDone);
}

namespace {
// Profiling a document with a job that OCRs each document: the operator is asked first.
class OCREachDocumentTest : public ProfileWindowTestBase
{
protected:
    void SetUp() override
    {
        ProfileWindowTestBase::SetUp();
        useJob("DefOutputDirectory=\"" + out.toUtf8() +
               "\"\r\nUseBatchScanning=False\r\nOCREachDocument=True\r\nOCRDictionary=English");
        ASSERT_TRUE(Audit_Code::PrepareAuditDatabase());
        OcrProgramFolder().useFor(*root);
        const QString path = tmp.file(QStringLiteral("five.tif"));
        ASSERT_TRUE(writeWordPages(path));
        form->gxLoadImageFile(path, QString(), 1, false, false);
        ASSERT_TRUE(form->isDocumentLoaded());
    }
    void TearDown() override
    {
        PLOCR_DLL::Reset();
        Recognition() = RecognitionGlobals{};
        ProfileWindowTestBase::TearDown();
    }
    // Both tests want the same handling, so the window is worked here and not through a function
    // set by the test. Counting the openings lets the "No" test show that there were none.
    int answerModal(QWidget& window) override
    {
        auto* ocr = qobject_cast<InternalOCR_Form*>(&window);
        if (!ocr) return ProfileWindowTestBase::answerModal(window);
        ++windowsOpened;
        ocr->StartPage_TextBox->setText(QStringLiteral("1"));
        ocr->EndPage_TextBox->setText(QStringLiteral("1"));
        ocr->AutoZone_CheckBox->setChecked(true);
        ocr->OCR_Button->click();
        // The text is read before Accept closes the window.
        acceptedText = ocr->OCRResults_TextBox->toPlainText();
        ocr->Accept_Button->click();
        return ocr->result();
    }
    int windowsOpened = 0;
    QString acceptedText;
};
} // namespace

TEST_F(OCREachDocumentTest, YesOpensTheOCRWindowBeforeTheDocumentIsProfiled)
{
    // The OCR question is the first box that profiling shows, so it takes this answer.
    boxes.queueAnswer(MsgBoxResult::Yes);
    pressProfile();
    ASSERT_FALSE(prompts().isEmpty());
    EXPECT_EQ(prompts().first(), QStringLiteral("Do you want to OCR this document?"));
    EXPECT_EQ(windowsOpened, 1);
    // The range was set to page 1 alone, so the words of the other four pages must not appear.
    EXPECT_EQ(acceptedText.simplified(), QStringLiteral("invoice number"));
    EXPECT_TRUE(Profiling().OCRTextAtProfile);
    EXPECT_FALSE(QDir(out).entryList(QDir::Files).isEmpty()) << "the document was profiled";
}

TEST_F(OCREachDocumentTest, NoProfilesWithoutOCR)
{
    boxes.queueAnswer(MsgBoxResult::No);
    pressProfile();
    ASSERT_FALSE(prompts().isEmpty());
    EXPECT_EQ(prompts().first(), QStringLiteral("Do you want to OCR this document?"));
    // Refusing the OCR skips the window but not the profiling, so a file must still reach the
    // output folder.
    EXPECT_EQ(windowsOpened, 0);
    EXPECT_FALSE(Profiling().OCRTextAtProfile);
    EXPECT_FALSE(QDir(out).entryList(QDir::Files).isEmpty()) << "the document was profiled";
}

TEST_F(OCRDocumentTest, AFileThatIsGoneCannotBeRead)
{
    operate = [&](InternalOCR_Form& w) {
        // The file is deleted after the window has opened with a good path and range, so it is the
        // OCR button that must notice the loss.
        ASSERT_TRUE(QFile::remove(w.FilePath_TextBox->text()));
        w.OCR_Button->click();
        EXPECT_TRUE(w.OCRResults_TextBox->toPlainText().isEmpty());
        w.Reject_Button->click();
    };
    pressOCR();
    // One box in all: the refused run must not add a completed or aborted message.
    ASSERT_EQ(boxes.requests().size(), 1);
    EXPECT_EQ(boxes.requests().first().prompt, QStringLiteral("Unable to OCR ") + form->doc.mcFileName);
    EXPECT_EQ(boxes.requests().first().style, MsgBoxStyle::Critical);
}
