// The main window's OCR button for a job set to the second OCR engine: its OCR window reads
// only the chosen pages (the same text the internal engine's window reads from them),
// leaves the document as it was, and Accept leaves the text in "ocroutput.txt"; under a
// batch-scanning job it reads the selected document's pages.
#include "forms/InternalOCR_Form.h"
#include "forms/OmniPageOCR_Form.h"
#include "foundation/StartupGlobals.h"
#include "mainwindow/Main_FormMenus.h"
#include "output/ProfileGlobals.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_SecondEngine.h"
#include "support/MainFormTestBase.h"
#include "support/OcrProgramFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QFont>
#include <QPlainTextEdit>

#include <functional>

namespace {
// Entry i is the text drawn on page i + 1 of the test file, so the order and the count both
// matter: a read of pages 2 to 3 is expected to give "payment received delivery address", and page
// 5 is the first one out of range.
const QStringList kSecondEngineWords = {QStringLiteral("invoice number"), QStringLiteral("payment received"),
                                        QStringLiteral("delivery address"),
                                        QStringLiteral("contract agreement")};

// Builds a multi-page TIFF with one phrase per page. It stops at the first page that can't be
// written and returns false, which leaves any earlier pages in the file.
bool writeSecondEnginePages(const QString& path)
{
    for (qsizetype i = 0; i < kSecondEngineWords.size(); ++i) {
        QImage canvas(1700, 800, QImage::Format_Grayscale8);
        // A new QImage has uninitialised pixels, so the background must be filled before drawing.
        canvas.fill(Qt::white);
        {
            // The inner scope ends the painter before the canvas is converted, so drawing is
            // finished when the pixels are taken.
            QPainter painter(&canvas);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(70);
            painter.setFont(font);
            painter.drawText(150, 300, kSecondEngineWords[i]);
        }
        PixImage page = PixImage::fromQImage(canvas);
        // At 300 dpi the 70-pixel letters are about 17 points high (70 / 300 * 72 = 16.8),
        // ordinary print size for recognition.
        page.setResolution(300, 300);
        ImageFiles::SaveOptions options;
        // Page 0 is written without append and the later pages are added behind it.
        options.append = i > 0;
        options.compression = ImageFiles::TiffCompression::Lzw;
        if (!ImageFiles::writePage(path, page, {}, options)) return false;
    }
    return true;
}

// Runs the OCR button against a freshly written four-page file. A test stores a callback that
// works the OCR window, then calls pressOCR(); answerModal() hands the opened window to that
// callback and records which kind of window it was.
class SecondEngineOCRTest : public MainFormTestBase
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
        // These flags live in globals, so they are cleared here; otherwise a value left by an
        // earlier test could decide the later DocumentOCRDone checks.
        Startup().OCRTextAvailable = false;
        Profiling().DocumentOCRDone = false;
        path = tmp.file(QStringLiteral("four.tif"));
        ASSERT_TRUE(writeSecondEnginePages(path));
        form->gxLoadImageFile(path, QString(), 1, false, false);
        ASSERT_TRUE(form->isDocumentLoaded());
    }
    void TearDown() override
    {
        // The engine and recognition state is global too and outlives the fixture, so it goes back
        // to defaults before the base class tears down.
        PLOCR_DLL::Reset();
        Recognition() = RecognitionGlobals{};
        OCR_Code::SecondEngine() = OCR_Code::SecondEngineGlobals();
        MainFormTestBase::TearDown();
    }
    int answerModal(QWidget& window) override
    {
        if (auto* w = qobject_cast<OmniPageOCR_Form*>(&window)) {
            // Set before the callback runs, so the opening is recorded even when a test supplied
            // no callback.
            secondWindowOpened = true;
            if (operateSecond) operateSecond(*w);
            return w->result();
        }
        if (auto* w = qobject_cast<InternalOCR_Form*>(&window)) {
            internalWindowOpened = true;
            if (operateInternal) operateInternal(*w);
            return w->result();
        }
        // Windows other than the two OCR forms keep the base fixture's handling.
        return MainFormTestBase::answerModal(window);
    }
    // A failed ASSERT here only leaves this helper, not the calling test, which is one reason
    // tests check the window flags afterwards.
    void pressOCR()
    {
        QAction* button = form->menus->button(QStringLiteral("OCR"));
        ASSERT_TRUE(button->isEnabled());
        button->trigger();
    }

    QString path;
    // Assign these before pressOCR(). They capture the test's locals by reference, so they must
    // not be called after the test body ends.
    std::function<void(OmniPageOCR_Form&)> operateSecond;
    std::function<void(InternalOCR_Form&)> operateInternal;
    bool secondWindowOpened = false;
    bool internalWindowOpened = false;
};
} // namespace

TEST_F(SecondEngineOCRTest, OnlyTheChosenPagesAreReadAndTheDocumentIsLeftAlone)
{
    root->CurrentJob()->setOCREngine(2);
    // Taken before the window opens, for a byte-by-byte comparison after Accept.
    const QByteArray before = TempFolder::read(form->doc.mcFileName);
    QString results;
    operateSecond = [&](OmniPageOCR_Form& w) {
        EXPECT_EQ(w.txtFile->text(), form->doc.mcFileName);
        EXPECT_EQ(w.txtEndPage->text(), QStringLiteral("4"));
        w.txtStartPage->setText(QStringLiteral("2"));
        w.txtEndPage->setText(QStringLiteral("3"));
        w.cmdOCR->click();
        // The text is copied out before Accept closes the window.
        results = w.txtResult->toPlainText();
        w.cmdAccept->click();
    };
    pressOCR();
    ASSERT_TRUE(secondWindowOpened);
    EXPECT_FALSE(internalWindowOpened);
    // simplified() turns line breaks and repeated spaces into single spaces, so the check covers
    // words and page order but not layout.
    EXPECT_EQ(results.simplified(), QStringLiteral("payment received delivery address"));
    EXPECT_EQ(TempFolder::read(form->doc.mcFileName), before);
    EXPECT_FALSE(QFileInfo::exists(OmniPageOCR_Form::WorkCopyPath()));
    // The file holds the window's text with CRLF line ends and one more CRLF at the end: "a\nb" is
    // stored as "a\r\nb\r\n". replace() changes its string in place, hence the copy of results.
    EXPECT_EQ(TempFolder::read(QDir(cacheFolder()).filePath(QStringLiteral("ocroutput.txt"))),
              (QString(results).replace(QLatin1Char('\n'), QStringLiteral("\r\n")) + QStringLiteral("\r\n"))
                  .toUtf8());
    EXPECT_TRUE(Profiling().DocumentOCRDone);
    EXPECT_FALSE(OmniPageOCR_Form::OCRFormOpen());
}

// Under a batch-scanning job the window counts the selected document's pages (3 and 4 of
// the working file), and Accept gives their text.
// Each run option the operator changes, the user setting it is kept in, and the box
// showing it again at the next opening (each value differs from the setting's default).
TEST_F(SecondEngineOCRTest, TheRunOptionsAreKeptForTheNextOpening)
{
    root->CurrentJob()->setOCREngine(2);
    struct Option
    {
        const char* name;
        // A pointer to member lets the same table row address the box in whichever window instance
        // is open.
        QCheckBox* OmniPageOCR_Form::*box;
        std::function<bool(UserSettings_Class&)> stored;
        bool expected;
    };
    const std::vector<Option> options = {
        {"OCR2Deskew", &OmniPageOCR_Form::chkDeskew, [](UserSettings_Class& u) { return u.OCR2Deskew(); },
         false},
        {"OCR2AutoZone", &OmniPageOCR_Form::chkAutoZone,
         [](UserSettings_Class& u) { return u.OCR2AutoZone(); }, true},
    };
    operateSecond = [&](OmniPageOCR_Form& w) {
        for (const Option& o : options)
            (w.*o.box)->setChecked(o.expected);
        // Leaving through Reject shows that the options are kept without accepting any text.
        w.cmdReject->click();
    };
    pressOCR();
    for (const Option& o : options)
        EXPECT_EQ(o.stored(RequireUserSettings()), o.expected) << o.name;
    // The second opening only reads the boxes, so what they show must come from the stored
    // settings.
    operateSecond = [&](OmniPageOCR_Form& w) {
        for (const Option& o : options)
            EXPECT_EQ((w.*o.box)->isChecked(), o.expected) << o.name;
        w.cmdReject->click();
    };
    pressOCR();
}

TEST_F(SecondEngineOCRTest, BatchScanningJobReadsTheSelectedDocumentsPages)
{
    root->CurrentJob()->setOCREngine(2);
    root->CurrentJob()->setUseBatchScanning(true);
    Collection selected;
    // The pages are added as 4, then 3, yet the expected text has page 3 first: the result follows
    // page order, not selection order.
    for (int32_t page : {4, 3})
        selected.Add(page, QString::number(page));
    Pages_Code::SetSelectedPages(selected);
    QString results;
    operateSecond = [&](OmniPageOCR_Form& w) {
        // The range counts within the selected document, so 1 to 2 here means pages 3 and 4 of the
        // working file.
        EXPECT_EQ(w.txtEndPage->text(), QStringLiteral("2"));
        w.txtStartPage->setText(QStringLiteral("1"));
        w.txtEndPage->setText(QStringLiteral("2"));
        w.cmdOCR->click();
        results = w.txtResult->toPlainText();
        w.cmdAccept->click();
    };
    pressOCR();
    ASSERT_TRUE(secondWindowOpened);
    EXPECT_EQ(results.simplified(), QStringLiteral("delivery address contract agreement"));
    EXPECT_EQ(
        QString::fromUtf8(TempFolder::read(QDir(cacheFolder()).filePath(QStringLiteral("ocroutput.txt"))))
            .simplified(),
        QStringLiteral("delivery address contract agreement"));
}

TEST_F(SecondEngineOCRTest, AJobSetToTheSecondEngineReadsThePageAsEngineZeroDoes)
{
    QString internal, second;
    // Both callbacks can be set up front because answerModal() picks one by window type: engine 0
    // opens the internal window and engine 3 the second one.
    operateInternal = [&](InternalOCR_Form& w) {
        w.StartPage_TextBox->setText(QStringLiteral("4"));
        w.EndPage_TextBox->setText(QStringLiteral("4"));
        w.AutoZone_CheckBox->setChecked(true);
        w.OCR_Button->click();
        internal = w.OCRResults_TextBox->toPlainText();
        w.Reject_Button->click();
    };
    operateSecond = [&](OmniPageOCR_Form& w) {
        w.txtStartPage->setText(QStringLiteral("4"));
        w.txtEndPage->setText(QStringLiteral("4"));
        w.cmdOCR->click();
        second = w.txtResult->toPlainText();
        w.cmdReject->click();
    };
    root->CurrentJob()->setOCREngine(0);
    pressOCR();
    root->CurrentJob()->setOCREngine(3);
    pressOCR();
    ASSERT_TRUE(internalWindowOpened);
    ASSERT_TRUE(secondWindowOpened);
    // Checking against the known phrase first keeps two empty results from passing as equal.
    EXPECT_EQ(internal.simplified(), QStringLiteral("contract agreement"));
    EXPECT_EQ(second.simplified(), internal.simplified());
    // Both windows were rejected, and only an accepted text may mark the document as done.
    EXPECT_FALSE(Profiling().DocumentOCRDone);
}

TEST_F(SecondEngineOCRTest, ThePageRangeIsChecked)
{
    root->CurrentJob()->setOCREngine(1);
    operateSecond = [&](OmniPageOCR_Form& w) {
        // Three bad ranges in turn: an end of 0, an end of 5 in a four-page file, and 3 to 2,
        // where both pages exist but are reversed.
        w.txtEndPage->setText(QStringLiteral("0"));
        w.cmdOCR->click();
        w.txtEndPage->setText(QStringLiteral("5"));
        w.cmdOCR->click();
        w.txtStartPage->setText(QStringLiteral("3"));
        w.txtEndPage->setText(QStringLiteral("2"));
        w.cmdOCR->click();
        // None of the refused ranges may have produced text.
        EXPECT_TRUE(w.txtResult->toPlainText().isEmpty());
        w.cmdReject->click();
    };
    pressOCR();
    // Prompts are compared exactly and in click order. The extra parentheses keep the macro from
    // splitting its argument at the commas inside the braces.
    EXPECT_EQ(boxes.prompts(), (QStringList{QStringLiteral("invalid end page, nust be >= start page"),
                                            QStringLiteral("Invalid end page, must be <= number of pages"),
                                            QStringLiteral("Invalid start page, must be <= end page")}));
}
