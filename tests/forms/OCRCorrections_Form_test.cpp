// The OCR corrections dialog as page OCR opens it: a page whose every word is questionable
// (the job's threshold at 100) is read with verification on, and the real dialog, shown for
// each word, is answered through its buttons. The word table the page leaves is what the
// operator's answers make of it.
#include "forms/OCRCorrections_Form.h"
#include "foundation/MsgBox.h"
#include "platform/imaging/ImageFiles.h"
#include "platform/imaging/PixImage.h"
#include "platform/ocr/PLOCR_DLL.h"
#include "recognition/OCRGlobals.h"
#include "recognition/OCR_Code_Page.h"
#include "recognition/OCR_Code_PageHandlers.h"
#include "support/CaptureSettingsTest.h"
#include "support/MsgBoxRecorder.h"
#include "support/OcrProgramFolder.h"

#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {
// One line of three words, large and clean, 1 bit at 300 dpi; the box of each word's ink.
struct CorrectionsPage
{
    QString path;
    QList<QRect> boxes;
};

CorrectionsPage writeCorrectionsPage(const QString& path)
{
    QImage canvas(1700, 600, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(80);
    CorrectionsPage page{path, {}};
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QFontMetrics metrics(font);
        int x = 150;
        for (const QString& word :
             {QStringLiteral("invoice"), QStringLiteral("number"), QStringLiteral("total")}) {
            painter.drawText(x, 300, word);
            page.boxes << metrics.tightBoundingRect(word).translated(x, 300);
            x += metrics.horizontalAdvance(word + QLatin1Char(' '));
        }
    }
    PixImage image = PixImage::fromQImage(canvas.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither));
    image.setResolution(300, 300);
    ImageFiles::SaveOptions options;
    EXPECT_TRUE(ImageFiles::writePage(path, image, {}, options));
    return page;
}

class OCRCorrectionsFormTest : public CaptureSettingsTest
{
protected:
    void SetUp() override
    {
        CaptureSettingsTest::SetUp();
        useJob("OCRDictionary=English\r\nAutoZone=True\r\nOCRConfidenceThreshold=100");
        OcrProgramFolder().useFor(*root);
        OCRCorrections_Form::Install();
        previousModal = MsgBoxTesting::setModalHook([this](QWidget& window) {
            auto* form = qobject_cast<OCRCorrections_Form*>(&window);
            if (!form) return int(QDialog::Rejected);
            ++shown;
            frames << form->WordFrame();
            if (answer)
                answer(*form, shown);
            else
                form->Accept_Button->click();
            return form->result();
        });
        page = writeCorrectionsPage(tmp.file(QStringLiteral("words.tif")));
    }
    void TearDown() override
    {
        MsgBoxTesting::setModalHook(previousModal);
        OCR_Code::SetCorrectionsDialog({});
        PLOCR_DLL::Reset();
        CaptureSettingsTest::TearDown();
    }
    // Reads the page as the searchable-PDF conversion does, with verification on.
    void readPage()
    {
        RecognitionGlobals& g = Recognition();
        g.MakeSearchablePdf = true;
        g.VerifyOCRWords = true;
        g.AcceptAllOCRWords = false;
        g.OCRPageNumber = 1;
        g.OCRCharCount = 0;
        g.OCRRejectCount = 0;
        g.OCRAborted = false;
        g.WordConfidence = 100;
        OCRWordTable().OCRWordCount = 1;
        OCR_Code::OCR_Page(page.path, 1, false);
    }
    // The table's entries as "text|kind|questionable".
    static QStringList entries()
    {
        const OCRWordTableRecord& t = OCRWordTable();
        QStringList list;
        for (int i = 1; i < t.OCRWordCount; ++i)
            list << t.OCRWordText[i] + u'|' + t.OCRWordKind[i] + u'|' +
                        (t.OCRWordQuestionable[i] ? u'Q' : u'-');
        return list;
    }

    CorrectionsPage page;
    MsgBoxRecorder boxes;
    ModalHook previousModal;
    std::function<void(OCRCorrections_Form&, int)> answer;
    int shown = 0;
    QList<QRect> frames;
};
} // namespace

TEST_F(OCRCorrectionsFormTest, EachEndingButtonGivesItsWordTable)
{
    // The first word is answered with the button (Erase then Accept for "&Erase"), every
    // later one with "&Accept".
    const struct
    {
        const char* button;
        int shown;
        QStringList table;
        int32_t wordCount; // -1: as many as the table lists, plus 1
        bool skipPage, cancel, aborted;
    } cases[] = {
        {"Accept_Button", 3, {"invoice |W|Q", "number |W|Q", "total |L|Q", "|Z|-"}, -1, false, false, false},
        {"AcceptAll_Button",
         1,
         {"invoice |W|Q", "number |W|-", "total|L|-", "|Z|-"},
         -1,
         false,
         false,
         false},
        {"Erase_Button", 3, {" |W|Q", "number |W|Q", "total |L|Q", "|Z|-"}, -1, false, false, false},
        {"Discard_Button", 3, {"|W|Q", "number |W|Q", "total |L|Q", "|Z|-"}, -1, false, false, false},
        {"SkipPage_Button", 1, {}, -1, true, false, false},
        {"SkipAll_Button", 1, {}, -1, false, true, false},
        {"Cancel_Button", 1, {}, 0, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        shown = 0;
        const QString button = QString::fromLatin1(c.button);
        answer = [&](OCRCorrections_Form& form, int n) {
            if (n > 1) return form.Accept_Button->click();
            EXPECT_EQ(form.txtOCRText->text(), QStringLiteral("invoice "));
            form.findChild<QPushButton*>(button)->click();
            if (button == QLatin1String("Erase_Button")) {
                EXPECT_EQ(form.txtOCRText->text(), QStringLiteral(" "));
                EXPECT_EQ(form.result(), 0); // still open
                form.Accept_Button->click();
            }
        };
        readPage();
        const RecognitionGlobals& g = Recognition();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(g.SkipPageOCR, c.skipPage);
        EXPECT_EQ(g.CancelOCR, c.cancel);
        EXPECT_EQ(g.OCRAborted, c.aborted);
        EXPECT_EQ(OCRWordTable().OCRWordCount, c.wordCount < 0 ? c.table.size() + 1 : c.wordCount);
        if (c.wordCount < 0) {
            EXPECT_EQ(entries(), c.table);
        }
    }
}

TEST_F(OCRCorrectionsFormTest, TheWordIsFramedOnThePageImage)
{
    readPage();
    ASSERT_EQ(frames.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The frame runs from the word's first ink to its last, from above its top to at
        // least most of its height.
        const QRect ink = page.boxes[i];
        const QRect f = frames[i];
        EXPECT_NEAR(f.left(), ink.left(), 6);
        EXPECT_NEAR(f.right(), ink.right(), 6);
        EXPECT_LE(f.top(), ink.top());
        EXPECT_GE(f.bottom(), ink.top() + ink.height() * 7 / 10);
        EXPECT_LT(f.height(), ink.height() * 2);
    }
    EXPECT_TRUE(QFileInfo::exists(QDir(cacheFolder()).filePath(QStringLiteral("VelmoraOCRZone.tif"))));
}

TEST_F(OCRCorrectionsFormTest, GoingBackCorrectsOnlyTheStoredEntry)
{
    answer = [](OCRCorrections_Form& form, int n) {
        if (n != 2) return form.Accept_Button->click();
        // The live word: nothing ahead, the one stored word behind.
        EXPECT_EQ(form.CorrectionsWordPosition(), -1);
        EXPECT_FALSE(form.cmdNextWord->isEnabled());
        EXPECT_TRUE(form.cmdPrevWord->isEnabled());
        form.cmdFirstWord->click();
        EXPECT_EQ(form.CorrectionsWordPosition(), 1);
        EXPECT_EQ(form.txtOCRText->text(), QStringLiteral("invoice "));
        EXPECT_FALSE(form.cmdPrevWord->isEnabled());
        EXPECT_FALSE(form.cmdFirstWord->isEnabled());
        EXPECT_TRUE(form.cmdNextWord->isEnabled());
        // ">" past the last stored entry is the live word again; "<" goes back to it.
        form.cmdNextWord->click();
        EXPECT_EQ(form.CorrectionsWordPosition(), -1);
        EXPECT_EQ(form.txtOCRText->text(), QStringLiteral("number "));
        form.cmdPrevQuestWord->click();
        EXPECT_EQ(form.CorrectionsWordPosition(), 1);
        form.txtOCRText->setText(QStringLiteral("  Invoice\x01 "));
        form.Accept_Button->click();
    };
    readPage();
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(entries(), (QStringList{"Invoice|W|Q", "number |W|Q", "total |L|Q", "|Z|-"}));
}
